/*
 * Checks the loading of plug-in libraries from the program folder at start-up. Files with a
 * plug-in extension (.tr, and .trm for module plug-ins) are loaded, and files that cannot be
 * loaded are named and skipped. Their commands are merged into the menus. The first test drives
 * the sample plug-in's commands on an open document. The second uses a recording library, set up
 * through properties written before loading, to check the order against the external modules
 * listed in Tarvello.ini. The third runs the built program as a separate offscreen process and
 * checks its exit, its error output and its screenshot.
 */
#include "PluginsFixture.h"

#include "platform/IniFile.h"
#include "shell/TFStatus.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

class SamplePluginTest : public PluginsFixture {};

TEST_F(SamplePluginTest, TheSampleAddsItsCommandsToServiziAndWorksOnTheOpenDocument)
{
    install(SAMPLE_PLUGIN, QStringLiteral("esempio.tr"));
    // A file of repeated bytes and a library the loader skips must be named in the status line
    // without stopping start-up. The .so file has no plug-in extension and must not be named at
    // all.
    installJunk(QStringLiteral("rotto.tr"), QByteArray(3000, '\x01'));
    install(FIXTURE_NOENTRY, QStringLiteral("estraneo.tr"));
    install(FIXTURE_NOENTRY, QStringLiteral("libaltro.so")); // no plug-in's extension: not even looked at
    startWithPlugins();
    ASSERT_TRUE(window->StartupDone());
    answers.clear();

    // Skipped files are named in the status line; the program goes on.
    const QString status = window->StatusPanelText(0);
    EXPECT_TRUE(status.contains(QStringLiteral("rotto.tr"))) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("estraneo.tr"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("esempio.tr"))) << status.toStdString();
    EXPECT_FALSE(status.contains(QStringLiteral("libaltro"))) << status.toStdString();

    // Two items at the end of Servizi, one in a submenu of the lines' pop-up.
    QMenu *services = window->Menu(QStringLiteral("Servizi1"));
    ASSERT_NE(services, nullptr);
    const QList<QAction *> items = services->actions();
    ASSERT_GE(items.size(), 2);
    // The year command is the second-to-last item in Servizi. Its object name also reaches it
    // through window->Action.
    QAction *yearComment = items.at(items.size() - 2);
    EXPECT_EQ(yearComment->text(), QStringLiteral("Commento con l'anno (esempio)"));
    EXPECT_EQ(yearComment->objectName(), QStringLiteral("EsempioCommentoAnno"));
    EXPECT_EQ(items.last()->text(), QStringLiteral("Commento di pagamento (esempio)"));
    EXPECT_EQ(window->Action(QStringLiteral("EsempioCommentoAnno")), yearComment);
    // The fixture's item() walks levels by object name or caption: the lines' pop-up, then its
    // submenu by caption, then the item by name.
    QAction *inLines = item({QStringLiteral("PopupMenu1"), QStringLiteral("Esempio plug-in"),
                             QStringLiteral("EsempioRigheCommentoAnno")});
    ASSERT_NE(inLines, nullptr);
    EXPECT_EQ(inLines->text(), QStringLiteral("Commento con l'anno"));

    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    yearComment->trigger();
    // Queued events are processed before the lines are read, so whatever the command triggered has
    // taken effect.
    QApplication::processEvents();
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines().at(0).contains(QStringLiteral("Riga aggiunta dal plug-in di esempio, anno 2024")))
        << lines().at(0).toStdString();
    // After the command the progress window must be hidden again, and the document must count as
    // modified.
    EXPECT_FALSE(window->Status()->isVisible());
    EXPECT_TRUE(session().Modificato());
    inLines->trigger();
    QApplication::processEvents();
    EXPECT_EQ(lines().size(), 2);

    // The second command asks for a payment term and writes it down.
    drivers.push_back([](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Lista pagamenti"));
        EXPECT_TRUE(clickRow(child<ui::DBGrid>(d, "DBGrid1"), QStringLiteral("CODICE"), QStringLiteral("R30")));
        click(d, "BitBtn1");
    });
    window->Action(QStringLiteral("EsempioCommentoPagamento"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(lines().size(), 3);
    EXPECT_TRUE(lines().at(2).contains(QStringLiteral("Pagamento: R30 RiBa 30 gg fine mese")))
        << lines().at(2).toStdString();
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
}

TEST_F(SamplePluginTest, ModulePluginsGoBeforeTheExternalModulesOfTheStartUp)
{
    // An installed external module of the program settings.
    {
        // An installed external module is written into the program settings. Its item must end up
        // after the plug-ins' items.
        platform::IniFile ini(prg + QStringLiteral("/Tarvello.ini"));
        ini.writeString(QStringLiteral("Moduli"), QStringLiteral("Prova"), QStringLiteral("Modulo esterno"));
        ini.writeString(QStringLiteral("Prova"), QStringLiteral("Installato"), QStringLiteral("S"));
        ini.writeString(QStringLiteral("Prova"), QStringLiteral("Eseguibile"), QStringLiteral("prova"));
        ini.save();
    }
    install(FIXTURE_RECORDER, QStringLiteral("comandi.tr"));
    install(FIXTURE_RECORDER, QStringLiteral("moduli.trm"));
    // The recording library reads its setup from properties keyed by its own file name: a
    // ";"-separated list of "path|name" commands and a table to count. Setting them here, before
    // loading, gives each copy its own commands.
    beforeLoading = [this] {
        core::TPropertyList &values = window->GetProperties();
        values.SetValue(QStringLiteral("comandi.tr.Commands"),
                        QStringLiteral("MainMenu1:Servizi1->Moduliesterni1->Dal comando|DalComando"));
        values.SetValue(QStringLiteral("moduli.trm.Commands"),
                        QStringLiteral("MainMenu1:Servizi1->Moduliesterni1->Dal modulo|DalModulo;"
                                       "MainMenu1:Tabelle1->Tabella del modulo|TabellaModulo"));
        values.SetValue(QStringLiteral("moduli.trm.Count"), QStringLiteral("Cli00"));
    };
    startWithPlugins();
    ASSERT_TRUE(window->StartupDone());
    QStringList captions;
    for (QAction *a : window->Moduliesterni1->actions())
        captions << a->text();
    ASSERT_GE(captions.size(), 5);
    // Both plug-in items come before the settings' external module "Modulo esterno".
    EXPECT_EQ(captions.mid(captions.size() - 3),
              (QStringList{QStringLiteral("Dal comando"), QStringLiteral("Dal modulo"), QStringLiteral("Modulo esterno")}));
    QAction *table = window->Menu(QStringLiteral("Tabelle1"))->actions().last();
    EXPECT_EQ(table->objectName(), QStringLiteral("TabellaModulo"));
    table->trigger();
    // The recorder stores the file and command name of the item it ran. It also stores the number
    // of rows it read, which must equal the table's row count and be above zero.
    EXPECT_EQ(window->GetProperties().GetVarObject(QStringLiteral("Clicked"))->GetValue().toString(),
              QStringLiteral("moduli.trm:TabellaModulo"));
    // The plug-in read the customers' table through the data-access interface.
    EXPECT_EQ(window->GetProperties().GetVarObject(QStringLiteral("Rows"))->GetValue().toInt(),
              scalar(QStringLiteral("SELECT COUNT(*) FROM cli00")).toInt());
    EXPECT_GT(window->GetProperties().GetVarObject(QStringLiteral("Rows"))->GetValue().toInt(), 0);
}

// The built program, started without a screen on a program folder holding
// the sample plug-in and a damaged one: it names the damaged one and starts.
TEST_F(SamplePluginTest, TheProgramLoadsThePluginsOfItsFolder)
{
    install(SAMPLE_PLUGIN, QStringLiteral("esempio.tr"));
    // This damaged file only needs to be named in the error output while the program still starts.
    installJunk(QStringLiteral("rotto.tr"), QByteArray("\x7f" "ELF", 4) + QByteArray(100, '\0'));
    const QString program = prg + QStringLiteral("/Tarvello");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVELLO_BINARY), program));
    // The copied binary gets owner read, write and execute rights so that it can be started.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The temporary, configuration, runtime and data folders point into the test's folder, so the
    // child process writes nothing outside it.
    for (const char *sub : {"tmp", "cfg", "run", "data"})
        QDir().mkpath(dir.file(QString::fromLatin1(sub)));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), dir.file(QStringLiteral("tmp")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("cfg")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.file(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.file(QStringLiteral("data")));
    env.insert(QStringLiteral("TARVELLO_PRG"), prg);
    const QString shot = dir.file(QStringLiteral("main.png"));
    env.insert(QStringLiteral("TARVELLO_SCREENSHOT"), shot);
    // The plug-in's command runs before the picture: the payment list it
    // opens is what the picture shows.
    env.insert(QStringLiteral("TARVELLO_SCREENSHOT_ACTION"), QStringLiteral("EsempioCommentoPagamento"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    // The workstation folder is the only argument, and the program folder comes through
    // TARVELLO_PRG.
    p.start(program, {ws});
    // The process gets up to 60 seconds to finish. A normal exit with code 0 and the message for
    // rotto.tr are then required.
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString errors = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Plug-in rotto.tr ignorato"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("esempio.tr"))) << errors.toStdString();
    const QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    // Not the main window (1000 x 700 on a first start) but the list.
    EXPECT_LT(picture.width(), 1000);
    EXPECT_LT(picture.height(), 700);
}

} // namespace
