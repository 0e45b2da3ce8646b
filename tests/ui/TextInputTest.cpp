// The shared editors: upper-case codes, decimals typed with a comma or a
// point, and a date picked on the calendar.

#include "DataFormFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "ui/DBEdit.h"
#include "ui/TextInput.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// Three bound editors on one customer table opened by CODICE; the tests read back through FormData
// what post() wrote for record C1.
struct Editors {
    FormData d;
    Table t{d.db};
    DataSource src{&t};
    platform::ScriptedUserInteraction ui;
    // Declared after ui and src, so it is destroyed before them, and the editors it owns go while
    // the interaction and data source they use still exist.
    QWidget form;
    ui::DBUpperEdit *code = new ui::DBUpperEdit;
    ui::DBDecimalEdit *credit = new ui::DBDecimalEdit;
    ui::DBDateEdit *since = new ui::DBDateEdit;

    Editors()
    {
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        // The layout reparents the editors, created here without a parent, to form, which then
        // deletes them.
        auto *layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Codice"), code);
        layout->addRow(QStringLiteral("Fido"), credit);
        layout->addRow(QStringLiteral("Cliente dal"), since);
        for (ui::DBEdit *e : std::initializer_list<ui::DBEdit *>{code, credit, since}) {
            e->setUserInteraction(&ui);
            e->setDataSource(&src);
        }
        code->setDataField(QStringLiteral("RAGSOC"));
        credit->setDataField(QStringLiteral("FIDO"));
        since->setDataField(QStringLiteral("DATAINS"));
        showActive(form);
    }
    // Ctrl+A selects the whole text so the typed text replaces it, and Tab leaves the field, which
    // is when the editor reads what was typed.
    void retype(QLineEdit *e, const QString &text)
    {
        QTest::mouseClick(e, Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
};

TEST(TextInput, LettersTurnUpperAndNumbersStayAsTyped)
{
    QLineEdit upper, number;
    ui::makeUpperCase(&upper);
    ui::makeNumberEdit(&number);
    QTest::keyClicks(&upper, QStringLiteral("via roma 3/b"));
    EXPECT_EQ(upper.text(), QStringLiteral("VIA ROMA 3/B"));
    // Accented letters too, one character for one.
    EXPECT_EQ(ui::UpperCaseValidator::upper(QStringLiteral("caffè dell'àncora, cantù")), QStringLiteral("CAFFÈ DELL'ÀNCORA, CANTÙ"));
    // The ß stays as it is, because its full upper case is two characters and the validator maps
    // one character to one.
    EXPECT_EQ(ui::UpperCaseValidator::upper(QStringLiteral("straße")), QStringLiteral("STRAßE"));
    // Separators are not rewritten as they are typed: the reading decides.
    for (const QString &text : {QStringLiteral("1.000.000"), QStringLiteral("1.234,50"), QStringLiteral("-3,25"),
                                QStringLiteral("12.5x")}) {
        number.clear();
        QTest::keyClicks(&number, text);
        EXPECT_EQ(number.text(), text);
    }
}

TEST(TextInput, ANumberFieldReadsWhatIsTypedAndRefusesWhatIsNoNumber)
{
    Editors f;
    const struct {
        const char *typed;
        double stored;
    } read[] = {{"1.000.000", 1000000}, {"1.234,50", 1234.5}, {"1.5", 1.5}, {"2,25 %", 2.25}};
    for (const auto &c : read) {
        f.retype(f.credit, QString::fromUtf8(c.typed));
        f.t.post();
        EXPECT_DOUBLE_EQ(f.d.stored("C1", "FIDO").toDouble(), c.stored) << c.typed;
    }
    EXPECT_TRUE(f.ui.texts().isEmpty());
    // Letters, two commas, and points that do not split groups of three are each refused.
    for (const char *typed : {"12a", "1,2,3", "1.23.4"}) {
        f.ui.clear();
        f.retype(f.credit, QString::fromUtf8(typed));
        EXPECT_EQ(f.ui.texts(), QStringList{QStringLiteral("«Fido»: «%1» non è un numero valido.").arg(QString::fromUtf8(typed))});
        // Left, the field shows again what it holds: nothing unread stays for a save.
        EXPECT_EQ(f.credit->text(), QStringLiteral("2,25")) << typed;
        // cancel() drops the record's edit, so a refused text never reaches the stored value.
        f.t.cancel();
        EXPECT_DOUBLE_EQ(f.d.stored("C1", "FIDO").toDouble(), 2.25) << typed; // never stored as 0
    }
}

// A plain number edit of a dialog refuses, on leaving and on Enter, what is
// no number: the text it had comes back, and a refused Enter does not press
// the dialog's OK.
TEST(TextInput, APlainNumberEditRefusesWhatIsNoNumberAndEnterStaysInIt)
{
    platform::ScriptedUserInteraction answers;
    QDialog dialog;
    auto *credit = new QLineEdit(&dialog);
    ui::makeRefusingNumberEdit(credit, &answers);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Credito IVA precedente"), credit);
    form->addRow(ok);
    showActive(dialog);
    auto retype = [&](const QString &text, Qt::Key leave) {
        credit->setFocus();
        credit->selectAll();
        // Delete after selectAll empties the field before typing, which is what makes the empty
        // case below reach the field as "".
        pressKey(credit, Qt::Key_Delete);
        typeText(credit, text);
        pressKey(credit, leave);
    };
    const struct {
        const char *typed;
        Qt::Key leave;
        const char *shown;
        const char *said;
    } cases[] = {
        {"1.234,50", Qt::Key_Tab, "1.234,50", nullptr},
        {"12a", Qt::Key_Tab, "1.234,50", "«Credito IVA precedente»: «12a» non è un numero valido."},
        {"1,2,3", Qt::Key_Return, "1.234,50", "«Credito IVA precedente»: «1,2,3» non è un numero valido."},
        {"", Qt::Key_Tab, "", nullptr},
        {"x", Qt::Key_Enter, "", "«Credito IVA precedente»: «x» non è un numero valido."},
    };
    // Each case starts from what the previous one left: "12a" and "1,2,3" bring back "1.234,50",
    // and the accepted empty text is what "x" brings back.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        answers.clear();
        retype(QString::fromUtf8(c.typed), c.leave);
        EXPECT_EQ(credit->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(answers.texts().join(u'|').toStdString(), c.said ? c.said : "");
        EXPECT_TRUE(dialog.isVisible());
        // Only for a refused Return or Enter is the keyboard expected to stay in the field.
        if (c.leave != Qt::Key_Tab) {
            EXPECT_TRUE(credit->hasFocus());
        }
    }
    // OK clicked on a text that is no number: refused once, OK is not
    // pressed, and the keyboard is back in the field.
    answers.clear();
    credit->setFocus();
    credit->selectAll();
    typeText(credit, QStringLiteral("12a"));
    // The click on OK makes the field lose focus while it holds a refused text.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(answers.texts().join(u'|').toStdString(), "«Credito IVA precedente»: «12a» non è un numero valido.");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return credit->hasFocus(); }));
    // A number taken with Enter goes on to OK.
    retype(QStringLiteral("-18,60"), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(credit->text(), QStringLiteral("-18,60"));
}

TEST(TextInput, BoundEditorsWriteWhatIsTyped)
{
    Editors f;
    f.retype(f.code, QStringLiteral("nuovo nome"));
    f.retype(f.credit, QStringLiteral("1500.75"));
    f.t.post();
    EXPECT_EQ(f.d.stored("C1", "RAGSOC").toString(), QStringLiteral("NUOVO NOME"));
    EXPECT_DOUBLE_EQ(f.d.stored("C1", "FIDO").toDouble(), 1500.75);
}

TEST(TextInput, ADayPickedOnTheCalendarIsWritten)
{
    Editors f;
    f.since->showCalendar();
    auto *calendar = qobject_cast<QCalendarWidget *>(f.since->calendarPopup());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 5)); // opens on the shown date
    calendar->setSelectedDate(QDate(2024, 4, 18));
    // Return on the calendar's day view confirms the selected day and closes the popup.
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(f.since->text(), QStringLiteral("18/04/2024"));
    f.t.post();
    // Stored as an ISO date string, while the field shows day/month/year.
    EXPECT_EQ(f.d.stored("C1", "DATAINS").toString(), QStringLiteral("2024-04-18"));
}

} // namespace
