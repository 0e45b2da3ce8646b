// One rule for every field kind and every way out of it: a refused text is
// never acted on (Tab, Shift+Tab, Return, a click on the default button, its
// mnemonic), the keyboard stays in the field with its value selected so that
// the next keys replace it; "Annulla" (click, mnemonic, function key),
// Escape and the close box always leave, store nothing and say nothing.

#include "DataFormFixture.h"
#include "FieldTyping.h"
#include "MessageBoxes.h"

#include "engine/Dataset.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBEdit.h"
#include "ui/DBSupport.h"
#include "ui/DateEdit.h"
#include "ui/DateLineEdit.h"
#include "ui/NumberBox.h"
#include "ui/TextInput.h"

#include <QAction>
#include <QDialog>
#include <QFormLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace uitest;

namespace {

// The field kinds that take typed values. field() maps each kind to its widget, and keptValue()
// maps it to where that widget's value ends up once "Registra" has run.
enum class Kind { BoundAmount, BoundDate, PlainDate, Number, Integer, NumberEdit };

// A customer's record with every field kind that takes typed values, on a
// dialog whose "Registra" (default, Alt+R) keeps them and posts, and whose
// "Annulla" (Alt+A) and F6 leave.
struct GateForm {
    // Holds the database. The checks read the record "C1" through d.stored(), and they expect FIDO
    // 1234.5 and DATAINS 2024-03-05 for as long as nothing has been stored.
    FormData d;
    // Members are built in the order they are declared, so the table must come after d (it uses
    // d.db) and src must come after t (it takes &t).
    Table t{d.db};
    DataSource src{&t};
    // The default interaction, and the one each check reads through texts() to see what the fields
    // said.
    platform::ScriptedUserInteraction scripted;
    MessageBoxes boxes;
    // Points at scripted unless the constructor is asked for message boxes. Because boxes is
    // assigned through this same pointer type, the checks call texts() the same way in both modes.
    platform::ScriptedUserInteraction *ui = &scripted;
    QDialog form;
    // An unbound field above the others. Tests put the keyboard here first, so that a click enters
    // a date box from elsewhere.
    QLineEdit *before = new QLineEdit;
    ui::DBAmountEdit *credit = new ui::DBAmountEdit;
    ui::DBDateEdit *since = new ui::DBDateEdit;
    // Starts at 28/02/2026, which is the text the plain-date cases expect to be shown again after
    // a refusal.
    ui::DateEdit *date = new ui::DateEdit(QDate(2026, 2, 28));
    ui::NumberBox *discount = new ui::NumberBox;
    ui::IntegerBox *rows = new ui::IntegerBox;
    // Starts at "2,50", the value the "numero semplice" case expects back after "12a" is refused.
    QLineEdit *amount = new QLineEdit(QStringLiteral("2,50"));
    // A field below the others, so that Tab out of the last typed field always has somewhere to
    // go.
    QLineEdit *after = new QLineEdit;
    // The ampersand gives the Alt+R mnemonic, and on cancel it gives Alt+A.
    QPushButton *save = new QPushButton(QStringLiteral("&Registra"));
    QPushButton *cancel = new QPushButton(QStringLiteral("&Annulla"));
    // Counts every run of the save handler. It is raised before the date is read, so a refused
    // click that reached the handler at all would show here as nonzero.
    int posts = 0;
    // What "Registra" kept of the fields that are not bound.
    std::optional<QDate> keptDate;
    // The value -1 means "Registra" never got this far. The same holds for keptRows, and
    // keptAmount stays empty.
    double keptDiscount = -1;
    int keptRows = -1;
    QString keptAmount;

