// TarvelloSample <data folder> [working year]
// TarvelloSample
// Makes a data folder with a small sample company, unless it already has one.
// Without a folder, the data folder of a first start: "Doc" in the program
// folder (TARVELLO_PRG, else the user's data folder of the suite). The
// program folder's settings get the posting accounts of the sample's chart
// and the customer reports' templates where none are set.
#include "documents/SampleAccounts.h"
#include "documents/SampleData.h"
#include "documents/SampleTemplates.h"
#include "core/ProgramFolders.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QTextStream out(stdout), err(stderr);
    QString folder;
    if (!args.isEmpty())
        folder = args.takeFirst();
    else
        folder = core::ProgramFolders::defaultDataFolder(core::ProgramFolders::programFolder());
    if (folder.trimmed().isEmpty()) {
        err << "Uso: TarvelloSample <cartella dati> [anno di lavoro]" << Qt::endl;
        return 2;
    }
    const QString year = !args.isEmpty() ? args.at(0) : QString::number(QDate::currentDate().year());
    try {
        if (!documents::MakeSampleDataFolder(folder, year, true)) {
            out << "La cartella dati contiene già un archivio: " << folder << Qt::endl;
            return 0;
        }
        if (!documents::WriteSamplePostingAccounts(core::ProgramFolders::programFolder()))
            err << "Impossibile salvare i conti di contabilizzazione in " << core::ProgramFolders::programFolder()
                << Qt::endl;
        if (!documents::WriteSampleReportTemplates(core::ProgramFolders::programFolder()))
            err << "Impossibile salvare i modelli dei report in " << core::ProgramFolders::programFolder()
                << Qt::endl;
    } catch (const std::exception &e) {
        err << "Impossibile preparare la cartella dati di esempio: " << QString::fromUtf8(e.what()) << Qt::endl;
        return 1;
    }
    out << "Cartella dati di esempio pronta: " << folder << Qt::endl;
    return 0;
}
