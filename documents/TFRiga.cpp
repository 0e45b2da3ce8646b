/*
 * Edits one line of the document's working copy in a modal dialog. Its edits, VAT combo and check
 * boxes are bound through a data source to the working-lines table, and free functions compute the
 * line price, the kind of a line without an article and the quantity step. FormShow runs on the
 * first show: it snapshots the pricing fields and fills the defaults. OK writes every pending
 * edit, fills the kind of a line without an article, reprices the line only when it is new or its
 * pricing fields changed, posts it and marks the session modified. Cancel or Escape drops the
 * line's unposted changes.
 */
#include "documents/TFRiga.h"
#include "documents/WorkingLines.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "documents/Host.h"
#include "engine/Table.h"
#include "shell/AccountField.h"
#include "shell/LookupDialog.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"
#include "ui/DBCheckBox.h"
#include "ui/DBEdit.h"
#include "ui/DBLookupCombo.h"
#include "ui/DBSupport.h"
#include "documents/FormEditKind.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace documents {

using namespace formedit;

// Applies the three percentages in turn to the list price and rounds through convertPrice in the
// mode chosen by precisione. It then discounts, multiplies by the quantity, divides by npezzi when
// nonzero and rounds through convertAmount. Example: price 100 with extra mark-up 10, extra
// discount 10 and mark-up 20 gives 100 × 1.1 × 0.9 × 1.2 = 118.8 before rounding. A rounded unit
// of 10 with discount 20, quantity 6 and npezzi 3 gives 0.8 × 10 × 6 / 3 = 16 before
// convertAmount.
LinePriceResult ComputeLinePrice(const LinePriceInput &in, const ConvertFn &convertPrice, const ConvertFn &convertAmount)
{
    LinePriceResult r;
    r.unitBeforeRounding = in.prezzo * (1 + in.ricext / 100) * (1 - in.scoext / 100) * (1 + in.ricarico / 100);
    // Both conversions pass the header currency as source and target, so only the mode and step
    // given here change the value.
    r.prezzo1 = in.precisione ? convertPrice(in.currency, in.currency, r.unitBeforeRounding, QStringLiteral("V"), 1)
                              : convertPrice(in.currency, in.currency, r.unitBeforeRounding, QStringLiteral("E"), 100);
    double total = (1 - in.sconto1 / 100) * r.prezzo1 * in.qta;
    // Zero pieces leave the total undivided instead of dividing by zero.
    if (in.npezzi != 0)
        total /= in.npezzi;
    r.prezzo2 = convertAmount(in.currency, in.currency, total, QStringLiteral("V"), 1);
    return r;
}

QString KindOfLineWithoutArticle(double quantity)
{
    return std::nearbyint(quantity) != 0 ? QStringLiteral("Fuori listino") : QStringLiteral("Commento");
}

std::optional<qint64> StepQuantity(double value, bool up)
{
    // Fractions and values beyond kLargestSteppedQuantity are refused before the cast, which keeps
    // the cast to qint64 within range.
    if (value != std::floor(value) || std::fabs(value) > double(kLargestSteppedQuantity))
        return std::nullopt;
    const qint64 v = qint64(value);
    qint64 step = 1;
    // Non-negative values step by a power of ten chosen from their digit count: 99 up gives 100,
    // 250 up gives 260, 100 down gives 90 and 5000 down gives 4000. From one million on, and for
    // every negative value, the step is 1, so -5 down gives -6.
    if (v >= 0) {
        if (v < 100)
            step = 1;
        else if (v < 1000)
            step = 10;
        else if (v < 10000)
            step = 100;
        else if (v < 100000)
            step = 1000;
        else if (v < 1000000)
            step = 10000;
        else
            step = 1;
    }
    return up ? v + step : v - step;
}

