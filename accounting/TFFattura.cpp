/*
 * Dialog for the VAT part of a registration: header fields for the counterpart and the document,
 * and a grid with one row per VAT code. In that grid the operation column is a combo box and the
 * other four columns are number cells. VAT codes are read from the IVA table when the dialog is
 * built and fill every row's combo. Choosing a code sets the row's rate and non-deductible
 * percentage; editing the taxable amount or the rate recomputes the row's VAT and then the totals
 * label. The first show fills the form either for a new registration or from the current
 * registration's lines and VAT rows. OK checks the form, rewrites the registration's lines in TDM
 * and leaves the typed rows in TDM.PendingVat. m_filling silences the grid's change handlers while
 * the code itself writes cells.
 */
#include "accounting/TFFattura.h"
#include "platform/DecimalRounding.h"

#include "accounting/AccountKey.h"
#include "accounting/ChartOfAccounts.h"
#include "accounting/PostingAccounts.h"
#include "accounting/TDM.h"
#include "core/Util.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "ui/NumberCellDelegate.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace accounting {

namespace {

// A number cell: what the program showed or the person typed (its editor
// refuses what is no number); empty is 0.
double cellNumber(const QString &text)
{
    // Any text that ReadTypedNumber cannot read counts as 0, just like an empty cell.
    return platform::ReadTypedNumber(text).value_or(0);
}

} // namespace

using engine::SqlStatement;