    // With messageBoxes true, the fields report through MessageBoxes. The modal tests use it so
    // that a real "Avviso" box opens and has to be answered.
    explicit GateForm(bool messageBoxes = false)
    {
        if (messageBoxes)
            ui = &boxes;
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        // The braced list needs a single element type, hence the casts. The loop gives both bound
        // edits the same interaction and the same data source.
        for (ui::DBEdit *e : {static_cast<ui::DBEdit *>(credit), static_cast<ui::DBEdit *>(since)}) {
            e->setUserInteraction(ui);
            e->setDataSource(&src);
        }
        // FIDO and DATAINS are the columns the checks read back, so the bound cases compare
        // against these.
        credit->setDataField(QStringLiteral("FIDO"));
        since->setDataField(QStringLiteral("DATAINS"));
        date->setUserInteraction(ui);
        // As a percent set to 10, the box shows "10,00 %", the text the "numero" case expects
        // after its refusal.
        discount->makePercent();
        discount->setValue(10);
        discount->setUserInteraction(ui);
        // The range 0–999 holds the starting value 3 and the retyped 7.
        rows->setRange(0, 999);
        rows->setValue(3);
        rows->setUserInteraction(ui);
        // The cases then expect a text such as "12a" typed here to be refused through ui under the
        // label «Importo».
        ui::makeRefusingNumberEdit(amount, ui);
        // As the default button of a QDialog, save is pressed by Return in any field that does not
        // take Return itself.
        save->setDefault(true);
        // Setting the layout on form and adding rows reparents every widget created with new to
        // form, and form deletes them.
        auto *layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Descrizione"), before);
        layout->addRow(QStringLiteral("Fido"), credit);
        layout->addRow(QStringLiteral("Cliente dal"), since);
        layout->addRow(QStringLiteral("Data scadenza"), date);
        layout->addRow(QStringLiteral("Sconto"), discount);
        layout->addRow(QStringLiteral("Righe"), rows);
        layout->addRow(QStringLiteral("Importo"), amount);
        layout->addRow(QStringLiteral("Note"), after);
        layout->addRow(save, cancel);
        // An action added to the window with a shortcut fires from any field in it. F6 therefore
        // leaves exactly as "Annulla" does, through reject, so the result is Rejected.
        auto *f6 = new QAction(QStringLiteral("Annulla inserimenti/modifiche"), &form);
        f6->setShortcut(QKeySequence(Qt::Key_F6));
        form.addAction(f6);
        QObject::connect(f6, &QAction::triggered, &form, &QDialog::reject);
        QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
        // The order matters. The date is taken first, and an empty result stops here, before any
        // other value is kept or the table is posted. The dialog is accepted only when
        // runUserAction reports that the post succeeded.
        QObject::connect(save, &QPushButton::clicked, &form, [this] {
            ++posts;
            // As a form that registers: the date is read through the gate.
            keptDate = date->takenDate();
            if (!keptDate)
                return;
            keptDiscount = discount->value();
            keptRows = rows->value();
            keptAmount = amount->text();
            if (ui::runUserAction(ui, [this] { t.post(); }))
                form.accept();
        });
    }

    // The nullptr after the switch is reached only for a value outside the enum.
    QWidget *field(Kind kind) const
    {
        switch (kind) {
        case Kind::BoundAmount: return credit;
        case Kind::BoundDate: return since;
        case Kind::PlainDate: return date;
        case Kind::Number: return discount;
        case Kind::Integer: return rows;
        case Kind::NumberEdit: return amount;
        }
        return nullptr;
    }

