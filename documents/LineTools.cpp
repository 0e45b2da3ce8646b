/*
 * These are the modal line-tool dialogs of the document forms. TFRangeDialog supplies the "from
 * line / to line" pair, filled from the first and last RIGA of the working lines. On OK it checks
 * typedRefusal() and then refusal(), walks every line in that inclusive range, calls change() on
 * each line under edit/post, and finally calls afterChange(). The "Fissa" subclasses fill body()
 * and override these hooks to write FIX, IVA, discounts, job or counter-account fields. TFLongComm
 * wraps free text into comment lines, and TFGestConn lets the user pick the warehouse article or
 * one connected supplier article for the current line.
 */
#include "documents/LineTools.h"

#include "core/ChartAccount.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/Pricing.h"
#include "core/WorkingCopy.h"
#include "documents/Host.h"
#include "documents/Rows.h"
#include "documents/WorkingLines.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"
#include "shell/LookupDialog.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/FormUtil.h"
#include "ui/NumberBox.h"
#include "ui/TextInput.h"

#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace documents {

namespace {

// The dialogs share these buttons. OK is the default button, so Enter triggers it.
QPushButton *okButton(QWidget *parent, const QString &text = QStringLiteral("OK"))
{
    auto *b = new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogOkButton), text, parent);
    b->setObjectName(QStringLiteral("BitBtn1"));
    b->setDefault(true);
    return b;
}

