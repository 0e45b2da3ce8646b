/*
 * Shows the temporary folder's Clip table in an editable grid and prints it as a materials note
 * grouped by LISTEST. On first show, FormShow fills Clip from tmp.Documento through MergeIntoClip,
 * sorts it and wires the grid, the navigator and two watches on the clip. FormHide undoes all of
 * that on hide or destruction, and m_shown keeps the two paired. While the dialog is shown, the
 * watches remember PREZZO3 when an edit begins and rewrite PREZZO2 when QTA changes. StampaClick
 * builds a layout from the options with NoteLayout, runs the report engine over Clip and shows the
 * pages in a modal preview.
 */
#include "printing/TFRNotaMateriale.h"

#include "core/Dati.h"
#include "core/WorkingCopy.h"
#include "engine/Dataset.h"
#include "engine/MemTable.h"
#include "reports/ReportBuilder.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/TFPreview.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "ui/FormUtil.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace printing {

using namespace reports;

// The dialog's parent falls back to services.parent when none is given. The defaults are "without
// prices" and "print codes"; each pair of radio buttons is exclusive inside its own group box.
TFRNotaMateriale::TFRNotaMateriale(PrintServices services, QWidget *parent)
    : QDialog(parent ? parent : services.parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("TFRNotaMateriale"));
    setWindowTitle(QStringLiteral("Nota Materiali"));
    Intestazione = new QLineEdit(QStringLiteral("Nota materiali"), this);
    Intestazione->setObjectName(QStringLiteral("Intestazione"));
    auto *prices = new QGroupBox(QStringLiteral("  Prezzi  "), this);
    SenzaPrezzi = new QRadioButton(QStringLiteral("Senza prezzi"), prices);
    SenzaPrezzi->setObjectName(QStringLiteral("SenzaPrezzi"));
    ConPrezzi = new QRadioButton(QStringLiteral("Con prezzi"), prices);
    ConPrezzi->setObjectName(QStringLiteral("ConPrezzi"));
    SenzaPrezzi->setChecked(true);
    auto *pl = new QHBoxLayout(prices);
    pl->addWidget(SenzaPrezzi);
    pl->addWidget(ConPrezzi);
    auto *codes = new QGroupBox(QStringLiteral("  Stampa codice articoli  "), this);
    CodiciSi = new QRadioButton(QStringLiteral("Sì"), codes);
    CodiciSi->setObjectName(QStringLiteral("CodiciSi"));
    CodiciNo = new QRadioButton(QStringLiteral("No"), codes);
    CodiciNo->setObjectName(QStringLiteral("CodiciNo"));
    CodiciSi->setChecked(true);
    auto *cl = new QHBoxLayout(codes);
    cl->addWidget(CodiciSi);
    cl->addWidget(CodiciNo);
    Grid = new ui::DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setUserInteraction(m_services.ui);
    Navigator = new ui::DBNavigator(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Stampa = new QPushButton(QStringLiteral("&Stampa"), this);
    Stampa->setObjectName(QStringLiteral("Stampa"));
    Esci = new QPushButton(QStringLiteral("&Esci"), this);
    Esci->setObjectName(QStringLiteral("Esci"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Intestazione nota materiali"), this));
    top->addWidget(Intestazione, 1);
    auto *options = new QHBoxLayout;
    options->addWidget(prices);
    options->addWidget(codes);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Navigator);
    buttons->addStretch();
    buttons->addWidget(Stampa);
    buttons->addWidget(Esci);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(options);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    connect(Stampa, &QPushButton::clicked, this, &TFRNotaMateriale::StampaClick);
    // Esci only rejects; hiding the dialog then runs hideEvent, and through it FormHide.
    connect(Esci, &QPushButton::clicked, this, &QDialog::reject);
    resize(820, 520);
}

// When the dialog is destroyed while still shown, no hide event has come, so FormHide runs here to
// drop the clip's connections, detach the grid and restore the RIGA sort.
TFRNotaMateriale::~TFRNotaMateriale()
{
    if (m_shown)
        FormHide();
}

// m_shown makes FormShow run once per showing, so repeated show events don't refill the clip or
// connect its watches twice.
void TFRNotaMateriale::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// FormHide runs before the base class handles the hide, while the grid and the clip are still as
// FormShow left them.
void TFRNotaMateriale::hideEvent(QHideEvent *event)
{
    if (m_shown) {
        m_shown = false;
        FormHide();
    }
    QDialog::hideEvent(event);
}

void TFRNotaMateriale::FormShow()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    engine::MemTable &clip = *tmp.Clip;
    if (!clip.isActive())
        clip.open();
    // The clip is emptied before the merge; otherwise rows of an earlier showing would stay and be
    // counted again.
    clip.emptyTable();
    tmp.MergeIntoClip(*tmp.Documento, false);
    // Rows of one supplier list follow each other, ordered by supplier code inside it, so the
    // report's LISTEST group gets them together.
    clip.sortOn(QStringLiteral("LISTEST;CODARTF"));
    clip.first();
    // A missing PREZZO3 field is skipped. With DueDecimali set, the unit price shows four
    // decimals, otherwise two.
    if (engine::Field *f = clip.findField(QStringLiteral("PREZZO3")))
        f->setDisplayFormat(m_services.flag("DueDecimali") ? QStringLiteral("#,##0.0000")
                                                           : QStringLiteral("#,##0.00"));
    m_source = new engine::DataSource(&clip, this);
    Grid->setDataSource(m_source);
    Grid->setColumns({QStringLiteral("LISTEST"), QStringLiteral("CODFORN"), QStringLiteral("DESCRIZION"),
                      QStringLiteral("UM"), QStringLiteral("QTA"), QStringLiteral("PREZZO3")},
                     {QStringLiteral("Fornitore"), QStringLiteral("Cod. Forn."), QStringLiteral("Descrizione"),
                      QStringLiteral("U.M."), QStringLiteral("Q.tà"), QStringLiteral("Prz unitario")});
    Navigator->setDataSource(m_source);
    // An edit has begun when the clip is editing and not yet modified; the unit price read at that
    // moment is the one keepUnitPrice multiplies. Each connection goes into m_clipWatch so
    // FormHide can drop it.
    m_clipWatch << connect(&clip, &engine::Dataset::stateChanged, this, [this, &clip] {
        if (clip.isEditing() && !clip.isModified())
            m_unitPrice = clip.fieldByName(QStringLiteral("PREZZO3")).asFloat();
    });
    m_clipWatch << connect(&clip, &engine::Dataset::recordChanged, this, &TFRNotaMateriale::keepUnitPrice);
    ui::FitFormHeight(this);
}

