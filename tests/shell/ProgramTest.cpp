#include "ShellFixture.h"

#include "engine/Database.h"
#include "shell/SingleInstance.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

// The built program, started as a person starts it: from its own program
// folder (a copy in a temporary folder, so that each test has its own
// program folder and its own single-instance name), without a screen.
class ProgramTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        program = prg + "/Tarvello";
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVELLO_BINARY), program));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const char *sub : {"tmp", "cfg", "run"})
            QDir().mkpath(dir.file(QString::fromLatin1(sub)));
    }

    QProcessEnvironment environment(const QStringList &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("TMPDIR", dir.file("tmp"));
        env.insert("XDG_CONFIG_HOME", dir.file("cfg"));
        env.insert("XDG_RUNTIME_DIR", dir.file("run"));
        env.insert("TARVELLO_PRG", prg);
        env.insert("XDG_DATA_HOME", dir.file("data"));
        env.remove("TARVELLO_SCREENSHOT");
        env.remove("TARVELLO_RAISE_LOG");
        for (const QString &pair : extra)
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        return env;
    }

    std::unique_ptr<QProcess> launch(const QStringList &arguments, const QStringList &extra = {}) const
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(environment(extra));
        p->setWorkingDirectory(dir.path());
        p->start(program, arguments);
        return p;
    }

    QString program;
};

TEST_F(ProgramTest, WithoutItsFolderTheProgramDoesNotStart)
{
    auto p = launch({});
    ASSERT_TRUE(p->waitForFinished(20000));
    EXPECT_EQ(p->exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(p->readAllStandardError()).contains("Impossibile avviare il programma."));
    EXPECT_FALSE(QFileInfo::exists(prg + "/Tarvello.ini")); // nothing was made
}

TEST_F(ProgramTest, AFreshWorkstationStartsShowsTheMainWindowAndClosesCleanly)
{
    const QString shot = dir.file("main.png");
    auto p = launch({ws}, {"TARVELLO_SCREENSHOT=" + shot});
    ASSERT_TRUE(p->waitForFinished(60000)) << p->readAllStandardError().toStdString();
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();

    // The first run's three settings files and the empty data folder.
    EXPECT_EQ(value(localIni(), "Tarvello", "Installato"), "S");
    EXPECT_EQ(value(dataBaseIni(), "Database1", "DirDBase"), prg + "/Doc");
    EXPECT_EQ(value(programIni(), "Cassolva", "Installato"), "S");
    EXPECT_TRUE(engine::Database::hasDatabase(prg + "/Doc"));
    // The close wrote the session and the placement back.
    EXPECT_EQ(value(localIni(), "Tarvello", "Attivo"), "N");
    EXPECT_NE(value(localIni(), "FormMain", "Width"), "<missing>");
    // The main window was on screen.
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 600);
    EXPECT_GE(picture.height(), 400);
}

// An installed copy in a folder it may not write to, without TARVELLO_PRG:
// it starts, keeps its settings and its data folder in the user's data
// folder, and writes nothing beside its executable.
TEST_F(ProgramTest, AnInstalledCopyKeepsEverythingInTheUsersDataFolder)
{
    const QString installed = dir.file("opt/tarvello");
    ASSERT_TRUE(QDir().mkpath(installed));
    const QString exe = installed + "/Tarvello";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVELLO_BINARY), exe));
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                        | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(exe, readOnly);
    QFile::setPermissions(installed, readOnly);
    const auto listing = [&] {
        return QDir(installed).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList before = listing();

    QProcessEnvironment env = environment({"TARVELLO_SCREENSHOT=" + dir.file("installed.png")});
    env.remove("TARVELLO_PRG");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(exe, {ws});
    const bool finished = p.waitForFinished(60000);
    QFile::setPermissions(installed, readOnly | QFile::WriteOwner); // the temporary folder can go again
    ASSERT_TRUE(finished) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const QString userData = dir.file("data") + "/Tarvello";
    EXPECT_EQ(value(localIni(), "Tarvello", "Installato"), "S");
    EXPECT_EQ(value(localIni(), "Tarvello", "DirDBase"), userData + "/Doc");
    EXPECT_EQ(value(userData + "/Tarvello.ini", "Cassolva", "Installato"), "S");
    EXPECT_TRUE(engine::Database::hasDatabase(userData + "/Doc"));
    EXPECT_TRUE(QFileInfo::exists(userData + "/" + engine::Database::ProgramFileName));
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(QFileInfo::exists(prg + "/Tarvello.ini")); // the test's own program folder stays unused
}

