#include "tests/cashbook/CashFixture.h"

#include "core/AliasList.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The built program, started as the main program starts it, on a data folder
// named by the alias list, without a screen: it registers itself, shows its
// window on the movements, draws a chart and closes.
TEST(CassolvaProgram, OpensOnTheAliasDataFolderAndDrawsAChart)
{
    cashtest::CashData d;
    d.addMovement({2024, 5, 1}, 100, "Incasso", "Vendite");
    d.addMovement({2024, 5, 2}, -40, "Benzina", "Auto");
    testsupport::TempDir home;
    const QString prg = home.file("prg");
    const QString cfg = home.file("cfg");
    QDir().mkpath(prg);
    QDir().mkpath(cfg + "/vardo");
    core::AliasList(cfg + "/vardo/Tarvello.conf").setPath("TARVELLO", d.data);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", cfg);
    env.insert("XDG_DATA_HOME", home.file("data"));
    env.insert("TARVELLO_PRG", prg);
    env.insert("CASSOLVA_SCREENSHOT", home.file("main.png"));
    env.insert("CASSOLVA_CHART_SCREENSHOT", home.file("chart.png"));
    QProcess p;
    p.setProcessEnvironment(env);
    // The main program passes its own path and its per-workstation folder.
    p.start(QStringLiteral(CASSOLVA_BINARY), {"/opt/Tarvello", home.file("ws")});
    ASSERT_TRUE(p.waitForFinished(60000)) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    EXPECT_FALSE(QImage(home.file("main.png")).isNull());
    EXPECT_FALSE(QImage(home.file("chart.png")).isNull());
    platform::IniFile ini(prg + "/Tarvello.ini");
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("Moduli", "Cassolva"), "Cassolva");
    EXPECT_EQ(ini.readString("Cassolva", "Installato"), "S");
    EXPECT_EQ(ini.readString("Cassolva", "Attivo"), "N");
    EXPECT_EQ(ini.readString("Indici", "iCassolva"), "Cassolva");
}
