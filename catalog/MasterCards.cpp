/*
 * Concrete cards for payment terms, banks, customer discounts, agents and price-list types, each a
 * MasterCard over one of the data module's datasets with its rows described in the constructor.
 * Two cards add controls that CardField cannot describe: TFScPag00 a lookup combo over the VAT
 * codes table, which it opens only while shown if it was closed, and TFScListini an unbound combo
 * whose position it copies to and from TIPOPRZ itself. TFScSco00 works either on the shared Sco00
 * or on a dataset passed in, and fills the customer code of new rows before they are posted.
 */
#include "catalog/MasterCards.h"

#include "catalog/CatalogHost.h"
#include "core/Dati.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "ui/DBLookupCombo.h"
#include "ui/DBSupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QShowEvent>

namespace catalog {

// ---- Payment terms ----------------------------------------------------------------

TFScPag00::TFScPag00(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->Pagamenti, QStringLiteral("FScPag00"), QStringLiteral("Scheda pagamenti"), parent)
{
    // Rows appear in list order; Choice entries only suggest values, since any typed text is
    // accepted.
    addFields({
        {QStringLiteral("Codice pag."), QStringLiteral("CODICE"), FieldKind::Upper},
        {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZION"), FieldKind::Upper},
        {QStringLiteral("Tipo pagamento"), QStringLiteral("TIPO"), FieldKind::Choice,
         {QStringLiteral("RI. BA."), QStringLiteral("RID"), QStringLiteral("CONTANTI"), QStringLiteral("BONIFICO")}},
        {QStringLiteral("Inizio"), QStringLiteral("INIZIO"), FieldKind::Text},
        {QStringLiteral("Periodo"), QStringLiteral("PERIODO"), FieldKind::Text},
        {QStringLiteral("Tipo scadenza"), QStringLiteral("TIPOSCAD"), FieldKind::Choice,
         {QStringLiteral("FINE MESE"), QStringLiteral("DATA FATTURA"), QStringLiteral("DATA DIVERSA")}},
        {QStringLiteral("N. rate"), QStringLiteral("NRATE"), FieldKind::Text},
        {QStringLiteral("% Sc. pag."), QStringLiteral("SCONTO"), FieldKind::Decimal},
        {QStringLiteral("Spese inc."), QStringLiteral("SPESEINC"), FieldKind::Decimal},
    });
    // The VAT code from the list of codes, shown with its short description.
    m_vatSource = std::make_unique<engine::DataSource>(host.dati->T_IVA);
    CodIva = new ui::DBLookupCombo(this);
    CodIva->setObjectName(QStringLiteral("Edit_CODIVA"));
    CodIva->setUserInteraction(host.ui);
    CodIva->setDataSource(dataSource());
    CodIva->setDataField(QStringLiteral("CODIVA"));
    // The chosen VAT code's CODICEIVA is stored in CODIVA, while the list shows code and short
    // description.
    CodIva->setKeyField(QStringLiteral("CODICEIVA"));
    CodIva->setListField(QStringLiteral("CODICEIVA;DESCBREVE"));
    CodIva->setMaxVisibleItems(8);
    // Added between the two addFields calls so the VAT code row comes before the first-instalment
    // row.
    fieldsLayout()->addRow(QStringLiteral("Codice IVA"), CodIva);
    addField({QStringLiteral("1° rata"), QStringLiteral("TEST1RATA"), FieldKind::Choice,
              {QStringLiteral("NORMALE"), QStringLiteral("CON IVA")}});
}

TFScPag00::~TFScPag00() = default;

void TFScPag00::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        engine::Table *vat = host().dati->T_IVA;
        // Remembered so hideEvent closes the VAT table only when this card opened it.
        m_vatWasOpen = vat->isActive();
        if (!m_vatWasOpen)
            ui::runUserAction(host().ui, [vat] { vat->open(); });
        // The list source is attached after the table is open.
        CodIva->setListSource(m_vatSource.get());
    }
    MasterCard::showEvent(event);
}