// Labels sit in grid columns 0 and 3 and edits in columns 1 and 4, and those two edit columns take
// the extra width. The two data sources, one over the working lines and one over the VAT table,
// are owned here and bound to the controls.
TFRiga::TFRiga(Host &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_source(std::make_unique<engine::DataSource>(host.tmp().Documento)),
      m_vatSource(std::make_unique<engine::DataSource>(host.dati().T_IVA))
{
    setObjectName(QStringLiteral("FRiga"));
    setWindowTitle(QStringLiteral("Riga di dettaglio"));
    auto *g = new QGridLayout;
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    addEdit(g, 0, 0, QStringLiteral("Descrizione"), QStringLiteral("DESCRIZION"), Upper);
    // The description spans the whole row, columns 1 to 5.
    g->addWidget(Edit(QStringLiteral("DESCRIZION")), 0, 1, 1, 5);
    addEdit(g, 1, 0, QStringLiteral("U.M."), QStringLiteral("UM"), Upper);
    addEdit(g, 1, 3, QStringLiteral("N. PZ."), QStringLiteral("NPEZZI"), Decimal);
    addEdit(g, 2, 0, QStringLiteral("Prezzo"), QStringLiteral("PREZZO"), Amount);
    addEdit(g, 2, 3, QStringLiteral("Quantità"), QStringLiteral("QTA"), Decimal);
    QtaUp = new QToolButton(this);
    QtaUp->setObjectName(QStringLiteral("QtaUp"));
    QtaUp->setArrowType(Qt::UpArrow);
    QtaDown = new QToolButton(this);
    QtaDown->setObjectName(QStringLiteral("QtaDown"));
    QtaDown->setArrowType(Qt::DownArrow);
    auto *spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(QtaUp);
    spin->addWidget(QtaDown);
    // The arrow pair sits in column 5, right of the quantity edit.
    g->addLayout(spin, 2, 5);
    connect(QtaUp, &QToolButton::clicked, this, [this] { StepQuantityClick(true); });
    connect(QtaDown, &QToolButton::clicked, this, [this] { StepQuantityClick(false); });
    addEdit(g, 3, 0, QStringLiteral("% Ricarico"), QStringLiteral("RICARICO"), Decimal);
    addEdit(g, 3, 3, QStringLiteral("% Sconto"), QStringLiteral("SCONTO1"), Decimal);
    ComboIva = new ui::DBLookupCombo(this);
    ComboIva->setObjectName(QStringLiteral("ComboIva"));
    ComboIva->setUserInteraction(m_host.ui());
    ComboIva->setListSource(m_vatSource.get());
    ComboIva->setKeyField(QStringLiteral("CODICEIVA"));
    // Each code with its short description.
    ComboIva->setListField(QStringLiteral("CODICEIVA;DESCBREVE"));
    ComboIva->setDataSource(m_source.get());
    ComboIva->setDataField(QStringLiteral("IVA"));
    g->addWidget(new QLabel(QStringLiteral("% Iva"), this), 4, 0);
    g->addWidget(ComboIva, 4, 1);
    CheckFix = new ui::DBCheckBox(QStringLiteral("Prezzo fisso"), this);
    CheckFix->setObjectName(QStringLiteral("CheckFix"));
    g->addWidget(CheckFix, 4, 4);
    addEdit(g, 5, 0, QStringLiteral("Costo unitario"), QStringLiteral("COSTUNI"), Decimal);
    addEdit(g, 5, 3, QStringLiteral("RAEE"), QStringLiteral("RAEE"), Decimal);
    addEdit(g, 6, 0, QStringLiteral("Codice commessa"), QStringLiteral("CCOMMESSA"), Upper);
    auto *jobButton = new QPushButton(QStringLiteral("..."), this);
    jobButton->setObjectName(QStringLiteral("BtnCommessa"));
    // With auto-default off, focusing a lookup button does not take the default role from OK.
    jobButton->setAutoDefault(false);
    jobButton->setFixedWidth(28);
    g->addWidget(jobButton, 6, 2);
    connect(jobButton, &QPushButton::clicked, this, &TFRiga::CommessaLookup);
    addEdit(g, 6, 3, QStringLiteral("Contropartita contabile"), QStringLiteral("CSP"), Upper);
    shell::TakeChartAccounts(Edit(QStringLiteral("CSP")), m_host.dati());
    BtnConto = new QPushButton(QStringLiteral("..."), this);
    BtnConto->setObjectName(QStringLiteral("BtnConto"));
    BtnConto->setAutoDefault(false);
    BtnConto->setFixedWidth(28);
    g->addWidget(BtnConto, 6, 5);
    connect(BtnConto, &QPushButton::clicked, this, &TFRiga::ContoLookup);
    addEdit(g, 7, 0, QStringLiteral("Note"), QStringLiteral("NOTE"), Plain);
    g->addWidget(Edit(QStringLiteral("NOTE")), 7, 1, 1, 5);
    CheckNoPrint = new ui::DBCheckBox(QStringLiteral("Non stampare"), this);
    CheckNoPrint->setObjectName(QStringLiteral("CheckNoPrint"));
    CheckNoCalc = new ui::DBCheckBox(QStringLiteral("Non calcolare"), this);
    CheckNoCalc->setObjectName(QStringLiteral("CheckNoCalc"));
    g->addWidget(CheckNoPrint, 8, 1);
    g->addWidget(CheckNoCalc, 8, 4);
    // The three check boxes share the user interaction and the line source, each bound to its own
    // field.
    const std::pair<ui::DBCheckBox *, const char *> boxes[] = {{CheckFix, "FIX"}, {CheckNoPrint, "NOPRINT"}, {CheckNoCalc, "NOCALC"}};
    for (const auto &[box, field] : boxes) {
        box->setUserInteraction(m_host.ui());
        box->setDataSource(m_source.get());
        box->setDataField(QLatin1String(field));
    }
    // These six show computed values and are read-only through addEdit's Shown kind.
    addEdit(g, 9, 0, QStringLiteral("Ricarico gen: "), QStringLiteral("RICEXT"), Shown);
    addEdit(g, 9, 3, QStringLiteral("Sconto gen:"), QStringLiteral("SCOEXT"), Shown);
    addEdit(g, 10, 0, QStringLiteral("Ricavo totale"), QStringLiteral("PREZZO2"), Shown);
    addEdit(g, 10, 3, QStringLiteral("Costo totale"), QStringLiteral("COSTTOT"), Shown);
    addEdit(g, 11, 0, QStringLiteral("Utile / Perdita"), QStringLiteral("UTILE"), Shown);
    addEdit(g, 11, 3, QStringLiteral("%"), QStringLiteral("UTILEPERC"), Shown);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // OK is the default button, so Enter in an edit confirms the line.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("&Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFRiga::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFRiga::reject);
    // Applies the default length of 50 and sizes the description edit to it.
    setMaxDescription(50);
    resize(620, 380);
}

TFRiga::~TFRiga()
{
    // The controls let go of the working lines before the sources go.
    for (ui::DBEdit *e : std::as_const(m_edits))
        e->setDataSource(nullptr);
    ComboIva->setDataSource(nullptr);
    ComboIva->setListSource(nullptr);
    for (ui::DBCheckBox *b : {CheckFix, CheckNoPrint, CheckNoCalc})
        b->setDataSource(nullptr);
}

// Creates the edit of the given kind, binds it to the line's field, and places its label at the
// given column with the edit just right of it. Shown and Plain both become a plain DBEdit; Shown
// is also read-only and right-aligned. The edit is registered under the upper-case field name,
// which Edit() uses as well, so lookups ignore case; a second edit on the same field would replace
// the first in m_edits.
ui::DBEdit *TFRiga::addEdit(QGridLayout *grid, int row, int column, const QString &label, const QString &field, int kind)
{
    ui::DBEdit *edit = nullptr;
    switch (kind) {
    case Upper: edit = new ui::DBUpperEdit(this); break;
    case Decimal: edit = new ui::DBDecimalEdit(this); break;
    case Amount: edit = new ui::DBAmountEdit(this); break;
    default: edit = new ui::DBEdit(this); break;
    }
    edit->setObjectName(QStringLiteral("Edit") + field);
    edit->setUserInteraction(m_host.ui());
    edit->setDataSource(m_source.get());
    edit->setDataField(field);
    if (kind == Shown) {
        edit->keepReadOnly();
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    auto *l = new QLabel(label, this);
    l->setBuddy(edit);
    grid->addWidget(l, row, column);
    grid->addWidget(edit, row, column + 1);
    m_edits.insert(field.toUpper(), edit);
    return edit;
}

void TFRiga::setMaxDescription(int length)
{
    ui::DBEdit *edit = Edit(QStringLiteral("DESCRIZION"));
    // A length of zero or less falls back to 50.
    const int characters = length > 0 ? length : 50;
    edit->setMaxLength(characters);
    // Wide enough to show the whole description in capitals, as it is typed,
    // within a small screen.
    const int shown = edit->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('M')));
    // The width is that many capital Ms plus 16 pixels, capped at 1100: at 12 pixels per M, 50
    // characters ask for 616.
    edit->setMinimumWidth(std::min(shown + 16, 1100));
}

