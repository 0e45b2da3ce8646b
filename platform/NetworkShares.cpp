/*
 * Reads this process's mount table and picks out the SMB (cifs, smb3) and NFS (nfs, nfs4) mounts,
 * each split into server, share and local folder. networkShares reads /proc/self/mountinfo and
 * hands the text to parseMountInfo, which undoes the octal escapes of each field, splits the
 * source according to the file system, and appends the mount's root when only a folder inside the
 * share is mounted.
 */
#include "platform/NetworkShares.h"

#include <QFile>

namespace platform {

namespace {

// Mount tables write blanks, tabs, newlines and backslashes in paths as
// three-digit octal escapes ("\040").
QString unescapeMountField(const QByteArray &field)
{
    // Each valid escape becomes one byte, and the bytes are decoded as UTF-8 only at the end, so
    // names escaped byte by byte come back whole. "a\040b" gives "a b"; a backslash not followed
    // by three octal digits is kept as it is.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = true;
            for (char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QString::fromUtf8(out);
}

QString withoutTrailingSlashes(QString path)
{
    // A lone "/" is kept, so the root mount point stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString withoutLeadingSlashes(QString path)
{
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

} // namespace

QList<NetworkShare> parseMountInfo(const QByteArray &mountInfo)
{
    QList<NetworkShare> result;
    const QList<QByteArray> lines = mountInfo.split('\n');
    for (const QByteArray &rawLine : lines) {
        // simplified() collapses runs of blanks and drops a trailing CR, so fields split cleanly
        // on single spaces.
        const QList<QByteArray> fields = rawLine.simplified().split(' ');
        // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
        const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QString fsType = QString::fromLatin1(fields.at(dash + 1));
        const QString source = unescapeMountField(fields.at(dash + 2));
        const QString root = unescapeMountField(fields.at(3));
        const QString mountPoint = withoutTrailingSlashes(unescapeMountField(fields.at(4)));
        if (!mountPoint.startsWith(QLatin1Char('/')))
            continue;

        NetworkShare share;
        share.fsType = fsType;
        share.localPath = mountPoint;
        if (fsType == QLatin1String("cifs") || fsType == QLatin1String("smb3")) {
            // //server/share[/prefix]
            QString s = source;
            s.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (!s.startsWith(QLatin1String("//")))
                continue;
            s = s.mid(2);
            const qsizetype slash = s.indexOf(QLatin1Char('/'));
            // A source with no share after the server, or an empty server ("///x"), is skipped.
            if (slash <= 0)
                continue;
            share.server = s.left(slash);
            share.share = withoutTrailingSlashes(withoutLeadingSlashes(s.mid(slash + 1)));
        } else if (fsType == QLatin1String("nfs") || fsType == QLatin1String("nfs4")) {
            // server:/export, [v6address]:/export
            qsizetype colon = -1;
            // "[fe80::1]:/export" gives server "fe80::1" and share "export"; "nas:/vol/data/"
            // gives "nas" and "vol/data".
            if (source.startsWith(QLatin1Char('['))) {
                const qsizetype close = source.indexOf(QLatin1Char(']'));
                if (close < 0 || close + 1 >= source.size() || source.at(close + 1) != QLatin1Char(':'))
                    continue;
                share.server = source.mid(1, close - 1);
                colon = close + 1;
            } else {
                colon = source.indexOf(QLatin1Char(':'));
                if (colon <= 0)
                    continue;
                share.server = source.left(colon);
            }
            share.share = withoutTrailingSlashes(withoutLeadingSlashes(source.mid(colon + 1)));
        } else {
            continue;
        }
        // A mount of a folder inside the file system (bind mount) adds that folder.
        const QString inner = withoutLeadingSlashes(withoutTrailingSlashes(root));
        if (!inner.isEmpty())
            share.share = share.share.isEmpty() ? inner : share.share + QLatin1Char('/') + inner;
        // A source such as "nas:/" leaves the share empty, and the mount is skipped.
        if (share.server.isEmpty() || share.share.isEmpty())
            continue;
        result.append(share);
    }
    return result;
}

QList<NetworkShare> networkShares()
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files in /proc report size 0: read until the end.
    return parseMountInfo(file.readAll());
}

} // namespace platform