// Only a change of QTA while the clip is editing counts; the field is matched by address, so a
// negative index, another field or a clip without QTA does nothing. Writing PREZZO2 fires
// recordChanged again, but for a field other than QTA, so it stops here. Example: QTA set to 3
// with m_unitPrice 2.50 passes 7.50 to ConvertAmount.
void TFRNotaMateriale::keepUnitPrice(int field)
{
    engine::MemTable &clip = *m_services.tmp->Clip;
    const engine::Field *qta = clip.findField(QStringLiteral("QTA"));
    if (!clip.isEditing() || !qta || field < 0 || &clip.field(field) != qta)
        return;
    // The amount of the quantity at the line's own unit price, rounded as a
    // line amount of the document's currency.
    QString currency;
    // The currency comes from DocT00's VALUTA only when that table is open and has a row; a blank
    // value falls back to EUR.
    if (m_services.dati && m_services.dati->DocT00->isActive() && !m_services.dati->DocT00->isEmpty())
        currency = m_services.dati->DocT00->fieldByName(QStringLiteral("VALUTA")).asString().trimmed();
    if (currency.isEmpty())
        currency = QStringLiteral("EUR");
    clip.fieldByName(QStringLiteral("PREZZO2"))
        .setValue(m_services.tmp->ConvertAmount(currency, currency, qta->asFloat() * m_unitPrice, QStringLiteral("V"), 1));
}

// The watches are dropped first so that closing the clip does not call them. Grid and navigator
// are detached before the close, and checkBrowseMode ends any edit still open in the grid. The
// RIGA sort undoes FormShow's LISTEST;CODARTF sort.
void TFRNotaMateriale::FormHide()
{
    for (const QMetaObject::Connection &c : std::as_const(m_clipWatch))
        disconnect(c);
    m_clipWatch.clear();
    Grid->setDataSource(nullptr);
    Navigator->setDataSource(nullptr);
    if (m_services.tmp->Clip->isActive()) {
        m_services.tmp->Clip->checkBrowseMode();
        m_services.tmp->Clip->close();
    }
    m_services.tmp->Clip->sortOn(QStringLiteral("RIGA"));
}

