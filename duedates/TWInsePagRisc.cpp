/*
 * Builds the dialog for one payment or collection against a due date and refills it each time the
 * application shows it. showEvent calls FormShow, which either proposes a new row from
 * CurrentDueDate (when DueDateKey is empty) or loads the stored payment; setRow then puts that row
 * into the widgets and keeps it as m_base. BRegistraClick starts Values from m_base, overwrites
 * the four fields the person can edit, and accepts. showBank refreshes the bank label whenever the
 * internal account code changes, whether it is typed, picked or loaded.
 */
#include "duedates/TWInsePagRisc.h"

#include "duedates/TDMTabelleScad.h"
#include "engine/Database.h"
#include "ui/DateEdit.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace duedates {

TWInsePagRisc::TWInsePagRisc(TDMTabelleScad &store, PickerContext context, QWidget *parent)
    : QDialog(parent), m_store(store), m_context(std::move(context))
{
    setObjectName(QStringLiteral("TWInsePagRisc"));
    setWindowTitle(QStringLiteral("Inserimento/Modifica pagamenti/riscossioni su scadenze"));
    // A custom hint with only the title hint shows a title bar without the system minimize,
    // maximize and close buttons, so the dialog ends only through its own two buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *grid = new QGridLayout(this);
    auto *data = new QLabel(QStringLiteral("Data operazione"), this);
    grid->addWidget(data, 0, 0);
    EditData = new ui::DateEdit(this, m_context.ui);
    data->setBuddy(EditData);
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    EditData->setCalendarPopup(true);
    grid->addWidget(EditData, 0, 1);
    auto *importo = new QLabel(QStringLiteral("Importo"), this);
    grid->addWidget(importo, 0, 2);
    EditIMPORTO = new AmountEdit(this);
    EditIMPORTO->setUserInteraction(m_context.ui);
    importo->setBuddy(EditIMPORTO);
    EditIMPORTO->setObjectName(QStringLiteral("EditIMPORTO"));
    grid->addWidget(EditIMPORTO, 0, 3);
    DBComboBox1 = new QComboBox(this);
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    // The combo only displays VALUTA. setRow selects by text, so a value other than "L" or "E"
    // leaves the current item. BRegistraClick never reads it, so the value in m_base is what goes
    // out.
    DBComboBox1->addItems({QStringLiteral("L"), QStringLiteral("E")});
    DBComboBox1->setEnabled(false);
    grid->addWidget(DBComboBox1, 0, 4);

    auto *tipo = new QGroupBox(QStringLiteral("Tipo operazione"), this);
    auto *tipoLayout = new QHBoxLayout(tipo);
    RGTipo = new QButtonGroup(this);
    // Ids come from the button count, so Pagamento gets 0 and Riscossione gets 1, which matches
    // setRow. The buttons are disabled, so PRP always comes from m_base.
    for (const QString &c : {QStringLiteral("&Pagamento"), QStringLiteral("&Riscossione")}) {
        auto *b = new QRadioButton(c, tipo);
        b->setEnabled(false);
        RGTipo->addButton(b, int(RGTipo->buttons().size()));
        tipoLayout->addWidget(b);
    }
    grid->addWidget(tipo, 1, 0, 1, 5);

    grid->addWidget(new QLabel(QStringLiteral("Descrizione pagamento/riscossione"), this), 2, 0);
    EditDESCROP = new QLineEdit(this);
    EditDESCROP->setObjectName(QStringLiteral("EditDESCROP"));
    EditDESCROP->setMaxLength(50);
    // textEdited fires only on the person's edits, so the setText here does not fire it again.
    // setText moves the cursor to the end, so the typed position is restored.
    connect(EditDESCROP, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = EditDESCROP->cursorPosition();
        EditDESCROP->setText(t.toUpper());
        EditDESCROP->setCursorPosition(pos);
    });
    grid->addWidget(EditDESCROP, 2, 1, 1, 4);

    grid->addWidget(new QLabel(QStringLiteral("Conto corrente interno "), this), 3, 0);
    RxDBComboEdit1 = new QLineEdit(this);
    RxDBComboEdit1->setObjectName(QStringLiteral("RxDBComboEdit1"));
    RxDBComboEdit1->setMaxLength(5);
    grid->addWidget(RxDBComboEdit1, 3, 1);
    BBancaI = new QPushButton(QStringLiteral("..."), this);
    BBancaI->setObjectName(QStringLiteral("RxDBComboEdit1Button"));
    BBancaI->setFixedWidth(28);
    grid->addWidget(BBancaI, 3, 2);
    LabelBancaI = new QLabel(this);
    LabelBancaI->setObjectName(QStringLiteral("LabelBancaI"));
    // A bank's description does not widen the form as a code is typed.
    LabelBancaI->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(LabelBancaI, 4, 1, 1, 4);

    auto *buttons = new QHBoxLayout;
    BRegistra = new QPushButton(QStringLiteral("&Registra e esci"), this);
    BRegistra->setObjectName(QStringLiteral("BRegistra"));
    BRegistra->setDefault(true);
    BEsci = new QPushButton(QStringLiteral("&Esci senza registrare"), this);
    BEsci->setObjectName(QStringLiteral("BEsci"));
    buttons->addStretch();
    buttons->addWidget(BRegistra);
    buttons->addWidget(BEsci);
    grid->addLayout(buttons, 5, 0, 1, 5);

    connect(BRegistra, &QPushButton::clicked, this, &TWInsePagRisc::BRegistraClick);
    connect(BEsci, &QPushButton::clicked, this, &QDialog::reject);
    connect(BBancaI, &QPushButton::clicked, this, &TWInsePagRisc::RxDBComboEdit1ButtonClick);
    // textChanged also fires on setText from setRow and from the bank picker, so every way the
    // code changes updates the label.
    connect(RxDBComboEdit1, &QLineEdit::textChanged, this, [this] { showBank(); });
}

