/*
 * Lists the supplier price lists read from LIS00 and runs each list's update according to its
 * update file's extension. A library module runs in-process; ".LIS" and ".TRL" files start an
 * external program and wait for it. FormShow fills the tree from the constructor and again on each
 * non-spontaneous show, and the selection enables the update and delete buttons. Updating and
 * deleting share one sequence: switch prices to plain through a guard, call BeforeUpdate, do the
 * work, call AfterUpdate, then reload the list. The guard lives until the method returns.
 */
#include "shell/TFGestList.h"

#include "core/PriceSettings.h"
#include "core/Pricing.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/SqlStatement.h"
#include "platform/UserInteraction.h"
#include "printing/PrintDispatch.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {

namespace {
// The column order matches the header labels set in the constructor and the setText calls in
// FormShow.
enum Column { ColDescExt, ColDll, ColDescrizion, ColCodice };

// The upper-case extension of a list's update file (".LIS", ".DLL", ".TRL").
QString updateKind(const QString &file)
{
    // Takes everything from the last dot onward, dot included, in capitals. For example, "
    // metel.lis " gives ".LIS", and a name with no dot gives an empty string, which matches no
    // kind.
    const QString f = file.trimmed().toUpper();
    const int dot = f.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : f.mid(dot);
}

// While a list changes, prices show as the plain list prices: no
// discounts, mark-ups or promotions, at full precision. The switches and
// the grids come back however the work ends.
std::unique_ptr<core::SessionSwitchesGuard> plainPrices(core::PriceSettings *settings,
                                                        const std::function<void()> &refresh)
{
    // Without settings there is no guard and prices stay as they are; the caller goes ahead all
    // the same.
    if (!settings)
        return nullptr;
    auto guard = std::make_unique<core::SessionSwitchesGuard>(*settings, refresh);
    // Starts from a default-constructed PriceSwitches and sets only precision.
    core::PriceSwitches plain;
    plain.precision = true;
    guard->set(plain);
    return guard;
}
} // namespace

// Runs a nested event loop so the windows keep repainting while the program runs. It returns false
// only when the start fails; a program that crashes or exits with a non-zero code still returns
// true, with its code in exitCode.
bool RunAndWait(const QString &program, const QStringList &arguments, const QString &folder, int *exitCode)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.trimmed().isEmpty())
        process.setWorkingDirectory(folder);
    // The child's output goes straight to this process's own channels, so nothing has to be read
    // from it.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only FailedToStart ends the wait here; other errors are left to the finished signal.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start();
    // The start can fail at once and emit errorOccurred before exec. These checks avoid entering a
    // loop that nothing would quit.
    if (!failedToStart && process.state() != QProcess::NotRunning)
        loop.exec();
    if (failedToStart)
        return false;
    if (exitCode)
        *exitCode = process.exitCode();
    return true;
}

TFGestList::TFGestList(engine::Database &db, platform::IUserInteraction &ui, QWidget *parent)
    : QDialog(parent), m_db(db), m_ui(ui)
{
    setObjectName(QStringLiteral("TFGestList"));
    setWindowTitle(QStringLiteral("Gestione listini"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Listino"), QStringLiteral("DLL"), QStringLiteral("DESCRIZIONE"),
                                QStringLiteral("CODICE")});
    // Only the first column gets a set width.
    ListView1->header()->resizeSection(ColDescExt, 260);
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("&Aggiorna"));
    BitBtnNuovo = button("BitBtnNuovo", QStringLiteral("&Nuovo listino"));
    BitBtn3 = button("BitBtn3", QStringLiteral("&Elimina Listino"));
    BitBtn2 = button("BitBtn2", QStringLiteral("&Esci"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtnNuovo);
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    resize(640, 360);

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TFGestList::ListView1Click);
    // A double-click runs the same update as "Aggiorna".
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TFGestList::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFGestList::BitBtn1Click);
    connect(BitBtnNuovo, &QPushButton::clicked, this, &TFGestList::NuovoClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TFGestList::BitBtn3Click);
    // Leaving updates nothing.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    // The constructor loads the list once. showEvent reloads it, so icons that depend on DirPrg
    // and IconFolder set later show correctly.
    FormShow();
}

void TFGestList::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, such as a restore by the window system, do not reload the list.
    if (!event->spontaneous())
        FormShow();
}

void TFGestList::FormShow()
{
    ListView1->clear();
    try {
        engine::Statement st = m_db.prepareDialect(engine::SqlStatement(
            QStringLiteral("SELECT CODICE, DESCRIZION, DESCEXT, DLL FROM LIS00.DBF ORDER BY CODICE")));
        while (st.next()) {
            auto *item = new QTreeWidgetItem(ListView1);
            // The icon is chosen from the update file in the DLL column.
            item->setIcon(ColDescExt, listIcon(st.textValue(3)));
            item->setText(ColDescExt, st.textValue(2));
            item->setText(ColDll, st.textValue(3));
            item->setText(ColDescrizion, st.textValue(1));
            item->setText(ColCodice, st.textValue(0));
        }
    } catch (const engine::EngineError &e) {
        // After a query error the tree keeps the rows read before it.
        m_ui.showWarning(e.message());
    }
    // clear dropped the selection, so the buttons are updated to match.
    ListView1Click();
}

