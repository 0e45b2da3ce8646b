/*
 * Shows and edits one CLI00 row, a customer or a supplier, as a card. The constructor lays out two
 * columns of bound fields, an unbound payment-code edit, the kind radio buttons and the discount
 * button. Each show the program asks for fills the unbound widgets from the row and loads the
 * customer's discounts from sco00.dbf into a HeldRows buffer keyed on CODCLI. The lookups write
 * what was chosen into the row through copyResults. OK writes the held discounts, the payment code
 * and the row in one transaction, and a hide the program asks for empties the buffer.
 */
#include "catalog/TFDClienti.h"

#include "catalog/CatalogHost.h"
#include "catalog/HeldRows.h"
#include "catalog/Cards.h"
#include "catalog/MasterCards.h"
#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "shell/ListFilter.h"
#include "shell/TFListaTab.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>

namespace catalog {

TFDClienti::TFDClienti(const CatalogHost &host, QWidget *parent)
    : MasterCard(host, host.dati->Cli00, QStringLiteral("FDClienti"), QStringLiteral("Dettaglio cliente / fornitore"),
                 parent)
{
    // Two columns of equal stretch share one row of the card's form. Each addFields call below
    // fills one column, chosen by the layout passed to it.
    auto *columns = new QHBoxLayout;
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);
    fieldsLayout()->addRow(columns);

