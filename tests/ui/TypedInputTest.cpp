// A refused text holds back what the person does to go on: Return, a click
// on the window's OK and the OK's mnemonic. One refusal is shown, the window
// stays open with the keyboard in the refused field and nothing is posted;
// the next click goes through. Each field kind that refuses: a bound amount,
// a number box and a whole-number box.

#include "DataFormFixture.h"
#include "FieldTyping.h"
#include "MessageBoxes.h"

#include "engine/Dataset.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBEdit.h"
#include "ui/DBSupport.h"
#include "ui/NumberBox.h"

#include <QDialog>
#include <QRegularExpression>
#include <QFormLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace uitest;

namespace {

// A customer's credit, a discount and a row count on a dialog whose OK
// posts the customer.
struct CreditForm {
    FormData d;
    Table t{d.db};
    DataSource src{&t};
    platform::ScriptedUserInteraction scripted;
    MessageBoxes boxes;
    platform::ScriptedUserInteraction *ui = &scripted;
    QDialog form;
    ui::DBAmountEdit *credit = new ui::DBAmountEdit;
    ui::NumberBox *discount = new ui::NumberBox;
    ui::IntegerBox *rows = new ui::IntegerBox;
    QPushButton *ok = new QPushButton(QStringLiteral("&OK"));
    QPushButton *cancel = new QPushButton(QStringLiteral("Annulla"));
    int posts = 0;

    explicit CreditForm(bool messageBoxes = false)
    {
        if (messageBoxes)
            ui = &boxes;
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        credit->setUserInteraction(ui);
        credit->setDataSource(&src);
        credit->setDataField(QStringLiteral("FIDO"));
        discount->makePercent();
        discount->setUserInteraction(ui);
        rows->setRange(0, 999);
        rows->setUserInteraction(ui);
        ok->setDefault(true);
        auto *layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Fido"), credit);
        layout->addRow(QStringLiteral("Sconto"), discount);
        layout->addRow(QStringLiteral("Righe"), rows);
        layout->addRow(ok, cancel);
        QObject::connect(ok, &QPushButton::clicked, &form, [this] {
            ++posts;
            if (ui::runUserAction(ui, [this] { t.post(); }))
                form.accept();
        });
        QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
    }

    static void typeOver(QWidget *field, const QString &text) { typeOverField(field, text); }
    static QString shown(QWidget *field) { return fieldText(field); }
};

enum class GoOn { Return, ClickOk, Mnemonic };

const char *named(GoOn how)
{
    return how == GoOn::Return ? "Invio" : how == GoOn::ClickOk ? "clic su OK" : "Alt+O";
}

void goOn(CreditForm &f, QWidget *field, GoOn how)
{
    switch (how) {
    case GoOn::Return:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    case GoOn::ClickOk:
        QTest::mouseClick(f.ok, Qt::LeftButton);
        break;
    case GoOn::Mnemonic:
        QTest::keyClick(field, Qt::Key_O, Qt::AltModifier);
        break;
    }
    QApplication::processEvents();
}

TEST(TypedInput, ARefusedTextKeepsTheWindowOpenWithTheKeyboardInTheField)
{
    const struct {
        QWidget *(*field)(CreditForm &);
        const char *typed;
        const char *refusal;
    } cases[] = {
        {[](CreditForm &f) -> QWidget * { return f.credit; }, "12a", "«Fido»: «12a» non è un numero valido."},
        {[](CreditForm &f) -> QWidget * { return f.credit; }, "12345678901234567",
         "«Fido»: «12345678901234567» è troppo grande."},
        {[](CreditForm &f) -> QWidget * { return f.discount; }, "1,2,3", "«Sconto»: «1,2,3» non è un numero valido."},
        {[](CreditForm &f) -> QWidget * { return f.rows; }, "1,5", "«Righe»: «1,5» non è un numero intero."},
    };
    for (const GoOn how : {GoOn::Return, GoOn::ClickOk, GoOn::Mnemonic}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.typed << ", poi " << named(how));
            CreditForm f;
            showActive(f.form);
            QWidget *field = c.field(f);
            CreditForm::typeOver(field, QString::fromUtf8(c.typed));
            goOn(f, field, how);
            EXPECT_EQ(f.ui->texts(), QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_TRUE(f.form.isVisible());
            EXPECT_EQ(f.form.result(), QDialog::Rejected);
            EXPECT_EQ(f.posts, 0); // the OK was not run
            EXPECT_TRUE(field->hasFocus());
            EXPECT_NE(CreditForm::shown(field), QString::fromUtf8(c.typed)); // its value shown again
            EXPECT_DOUBLE_EQ(f.d.stored("C1", "FIDO").toDouble(), 1234.5);
        }
    }
}

TEST(TypedInput, TheClickAfterTheHeldOneGoesThrough)
{
    CreditForm f;
    showActive(f.form);
    CreditForm::typeOver(f.credit, QStringLiteral("12a"));
    QTest::mouseClick(f.ok, Qt::LeftButton);
    EXPECT_TRUE(f.form.isVisible()); // held: the person reads the refusal first
    EXPECT_EQ(f.posts, 0);
    EXPECT_TRUE(f.credit->hasFocus());
    CreditForm::typeOver(f.credit, QStringLiteral("2.500,75"));
    QTest::mouseClick(f.ok, Qt::LeftButton);
    EXPECT_EQ(f.form.result(), QDialog::Accepted);
    EXPECT_EQ(f.ui->texts().size(), 1);
    EXPECT_DOUBLE_EQ(f.d.stored("C1", "FIDO").toDouble(), 2500.75);
}

