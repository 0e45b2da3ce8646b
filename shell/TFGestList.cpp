#include "shell/TFGestList.h"

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/SqlStatement.h"
#include "platform/UserInteraction.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace shell {

namespace {
enum Column { ColDescExt, ColDll, ColDescrizion, ColCodice };
}

bool RunAndWait(const QString &program, const QStringList &arguments, const QString &folder, int *exitCode)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!folder.trimmed().isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    process.start();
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
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TFGestList::BitBtn1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFGestList::BitBtn1Click);
    connect(BitBtnNuovo, &QPushButton::clicked, this, &TFGestList::NuovoClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TFGestList::BitBtn3Click);
    // Leaving updates nothing.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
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
            item->setText(ColDescExt, st.textValue(2));
            item->setText(ColDll, st.textValue(3));
            item->setText(ColDescrizion, st.textValue(1));
            item->setText(ColCodice, st.textValue(0));
        }
    } catch (const engine::EngineError &e) {
        m_ui.showWarning(e.message());
    }
    ListView1Click();
}

void TFGestList::ListView1Click()
{
    const bool selected = ListView1->currentItem() && ListView1->currentItem()->isSelected();
    BitBtn1->setEnabled(selected);
    BitBtn3->setEnabled(selected);
}

void TFGestList::runImport(const QString &settingsFile)
{
    if (BeforeUpdate)
        BeforeUpdate();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Orvetta reads the settings file's name; the workstation folder follows.
    const bool started = RunAndWait(ImportProgram, {settingsFile, DirPrgLoc}, DirPrg);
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
    const QString dll = item->text(ColDll).trimmed();
    if (dll.toUpper().endsWith(QLatin1String(".LIS")))
        runImport(dll);
}

void TFGestList::NuovoClick()
{
    runImport(QStringLiteral("METEL.LIS"));
}

void TFGestList::BitBtn3Click()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item)
        return;
    const QString list = item->text(ColDescrizion);
    if (!m_ui.askYesNo(QStringLiteral("Vuoi veramente eliminare il listino %1?").arg(list)))
        return;
    if (BeforeUpdate)
        BeforeUpdate();
    try {
        engine::Transaction tx(m_db);
        for (const char *table : {"MAG00", "SCORIC", "PROMO00", "CATEG"}) {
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
    FormShow();
}

} // namespace shell
