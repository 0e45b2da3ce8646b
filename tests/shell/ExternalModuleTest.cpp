#include "MainWindowFixture.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>

// The "Moduli esterni" items start the module's program with the main
// program's path and the per-workstation folder.
class ExternalModuleTest : public MainWindowFixture {};

TEST_F(ExternalModuleTest, CassolvaItemStartsTheCashBook)
{
    // The cash book is entered as the first run enters it.
    writeFile(programIni(), "[Moduli]\r\nCassolva=Cassolva\r\n[Cassolva]\r\nInstallato=S\r\nAttivo=N\r\n"
                            "Eseguibile=Cassolva\r\n");
    // A stand-in for the program that writes down its arguments.
    const QString marker = dir.file(QStringLiteral("started.txt"));
    const QString program = prg + QStringLiteral("/Cassolva");
    writeFile(program, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") + marker.toUtf8() + "'\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    shell::TFTarvello &w = start();
    QAction *item = nullptr;
    for (QAction *a : w.Moduliesterni1->actions()) {
        if (a->text() == QLatin1String("Cassolva"))
            item = a;
    }
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The program started writes its two arguments down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(marker).count('\n') >= 2; }, 30000));
    const QList<QByteArray> args = readFile(marker).trimmed().split('\n');
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(QString::fromUtf8(args[1]), ws);
}

// The accounting program and the cash book enter themselves in the settings
// as each first runs: whichever did first, the menu lists them in one order,
// so that a person finds each where it was the day before.
TEST_F(ExternalModuleTest, TheSuitesProgramsStandInOneOrderWhicheverEnteredItselfFirst)
{
    const QByteArray cash = "Cassolva=Cassolva\r\n";
    const QByteArray books = "Semprulo=Gestione contabilità\r\n";
    const QByteArray cards = "[Cassolva]\r\nInstallato=S\r\nEseguibile=Cassolva\r\n"
                             "[Semprulo]\r\nInstallato=S\r\nEseguibile=Semprulo\r\n";
    for (const QByteArray &modules : {QByteArray(cash + books), QByteArray(books + cash)}) {
        SCOPED_TRACE(modules.toStdString());
        writeFile(programIni(), "[Moduli]\r\n" + modules + cards);
        shell::TFTarvello &w = start();
        QStringList captions;
        for (QAction *a : w.Moduliesterni1->actions())
            captions << a->text();
        const auto at = [&](const char *caption) { return captions.indexOf(QString::fromUtf8(caption)); };
        EXPECT_GE(at("Gestione contabilità"), 0) << captions.join(" | ").toStdString();
        EXPECT_EQ(at("Cassolva"), at("Gestione contabilità") + 1) << captions.join(" | ").toStdString();
        window.reset();
    }
}
