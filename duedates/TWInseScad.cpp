/*
 * Builds the dialog for one due date, fills it on every application show, and on "Registra" checks
 * and collects its values into Values. FormShow starts either from defaults overlaid with the
 * caller's presets (when EditKey is empty) or from the stored due date; setRow puts the row into
 * the widgets and keeps it as m_base. RxDBComboEdit1Exit looks up the customer's name and bank
 * when the code field is left, and m_customerTaken records the code last handled so each code is
 * looked up once. BRegistraClick runs that lookup again and then takeTypedCodes checks every
 * changed code against its list. Values is then built from m_base, and the optional confirm
 * callback can still keep the dialog open.
 */
#include "duedates/TWInseScad.h"

#include "duedates/TDMTabelleScad.h"
#include "core/ListedCode.h"
#include "engine/Database.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "ui/FieldCaption.h"
#include "ui/FormUtil.h"
#include "ui/DateEdit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace duedates {

namespace {

// Uppercases the text as it is typed and keeps the cursor where it was. textEdited comes only from
// the person's edits, so the handler's own setText does not trigger it again.
QLineEdit *upperEdit(QWidget *parent, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    return e;
}

// Read-only and disabled: these fields are filled only by lookups, never typed.
QLineEdit *greyEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

// The code of `table` that a typed code names (core::ListedCode); none when
// the table has none.
std::optional<QString> listedIn(engine::Database &db, const QString &table, const QString &field, const QString &typed)
{
    // A code present exactly (after trimming) is returned trimmed. Otherwise every row's value of
    // the field is collected, and core::ListedCode decides which one, if any, the typed text
    // names.
    TableRows rows(db, table);
    if (rows.first(field + QStringLiteral(" = ?"), rows.keyParams(field, typed.trimmed())))
        return typed.trimmed();
    QStringList keys;
    for (const Row &r : rows.select({}, {}, field))
        keys << r.value(field).toString();
    return core::ListedCode(keys, typed);
}

// Button ids follow the order of the captions: for example, Attiva gets 0 and Passiva gets 1.
// setRow and BRegistraClick translate codes through these ids.
QButtonGroup *radioGroup(QWidget *parent, QGroupBox *box, const QStringList &captions)
{
    auto *group = new QButtonGroup(parent);
    auto *layout = new QHBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], box);
        group->addButton(b, i);
        layout->addWidget(b);
    }
    return group;
}

} // namespace