    // Thin wrappers over the FieldTyping helpers, so the tests can call them as GateForm members.
    static void typeOver(QWidget *w, const QString &text) { typeOverField(w, text); }
    static QString shown(QWidget *w) { return fieldText(w); }
};

// One refusal scenario: a field, a text it must refuse, the single message expected, the text that
// must show again, and a text typed next.
struct FieldCase {
    Kind kind;
    const char *name;
    const char *refused;
    const char *message;
    const char *kept;   // what the field shows again
    const char *retyped; // typed next, without selecting first
};

// In each row the kept text is the field's starting value. For example, the bound date refuses
// "31/02/2026", shows 05/03/2024 again, and "15/12/2026" typed straight after gives 2026-12-15.
const FieldCase fieldCases[] = {
    {Kind::BoundAmount, "importo legato", "12345678901234567", "«Fido»: «12345678901234567» è troppo grande.",
     "1.234,50", "1,5"},
    {Kind::BoundDate, "data legata", "31/02/2026", "«Cliente dal»: «31/02/2026» non è una data valida.",
     "05/03/2024", "15/12/2026"},
    {Kind::BoundDate, "data legata, anno zero", "01/12/0000",
     "«Cliente dal»: «01/12/0000» non è una data valida.", "05/03/2024", "01/12/2026"},
    {Kind::PlainDate, "data", "31/11/2026", "«Data scadenza»: «31/11/2026» non è una data valida.", "28/02/2026",
     "31/03/2026"},
    {Kind::PlainDate, "data, mese zero", "30/0/2027", "«Data scadenza»: «30/0/2027» non è una data valida.",
     "28/02/2026", "30/10/2027"},
    {Kind::PlainDate, "data, lettere", "B10", "«Data scadenza»: «B10» non è una data valida.", "28/02/2026",
     "10/01/2027"},
    {Kind::Number, "numero", "1,2,3", "«Sconto»: «1,2,3» non è un numero valido.", "10,00 %", "5"},
    {Kind::Integer, "numero intero", "1,5", "«Righe»: «1,5» non è un numero intero.", "3", "7"},
    {Kind::NumberEdit, "numero semplice", "12a", "«Importo»: «12a» non è un numero valido.", "2,50", "4"},
};

// The five ways of trying to go on that a refusal must hold back.
enum class GoOn { Tab, Backtab, Return, ClickDefault, Mnemonic };

// Italian names used only in the traces. The empty string is returned only for a value outside the
// enum.
const char *named(GoOn how)
{
    switch (how) {
    case GoOn::Tab: return "Tab";
    case GoOn::Backtab: return "Maiusc+Tab";
    case GoOn::Return: return "Invio";
    case GoOn::ClickDefault: return "clic su Registra";
    case GoOn::Mnemonic: return "Alt+R";
    }
    return "";
}

// Keys go to the field itself, so the field sees Tab, Return and Alt+R before the dialog does,
// while the click goes straight to save. processEvents lets queued work from the key or click
// finish before the checks run.
void goOn(GateForm &f, QWidget *w, GoOn how)
{
    switch (how) {
    case GoOn::Tab: QTest::keyClick(w, Qt::Key_Tab); break;
    case GoOn::Backtab: QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier); break;
    case GoOn::Return: QTest::keyClick(w, Qt::Key_Return); break;
    case GoOn::ClickDefault: QTest::mouseClick(f.save, Qt::LeftButton); break;
    case GoOn::Mnemonic: QTest::keyClick(w, Qt::Key_R, Qt::AltModifier); break;
    }
    QApplication::processEvents();
}

// The value the retyped text gives, as the form keeps or stores it.
QString keptValue(GateForm &f, Kind kind)
{
    switch (kind) {
    case Kind::BoundAmount: return f.d.stored("C1", "FIDO").toString();
    case Kind::BoundDate: return f.d.stored("C1", "DATAINS").toString();
    case Kind::PlainDate: return f.keptDate ? f.keptDate->toString(Qt::ISODate) : QString();
    case Kind::Number: return QString::number(f.keptDiscount);
    case Kind::Integer: return QString::number(f.keptRows);
    case Kind::NumberEdit: return f.keptAmount;
    }
    return {};
}

