#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace archive {

// The parts of an archive's file name from which its segment names are made.
struct ArchiveNameParts {
    QString drive;     // "C:" on a name with a drive letter, else empty
    QString folder;    // with its final separator, without the drive
    QString base;      // without a "-<digits>" tail
    QString extension; // with its dot
};

// Names of archives and of what they hold. Routines that split paths accept
// both "/" and "\".
class ArchivePath {
public:
    static bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

    // Splits an archive name; Backup-002.mmm and Backup.mmm give the base Backup.
    static ArchiveNameParts parse(const QString &fileName);
    // Segment 1 keeps the name; segment n is <base>-<nnn>.mmm beside it.
    static QString segmentFileName(const ArchiveNameParts &parts, int segment);

    static QString includeTrailingSeparator(const QString &path);
    static QString excludeTrailingSeparator(const QString &path);
    // The text after the last separator.
    static QString bareName(const QString &path);
    // The text up to and including the last separator.
    static QString folderPart(const QString &path);

    // A path cut to fit a dialog line of the given length.
    static QString shortenPath(const QString &path, int limit);

    // The folders of a stored name's folder part ("SUB\DATI\", "C:\X\",
    // "\\SERVER\SHARE\X\") as components below the extraction folder: a drive
    // and leading separators are dropped, "." and empty components skipped.
    // Nothing when the name could lead elsewhere ("..", a NUL character).
    static std::optional<QStringList> safeComponents(const QString &storedFolder);
    // Whether a stored bare file name can be written as a file of its own.
    static bool isSafeFileName(const QString &bareName);
};

} // namespace archive