void TFRiga::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show the program requests, not one from the window system, and only the first,
    // because m_shown is never cleared. So the defaults and the pricing snapshot are taken once
    // per dialog object.
    if (!event->spontaneous() && !m_shown)
        FormShow();
}

void TFRiga::FormShow()
{
    m_shown = true;
    engine::Table &line = *m_host.tmp().Documento;
    // The VAT combo lists from T_IVA, so that table is opened before the list is reloaded.
    if (!m_host.dati().T_IVA->isActive())
        ui::runUserAction(m_host.ui(), [this] { m_host.dati().T_IVA->open(); });
    ComboIva->reloadList();
    // Read before anything is written here, so the new-line flag and the snapshot reflect the line
    // as the caller left it.
    m_newLine = line.state() == engine::Dataset::State::Insert;
    m_pricingBefore = pricingValues();
    // A new line takes the session's default VAT code when one is set; an existing line starts
    // with focus on the quantity.
    if (line.state() == engine::Dataset::State::Insert) {
        const QString vat = m_host.main.session().cIvaDefault();
        if (!vat.trimmed().isEmpty())
            ui::runUserAction(m_host.ui(), [&] { line.fieldByName(QStringLiteral("IVA")).setValue(vat); });
    } else {
        Edit(QStringLiteral("QTA"))->setFocus();
    }
    const QString source = line.fieldByName(QStringLiteral("CODARTF")).asString().trimmed();
    // The title names the line's article source code when it has one.
    setWindowTitle(source.isEmpty() ? QStringLiteral("Riga di dettaglio")
                                    : QStringLiteral("Riga di dettaglio : ") + source);
    engine::Table &header = *m_host.dati().DocT00;
    // A job code on the document header locks the line's job code. The hook keeps the edit
    // read-only whatever read-only state its link reports later.
    const bool headerJob = header.isActive() && header.findField(QStringLiteral("CCOMMESSA"))
        && !header.fieldByName(QStringLiteral("CCOMMESSA")).asString().trimmed().isEmpty();
    ui::DBEdit *job = Edit(QStringLiteral("CCOMMESSA"));
    job->link().onReadOnlyChanged = [job, headerJob](bool readOnly) { job->setReadOnly(readOnly || headerJob); };
    job->setReadOnly(headerJob);
}