void TFScPag00::hideEvent(QHideEvent *event)
{
    MasterCard::hideEvent(event);
    // The combo is detached before the table may close.
    CodIva->setListSource(nullptr);
    engine::Table *vat = host().dati->T_IVA;
    // The table stays open if another user had it open or it is being edited.
    if (!m_vatWasOpen && vat->isActive() && !vat->isEditing())
        vat->close();
    // Reset so a second hide without a show never closes a table opened elsewhere.
    m_vatWasOpen = true;
}

// ---- Banks ------------------------------------------------------------------------

TFScBanca::TFScBanca(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->Banca, QStringLiteral("FScBanca"), QStringLiteral("Scheda banca"), parent)
{
    addFields({
        {QStringLiteral("Codice"), QStringLiteral("CODBANCA"), FieldKind::Upper},
        {QStringLiteral("Banca"), QStringLiteral("DESCRIZION"), FieldKind::Upper},
        {QStringLiteral("Agenzia"), QStringLiteral("AGENZIA"), FieldKind::Upper},
        {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), FieldKind::Upper},
        {QStringLiteral("CAP"), QStringLiteral("CAP"), FieldKind::Upper},
        {QStringLiteral("Località"), QStringLiteral("LOCALITA"), FieldKind::Upper},
        {QStringLiteral("Pr."), QStringLiteral("PROVINCIA"), FieldKind::Upper},
        {QStringLiteral("ABI"), QStringLiteral("ABI"), FieldKind::Upper},
        {QStringLiteral("CAB"), QStringLiteral("CAB"), FieldKind::Upper},
        {QStringLiteral("C/C"), QStringLiteral("CC"), FieldKind::Upper},
        {QStringLiteral("Valuta"), QStringLiteral("VALUTA"), FieldKind::Text},
        {QStringLiteral("Fido"), QStringLiteral("FIDO"), FieldKind::Decimal},
        {QStringLiteral("Sottoconto contabile"), QStringLiteral("CSP"), FieldKind::Chooser},
        {QStringLiteral("IBAN"), QStringLiteral("IBAN"), FieldKind::Iban},
    });
    // Called after addFields so CSP's control exists for the chart filter; starting and target
    // field are both CSP, so the picker starts on the current account and writes the choice back.
    setAccountChooser(QStringLiteral("CSP"), QStringLiteral("CSP"), QStringLiteral("CSP"));
}

// ---- Customer discounts -------------------------------------------------------------

TFScSco00::TFScSco00(const CatalogHost &host, QWidget *parent) : TFScSco00(host, host.dati->Sco00, parent) {}

// The dataset is the shared Sco00 or any other dataset with the same fields.
TFScSco00::TFScSco00(const CatalogHost &host, engine::Dataset *rows, QWidget *parent)
    : MasterCard(host, rows, QStringLiteral("FScSco00"), QStringLiteral("Scheda sconto cliente"), parent)
{
    addFields({
        {QStringLiteral("Sigla fornitore"), QStringLiteral("SIGF"), FieldKind::Upper},
        {QStringLiteral("Famiglia"), QStringLiteral("FAMIGLIA"), FieldKind::Upper},
        {QStringLiteral("% Sc. 1"), QStringLiteral("SCONTO1"), FieldKind::Decimal},
        {QStringLiteral("% Sc. 2"), QStringLiteral("SCONTO2"), FieldKind::Decimal},
        {QStringLiteral("% Sc. 3"), QStringLiteral("SCONTO3"), FieldKind::Decimal},
        {QStringLiteral("% Ricarico"), QStringLiteral("RICARICO"), FieldKind::Decimal},
        {QStringLiteral("Valido fino a ..."), QStringLiteral("DATA"), FieldKind::Date},
    });
}

void TFScSco00::beforePost()
{
    MasterCard::beforePost();
    engine::Field &customer = dataset()->fieldByName(QStringLiteral("CODCLI"));
    // CODCLI is not on the card; a new row with a blank customer code gets the data module's
    // current customer, while edited rows keep theirs. Nothing is filled when a rule throws first.
    if (dataset()->state() == engine::Dataset::State::Insert && customer.asString().trimmed().isEmpty())
        customer.setValue(host().dati->CodCli());
}

// ---- Agents -------------------------------------------------------------------------