void TWInsePagRisc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored. Only
    // the application's own show reloads the row, so restoring the window does not wipe what was
    // typed.
    if (!event->spontaneous())
        FormShow();
}

void TWInsePagRisc::FormShow()
{
    // Cleared first so that a rejected or cancelled run leaves no Values from an earlier one.
    Values.clear();
    Row row;
    if (DueDateKey.isEmpty()) {
        const QString key = CurrentDueDate.value(QStringLiteral("CHIAVE")).toString();
        if (key.isEmpty()) {
            // Without a current due date there is nothing to pay against, so the dialog closes as
            // rejected.
            reject();
            return;
        }
        // An active due date ("A") becomes a collection ("R"); any other type becomes a payment
        // ("P").
        const bool active = CurrentDueDate.value(QStringLiteral("TIPOSCAD")).toString() == QLatin1String("A");
        row.insert(QStringLiteral("PRP"), active ? QStringLiteral("R") : QStringLiteral("P"));
        row.insert(QStringLiteral("DESCROP"), active ? QStringLiteral("Riscossione") : QStringLiteral("Pagamento"));
        row.insert(QStringLiteral("DATAPAGRIS"), CurrentDueDate.value(QStringLiteral("DATA")));
        row.insert(QStringLiteral("CCINTERESS"), CurrentDueDate.value(QStringLiteral("CCINTERESS")));
        // The proposed amount is what is still open: for example, IMPORTO 1000 with 300 already
        // paid gives 700. No lower bound is applied, so a fully paid or overpaid due date proposes
        // 0 or less.
        row.insert(QStringLiteral("IMPORTO"),
                   CurrentDueDate.value(QStringLiteral("IMPORTO")).toDouble() - m_store.PaidAmount(key));
        row.insert(QStringLiteral("RIFSCADENZ"), key);
        row.insert(QStringLiteral("VALUTA"), CurrentDueDate.value(QStringLiteral("VALUTA")));
    } else {
        // The payment is looked up as the due date key, a slash and the trimmed NRIGA; for
        // example, key X with row " 2" gives "X/2". If nothing is stored under it, the dialog is
        // rejected.
        const std::optional<Row> stored = m_store.Payment(DueDateKey + QLatin1Char('/') + RowNumber.trimmed());
        if (!stored) {
            reject();
            return;
        }
        row = *stored;
    }
    setRow(row);
    EditData->setFocus();
}

void TWInsePagRisc::setRow(const Row &row)
{
    m_base = row;
    const QDate date = row.value(QStringLiteral("DATAPAGRIS")).toDate();
    // A missing or invalid date leaves the date the editor already showed.
    if (date.isValid())
        EditData->setDate(date);
    EditIMPORTO->setValue(row.value(QStringLiteral("IMPORTO")).toDouble());
    DBComboBox1->setCurrentText(row.value(QStringLiteral("VALUTA")).toString());
    // "R" checks button 1; every other PRP, empty included, checks button 0.
    RGTipo->button(row.value(QStringLiteral("PRP")).toString() == QLatin1String("R") ? 1 : 0)->setChecked(true);
    EditDESCROP->setText(row.value(QStringLiteral("DESCROP")).toString());
    RxDBComboEdit1->setText(row.value(QStringLiteral("CCINTERESS")).toString());
    // setText emits textChanged only when the text differs, so the label is refreshed here even
    // when the code is unchanged.
    showBank();
}

void TWInsePagRisc::showBank()
{
    // Each call reads the bank table and matches CODBANCA exactly. An empty or unknown code gives
    // an empty row, and the label is cleared.
    TableRows banks(m_store.database(), QStringLiteral("Banca.DBF"));
    const Row b = banks.first(QStringLiteral("CODBANCA = ?"), banks.keyParams(QStringLiteral("CODBANCA"), RxDBComboEdit1->text()))
                      .value_or(Row());
    LabelBancaI->setText(b.isEmpty() ? QString()
                                     : QStringLiteral("ABI %1  CAB %2  %3  %4  C/C %5")
                                           .arg(b.value(QStringLiteral("ABI")).toString(),
                                                b.value(QStringLiteral("CAB")).toString(),
                                                b.value(QStringLiteral("DESCRIZION")).toString(),
                                                b.value(QStringLiteral("AGENZIA")).toString(),
                                                b.value(QStringLiteral("CC")).toString()));
}

void TWInsePagRisc::RxDBComboEdit1ButtonClick()
{
    // The picker starts from the typed text. A chosen row's first value is the bank code, and a
    // cancelled pick leaves the field unchanged. Focus returns to the field either way.
    if (const std::optional<QVariantList> r = PickBank(m_context, RxDBComboEdit1->text(), this))
        RxDBComboEdit1->setText(r->value(0).toString());
    RxDBComboEdit1->setFocus();
}

void TWInsePagRisc::BRegistraClick()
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
    // Starting from m_base carries over every field the form does not edit, such as PRP, VALUTA
    // and RIFSCADENZ.
    Values = m_base;
    Values.insert(QStringLiteral("DATAPAGRIS"), *date);
    Values.insert(QStringLiteral("IMPORTO"), EditIMPORTO->value());
    Values.insert(QStringLiteral("DESCROP"), EditDESCROP->text());
    Values.insert(QStringLiteral("CCINTERESS"), RxDBComboEdit1->text());
    accept();
}

} // namespace duedates
