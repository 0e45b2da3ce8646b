/*
 * The guided entry: a two-page dialog that builds a registration's lines from a causal. On the
 * first show, causals 8 and 9 ask for a balance-sheet and an income-statement account through two
 * pickers. Every other causal reads its template's lines, and a partitario is asked for wherever a
 * line's account has partitari. The first page's grid shows the lines, and each typed amount is
 * checked, rounded as shown and totalled again through GuidedEntry. Fine reads Causale, the dates,
 * the document and protocol numbers and the currency from this class's fields. It builds the rows,
 * starts a new registration in TDM and hands the rows to it.
 */
#include "accounting/TFWizard.h"
#include "platform/DecimalRounding.h"

#include "accounting/TDM.h"
#include "accounting/TFSelConto.h"
#include "core/Util.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/FieldCaption.h"
#include "ui/NumberCellDelegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace accounting {

TFWizard::TFWizard(TDM &dm, platform::IUserInteraction *ui, QWidget *parent) : QDialog(parent), m_dm(dm), m_ui(ui)
{
    setObjectName(QStringLiteral("FWizard"));
    setWindowTitle(QStringLiteral("Scrittura con CAUSALE"));
    // The registration number is counted within this year, taken from the working period.
    AnnoReg = dm.period.yearText();
    auto *layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    auto *page1 = new QWidget(Pages);
    auto *l1 = new QVBoxLayout(page1);
    auto *t1 = new QLabel(QStringLiteral("  Scrittura contabile : Passo 1"), page1);
    t1->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    l1->addWidget(t1);
    l1->addWidget(new QLabel(QStringLiteral("- Riempiere i campi evidenziati di rosso"), page1));
    auto *descr = new QHBoxLayout;
    descr->addWidget(new QLabel(QStringLiteral("Descrizione operazione"), page1));
    Edit3 = new QLineEdit(page1);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setMaxLength(100);
    descr->addWidget(Edit3, 1);
    l1->addLayout(descr);
    Grid = new QTableWidget(0, 3, page1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("Conto"), QStringLiteral("Dare"), QStringLiteral("Avere")});
    Grid->horizontalHeader()->setSectionResizeMode(ColConto, QHeaderView::Stretch);
    Grid->setColumnWidth(ColDare, 130);
    Grid->setColumnWidth(ColAvere, 130);
    Grid->verticalHeader()->setVisible(false);
    // One delegate edits both amount columns.
    auto *numbers = new ::ui::NumberCellDelegate(m_ui, Grid);
    Grid->setItemDelegateForColumn(ColDare, numbers);
    Grid->setItemDelegateForColumn(ColAvere, numbers);
    l1->addWidget(Grid, 1);
    Pages->addWidget(page1);

    auto *page2 = new QWidget(Pages);
    auto *l2 = new QVBoxLayout(page2);
    auto *t2 = new QLabel(QStringLiteral("  Scrittura contabile : Passo 2"), page2);
    t2->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    l2->addWidget(t2);
    l2->addWidget(new QLabel(QStringLiteral("Conclusa la scrittura contabile."), page2));
    l2->addWidget(new QLabel(QStringLiteral("Premere FINE per rendere effettiva la scrittura contabile."), page2));
    l2->addStretch();
    Pages->addWidget(page2);
    layout->addWidget(Pages, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto button = [this, buttons](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // No button reacts to Return, so Enter stays with the grid.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    BIndietro = button("BIndietro", "< Indietro");
    BAvanti = button("BAvanti", "Avanti >");
    BFine = button("BFine", "Fine");
    BAnnulla = button("BAnnulla", "Annulla");
    layout->addLayout(buttons);
    resize(640, 420);

    connect(BIndietro, &QPushButton::clicked, this, [this]() { goToPage(0); });
    connect(BAvanti, &QPushButton::clicked, this, [this]() { goToPage(1); });
    connect(BFine, &QPushButton::clicked, this, &TFWizard::Button4Click);
    connect(BAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &QTableWidget::cellChanged, this, &TFWizard::cellEdited);
    Grid->installEventFilter(this);
    goToPage(0);
}

bool TFWizard::eventFilter(QObject *watched, QEvent *event)
{
    // A key that leaves an open amount cell writes it first, also where it
    // leads nowhere (Down on the last line), so that the totals follow.
    if (watched == Grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up || key->key() == Qt::Key_Insert
                || key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp))
            ui::writeOpenCell(*Grid);
    }
    return QDialog::eventFilter(watched, event);
}

