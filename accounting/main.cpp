// Semprulo, the accounting program of the suite. The main program starts it
// with its own executable path and its per-workstation folder as the last two
// arguments; only the last one is read. The data folder is the one the main
// program last chose (the alias TARVELLO of the user's alias list).
//
// TARVELLO_SCREENSHOT=<png>  once started, the main window is saved as a
//                            picture and the program ends (with
//                            SEMPRULO_CHART=<png> the chart of accounts, opened
//                            on its first branch, is saved too).
// SEMPRULO_COMMAND=<action>  once started, runs the menu command of that
//   [@<menu>]                object name (inside the named menu when given);
// SEMPRULO_SHOTS=<folder>    each window it opens is saved as a picture in the
//                            folder and answered as a person would (print
//                            options confirmed, the first period chosen with
//                            the settlement, the preview closed); then the
//                            program ends.
// SEMPRULO_GRAB_DIR=<folder> while the program runs, a file "grab" written
//                            into the folder asks for a picture of the window
//                            in front (the modal one, else the main window),
//                            saved there under the name the file holds.

#include "ui/Application.h"
#include "ui/EndWithWindow.h"
#include "ui/ItalianStart.h"
#include "ui/ScreenFit.h"
#include "accounting/TWPrincipale.h"
#include "core/AliasList.h"
#include "core/ProgramFolders.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "schema/Schema.h"
#include "shell/MessageDialog.h"
#include "shell/StartupRefusal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include "accounting/TFPDC.h"

int main(int argc, char *argv[])
{
    ui::Application app(argc, argv);
    ui::StartInItalian(app);
    ui::ScreenFit::install(app);
    QApplication::setApplicationName(QStringLiteral("Semprulo"));
    QApplication::setOrganizationName(QStringLiteral("vardo"));
    shell::PlainDialogs dialogs;
    // An error that escapes a handler of the program's windows is told here.
    ui::Application::setMessages(&dialogs);
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        // Said on the terminal too, with how the program is started.
        shell::ShowStartupRefusal(shell::SempruloStartHelp());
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
        const QString command = qEnvironmentVariable("SEMPRULO_COMMAND");
        const QString shots = qEnvironmentVariable("SEMPRULO_SHOTS");
        auto *answer = new QTimer(&window);
        QSet<QWidget *> seen;
        int shot = 0;
        if (!command.isEmpty() && !shots.isEmpty()) {
            QDir().mkpath(shots);
            // Pictures and answers the modal windows the command opens.
            QObject::connect(answer, &QTimer::timeout, &window, [&seen, &shot, shots] {
                QWidget *w = QApplication::activeModalWidget();
                if (!w || seen.contains(w))
                    return;
                seen.insert(w);
                if (w->objectName() == QLatin1String("WAnte"))
                    w->resize(1250, 860);
                QTimer::singleShot(400, w, [w, &shot, shots] {
                    const QString file = QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(++shot, 2, 10, QLatin1Char('0')).arg(w->objectName()));
                    QTextStream(stdout) << (w->grab().save(file, "PNG") ? "Schermata salvata: " : "Impossibile salvare: ") << file << Qt::endl;
                    if (auto *combo = w->findChild<QComboBox *>(QStringLiteral("ComboBox1")); combo && w->objectName() == QLatin1String("FIntIVA")) {
                        combo->setCurrentIndex(0);
                        if (auto *box = w->findChild<QCheckBox *>(QStringLiteral("CheckBox1")))
                            box->setChecked(true);
                        if (auto *ok = w->findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                            ok->click();
                    } else if (auto *ok = w->findChild<QAbstractButton *>(QStringLiteral("BOK"))) {
                        ok->click();
                    } else if (auto *dialog = qobject_cast<QDialog *>(w)) {
                        dialog->reject();
                    }
                });
            });
            QTimer::singleShot(800, &window, [&window, command, answer] {
                const QString name = command.section(QLatin1Char('@'), 0, 0), menu = command.section(QLatin1Char('@'), 1, 1);
                QObject *scope = menu.isEmpty() ? static_cast<QObject *>(&window) : window.findChild<QMenu *>(menu);
                QAction *a = scope ? scope->findChild<QAction *>(name) : nullptr;
                answer->start(300);
                if (a && a->isEnabled())
                    a->trigger();
                else
                    QTextStream(stdout) << "Comando non trovato o disabilitato: " << command << Qt::endl;
                answer->stop();
                window.close();
            });
        }
        const QString grabDir = qEnvironmentVariable("SEMPRULO_GRAB_DIR");
        if (!grabDir.isEmpty()) {
            auto *poll = new QTimer(&window);
            QObject::connect(poll, &QTimer::timeout, &window, [&window, grabDir] {
                QFile request(QDir(grabDir).filePath(QStringLiteral("grab")));
                if (!request.open(QIODevice::ReadOnly))
                    return;
                const QString name = QString::fromUtf8(request.readAll()).trimmed();
                request.close();
                request.remove();
                QWidget *front = QApplication::activeModalWidget();
                if (!front)
                    front = &window;
                // A file name only: the picture stays in the folder.
                const QString file = QFileInfo(name.isEmpty() ? QStringLiteral("schermata") : name).fileName();
                front->grab().save(QDir(grabDir).filePath(file + QStringLiteral(".png")), "PNG");
            });
            poll->start(250);
        }
        // Closed, by "Uscita" or its close box, the program ends.
        ui::EndWithWindow(window);
        window.show();
        rc = QApplication::exec();
        window.FormHide();
    }
    db.close();
    return rc;
}
