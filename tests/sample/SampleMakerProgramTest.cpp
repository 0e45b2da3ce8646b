// TarvelloSample as tools/make-sample runs it: without arguments it makes the
// data folder "Doc" of the program folder and sets the accounting program's
// posting accounts there, keeping the ones a user already set.

#include "engine/Database.h"
#include "platform/IniFile.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int runSampleMaker(const QString &programFolder, QString *output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVELLO_PRG"), programFolder);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TARVELLO_SAMPLE_BINARY), {});
    if (!p.waitForFinished(120000))
        return -1;
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitCode();
}

TEST(SampleMakerProgram, MakesTheDataFolderAndSetsThePostingAccountsOnce)
{
    testsupport::TempDir dir;
    const QString prg = dir.file(QStringLiteral("Programma"));
    const QString settings = prg + QStringLiteral("/Tarvello.ini");
    {
        // A cash account the user chose before.
        QDir().mkpath(prg);
        platform::IniFile ini(settings);
        ini.writeString(QStringLiteral("Conti"), QStringLiteral("Cassa"), QStringLiteral("1300-0009"));
        ASSERT_TRUE(ini.save());
    }
    QString out;
    ASSERT_EQ(runSampleMaker(prg, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Cartella dati di esempio pronta"))) << out.toStdString();
    platform::IniFile ini(settings);
    EXPECT_EQ(ini.readString(QStringLiteral("Conti"), QStringLiteral("Crediti_Clienti")), QStringLiteral("1200-0001"));
    EXPECT_EQ(ini.readString(QStringLiteral("Conti"), QStringLiteral("Spese_Incasso")), QStringLiteral("4000-0004"));
    EXPECT_EQ(ini.readString(QStringLiteral("Conti"), QStringLiteral("Cassa")), QStringLiteral("1300-0009"));
    EXPECT_EQ(ini.readString(QStringLiteral("Tarvello"), QStringLiteral("NotaAddebito")), QStringLiteral("1"));

    // Every posting account of the settings names an account of the sample's chart.
    QTemporaryDir temp;
    engine::Database db(schema::catalogue());
    db.openDataFolder(prg + QStringLiteral("/Doc"), temp.path());
    for (const char *key : {"Crediti_Clienti", "Debiti_Fornitori", "Iva_Vendite", "Iva_Acquisti", "Erario_IVA",
                            "Spese_Incasso", "Effetti_Attivi", "Banca_Default", "Utile", "Perdita"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE CSP = ?1"),
                            {ini.readString(QStringLiteral("Conti"), QString::fromLatin1(key))})
                      .toInt(),
                  1)
            << key;
    db.close();

    // A second run leaves the folder as it is.
    ASSERT_EQ(runSampleMaker(prg, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("contiene già un archivio"))) << out.toStdString();
}

} // namespace