TWInseScad::TWInseScad(TDMTabelleScad &store, PickerContext context, QWidget *parent)
    : QDialog(parent), m_store(store), m_context(std::move(context))
{
    setObjectName(QStringLiteral("TWInseScad"));
    setWindowTitle(QStringLiteral("Inserimento/Modifica scadenza"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *grid = new QGridLayout(this);
    int row = 0;

    auto *data = new QLabel(QStringLiteral("Data scadenza"), this);
    grid->addWidget(data, row, 0);
    EditData = new ui::DateEdit(this, m_context.ui);
    data->setBuddy(EditData);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditData->setCalendarPopup(true);
    grid->addWidget(EditData, row, 1);
    auto *importo = new QLabel(QStringLiteral("Importo"), this);
    grid->addWidget(importo, row, 2);
    EditIMPORTO = new AmountEdit(this);
    EditIMPORTO->setUserInteraction(m_context.ui);
    importo->setBuddy(EditIMPORTO);
    EditIMPORTO->setObjectName(QStringLiteral("EditIMPORTO"));
    grid->addWidget(EditIMPORTO, row, 3);
    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // Unlike the payment dialog, the currency can be chosen here, but only between "L" and "E".
    DBComboBox1->addItems({QStringLiteral("L"), QStringLiteral("E")});
    grid->addWidget(DBComboBox1, row, 4);
    ++row;

    auto *tipo = new QGroupBox(QStringLiteral("Tipo scadenza"), this);
    RGTipo = radioGroup(this, tipo, {QStringLiteral("&Attiva"), QStringLiteral("&Passiva")});
    grid->addWidget(tipo, row, 0, 1, 2);
    auto *stato = new QGroupBox(QStringLiteral("Stato di pagamento"), this);
    // Ids 0, 1 and 2 stand for STATOPAG "N", "P" and "T", both in setRow and in BRegistraClick.
    RGStato = radioGroup(this, stato, {QStringLiteral("&NO"), QStringLiteral("&PARZIALM."), QStringLiteral("&TOTALM.")});
    grid->addWidget(stato, row, 2, 1, 2);
    auto *ribaBox = new QGroupBox(QStringLiteral("Pag. con Ri.Ba."), this);
    auto *ribaLayout = new QHBoxLayout(ribaBox);
    DBComboBox3 = new QComboBox(ribaBox);
    DBComboBox3->setObjectName(QStringLiteral("DBComboBox3"));
    // Editable, so a channel not in the list can be typed. takeTypedCodes then accepts it only if
    // it is listed.
    DBComboBox3->setEditable(true);
    ribaLayout->addWidget(DBComboBox3);
    grid->addWidget(ribaBox, row, 4);
    ++row;

    grid->addWidget(new QLabel(QStringLiteral("Descrizione scadenza"), this), row, 0);
    EditDESC1 = upperEdit(this, 50);
    EditDESC1->setObjectName(QStringLiteral("EditDESC1"));
    grid->addWidget(EditDESC1, row, 1, 1, 4);
    ++row;
    EditDESC2 = upperEdit(this, 50);
    EditDESC2->setObjectName(QStringLiteral("EditDESC2"));
    grid->addWidget(EditDESC2, row, 1, 1, 4);
    ++row;

    // Builds an uppercase edit with a "..." button beside it and hands both back through the
    // references. The button's object name is the edit's name plus "Button".
    const auto withButton = [&](QLineEdit *&edit, QPushButton *&button, const char *name, int maxLength) {
        auto *box = new QWidget(this);
        auto *h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        edit = upperEdit(box, maxLength);
        edit->setObjectName(QString::fromLatin1(name));
        button = new QPushButton(QStringLiteral("..."), box);
        button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
        button->setFixedWidth(28);
        h->addWidget(edit);
        h->addWidget(button);
        return box;
    };

    grid->addWidget(new QLabel(QStringLiteral("Cliente/Fornitore"), this), row, 0);
    grid->addWidget(withButton(RxDBComboEdit1, BCliente, "RxDBComboEdit1", 10), row, 1);
    EditCLIENTE = greyEdit(this);
    EditCLIENTE->setObjectName(QStringLiteral("EditCLIENTE"));
    grid->addWidget(EditCLIENTE, row, 2, 1, 3);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("P. I.V.A. - C.F.:"), this), row, 0);
    EditLookPIVA = greyEdit(this);
    EditLookCFisc = greyEdit(this);
    grid->addWidget(EditLookPIVA, row, 1);
    grid->addWidget(EditLookCFisc, row, 2, 1, 2);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Banca cliente/fornitore"), this), row, 0);
    grid->addWidget(withButton(RxDBComboEdit2, BBancaCli, "RxDBComboEdit2", 11), row, 1);
    LabelBancaCli = new QLabel(this);
    LabelBancaCli->setObjectName(QStringLiteral("LabelBancaCli"));
    // A bank's description does not widen the form as a code is typed.
    LabelBancaCli->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(LabelBancaCli, row, 2, 1, 3);
    ++row;
    grid->addWidget(new QLabel(QStringLiteral("Conto corrente interno"), this), row, 0);
    grid->addWidget(withButton(RxDBComboEdit3, BBancaI, "RxDBComboEdit3", 5), row, 1);
    LabelBancaI = new QLabel(this);
    LabelBancaI->setObjectName(QStringLiteral("LabelBancaI"));
    LabelBancaI->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(LabelBancaI, row, 2, 1, 3);
    ++row;

    auto *docBox = new QGroupBox(QStringLiteral("Riferimento al documento"), this);
    auto *docLayout = new QHBoxLayout(docBox);
    docLayout->addWidget(new QLabel(QStringLiteral("TIPO"), docBox));
    LookTipoDoc = new QComboBox(docBox);
    LookTipoDoc->setObjectName(QStringLiteral("LookTipoDoc"));
    docLayout->addWidget(LookTipoDoc, 1);
    docLayout->addWidget(new QLabel(QStringLiteral("NUMERO"), docBox));
    EditCODDOC = new QLineEdit(docBox);
    EditCODDOC->setObjectName(QStringLiteral("EditCODDOC"));
    EditCODDOC->setMaxLength(15);
    docLayout->addWidget(EditCODDOC);
    grid->addWidget(docBox, row, 0, 1, 5);
    ++row;

    auto *buttons = new QHBoxLayout;
    BRegistra = new QPushButton(QStringLiteral("&Registra e esci"), this);
    BRegistra->setObjectName(QStringLiteral("BRegistra"));
    BRegistra->setDefault(true);
    BEsci = new QPushButton(QStringLiteral("&Esci senza registrare"), this);
    BEsci->setObjectName(QStringLiteral("BEsci"));
    buttons->addStretch();
    buttons->addWidget(BRegistra);
    buttons->addWidget(BEsci);
    grid->addLayout(buttons, row, 0, 1, 5);

    connect(BRegistra, &QPushButton::clicked, this, &TWInseScad::BRegistraClick);
    connect(BEsci, &QPushButton::clicked, this, &QDialog::reject);
    connect(BCliente, &QPushButton::clicked, this, &TWInseScad::RxDBComboEdit1ButtonClick);
    connect(BBancaCli, &QPushButton::clicked, this, &TWInseScad::RxDBComboEdit2ButtonClick);
    connect(BBancaI, &QPushButton::clicked, this, &TWInseScad::RxDBComboEdit3ButtonClick);
    connect(RxDBComboEdit1, &QLineEdit::textChanged, this, [this] { showCustomer(); });
    connect(RxDBComboEdit1, &QLineEdit::editingFinished, this, [this] {
        // Not while another window takes over, nor on a click on the list's
        // button or on the way out of the form: a part of a code is typed
        // there to look for it.
        QWidget *next = QApplication::focusWidget();
        // A mouse button held while focus moves to the list button or the exit button means one of
        // them was clicked, not that the code was confirmed.
        const bool clicked = QApplication::mouseButtons() != Qt::NoButton && (next == BCliente || next == BEsci);
        // When a picker or a message box takes over, the dialog is not the active window, so no
        // lookup runs then.
        if (isVisible() && isActiveWindow() && !clicked)
            RxDBComboEdit1Exit();
    });
    connect(RxDBComboEdit2, &QLineEdit::textChanged, this, [this] { showBanks(); });
    connect(RxDBComboEdit3, &QLineEdit::textChanged, this, [this] { showBanks(); });

    // The payment channels: yes, no and every channel of the payment terms.
    DBComboBox3->addItems({QStringLiteral("S"), QStringLiteral("N")});
    // If a query fails, the lists keep what was added before the failure and the dialog still
    // opens.
    try {
        engine::Statement st = m_store.database().prepare(
            QStringLiteral("SELECT DISTINCT TIPO FROM PAG00 WHERE TIPO IS NOT NULL ORDER BY TIPO"));
        while (st.next())
            DBComboBox3->addItem(st.textValue(0));
        engine::Statement types = m_store.database().prepare(QStringLiteral("SELECT DOC, DESCRIZION FROM DOC00 ORDER BY DOC"));
        // An empty first item with empty data stands for "no document type"; setRow falls back to
        // it for an unknown TIPODOC.
        LookTipoDoc->addItem(QString(), QString());
        while (types.next())
            LookTipoDoc->addItem(types.textValue(1), types.textValue(0));
    } catch (const std::exception &) {
    }
}

