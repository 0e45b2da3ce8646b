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
