/*
 * Tests the parser of a Linux mountinfo table. Only CIFS, SMB3 and NFS mounts become shares, each
 * with its server, share path, mount point and file system type. Lines of any other type, or with
 * a source that has no server part, are skipped. The last test reads the live table of the running
 * process.
 */
#include "platform/NetworkShares.h"

#include <gtest/gtest.h>

using platform::NetworkShare;
using platform::parseMountInfo;

TEST(NetworkShares, ParsesCifsAndNfsMountsAndSkipsTheRest)
{
    // The file system type and source come after the lone "-" field. The optional fields before
    // it, such as shared:1, vary in number, so the parser must look for the separator rather than
    // count fields.
    const QByteArray mountInfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "25 22 0:21 / /proc rw,nosuid - proc proc rw\n"
        "40 22 0:35 / /mnt/dati rw,relatime shared:20 - cifs //fileserver/dati rw,vers=3.0\n"
        "41 22 0:36 / /srv/archivi rw - nfs4 nas:/export/Archivi rw,vers=4.2\n"
        "42 22 0:37 / /mnt/con\\040spazio rw - cifs //srv2/Dati\\040Ditta rw\n"
        "43 22 0:38 / /mnt/v6 rw - nfs [fe80::1]:/vol/uno rw\n"
        "44 22 0:35 /ditta2 /mnt/ditta2 rw - cifs //fileserver/dati rw\n"
        "45 22 0:39 / /mnt/smb3 rw master:3 unbindable - smb3 \\\\host\\condivisa\\ rw\n"
        "46 22 0:40 / /mnt/rotto rw - cifs nonunc rw\n"
        "47 22 0:41 / /mnt/nfsrotto rw - nfs senza-due-punti rw\n"
        "monco 1 2\n"
        "\n"
        "48 22 0:42 / /mnt/ultimo rw - cifs //ultimo/share rw"; // no final newline

    // The \040 escape becomes a space in both path and share, IPv6 brackets are removed, and a
    // bind mount's root (/ditta2) is added to the share. The backslash form with a trailing
    // backslash gives the same fields as the slash form.
    const QList<NetworkShare> expected = {
        {"fileserver", "dati", "/mnt/dati", "cifs"},
        {"nas", "export/Archivi", "/srv/archivi", "nfs4"},
        {"srv2", "Dati Ditta", "/mnt/con spazio", "cifs"},
        {"fe80::1", "vol/uno", "/mnt/v6", "nfs"},
        {"fileserver", "dati/ditta2", "/mnt/ditta2", "cifs"},
        {"host", "condivisa", "/mnt/smb3", "smb3"},
        {"ultimo", "share", "/mnt/ultimo", "cifs"},
    };
    const QList<NetworkShare> shares = parseMountInfo(mountInfo);
    ASSERT_EQ(shares.size(), expected.size());
    for (qsizetype i = 0; i < shares.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shares[i].server, expected[i].server);
        EXPECT_EQ(shares[i].share, expected[i].share);
        EXPECT_EQ(shares[i].localPath, expected[i].localPath);
        EXPECT_EQ(shares[i].fsType, expected[i].fsType);
    }
    // uncPath rebuilds the forward-slash form from server and share.
    EXPECT_EQ(shares[0].uncPath(), QStringLiteral("//fileserver/dati"));
}

TEST(NetworkShares, EmptyOrGarbageTableGivesNoShares)
{
    EXPECT_TRUE(parseMountInfo(QByteArray()).isEmpty());
    // Nonsense yields no shares and no crash.
    EXPECT_TRUE(parseMountInfo("- - - - - - -\n\\\\\\ 1 2 3 4 5 6 - cifs\n").isEmpty());
}

TEST(NetworkShares, ReadsThisProcessMountTable)
{
    // Whatever is mounted here, reading the live table must work and give
    // only well-formed entries.
    for (const NetworkShare &share : platform::networkShares()) {
        EXPECT_FALSE(share.server.isEmpty());
        EXPECT_TRUE(share.localPath.startsWith(QLatin1Char('/')));
    }
}