// The same with the program's way of showing a refusal: a modal message box,
// over a dialog that runs with exec().
TEST(TypedInput, ARefusalShownInAMessageBoxHoldsBackTheClickOnOk)
{
    CreditForm f(true);
    testsupport::ModalScripts modal;
    bool openAfterRefusal = false, keyboardInField = false;
    modal.scripts.push_back([&](QDialog &dialog) {
        EXPECT_EQ(&dialog, &f.form);
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }));
        CreditForm::typeOver(f.credit, QStringLiteral("12a"));
        QTest::mouseClick(f.ok, Qt::LeftButton);
        openAfterRefusal = dialog.isVisible() && f.posts == 0;
        // The dialog has the keyboard back once the message box is gone.
        keyboardInField = QTest::qWaitFor([&f] { return f.credit->hasFocus(); });
        CreditForm::typeOver(f.credit, QStringLiteral("99"));
        QTest::mouseClick(f.ok, Qt::LeftButton);
    });
    modal.scripts.push_back([](QDialog &box) {
        EXPECT_EQ(box.objectName(), QStringLiteral("Avviso"));
        box.accept();
    });
    EXPECT_EQ(f.form.exec(), QDialog::Accepted);
    EXPECT_EQ(modal.seen, (QStringList{QString(), QStringLiteral("Avviso")}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(keyboardInField);
    EXPECT_EQ(f.ui->texts(), QStringList{QStringLiteral("«Fido»: «12a» non è un numero valido.")});
    EXPECT_DOUBLE_EQ(f.d.stored("C1", "FIDO").toDouble(), 99);
}

} // namespace

// Return on a refused text with the program's way of showing it: the message
// box takes the keyboard from the field while the text is still there, and
// that is not a second refusal. One box, the dialog open, the keyboard back.
TEST(TypedInput, ReturnOnARefusedTextShowsOneMessageBox)
{
    CreditForm f(true);
    testsupport::ModalScripts modal;
    bool openAfterRefusal = false, keyboardInField = false;
    modal.scripts.push_back([&](QDialog &dialog) {
        EXPECT_TRUE(QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }));
        CreditForm::typeOver(f.credit, QStringLiteral("12a"));
        QTest::keyClick(f.credit, Qt::Key_Return);
        openAfterRefusal = dialog.isVisible() && f.posts == 0;
        keyboardInField = QTest::qWaitFor([&f] { return f.credit->hasFocus(); });
        dialog.reject();
    });
    modal.scripts.push_back([](QDialog &box) {
        EXPECT_TRUE(QTest::qWaitFor([&box] { return box.isActiveWindow(); }));
        box.accept();
    });
    EXPECT_EQ(f.form.exec(), QDialog::Rejected);
    EXPECT_EQ(modal.seen, (QStringList{QString(), QStringLiteral("Avviso")}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_TRUE(keyboardInField);
    EXPECT_EQ(f.ui->texts(), QStringList{QStringLiteral("«Fido»: «12a» non è un numero valido.")});
}

namespace {

// After a refusal the window system may take the window away and give it
// back (a real message box closing under a window manager): the value kept
// is still selected whole when the keyboard comes back, so the next keys
// replace it instead of joining it.
TEST(TypedInput, TheValueKeptIsSelectedWhenTheWindowComesBack)
{
    // Refused by Tab or by Return; the next key typed at once, or after the
    // events that came with the window's return.
    for (const Qt::Key way : {Qt::Key_Tab, Qt::Key_Return})
        for (const bool settled : {true, false})
            for (int kind = 0; kind < 3; ++kind) {
                SCOPED_TRACE(testing::Message() << "way " << way << " settled " << settled << " kind " << kind);
                CreditForm f;
                showActive(f.form);
                QWidget *field = kind == 0   ? static_cast<QWidget *>(f.credit)
                                 : kind == 1 ? static_cast<QWidget *>(f.discount)
                                             : static_cast<QWidget *>(f.rows);
                CreditForm::typeOver(field, QStringLiteral("12a"));
                QTest::keyClick(field, way);
                ASSERT_EQ(f.ui->texts().size(), 1);
                QTRY_VERIFY(field->hasFocus());
                // Away and back, as the window manager does once the message has gone.
                QWidget other;
                showActive(other);
                QTRY_VERIFY(!field->hasFocus());
                other.hide();
                showActive(f.form);
                QTRY_VERIFY(field->hasFocus());
                if (settled)
                    QApplication::processEvents(); // the events before the person's next key
                QTest::keyClicks(field, QStringLiteral("3"));
                QTest::keyClick(field, Qt::Key_Tab);
                // "3", "3,00" or "3,00 %": the whole part is the key typed alone.
                EXPECT_EQ(CreditForm::shown(field)
                              .section(QLatin1Char(','), 0, 0)
                              .remove(QRegularExpression(QStringLiteral("[^0-9]"))),
                          QStringLiteral("3"))
                    << CreditForm::shown(field).toStdString();
            }
}

} // namespace