// Every way of going on is crossed with every refusal case, and each pair gets a fresh form so
// that messages, posts and stored values start clean.
TEST(RefusalGate, ARefusedTextIsNeverActedOnAndTheNextKeysReplaceIt)
{
    // Each retyped text maps to the form in which keptValue renders it. Every retyped text in
    // fieldCases has an entry, which at() requires.
    const std::map<std::string, QString> retypedValue = {
        {"1,5", "1.5"},         {"15/12/2026", "2026-12-15"}, {"01/12/2026", "2026-12-01"},
        {"31/03/2026", "2026-03-31"}, {"30/10/2027", "2027-10-30"}, {"10/01/2027", "2027-01-10"},
        {"5", "5"},             {"7", "7"},                   {"4", "4"}};
    for (const GoOn how : {GoOn::Tab, GoOn::Backtab, GoOn::Return, GoOn::ClickDefault, GoOn::Mnemonic}) {
        for (const FieldCase &c : fieldCases) {
            SCOPED_TRACE(testing::Message() << c.name << " «" << c.refused << "», poi " << named(how));
            GateForm f;
            showActive(f.form);
            QWidget *w = f.field(c.kind);
            f.typeOver(w, QString::fromUtf8(c.refused));
            goOn(f, w, how);
            // Exactly one message, and the expected one, so the refusal is said once however many
            // events the way of going on produced.
            EXPECT_EQ(f.ui->texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(f.form.isVisible());
            // Zero posts shows that the handler never ran, and no kept date shows that the date
            // gate was not passed either.
            EXPECT_EQ(f.posts, 0);
            EXPECT_FALSE(f.keptDate.has_value());
            // On failure, the class of whatever holds the keyboard is printed.
            EXPECT_TRUE(w->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none"); // the keyboard stays, as with Return
            // The refused text has been replaced by the value the field held before.
            EXPECT_EQ(GateForm::shown(w), QString::fromUtf8(c.kept));
            // Neither bound column has changed.
            EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 1234.5);
            EXPECT_EQ(f.d.stored("C1", "DATAINS").toString(), "2024-03-05");
            // The next keys replace the value shown, whatever key comes next.
            QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(c.retyped));
            // Tab leaves the field with the retyped value, then "Registra" runs the whole save.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::mouseClick(f.save, Qt::LeftButton);
            EXPECT_EQ(f.form.result(), QDialog::Accepted);
            // Still only the refusal's message, so the retyped value passed without another one.
            EXPECT_EQ(f.ui->texts().size(), 1) << f.ui->texts().join(u'|').toStdString();
            EXPECT_EQ(keptValue(f, c.kind), retypedValue.at(c.retyped));
        }
    }
}

// The five ways out that must leave even with a refused text in a field.
enum class Leave { Escape, ClickCancel, CancelMnemonic, FunctionKey, CloseBox };

const char *named(Leave how)
{
    switch (how) {
    case Leave::Escape: return "Esc";
    case Leave::ClickCancel: return "clic su Annulla";
    case Leave::CancelMnemonic: return "Alt+A";
    case Leave::FunctionKey: return "F6";
    case Leave::CloseBox: return "chiusura della finestra";
    }
    return "";
}

// Every way out is crossed with every refusal case. Each one must close the form as Rejected, with
// no message and nothing stored.
TEST(RefusalGate, AnnullaEscapeAndTheCloseBoxAlwaysLeaveSayingNothing)
{
    for (const Leave how : {Leave::Escape, Leave::ClickCancel, Leave::CancelMnemonic, Leave::FunctionKey,
                            Leave::CloseBox}) {
        for (const FieldCase &c : fieldCases) {
            SCOPED_TRACE(testing::Message() << c.name << " «" << c.refused << "», poi " << named(how));
            GateForm f;
            showActive(f.form);
            QWidget *w = f.field(c.kind);
            f.typeOver(w, QString::fromUtf8(c.refused));
            // Escape on a QDialog rejects it, and close() on a visible QDialog also ends as
            // Rejected, which stands in for the close box here.
            switch (how) {
            case Leave::Escape: QTest::keyClick(w, Qt::Key_Escape); break;
            case Leave::ClickCancel: QTest::mouseClick(f.cancel, Qt::LeftButton); break;
            case Leave::CancelMnemonic: QTest::keyClick(w, Qt::Key_A, Qt::AltModifier); break;
            case Leave::FunctionKey: QTest::keyClick(w, Qt::Key_F6); break;
            case Leave::CloseBox: f.form.close(); break;
            }
            // Retries until the form is hidden, since that may come after queued events.
            QTRY_VERIFY(!f.form.isVisible());
            EXPECT_EQ(f.form.result(), QDialog::Rejected);
            // No message at all: the refused text is dropped in silence.
            EXPECT_TRUE(f.ui->texts().isEmpty()) << f.ui->texts().join(u'|').toStdString();
            EXPECT_EQ(f.posts, 0);
            // A click that left also leaves "Annulla" drawn up.
            EXPECT_FALSE(f.cancel->isDown());
            // The table's pending edit is cancelled before the stored values are compared with the
            // originals.
            f.t.cancel();
            EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 1234.5);
            EXPECT_EQ(f.d.stored("C1", "DATAINS").toString(), "2024-03-05");
        }
    }
}

