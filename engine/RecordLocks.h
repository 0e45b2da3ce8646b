#pragma once

#include <QSet>
#include <QString>

namespace engine {

// Record locks that outlive a transaction (a document header stays locked
// while the document is open). Each lock is an operating-system byte-range
// lock, on an open-file-description of the lock file "tarvello.locks" in the
// data folder, at an offset hashed from the table and the key. The system
// releases them when the process ends, so a crash leaves no stale lock.
// Each RecordLocks object is one owner: two of them conflict like two
// workstations, even inside one process.
class RecordLocks {
public:
    static constexpr const char *LockFileName = "tarvello.locks";

    explicit RecordLocks(const QString &dataFolder);
    ~RecordLocks();
    RecordLocks(const RecordLocks &) = delete;
    RecordLocks &operator=(const RecordLocks &) = delete;

    // Takes the lock at once or reports false; never waits.
    bool tryLock(const QString &table, const QString &key);
    // Takes the lock or throws EngineError (Kind::Locked).
    void lock(const QString &table, const QString &key);
    void unlock(const QString &table, const QString &key);
    // Releases every lock of a table, or every lock when the table is empty.
    void unlockAll(const QString &table = {});
    // True when another owner holds the lock.
    bool isLockedByOther(const QString &table, const QString &key) const;
    bool holds(const QString &table, const QString &key) const;

    static qint64 offsetOf(const QString &table, const QString &key);

private:
    static QString id(const QString &table, const QString &key);
    bool setLock(qint64 offset, short type, bool wait) const;

    int m_fd = -1;
    QSet<QString> m_held; // "TABLE\x1fkey"
};

} // namespace engine