TFFattura::TFFattura(TDM &dm, const PostingAccounts &conti, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dm(dm), m_conti(conti), m_ui(ui)
{
    setObjectName(QStringLiteral("FFattura"));
    setWindowTitle(QStringLiteral("Inserimento / Modifica DOCUMENTO IVA"));
    // The period's year text is later used to get the next registration number and to find stored
    // FATT rows.
    AnnoReg = dm.period.yearText();
    auto *layout = new QVBoxLayout(this);
    LCausale = new QLabel(this);
    LCausale->setObjectName(QStringLiteral("LCausale"));
    QFont f = LCausale->font();
    f.setBold(true);
    // The causal's label is bold and two points larger than the normal font.
    f.setPointSize(f.pointSize() + 2);
    LCausale->setFont(f);
    layout->addWidget(LCausale);

    // A maxLength of 0 sets no limit. upper forces capital letters as the user types.
    auto edit = [this](const char *name, int maxLength, bool upper) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        if (upper)
            connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
                if (t != t.toUpper()) {
                    const int pos = e->cursorPosition();
                    e->setText(t.toUpper());
                    e->setCursorPosition(pos);
                }
            });
        return e;
    };
    Edit1 = edit("Edit1", 16, true);
    Edit4 = edit("Edit4", 16, true);
    Edit3 = edit("Edit3", 50, false);
    Edit2 = edit("Edit2", 25, false);
    // The date field gets the user-interaction object, through which it reports a date it refuses.
    DFatt = new ::ui::DateLineEdit(this, m_ui);
    DFatt->setObjectName(QStringLiteral("DFatt"));
    NFatt = edit("NFatt", 20, false);
    NProt = edit("NProt", 5, false);
    BConto = new QToolButton(this);
    BConto->setObjectName(QStringLiteral("BConto"));
    BConto->setText(QStringLiteral("..."));

    auto *header = new QGridLayout;
    auto label = [this](const char *text) { return new QLabel(QString::fromUtf8(text), this); };
    header->addWidget(label("Partita IVA"), 0, 0);
    header->addWidget(Edit1, 0, 1);
    header->addWidget(label("Cod. fisc."), 0, 2);
    header->addWidget(Edit4, 0, 3);
    header->addWidget(label("Cliente / Forn."), 1, 0);
    header->addWidget(Edit3, 1, 1, 1, 3);
    header->addWidget(label("Conto"), 2, 0);
    auto *conto = new QHBoxLayout;
    conto->addWidget(Edit2);
    conto->addWidget(BConto);
    header->addLayout(conto, 2, 1);
    header->addWidget(label("Data doc."), 3, 0);
    header->addWidget(DFatt, 3, 1);
    header->addWidget(label("N. doc,"), 3, 2);
    header->addWidget(NFatt, 3, 3);
    header->addWidget(label("N. Prot."), 4, 2);
    header->addWidget(NProt, 4, 3);
    layout->addLayout(header);

    auto *tools = new QHBoxLayout;
    auto small = [this, tools](const char *name, const char *text, const char *tip) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoDefault(false);
        b->setMaximumWidth(34);
        tools->addWidget(b);
        return b;
    };
    BAggiungi = small("BAggiungi", "+", "Aggiungi riga IVA");
    BElimina = small("BElimina", "-", "Elimina riga IVA");
    BModifica = small("BModifica", "…", "Modifica riga IVA");
    tools->addStretch();
    layout->addLayout(tools);

    Grid = new QTableWidget(0, 5, this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Imponibile"), QStringLiteral("Operazione IVA"), QStringLiteral("% IVA"),
                                     QStringLiteral("IVA"), QStringLiteral("% Non ded.")});
    // The operation column takes whatever width the fixed-width number columns leave.
    Grid->horizontalHeader()->setSectionResizeMode(ColOperazione, QHeaderView::Stretch);
    Grid->setColumnWidth(ColImponibile, 120);
    Grid->setColumnWidth(ColPerc, 60);
    Grid->setColumnWidth(ColIva, 110);
    Grid->setColumnWidth(ColNonDed, 80);
    Grid->verticalHeader()->setVisible(false);
    // One delegate, owned by the grid, serves all four number columns.
    auto *numbers = new ::ui::NumberCellDelegate(m_ui, Grid);
    for (const Column c : {ColImponibile, ColPerc, ColIva, ColNonDed})
        Grid->setItemDelegateForColumn(c, numbers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Five rows in sight.
    Grid->setMinimumHeight(Grid->horizontalHeader()->sizeHint().height() + 5 * 30 + 4);
    layout->addWidget(Grid, 1);

    auto *buttons = new QHBoxLayout;
    LTotale = new QLabel(this);
    LTotale->setObjectName(QStringLiteral("LTotale"));
    buttons->addWidget(LTotale);
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    resize(720, 460);
    // The order a bookkeeper types in: counterpart, document, VAT rows, OK.
    QWidget *order[] = {Edit1, Edit4, Edit3, Edit2, BConto, DFatt, NFatt, NProt, BAggiungi, BElimina, BModifica, Grid,
                        BitBtn1, BitBtn2};
    // Links each widget to the next in turn, from the first pair to the last.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(BitBtn1, &QPushButton::clicked, this, &TFFattura::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFFattura::BitBtn2Click);
    // "+" appends a row, makes its taxable cell current and opens its editor at once.
    connect(BAggiungi, &QPushButton::clicked, this, [this]() {
        const int row = AppendRow();
        Grid->setCurrentCell(row, ColImponibile);
        Grid->editItem(Grid->item(row, ColImponibile));
    });
    connect(BElimina, &QPushButton::clicked, this, &TFFattura::DeleteRow);
    // The "…" button opens the taxable editor of the current row and does nothing when no row is
    // current.
    connect(BModifica, &QPushButton::clicked, this, [this]() {
        const int row = Grid->currentRow();
        if (row >= 0)
            Grid->editItem(Grid->item(row, ColImponibile));
    });
    connect(BConto, &QToolButton::clicked, this, &TFFattura::BContoClick);
    connect(Grid, &QTableWidget::cellChanged, this, &TFFattura::cellEdited);
    // Leaving either tax-number field looks up the counterpart by the text in that field.
    for (QLineEdit *e : {Edit1, Edit4})
        connect(e, &QLineEdit::editingFinished, this, [this, e]() { LookupByTaxCode(e->text()); });
    connect(Edit2, &QLineEdit::editingFinished, this, &TFFattura::LookupByAccount);
    // Codes must be loaded before any row is appended, because AppendRow fills each combo from
    // m_codes.
    loadVatCodes();
}

int TFFattura::decimals() const
{
    // LIT amounts are shown in whole units; every other currency uses two decimals.
    return Valuta == QLatin1String("LIT") ? 0 : 2;
}

QString TFFattura::amountText(double v) const
{
    return platform::DecimalText(core::italianLocale(), v, decimals());
}

QString TFFattura::percentText(double v) const
{
    QString t = platform::DecimalText(core::italianLocale(), v, 2);
    // "22,00" becomes "22", while "4,50" stays "4,50".
    if (t.endsWith(QLatin1String(",00")))
        t.chop(3);
    return t;
}