// A click held back by a refusal leaves no button drawn down.
TEST(RefusalGate, AHeldClickLeavesTheButtonUp)
{
    // Each case runs the form modally with message boxes. The first script drives the form, and
    // the second answers the "Avviso" box that the refusal opens.
    for (const FieldCase &c : fieldCases) {
        SCOPED_TRACE(c.name);
        GateForm f(true);
        testsupport::ModalScripts modal;
        // Stays false unless the first script reached its check.
        bool up = false;
        modal.scripts.push_back([&](QDialog &dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }));
            QWidget *w = f.field(c.kind);
            f.typeOver(w, QString::fromUtf8(c.refused));
            QTest::mouseClick(f.save, Qt::LeftButton);
            // Waits for the refusal box to close and the keyboard to come back to the refused
            // field.
            EXPECT_TRUE(QTest::qWaitFor([w] { return w->hasFocus(); }));
            // All three must hold at once: save is not drawn down, the handler never ran, and the
            // form is still open.
            up = !f.save->isDown() && f.posts == 0 && dialog.isVisible();
            // Ends exec, which must then return Rejected.
            dialog.reject();
        });
        modal.scripts.push_back([](QDialog &box) {
            EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isActiveWindow(); }));
            QTest::keyClick(&box, Qt::Key_Return);
        });
        EXPECT_EQ(f.form.exec(), QDialog::Rejected);
        EXPECT_TRUE(up);
        // The untitled form, then one "Avviso" box, and no other modal dialog.
        EXPECT_EQ(modal.seen, (QStringList{QString(), QStringLiteral("Avviso")}));
        // No modal dialog appeared without a script to answer it.
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    }
}

// Enter on the refusal box's own OK: its press closes the box, and the rest
// of the key (its release, a repeat) reaches the window. Nothing registers
// a refused date, nor one the person did not type.
TEST(RefusalGate, EnterOnTheRefusalsOwnOkRegistersNothing)
{
    // Both date kinds are run modally, with message boxes.
    for (const Kind kind : {Kind::PlainDate, Kind::BoundDate}) {
        SCOPED_TRACE(kind == Kind::PlainDate ? "data" : "data legata");
        GateForm f(true);
        testsupport::ModalScripts modal;
        QString shownAfter;
        int registeredAfter = -1;
        bool keyboardInField = false;
        modal.scripts.push_back([&](QDialog &dialog) {
            EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }));
            QWidget *w = f.field(kind);
            // "30/0/2027" has month zero and must be refused. The checks below also forbid
            // 30/10/2027, a date the person never typed, from being shown or registered.
            f.typeOver(w, QStringLiteral("30/0/2027"));
            // Alt+R reaches save from the refused field, the refusal box opens, and its script
            // presses Return without releasing it.
            QTest::keyClick(w, Qt::Key_R, Qt::AltModifier);
            keyboardInField = QTest::qWaitFor([w] { return w->hasFocus(); });
            // The rest of Enter, held down, goes where the keyboard is.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            QApplication::sendEvent(QApplication::focusWidget(), &repeat);
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Return);
            // Read while the form is still open, before exec returns.
            shownAfter = GateForm::shown(w);
            registeredAfter = f.posts;
        });
        modal.scripts.push_back([](QDialog &box) {
            EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isActiveWindow(); }));
            // Only the press, so the release and the repeat are left to the window.
            QTest::keyPress(&box, Qt::Key_Return);
        });
        f.form.exec();
        EXPECT_TRUE(keyboardInField);
        // The second modal dialog was the refusal box.
        EXPECT_EQ(modal.seen.value(1), QStringLiteral("Avviso"));
        EXPECT_EQ(f.ui->texts().value(0).contains(QStringLiteral("«30/0/2027» non è una data valida.")), true)
            << f.ui->texts().join(u'|').toStdString();
        EXPECT_NE(shownAfter, QStringLiteral("30/10/2027"));
        // Neither the repeat nor the release set off "Registra".
        EXPECT_EQ(registeredAfter, 0); // no command acted
        if (kind == Kind::PlainDate)
            EXPECT_NE(f.keptDate.value_or(QDate()), QDate(2027, 10, 30));
        else
            EXPECT_EQ(f.d.stored("C1", "DATAINS").toString(), "2024-03-05");
    }
}

} // namespace