void TWInseScad::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the application's own show reloads; a spontaneous show, such as restoring the window,
    // keeps what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TWInseScad::FormShow()
{
    Values.clear();
    Row row;
    if (EditKey.isEmpty()) {
        // Defaults for a new due date: passive, not paid, not by Ri.Ba., currency "E" and today's
        // date.
        row.insert(QStringLiteral("TIPOSCAD"), QStringLiteral("P"));
        row.insert(QStringLiteral("STATOPAG"), QStringLiteral("N"));
        row.insert(QStringLiteral("PAGCONRIBA"), QStringLiteral("N"));
        row.insert(QStringLiteral("VALUTA"), QStringLiteral("E"));
        row.insert(QStringLiteral("DATA"), platform::clock().today());
        // Presets override the defaults pair by pair, up to the shorter of the two lists, with
        // field names uppercased; for example, field "rifsogg" with value "C1" sets RIFSOGG to
        // "C1".
        for (int i = 0; i < PresetFields.size() && i < PresetValues.size(); ++i)
            row.insert(PresetFields[i].toUpper(), PresetValues[i]);
    } else {
        const std::optional<Row> stored = m_store.DueDate(EditKey);
        if (!stored) {
            // A key with no stored due date closes the dialog as rejected.
            reject();
            return;
        }
        row = *stored;
    }
    setRow(row);
    EditData->setFocus();
}

