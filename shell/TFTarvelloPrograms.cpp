// The main window's other programs: the external modules of "Moduli
// esterni" (the cash book and the accounting program among them), the
// updater and the remote support, each found where the suite's programs are.
#include "shell/TFTarvello.h"

#include "core/Dati.h"
#include "core/ProgramFolders.h"
#include "core/Util.h"
#include "shell/MessageDialog.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>

namespace shell {

void TFTarvello::addExternalModules()
{
    for (const ExternalModule &module : m_session.ReadExternalModules()) {
        auto *item = new QAction(module.caption.left(255), this);
        item->setObjectName(core::RandomSuffixName(module.name));
        m_session.SetModuleExecutable(item->objectName(), module.executable);
        connect(item, &QAction::triggered, this, &TFTarvello::ModuloEsternoClick);
        Moduliesterni1->addAction(item);
    }
}

// The accounting program is offered when the data folder holds its tables,
// also before it has ever run and registered itself in [Moduli].
void TFTarvello::addAccountingModule()
{
    for (QAction *item : Moduliesterni1->actions())
        if (item->objectName().startsWith(QLatin1String("Semprulo"), Qt::CaseInsensitive))
            return;
    const QString program = resolveProgram(core::ProgramFolders::executableName(QStringLiteral("Semprulo")));
    if (!QFileInfo(program).isFile())
        return;
    auto *item = new QAction(QStringLiteral("Gestione contabilità"), this);
    item->setObjectName(core::RandomSuffixName(QStringLiteral("Semprulo")));
    m_session.SetModuleExecutable(item->objectName(), program);
    connect(item, &QAction::triggered, this, &TFTarvello::ModuloEsternoClick);
    Moduliesterni1->addAction(item);
}

// The cash book is offered when its program is installed beside this one,
// also on a workstation whose program folder never entered it in [Moduli].
void TFTarvello::addCashBookModule()
{
    for (QAction *item : Moduliesterni1->actions())
        if (item->objectName().startsWith(QLatin1String("Cassolva"), Qt::CaseInsensitive))
            return;
    const QString program = resolveProgram(core::ProgramFolders::executableName(QStringLiteral("Cassolva")));
    if (!QFileInfo(program).isFile())
        return;
    auto *item = new QAction(QStringLiteral("Cassolva"), this);
    item->setObjectName(core::RandomSuffixName(QStringLiteral("Cassolva")));
    m_session.SetModuleExecutable(item->objectName(), program);
    connect(item, &QAction::triggered, this, &TFTarvello::ModuloEsternoClick);
    Moduliesterni1->addAction(item);
}

void TFTarvello::orderSuiteModules()
{
    QList<QAction *> suite, others;
    for (const char *program : {"Semprulo", "Cassolva"})
        for (QAction *item : Moduliesterni1->actions())
            if (item->objectName().startsWith(QLatin1String(program), Qt::CaseInsensitive))
                suite << item;
    if (suite.isEmpty())
        return;
    // After the menu's own items, before any other module.
    bool pastOwn = false;
    for (QAction *item : Moduliesterni1->actions()) {
        pastOwn = pastOwn || (item->objectName() != QLatin1String("GestioneCANTIERI1")
                              && item->objectName() != QLatin1String("GestioneSCADENZE1"));
        if (pastOwn && !suite.contains(item))
            others << item;
    }
    for (QAction *item : suite + others)
        Moduliesterni1->removeAction(item);
    Moduliesterni1->addActions(suite + others);
}

void TFTarvello::ModuloEsternoClick()
{
    auto *item = qobject_cast<QAction *>(sender());
    if (!item)
        return;
    // The module reads the main program's per-workstation folder from its
    // last argument.
    startProgram(m_session.ModuleExecutable(item->objectName()),
                 {QCoreApplication::applicationFilePath(), m_session.DirPrgLoc()});
}

QString TFTarvello::resolveProgram(const QString &program)
{
    // A bare name is looked for where the suite's programs are: beside this
    // one (the build folder or the installation's), else in the program folder.
    return core::ProgramFolders::suiteProgram(program, m_session.DirPrg(), m_options.executableFolder);
}

bool TFTarvello::startProgram(const QString &program, const QStringList &arguments)
{
    // Started without waiting for it; a program that cannot be started is
    // said, so that a command never seems to do nothing.
    const QString path = resolveProgram(program);
    if (path.trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Impossibile avviare il modulo: programma non indicato."));
        return false;
    }
    if (!QProcess::startDetached(path, arguments, m_session.DirPrg())) {
        ShowWarning(QStringLiteral("Impossibile avviare il programma \"%1\".").arg(path));
        return false;
    }
    return true;
}

void TFTarvello::AggiornamentoExecute()
{
    // A document that could not be saved keeps the program open: the
    // update waits until the user has dealt with it.
    if (!SaveChangesBeforeLeaving())
        return;
    m_session.SetModificato(false);
    // Without the updater there is no update: the program stays open.
    if (startProgram(core::ProgramFolders::executableName(QStringLiteral("AggiornaProgramma")), {QStringLiteral("Tarvello")}))
        close();
}

void TFTarvello::AssistenzaRemotaExecute()
{
    startProgram(core::ProgramFolders::executableName(QStringLiteral("AssistenzaRemota")), {QStringLiteral("Tarvello")});
}

} // namespace shell