namespace {

// A whole date typed digit by digit from the first place, over a February,
// a 30-day and a 31-day month, in a date box and a bound date, left every
// way: the date typed, whole.
TEST(RefusalGate, AWholeDateIsTypedOverAnyDateShown)
{
    // The last day of a 28-day, a 30-day and a 31-day month, each in turn the date shown before
    // typing.
    const QDate shownDates[] = {QDate(2026, 2, 28), QDate(2025, 11, 30), QDate(2027, 1, 31)};
    // Typed with and without slashes, a leap day, and a single-digit day and month. For example,
    // "31122026" over 30/11/2025 must give 2026-12-31.
    const struct {
        const char *typed;
        QDate taken;
    } typedDates[] = {
        {"30032026", QDate(2026, 3, 30)},   {"31/03/2026", QDate(2026, 3, 31)},
        {"31122026", QDate(2026, 12, 31)},  {"31/12/2026", QDate(2026, 12, 31)},
        {"29/02/2024", QDate(2024, 2, 29)}, {"5/3/2026", QDate(2026, 3, 5)},
    };
    for (const QDate &shown : shownDates) {
        for (const auto &t : typedDates) {
            for (const Kind kind : {Kind::PlainDate, Kind::BoundDate}) {
                for (const GoOn how : {GoOn::Tab, GoOn::Backtab, GoOn::Return, GoOn::ClickDefault, GoOn::Mnemonic}) {
                    SCOPED_TRACE(testing::Message() << (kind == Kind::PlainDate ? "data " : "data legata ")
                                                    << shown.toString(Qt::ISODate).toStdString() << ", «"
                                                    << t.typed << "», poi " << named(how));
                    GateForm f;
                    // The plain box and the stored DATAINS both start from the same date shown.
                    f.date->setDate(shown);
                    f.t.edit();
                    f.t.fieldByName("DATAINS").setValue(shown);
                    f.t.post();
                    showActive(f.form);
                    QWidget *w = f.field(kind);
                    w->setFocus();
                    QTRY_VERIFY(w->hasFocus());
                    // One keyClicks call per character, so each digit arrives as its own step.
                    for (const QChar c : QString::fromLatin1(t.typed))
                        QTest::keyClicks(w, QString(c));
                    goOn(f, w, how);
                    // Tab and Shift+Tab only move on, so the form is still open and "Registra" is
                    // clicked. Return, the click and Alt+R may already have accepted it.
                    if (f.form.isVisible())
                        QTest::mouseClick(f.save, Qt::LeftButton);
                    EXPECT_TRUE(f.ui->texts().isEmpty()) << f.ui->texts().join(u'|').toStdString();
                    EXPECT_EQ(f.form.result(), QDialog::Accepted);
                    // The plain date is read from what the handler kept, and the bound date from
                    // the stored column, both in ISO form.
                    const QString taken = kind == Kind::PlainDate ? keptValue(f, kind)
                                                                  : f.d.stored("C1", "DATAINS").toString();
                    EXPECT_EQ(taken, t.taken.toString(Qt::ISODate));
                }
            }
        }
    }
}

// A price is edited with the decimals it keeps; a value the person did not
// change is not rewritten, one typed is stored as shown.
TEST(RefusalGate, APriceKeepsTheDecimalsItHolds)
{
    // The price is stored as 20.98765 and edited as "20,9877". End, 1, Backspace brings the text
    // back unchanged, so the full value must stay. End, Backspace, 8 gives "20,9878", which is
    // stored as typed.
    const struct {
        const char *name;
        std::vector<Qt::Key> keys;
        double stored;
    } cases[] = {
        {"nothing changed", {Qt::Key_End, Qt::Key_1, Qt::Key_Backspace}, 20.98765},
        {"a decimal typed", {Qt::Key_End, Qt::Key_Backspace, Qt::Key_8}, 20.9878},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database for each case, with one row inserted into mag00.
        FormData d;
        d.db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION, PREZZO) VALUES ('01', 'A1', 'Vite', 20.98765)");
        Table t{d.db};
        t.setTableName("mag00.dbf");
        t.setIndexName("CODICE");
        t.open();
        DataSource src{&t};
        platform::ScriptedUserInteraction ui;
        QDialog form;
        auto *price = new ui::DBAmountEdit;
        auto *ok = new QPushButton(QStringLiteral("OK"));
        auto *layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Prezzo"), price);
        layout->addRow(ok);
        price->setUserInteraction(&ui);
        price->setDataSource(&src);
        price->setDataField(QStringLiteral("PREZZO"));
        // Accepts only when the post succeeds, so a failed post leaves the form open.
        QObject::connect(ok, &QPushButton::clicked, &form, [&] {
            if (ui::runUserAction(&ui, [&t] { t.post(); }))
                form.accept();
        });
        showActive(form);
        price->setFocus();
        QTRY_VERIFY(price->hasFocus());
        EXPECT_EQ(price->text(), "20,9877"); // edited with the decimals it keeps
        for (const Qt::Key key : c.keys)
            QTest::keyClick(price, key);
        QTest::keyClick(price, Qt::Key_Tab);
        QTest::mouseClick(ok, Qt::LeftButton);
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'|').toStdString();
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so a rounding rewrite to
        // 20.9877 would fail the first case.
        EXPECT_DOUBLE_EQ(d.db.scalar("SELECT PREZZO FROM mag00 WHERE CODICE = 'A1'").toDouble(), c.stored);
    }
}