void TFWizard::goToPage(int page)
{
    Pages->setCurrentIndex(page);
    // Page 0 can only go forward; page 1 can go back or finish.
    BIndietro->setEnabled(page == 1);
    BFine->setEnabled(page == 1);
    BAvanti->setEnabled(page == 0);
}

QString TFWizard::amountText(double v) const
{
    // Lire amounts show no decimals; any other currency shows two.
    return platform::DecimalText(core::italianLocale(), v, Valuta == QLatin1String("LIT") ? 0 : 2);
}

std::optional<std::pair<QString, QString>> TFWizard::pick(TFSelConto &picker)
{
    // runPicker, when set, replaces the modal exec of the picker.
    const bool ok = runPicker ? runPicker(picker) : picker.exec() == QDialog::Accepted;
    if (!ok)
        return std::nullopt;
    return std::make_pair(picker.SelCSP, picker.SelDescr);
}

bool TFWizard::buildLines()
{
    m_lines.clear();
    if (Causale == 8 || Causale == 9) {
        // A cancelled picker keeps the account chosen last.
        std::pair<QString, QString> last;
        auto choose = [&](bool balance) {
            std::unique_ptr<TFSelConto> picker;
            if (balance)
                picker = std::make_unique<TFSelContoPatrimoniale>(m_dm, this);
            else
                picker = std::make_unique<TFSelContoEconomico>(m_dm, this);
            if (const auto c = pick(*picker))
                last = *c;
            return last;
        };
        // Causal 8 asks for the balance-sheet account first and causal 9 for the income-statement
        // one first. The pair is reordered so SimplifiedLines always gets balance, then income.
        const bool balanceFirst = Causale == 8;
        const auto first = choose(balanceFirst);
        const auto second = choose(!balanceFirst);
        const auto &balance = balanceFirst ? first : second;
        const auto &income = balanceFirst ? second : first;
        m_lines = GuidedEntry::SimplifiedLines(Causale, balance.first, balance.second, income.first, income.second);
        return true;
    }
    try {
        m_lines = GuidedEntry::TemplateLines(m_dm.books(), Causale);
    } catch (const BooksError &e) {
        if (m_ui)
            m_ui->showWarning(e.text());
        // A template that cannot be read leaves no lines, and the wizard still opens with an empty
        // grid.
        return true;
    }
    // A sottoconto with partitari cannot be posted on: a partitario is chosen.
    for (GuidedEntry::Line &l : m_lines) {
        // A loop rather than a test: the chosen account is checked again, so the person is asked
        // until it has no partitari. An accepted choice with an empty key leaves the line as it
        // was, and asks again.
        while (m_dm.HasPartitari(l.csp)) {
            if (m_ui)
                m_ui->showWarning(QStringLiteral("Il CONTO ") + l.csp
                                  + QStringLiteral(" è un conto che contiene partitari. Selezionare il partitario."));
            TFSelPart picker(m_dm, this);
            picker.SelCSP = l.csp;
            picker.SelDescr = l.descr;
            const auto c = pick(picker);
            if (!c) {
                // Cancelled: the guided entry stops, nothing is written.
                m_lines.clear();
                return false;
            }
            if (!c->first.isEmpty()) {
                l.csp = c->first;
                l.descr = c->second;
            }
        }
    }
    return true;
}

