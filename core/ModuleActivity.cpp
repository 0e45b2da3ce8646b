/*
 * Tracks whether an external module is running by pairing an Attivo flag in the program folder's
 * Tarvello.ini with a lock on table Moduli, keyed by the upper-cased module name. start takes the
 * lock and sets the flag, stop clears both, and the destructor calls stop while the object is
 * started. The static isRunning reads the flag first and checks the lock only when the flag says
 * S.
 */
#include "core/ModuleActivity.h"

#include "core/Util.h"
#include "engine/RecordLocks.h"
#include "platform/IniFile.h"

namespace core {

namespace {

const QString LockTable = QStringLiteral("Moduli");

QString settingsFile(const QString &folder)
{
    return JoinPath(folder, QStringLiteral("Tarvello.ini"));
}

} // namespace

ModuleActivity::ModuleActivity(const QString &programFolder, const QString &module)
    : m_folder(programFolder), m_module(module)
{
}

ModuleActivity::~ModuleActivity()
{
    if (m_started)
        stop();
}

bool ModuleActivity::start()
{
    bool locked = false;
    try {
        // The lock object is made once and reused; holds() lets a second start on the same object
        // succeed without locking again.
        if (!m_locks)
            m_locks = std::make_unique<engine::RecordLocks>(m_folder);
        locked = m_locks->holds(LockTable, m_module.toUpper())
                 || m_locks->tryLock(LockTable, m_module.toUpper());
    } catch (const std::exception &) {
        locked = false; // a folder without a lock file: the flag alone remains
    }
    platform::IniFile::writeStringTo(settingsFile(m_folder), m_module, QStringLiteral("Attivo"),
                                     QStringLiteral("S"));
    m_started = true;
    return locked;
}

void ModuleActivity::stop()
{
    platform::IniFile::writeStringTo(settingsFile(m_folder), m_module, QStringLiteral("Attivo"),
                                     QStringLiteral("N"));
    if (m_locks)
        m_locks->unlockAll();
    m_started = false;
}

bool ModuleActivity::isRunning(const QString &programFolder, const QString &module)
{
    platform::IniFile ini(settingsFile(programFolder));
    ini.load();
    // A missing flag reads as N; blanks and letter case are ignored.
    if (ini.readString(module, QStringLiteral("Attivo"), QStringLiteral("N")).trimmed().toUpper()
        != QLatin1String("S"))
        return false;
    try {
        engine::RecordLocks locks(programFolder);
        return locks.isLockedByOther(LockTable, module.toUpper());
    } catch (const std::exception &) {
        return true; // cannot tell: trust the flag
    }
}

} // namespace core