// A date box entered by a click anywhere in its text (inside the day, the
// month or the year) takes a date typed whole, "/" and all, without the
// keyboard leaving it, or refuses it naming the field.
TEST(RefusalGate, ADateBoxClickedAnywhereTakesTheDateTypedWhole)
{
    // The plain box, the bound date, and a DateLineEdit that is added to the form here.
    enum class Box { Plain, Bound, MayStayEmpty };
    const QDate shown(2026, 12, 15);
    const struct {
        // "30/06" gives 30 June in the shown date's year, 2026. An invalid expected date marks a
        // text that must be refused, such as "2027" or 31 February.
        const char *typed;
        QDate taken; // invalid: refused
    } cases[] = {
        {"30/06", QDate(2026, 6, 30)},      {"31/12/2026", QDate(2026, 12, 31)}, {"14122026", QDate(2026, 12, 14)},
        {"30/04/2026", QDate(2026, 4, 30)}, {"2027", QDate()},                   {"31/02/2026", QDate()},
    };
    for (const Box box : {Box::Plain, Box::Bound, Box::MayStayEmpty})
        for (const int place : {1, 4, 8}) // inside the day, the month, the year
            for (const auto &c : cases) {
                SCOPED_TRACE(testing::Message() << "box " << int(box) << ", click at " << place << ", «" << c.typed
                                                << "»");
                GateForm f;
                // Inserted at row 4, between «Data scadenza» and «Sconto». The layout reparents it
                // to the form.
                auto *document = new ui::DateLineEdit(nullptr, f.ui);
                static_cast<QFormLayout *>(f.form.layout())->insertRow(4, QStringLiteral("Data documento"), document);
                document->setDate(shown);
                f.date->setDate(shown);
                f.t.edit();
                f.t.fieldByName("DATAINS").setValue(shown);
                f.t.post();
                showActive(f.form);
                // The keyboard starts in the first field, so the click is what enters the date
                // box.
                f.before->setFocus();
                QWidget *w = box == Box::Plain ? static_cast<QWidget *>(f.date)
                             : box == Box::Bound ? static_cast<QWidget *>(f.since)
                                                 : static_cast<QWidget *>(document);
                // The box is either a QLineEdit itself or holds one.
                auto *edit = qobject_cast<QLineEdit *>(w);
                if (!edit)
                    edit = w->findChild<QLineEdit *>();
                ASSERT_TRUE(edit);
                ASSERT_EQ(edit->text(), QStringLiteral("15/12/2026"));
                // Placing the cursor gives the left edge of the character at that position. Half
                // that character's width is added, so the click lands in the middle of it.
                edit->setCursorPosition(place);
                const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
                const QPoint at(cursor.left() + edit->fontMetrics().horizontalAdvance(edit->text().mid(place, 1)) / 2,
                                edit->height() / 2);
                QTest::mouseClick(edit, Qt::LeftButton, {}, at);
                QTRY_VERIFY(w->hasFocus());
                // Each key goes to whatever holds the keyboard, so a key that moved it elsewhere
                // would send the following keys astray, and the check below would show it.
                for (const QChar ch : QString::fromLatin1(c.typed))
                    QTest::keyClicks(QApplication::focusWidget(), QString(ch));
                EXPECT_TRUE(w->hasFocus()) << "the keyboard left the date for "
                                           << QApplication::focusWidget()->objectName().toStdString();
                // Tab leaves the box, which takes or refuses the typed text.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                const QDate now = box == Box::Plain   ? f.date->date()
                                  : box == Box::Bound ? f.t.fieldByName("DATAINS").asDate()
                                                      : document->date();
                // A taken text gives no message and the expected date. A refused one gives exactly
                // one message naming the box's label, keeps the date shown, and keeps the keyboard
                // in the box.
                if (c.taken.isValid()) {
                    EXPECT_TRUE(f.ui->texts().isEmpty()) << f.ui->texts().join(u'|').toStdString();
                    EXPECT_EQ(now, c.taken);
                } else {
                    ASSERT_EQ(f.ui->texts().size(), 1);
                    EXPECT_TRUE(f.ui->texts().value(0).contains(box == Box::Plain   ? QStringLiteral("«Data scadenza»")
                                                                : box == Box::Bound ? QStringLiteral("«Cliente dal»")
                                                                                    : QStringLiteral("«Data documento»")))
                        << f.ui->texts().value(0).toStdString();
                    EXPECT_EQ(now, shown);
                    EXPECT_TRUE(w->hasFocus());
                }
            }
}

