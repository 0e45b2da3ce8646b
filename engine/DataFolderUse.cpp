/*
 * Marks a data folder as in use with open-file-description locks on one byte of the record-lock
 * file: connections hold a read lock, a restore holds a write lock, and a probe asks whether any
 * lock is held. Each mark owns its descriptor, so its lock lasts until the object is destroyed. A
 * lock file on read-only media is opened read-only, which still allows the read lock.
 */
#include "engine/DataFolderUse.h"

#include "engine/EngineError.h"
#include "engine/RecordLocks.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {

QByteArray lockFile(const QString &dataFolder)
{
    return QFile::encodeName(QDir(dataFolder).filePath(QString::fromLatin1(RecordLocks::LockFileName)));
}

int openLockFile(const QString &dataFolder, bool create)
{
    const QByteArray path = lockFile(dataFolder);
    int fd = ::open(path.constData(), O_RDWR | (create ? O_CREAT : 0) | O_CLOEXEC, 0666);
    // Read-only media refuse write access; a read-only descriptor can still take F_RDLCK, but
    // F_WRLCK on it fails, so exclusive then returns nothing.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

// F_OFD_SETLK of the use byte; false when another owner's lock is in the way.
bool setUseLock(int fd, short type)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = DataFolderUse::UseOffset;
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        return false;
    }
}

} // namespace

std::unique_ptr<DataFolderUse> DataFolderUse::shared(const QString &dataFolder)
{
    const int fd = openLockFile(dataFolder, true);
    if (fd < 0) {
        // A folder on read-only media cannot be restored into either.
        if (errno == EACCES || errno == EROFS)
            return nullptr;
        throw EngineError(QStringLiteral("Impossibile aprire il file dei blocchi nella cartella %1.")
                              .arg(dataFolder),
                          EngineError::Kind::Io, QString::fromLocal8Bit(strerror(errno)));
    }
    if (!setUseLock(fd, F_RDLCK)) {
        ::close(fd);
        throw EngineError(
            QStringLiteral("La cartella dati %1 è in fase di ripristino. Riprovare più tardi.").arg(dataFolder),
            EngineError::Kind::Locked);
    }
    return std::unique_ptr<DataFolderUse>(new DataFolderUse(fd));
}

std::unique_ptr<DataFolderUse> DataFolderUse::exclusive(const QString &dataFolder)
{
    const int fd = openLockFile(dataFolder, true);
    if (fd < 0)
        return nullptr;
    if (!setUseLock(fd, F_WRLCK)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<DataFolderUse>(new DataFolderUse(fd));
}

bool DataFolderUse::inUse(const QString &dataFolder)
{
    const int fd = openLockFile(dataFolder, false);
    if (fd < 0)
        return false; // no lock file: nobody has opened the folder
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = UseOffset;
    fl.l_len = 1;
    // Asking about a write lock reports any lock on the byte, shared or exclusive. OFD locks
    // conflict even between descriptors of one process, so the caller's own mark counts unless it
    // is dropped first. A failed query counts as in use.
    const bool used = ::fcntl(fd, F_OFD_GETLK, &fl) != 0 || fl.l_type != F_UNLCK;
    ::close(fd);
    return used;
}

DataFolderUse::~DataFolderUse()
{
    // Closing the descriptor releases its lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace engine
