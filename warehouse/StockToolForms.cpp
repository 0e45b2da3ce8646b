/*
 * Builds the stock tool dialogs over a ToolHost. The host supplies the data module, the open
 * working copy, the progress and optional callbacks for reports, file choice and article picking.
 * ResultDialog lays out a body, a choice between printing and a second destination, and
 * OK/Annulla. OK runs the subclass's BitBtn1Click and then accepts the dialog, whatever that did.
 * TFGestSS, TFGestInv and TFGestVE each run StockTools to fill an in-memory table, then print it
 * or send it to the open document or a block file. TFStoMag shows one article's movements over a
 * typed period with its current figures, and keeps its history rows open only while shown.
 */
#include "warehouse/StockToolForms.h"
#include "platform/DecimalRounding.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Statement.h"
#include "engine/Database.h"
#include "ui/DatasetGrid.h"
#include "warehouse/StockTools.h"
#include "ui/DateEdit.h"
#include "ui/TypedInput.h"
#include "ui/NumberBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace warehouse {

bool ToolHost::documentOpen() const
{
    // A document counts as open only when there is a working copy and its session's NrInt is above
    // 0; NrInt 0 counts as no document.
    return tmp && tmp->session().NrInt() > 0;
}

bool ToolHost::linesMayChange() const
{
    // With no working copy the answer is true; otherwise the working copy's MayChangeLines
    // decides.
    return !tmp || tmp->MayChangeLines();
}

// ---- the result windows ---------------------------------------------------------------

