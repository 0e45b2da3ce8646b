// Semprulo, the accounting program of the suite. The main program starts it
// with its own executable path and its per-workstation folder as the last two
// arguments; only the last one is read. The data folder is the one the main
// program last chose (the alias TARVELLO of the user's alias list).
//
// TARVELLO_SCREENSHOT=<png>  once started, the main window is saved as a
//                            picture and the program ends (with
//                            SEMPRULO_CHART=<png> the chart of accounts, opened
//                            on its first branch, is saved too).

#include "accounting/TWPrincipale.h"
#include "core/AliasList.h"
#include "core/ProgramFolders.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "schema/Schema.h"
#include "shell/MessageDialog.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include "accounting/TFPDC.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Semprulo"));
    QApplication::setOrganizationName(QStringLiteral("vardo"));
    shell::PlainDialogs dialogs;
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        dialogs.showWarning(QStringLiteral("Impossibile avviare il programma."));
        return 1;
    }
    accounting::StartFolders folders;
    folders.workstationFolder = args.last();
    folders.programFolder = core::ProgramFolders::programFolder();
    folders.executable = QApplication::applicationFilePath();

    const core::AliasList aliases;
    const QString dataFolder = aliases.path(QStringLiteral("TARVELLO"));
    if (dataFolder.isEmpty() || !engine::Database::hasDatabase(dataFolder)) {
        dialogs.showWarning(QStringLiteral("Archivio dati non trovato: avviare prima Tarvello."));
        return 2;
    }
    // The accounting program's own temporary folder, under the suite's.
    QString temp = aliases.path(QStringLiteral("QUIRATMP"));
    if (temp.isEmpty())
        temp = core::JoinPath(folders.workstationFolder, QStringLiteral("Tmp"));
    temp = core::JoinPath(temp, QStringLiteral("SEMPRULO"));
    QDir().mkpath(temp);

    engine::Database db(schema::catalogue());
    try {
        db.openDataFolder(dataFolder, temp);
    } catch (const engine::EngineError &e) {
        dialogs.showWarning(e.message());
        return 2;
    }
    int rc;
    {
        accounting::TWPrincipale window(db, folders);
        const QString screenshot = qEnvironmentVariable("TARVELLO_SCREENSHOT");
        const QString chartShot = qEnvironmentVariable("SEMPRULO_CHART");
        if (!screenshot.isEmpty()) {
            QTimer::singleShot(800, &window, [&window, screenshot, chartShot] {
                QTextStream out(stdout);
                out << (window.grab().save(screenshot, "PNG") ? "Schermata salvata: " : "Impossibile salvare: ")
                    << screenshot << Qt::endl;
                if (!chartShot.isEmpty()) {
                    auto *pdc = new accounting::TFPDC(window.dm(), window.ui(), &window);
                    pdc->show();
                    QTreeWidgetItem *root = pdc->TreeView1->topLevelItem(0);
                    for (int i = 0; i < root->childCount(); ++i)
                        root->child(i)->setExpanded(true);
                    if (root->child(0)->childCount() > 0) {
                        root->child(0)->child(0)->setExpanded(true);
                        pdc->TreeView1->setCurrentItem(root->child(0)->child(0));
                    }
                    QTimer::singleShot(500, &window, [&window, pdc, chartShot] {
                        QTextStream(stdout) << (pdc->grab().save(chartShot, "PNG") ? "Schermata salvata: " : "Impossibile salvare: ")
                                            << chartShot << Qt::endl;
                        window.close();
                    });
                    return;
                }
                window.close();
            });
        }
        window.show();
        rc = QApplication::exec();
        window.FormHide();
    }
    db.close();
    return rc;
}