// The page is A4 with 10 mm side margins, so columns run from 0 to 190 mm: code 0–32, description
// 33–113, U.M. 114–124, quantity 125–143, unit price 144–166 and total 167–190. Leaving out codes
// or prices leaves their columns blank; the other columns keep their place.
ReportLayout TFRNotaMateriale::NoteLayout(const QString &heading, bool withPrices, bool withCodes, bool fourDecimals)
{
    const QString money = QStringLiteral("#,0.00;-#,0.00");
    ReportBuilder b(heading);
    b.page({210, 297}).margins(10, 10, 10, 12);
    b.group(QStringLiteral("LISTEST"), QStringLiteral("LISTEST"), true, true);
    b.band(BandType::PageHeader, 14).font(16, true).label(heading, {90, 0, 100, 10}, Qt::AlignRight).name(
        QStringLiteral("Titolo"));
    b.band(BandType::GroupHeader, 16, QStringLiteral("LISTEST"))
        .font(11, true)
        .label(QStringLiteral("Fornitore : "), {0, 0, 25, 7})
        .field(QStringLiteral("LISTEST"), {25, 0, 120, 7})
        .font(9, true);
    if (withCodes)
        b.label(QStringLiteral("Codice fornitore"), {0, 9, 32, 5});
    b.label(QStringLiteral("Descrizione"), {33, 9, 80, 5})
        .label(QStringLiteral("U.M."), {114, 9, 10, 5})
        .label(QStringLiteral("Quant."), {125, 9, 18, 5}, Qt::AlignRight);
    if (withPrices)
        b.label(QStringLiteral("Prezzo unit."), {144, 9, 22, 5}, Qt::AlignRight)
            .label(QStringLiteral("Prezzo totale"), {167, 9, 23, 5}, Qt::AlignRight);
    b.line({0, 15, 190, 0}, 0.3);
    b.band(BandType::Detail, 5).font(9);
    if (withCodes)
        b.field(QStringLiteral("CODFORN"), {0, 0, 32, 5});
    b.field(QStringLiteral("DESCRIZION"), {33, 0, 80, 5})
        .field(QStringLiteral("UM"), {114, 0, 10, 5})
        .field(QStringLiteral("QTA"), {125, 0, 18, 5}, money, Qt::AlignRight);
    if (withPrices)
        b.field(QStringLiteral("PREZZO3"), {144, 0, 22, 5},
                fourDecimals ? QStringLiteral("#,0.0000;-#,0.0000") : money, Qt::AlignRight)
            .field(QStringLiteral("PREZZO2"), {167, 0, 23, 5}, money, Qt::AlignRight);
    // With prices, the supplier footer is 9 mm tall to hold a rule and the supplier's sum of
    // PREZZO2; without them it is a 2 mm gap.
    b.band(BandType::GroupFooter, withPrices ? 9 : 2, QStringLiteral("LISTEST"));
    if (withPrices)
        b.line({140, 1, 50, 0}, 0.3)
            .font(9, true)
            .label(QStringLiteral("Totale fornitore"), {110, 2, 50, 6})
            .sum(QStringLiteral("PREZZO2"), {160, 2, 30, 6}, money, Qt::AlignRight)
            .name(QStringLiteral("TotaleFornitore"));
    b.band(BandType::PageFooter, 8)
        .font(9)
        .label(QStringLiteral("Pagina"), {160, 2, 15, 5}, Qt::AlignRight)
        .system(SystemVar::PageNumber, {176, 2, 14, 5})
        .name(QStringLiteral("Pagina"));
    return b.layout();
}

// checkBrowseMode ends an edit still open in the grid, so the typed value is printed. The engine
// walks the clip from its first row; controls are off during the build so the grid does not follow
// each move, and the clip is put back on its first row before they come back on.
void TFRNotaMateriale::StampaClick()
{
    core::TDatiTmp &tmp = *m_services.tmp;
    engine::MemTable &clip = *tmp.Clip;
    clip.checkBrowseMode();
    clip.first();
    const ReportLayout layout = NoteLayout(Intestazione->text(), ConPrezzi->isChecked(), CodiciSi->isChecked(),
                                           m_services.flag("DueDecimali"));
    ReportData data;
    data.add(std::make_unique<DatasetSource>(QStringLiteral("Tabella"), clip), true);
    clip.disableControls();
    PageModel model = ReportEngine::build(layout, data);
    clip.first();
    clip.enableControls();
    TFPreview preview(std::move(model), *m_services.dialogs, m_services.ui, this);
    preview.setJobName(QStringLiteral("Stampa : ") + Intestazione->text());
    m_services.dialogs->runModal(preview);
}

} // namespace printing