    // RAGIONE2 has an empty label, so it sits as a second name line under "Rag. sociale" in the
    // left column.
    addFields({
        {QStringLiteral("Rag. sociale"), QStringLiteral("RAGIONE"), FieldKind::Upper},
        {QString(), QStringLiteral("RAGIONE2"), FieldKind::Upper},
        {QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), FieldKind::Upper},
        {QStringLiteral("CAP"), QStringLiteral("CAP"), FieldKind::Upper},
        {QStringLiteral("Città"), QStringLiteral("CITTA"), FieldKind::Upper},
        {QStringLiteral("Prov."), QStringLiteral("PROVINCIA"), FieldKind::Upper},
        {QStringLiteral("Tel. 1"), QStringLiteral("TEL1"), FieldKind::Upper},
        {QStringLiteral("Tel. 2"), QStringLiteral("TEL2"), FieldKind::Upper},
        {QStringLiteral("Tel. 3"), QStringLiteral("TEL3"), FieldKind::Upper},
        {QStringLiteral("FAX 1"), QStringLiteral("FAX1"), FieldKind::Upper},
        {QStringLiteral("FAX 2"), QStringLiteral("FAX2"), FieldKind::Upper},
        {QStringLiteral("N. Cellulare"), QStringLiteral("NCELL"), FieldKind::Upper},
        {QStringLiteral("P. IVA"), QStringLiteral("PIVA"), FieldKind::VatNumber},
        {QStringLiteral("Cod. fiscale"), QStringLiteral("CF"), FieldKind::FiscalCode},
        {QStringLiteral("E-Mail"), QStringLiteral("EMAIL"), FieldKind::Text},
        {QStringLiteral("Invio documernti per EMAIL"), QStringLiteral("DOCEMAIL"), FieldKind::Check},
    },
              left);

    // The payment code is not bound: OK writes it into COD_PAG.
    ComboEdit1 = new QLineEdit(this);
    ComboEdit1->setObjectName(QStringLiteral("ComboEdit1"));
    // The code holds at most three characters and is upper-cased as typed. beforePost compares its
    // trimmed text with COD_PAG.
    ComboEdit1->setMaxLength(3);
    ui::makeUpperCase(ComboEdit1);
    auto *payButton = new QToolButton(this);
    payButton->setObjectName(QStringLiteral("Chooser_COD_PAG"));
    payButton->setText(QStringLiteral("..."));
    payButton->setFocusPolicy(Qt::NoFocus);
    connect(payButton, &QToolButton::clicked, this, &TFDClienti::ComboEdit1ButtonClick);
    // F2 opens the same payment-terms lookup as the button. As a widget shortcut it fires only
    // while the payment-code edit has focus, so F2 elsewhere on the card is left to other
    // controls.
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), ComboEdit1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, &TFDClienti::ComboEdit1ButtonClick);
    // editingFinished comes on Return or on leaving the edit. ComboEdit1Exit then looks up the
    // typed code and refreshes DESCPAG.
    connect(ComboEdit1, &QLineEdit::editingFinished, this, &TFDClienti::ComboEdit1Exit);
    auto *payRow = new QWidget(this);
    auto *payLine = new QHBoxLayout(payRow);
    payLine->setContentsMargins(0, 0, 0, 0);
    payLine->setSpacing(2);
    payLine->addWidget(ComboEdit1, 1);
    payLine->addWidget(payButton);
    right->addRow(QStringLiteral("Codice pag."), payRow);

    addFields({
        {QStringLiteral("Descrizione pagamento"), QStringLiteral("DESCPAG"), FieldKind::Upper},
        {QStringLiteral("Codice banca"), QStringLiteral("CODBANCA"), FieldKind::Chooser},
        {QStringLiteral("Banca"), QStringLiteral("BANCA"), FieldKind::Upper},
        {QStringLiteral("Agenzia"), QStringLiteral("AGENZIA"), FieldKind::Upper},
        {QStringLiteral("ABI"), QStringLiteral("ABI"), FieldKind::Upper},
        {QStringLiteral("CAB"), QStringLiteral("CAB"), FieldKind::Upper},
        {QStringLiteral("C/C"), QStringLiteral("CC"), FieldKind::Upper},
        {QStringLiteral("IBAN"), QStringLiteral("IBAN"), FieldKind::Iban},
        {QStringLiteral("Codice agente"), QStringLiteral("CODAGE"), FieldKind::Chooser},
        {QStringLiteral("Agente"), QStringLiteral("AGENTE"), FieldKind::Text},
        {QStringLiteral("%Provv."), QStringLiteral("PROVV"), FieldKind::Decimal},
        {QStringLiteral("Sottoconto contabile"), QStringLiteral("CSP"), FieldKind::Chooser},
        {QStringLiteral("Contropartita"), QStringLiteral("CONTO"), FieldKind::Chooser},
        {QStringLiteral("Listino"), QStringLiteral("LISTINO"), FieldKind::Chooser},
    },
              right);
    // The choosers of the bound fields run the lookups below, and each lookup copies its result
    // columns into the row.
    setChooser(QStringLiteral("CODBANCA"), [this] { RxDBComboEdit1ButtonClick(); });
    setChooser(QStringLiteral("CODAGE"), [this] { RxDBComboEdit2ButtonClick(); });
    setChooser(QStringLiteral("LISTINO"), [this] { RxDBComboEdit8ButtonClick(); });
    setAccountChooser(QStringLiteral("CSP"), QStringLiteral("CSP"), QStringLiteral("CSP"));
    // The counter-account's own button fills the counter-account.
    setAccountChooser(QStringLiteral("CONTO"), QStringLiteral("CONTO"), QStringLiteral("CONTO"));

    // " Tipo anagrafica ": "C" customer, "F" supplier.
    auto *kind = new QGroupBox(QStringLiteral(" Tipo anagrafica "), this);
    kind->setObjectName(QStringLiteral("RadioGroup1"));
    RadioCliente = new QRadioButton(QStringLiteral("Cliente"), kind);
    RadioCliente->setObjectName(QStringLiteral("RadioCliente"));
    RadioFornitore = new QRadioButton(QStringLiteral("Fornitore"), kind);
    RadioFornitore->setObjectName(QStringLiteral("RadioFornitore"));
    auto *kindLine = new QHBoxLayout(kind);
    kindLine->addWidget(RadioCliente);
    kindLine->addWidget(RadioFornitore);
    kindLine->addStretch();
    // A click writes TIPO straight into the row. The buttons are set from TIPO only in showEvent,
    // so a TIPO changed by other code is not shown until the next show.
    connect(RadioCliente, &QRadioButton::clicked, this, [this] { setFieldValue(QStringLiteral("TIPO"), QStringLiteral("C")); });
    connect(RadioFornitore, &QRadioButton::clicked, this,
            [this] { setFieldValue(QStringLiteral("TIPO"), QStringLiteral("F")); });
    BitBtn3 = new QPushButton(QStringLiteral("&Tabella sconti cliente / fornitore"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    connect(BitBtn3, &QPushButton::clicked, this, &TFDClienti::BitBtn3Click);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(kind, 1);
    kindRow->addWidget(BitBtn3);
    fieldsLayout()->addRow(kindRow);

    auto *note = addField({QStringLiteral("Note"), QStringLiteral("NOTE"), FieldKind::Memo});
    // Tab is typed into the note instead of moving focus, which lets the note hold tab characters.
    // The vertical scrollbar stays visible even for a short note.
    static_cast<QPlainTextEdit *>(note)->setTabChangesFocus(false);
    static_cast<QPlainTextEdit *>(note)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    note->setMinimumHeight(60);
    resize(860, 560);
}

TFDClienti::~TFDClienti() = default;

// Gives the trimmed text of a field of the card's current row. The code and kind comparisons in
// this class all go through it, so padding in the stored values does not matter.
QString TFDClienti::text(const char *field) const
{
    return dataset()->fieldByName(QString::fromLatin1(field)).asString().trimmed();
}

void TFDClienti::showEvent(QShowEvent *event)
{
    // A spontaneous show, such as one the window system sends when a minimized window is restored,
    // does not reload the card. The payment code and the discounts being edited therefore survive
    // such a show.
    if (!event->spontaneous()) {
        engine::Dataset *ds = dataset();
        // A new row starts as the kind of the list it was made from.
        if (ds->state() == engine::Dataset::State::Insert && text("TIPO").isEmpty())
            ui::runUserAction(host().ui, [ds, this] { ds->fieldByName(QStringLiteral("TIPO")).setValue(DefaultTipo); });
        // The title carries the customer code as stored in the row.
        setWindowTitle(QStringLiteral("Dettaglio cliente / fornitore : ") + text("CODICE"));
        // The discounts as stored, held until the card is kept.
        ui::runUserAction(host().ui, [this] {
            // The buffer is built on the first show and reused after that. Each show reloads it
            // for the current CODICE, so a card reused for another customer lists only that
            // customer's rows.
            if (!m_discounts)
                m_discounts = std::make_unique<HeldRows>(host().dati->database(), QStringLiteral("sco00.dbf"),
                                                         QStringLiteral("CODCLI"), QStringLiteral("CODCLI"));
            m_discounts->load(text("CODICE"));
        });
        // The payment-code edit and the radio buttons are bound to nothing, so they are filled
        // from the row here.
        ComboEdit1->setText(text("COD_PAG"));
        const QString kind = text("TIPO");
        RadioCliente->setChecked(kind == QLatin1String("C"));
        RadioFornitore->setChecked(kind == QLatin1String("F"));
        if (kind != QLatin1String("C") && kind != QLatin1String("F")) {
            // Neither button: the group shows no choice.
            RadioCliente->setAutoExclusive(false);
            // With auto-exclusivity on, Qt does not let the checked button of a group be unchecked
            // directly. It is lifted for the two unchecks and then put back.
            RadioFornitore->setAutoExclusive(false);
            RadioCliente->setChecked(false);
            RadioFornitore->setChecked(false);
            RadioCliente->setAutoExclusive(true);
            RadioFornitore->setAutoExclusive(true);
        }
    }
    // The base show runs after the widgets are filled. Focus is set on the name afterwards, so it
    // is what the user starts typing into.
    MasterCard::showEvent(event);
    if (!event->spontaneous())
        control(QStringLiteral("RAGIONE"))->setFocus();
}

void TFDClienti::hideEvent(QHideEvent *event)
{
    // Only a hide the program asks for empties the held discounts. A minimize keeps them for the
    // same card.
    MasterCard::hideEvent(event);
    // Left or kept, the discounts held go with the card.
    if (!event->spontaneous() && m_discounts)
        ui::runUserAction(host().ui, [this] { m_discounts->clear(); });
}

void TFDClienti::BitBtn1Click()
{
    // The customer and its discounts: all or none. The discounts are written
    // first, so that a customer the post refuses stays on the card as typed.
    engine::Dataset *ds = dataset();
    engine::Database &db = host().dati->database();
    // committing becomes true once the post has gone through and only the commit is left. The
    // failure branch uses it to tell whether a posted row may have been taken back.
    bool committing = false;
    const bool saved = ui::runUserAction(host().ui, [&] {
        engine::Transaction tx(db);
        // beforePost runs inside the transaction, so the payment code is copied into COD_PAG
        // before the post.
        beforePost();
        if (m_discounts)
            m_discounts->write(text("CODICE"));
        // A row that is not being edited is not posted, but its discounts are still written and
        // committed.
        if (ds->isEditing())
            ds->post();
        committing = true;
        tx.commit();
    });
    // runUserAction gives false when the action did not complete. The card then stays open with
    // its widgets as typed.
    if (!saved) {
        // A commit that failed took back the row just posted: it is read again.
        if (committing && !ds->isEditing())
            ui::runUserAction(host().ui, [ds] { ds->refresh(); });
        return;
    }
    QDialog::done(QDialog::Accepted);
}

// COD_PAG is written only when its trimmed value differs from the edit. An unchanged code leaves
// the field untouched, so a field that only differs in padding is not rewritten.
void TFDClienti::beforePost()
{
    MasterCard::beforePost();
    const QString code = ComboEdit1->text().trimmed();
    engine::Field &f = dataset()->fieldByName(QStringLiteral("COD_PAG"));
    if (f.asString().trimmed() != code)
        f.setValue(code);
}

// Writes values[i] into the field named to[i], stopping at the shorter of the two lists. An empty
// name skips that lookup column: at 300, {"", "DESCPAG"} with a result of (code, description)
// drops the code and writes the description. The row is put into edit first, so a lookup alone
// makes the row dirty.
void TFDClienti::copyResults(const QStringList &from, const QStringList &to, const QVariantList &values)
{
    engine::Dataset *ds = dataset();
    ui::runUserAction(host().ui, [&] {
        if (!ds->isEditing())
            ds->edit();
        for (int i = 0; i < to.size() && i < values.size(); ++i)
            if (!to.at(i).isEmpty())
                ds->fieldByName(to.at(i)).setValue(values.at(i));
    });
    Q_UNUSED(from);
}

void TFDClienti::ComboEdit1ButtonClick()
{
    // The lookup starts at the code typed. When it is cancelled v is empty and nothing changes.
    const auto v = RunCardLookup(host(), PaymentTermsLookup(host(), ComboEdit1->text().trimmed()), this);
    if (!v)
        return;
    // The chosen code goes into the unbound edit. It reaches COD_PAG only through beforePost.
    ComboEdit1->setText(v->value(0).toString().trimmed());
    copyResults({}, {QString(), QStringLiteral("DESCPAG")}, *v);
}

void TFDClienti::ComboEdit1Exit()
{
    // A code typed by hand brings its description when the term exists.
    const QString code = ComboEdit1->text().trimmed();
    // An empty code brings no lookup, so clearing the edit leaves DESCPAG as it was.
    if (code.isEmpty())
        return;
    engine::Table *terms = host().dati->Pagamenti;
    QVariant description;
    ui::runUserAction(host().ui, [&] {
        // Pagamenti may be open and being edited elsewhere. In that case its index is not switched
        // and no description is fetched, so that edit is not disturbed.
        const bool wasOpen = terms->isActive();
        if (wasOpen && terms->isEditing())
            return;
        if (!wasOpen)
            terms->open();
        // The index is switched to CODICE just for the key search and then restored. A table
        // opened here is closed again, so Pagamenti is left as it was found.
        const QString index = terms->indexName();
        terms->setIndexName(QStringLiteral("CODICE"));
        if (terms->findKey({code}))
            description = terms->fieldByName(QStringLiteral("DESCRIZION")).value();
        terms->setIndexName(index);
        if (!wasOpen)
            terms->close();
    });
    // DESCPAG is written only when it differs. Leaving the edit with the same code therefore does
    // not put the row into edit through copyResults.
    if (description.isValid() && description.toString().trimmed() != text("DESCPAG"))
        copyResults({}, {QStringLiteral("DESCPAG")}, {description});
}

void TFDClienti::RxDBComboEdit1ButtonClick()
{
    // The lookup starts at the stored bank code. Its result columns go in order into the six bank
    // fields named below.
    const auto v = RunCardLookup(host(), BanksLookup(host(), text("CODBANCA")), this);
    if (v)
        copyResults({}, {QStringLiteral("CODBANCA"), QStringLiteral("BANCA"), QStringLiteral("AGENZIA"), QStringLiteral("ABI"),
                         QStringLiteral("CAB"), QStringLiteral("IBAN")},
                    *v);
}

void TFDClienti::RxDBComboEdit2ButtonClick()
{
    const auto v = RunCardLookup(host(), AgentsLookup(host(), text("CODAGE")), this);
    if (v)
        copyResults({}, {QStringLiteral("CODAGE"), QStringLiteral("AGENTE"), QStringLiteral("PROVV")}, *v);
}

void TFDClienti::RxDBComboEdit8ButtonClick()
{
    const auto v = RunCardLookup(host(), PriceListTypesLookup(host(), text("LISTINO")), this);
    if (v)
        copyResults({}, {QStringLiteral("LISTINO")}, *v);
    // Focus returns to the price-list field whether or not a type was chosen.
    control(QStringLiteral("LISTINO"))->setFocus();
}

void TFDClienti::BitBtn3Click()
{
    const QString code = text("CODICE");
    core::TDati &dati = *host().dati;
    // Without a buffer there are no held discounts to list, so the button does nothing. The buffer
    // exists only after the card has been shown once.
    if (!m_discounts)
        return;
    // The list works on the discounts the card holds.
    TFScSco00 card(host(), m_discounts->table());
    shell::TFListaTab list(host().ui, this);
    list.ListCaption = QStringLiteral("Tabella sconti e ricarichi cliente / fornitore");
    list.Table = m_discounts->table();
    list.KeepTableOpen = true;
    list.KeyIndexName = QStringLiteral("CODCLI");
    list.ColumnFields = {QStringLiteral("SIGF"),    QStringLiteral("FAMIGLIA"), QStringLiteral("SCONTO1"),
                         QStringLiteral("SCONTO2"), QStringLiteral("SCONTO3"),  QStringLiteral("RICARICO"),
                         QStringLiteral("DATA")};
    list.ColumnTitles = {QStringLiteral("Sigla fornitore"), QStringLiteral("Famiglia"),   QStringLiteral("% sc. 1"),
                         QStringLiteral("% sc. 2"),         QStringLiteral("% sc. 3"),    QStringLiteral("% ricarico"),
                         QStringLiteral("Fino a...")};
    list.DetailForm = &card;
    list.ReportName = QStringLiteral("Sconti");
    // The report reads the stored discounts, as it reads every table by its name.
    if (host().reportWizard)
        list.ReportWizard = [this, &dati](engine::Table &, const QString &name) { host().reportWizard(*dati.Sco00, name); };
    list.AskCodeOnInsert = false;
    list.Dati = &dati;
    if (host().runModal)
        list.RunModal = host().runModal;
    // Only this customer's rows; new ones take its code.
    dati.setCodCli(code);
    list.FilterText = shell::ListFilter::equals(QStringLiteral("CODCLI"), code);
    host().run(list);
    // host().run returns when the list is done. The list is hidden before it goes out of scope
    // with this method.
    list.hide();
}

} // namespace catalog