void TFRiga::StepQuantityClick(bool up)
{
    ui::DBEdit *qta = Edit(QStringLiteral("QTA"));
    // What was typed is read first, as leaving the field reads it: a text
    // that is no number is refused there, naming the field, and stays.
    if (!qta->link().writePending() || !qta->field())
        return;
    const engine::Field &quantity = *qta->field();
    // A blank quantity counts as 0, so the first up click gives 1.
    const double value = quantity.isNull() ? 0 : quantity.asFloat();
    const std::optional<qint64> stepped = StepQuantity(value, up);
    if (!stepped) {
        const QString name = ui::fieldCaption(qta);
        // The message names the field and says whether the value has a fraction or lies beyond the
        // range bounded by kLargestSteppedQuantity.
        ui::showError(m_host.ui(),
                      value != std::floor(value)
                          ? QStringLiteral("«%1»: «%2» non è un numero intero.").arg(name, qta->text().trimmed())
                          : QStringLiteral("«%1»: %2 è fuori dall'intervallo ammesso (da -%3 a %3).")
                                .arg(name, QString::number(value, 'f', 0), QString::number(kLargestSteppedQuantity)));
        return;
    }
    qta->link().writeValue(double(*stepped));
}

void TFRiga::BitBtn1Click()
{
    engine::Table &line = *m_host.tmp().Documento;
    // Focus moves to OK first so the focused edit is left before anything is read.
    BitBtn1->setFocus();
    // All of this runs as one user action. A pending edit that cannot be written aborts the whole
    // action, so the line is neither repriced nor posted.
    const bool done = ui::runUserAction(m_host.ui(), [&] {
        for (ui::DBEdit *e : std::as_const(m_edits))
            if (!e->link().writePending())
                engine::Abort();
        if (!line.isEditing())
            line.edit();
        const auto f = [&](const char *name) -> engine::Field & { return line.fieldByName(QLatin1String(name)); };
        // A line with no article code gets its kind in LISTEST, LISTINO and CODARTF, chosen from
        // the quantity as KindOfLineWithoutArticle rounds it.
        if (f("CODART").asString().trimmed().isEmpty()) {
            const QString kind = KindOfLineWithoutArticle(f("QTA").asFloat());
            f("LISTEST").setValue(kind);
            f("LISTINO").setValue(kind);
            f("CODARTF").setValue(kind);
        }
        // A note, a description or an account leaves the price as stored; a
        // changed quantity, price or discount prices the line as the
        // document's calculation does.
        if (m_newLine || pricingValues() != m_pricingBefore)
            ComputeLineTotals(m_host, line);
        line.post();
    });
    if (!done)
        return; // the line stays in the editor as typed
    // Whether the document is still calculated the working copy says, by
    // what the calculation reads of the line.
    core::DocumentSession &session = m_host.session();
    // Reached only after a successful post.
    session.SetModificato(true);
    // A warehouse line checks the article's stock for its quantity, and only when the session's
    // understock alert is on.
    if (m_host.main.session().cAlertSottoScorta()
        && line.fieldByName(QStringLiteral("LISTINO")).asString() == QLatin1String("Magazzino"))
        m_host.tmp().CheckLineStock(line.fieldByName(QStringLiteral("CODART")).asString(),
                                    line.fieldByName(QStringLiteral("QTA")).asFloat());
    accept();
}

