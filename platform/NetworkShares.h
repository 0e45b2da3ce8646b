#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// A network file system mounted on this computer: the share //server/share
// seen at a local folder.
struct NetworkShare {
    QString server;     // host name or address
    QString share;      // share or export path, without leading "/"
    QString localPath;  // mount point, absolute, without trailing "/"
    QString fsType;     // cifs, smb3, nfs, nfs4

    // The universal form "//server/share".
    QString uncPath() const { return QStringLiteral("//") + server + QLatin1Char('/') + share; }
    bool operator==(const NetworkShare &) const = default;
};

// The cifs/smb3 and nfs/nfs4 mounts of a mount table in the layout of
// /proc/<pid>/mountinfo. Malformed lines are skipped.
QList<NetworkShare> parseMountInfo(const QByteArray &mountInfo);

// The network mounts of this process (/proc/self/mountinfo); empty when the
// table cannot be read.
QList<NetworkShare> networkShares();

} // namespace platform
