// TarvelloSample names the customer reports' templates in the program
// folder's settings, keeping a template the user already chose, and the
// templates it names are shipped beside the programs.

#include "platform/IniFile.h"
#include "reports/ReportTemplate.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// Runs the sample maker against a program folder whose settings already name a template chosen by
// the user. The user's choice must be kept, the other template must be named, and both shipped
// templates must load.
TEST(SampleReportTemplates, TheSampleMakerNamesTheShippedTemplatesOfTheCustomerReports)
{
    testsupport::TempDir dir;
    const QString prg = dir.file(QStringLiteral("Programma"));
    const QString settings = prg + QStringLiteral("/Tarvello.ini");
    {
        QDir().mkpath(prg);
        platform::IniFile ini(settings);
        // The template the user chose before the run, which the run must leave unchanged.
        ini.writeString(QStringLiteral("Report"), QStringLiteral("Consegnato_clienti"),
                        QStringLiteral("/mio/Consegnato.rtm"));
        ASSERT_TRUE(ini.save());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVELLO_PRG"), prg);
    p.setProcessEnvironment(env);
    // The sample maker finds the program folder through TARVELLO_PRG; it is given up to 120
    // seconds.
    p.start(QStringLiteral(TARVELLO_SAMPLE_BINARY), {});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    platform::IniFile ini(settings);
    EXPECT_EQ(ini.readString(QStringLiteral("Report"), QStringLiteral("Consegnato_clienti")),
              QStringLiteral("/mio/Consegnato.rtm"));
    const QString totals = ini.readString(QStringLiteral("Report"), QStringLiteral("Stampa_Totale_Clienti"));
    EXPECT_EQ(totals, QStringLiteral("Stampa_Totale_Clienti.rtm"));
    // Shipped beside the programs, and readable.
    const QString programs = QFileInfo(QStringLiteral(TARVELLO_SAMPLE_BINARY)).absolutePath();
    // Each template must load without throwing.
    for (const char *file : {"Stampa_Totale_Clienti.rtm", "Consegnato_clienti.rtm"})
        EXPECT_NO_THROW(reports::ReportTemplate::load(QDir(programs).filePath(QString::fromLatin1(file)))) << file;
}
