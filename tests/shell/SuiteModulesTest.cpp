#include "MainWindowFixture.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTest>

// "Moduli esterni" of a build tree offers the accounting program and the
// cash book that were built beside Tarvello, and each starts on the sample
// company as a person starts it from the menu.
class SuiteModulesTest : public MainWindowFixture {
protected:
    // What the programs started from the menu are given, put back after.
    testsupport::EnvironmentGuard programFolder{"TARVELLO_PRG"};
    testsupport::EnvironmentGuard accountingPicture{"TARVELLO_SCREENSHOT"};
    testsupport::EnvironmentGuard cashBookPicture{"CASSOLVA_SCREENSHOT"};

    QAction *moduleItem(const QString &caption) const
    {
        for (QAction *a : window->Moduliesterni1->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }
};

TEST_F(SuiteModulesTest, TheBuildTreeOffersSempruloAndCassolvaAndStartsThemOnTheSampleCompany)
{
    const QString built = QFileInfo(QStringLiteral(TARVELLO_BINARY)).absolutePath();
    // The sample company, made as tools/make-sample makes it.
    QProcess sample;
    QProcessEnvironment sampleEnvironment = QProcessEnvironment::systemEnvironment();
    sampleEnvironment.insert(QStringLiteral("TARVELLO_PRG"), prg);
    sample.setProcessEnvironment(sampleEnvironment);
    sample.start(built + QStringLiteral("/TarvelloSample"), {prg + QStringLiteral("/Doc"), QStringLiteral("2024")});
    ASSERT_TRUE(sample.waitForFinished(120000));
    ASSERT_EQ(sample.exitCode(), 0) << sample.readAllStandardError().toStdString();

    // The main window as the program starts it from the build folder.
    makeWindow(built);
    shell::TFTarvello &w = start();

    QAction *accounting = moduleItem(QStringLiteral("Gestione contabilità"));
    QAction *cashBook = moduleItem(QStringLiteral("Cassolva"));
    ASSERT_NE(accounting, nullptr);
    ASSERT_NE(cashBook, nullptr);
    EXPECT_EQ(w.session().ModuleExecutable(accounting->objectName()), built + QStringLiteral("/Semprulo"));
    EXPECT_EQ(w.session().ModuleExecutable(cashBook->objectName()), built + QStringLiteral("/Cassolva"));

    // Each program, once its window is up on the sample, saves a picture of
    // it and closes.
    const QString accountingShot = dir.file(QStringLiteral("semprulo.png"));
    const QString cashBookShot = dir.file(QStringLiteral("cassolva.png"));
    qputenv("TARVELLO_PRG", prg.toLocal8Bit());
    qputenv("TARVELLO_SCREENSHOT", accountingShot.toLocal8Bit());
    qputenv("CASSOLVA_SCREENSHOT", cashBookShot.toLocal8Bit());
    accounting->trigger();
    cashBook->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(accountingShot).size() > 0; }, 60000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(cashBookShot).size() > 0; }, 60000));
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.first().text.toStdString();
}

// Started by hand without the folder they need, the programs say how they
// are started, on the terminal (and in a message box on a screen).
TEST_F(SuiteModulesTest, StartedByHandWithoutTheirFolderTheProgramsSayHowTheyAreStarted)
{
    const QString built = QFileInfo(QStringLiteral(TARVELLO_BINARY)).absolutePath();
    const struct {
        const char *program;
        const char *how;
    } cases[] = {
        {"Tarvello", "Tarvello <cartella della postazione>"},
        {"Semprulo", "\"Moduli esterni\", \"Gestione contabilità\""},
        {"Semprulo", "Semprulo <cartella della postazione>"},
    };
    for (const auto &c : cases) {
        QProcess p;
        p.start(built + QLatin1Char('/') + QLatin1String(c.program), {});
        ASSERT_TRUE(p.waitForFinished(30000)) << c.program;
        EXPECT_EQ(p.exitCode(), 1) << c.program;
        const QString said = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(said.contains(QStringLiteral("Impossibile avviare il programma.\n"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.how))) << said.toStdString();
    }
}
