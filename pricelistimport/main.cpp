// Orvetta: imports a supplier's fixed-width price list into the data folder.
// Started by Tarvello's price-list manager with the name of the supplier's
// settings file ("METEL.LIS" for a new supplier) and the workstation folder,
// which is not needed here.
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "pricelistimport/Supplier.h"
#include "pricelistimport/TFImpList.h"
#include "pricelistimport/TWSelListino.h"
#include "schema/Schema.h"
#include "shell/MessageDialog.h"
#include "shell/ProgramFolders.h"
#include "shell/Session.h"

#include <QApplication>
#include <QDir>

using namespace pricelistimport;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvetta"));
    shell::PlainDialogs ui;

    // The data folder is the one of the workstation that started the import:
    // its settings are in the folder of the second argument.
    const QString programFolder = shell::ProgramFolders::programFolder();
    const QString workstation = app.arguments().value(2);
    QString dataFolder;
    if (!workstation.isEmpty()) {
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
    importForm.ProgramSettingsFile = shell::ProgramFolders::programSettingsFile(programFolder);
    TWSelListino start(app.arguments(), programFolder, db, ui, importForm);
    start.ShippedTemplate = QDir(shell::ProgramFolders::executableFolder()).filePath(QLatin1String(TemplateFileName));
    InstallTemplate(programFolder, start.ShippedTemplate);
    start.show();
    return app.exec();
}
