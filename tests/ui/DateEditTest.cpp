// The date box of the windows that are not bound to a field: a date typed at
// once is taken as typed, from its first character, and a text that is no
// date is refused naming the field, with Enter going no further.

#include "DataFormFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "ui/DateEdit.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace uitest;

namespace {

struct DateForm {
    platform::ScriptedUserInteraction ui;
    QDialog form;
    QLineEdit *before = new QLineEdit;
    ui::DateEdit *date = new ui::DateEdit(QDate(2025, 11, 28), nullptr, &ui);
    QPushButton *ok = new QPushButton(QStringLiteral("OK"));
    int accepted = 0;

    DateForm()
    {
        auto *layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Descrizione"), before);
        layout->addRow(QStringLiteral("Data operazione"), date);
        layout->addRow(ok);
        ok->setDefault(true);
        date->setCalendarPopup(true);
        QObject::connect(ok, &QPushButton::clicked, &form, [this] { ++accepted; });
        showActive(form);
    }
    // The keyboard comes into the date with Tab from the field before it.
    void tabIn()
    {
        before->setFocus();
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(date->hasFocus());
    }
};

TEST(DateEdit, ADateTypedAtOnceIsTakenAsTyped)
{
    const struct {
        const char *typed;
        QDate taken;
    } cases[] = {
        {"15/12/2026", QDate(2026, 12, 15)}, // each "/" ends the day or month it follows
        {"15122026", QDate(2026, 12, 15)},
        {"5/3/2026", QDate(2026, 3, 5)},
        {"1/12/2026", QDate(2026, 12, 1)},
        {"01/02/2024", QDate(2024, 2, 1)},
        {"29/02/2024", QDate(2024, 2, 29)}, // not the 28th, for February of 2025 shown before
        {"31/12/2026", QDate(2026, 12, 31)}, // not the 30th, for the November shown before
    };
    for (const auto &c : cases) {
        DateForm f;
        f.tabIn();
        QTest::keyClicks(f.date, QString::fromLatin1(c.typed));
        QTest::keyClick(f.date, Qt::Key_Tab);
        EXPECT_EQ(f.date->date().toString(Qt::ISODate).toStdString(), c.taken.toString(Qt::ISODate).toStdString())
            << c.typed;
        EXPECT_TRUE(f.ui.texts().isEmpty()) << c.typed << ": " << f.ui.texts().join('|').toStdString();
    }
}

TEST(DateEdit, TheProgramsFocusPutsTheKeyboardInTheDay)
{
    DateForm f;
    f.date->setFocus();
    QTRY_VERIFY(f.date->hasFocus());
    QTest::keyClicks(f.date, QStringLiteral("15/12/2026"));
    EXPECT_EQ(f.date->date().toString(Qt::ISODate).toStdString(), "2026-12-15");
}

// Left or confirmed with a text that is no date: refused naming the field,
// the box shows its date again, and Enter does not press the default button.
TEST(DateEdit, ATextThatIsNoDateIsRefusedNamingTheField)
{
    const struct {
        const char *typed;
        const char *refusal;
    } cases[] = {
        {"15/12/2", "«Data operazione»: «15/12/2» non è una data valida."},
        // Not cut to the 28th: February of 2026 has no 31st.
        {"31/02/2026", "«Data operazione»: «31/02/2026» non è una data valida."},
        {"31/11", "«Data operazione»: «31/11/2025» non è una data valida."},
    };
    for (const auto &c : cases) {
        for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
            DateForm f;
            f.tabIn();
            QTest::keyClicks(f.date, QString::fromLatin1(c.typed));
            QTest::keyClick(f.date, leave);
            EXPECT_EQ(f.ui.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.typed << " " << leave;
            EXPECT_EQ(f.date->text().toStdString(), "28/11/2025") << c.typed << " " << leave;
            EXPECT_EQ(f.date->date().toString(Qt::ISODate).toStdString(), "2025-11-28") << c.typed << " " << leave;
            EXPECT_EQ(f.accepted, 0) << c.typed << " " << leave;
            if (leave == Qt::Key_Return) {
                // Still in the box, typed again from the day.
                QTest::keyClicks(f.date, QStringLiteral("02/01/2027"));
                QTest::keyClick(f.date, Qt::Key_Tab);
                EXPECT_EQ(f.date->date().toString(Qt::ISODate).toStdString(), "2027-01-02") << c.typed;
            }
        }
    }
    // A date taken, Enter goes on to the default button.
    DateForm f;
    f.tabIn();
    QTest::keyClicks(f.date, QStringLiteral("01/01/2027"));
    QTest::keyClick(f.date, Qt::Key_Return);
    EXPECT_EQ(f.date->date().toString(Qt::ISODate).toStdString(), "2027-01-01");
    EXPECT_EQ(f.accepted, 1);
    EXPECT_TRUE(f.ui.texts().isEmpty());
}

} // namespace

namespace {

// The calendar of a date box opens from the keyboard (Alt+Down) over a date
// being typed, and the day picked on it is the box's date, shown whole.
TEST(DateEdit, TheCalendarOpensFromTheKeyboardAndSetsTheDayPicked)
{
    DateForm f;
    f.tabIn();
    QTest::keyClicks(f.date, QStringLiteral("12/1"));
    QTest::keyClick(f.date, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget *calendar = f.date->calendarWidget();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return calendar->isVisible(); }));
    calendar->setSelectedDate(QDate(2026, 1, 20));
    QTest::keyClick(calendar->findChild<QAbstractItemView *>(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([calendar] { return !calendar->isVisible(); }));
    EXPECT_EQ(f.date->date(), QDate(2026, 1, 20));
    EXPECT_EQ(f.date->text(), QStringLiteral("20/01/2026"));
    EXPECT_TRUE(QTest::qWaitFor([&f] { return f.date->hasFocus(); }));
    QTest::keyClick(f.date, Qt::Key_Tab);
    EXPECT_EQ(f.date->date(), QDate(2026, 1, 20));
    EXPECT_TRUE(f.ui.texts().isEmpty()) << f.ui.texts().join(u'|').toStdString();
}

} // namespace
