#pragma once

// Guards that give the process back as a test found it, however the test
// ends: an environment variable, the current folder, the user's settings of
// the suite, the default locale. Tests run one after the other in one
// process, and what one leaves changed the next one finds.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

namespace testsupport {

// An environment variable, set (or unset) for the time of a test.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const char *name) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_saved = qgetenv(name);
    }
    EnvironmentGuard(const char *name, const QByteArray &value) : EnvironmentGuard(name) { qputenv(name, value); }
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;
    ~EnvironmentGuard()
    {
        if (m_saved)
            qputenv(m_name.constData(), *m_saved);
        else
            qunsetenv(m_name.constData());
    }

private:
    QByteArray m_name;
    std::optional<QByteArray> m_saved;
};

// The current folder, changed for the time of a test.
class CurrentFolderGuard {
public:
    explicit CurrentFolderGuard(const QString &folder = QString()) : m_saved(QDir::currentPath())
    {
        if (!folder.isEmpty())
            QDir::setCurrent(folder);
    }
    CurrentFolderGuard(const CurrentFolderGuard &) = delete;
    CurrentFolderGuard &operator=(const CurrentFolderGuard &) = delete;
    ~CurrentFolderGuard() { QDir::setCurrent(m_saved); }

private:
    QString m_saved;
};

// The default locale, changed for the time of a test.
class LocaleGuard {
public:
    LocaleGuard() = default;
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    LocaleGuard(const LocaleGuard &) = delete;
    LocaleGuard &operator=(const LocaleGuard &) = delete;
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// The user's settings of the suite (the aliases the main program sets, the
// folder a preview last saved in...), put back as they were.
class UserSettingsGuard {
public:
    UserSettingsGuard()
    {
        QSettings s = settings();
        m_existed = QFile::exists(s.fileName());
        for (const QString &key : s.allKeys())
            m_saved.insert(key, s.value(key));
    }
    UserSettingsGuard(const UserSettingsGuard &) = delete;
    UserSettingsGuard &operator=(const UserSettingsGuard &) = delete;
    ~UserSettingsGuard()
    {
        QSettings s = settings();
        QMap<QString, QVariant> now;
        for (const QString &key : s.allKeys())
            now.insert(key, s.value(key));
        if (now != m_saved) {
            s.clear();
            for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
                s.setValue(it.key(), it.value());
            s.sync();
        }
        // A file the test made, even one left empty, goes with it.
        if (!m_existed && m_saved.isEmpty())
            QFile::remove(s.fileName());
    }

private:
    static QSettings settings()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vardo"),
                         QStringLiteral("Tarvello"));
    }

    QMap<QString, QVariant> m_saved;
    bool m_existed = false;
};

} // namespace testsupport
