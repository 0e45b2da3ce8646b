// The programs as a person starts and leaves them, through the window
// system with a window manager (tests/xcb/run-with-wm.sh): Tarvello started
// on the sample company, "Gestione SCADENZE" opened from "Moduli esterni"
// and closed by its close box, then "Esci": the process ends. Cassolva
// started as "Moduli esterni" starts it and closed by its close box ends
// too. Every act goes through the X server (the window manager's close,
// XTest keys); the programs are the built ones.

#include "XcbProgramWindows.h"

#include "tests/support/RealInput.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class XcbModuleClose : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    QString built = QFileInfo(QStringLiteral(TARVELLO_BINARY)).absolutePath();
    QString prg = dir.file(QStringLiteral("Programma"));
    QString ws = dir.file(QStringLiteral("Postazione"));
    xprog::Screen screen;

    void SetUp() override
    {
        if (!screen.available()) {
            if (testsupport::inWindowSystemTier())
                FAIL() << "no X server with XTest";
            GTEST_SKIP() << "needs an X server with a window manager (tests/xcb/run-with-wm.sh)";
        }
        QDir().mkpath(prg);
        QDir().mkpath(ws);
        QProcess sample;
        sample.setProcessEnvironment(environment());
        sample.start(built + QStringLiteral("/TarvelloSample"), {prg + QStringLiteral("/Doc"), QStringLiteral("2024")});
        ASSERT_TRUE(sample.waitForFinished(120000));
        ASSERT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVELLO_PRG"), prg);
        // Settings of their own, left behind with the folder.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("data")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the window system's own
        return env;
    }
    // The window of the process with that title, once it is there.
    unsigned long waitWindow(QProcess &p, const char *title, int ms = 60000)
    {
        unsigned long w = 0;
        (void)QTest::qWaitFor([&] { return (w = screen.window(p.processId(), title)) != 0 || p.state() == QProcess::NotRunning; },
                        ms);
        return w;
    }
    // The window made the active one, once it holds the keyboard.
    void activate(unsigned long w)
    {
        screen.activate(w);
        (void)QTest::qWaitFor([&] { return screen.focused() == w; }, 5000);
    }
    static bool ended(QProcess &p, int ms) { return p.state() == QProcess::NotRunning || p.waitForFinished(ms); }
    static void stop(QProcess &p)
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
};

TEST_F(XcbModuleClose, TheDueDateRegisterClosedByItsCloseBoxThenEsciEndsTarvello)
{
    QProcess tarvello;
    tarvello.setProcessEnvironment(environment());
    tarvello.start(built + QStringLiteral("/Tarvello"), {ws});
    ASSERT_TRUE(tarvello.waitForStarted(30000));
    // The first start asks for a document: left by its close box.
    const unsigned long welcome = waitWindow(tarvello, "Nuovo documento");
    ASSERT_NE(welcome, 0u) << tarvello.readAllStandardError().toStdString();
    screen.closeBox(welcome);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.window(tarvello.processId(), "Nuovo documento") == 0; }, 20000));
    const unsigned long main = waitWindow(tarvello, "Tarvello");
    ASSERT_NE(main, 0u);

    // "Servizi", "Moduli esterni", "Gestione SCADENZE", by the keyboard;
    // each key once the menu it goes to is on screen.
    const long pid = tarvello.processId();
    const auto menus = [&](int n) { return QTest::qWaitFor([&] { return screen.menusShown(pid) == n; }, 10000); };
    activate(main);
    screen.key("s", true);
    ASSERT_TRUE(menus(1)) << "\"Servizi\" did not open";
    screen.key("Down");
    screen.key("Right");
    ASSERT_TRUE(menus(2)) << "\"Moduli esterni\" did not open";
    screen.key("Down");
    screen.key("Return");
    const unsigned long reg = waitWindow(tarvello, "Scadenzario", 20000);
    ASSERT_NE(reg, 0u) << "the register did not open from the menu";

    // Closed by its close box, as a person closes it.
    screen.closeBox(reg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.window(tarvello.processId(), "Scadenzario") == 0; }, 20000));
    ASSERT_EQ(tarvello.state(), QProcess::Running);

    // "File", "Esci" (the menu's last command): the program ends.
    activate(main);
    screen.key("f", true);
    ASSERT_TRUE(menus(1)) << "\"File\" did not open";
    screen.key("Up");
    screen.key("Return");
    const bool gone = ended(tarvello, 30000);
    const bool windowLeft = screen.anyWindow(tarvello.processId());
    stop(tarvello);
    EXPECT_TRUE(gone) << "Tarvello still runs after \"Esci\"" << (windowLeft ? ", with a window" : ", with no window");
    EXPECT_EQ(tarvello.exitStatus(), QProcess::NormalExit);
}

TEST_F(XcbModuleClose, CassolvaClosedByItsCloseBoxEnds)
{
    QProcess cassolva;
    cassolva.setProcessEnvironment(environment());
    // As "Moduli esterni" starts it: the main program's path and workstation
    // folder, and here the data folder last, so that it needs no alias.
    cassolva.start(built + QStringLiteral("/Cassolva"), {built + QStringLiteral("/Tarvello"), prg + QStringLiteral("/Doc")});
    ASSERT_TRUE(cassolva.waitForStarted(30000));
    const unsigned long w = waitWindow(cassolva, "Tutti i movimenti");
    ASSERT_NE(w, 0u) << cassolva.readAllStandardError().toStdString();
    screen.closeBox(w);
    const bool gone = ended(cassolva, 30000);
    stop(cassolva);
    EXPECT_TRUE(gone) << "Cassolva still runs after its close box";
    EXPECT_EQ(cassolva.exitStatus(), QProcess::NormalExit);
}

} // namespace
