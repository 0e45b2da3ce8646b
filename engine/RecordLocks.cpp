/*
 * Maps each table-and-key pair to a one-byte range of the lock file, at the offset given by
 * offsetOf. It takes or drops write locks there with open-file-description fcntl calls on the one
 * descriptor opened by the constructor. m_held records the pairs this object holds under their
 * normalized id, so a repeated take skips the system call and unlockAll can walk them. The id and
 * the hash both use the trimmed, upper-cased table name, so " doct00" and "DOCT00" name one lock.
 */
#include "engine/RecordLocks.h"

#include "engine/EngineError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace engine {

namespace {
constexpr QChar Separator(0x1f);
// Offsets spread over 2^40 bytes: collisions between two records are negligible.
constexpr quint64 OffsetMask = (quint64(1) << 40) - 1;
} // namespace

RecordLocks::RecordLocks(const QString &dataFolder)
{
    const QString path = QDir(dataFolder).filePath(QString::fromLatin1(LockFileName));
    // O_CREAT lets the first user of a data folder create the lock file; its content is never read
    // or written, only its byte ranges are locked.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        throw EngineError(QStringLiteral("Impossibile aprire il file dei blocchi %1.").arg(path),
                          EngineError::Kind::Io, QString::fromLocal8Bit(strerror(errno)));
}

RecordLocks::~RecordLocks()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the description releases its locks
}

QString RecordLocks::id(const QString &table, const QString &key)
{
    return table.trimmed().toUpper() + Separator + key;
}

qint64 RecordLocks::offsetOf(const QString &table, const QString &key)
{
    // FNV-1a over the UTF-8 bytes of the upper-cased table name and the key.
    const QByteArray bytes = id(table, key).toUtf8();
    quint64 h = 14695981039346656037ull;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    // The mask keeps the low 40 bits, so the offset is never negative and fits l_start.
    return qint64(h & OffsetMask);
}

bool RecordLocks::setLock(qint64 offset, short type, bool wait) const
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = offset;
    fl.l_len = 1;
    // Open-file-description locks require l_pid to be zero.
    fl.l_pid = 0;
    for (;;) {
        if (::fcntl(m_fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        // A wait interrupted by a signal is retried; EAGAIN or EACCES means another owner holds
        // the byte.
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return false;
        throw EngineError(QStringLiteral("Errore nel blocco del record."), EngineError::Kind::Io,
                          QString::fromLocal8Bit(strerror(errno)));
    }
}

bool RecordLocks::tryLock(const QString &table, const QString &key)
{
    const QString k = id(table, key);
    // Locks are not counted: a second tryLock on a held pair succeeds at once, and a single unlock
    // releases it.
    if (m_held.contains(k))
        return true;
    if (!setLock(offsetOf(table, key), F_WRLCK, false))
        return false;
    m_held.insert(k);
    return true;
}

void RecordLocks::lock(const QString &table, const QString &key)
{
    if (!tryLock(table, key))
        throw EngineError(QStringLiteral("Record bloccato da un altro utente."),
                          EngineError::Kind::Locked);
}

void RecordLocks::unlock(const QString &table, const QString &key)
{
    const QString k = id(table, key);
    // Pairs this object does not hold are ignored, so a second unlock of the same pair does
    // nothing.
    if (!m_held.remove(k))
        return;
    setLock(offsetOf(table, key), F_UNLCK, false);
}

void RecordLocks::unlockAll(const QString &table)
{
    const QString prefix = table.isEmpty() ? QString() : table.trimmed().toUpper() + Separator;
    // Iterates a copy because unlock removes entries from m_held.
    const QSet<QString> held = m_held;
    for (const QString &k : held) {
        if (!prefix.isEmpty() && !k.startsWith(prefix))
            continue;
        // Splits the stored id at its separator back into the normalized table and the key.
        const int sep = k.indexOf(Separator);
        unlock(k.left(sep), k.mid(sep + 1));
    }
}

bool RecordLocks::isLockedByOther(const QString &table, const QString &key) const
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = offsetOf(table, key);
    fl.l_len = 1;
    // F_OFD_GETLK does not report locks of this same description, so only another owner's lock
    // shows; a failed query is reported as locked.
    if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0)
        return true;
    return fl.l_type != F_UNLCK;
}

bool RecordLocks::holds(const QString &table, const QString &key) const
{
    return m_held.contains(id(table, key));
}

} // namespace engine