// Reads the pricing fields the table has, in a fixed order. A field the table lacks is skipped
// both in the snapshot and in the later read, so the two lists stay comparable by position.
QVariantList TFRiga::pricingValues() const
{
    const engine::Table &line = *m_host.tmp().Documento;
    QVariantList values;
    for (const char *name : {"PREZZO", "QTA", "SCONTO1", "RICARICO", "NPEZZI", "FIX", "CODART", "LISTINO"})
        if (const engine::Field *f = line.findField(QLatin1String(name)))
            values << f->value();
    return values;
}

void TFRiga::reject()
{
    // Drops whatever was written to the line but not posted, then closes the dialog; Escape
    // reaches this too.
    engine::Table &line = *m_host.tmp().Documento;
    if (line.isEditing())
        ui::runUserAction(m_host.ui(), [&] { line.cancel(); });
    QDialog::reject();
}

void TFRiga::CommessaLookup()
{
    // Acts only under IsLombreto and while the job code is editable, which it is not when the
    // header carries a job.
    if (!m_host.dati().IsLombreto() || Edit(QStringLiteral("CCOMMESSA"))->isReadOnly())
        return;
    // The lookup starts on the text in the edit. An empty result leaves the line untouched;
    // otherwise the first result value goes to CCOMMESSA, with the line put in edit state if
    // needed.
    const auto v = shell::RunLookup(JobLookup(m_host, Edit(QStringLiteral("CCOMMESSA"))->text()), m_host.ui(), this,
                                    m_host.runModal, &m_host.dati());
    if (!v)
        return;
    ui::runUserAction(m_host.ui(), [&] {
        engine::Table &line = *m_host.tmp().Documento;
        if (!line.isEditing())
            line.edit();
        line.fieldByName(QStringLiteral("CCOMMESSA")).setValue(v->value(0));
    });
    Edit(QStringLiteral("CCOMMESSA"))->setFocus();
}

void TFRiga::ContoLookup()
{
    ui::DBEdit *csp = Edit(QStringLiteral("CSP"));
    // Needs IsSemprulo, a picker from the host and an editable field.
    if (!m_host.dati().IsSemprulo() || !m_host.pickAccount || csp->isReadOnly())
        return;
    // The picker starts on what the line holds, a key typed and not yet written included.
    const std::optional<QString> account = m_host.pickAccount(csp->text(), this);
    if (!account)
        return;
    // The chosen account is written straight into the line's CSP field, in edit state.
    ui::runUserAction(m_host.ui(), [&] {
        engine::Table &line = *m_host.tmp().Documento;
        if (!line.isEditing())
            line.edit();
        line.fieldByName(QStringLiteral("CSP")).setValue(*account);
    });
    csp->setFocus();
}

} // namespace documents