ResultDialog::ResultDialog(ToolHost &host, const QString &caption, const QString &second, QWidget *parent)
    : QDialog(parent), m_host(host)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    // m_body starts empty; each subclass fills it with its own widgets above the result choice.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    auto *group = new QGroupBox(QStringLiteral(" Risultato "), this);
    auto *g = new QVBoxLayout(group);
    Stampa = new QRadioButton(QStringLiteral("Stampa"), group);
    Stampa->setObjectName(QStringLiteral("Stampa"));
    Secondo = new QRadioButton(second, group);
    Secondo->setObjectName(QStringLiteral("Secondo"));
    // Printing is the default; subclasses may disable Secondo, which then cannot be chosen.
    Stampa->setChecked(true);
    g->addWidget(Stampa);
    g->addWidget(Secondo);
    layout->addWidget(group);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    // Its text begins with "Annulla", so it is a leaving command without markLeaving, and a
    // field's refusal never holds it back.
    BitBtn2 = new QPushButton(QStringLiteral("Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    // accept follows even when BitBtn1Click returns early, so a choice the document refuses still
    // closes the dialog; only a throw keeps it open.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        BitBtn1Click();
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFGestSS::TFGestSS(ToolHost &host, QWidget *parent)
    : ResultDialog(host, QStringLiteral("Gestione sottoscorta"), QStringLiteral("Documento corrente"), parent)
{
    setObjectName(QStringLiteral("TFGestSS"));
    m_body->addWidget(new QLabel(QStringLiteral("Articoli di magazzino sotto la scorta minima."), this));
    Secondo->setEnabled(host.documentOpen()); // lines go only into an open document
}

void TFGestSS::BitBtn1Click()
{
    // Lines go into the open document only when it takes them: asked before anything runs.
    if (Secondo->isChecked() && !m_host.linesMayChange())
        return;
    // A StockTools is built on each click over the host's data, working copy and progress;
    // SelectUnderStock fills QSottoScorta, which the print or the lines then read.
    StockTools tools(*m_host.dati, m_host.tmp, m_host.progress);
    tools.SelectUnderStock();
    engine::MemTable &rows = *m_host.dati->QSottoScorta;
    if (Stampa->isChecked()) {
        // With no report callback set, choosing Stampa only computes the rows and closes them.
        if (m_host.showMemTableReport)
            m_host.showMemTableReport(rows, QStringLiteral("_GestSS.dbf"), QStringLiteral("Sottoscorte"));
    } else {
        tools.AddUnderStockLines();
    }
    // The rows are closed after either use, so nothing stays open once the dialog closes.
    rows.close();
}

TFGestInv::TFGestInv(ToolHost &host, QWidget *parent)
    : ResultDialog(host, QStringLiteral("Gestione inventario"), QStringLiteral("Documento corrente"), parent)
{
    setObjectName(QStringLiteral("TFGestInv"));
    EsistenzeNulle = new QCheckBox(QStringLiteral("Esistenze nulle"), this);
    EsistenzeNulle->setObjectName(QStringLiteral("EsistenzeNulle"));
    EsistenzeNegative = new QCheckBox(QStringLiteral("Esistenze negative"), this);
    EsistenzeNegative->setObjectName(QStringLiteral("EsistenzeNegative"));
    // Both kinds start included; unchecking one passes false for it to SelectInventory.
    EsistenzeNulle->setChecked(true);
    EsistenzeNegative->setChecked(true);
    m_body->addWidget(EsistenzeNulle);
    m_body->addWidget(EsistenzeNegative);
    Secondo->setEnabled(host.documentOpen());
}

void TFGestInv::BitBtn1Click()
{
    // The inventory is not even computed for a document that takes no lines.
    if (Secondo->isChecked() && !m_host.linesMayChange())
        return;
    StockTools tools(*m_host.dati, m_host.tmp, m_host.progress);
    // Without a workingYear callback the inventory is computed with an empty year.
    tools.ComputeInventory(m_host.workingYear ? m_host.workingYear() : QString());
    tools.SelectInventory(EsistenzeNulle->isChecked(), EsistenzeNegative->isChecked());
    engine::MemTable &rows = *m_host.dati->QInventario;
    if (Stampa->isChecked()) {
        if (m_host.showMemTableReport)
            m_host.showMemTableReport(rows, QStringLiteral("_listino.dbf"), QStringLiteral("Inventario"));
    } else {
        tools.AddInventoryLines();
    }
    rows.close();
}

TFGestVE::TFGestVE(ToolHost &host, QWidget *parent)
    : ResultDialog(host, QStringLiteral("Verifica esistenze"), QStringLiteral("Blocco di lavoro"), parent)
{
    setObjectName(QStringLiteral("TFGestVE"));
    Grid = new ui::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setReadOnly(true);
    Grid->setUserInteraction(host.ui);
    m_body->addWidget(Grid);
    resize(640, 420);
}

// The availability rows are held by the working copy, so they are closed only when one exists.
TFGestVE::~TFGestVE()
{
    // On hiding (and closing) the availability rows are closed.
    if (m_host.tmp)
        m_host.tmp->Esistenze->close();
}

void TFGestVE::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Availability is recomputed on every show, so reopening the dialog reads the current stock.
    StockTools(*m_host.dati, m_host.tmp, m_host.progress).FillAvailability();
    // The data source and columns are set up once, on the first show, and then keep following the
    // same Esistenze table.
    if (!m_source) {
        m_source = new engine::DataSource(m_host.tmp->Esistenze, this);
        Grid->setDataSource(m_source);
        Grid->setColumns({QStringLiteral("CODART"), QStringLiteral("DESCRIZION"), QStringLiteral("QTA"),
                          QStringLiteral("DISPO"), QStringLiteral("ORDINE")},
                         {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("Q.tà"),
                          QStringLiteral("Disponibile"), QStringLiteral("Da ordinare")});
    }
}

void TFGestVE::BitBtn1Click()
{
    engine::MemTable &rows = *m_host.tmp->Esistenze;
    if (Stampa->isChecked()) {
        if (m_host.showDataSetReport)
            m_host.showDataSetReport(rows, QStringLiteral("_GestVE.dbf"), QStringLiteral("Esistenze"));
        // Printing ends here; only the block path changes the rows.
        return;
    }
    // With no chooser set, or a cancelled choice, nothing is written and the rows keep every
    // article.
    const std::optional<QString> file = m_host.chooseBlockFile ? m_host.chooseBlockFile(this) : std::nullopt;
    if (!file)
        return;
    // Only the shortfall goes into the block, so that it can be inserted as order lines.
    StockTools(*m_host.dati, m_host.tmp, m_host.progress).KeepShortfall();
    m_host.tmp->SaveBlockFile(rows, *file);
}

// ---- stock history ---------------------------------------------------------------------

TFStoMag::TFStoMag(ToolHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("TFStoMag"));
    setWindowTitle(QStringLiteral("Storico magazzino"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    auto *code = new QHBoxLayout;
    CodiceArticolo = new QLineEdit(this);
    CodiceArticolo->setObjectName(QStringLiteral("CodiceArticolo"));
    // Uppercases as the person types and puts the cursor back where it was; setText does not emit
    // textEdited, so this never calls itself again.
    connect(CodiceArticolo, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = CodiceArticolo->cursorPosition();
        CodiceArticolo->setText(t.toUpper());
        CodiceArticolo->setCursorPosition(pos);
    });
    ComboEdit1Button = new QPushButton(QStringLiteral("..."), this);
    ComboEdit1Button->setObjectName(QStringLiteral("ComboEdit1Button"));
    // The key is handled by keyPressEvent, which runs the same picker.
    ComboEdit1Button->setToolTip(QStringLiteral("Elenco articoli (F2)"));
    code->addWidget(CodiceArticolo);
    code->addWidget(ComboEdit1Button);
    form->addRow(QStringLiteral("Codice articolo"), code);
    DaData = new ui::DateEdit(this);
    DaData->setObjectName(QStringLiteral("DaData"));
    DaData->setCalendarPopup(true);
    DaData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    AData = new ui::DateEdit(this);
    AData->setObjectName(QStringLiteral("AData"));
    AData->setCalendarPopup(true);
    AData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(QStringLiteral("Da data"), DaData);
    form->addRow(QStringLiteral("A data"), AData);
    top->addLayout(form);
    auto *figures = new QFormLayout;
    // Each figure is a named, empty label until showArticle fills it after a run.
    auto label = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Descrizione = label("Descrizione");
    Esistenza = label("Esistenza");
    Impegnato = label("Impegnato");
    Ordinato = label("Ordinato");
    ScortaMin = label("ScortaMin");
    figures->addRow(QStringLiteral("Descrizione"), Descrizione);
    figures->addRow(QStringLiteral("Esistenza"), Esistenza);
    figures->addRow(QStringLiteral("Impegnato"), Impegnato);
    figures->addRow(QStringLiteral("Ordinato"), Ordinato);
    figures->addRow(QStringLiteral("Scorta min"), ScortaMin);
    top->addLayout(figures);
    layout->addLayout(top);
    Grid = new ui::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setReadOnly(true);
    Grid->setUserInteraction(host.ui);
    layout->addWidget(Grid);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // The mnemonics give Alt+G for Esegui and Alt+S for Stampa; like a click, they take what was
    // typed in a date box first.
    BitBtn1 = new QPushButton(QStringLiteral("Ese&gui"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Stampa"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *close = new QPushButton(QStringLiteral("Chiudi"), this);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFStoMag::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFStoMag::BitBtn2Click);
    connect(ComboEdit1Button, &QPushButton::clicked, this, &TFStoMag::ComboEdit1ButtonClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    ui::markLeaving(close); // leaves the dates being typed
    // The date boxes tell their refusals over this window.
    ui::ShowNumberRefusalsThrough(this, host.ui);
    resize(760, 480);
}

TFStoMag::~TFStoMag()
{
    // QStorico is closed both here and in hideEvent, so the history rows do not outlive the
    // dialog.
    m_host.dati->QStorico->close();
}

void TFStoMag::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every show resets the period to the whole current year, dropping dates typed before the
    // dialog was last hidden.
    const int year = QDate::currentDate().year();
    DaData->setDate(QDate(year, 1, 1));
    AData->setDate(QDate(year, 12, 31));
}

void TFStoMag::hideEvent(QHideEvent *event)
{
    // After this, Stampa has nothing to print until Esegui runs again.
    m_host.dati->QStorico->close();
    QDialog::hideEvent(event);
}

void TFStoMag::keyPressEvent(QKeyEvent *event)
{
    // Handles F2 that no child took, from anywhere in the dialog; the key is not passed on to
    // QDialog.
    if (event->key() == Qt::Key_F2) {
        ComboEdit1ButtonClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFStoMag::ComboEdit1ButtonClick()
{
    // Without a picker, the button and F2 do nothing.
    if (!m_host.pickArticle)
        return;
    // A cancelled pick (no value) keeps the typed code; a chosen one replaces it, trimmed.
    if (const std::optional<QString> code = m_host.pickArticle(CodiceArticolo->text(), this))
        CodiceArticolo->setText(code->trimmed());
}

void TFStoMag::showArticle()
{
    engine::Database &db = m_host.dati->database();
    // Reads the first article by rowid with the exact trimmed code; the column indices below
    // follow the order of the SELECT.
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT DESCRIZION, QUANT, IMPEGNATO, ORDINATO, SCORTA FROM %1 WHERE CODICE = ?1 ORDER BY rowid LIMIT 1")
            .arg(db.qualifiedName(db.table(QStringLiteral("Listino.dbf")))));
    st.bind(1, CodiceArticolo->text().trimmed());
    const bool found = st.next();
    // Figures go through DecimalText in the Italian locale with 2 as its last argument; a missing
    // article blanks every label instead of leaving the previous one's figures.
    auto number = [&](int c) { return found ? platform::DecimalText(QLocale(QLocale::Italian), st.doubleValue(c), 2) : QString(); };
    Descrizione->setText(found ? st.textValue(0) : QString());
    Esistenza->setText(number(1));
    Impegnato->setText(number(2));
    Ordinato->setText(number(3));
    ScortaMin->setText(number(4));
}

void TFStoMag::BitBtn1Click()
{
    // The period as typed; a refused date runs nothing.
    const std::optional<QDate> from = DaData->takenDate();
    // The second date is read only when the first was taken, so at most one refusal is shown and
    // both must be taken to go on.
    const std::optional<QDate> to = from ? AData->takenDate() : std::nullopt;
    if (!to)
        return;
    StockTools tools(*m_host.dati, m_host.tmp, m_host.progress);
    if (!tools.SelectHistory(CodiceArticolo->text(), *from, *to))
        return; // not a warehouse article: nothing happens
    // The figures are refreshed only after a successful selection, so a code that is not a
    // warehouse article leaves the previous figures and grid.
    showArticle();
    // The data source over QStorico is made once; setDataSource and the columns are set again on
    // each run.
    if (!m_source)
        m_source = new engine::DataSource(m_host.dati->QStorico, this);
    Grid->setDataSource(m_source);
    Grid->setColumns({QStringLiteral("ANNO"), QStringLiteral("NUMDOC"), QStringLiteral("DATA"), QStringLiteral("QTA"),
                      QStringLiteral("VALUTA"), QStringLiteral("PREZZO2")},
                     {QStringLiteral("Anno"), QStringLiteral("N.Doc."), QStringLiteral("Data"), QStringLiteral("Q.tà"),
                      QStringLiteral("Valuta"), QStringLiteral("Valore")});
    // PREZZO2 is shown as money, under the heading "Valore".
    Grid->datasetModel()->setColumnLook(QStringLiteral("PREZZO2"), ui::DatasetModel::ColumnLook::Money);
}

void TFStoMag::BitBtn2Click()
{
    engine::MemTable &rows = *m_host.dati->QStorico;
    // Printing needs rows left open by a run; before the first Esegui, or after the dialog was
    // hidden, nothing is printed.
    if (rows.isActive() && m_host.showMemTableReport)
        m_host.showMemTableReport(rows, QStringLiteral("_storico.dbf"), QStringLiteral("Storico_magazzino"));
}

} // namespace warehouse