void TWInseScad::setRow(const Row &row)
{
    m_base = row;
    const QDate date = row.value(QStringLiteral("DATA")).toDate();
    // A missing or invalid DATA shows today instead.
    EditData->setDate(date.isValid() ? date : platform::clock().today());
    EditIMPORTO->setValue(row.value(QStringLiteral("IMPORTO")).toDouble());
    DBComboBox1->setCurrentText(row.value(QStringLiteral("VALUTA")).toString());
    const QString tipo = row.value(QStringLiteral("TIPOSCAD")).toString();
    RGTipo->button(tipo == QLatin1String("A") ? 0 : 1)->setChecked(true);
    const QString stato = row.value(QStringLiteral("STATOPAG")).toString();
    // "T" checks button 2, "P" checks button 1, and anything else, empty included, checks button
    // 0.
    RGStato->button(stato == QLatin1String("T") ? 2 : stato == QLatin1String("P") ? 1 : 0)->setChecked(true);
    DBComboBox3->setCurrentText(row.value(QStringLiteral("PAGCONRIBA")).toString());
    EditDESC1->setText(row.value(QStringLiteral("DESC1")).toString());
    EditDESC2->setText(row.value(QStringLiteral("DESC2")).toString());
    RxDBComboEdit1->setText(row.value(QStringLiteral("RIFSOGG")).toString());
    EditCLIENTE->setText(row.value(QStringLiteral("CLIENTE")).toString());
    // A code without its name (older data) is looked up again when confirmed.
    m_customerTaken = EditCLIENTE->text().trimmed().isEmpty() ? QString() : RxDBComboEdit1->text().trimmed();
    RxDBComboEdit2->setText(row.value(QStringLiteral("BANCACLI")).toString());
    RxDBComboEdit3->setText(row.value(QStringLiteral("CCINTERESS")).toString());
    const int type = LookTipoDoc->findData(row.value(QStringLiteral("TIPODOC")).toString());
    // findData gives -1 for an unknown or empty TIPODOC, which falls back to the blank first item.
    LookTipoDoc->setCurrentIndex(type < 0 ? 0 : type);
    EditCODDOC->setText(row.value(QStringLiteral("CODDOC")).toString());
    // Called explicitly because setText emits textChanged only when the text actually changes.
    showCustomer();
    showBanks();
}

void TWInseScad::showCustomer()
{
    // Matches CODICE exactly. An unknown code clears the VAT number and the tax code, but leaves
    // EditCLIENTE as it is.
    TableRows cli(m_store.database(), QStringLiteral("CLI00.DBF"));
    const Row c = cli.first(QStringLiteral("CODICE = ?"), cli.keyParams(QStringLiteral("CODICE"), RxDBComboEdit1->text()))
                      .value_or(Row());
    EditLookPIVA->setText(c.value(QStringLiteral("PIVA")).toString());
    EditLookCFisc->setText(c.value(QStringLiteral("CF")).toString());
}

void TWInseScad::showBanks()
{
    TableRows banks(m_store.database(), QStringLiteral("Banca.DBF"));
    // Gives the label text for one bank code, or an empty text when no bank has that code.
    const auto describe = [&](const QString &code) {
        const Row b = banks.first(QStringLiteral("CODBANCA = ?"), banks.keyParams(QStringLiteral("CODBANCA"), code))
                          .value_or(Row());
        if (b.isEmpty())
            return QString();
        return QStringLiteral("ABI %1  CAB %2  %3  %4  C/C %5")
            .arg(b.value(QStringLiteral("ABI")).toString(), b.value(QStringLiteral("CAB")).toString(),
                 b.value(QStringLiteral("DESCRIZION")).toString(), b.value(QStringLiteral("AGENZIA")).toString(),
                 b.value(QStringLiteral("CC")).toString());
    };
    LabelBancaCli->setText(describe(RxDBComboEdit2->text()));
    LabelBancaI->setText(describe(RxDBComboEdit3->text()));
}

void TWInseScad::takeCustomer(const QVariantList &customer)
{
    // Positions 0, 1 and 8 of the customer row are read as its code, its name and its bank. The
    // customer's bank replaces whatever bank code was typed.
    RxDBComboEdit1->setText(customer.value(0).toString());
    EditCLIENTE->setText(customer.value(1).toString());
    RxDBComboEdit2->setText(customer.value(8).toString());
    m_customerTaken = RxDBComboEdit1->text().trimmed();
}

