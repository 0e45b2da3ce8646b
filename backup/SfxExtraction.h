#pragma once

#include "archive/IArchiveDialogs.h"
#include "archive/TExtractor.h"

#include <functional>

namespace backup {

// The work of MarbenoSfx, without its window: the archive that follows the
// program in its own file (and its further segments, on other disks or
// beside it) unpacked into a folder, asking before an existing file is
// replaced. The window (TfrmSfx) and the terminal mode both drive it.
class SfxExtraction {
public:
    enum ExitCode {
        Done = 0,
        Failed = 3, // stopped or failed; files written before the stop stay
    };

    SfxExtraction(const QString &archiveName, archive::IArchiveDialogs &dialogs);

    QString archiveName() const { return m_archive; }
    // Unpacks into the folder; the exit code. Errors are shown as a box.
    int run(const QString &target);

    // What the run shows: the progress in percent and the status line.
    std::function<void(int percent)> progress;
    std::function<void(const QString &)> message;
    // Polled at each progress step: true asks the engine to stop.
    std::function<bool()> abortRequested;

    archive::TExtractor extractor;

    static QString doneMessage(const QString &target);

private:
    QString m_archive;
    archive::IArchiveDialogs &m_dialogs;
};

} // namespace backup
