#pragma once

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "shell/Session.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include "tests/support/QtPrinters.h"

// A program folder and a per-workstation folder in a temporary folder, a
// fixed today (15 March 2024) and a session pointed at both folders.
class ShellFixture : public ::testing::Test {
protected:
    // The main window sets the suite's aliases in the user's settings: put
    // back once the window is gone.
    testsupport::UserSettingsGuard userSettings;

    void SetUp() override
    {
        platform::setClock(&clock);
        prg = dir.file(QStringLiteral("prg"));
        ws = dir.file(QStringLiteral("ws"));
        QDir().mkpath(prg);
        QDir().mkpath(ws);
        session = newSession();
    }
    void TearDown() override { platform::setClock(nullptr); }

    std::unique_ptr<shell::Session> newSession() const
    {
        auto s = std::make_unique<shell::Session>();
        s->SetDirPrg(prg);
        s->SetDirPrgLoc(ws);
        return s;
    }

    QString localIni() const { return ws + QStringLiteral("/Tarvello.ini"); }
    QString programIni() const { return prg + QStringLiteral("/Tarvello.ini"); }
    QString dataBaseIni() const { return ws + QStringLiteral("/DataBase.ini"); }

    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString value(const QString &path, const char *section, const char *key)
    {
        return platform::IniFile(path).readString(QString::fromLatin1(section), QString::fromLatin1(key),
                                                  QStringLiteral("<missing>"));
    }

    // A session value as the store holds it.
    static QVariant stored(shell::Session &s, const char *key)
    {
        return s.GetProperties().GetVarObject(QString::fromLatin1(key))->GetValue();
    }

    platform::FixedClock clock{QDate(2024, 3, 15)};
    testsupport::TempDir dir;
    QString prg;
    QString ws;
    std::unique_ptr<shell::Session> session;
};