void TWInseScad::RxDBComboEdit1ButtonClick()
{
    if (const std::optional<QVariantList> r = PickCustomer(m_context, RxDBComboEdit1->text(), this))
        takeCustomer(*r);
    RxDBComboEdit1->setFocus();
}

void TWInseScad::RxDBComboEdit1Exit()
{
    // The same code as the last one handled does nothing, so leaving the field again neither
    // queries nor warns a second time.
    const QString code = RxDBComboEdit1->text().trimmed();
    if (code == m_customerTaken)
        return;
    // Recorded before the lookup, so an unknown code is reported only until it is changed.
    m_customerTaken = code;
    if (code.isEmpty()) {
        EditCLIENTE->clear();
        return;
    }
    std::optional<QVariantList> customer;
    try {
        // A failing query is handled like an unknown code.
        customer = CustomerByCode(m_store.database(), code);
    } catch (const std::exception &) {
    }
    if (customer) {
        takeCustomer(*customer);
        return;
    }
    // Said once for this code; the code stays for the user to correct.
    EditCLIENTE->clear();
    // The warning names a customer when "Attiva" is checked (id 0) and a supplier otherwise.
    const QString who = RGTipo->checkedId() == 0 ? QStringLiteral("Cliente") : QStringLiteral("Fornitore");
    // Tells takeTypedCodes that this code has just been reported, so it does not warn about it
    // again.
    m_customerSaid = true;
    if (m_context.ui)
        m_context.ui->showWarning(QStringLiteral("%1 inesistente: %2.\nScegliere il codice dalla lista.").arg(who, code));
}

void TWInseScad::RxDBComboEdit2ButtonClick()
{
    if (const std::optional<QVariantList> r = PickBank(m_context, RxDBComboEdit2->text(), this))
        RxDBComboEdit2->setText(r->value(0).toString());
    RxDBComboEdit2->setFocus();
}

void TWInseScad::RxDBComboEdit3ButtonClick()
{
    if (const std::optional<QVariantList> r = PickBank(m_context, RxDBComboEdit3->text(), this))
        RxDBComboEdit3->setText(r->value(0).toString());
    RxDBComboEdit3->setFocus();
}

void TWInseScad::BRegistraClick()
{
    // The date and the amount still typed are taken, or refused, before
    // anything is registered: a refused one keeps the form open with the
    // keyboard in it.
    const std::optional<QDate> date = EditData->takenDate();
    if (!date) {
        EditData->setFocus();
        return;
    }
    if (!EditIMPORTO->takeTyped()) {
        EditIMPORTO->setFocus();
        return;
    }
    // A code typed and confirmed at once takes its customer too.
    m_customerSaid = false;
    // If the code was already handled when the field was left, this call returns at once,
    // m_customerSaid stays false, and takeTypedCodes decides about the code alone.
    RxDBComboEdit1Exit();
    // On false, focus is already on the refused code and nothing is stored.
    if (!takeTypedCodes())
        return;
    // Starting from m_base keeps the stored fields the form does not show.
    Values = m_base;
    Values.insert(QStringLiteral("DATA"), *date);
    Values.insert(QStringLiteral("IMPORTO"), EditIMPORTO->value());
    Values.insert(QStringLiteral("VALUTA"), DBComboBox1->currentText());
    Values.insert(QStringLiteral("TIPOSCAD"), RGTipo->checkedId() == 0 ? QStringLiteral("A") : QStringLiteral("P"));
    static const char *const states[] = {"N", "P", "T"};
    // checkedId is -1 when no button is checked; qMax turns that into index 0, that is "N".
    Values.insert(QStringLiteral("STATOPAG"), QString::fromLatin1(states[qMax(0, RGStato->checkedId())]));
    Values.insert(QStringLiteral("PAGCONRIBA"), DBComboBox3->currentText());
    Values.insert(QStringLiteral("DESC1"), EditDESC1->text());
    Values.insert(QStringLiteral("DESC2"), EditDESC2->text());
    Values.insert(QStringLiteral("RIFSOGG"), RxDBComboEdit1->text());
    Values.insert(QStringLiteral("CLIENTE"), EditCLIENTE->text());
    Values.insert(QStringLiteral("BANCACLI"), RxDBComboEdit2->text());
    Values.insert(QStringLiteral("CCINTERESS"), RxDBComboEdit3->text());
    Values.insert(QStringLiteral("TIPODOC"), LookTipoDoc->currentData().toString());
    Values.insert(QStringLiteral("CODDOC"), EditCODDOC->text());
    // Values is already filled when confirm runs. If confirm returns false, the dialog stays open
    // and nothing is accepted.
    if (confirm && !confirm(Values))
        return;
    accept();
}

