/*
 * Builds the movement detail dialog, binding each control to one field of the cash-book data
 * source so that edits go straight to the current movement. Each time the dialog is shown,
 * FormShow fills the area, means and customer lists from TDati; in edit mode it also fills the
 * objects of the stored area, and leaving the area box refills them. OK posts the movement through
 * TDati and, only once the post succeeds, adds the typed area, object and means to the
 * vocabularies. Cancel drops any pending edit. F2 on a date box opens a calendar, and the
 * calculator button edits the amount; both write through the control's link.
 */
#include "cashbook/TFDettMov.h"

#include "cashbook/Dati.h"
#include "cashbook/TFCalcolatrice.h"
#include "core/ListedCode.h"
#include "engine/Dataset.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "ui/DBCheckBox.h"
#include "ui/DBComboBox.h"
#include "ui/DBEdit.h"
#include "ui/DBMemo.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace cashbook {

namespace {

// Runs a step; an error is shown and stops it. True when it ran through.
template <typename F>
bool runStep(platform::IUserInteraction *ui, F &&step)
{
    // An abort returns false with no message. Engine and standard errors are shown as a warning
    // only when an interaction is given, so with a null ui they are silently swallowed.
    try {
        step();
        return true;
    } catch (const engine::AbortException &) {
        return false;
    } catch (const engine::EngineError &e) {
        if (ui)
            ui->showWarning(e.message());
        return false;
    } catch (const std::exception &e) {
        if (ui)
            ui->showWarning(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace

TFDettMov::TFDettMov(TDati &dati, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent), m_dati(dati), m_ui(ui)
{
    setObjectName(QStringLiteral("FDettMov"));
    setWindowTitle(QStringLiteral("Dettaglio movimento"));
    setModal(true);

    engine::DataSource *src = dati.DSContab;
    // Every data control gets the same source, its own field name and the interaction for its own
    // messages. The lambda returns the control with its own type, so each result can be stored
    // straight into its typed member.
    auto bind = [&](auto *control, const char *field) {
        control->setDataSource(src);
        control->setDataField(QLatin1String(field));
        control->setUserInteraction(ui);
        return control;
    };
    DBDateEdit1 = bind(new ui::DBDateEdit(this), "DTEM");
    DBComboBoxValuta = bind(new ui::DBComboBox(this), "VALUTA");
    DBComboBoxValuta->setEditable(false);
    DBComboBoxValuta->setItems({QStringLiteral("LIT"), QStringLiteral("EUR")});
    RxDBCalcEdit1 = bind(new ui::DBCurrencyEdit(this), "CIFR");
    DBComboBox1 = bind(new ui::DBComboBox(this), "AREA");
    DBComboBox2 = bind(new ui::DBComboBox(this), "OGGE");
    DBEdit1 = bind(new ui::DBEdit(this), "SPEC");
    DBComboBox3 = bind(new ui::DBComboBox(this), "RIFE");
    DBComboBox4 = bind(new ui::DBComboBox(this), "MEZZ");
    DBDateEdit2 = bind(new ui::DBDateEdit(this), "DTRS");
    DBCheckBox1 = bind(new ui::DBCheckBox(QStringLiteral("Pagamento sospeso"), this), "SOSPESO");
    DBMemo1 = bind(new ui::DBMemo(this), "NOTE");
    for (ui::DBComboBox *c : {DBComboBox1, DBComboBox2, DBComboBox3, DBComboBox4})
        c->setEditable(true);
    // An area, object or means typed with other blanks or letters of another
    // case is the listed one.
    for (ui::DBComboBox *c : {DBComboBox1, DBComboBox2, DBComboBox4})
        c->link().pendingValue = [c] {
            // The box's current items are the list to match against. When ListedCode finds no
            // match, the typed text is stored as it is, so a new entry is kept too.
            QStringList listed;
            for (int i = 0; i < c->count(); ++i)
                listed << c->itemText(i);
            return QVariant(core::ListedCode(listed, c->currentText()).value_or(c->currentText()));
        };
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1"));
    DBDateEdit2->setObjectName(QStringLiteral("DBDateEdit2"));
    DBComboBox1->setObjectName(QStringLiteral("DBComboBox1"));
    DBComboBox2->setObjectName(QStringLiteral("DBComboBox2"));
    DBComboBox3->setObjectName(QStringLiteral("DBComboBox3"));
    DBComboBox4->setObjectName(QStringLiteral("DBComboBox4"));
    RxDBCalcEdit1->setObjectName(QStringLiteral("RxDBCalcEdit1"));
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    // Only the two date boxes and the area box are filtered: the dates for F2, the area box for
    // its focus-out.
    DBDateEdit1->installEventFilter(this);
    DBDateEdit2->installEventFilter(this);
    DBComboBox1->installEventFilter(this);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Annulla"), this);
    BitBtn3 = new QPushButton(QStringLiteral("&Scadenze"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // OK is the default button, so Enter in a field confirms the movement.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFDettMov::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFDettMov::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TFDettMov::BitBtn3Click);

    auto *form = new QFormLayout;
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(DBDateEdit1);
    dateRow->addWidget(new QLabel(QStringLiteral("Val."), this));
    dateRow->addWidget(DBComboBoxValuta);
    auto *importo = new QLabel(QStringLiteral("Importo"), this);
    importo->setBuddy(RxDBCalcEdit1);
    dateRow->addWidget(importo);
    dateRow->addWidget(RxDBCalcEdit1, 1);
    auto *calculator = new QToolButton(this);
    calculator->setObjectName(QStringLiteral("Calcolatrice"));
    calculator->setText(QStringLiteral("…"));
    calculator->setToolTip(QStringLiteral("Calcolatrice"));
    connect(calculator, &QToolButton::clicked, this, &TFDettMov::openCalculator);
    dateRow->addWidget(calculator);
    // The dates' labels name them in a refusal.
    auto *movementDate = new QLabel(QStringLiteral("Data movimento"), this);
    movementDate->setBuddy(DBDateEdit1);
    form->addRow(movementDate, dateRow);
    form->addRow(QStringLiteral("Area di attività"), DBComboBox1);
    form->addRow(QStringLiteral("Oggetto"), DBComboBox2);
    form->addRow(QStringLiteral("Descrizione"), DBEdit1);
    form->addRow(QStringLiteral("Riferimento"), DBComboBox3);
    form->addRow(QStringLiteral("Mezzo pagamento"), DBComboBox4);
    auto *dueRow = new QHBoxLayout;
    dueRow->addWidget(DBDateEdit2);
    dueRow->addWidget(DBCheckBox1);
    dueRow->addStretch();
    auto *dueDate = new QLabel(QStringLiteral("Data scadenza"), this);
    dueDate->setBuddy(DBDateEdit2);
    form->addRow(dueDate, dueRow);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Annotazioni"), this));
    layout->addWidget(DBMemo1, 1);
    layout->addLayout(buttons);
    resize(560, 460);
}

TFDettMov::~TFDettMov() = default;

void TFDettMov::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs on every showing, after the base class has shown the dialog.
    FormShow();
}

void TFDettMov::FormShow()
{
    DBDateEdit1->setFocus();
    runStep(m_ui, [&] {
        DBComboBox1->setItems(m_dati.areas(), true);
        // The means box starts empty, then shows the movement's means again.
        DBComboBox4->setItems({});
        DBComboBox4->setEditText(QString());
        DBComboBox4->setItems(m_dati.means(), true);
        if (EditMode) {
            // Only in edit mode are the objects loaded here, for the area already stored; a new
            // movement gets its objects when the area box is left.
            DBComboBox2->setItems(m_dati.objectsOf(DBComboBox1->text()), true);
            DBComboBox4->link().reset();
        }
        QStringList customers;
        // The reference box lists each customer's RAGIONE in table order, read by opening the
        // customers table, walking it from first to last and closing it again.
        engine::Table *cli = m_dati.Cli00;
        cli->open();
        for (cli->first(); !cli->eof(); cli->next())
            customers << cli->fieldByName(QStringLiteral("RAGIONE")).asString();
        cli->close();
        DBComboBox3->setItems(customers);
    });
}

void TFDettMov::DBComboBox1Exit()
{
    // The objects are cleared first, so if reading the new area's objects fails, the box shows
    // none rather than those of the previous area.
    DBComboBox2->setItems({});
    runStep(m_ui, [&] { DBComboBox2->setItems(m_dati.objectsOf(DBComboBox1->text()), true); });
}

void TFDettMov::BitBtn1Click()
{
    // The texts as typed, before the post shows the stored values again.
    const QString area = DBComboBox1->text();
    const QString object = DBComboBox2->text();
    const QString means = DBComboBox4->text();
    if (!runStep(m_ui, [&] { m_dati.PostTypedMovement(); })) {
        // The movement stays in the form as typed; one without an amount
        // waits for it with the keyboard in the amount.
        if (const engine::Field *amount = RxDBCalcEdit1->field(); amount && amount->isNull()) {
            RxDBCalcEdit1->setFocus(Qt::OtherFocusReason);
            RxDBCalcEdit1->selectAll();
        }
        return;
    }
    // This runs only after a successful post. A failure here is shown as a warning, yet the dialog
    // is still accepted, because the movement is already stored.
    runStep(m_ui, [&] { m_dati.addToVocabularies(area, object, means); });
    accept();
}

void TFDettMov::BitBtn2Click()
{
    reject();
}

void TFDettMov::reject()
{
    engine::Dataset &ds = *m_dati.TContab;
    // Any pending edit on the cash-book table is cancelled before closing, so both Cancel and Esc
    // leave the table with nothing half-edited.
    runStep(m_ui, [&] {
        if (ds.isEditing())
            ds.cancel();
    });
    QDialog::reject();
}

void TFDettMov::BitBtn3Click()
{
    // Does nothing when the main window has not set showInstalments.
    if (showInstalments)
        showInstalments();
}

bool TFDettMov::eventFilter(QObject *watched, QEvent *event)
{
    // F2 on either date box opens the calendar and consumes the key; on the area box it passes on.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2) {
        if (auto *edit = qobject_cast<ui::DBDateEdit *>(watched)) {
            openCalendar(edit);
            return true;
        }
    }
    // The area box's focus-out refreshes the objects, and the event is still passed on so the box
    // handles it too.
    if (watched == DBComboBox1 && event->type() == QEvent::FocusOut)
        DBComboBox1Exit();
    return QDialog::eventFilter(watched, event);
}

void TFDettMov::openCalculator()
{
    engine::Field *f = RxDBCalcEdit1->field();
    // Without a bound field there is no amount to start from, so no calculator opens.
    if (!f)
        return;
    TFCalcolatrice calc(f->asFloat(), this);
    const int result = runCalculator ? runCalculator(calc) : calc.exec();
    // Only an accepted calculator that has a value writes it, through the control's link; a cancel
    // or an empty result leaves the amount as it was.
    if (result == QDialog::Accepted) {
        if (const std::optional<double> v = calc.value())
            RxDBCalcEdit1->link().writeValue(*v);
    }
}

void TFDettMov::openCalendar(ui::DBDateEdit *edit)
{
    engine::Field *f = edit->field();
    if (!f)
        return;
    // A popup dialog that holds just the calendar and is placed right under the date box. An empty
    // date starts the calendar on today's date from the platform clock.
    QDialog popup(this, Qt::Popup);
    auto *calendar = new QCalendarWidget(&popup);
    auto *layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(calendar);
    calendar->setSelectedDate(f->isNull() ? platform::clock().today() : f->asDate());
    // A click or an activation (Enter or double click) closes the popup as accepted and writes the
    // selected date. Closing it any other way writes nothing.
    connect(calendar, &QCalendarWidget::activated, &popup, &QDialog::accept);
    connect(calendar, &QCalendarWidget::clicked, &popup, &QDialog::accept);
    popup.move(edit->mapToGlobal(QPoint(0, edit->height())));
    if (popup.exec() == QDialog::Accepted)
        edit->link().writeValue(calendar->selectedDate());
}

} // namespace cashbook
