#pragma once

#include <QString>
#include <QStringList>

namespace reports {

// Opens a finished RTF document with the program the desktop associates with
// RTF files. The programs use the desktop's; tests install a recording one.
class IRtfOpener {
public:
    virtual ~IRtfOpener() = default;
    // False when no program could be started for the file.
    virtual bool open(const QString &path) = 0;
};

// The desktop's program for the file (QDesktopServices).
class DesktopRtfOpener : public IRtfOpener {
public:
    bool open(const QString &path) override;
};

// Records the files it is asked to open and opens nothing.
class RecordingRtfOpener : public IRtfOpener {
public:
    bool open(const QString &path) override
    {
        opened << path;
        return result;
    }
    QStringList opened;
    bool result = true;
};

} // namespace reports