void TFFattura::loadVatCodes()
{
    try {
        // A failed query leaves m_codes empty, so every combo then holds only the blank item.
        const QList<Row> rows = m_dm.books().select(
            SqlStatement(QStringLiteral("SELECT CODICEIVA, DESCRIZION, IVA, DEDUZIONE FROM IVA ORDER BY CODICEIVA")));
        for (const Row &r : rows)
            m_codes << VatCode{rowText(r, QStringLiteral("CODICEIVA")).trimmed(), rowText(r, QStringLiteral("DESCRIZION")).trimmed(),
                               rowNumber(r, QStringLiteral("IVA")), rowNumber(r, QStringLiteral("DEDUZIONE"))};
    } catch (const BooksError &e) {
        if (m_ui)
            m_ui->showWarning(e.text());
    }
}

const TFFattura::VatCode *TFFattura::findCode(const QString &code) const
{
    // The match ignores case and trims the argument. The first match wins; null means the code is
    // absent.
    for (const VatCode &c : m_codes)
        if (c.code.compare(code.trimmed(), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString TFFattura::code(int row) const
{
    // Returns the item's data, which is the bare code, not the shown "code - description" text.
    auto *combo = qobject_cast<QComboBox *>(Grid->cellWidget(row, ColOperazione));
    return combo ? combo->currentData().toString() : QString();
}

QString TFFattura::cell(int row, Column column) const
{
    if (column == ColOperazione) {
        auto *combo = qobject_cast<QComboBox *>(Grid->cellWidget(row, ColOperazione));
        return combo ? combo->currentText() : QString();
    }
    const QTableWidgetItem *item = Grid->item(row, column);
    return item ? item->text() : QString();
}

void TFFattura::setCell(int row, Column column, const QString &text)
{
    if (column == ColOperazione) {
        auto *combo = qobject_cast<QComboBox *>(Grid->cellWidget(row, ColOperazione));
        // A code the combo does not hold gives index -1, which leaves the combo with no selection.
        if (combo)
            combo->setCurrentIndex(combo->findData(text.trimmed()));
        return;
    }
    // Rows made by AppendRow have items in every number column, so item() is not null here.
    Grid->item(row, column)->setText(text);
}

void TFFattura::setRow(int row, const VatDocument::VatRow &r)
{
    // The flag stops setText from running cellEdited and setCurrentIndex from running codeChosen.
    // Without it, the stored rates would be replaced by the table's.
    m_filling = true;
    Grid->item(row, ColImponibile)->setText(amountText(r.imponibile));
    auto *combo = qobject_cast<QComboBox *>(Grid->cellWidget(row, ColOperazione));
    int index = combo->findData(r.codIva);
    // A non-empty code that is missing from the table is added as its own item, with the code as
    // both text and data.
    if (index < 0 && !r.codIva.isEmpty()) {
        // A code no longer in the table still shows.
        combo->addItem(r.codIva, r.codIva);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    Grid->item(row, ColPerc)->setText(percentText(r.perc));
    Grid->item(row, ColIva)->setText(amountText(r.iva));
    Grid->item(row, ColNonDed)->setText(percentText(r.nonDedPerc));
    m_filling = false;
}

int TFFattura::AppendRow()
{
    const int row = Grid->rowCount();
    // Raised while the row is built, so setItem's cellChanged signals are ignored.
    m_filling = true;
    Grid->insertRow(row);
    for (int c : {ColImponibile, ColPerc, ColIva, ColNonDed}) {
        auto *item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(row, c, item);
    }
    auto *combo = new QComboBox(Grid);
    combo->setObjectName(QStringLiteral("Operazione%1").arg(row));
    // The leading blank item, with empty data, stands for "no code".
    combo->addItem(QString(), QString());
    for (const VatCode &c : m_codes)
        combo->addItem(c.code + QStringLiteral(" - ") + c.descr, c.code);
    Grid->setCellWidget(row, ColOperazione, combo);
    m_filling = false;
    VatDocument::VatRow r;
    // The first two rows start on code "20" with its rate.
    if (row < 2) {
        r.codIva = QStringLiteral("20");
        // When "20" is not in the table, the row starts with no code and a rate of 0.
        if (const VatCode *c = findCode(r.codIva))
            r.perc = c->rate;
        else
            r.codIva.clear();
    }
    // Writes the defaults as text: zero amounts and percentages in their shown forms.
    setRow(row, r);
    // Connected only after setRow, so setting the defaults does not run codeChosen. The row is
    // looked up on every change because deleting rows shifts row numbers.
    connect(combo, &QComboBox::currentIndexChanged, this, [this, combo]() {
        for (int i = 0; i < Grid->rowCount(); ++i)
            if (Grid->cellWidget(i, ColOperazione) == combo)
                codeChosen(i);
    });
    return row;
}

void TFFattura::DeleteRow()
{
    const int row = Grid->currentRow();
    // With no current row nothing is removed, but the totals are still refreshed.
    if (row >= 0)
        Grid->removeRow(row);
    showTotals();
}

void TFFattura::codeChosen(int row)
{
    if (m_filling)
        return;
    const VatCode *c = findCode(code(row));
    m_filling = true;
    // A blank or unknown code sets both percentages to 0.
    Grid->item(row, ColPerc)->setText(percentText(c ? c->rate : 0));
    Grid->item(row, ColNonDed)->setText(percentText(c ? c->nonDed : 0));
    m_filling = false;
    // A new rate changes the VAT, so the row is recomputed, and that also refreshes the totals.
    recomputeVat(row);
}

void TFFattura::recomputeVat(int row)
{
    const double imponibile = cellNumber(cell(row, ColImponibile));
    const double perc = cellNumber(cell(row, ColPerc));
    m_filling = true;
    // The VAT comes from the taxable amount and the rate as now shown, given the document's
    // currency.
    Grid->item(row, ColIva)->setText(amountText(VatDocument::RowVat(imponibile, perc, Valuta)));
    m_filling = false;
    showTotals();
}

void TFFattura::cellEdited(int row, int column)
{
    // The operation column has no item, so only the four number columns arrive here.
    if (m_filling)
        return;
    // What was typed is shown in the amount's form.
    const double v = cellNumber(cell(row, Column(column)));
    m_filling = true;
    // The typed number is rewritten in display form: the currency's decimals for taxable and VAT,
    // percentText for the two percentages.
    Grid->item(row, column)->setText(column == ColImponibile || column == ColIva ? amountText(v) : percentText(v));
    m_filling = false;
    // Editing the VAT or the non-deductible percentage does not recompute anything, so a typed VAT
    // value is kept.
    if (column == ColImponibile || column == ColPerc)
        recomputeVat(row);
    showTotals();
}

void TFFattura::showTotals()
{
    // The totals depend on the causal and the currency; the gross total and the deductible VAT are
    // shown.
    const VatDocument::Totals t = VatDocument::Compute(Causale, Valuta, rows());
    LTotale->setText(QStringLiteral("Totale documento: ") + amountText(t.gross) + QStringLiteral("    IVA detraibile: ")
                     + amountText(t.deductible));
}

QList<VatDocument::VatRow> TFFattura::rows() const
{
    QList<VatDocument::VatRow> out;
    // Every grid row is included, even blank ones, whose empty cells count as 0.
    for (int i = 0; i < Grid->rowCount(); ++i) {
        VatDocument::VatRow r;
        r.codIva = code(i);
        r.imponibile = cellNumber(cell(i, ColImponibile));
        r.perc = cellNumber(cell(i, ColPerc));
        r.iva = cellNumber(cell(i, ColIva));
        r.nonDedPerc = cellNumber(cell(i, ColNonDed));
        out << r;
    }
    return out;
}

void TFFattura::fillFromAccount(const QString &csp, bool replace)
{
    SqlStatement st(QStringLiteral("SELECT * FROM PDC "));
    st.line(QStringLiteral("WHERE CSP = ")).value(csp.trimmed());
    QList<Row> found;
    // A failed query or an unknown account leaves the fields unchanged, with no message.
    try {
        found = m_dm.books().select(st);
    } catch (const BooksError &) {
        return;
    }
    if (found.isEmpty())
        return;
    const Row &r = found.first();
    // With always set the field is overwritten; otherwise it is filled only when empty.
    auto put = [](QLineEdit *e, const QString &v, bool always) {
        if (always || e->text().trimmed().isEmpty())
            e->setText(v.trimmed());
    };
    // The name is filled only when empty. The tax numbers are overwritten when replace is true, as
    // after BContoClick, which has just cleared them.
    put(Edit3, rowText(r, QStringLiteral("DESCR")), false);
    put(Edit1, rowText(r, QStringLiteral("PARTITAIVA")), replace);
    put(Edit4, rowText(r, QStringLiteral("CODICEFISCALE")), replace);
}

void TFFattura::LookupByTaxCode(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return;
    SqlStatement st(QStringLiteral("SELECT * FROM PDC "));
    // The same value is matched against both tax fields, so a VAT number typed in the fiscal-code
    // field is still found.
    st.line(QStringLiteral("WHERE (PARTITAIVA = ")).value(value).add(QStringLiteral(" OR CODICEFISCALE = ")).value(value)
        .add(QStringLiteral(")"));
    const QString group = m_conti.account(VatDocument::CounterpartGroupKey(Causale)).trimmed();
    // When the causal has a counterpart group configured, only accounts under that group match.
    if (!group.isEmpty()) {
        st.add(QStringLiteral(" AND "));
        AccountKey::AddUnderCondition(st, QStringLiteral("CSP"), group);
    }
    // Sorting by CSP makes the first row taken the lowest matching account key.
    st.line(QStringLiteral("ORDER BY CSP"));
    QList<Row> found;
    try {
        found = m_dm.books().select(st);
    } catch (const BooksError &) {
        return;
    }
    if (found.isEmpty())
        return;
    const Row &r = found.first();
    // Only empty fields are filled. Edit1 is never changed here.
    if (Edit3->text().trimmed().isEmpty())
        Edit3->setText(rowText(r, QStringLiteral("DESCR")).trimmed());
    if (Edit2->text().trimmed().isEmpty())
        Edit2->setText(rowText(r, QStringLiteral("CSP")).trimmed());
    if (Edit4->text().trimmed().isEmpty())
        Edit4->setText(rowText(r, QStringLiteral("CODICEFISCALE")).trimmed());
}

void TFFattura::LookupByAccount()
{
    if (!Edit2->text().trimmed().isEmpty())
        fillFromAccount(Edit2->text(), false);
}

void TFFattura::BContoClick()
{
    // Without a picker installed, the button does nothing.
    if (!pickAccount)
        return;
    const auto csp = pickAccount(Edit2->text().trimmed());
    if (!csp)
        return;
    Edit2->setText(*csp);
    // The tax fields are cleared so the chosen account's own values replace them.
    Edit1->clear();
    Edit4->clear();
    fillFromAccount(*csp, true);
}

void TFFattura::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    LCausale->setText(VatDocument::Label(Causale));
    setWindowTitle(VatDocument::Caption(Causale));
    // A new registration gets its number from TDM as the last one of AnnoReg plus 1; for example,
    // a last number of 41 gives 42.
    if (NReg == 0) {
        if (DataDoc.isValid())
            DFatt->setText(DataDoc.toString(QStringLiteral("dd/MM/yyyy")));
        m_dm.NewRegistration();
        NReg = m_dm.LastRegistrationNumber(AnnoReg) + 1;
        // Causal 2 takes its account from the "Corrispettivi" key and a fixed name. OK does not
        // require a document number for causal 2.
        if (Causale == 2) {
            Edit2->setText(m_conti.account(QStringLiteral("Corrispettivi")).trimmed());
            Edit3->setText(QStringLiteral("CORRISPETTIVI"));
        }
    } else {
        const Registration reg = m_dm.CurrentRegistration();
        m_oldCounterpart = VatDocument::CounterpartOf(reg.lines);
        // With no counterpart or no lines the dialog closes with NReg 0, which the caller sees the
        // same way as a cancel.
        if (m_oldCounterpart.isEmpty() || reg.lines.isEmpty()) {
            NReg = 0;
            reject();
            return;
        }
        const Row &first = reg.lines.first();
        // Any currency other than LIT is treated as EUR.
        Valuta = rowText(first, QStringLiteral("VALUTA")).trimmed() == QLatin1String("LIT") ? QStringLiteral("LIT")
                                                                                           : QStringLiteral("EUR");
        // When several lines carry the counterpart, the last one's values stay in the fields.
        for (const Row &l : reg.lines) {
            if (rowText(l, QStringLiteral("CONTOSOTTOCONTO")).trimmed() != m_oldCounterpart)
                continue;
            Edit1->setText(rowText(l, QStringLiteral("PARTITAIVA")).trimmed());
            Edit3->setText(rowText(l, QStringLiteral("RAGSOC")).trimmed());
            Edit4->setText(rowText(l, QStringLiteral("CODICEFISCALE")).trimmed());
        }
        const QDate d = rowDate(first, QStringLiteral("DFATT"));
        if (d.isValid())
            DFatt->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
        NFatt->setText(rowText(first, QStringLiteral("NFATT")).trimmed());
        NProt->setText(rowText(first, QStringLiteral("NPROT")).trimmed());
        Edit2->setText(m_oldCounterpart);
        // The rows typed earlier in this session, else the stored ones.
        QList<Row> vat;
        if (m_dm.PendingVat) {
            vat = *m_dm.PendingVat;
        } else {
            SqlStatement st(QStringLiteral("SELECT * FROM FATT "));
            // Uses the loaded registration's number and year when TDM holds one, otherwise NReg
            // and AnnoReg. The year is padded to four digits, so 998 becomes "0998".
            st.line(QStringLiteral("WHERE NREG = ")).value(m_dm.LoadedRegistration() ? m_dm.LoadedRegistration()->nReg : NReg);
            st.add(QStringLiteral(" AND ANNOREG = "))
                .value(m_dm.LoadedRegistration() ? QStringLiteral("%1").arg(m_dm.LoadedRegistration()->data.year(), 4, 10, QLatin1Char('0'))
                                                 : AnnoReg);
            try {
                vat = m_dm.books().select(st);
            } catch (const BooksError &) {
                // After an error vat stays empty, so the grid opens with no rows.
                if (m_ui)
                    m_ui->showWarning(QStringLiteral("Errore nell'apertura della registrazione!"));
            }
        }
        // Each row is appended with the new-row defaults and then fully overwritten, including the
        // code "20" given to the first two rows.
        for (const VatDocument::VatRow &r : VatDocument::FromFattRows(vat))
            setRow(AppendRow(), r);
    }
    showTotals();
    Edit1->setFocus();
}

void TFFattura::BitBtn1Click()
{
    Grid->setCurrentCell(-1, -1); // an open cell editor gives its text
    // A date typed that is no date has been refused, naming the field.
    if (!DFatt->takeTyped())
        return;
    const QDate dFatt = DFatt->date();
    // Shows the warning, moves focus to the field at fault and ends the click with the dialog
    // still open.
    auto refuse = [this](const QString &text, QWidget *focus) {
        if (m_ui)
            m_ui->showWarning(text);
        focus->setFocus();
    };
    if (!dFatt.isValid())
        return refuse(QStringLiteral("Il campo data documento deve contenere un campo di data valido."), DFatt);
    if (Causale != 2 && NFatt->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Il campo numero documento deve contenere un numero valido."), NFatt);
    const QList<VatDocument::VatRow> typed = rows();
    const VatDocument::Totals totals = VatDocument::Compute(Causale, Valuta, typed);
    // Zero for both the total and the deductible VAT means no detail was entered.
    if (totals.total == 0 && totals.deductible == 0)
        return refuse(QStringLiteral("Non è stato inserito il dettaglio del documento."), Grid);
    const QString counterpart = Edit2->text().trimmed();
    const QString vatAccount = m_conti.account(VatDocument::VatAccountKey(Causale)).trimmed();
    auto exists = [this](const QString &csp) {
        try {
            // An account that cannot be looked up because of a books error counts as missing.
            return ChartOfAccounts(m_dm.books()).postingAccount(csp, {}).has_value();
        } catch (const BooksError &) {
            return false;
        }
    };
    // Both the counterpart and the causal's VAT account must exist as posting accounts.
    if (!exists(counterpart) || !exists(vatAccount))
        return refuse(QStringLiteral("Sottoconto non trovato!!!"), Edit2);

    VatDocument::Header h;
    h.causale = Causale;
    h.libroIva = LibroIVA;
    h.nReg = NReg;
    h.data = DataReg;
    h.valuta = Valuta;
    h.partitaIva = Edit1->text().trimmed();
    h.codiceFiscale = Edit4->text().trimmed();
    h.ragSoc = Edit3->text().trimmed();
    h.dFatt = dFatt;
    h.nFatt = NFatt->text().trimmed();
    h.nProt = NProt->text().trimmed();
    const Registration current = m_dm.CurrentRegistration();
    // The old counterpart is passed so that its lines can be matched and set to the new
    // counterpart.
    const QList<Row> lines = VatDocument::ApplyToLines(current.lines, h, m_oldCounterpart, counterpart, vatAccount, totals);
    try {
        // If the lines are refused the dialog stays open and PendingVat is left unchanged.
        m_dm.SetCurrentLines(lines);
    } catch (const std::exception &) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Errore nell'apertura della registrazione!"));
        return;
    }
    // Set only after the lines are accepted. A later opening of this registration in the same
    // session reads these rows instead of FATT.
    m_dm.PendingVat = VatDocument::FattRows(typed, Valuta);
    accept();
}

void TFFattura::BitBtn2Click()
{
    // Cancel sets NReg to 0 even for an existing registration, and the caller reads that as
    // "nothing done".
    NReg = 0;
    reject();
}

} // namespace accounting