TEST_F(ProgramTest, ASecondCopyBringsTheFirstToTheFrontAndEnds)
{
    const QString raised = dir.file("raised.log");
    auto first = launch({ws}, {"TARVELLO_RAISE_LOG=" + raised});
    ASSERT_TRUE(first->waitForStarted(20000));
    // The first copy holds its lock once it is up.
    const QDir locks(dir.file("tmp"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !locks.entryList({"Tarvello-*.lock"}, QDir::Files).isEmpty(); }, 60000));

    auto second = launch({ws});
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(raised).endsWith('\n'); }, 30000));
    EXPECT_EQ(readFile(raised), "portato in primo piano\n");
    EXPECT_EQ(first->state(), QProcess::Running);

    first->kill();
    first->waitForFinished(20000);
}

TEST(SingleInstanceKey, NamedFromTheUserAndTheProgramFile)
{
    using shell::SingleInstance;
    const QString a = SingleInstance::keyFor("anna", "/opt/tarvello/Tarvello");
    EXPECT_EQ(a, SingleInstance::keyFor("anna", "/opt/tarvello/Tarvello"));
    EXPECT_NE(a, SingleInstance::keyFor("bruno", "/opt/tarvello/Tarvello"));
    EXPECT_NE(a, SingleInstance::keyFor("anna", "/opt/altro/Tarvello"));
    EXPECT_TRUE(a.startsWith("Tarvello-"));
}

// The splash picture is the one shipped beside the program file (not one in
// the settings folder); without it the start-up says so and goes on.
TEST_F(ProgramTest, TheSplashPictureIsTheOneBesideTheProgram)
{
    const QString bin = dir.file("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString exe = bin + "/Tarvello";
    ASSERT_TRUE(QFile::copy(program, exe));
    QImage logo(48, 24, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(prg + "/splash.jpg", "JPG"));
    for (const bool shipped : {false, true}) {
        if (shipped) {
            ASSERT_TRUE(logo.save(bin + "/splash.jpg", "JPG"));
        }
        QProcess p;
        p.setProcessEnvironment(environment({"TARVELLO_SCREENSHOT=" + dir.file("splash.png")}));
        p.setWorkingDirectory(dir.path());
        p.start(exe, {ws});
        ASSERT_TRUE(p.waitForFinished(60000)) << shipped;
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()).contains("Immagine logo non trovata."), !shipped)
            << shipped;
    }
}

// Every program of the suite is built into one folder, as it is installed,
// with the splash picture: each finds the others beside itself.
TEST(SuiteLayout, EveryProgramSitsBesideTarvello)
{
    const QDir folder = QFileInfo(QStringLiteral(TARVELLO_BINARY)).absoluteDir();
    for (const char *name : {"Tarvello", "MarbenoBackup", "MarbenoSfx", "Semprulo", "Cassolva", "Orvetta",
                             "TarvelloSample"})
        EXPECT_TRUE(QFileInfo(folder.filePath(QString::fromLatin1(name))).isExecutable()) << name;
    EXPECT_FALSE(QImage(folder.filePath("splash.jpg")).isNull());
}

// The program keeps its windows on the screen: on a 1280 x 800 screen the
// payment list (wider than the screen's right part) opens inside it.
TEST_F(ProgramTest, AListOpensInsideASmallScreen)
{
    const QString config = dir.file("schermo.json");
    writeFile(config, R"({"screens":[{"name":"S1","x":0,"y":0,"width":1280,"height":800,"logicalDpi":96}]})");
    auto p = launch({ws}, {"QT_QPA_PLATFORM=offscreen:configfile=" + config, "TARVELLO_SCREENSHOT=" + dir.file("lista.png"),
                           "TARVELLO_SCREENSHOT_ACTION=TabellaPagamenti"});
    ASSERT_TRUE(p->waitForFinished(60000)) << p->readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(p->readAllStandardOutput());
    static const QRegularExpression placed(
        QStringLiteral("Finestra \"Codici pagamento\": (-?\\d+),(-?\\d+) (\\d+)x(\\d+) in uno schermo di 1280x800"));
    const QRegularExpressionMatch m = placed.match(out);
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const QRect at(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    EXPECT_TRUE(QRect(0, 0, 1280, 800).contains(at)) << out.toStdString();
    EXPECT_GT(at.width(), 900) << out.toStdString(); // the list keeps its columns' width
}
