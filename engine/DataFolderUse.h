#pragma once

#include <QString>

#include <memory>

namespace engine {

// Marks a data folder as in use for as long as the object lives: a shared
// byte-range lock on one byte of the folder's lock file, beyond the bytes of
// the record locks. Every connection that opens a data folder holds one, so
// a restore can tell whether any program (of any workstation sharing the
// folder) still has it open, and keep them out while it replaces the files.
// The system releases the lock when the process ends.
class DataFolderUse {
public:
    // The byte of "tarvello.locks" that the marks lock.
    static constexpr qint64 UseOffset = qint64(1) << 41;

    // Shared use (the open connections). Throws EngineError (Kind::Locked)
    // while a restore holds the folder, and when the lock file cannot be
    // opened for a reason other than a read-only folder.
    static std::unique_ptr<DataFolderUse> shared(const QString &dataFolder);
    // Sole use (a restore): nothing when another owner uses the folder.
    static std::unique_ptr<DataFolderUse> exclusive(const QString &dataFolder);
    // Whether an owner other than the caller's marks uses the folder.
    static bool inUse(const QString &dataFolder);

    ~DataFolderUse();
    DataFolderUse(const DataFolderUse &) = delete;
    DataFolderUse &operator=(const DataFolderUse &) = delete;

private:
    explicit DataFolderUse(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace engine
