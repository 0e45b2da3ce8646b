#pragma once

#include <QString>

#include <memory>

namespace engine {
class RecordLocks;
}

namespace core {

// The running flag of one of the suite's external modules. While a module
// runs, its section of the program-folder Tarvello.ini says Attivo=S, and the
// module holds a lock in the program folder that the system releases when
// the process ends. A module is running only while both hold, so a module
// that crashed (leaving Attivo=S behind) blocks nothing.
class ModuleActivity {
public:
    ModuleActivity(const QString &programFolder, const QString &module);
    ~ModuleActivity();
    ModuleActivity(const ModuleActivity &) = delete;
    ModuleActivity &operator=(const ModuleActivity &) = delete;

    // Takes the lock and writes Attivo=S; false when the lock could not be
    // taken (another copy runs), in which case Attivo is still written.
    bool start();
    // Writes Attivo=N and releases the lock.
    void stop();
    bool isStarted() const { return m_started; }

    // Whether another process runs the module: Attivo=S in the settings file
    // and its lock held.
    static bool isRunning(const QString &programFolder, const QString &module);

private:
    QString m_folder;
    QString m_module;
    std::unique_ptr<engine::RecordLocks> m_locks;
    bool m_started = false;
};

} // namespace core
