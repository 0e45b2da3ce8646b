// Orvetta: imports a supplier's fixed-width price list into the data folder.
// Started by Tarvello's price-list manager with the name of the supplier's
// settings file ("METEL.LIS" for a new supplier) and the workstation folder,
// which is not needed here.
//
// Test and documentation hook: TARVELLO_SCREENSHOT=<png> saves the import
// form, with its details shown, as a picture once it is on screen, and ends.
#include "ui/ItalianStart.h"
#include "ui/ScreenFit.h"
#include "core/AliasList.h"
#include "core/ProgramFolders.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "pricelistimport/Supplier.h"
#include "pricelistimport/TFImpList.h"
#include "pricelistimport/TWSelListino.h"
#include "schema/Schema.h"
#include "shell/MessageDialog.h"
#include "shell/Session.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

using namespace pricelistimport;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ui::StartInItalian(app);
    ui::ScreenFit::install(app);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvetta"));
    shell::PlainDialogs ui;

    // The data folder is the one Tarvello last pointed its alias at; without
    // the alias, the one named by the settings of the workstation folder that
    // Tarvello passes as second argument.
    const QString programFolder = core::ProgramFolders::programFolder();
    QString dataFolder = core::AliasList().path(QString::fromLatin1(engine::Database::DataAlias));
    const QString workstation = app.arguments().value(2);
    if (dataFolder.isEmpty() && !workstation.isEmpty()) {
        shell::Session session;
        session.SetDirPrg(programFolder);
        session.SetDirPrgLoc(workstation);
        dataFolder = session.LocalDataFolder();
    }
    if (dataFolder.isEmpty() || !engine::Database::hasDatabase(dataFolder)) {
        ui.showWarning(QStringLiteral("Archivio dati di Tarvello non trovato%1. Avviare l'importazione da "
                                      "\"Gestione listini\" di Tarvello.")
                           .arg(dataFolder.isEmpty() ? QString() : QStringLiteral(" in ") + dataFolder));
        return 1;
    }
    engine::Database db(schema::catalogue());
    try {
        db.openDataFolder(dataFolder, QString());
    } catch (const engine::EngineError &e) {
        ui.showWarning(QStringLiteral("Impossibile aprire l'archivio dati %1:\n%2").arg(dataFolder, e.message()));
        return 1;
    }

    TFImpList importForm(db, ui);
    importForm.ProgramSettingsFile = core::ProgramFolders::programSettingsFile(programFolder);
    TWSelListino start(app.arguments(), programFolder, db, ui, importForm);
    // A message belongs to the window the person is in, else to the start
    // window: never to no window, at the centre of the screen.
    ui.setOwner(&start);
    start.ShippedTemplate = core::ProgramFolders::shippedFile(QLatin1String(TemplateFileName));
    InstallTemplate(programFolder, start.ShippedTemplate);
    const QString screenshot = qEnvironmentVariable("TARVELLO_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QObject::connect(&start, &TWSelListino::importFormShown, &importForm, [&importForm, screenshot] {
            QTimer::singleShot(500, &importForm, [&importForm, screenshot] {
                if (!importForm.detailsShown())
                    importForm.Button1Click();
                QApplication::processEvents();
                const bool saved = importForm.grab().save(screenshot, "PNG");
                QTextStream(stdout) << (saved ? "Schermata salvata: " : "Impossibile salvare la schermata: ")
                                    << screenshot << Qt::endl;
                importForm.BitBtn2Click();
            });
        });
    }
    start.show();
    return app.exec();
}
