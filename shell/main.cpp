#include "engine/Database.h"
#include "schema/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

// Until the main window exists the program checks its argument, creates the
// data folder on a first run and opens it with the workstation's temporary
// folder, then ends.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr), out(stdout);
    const QStringList args = app.arguments();
    if (args.size() < 2 || args.at(1).trimmed().isEmpty()) {
        err << "Impossibile avviare il programma.\n";
        return 1;
    }
    const QString workstation = QDir::cleanPath(args.at(1));
    QString programFolder = QCoreApplication::applicationDirPath();
    if (!QFileInfo(programFolder).isWritable() && qEnvironmentVariableIsSet("TARVELLO_PRG"))
        programFolder = qEnvironmentVariable("TARVELLO_PRG");
    const QString dataFolder = QDir(programFolder).filePath(QStringLiteral("Doc"));
    const QString tempFolder = QDir(workstation).filePath(QStringLiteral("Tmp"));
    try {
        if (!engine::Database::hasDatabase(dataFolder))
            engine::Database::createDataFolder(schema::catalogue(), dataFolder);
        engine::Database db(schema::catalogue());
        db.openDataFolder(dataFolder, tempFolder);
        engine::Database prg(schema::catalogue());
        prg.openProgramFolder(programFolder);
        out << "Tarvello: data folder " << dataFolder << ", temporary folder " << tempFolder << "\n";
    } catch (const engine::EngineError &e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