QPushButton *cancelButton(QWidget *parent, const QString &text)
{
    auto *b = new QPushButton(parent->style()->standardIcon(QStyle::SP_DialogCancelButton), text, parent);
    b->setObjectName(QStringLiteral("BitBtn2"));
    // autoDefault is off so that focus on Cancel does not make it take Enter.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// ---- the range dialogs ------------------------------------------------------------

TFRangeDialog::TFRangeDialog(Host &host, const QString &caption, QWidget *parent) : QDialog(parent), m_host(host)
{
    setWindowTitle(caption);
    // m_body is empty here. Subclasses lay out their options in it through body(), above the range
    // rows.
    m_body = new QWidget(this);
    auto *range = new QFormLayout;
    SpinEdit1 = new ::ui::IntegerBox(this, host.ui());
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit2 = new ::ui::IntegerBox(this, host.ui());
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    for (QSpinBox *s : {SpinEdit1, SpinEdit2}) {
        // Both boxes accept 0 to 999999 and step by 50.
        s->setRange(0, 999999);
        s->setSingleStep(50);
    }
    range->addRow(QStringLiteral("Dalla riga"), SpinEdit1);
    range->addRow(QStringLiteral("Alla riga"), SpinEdit2);
    BitBtn1 = okButton(this);
    BitBtn2 = cancelButton(this, QStringLiteral("&Annulla"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_body);
    layout->addLayout(range);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFRangeDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRangeDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, does not refill the boxes, so
    // values the user typed survive it.
    if (event->spontaneous())
        return;
    ui::FitFormHeight(this);
    engine::Table &d = *m_host.tmp().Documento;
    if (!d.isActive() || d.isEmpty())
        return;
    // This relies on the working lines being in RIGA order. For lines numbered 10 to 240 the boxes
    // start at 10 and 240. The dataset is left on its first row.
    d.last();
    SpinEdit2->setValue(int(FieldNumber(d, "RIGA")));
    d.first();
    SpinEdit1->setValue(int(FieldNumber(d, "RIGA")));
}

void TFRangeDialog::BitBtn1Click()
{
    m_changed = 0;
    // A typedRefusal keeps the dialog open so the user can correct the input. A refusal shows its
    // warning and then closes the dialog without touching any line.
    if (const QString typed = typedRefusal(); !typed.isEmpty()) {
        m_host.main.ShowWarning(typed);
        return;
    }
    const QString refused = refusal();
    if (!refused.isEmpty()) {
        m_host.main.ShowWarning(refused);
        accept();
        return;
    }
    const double from = std::round(SpinEdit1->value());
    const double to = std::round(SpinEdit2->value());
    engine::Table &d = *m_host.tmp().Documento;
    ui::runUserAction(m_host.ui(), [&] {
        if (!d.isActive())
            return;
        d.checkBrowseMode();
        d.disableControls();
        try {
            for (d.first(); !d.eof(); d.next()) {
                const double riga = FieldNumber(d, "RIGA");
                // The range is inclusive at both ends. If "from" is above "to", no line matches,
                // m_changed stays 0, and the dialog is still accepted.
                if (riga < from || riga > to)
                    continue;
                d.edit();
                change(d);
                d.post();
                ++m_changed;
            }
        } catch (...) {
            // On failure the open edit is cancelled and controls are re-enabled. afterChange is
            // skipped and the error propagates out of runUserAction.
            if (d.isEditing())
                d.cancel();
            d.enableControls();
            throw;
        }
        d.enableControls();
        // afterChange runs only after a complete walk.
        afterChange();
    });
    accept();
}

// ---- Fissa il prezzo -----------------------------------------------------------------

TFFixRighe::TFFixRighe(Host &host, QWidget *parent) : TFRangeDialog(host, QStringLiteral("Fissa il prezzo"), parent)
{
    setObjectName(QStringLiteral("FFixRighe"));
    auto *box = new QGroupBox(QStringLiteral(" Opzioni "), body());
    RadioFissa = new QRadioButton(QStringLiteral("Disabilita il ricalcolo delle righe selezionate (Fissa i prezzi)"), box);
    RadioFissa->setObjectName(QStringLiteral("RadioFissa"));
    RadioTogli = new QRadioButton(QStringLiteral("Abilita il ricalcolo delle righe selezionate (Togli prezzi fissi)"), box);
    RadioTogli->setObjectName(QStringLiteral("RadioTogli"));
    // By default the dialog fixes prices, so change() writes FIX true unless RadioTogli is chosen.
    RadioFissa->setChecked(true);
    auto *l = new QVBoxLayout(box);
    l->addWidget(RadioFissa);
    l->addWidget(RadioTogli);
    auto *b = new QVBoxLayout(body());
    b->setContentsMargins(0, 0, 0, 0);
    b->addWidget(box);
}

void TFFixRighe::change(engine::Dataset &line)
{
    SetField(line, "FIX", RadioFissa->isChecked());
}

// ---- Fissa la percentuale IVA ---------------------------------------------------------

TFFixIVA::TFFixIVA(Host &host, QWidget *parent) : TFRangeDialog(host, QStringLiteral("Fissa la percentuale IVA"), parent)
{
    setObjectName(QStringLiteral("FFixIVA"));
    ComboIva = new QComboBox(body());
    ComboIva->setObjectName(QStringLiteral("ComboIva"));
    auto *b = new QFormLayout(body());
    b->setContentsMargins(0, 0, 0, 0);
    b->addRow(QStringLiteral("% IVA"), ComboIva);
}

void TFFixIVA::showEvent(QShowEvent *event)
{
    TFRangeDialog::showEvent(event);
    // The combo is filled only the first time the dialog is shown; later shows keep the same list.
    if (event->spontaneous() || ComboIva->count() > 0)
        return;
    for (const QVariantMap &row :
         ReadRows(m_host.dati(), engine::SqlStatement(QStringLiteral("SELECT CODICEIVA, DESCBREVE FROM IVA ORDER BY CODICEIVA"))))
        ComboIva->addItem(row.value(QStringLiteral("CODICEIVA")).toString().leftJustified(4, QLatin1Char(' '))
                          + QStringLiteral(" - ") + row.value(QStringLiteral("DESCBREVE")).toString());
    // Nothing is selected until the user picks an entry.
    ComboIva->setCurrentIndex(-1);
}

void TFFixIVA::change(engine::Dataset &line)
{
    SetField(line, "IVA", ComboIva->currentText().left(4).trimmed());
    // Setting the VAT also fixes the line, so a later recalculation keeps the chosen rate.
    SetField(line, "FIX", true);
}

// ---- Fissa sconti e ricarichi di riga --------------------------------------------------

TFFixScoRic::TFFixScoRic(Host &host, QWidget *parent)
    : TFRangeDialog(host, QStringLiteral("Fissa sconti e ricarichi di riga"), parent)
{
    setObjectName(QStringLiteral("FFixScoRic"));
    EditSconto = new ui::NumberBox(body());
    EditSconto->setObjectName(QStringLiteral("EditSconto"));
    EditRicarico = new ui::NumberBox(body());
    EditRicarico->setObjectName(QStringLiteral("EditRicarico"));
    for (ui::NumberBox *s : {EditSconto, EditRicarico}) {
        s->makePercent();
        s->setUserInteraction(host.ui());
    }
    auto *b = new QFormLayout(body());
    b->setContentsMargins(0, 0, 0, 0);
    b->addRow(QStringLiteral("% Sconto di riga"), EditSconto);
    b->addRow(QStringLiteral("% Ricarico di riga"), EditRicarico);
}

void TFFixScoRic::change(engine::Dataset &line)
{
    // Both percentages are written to every line in the range, even when they are zero.
    SetField(line, "SCONTO1", EditSconto->value());
    SetField(line, "RICARICO", EditRicarico->value());
}

// ---- The code tools -----------------------------------------------------------------------

TFRangeCodeDialog::TFRangeCodeDialog(Host &host, const QString &caption, const QString &label, const char *editName,
                                     const char *buttonName, int maxLength, QWidget *parent)
    : TFRangeDialog(host, caption, parent)
{
    // The job and counter-account dialogs share this code field and "..." button. The maximum
    // length is 16 or 25 characters, depending on the caller.
    m_code = new QLineEdit(body());
    m_code->setObjectName(QLatin1String(editName));
    m_code->setMaxLength(maxLength);
    m_pick = new QPushButton(QStringLiteral("..."), body());
    m_pick->setObjectName(QLatin1String(buttonName));
    m_pick->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(m_code);
    row->addWidget(m_pick);
    auto *b = new QFormLayout(body());
    b->setContentsMargins(0, 0, 0, 0);
    b->addRow(label, row);
}

void TFRangeCodeDialog::afterChange()
{
    // Unlike LineCommands' markChanged, this sets only the modified flag and leaves the calculated
    // flag unchanged.
    m_host.session().SetModificato(true);
}

// ---- Fissa riferimento commessa ---------------------------------------------------------

TFFixComm::TFFixComm(Host &host, QWidget *parent)
    : TFRangeCodeDialog(host, QStringLiteral("Fissa riferimento commessa"), QStringLiteral("Codice commessa"),
                        "EditCommessa", "BtnCommessa", 16, parent)
{
    setObjectName(QStringLiteral("FFixComm"));
    EditCommessa = m_code;
    BtnCommessa = m_pick;
    ui::makeUpperCase(EditCommessa);
    // The look-up button is enabled only when IsLombreto is true, and the click handler checks it
    // again.
    BtnCommessa->setEnabled(host.dati().IsLombreto());
    connect(BtnCommessa, &QPushButton::clicked, this, &TFFixComm::CommessaLookup);
}

void TFFixComm::CommessaLookup()
{
    if (!m_host.dati().IsLombreto())
        return;
    shell::Lookup l = JobLookup(m_host, EditCommessa->text());
    // selectPopup is turned off for this look-up.
    l.selectPopup = false;
    if (const auto v = shell::RunLookup(l, m_host.ui(), this, m_host.runModal, &m_host.dati())) {
        // The look-up returns only CCOMMESSA, so value(0) is the chosen code.
        EditCommessa->setText(v->value(0).toString().trimmed());
        EditCommessa->setFocus();
    }
}

QString TFFixComm::refusal()
{
    // This switches DocT00 to the NUMERO index and looks up the current NrInt. If that header has
    // a non-blank CCOMMESSA, the change is refused. With no document open or the header inactive,
    // nothing is refused.
    engine::Table &h = *m_host.dati().DocT00;
    const int nrInt = m_host.session().NrInt();
    if (nrInt >= 0 && h.isActive()) {
        h.setIndexName(QStringLiteral("NUMERO"));
        if (h.findKey({double(nrInt)}) && !FieldText(h, "CCOMMESSA").trimmed().isEmpty())
            return QStringLiteral("Impossibile cambiare il riferimento della commessa.");
    }
    return {};
}

void TFFixComm::change(engine::Dataset &line)
{
    SetField(line, "CCOMMESSA", EditCommessa->text());
}

// ---- Fissa contropartita contabile --------------------------------------------------------

TFFixCausale::TFFixCausale(Host &host, QWidget *parent)
    : TFRangeCodeDialog(host, QStringLiteral("Fissa contropartita contabile"), QStringLiteral("Contropartita contabile"),
                        "EditConto", "BtnConto", 25, parent)
{
    setObjectName(QStringLiteral("FFixCausale"));
    EditConto = m_code;
    BtnConto = m_pick;
    // The accounting program's chart of accounts, where the data folder has it.
    BtnConto->setEnabled(host.dati().IsSemprulo());
    connect(BtnConto, &QPushButton::clicked, this, &TFFixCausale::ContoLookup);
}

void TFFixCausale::ContoLookup()
{
    // The picker is also skipped when pickAccount has been cleared.
    if (!m_host.dati().IsSemprulo() || !m_host.pickAccount)
        return;
    if (const std::optional<QString> account = m_host.pickAccount(EditConto->text(), this)) {
        EditConto->setText(*account);
        EditConto->setFocus();
    }
}

QString TFFixCausale::typedRefusal()
{
    // An account of the accounting program's chart, taken in the chart's own
    // form: the books would put a line on any other in no ledger.
    const QString typed = EditConto->text();
    // A blank code, or a data folder without the chart, is accepted exactly as typed.
    if (typed.trimmed().isEmpty() || !m_host.dati().IsSemprulo())
        return {};
    // When the chart recognises the code, the field is rewritten in the chart's form, so change()
    // writes that form. When it does not, the text is selected and the dialog stays open with the
    // chart's refusal message.
    const std::optional<QString> account = core::ChartAccount::For(m_host.dati().database(), typed);
    if (!account) {
        EditConto->setFocus();
        EditConto->selectAll();
        return core::ChartAccount::Refusal(m_host.dati().database(), QStringLiteral("Contropartita contabile"), typed);
    }
    EditConto->setText(*account);
    return {};
}

QString TFFixCausale::refusal()
{
    // With no counter-account in the session, the warning is shown and the dialog closes with
    // nothing changed.
    if (m_host.session().ControPartita().trimmed().isEmpty())
        return QStringLiteral("Impossibile cambiare la contropartita contabile.");
    return {};
}

void TFFixCausale::change(engine::Dataset &line)
{
    SetField(line, "CSP", EditConto->text().trimmed());
}

// ---- Commento lungo ----------------------------------------------------------------------

TFLongComm::TFLongComm(Host &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FLongComm"));
    setWindowTitle(QStringLiteral("Commento lungo"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // A fixed-pitch font makes every character as wide as 'M', so the width set below holds
    // exactly MaxRiga characters.
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    BitBtn1 = okButton(this);
    BitBtn1->setDefault(false);
    BitBtn1->setAutoDefault(false);
    BitBtn2 = cancelButton(this, QStringLiteral("Annulla"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFLongComm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFLongComm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ui::FitFormHeight(this);
    // The line width is MaxRiga, with a minimum of 1. WrapLines uses it on OK.
    m_width = std::max(1, m_host.main.session().MaxRiga());
    // The memo is as wide as MaxRiga characters of its fixed-pitch font.
    const int charWidth = Memo1->fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // For example, MaxRiga 60 with an 8-pixel 'M' gives a memo 505 pixels wide, the extra 25
    // pixels covering frame and scrollbar.
    Memo1->setFixedWidth(m_width * charWidth + 25);
    // The text is cleared on every programmatic show, so the memo always starts empty.
    Memo1->clear();
    adjustSize();
}

// Text is filled greedily, word by word, within each paragraph. With width 10, "alpha beta gamma"
// gives "alpha beta" and "gamma". A 23-character word gives two 10-character pieces, and its last
// 3 characters carry on as the start of a new line that later words can join.
QStringList TFLongComm::WrapLines(const QString &text, int width)
{
    QStringList out;
    width = std::max(1, width);
    QString normalized = text;
    // CRLF and lone CR are both turned into LF before the text is split into paragraphs.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalized.split(QLatin1Char('\n'))) {
        QString line;
        // SkipEmptyParts makes runs of spaces act as a single separator. Only spaces split words.
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            while (word.size() > width) { // a word longer than a line is cut
                if (!line.isEmpty()) {
                    out << line;
                    line.clear();
                }
                out << word.left(width);
                word = word.mid(width);
            }
            if (line.isEmpty())
                line = word;
            else if (line.size() + 1 + word.size() <= width)
                line += QLatin1Char(' ') + word;
            else {
                out << line;
                line = word;
            }
        }
        // Every paragraph emits its last line, even an empty one, so blank lines inside the text
        // survive as empty comment lines.
        out << line;
    }
    // Trailing empty lines are dropped. Text that is entirely blank gives an empty list, and OK
    // then leaves the dialog open without adding anything.
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

void TFLongComm::BitBtn1Click()
{
    const QStringList lines = WrapLines(Memo1->toPlainText(), m_width);
    if (lines.isEmpty())
        return;
    ui::runUserAction(m_host.ui(), [&] {
        for (const QString &text : lines)
            AppendWorkingLine(m_host.tmp(), m_host.session(), [&](engine::Dataset &d) {
                for (const char *n : {"LISTEST", "LISTINO", "CODARTF"})
                    SetField(d, n, QStringLiteral("Commento"));
                SetField(d, "DESCRIZION", text.toUpper());
            });
    });
    accept();
}

// ---- Gestione connessioni ------------------------------------------------------------------

TFGestConn::TFGestConn(Host &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("FGestConn"));
    setWindowTitle(QStringLiteral("Gestione connessioni"));
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Listino"), QStringLiteral("Codice"), QStringLiteral("Descrizione"),
                                QStringLiteral("Valuta"), QStringLiteral("N. Pezzi"), QStringLiteral("Prezzo"),
                                QStringLiteral("CodiceInt"), QStringLiteral("Conto")});
    // Only the six visible columns get widths. The hidden CodiceInt and Conto columns carry the
    // values that OK writes back to the line.
    const int widths[] = {110, 110, 200, 45, 55, 108};
    for (int i = 0; i < 6; ++i)
        ListView1->setColumnWidth(i, widths[i]);
    ListView1->setColumnHidden(6, true);
    ListView1->setColumnHidden(7, true);
    BitBtn1 = okButton(this);
    BitBtn2 = cancelButton(this, QStringLiteral("Annulla"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFGestConn::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Checking a row makes it the only checked one.
    connect(ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // m_checking stops the handler from re-entering when it unchecks the other rows.
        // Unchecking a row affects nothing else, so a state with no row checked is allowed.
        if (m_checking || column != 0 || item->checkState(0) != Qt::Checked)
            return;
        m_checking = true;
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
            if (ListView1->topLevelItem(i) != item)
                ListView1->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
        m_checking = false;
    });
    resize(700, 300);
}

void TFGestConn::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    ui::FitFormHeight(this);
    ListView1->clear();
    // OK stays disabled unless the current line's CODART is found in Listino.
    BitBtn1->setEnabled(false);
    engine::Table &line = *m_host.tmp().Documento;
    if (!line.isActive() || line.isEmpty())
        return;
    core::TDati &dati = m_host.dati();
    const QString code = FieldText(line, "CODART");
    const auto article = ReadByKey(dati, QStringLiteral("Listino"), QStringLiteral("CODICE"), code);
    if (!article)
        return;
    BitBtn1->setEnabled(true);
    // Unit prices as a person reads them, with their own decimals (two to four).
    const auto price = [](double v) { return platform::PriceText(v); };
    // While the list is being filled, the initial check states are set without the one-checked
    // rule running.
    m_checking = true;
    auto add = [&](const QStringList &texts, bool checked) {
        auto *item = new QTreeWidgetItem(texts);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        item->setTextAlignment(3, Qt::AlignCenter);
        item->setTextAlignment(4, Qt::AlignCenter);
        item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
        ListView1->addTopLevelItem(item);
    };
    const auto v = [&](const QVariantMap &m, const char *f) { return m.value(QLatin1String(f)).toString(); };
    // The warehouse row comes first, using the article code as CodiceInt and the article's CSP as
    // Conto. It is checked only when LISTEST is exactly "Magazzino", untrimmed.
    add({QStringLiteral("Magazzino"), code, FieldText(line, "DESCRIZION"), v(*article, "VALUTA"),
         QString::number(int(FieldNumber(line, "NPEZZI"))), price(article->value(QStringLiteral("PREZZO")).toDouble()),
         code, v(*article, "CSP")},
        FieldText(line, "LISTEST") == QLatin1String("Magazzino"));
    engine::SqlStatement st(QStringLiteral("SELECT LISTINO, CODICEINT, SIGF, CODF, DESCRIZION FROM Conness"));
    st.line(QStringLiteral("WHERE CODICE = ")).value(code).add(QStringLiteral(" ORDER BY LISTINO, CODICEINT"));
    core::Pricing &pricing = *m_host.main.Pricing();
    for (const QVariantMap &c : ReadRows(dati, st)) {
        engine::SqlStatement sa(QStringLiteral("SELECT VALUTA, NPEZZI FROM mag00"));
        // Currency and piece count come from the supplier's own mag00 row. When there is no such
        // row, both cells stay blank.
        sa.line(QStringLiteral("WHERE LISTINO = ")).value(v(c, "LISTINO"));
        sa.add(QStringLiteral(" AND CODICE = ")).value(v(c, "CODICEINT"));
        const auto supplier = ReadRow(dati, sa);
        const std::optional<core::ArticleRow> row = pricing.FindSupplierArticle(v(c, "LISTINO"), v(c, "CODICEINT"));
        // The price shown is the calculated supplier price, or 0 when Pricing finds no supplier
        // article.
        const double prz = row ? pricing.ArticleCalcFields(*row).prz : 0;
        add({v(c, "LISTINO").trimmed(), v(c, "SIGF").trimmed() + QLatin1Char(' ') + v(c, "CODF").trimmed(),
             v(c, "DESCRIZION"), supplier ? v(*supplier, "VALUTA") : QString(),
             supplier ? v(*supplier, "NPEZZI") : QString(), price(prz), v(c, "CODICEINT"),
             m_host.session().ControPartita()},
            FieldText(line, "LISTEST").trimmed() == v(c, "LISTINO").trimmed()
                && FieldText(line, "CODARTF").trimmed() == v(c, "CODICEINT").trimmed());
    }
    m_checking = false;
}

void TFGestConn::BitBtn1Click()
{
    QTreeWidgetItem *checked = nullptr;
    // If more than one row is checked, the last one wins.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        if (ListView1->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked = ListView1->topLevelItem(i);
    if (checked) {
        ui::runUserAction(m_host.ui(), [&] {
            engine::Table &line = *m_host.tmp().Documento;
            // The method starts an edit only when none is open, and posts only an edit it started
            // itself, so an edit the caller left open stays pending.
            const bool editing = line.isEditing();
            if (!editing)
                line.edit();
            // Columns 0, 6 and 7 give LISTEST, CODARTF and CSP. For example, picking the warehouse
            // row sets LISTEST to "Magazzino" and CODARTF to the line's CODART.
            SetField(line, "LISTEST", checked->text(0));
            SetField(line, "CODARTF", checked->text(6));
            SetField(line, "CSP", checked->text(7));
            if (!editing)
                line.post();
        });
    }
    // The dialog is accepted even when no row is checked, in which case the line is left
    // unchanged.
    accept();
}

} // namespace documents
