/*
 * Tests three parts of the module's bookkeeping in the shared ini file: RegisterModule,
 * ReadEuroDate and core::ModuleActivity. The first two work on an IniFile built from text in
 * memory, so no file is touched. The third starts an activity in this process and then in a child
 * process launched from this same test executable through the TARVELLO_CHILD entry. After killing
 * the child, it checks that isRunning follows the lock rather than the "Attivo" flag left in the
 * file.
 */
#include "tests/cashbook/CashFixture.h"
#include "cashbook/Registration.h"
#include "core/ModuleActivity.h"
#include "platform/IniFile.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

using namespace cashbook;
using platform::IniFile;

TEST(CashRegistration, WritesEveryKeyWhenNotInstalled)
{
    // Each case pairs the file text before registration with whether RegisterModule must return
    // true and write its keys; by the table, only a file already marked Installato=S with Versione
    // 1 or higher is left alone.
    struct Case {
        const char *before;
        bool writes;
    } cases[] = {
        {"", true},
        {"[Cassolva]\r\nInstallato=S\r\nVersione=0\r\n", true},
        {"[Cassolva]\r\nVersione=1\r\n", true},
        {"[Cassolva]\r\nInstallato=S\r\nVersione=1\r\nAttivo=S\r\n", false},
        {"[Cassolva]\r\nInstallato=S\r\nVersione=2\r\n", false},
    };
    for (const Case &c : cases) {
        IniFile ini = IniFile::fromData(c.before);
        EXPECT_EQ(RegisterModule(ini, "Cassolva"), c.writes) << c.before;
        // A false return is the whole expectation: nothing written means no key is checked.
        if (!c.writes)
            continue;
        EXPECT_EQ(ini.readString("Moduli", "Cassolva"), "Cassolva");
        EXPECT_EQ(ini.readString("Cassolva", "Installato"), "S");
        EXPECT_EQ(ini.readString("Cassolva", "Attivo"), "N");
        EXPECT_EQ(ini.readString("Cassolva", "Eseguibile"), "Cassolva");
        EXPECT_EQ(ini.readString("Cassolva", "Versione"), "1");
        EXPECT_EQ(ini.readString("Indici", "iCassolva"), "Cassolva");
        // The iCassolva section must hold exactly nine entries; three of them are checked by their
        // full text.
        EXPECT_EQ(ini.keys("iCassolva").size(), 9);
        EXPECT_EQ(ini.readString("iCassolva", "MOVIMENT_IMPORT"), "TARVELLO,MOVIMENT,IMPORT,TIPODOC+ANNO+NMRO+RATA,T,F");
        EXPECT_EQ(ini.readString("iCassolva", "STAMPE_DESCRIZION"), "QUIRATMP,STAMPE,DESCRIZION,DESCRIZION,F,T");
        EXPECT_EQ(ini.readString("iCassolva", "AREE_AREA"), "TARVELLO,AREE,AREA,AREA,F,T");
    }
}

TEST(CashRegistration, EuroDateIsReadDayFirstWithAFallback)
{
    // Each case pairs an ini text with the date ReadEuroDate must return.
    struct Case {
        const char *file;
        QDate date;
    } cases[] = {
        {"", {2002, 1, 1}},
        {"[Tarvello]\r\nDataEuro=01/03/2002\r\n", {2002, 3, 1}},
        {"[Tarvello]\r\nDataEuro=domani\r\n", {2002, 1, 1}},
        {"[Tarvello]\r\nDataEuro=31/02/2002\r\n", {2002, 1, 1}},
    };
    // The date is read day first, so 01/03/2002 gives 1 March; an empty file, a word and the
    // impossible 31 February all fall back to 1 January 2002.
    for (const Case &c : cases)
        EXPECT_EQ(ReadEuroDate(IniFile::fromData(c.file)), c.date) << c.file;
}

// The child takes the folder as its first argument and returns 2 if the activity can't start.
// Otherwise it prints "running", so the parent knows the lock is held, and then sleeps until it is
// killed.
TARVELLO_CHILD(cassolvaRunning)
{
    core::ModuleActivity activity(args.at(0), "Cassolva");
    if (!activity.start())
        return 2;
    QTextStream(stdout) << "running" << Qt::endl;
    for (;;)
        QThread::sleep(1);
}

TEST(CashRegistration, RunningFlagIsALockACrashDoesNotLeaveBehind)
{
    testsupport::TempDir dir;
    {
        // The activity lives only in this block: its end is what turns "Attivo" back to "N", as
        // checked below.
        core::ModuleActivity activity(dir.path(), "Cassolva");
        EXPECT_TRUE(activity.start());
        IniFile during(dir.file("Tarvello.ini"));
        ASSERT_TRUE(during.load());
        EXPECT_EQ(during.readString("Cassolva", "Attivo"), "S");
    }
    IniFile after(dir.file("Tarvello.ini"));
    ASSERT_TRUE(after.load());
    EXPECT_EQ(after.readString("Cassolva", "Attivo"), "N");

    QProcess child;
    child.start(testsupport::selfPath(), {"--child", "cassolvaRunning", dir.path()});
    // The child has up to 30 seconds to start and print its line before the test gives up.
    ASSERT_TRUE(child.waitForReadyRead(30000));
    ASSERT_EQ(child.readLine().trimmed(), "running");
    EXPECT_TRUE(core::ModuleActivity::isRunning(dir.path(), "Cassolva"));
    // Killing the child gives it no chance to reset the flag, which is why the file still says "S"
    // afterwards.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    // The flag stays "S" in the file, but the lock went with the process.
    IniFile left(dir.file("Tarvello.ini"));
    ASSERT_TRUE(left.load());
    EXPECT_EQ(left.readString("Cassolva", "Attivo"), "S");
    EXPECT_FALSE(core::ModuleActivity::isRunning(dir.path(), "Cassolva"));
}