void TFGestList::ListView1Click()
{
    // currentItem can stay set while nothing is selected, so both conditions are checked.
    const bool selected = ListView1->currentItem() && ListView1->currentItem()->isSelected();
    BitBtn1->setEnabled(selected);
    BitBtn3->setEnabled(selected);
}

QIcon TFGestList::listIcon(const QString &updateFile) const
{
    // A library list shows the icon file of the same name in the program
    // folder; the lists of a settings file or descriptor show Factory.ico.
    const QString kind = updateKind(updateFile);
    QString name;
    // Backslashes become slashes so a Windows-style path splits the same on every platform. For
    // example, "sub\lst.v2.dll" gives "lst.v2.ico", because completeBaseName keeps every dot
    // except the last.
    if (kind == QLatin1String(".DLL"))
        name = QFileInfo(QDir::fromNativeSeparators(updateFile.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/')))
                   .completeBaseName()
            + QStringLiteral(".ico");
    else if (kind == QLatin1String(".LIS") || kind == QLatin1String(".TRL"))
        name = QStringLiteral("Factory.ico");
    // DirPrg is searched before IconFolder, and the first existing file wins.
    if (!name.isEmpty())
        for (const QString &folder : {DirPrg, IconFolder})
            if (!folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(name)))
                return QIcon(QDir(folder).filePath(name));
    // The standard icons cover an icon file that is missing and an unknown kind.
    return style()->standardIcon(kind == QLatin1String(".DLL") ? QStyle::SP_FileDialogDetailedView
                                                               : QStyle::SP_DirIcon);
}

void TFGestList::runImport(const QString &settingsFile)
{
    runUpdate(ImportProgram, settingsFile);
}

void TFGestList::runUpdate(const QString &program, const QString &updateFile)
{
    // `plain` is held until runUpdate returns, so the plain prices last through AfterUpdate and
    // the reload.
    const auto plain = plainPrices(Settings, RefreshGrids);
    if (BeforeUpdate)
        BeforeUpdate();
    // The wait cursor is restored before any warning is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString kind = updateKind(updateFile);
    // `started` stays true for a library and for an unknown extension. An unknown extension runs
    // nothing, but the hooks and the reload still happen.
    bool started = true;
    if (kind == QLatin1String(".DLL")) {
        // The library's "Go" from the program folder, by its bare name; one
        // that does not load or lacks "Go" is passed over in silence.
        try {
            printing::RunPrintModule(updateFile, DirPrg, nullptr);
        } catch (...) {
            // What the library raised is its own; the tables open again below.
        }
    } else if (kind == QLatin1String(".LIS") || kind == QLatin1String(".TRL")) {
        // The program reads the update file's name; the workstation folder follows.
        started = RunAndWait(program, {updateFile, DirPrgLoc}, DirPrg);
    }
    QApplication::restoreOverrideCursor();
    if (!started)
        m_ui.showWarning(QStringLiteral("Errore avviando il programma!!!"));
    if (AfterUpdate)
        AfterUpdate();
    FormShow();
}

void TFGestList::BitBtn1Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    const QString file = item->text(ColDll).trimmed();
    // Descriptor lists (".TRL") go to UpdaterProgram and every other kind to ImportProgram. Inside
    // runUpdate only ".LIS" and ".TRL" actually start it.
    runUpdate(updateKind(file) == QLatin1String(".TRL") ? UpdaterProgram : ImportProgram, file);
}

void TFGestList::NuovoClick()
{
    // A new list always starts the import on this fixed settings file name.
    runImport(QStringLiteral("METEL.LIS"));
}

void TFGestList::BitBtn3Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    // The list is identified by its description column, which the deletes compare with LISTINO.
    const QString list = item->text(ColDescrizion);
    if (!m_ui.askYesNo(QStringLiteral("Vuoi veramente eliminare il listino %1?").arg(list)))
        return;
    // The guard and the hooks are set up only after the deletion is confirmed.
    const auto plain = plainPrices(Settings, RefreshGrids);
    if (BeforeUpdate)
        BeforeUpdate();
    try {
        // commit is reached only if every delete in the loop succeeded.
        engine::Transaction tx(m_db);
        for (const char *table : {"MAG00", "SCORIC", "PROMO00", "CATEG"}) {
            // Only rows with IMP true are removed; other rows with the same LISTINO stay.
            engine::SqlStatement s(QStringLiteral("DELETE FROM %1 WHERE LISTINO = ").arg(QLatin1String(table)));
            s.value(list).add(QStringLiteral(" AND IMP=True"));
            m_db.execDialect(s);
        }
        tx.commit();
    } catch (const engine::EngineError &e) {
        m_ui.showWarning(e.message());
    }
    if (AfterUpdate)
        AfterUpdate();
    // The tree is reloaded whether the deletion succeeded or not.
    FormShow();
}

} // namespace shell