// Alt with a letter that no button takes (a mnemonic the window lacks)
// types nothing into a date box: the date typed stays as it was.
TEST(RefusalGate, AltWithALetterTypesNothingIntoADate)
{
    // One form with the same three date boxes, each typed into in turn.
    GateForm f;
    auto *document = new ui::DateLineEdit(nullptr, f.ui);
    static_cast<QFormLayout *>(f.form.layout())->insertRow(4, QStringLiteral("Data documento"), document);
    f.t.edit();
    f.t.fieldByName("DATAINS").setValue(QDate(2026, 12, 15));
    f.t.post();
    showActive(f.form);
    for (QWidget *w : {static_cast<QWidget *>(f.date), static_cast<QWidget *>(f.since), static_cast<QWidget *>(document)}) {
        SCOPED_TRACE(w->metaObject()->className());
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        // No button has the mnemonic Q, so Alt+Q has nothing to trigger, and the text just typed
        // must stay exactly as it was.
        QTest::keyClicks(w, QStringLiteral("31/12/2026"));
        QTest::keyClick(w, Qt::Key_Q, Qt::AltModifier);
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit)
            edit = w->findChild<QLineEdit *>();
        EXPECT_EQ(edit->text(), QStringLiteral("31/12/2026"));
        // The date typed is valid, so leaving the box says nothing.
        QTest::keyClick(w, Qt::Key_Tab);
        EXPECT_TRUE(f.ui->texts().isEmpty()) << f.ui->texts().join(u'|').toStdString();
    }
}

} // namespace
