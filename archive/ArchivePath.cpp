/*
 * Splits and builds the file names of archive segments, and shapes stored paths for display and
 * for extraction. parse and segmentFileName work as a pair: parse separates the drive, folder,
 * extension and any "-digits" segment tail, and segmentFileName rebuilds the name of segment n
 * from those parts. The other routines cut, trim and check paths, and accept either separator.
 */
#include "archive/ArchivePath.h"

#include <QRegularExpression>

namespace archive {

namespace {

// A drive is an ASCII letter followed by a colon; a non-ASCII letter before ":" is treated as part
// of the name.
bool hasDrive(const QString &path)
{
    return path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter() &&
           path.at(0).unicode() < 128;
}

// Gives -1 when there is no separator, so callers using sep + 1 start at index 0.
qsizetype lastSeparator(const QString &path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (ArchivePath::isSeparator(path.at(i)))
            return i;
    return -1;
}

} // namespace

ArchiveNameParts ArchivePath::parse(const QString &fileName)
{
    ArchiveNameParts parts;
    QString rest = fileName;
    if (hasDrive(rest)) {
        parts.drive = rest.left(2);
        rest = rest.mid(2);
    }
    // With no separator, sep is -1, so the folder is empty and the whole rest is the name.
    const qsizetype sep = lastSeparator(rest);
    parts.folder = rest.left(sep + 1);
    const QString name = rest.mid(sep + 1);
    // Only the last dot splits, so "a.b.mmm" has the base "a.b"; a name without a dot has no
    // extension.
    const qsizetype dot = name.lastIndexOf(u'.');
    parts.base = dot >= 0 ? name.left(dot) : name;
    parts.extension = dot >= 0 ? name.mid(dot) : QString();
    static const QRegularExpression allDigits(QStringLiteral("^[0-9]+$"));
    static const QRegularExpression tail(QStringLiteral("-[0-9]*$"));
    // "C:\DATI\Backup-002.mmm" yields base "Backup-002", which becomes "Backup". An all-digit base
    // such as "123" is left whole. The tail pattern also removes a bare trailing "-".
    if (!allDigits.match(parts.base).hasMatch())
        parts.base.remove(tail);
    return parts;
}

QString ArchivePath::segmentFileName(const ArchiveNameParts &parts, int segment)
{
    // Segment 1, and any number below it, keeps the original extension. Later segments always get
    // ".mmm".
    if (segment <= 1)
        return parts.drive + parts.folder + parts.base + parts.extension;
    // The number is padded to at least three digits: segment 3 gives "Backup-003.mmm", segment
    // 1000 gives "Backup-1000.mmm".
    return QStringLiteral("%1%2%3-%4.mmm")
        .arg(parts.drive, parts.folder, parts.base)
        .arg(segment, 3, 10, QLatin1Char('0'));
}

QString ArchivePath::includeTrailingSeparator(const QString &path)
{
    if (path.isEmpty() || isSeparator(path.back()))
        return path;
    return path + u'/';
}

QString ArchivePath::excludeTrailingSeparator(const QString &path)
{
    if (!path.isEmpty() && isSeparator(path.back()))
        return path.left(path.size() - 1);
    return path;
}

QString ArchivePath::bareName(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString ArchivePath::folderPart(const QString &path)
{
    return path.left(lastSeparator(path) + 1);
}

QString ArchivePath::shortenPath(const QString &path, int limit)
{
    // A path shorter than the limit is returned unchanged.
    if (path.size() < limit)
        return path;
    // Pieces added to the result use "/" if the path contains any "/", and "\" otherwise.
    const QChar sep = path.contains(u'/') ? QChar(u'/') : QChar(u'\\');
    QString drive;
    QString rest = path;
    if (hasDrive(rest)) {
        drive = rest.left(2) + sep;
        rest = rest.mid(2);
    }
    const QString name = bareName(rest);
    QString dir = folderPart(rest);
    if (drive.isEmpty() && !dir.isEmpty() && isSeparator(dir.front()))
        drive = sep; // the root of an absolute path
    while (!dir.isEmpty() && isSeparator(dir.front()))
        dir.remove(0, 1);
    dir = excludeTrailingSeparator(dir);
    // A bare name longer than the limit is cut to limit - 3 characters plus "...", so the result
    // is exactly limit characters long and has no folders.
    if (name.size() > limit)
        return name.left(limit - 3) + QStringLiteral("...");
    QString first, last;
    // With a single folder, or none, both first and last stay empty.
    const qsizetype firstSep = dir.indexOf(sep);
    if (firstSep >= 0) {
        first = dir.left(firstSep) + sep;
        last = dir.mid(dir.lastIndexOf(sep) + 1) + sep;
    }
    const QString dots = QStringLiteral("...") + sep;
    const QStringList candidates = {drive + first + dots + last + name, drive + dots + last + name,
                                    drive + first + dots + name};
    // A candidate fits when it leaves four characters of the line free.
    for (const QString &c : candidates)
        if (c.size() + 4 < limit)
            return c;
    // Example: "C:\AA\BB\CC\file.txt" (20 characters) with limit 20. The candidates are 21, 18 and
    // 18 characters long, and none is below 16, so this fallback gives "C:\...\file.txt". The
    // fallback can still reach or exceed the limit.
    return drive + dots + name;
}

std::optional<QStringList> ArchivePath::safeComponents(const QString &storedFolder)
{
    // A NUL character rejects the whole name.
    if (storedFolder.contains(QChar(0)))
        return std::nullopt;
    QString rest = storedFolder;
    if (hasDrive(rest))
        rest = rest.mid(2);
    QStringList out;
    qsizetype start = 0;
    // The loop runs one step past the end so the final component is still collected when there is
    // no trailing separator. For example, "\\SERVER\SHARE\X\" gives SERVER, SHARE, X.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !isSeparator(rest.at(i)))
            continue;
        const QString part = rest.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        // Any ".." rejects the whole name, even in a harmless place such as "A\..\B". An empty
        // folder gives an empty list, not nothing.
        if (part == u"..")
            return std::nullopt;
        out << part;
    }
    return out;
}

bool ArchivePath::isSafeFileName(const QString &bareName)
{
    return !bareName.isEmpty() && bareName != u"." && bareName != u".." &&
           !bareName.contains(QChar(0)) && !bareName.contains(u'/') && !bareName.contains(u'\\');
}

} // namespace archive
