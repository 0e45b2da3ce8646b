// Cassolva, the cash book: the movements of the suite's data folder, found
// through the alias TARVELLO that the main program keeps current.
//
// Test and documentation hooks, named by environment variables:
// CASSOLVA_SCREENSHOT=<png>        once started, the main window is saved as a
//                                  picture and the program closes;
// CASSOLVA_CHART_SCREENSHOT=<png>  before that, the chart of the activity is
//                                  drawn and saved as a picture too;
// CASSOLVA_REPORT_SCREENSHOT=<png> and the preview of the report by area.

#include "ui/ItalianStart.h"
#include "ui/EndWithWindow.h"
#include "ui/ScreenFit.h"
#include "cashbook/TFContab.h"
#include "core/AliasList.h"
#include "core/ProgramFolders.h"
#include "engine/Database.h"
#include "schema/Schema.h"
#include "shell/MessageDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// The data folder: the alias TARVELLO of the user's alias list. A last
// argument that is itself a data folder is taken instead (the main program
// passes its own path and its per-workstation folder, which hold none).
QString findDataFolder(const QStringList &arguments)
{
    if (arguments.size() > 1) {
        const QString last = arguments.last();
        if (QFileInfo(last).isDir() && engine::Database::hasDatabase(last))
            return QDir(last).absolutePath();
    }
    return core::AliasList().path(QStringLiteral("TARVELLO"));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ui::StartInItalian(app);
    ui::ScreenFit::install(app);
    QApplication::setApplicationName(QStringLiteral("Cassolva"));
    QApplication::setOrganizationName(QStringLiteral("vardo"));
    shell::PlainDialogs dialogs;

    const QString dataFolder = findDataFolder(QCoreApplication::arguments());
    if (dataFolder.trimmed().isEmpty() || !engine::Database::hasDatabase(dataFolder)) {
        dialogs.showWarning(QStringLiteral("Archivio dati non trovato. Avviare Tarvello almeno una volta, "
                                           "poi avviare Cassolva dal menu Moduli esterni."));
        return 1;
    }
    engine::Database db(schema::catalogue());
    try {
        // The cash book keeps no working tables: its temporary tables live in memory.
        db.openDataFolder(dataFolder, QString());
    } catch (const std::exception &e) {
        dialogs.showWarning(QStringLiteral("Impossibile aprire l'archivio dati %1.\n%2")
                                .arg(dataFolder, QString::fromUtf8(e.what())));
        return 1;
    }

    const QString programFolder = core::ProgramFolders::programFolder();
    cashbook::CassolvaFolders folders{programFolder,
                                      core::ProgramFolders::executableName(QStringLiteral("Cassolva")),
                                      {programFolder, core::ProgramFolders::executableFolder()}};
    cashbook::TFContab window(db, folders, dialogs);
    // From now on a message belongs to the window the person is in, else to
    // the main window: never to no window, at the centre of the screen.
    dialogs.setOwner(&window);
    const QString screenshot = qEnvironmentVariable("CASSOLVA_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        // A moment for the window to be painted, then the pictures and the close.
        QTimer::singleShot(800, &window, [&window, screenshot] {
            auto save = [](QWidget &w, const QString &file) {
                const bool saved = w.grab().save(file, "PNG");
                QTextStream(stdout) << (saved ? "Schermata salvata: " : "Impossibile salvare la schermata: ")
                                    << file << Qt::endl;
            };
            const QString chart = qEnvironmentVariable("CASSOLVA_CHART_SCREENSHOT");
            const QString report = qEnvironmentVariable("CASSOLVA_REPORT_SCREENSHOT");
            auto target = std::make_shared<QString>();
            window.runModal = [save, target](QDialog &d) {
                d.show();
                QApplication::processEvents();
                QThread::msleep(300);
                QApplication::processEvents();
                save(d, *target);
                d.hide();
                return int(QDialog::Accepted);
            };
            if (!chart.isEmpty()) {
                *target = chart;
                window.BuildChart(5, window.currentDate());
            }
            if (!report.isEmpty()) {
                *target = report;
                window.BuildReport(4, window.currentDate());
            }
            save(window, screenshot);
            window.close();
        });
    }
    // Closed, by its exit command or its close box, the program ends.
    ui::EndWithWindow(window);
    window.show();
    return app.exec();
}