void TFWizard::showLines()
{
    // Guards cellEdited while the grid is filled here, since each setItem fires cellChanged.
    m_filling = true;
    // The grid is rebuilt whole each time; its items are created anew, not updated.
    Grid->setRowCount(int(m_lines.size()));
    for (int i = 0; i < m_lines.size(); ++i) {
        const GuidedEntry::Line &l = m_lines[i];
        auto *conto = new QTableWidgetItem(l.csp + QStringLiteral("  ") + l.descr);
        conto->setFlags(conto->flags() & ~Qt::ItemIsEditable);
        Grid->setItem(i, ColConto, conto);
        for (Column c : {ColDare, ColAvere}) {
            const std::optional<double> &v = c == ColDare ? l.dare : l.avere;
            const bool ro = c == ColDare ? l.dareRO : l.avereRO;
            auto *item = new QTableWidgetItem(v ? amountText(*v) : QString());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (ro)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The cells to fill: white on red.
            item->setBackground(v ? QColor(Qt::red) : QColor(Qt::white));
            item->setForeground(v ? QColor(Qt::white) : QColor(Qt::black));
            Grid->setItem(i, c, item);
        }
    }
    m_filling = false;
}

bool TFWizard::isHighlighted(int row, Column column) const
{
    const QTableWidgetItem *item = Grid->item(row, column);
    // Red marks a cell that held an amount when the lines were last shown.
    return item && item->background().color() == QColor(Qt::red);
}

void TFWizard::setAmount(int row, Column column, const QString &text)
{
    // Setting the text fires cellChanged, so the amount goes through cellEdited exactly as if
    // typed.
    Grid->item(row, column)->setText(text);
}

void TFWizard::cellEdited(int row, int column)
{
    // The account column and rows outside the lines are ignored.
    if (m_filling || row < 0 || row >= m_lines.size() || column == ColConto)
        return;
    GuidedEntry::Line &l = m_lines[row];
    const QString text = Grid->item(row, column)->text().trimmed();
    std::optional<double> value;
    // An emptied cell clears the amount.
    if (!text.isEmpty()) {
        const QString refusal = platform::TypedNumberRefusal(::ui::fieldCaption(*Grid->model(), column), text);
        if (!refusal.isEmpty()) {
            // No number, or too large a one: refused, and the line keeps its amount.
            showLines();
            Grid->setCurrentCell(row, column);
            if (m_ui)
                m_ui->showWarning(refusal);
            return;
        }
        // Held as the cell shows it.
        value = ::ui::asShown(*platform::ReadTypedNumber(text), Valuta == QLatin1String("LIT") ? 0 : 2);
    }
    (column == ColDare ? l.dare : l.avere) = value;
    // Totalize may change other lines' amounts, so every row is shown again, and the cursor is put
    // back on the edited cell.
    GuidedEntry::Totalize(m_lines);
    showLines();
    Grid->setCurrentCell(row, column);
}

void TFWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Lines are built only once, on the first show.
    if (m_started)
        return;
    m_started = true;
    goToPage(0);
    if (!buildLines()) {
        // A cancelled partitario ends the whole entry without writing.
        reject();
        return;
    }
    showLines();
    Edit3->setFocus();
}

void TFWizard::Button4Click()
{
    // Takes the number after the last one of AnnoReg.
    NReg = m_dm.LastRegistrationNumber(AnnoReg) + 1;
    GuidedEntry::Header h;
    h.causale = Causale;
    h.libroIva = LibroIVA;
    h.nReg = NReg;
    h.data = DataReg;
    h.dFatt = DataDoc;
    h.nFatt = NFatt;
    h.nProt = NProt;
    h.valuta = Valuta;
    h.descrizione = Edit3->text();
    try {
        const QList<Row> rows =
            GuidedEntry::BuildLines(m_dm.books(), m_lines, h, [this](const QString &csp) { return m_dm.IsContoEconomico(csp); });
        // The rows are built before the new registration is started, so a BooksError leaves the
        // registration in TDM untouched.
        m_dm.NewRegistration();
        m_dm.SetCurrentLines(rows);
    } catch (const BooksError &e) {
        if (m_ui)
            m_ui->showWarning(e.text());
        // The dialog stays open on the filled lines.
        return;
    }
    accept();
}

} // namespace accounting