TFScAgenti::TFScAgenti(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->Agenti, QStringLiteral("FScAgenti"), QStringLiteral("Scheda agente"), parent)
{
    // PIVA and CFISCALE get the tax-number warning when left.
    addFields({
        {QStringLiteral("Codice"), QStringLiteral("CODAGENTE"), FieldKind::Upper},
        {QStringLiteral("Nome"), QStringLiteral("NOME"), FieldKind::Upper},
        {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), FieldKind::Upper},
        {QStringLiteral("Città"), QStringLiteral("LOCALITA"), FieldKind::Upper},
        {QStringLiteral("CAP"), QStringLiteral("CAP"), FieldKind::Upper},
        {QStringLiteral("Pr."), QStringLiteral("PROVINCIA"), FieldKind::Upper},
        {QStringLiteral("P. IVA"), QStringLiteral("PIVA"), FieldKind::VatNumber},
        {QStringLiteral("Cod. Fisc."), QStringLiteral("CFISCALE"), FieldKind::FiscalCode},
        {QStringLiteral("Telefono"), QStringLiteral("TELEFONO"), FieldKind::Upper},
        {QStringLiteral("FAX"), QStringLiteral("FAX"), FieldKind::Upper},
        {QStringLiteral("Cellulare"), QStringLiteral("CELLULARE"), FieldKind::Upper},
        {QStringLiteral("% Provv"), QStringLiteral("PROVV"), FieldKind::Decimal},
    });
}

// ---- Price-list types -----------------------------------------------------------------

TFScListini::TFScListini(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->TipoListini, QStringLiteral("FScListini"), QStringLiteral("Scheda listini"), parent)
{
    addFields({
        {QStringLiteral("Listino"), QStringLiteral("LISTINO"), FieldKind::Upper},
        {QStringLiteral("Descrizione"), QStringLiteral("DESCRIZION"), FieldKind::Upper},
    });
    // Not bound: the field holds the index of the choice.
    TipoPrezzo = new QComboBox(this);
    TipoPrezzo->setObjectName(QStringLiteral("Edit_TIPOPRZ"));
    // Editable, so any text may be typed; beforePost turns text that matches no entry into -1.
    TipoPrezzo->setEditable(true);
    // Entry positions 0 and 1 are the values TIPOPRZ stores.
    TipoPrezzo->addItems({QStringLiteral("0) Acquisto"), QStringLiteral("1) Vendita")});
    fieldsLayout()->addRow(QStringLiteral("Tipo prezzo"), TipoPrezzo);
    addFields({
        {QStringLiteral("Ric. generale"), QStringLiteral("RICGEN"), FieldKind::Decimal},
        {QStringLiteral("Sc. generale"), QStringLiteral("SCGEN"), FieldKind::Decimal},
        {QStringLiteral("Sconti base"), QStringLiteral("SCBASE"), FieldKind::Check},
        {QStringLiteral("Sconti extra"), QStringLiteral("SCEXTRA"), FieldKind::Check},
        {QStringLiteral("Ricarichi extra"), QStringLiteral("RICEXTRA"), FieldKind::Check},
        {QStringLiteral("Promozioni"), QStringLiteral("PROMOZIONI"), FieldKind::Check},
        {QStringLiteral("Sconti cliente"), QStringLiteral("SCCLIENTE"), FieldKind::Check},
        {QStringLiteral("Precisione"), QStringLiteral("PRECISIONE"), FieldKind::Check},
    });
}

void TFScListini::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) {
        const engine::Field &kind = dataset()->fieldByName(QStringLiteral("TIPOPRZ"));
        // Example: a null field shows entry 0; 1 selects "1) Vendita"; 5 is out of range, so
        // nothing is selected.
        const int index = kind.isNull() ? 0 : kind.asInteger();
        TipoPrezzo->setCurrentIndex(index >= 0 && index < TipoPrezzo->count() ? index : -1);
        if (TipoPrezzo->currentIndex() < 0)
            TipoPrezzo->setEditText(QString());
    }
    MasterCard::showEvent(event);
}

void TFScListini::beforePost()
{
    MasterCard::beforePost();
    // A text that matches no choice leaves no selection: -1 is stored.
    const int index = TipoPrezzo->findText(TipoPrezzo->currentText());
    dataset()->fieldByName(QStringLiteral("TIPOPRZ")).setValue(index);
}

} // namespace catalog
