/*
 * Lets the user pick index sections, read from the "indici" table of the program database, and
 * rebuilds the data folder's indexes for the ticked ones. FormShow runs once, on the first show:
 * it reads Tarvello.ini from the program folder, disables the selection and run buttons while a
 * module is marked active, fills the list and queues its warnings. BitBtn3Click turns the ticks
 * into steps and closes the host's tables. It then rebuilds each step while the progress bar
 * counts them, reopens the tables and, when asked, checks the store's integrity.
 */
#include "datafolders/TReindexForm.h"

#include "core/EngineRoutines.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/SqlStatement.h"
#include "engine/Statement.h"
#include "engine/TableStore.h"
#include "platform/IniFile.h"
#include "platform/UserInteraction.h"
#include "ui/FormUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace datafolders {

TReindexForm::TReindexForm(DataFolderHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("ReindexForm"));
    setWindowTitle(QStringLiteral("Indicizzazione archivi"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Selezionare gli archivi da indicizzare"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(420);
    layout->addWidget(Label1);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    layout->addWidget(CheckListBox1);
    CheckBox1 = new QCheckBox(QStringLiteral("Indicizza anche file PARADOX"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    layout->addWidget(ProgressBar1);
    auto *row = new QHBoxLayout;
    const auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        row->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("&Seleziona tutti"));
    BitBtn2 = button("BitBtn2", QStringLiteral("&Deseleziona tutti"));
    row->addStretch();
    BitBtn3 = button("BitBtn3", QStringLiteral("&Esegui"));
    BitBtn4 = button("BitBtn4", QStringLiteral("Annulla"));
    layout->addLayout(row);
    connect(BitBtn1, &QPushButton::clicked, this, &TReindexForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TReindexForm::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TReindexForm::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
}

void TReindexForm::warn(const QString &text)
{
    if (m_host.ui)
        m_host.ui->showWarning(text);
}

QString TReindexForm::programSettingsFile() const
{
    // The path is empty when the host gives no program folder.
    return m_host.dirPrg ? core::JoinPath(m_host.dirPrg(), QStringLiteral("Tarvello.ini")) : QString();
}

void TReindexForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show fills the list, so ticks survive hiding and showing again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TReindexForm::FormShow()
{
    bool moduleRunning = false;
    const platform::IniFile ini(programSettingsFile());
    for (const QString &module : ini.keys(QStringLiteral("Moduli"))) {
        // A module counts as active when its Attivo key reads S in any case. The first one found
        // is enough, and the buttons stay disabled for the life of the dialog.
        if (ini.readString(module, QStringLiteral("Attivo"), QStringLiteral("N")).toUpper() == u"S") {
            moduleRunning = true;
            for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3})
                b->setEnabled(false);
            break;
        }
    }
    fillSections(ini);
    ui::FitFormHeight(this);
    // The warnings come once the window stands at its size: a message box
    // opened while the window is still being shown leaves it unsized.
    m_pendingWarnings.clear();
    if (!Forced)
        m_pendingWarnings << QStringLiteral("Chiudere il programma Tarvello su tutti gli altri computer.");
    if (moduleRunning)
        m_pendingWarnings << QStringLiteral("Chiudere tutti i moduli prima di effettuare l'indicizzazione");
    // The call is queued, so the warnings run from the event loop after the show has finished.
    QMetaObject::invokeMethod(this, &TReindexForm::showPendingWarnings, Qt::QueuedConnection);
}

void TReindexForm::showPendingWarnings()
{
    // Taking the list empties it, so whichever call runs first shows the warnings and the other
    // shows nothing.
    const QStringList texts = std::exchange(m_pendingWarnings, {});
    for (const QString &text : texts)
        warn(text);
}

void TReindexForm::fillSections(const platform::IniFile &ini)
{
    CheckListBox1->clear();
    QStringList sections;
    engine::Database *prg = m_host.programDatabase ? m_host.programDatabase() : nullptr;
    if (prg && prg->isOpen()) {
        engine::SqlStatement sql(QStringLiteral("select distinct prg, sezione from indici"));
        sql.line(QStringLiteral("order by prg, sezione"));
        engine::Statement st = prg->prepareDialect(sql);
        while (st.next()) {
            const QString module = st.textValue(0).trimmed();
            // A row whose module name is empty is always listed; one whose module is not marked
            // Installato=S in the ini is left out.
            if (!module.isEmpty() &&
                ini.readString(module, QStringLiteral("Installato"), QStringLiteral("N")).toUpper() != u"S")
                continue;
            sections << st.textValue(1);
        }
    }
    // With no program database, or no section left, the single entry is the all-tables section.
    if (sections.isEmpty())
        sections << allTablesSection();
    for (const QString &section : sections) {
        auto *item = new QListWidgetItem(section, CheckListBox1);
        // Every item starts checkable and unticked.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TReindexForm::BitBtn1Click()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Checked);
}

void TReindexForm::BitBtn2Click()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

QList<TReindexForm::Definition> TReindexForm::definitions(const QString &section) const
{
    QList<Definition> out;
    engine::Database *prg = m_host.programDatabase ? m_host.programDatabase() : nullptr;
    if (!prg || !prg->isOpen())
        return out;
    engine::SqlStatement sql(QStringLiteral("select * from indici"));
    sql.line(QStringLiteral("where sezione = ")).value(section);
    sql.line(QStringLiteral("order by id"));
    engine::Statement st = prg->prepareDialect(sql);
    QHash<QString, int> column;
    for (int i = 0; i < st.columnCount(); ++i)
        column.insert(st.columnName(i).toUpper(), i);
    const auto text = [&](const char *name) { return st.textValue(column.value(QString::fromLatin1(name))).trimmed(); };
    const auto flag = [&](const char *name) {
        const int c = column.value(QString::fromLatin1(name), -1);
        // A missing column or a NULL reads as false, and any non-zero number as true.
        return c >= 0 && !st.isNull(c) && st.intValue(c) != 0;
    };
    while (st.next()) {
        if (text("TIPO").toUpper() != u"DBF")
            continue; // only the data folder's own tables are rebuilt
        out << Definition{text("DATABASE"), text("TABELLA"), text("INDICE"), text("CAMPI"), flag("EXPRESSION"),
                          flag("FIRST")};
    }
    return out;
}

void TReindexForm::BitBtn3Click()
{
    // Any warning still queued is shown before the run starts.
    showPendingWarnings();
    engine::Database *db = m_host.database ? m_host.database() : nullptr;
    // Without an open data database nothing is done and no message is given.
    if (!db || !db->isOpen())
        return;
    // The steps: every definition of the ticked sections, or every table.
    struct Step {
        QString section;
        Definition definition;
        QString table; // a whole table from the catalogue
    };
    QList<Step> steps;
    engine::TableStore store = db->tables();
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem *item = CheckListBox1->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        if (item->text() == allTablesSection()) {
            // The all-tables entry takes every data-folder table in the catalogue that has indexes
            // and whose file exists, each as one step.
            for (const engine::TableDef *t : db->catalogue().tables(engine::TableLocation::DataFolder))
                if (!t->indexes.isEmpty() && store.exists(*t))
                    steps << Step{item->text(), {}, t->fileName};
            continue;
        }
        for (const Definition &d : definitions(item->text()))
            steps << Step{item->text(), d, {}};
    }
    if (steps.isEmpty())
        return;
    // There is one progress unit per step: three steps give a range of 0 to 3, and the bar reaches
    // 3 only when all of them succeed.
    ProgressBar1->setRange(0, int(steps.size()));
    ProgressBar1->setValue(0);
    // The tables stay closed for the whole run and are opened again below, whether it succeeds or
    // not.
    if (m_host.closeTables)
        m_host.closeTables();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        for (const Step &step : steps) {
            const QString index = step.table.isEmpty() ? step.definition.index : step.table;
            Label1->setText(QStringLiteral("Indicizzazione : Sezione [") + step.section +
                            QStringLiteral("] Indice [") + index + QStringLiteral("]"));
            // Lets the label repaint without letting clicks in while the run goes on.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (step.table.isEmpty()) {
                const Definition &d = step.definition;
                core::RebuildIndex(*db, d.alias, d.table, d.index, d.first, d.expression, d.fields);
            } else {
                store.rebuildIndexes(step.table);
            }
            ProgressBar1->setValue(ProgressBar1->value() + 1);
        }
    } catch (const std::exception &e) {
        // Only std::exception is caught, and the bar shows how many steps finished before the
        // failure.
        failure = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (m_host.openTables)
        m_host.openTables();
    if (!failure.isEmpty()) {
        // The run ends at the definition that failed.
        warn(failure);
        return;
    }
    // The integrity check runs only after a run without failure, and only when the PARADOX box is
    // ticked.
    if (CheckBox1->isChecked()) {
        QString report;
        if (!store.checkIntegrity(&report))
            warn(QStringLiteral("Errore generico riscontrato.") + QStringLiteral("\n") + report);
    }
    // The completion message follows even when an integrity report was shown.
    warn(QStringLiteral("Ricostruzione indici completata !"));
    Label1->setText(QStringLiteral("Ricostruzione indici completata !"));
}

} // namespace datafolders