bool TWInseScad::takeTypedCodes()
{
    engine::Database &db = m_store.database();
    struct Code {
        QWidget *widget;
        QLineEdit *edit;
        QString caption, list;
        std::function<std::optional<QString>(const QString &)> listed;
    };
    // Returns a checker bound to one table and key field; the checker calls listedIn with the
    // typed text.
    const auto inTable = [&db](const char *table, const char *field) {
        return [&db, table, field](const QString &typed) {
            return listedIn(db, QString::fromLatin1(table), QString::fromLatin1(field), typed);
        };
    };
    // The channels: those of the combo (yes, no and the payment terms'), the
    // receipts' mark, and the codes of the batches, which a due date joins by
    // its channel.
    const auto channel = [this, &db](const QString &typed) -> std::optional<QString> {
        // The receipts' own mark is a channel whatever the payment terms hold.
        QStringList listed{RibaWaiting};
        // The candidates are RibaWaiting, then the combo's items ("S", "N" and the payment terms'
        // TIPO values).
        for (int i = 0; i < DBComboBox3->count(); ++i)
            listed << DBComboBox3->itemText(i);
        if (const std::optional<QString> own = core::ListedCode(listed, typed))
            return own;
        // A text none of these names is then tried against the batch codes (CODICEUNIC of
        // RIBAT.DB).
        return listedIn(db, QStringLiteral("RIBAT.DB"), QStringLiteral("CODICEUNIC"), typed);
    };
    // Checked in this order, and checking stops at the first code its list does not hold, so focus
    // lands on the first wrong field of the form.
    const Code codes[] = {
        {RxDBComboEdit1, RxDBComboEdit1, QStringLiteral("Cliente/Fornitore"), QStringLiteral("Lista clienti/fornitori"),
         inTable("CLI00.DBF", "CODICE")},
        {RxDBComboEdit2, RxDBComboEdit2, QStringLiteral("Banca cliente/fornitore"), QStringLiteral("Lista banche"),
         inTable("Banca.DBF", "CODBANCA")},
        {RxDBComboEdit3, RxDBComboEdit3, QStringLiteral("Conto corrente interno"), QStringLiteral("Lista banche"),
         inTable("Banca.DBF", "CODBANCA")},
        {DBComboBox3, DBComboBox3->lineEdit(), QStringLiteral("Pag. con Ri.Ba."), QStringLiteral("lista dei canali"),
         channel},
    };
    // A code is taken as its list holds it; the first one its list does not
    // hold keeps the form open on it, with nothing stored. What the due date
    // already held (older data) stays.
    QList<QPair<QLineEdit *, QString>> taken;
    for (const Code &c : codes) {
        const QString typed = c.edit->text().trimmed();
        // The field is chosen by which edit is being checked, so that the typed code can be
        // compared with the value stored in the due date.
        const QString field = c.edit == RxDBComboEdit1   ? QStringLiteral("RIFSOGG")
                              : c.edit == RxDBComboEdit2 ? QStringLiteral("BANCACLI")
                              : c.edit == RxDBComboEdit3 ? QStringLiteral("CCINTERESS")
                                                         : QStringLiteral("PAGCONRIBA");
        // An empty code is skipped, so a field can be cleared. A code equal to the stored one
        // after trimming is skipped too: for example, stored "B01 " and typed "B01".
        if (typed.isEmpty() || typed == m_base.value(field).toString().trimmed())
            continue;
        std::optional<QString> listed;
        try {
            // A failing lookup counts as not listed.
            listed = c.listed(typed);
        } catch (const std::exception &) {
        }
        if (!listed) {
            // An unknown customer just said on leaving its code is not said twice.
            if (m_context.ui && !(c.edit == RxDBComboEdit1 && m_customerSaid))
                m_context.ui->showWarning(ui::unlistedCodeText(c.caption, typed, c.list));
            // The widget, not its line edit, gets focus; for the channel this is the combo box.
            c.widget->setFocus();
            return false;
        }
        // Collected here and written only after every code has passed, so a refusal leaves all
        // fields exactly as typed.
        taken << qMakePair(c.edit, listed->trimmed());
    }
    for (const auto &[edit, code] : taken)
        if (edit->text() != code)
            edit->setText(code);
    return true;
}

} // namespace duedates
