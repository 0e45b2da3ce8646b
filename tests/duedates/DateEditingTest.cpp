// The dates of the due-date form, the payment form and the RiBa filter edited
// as a person edits a text box: a click, a double click, BackSpace, End and
// the keys typed change the place pointed at and nothing else, and the date
// registered or listed from is the one the text then reads.

#include "RegisterFixture.h"

#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "tests/support/CaretPoint.h"
#include "ui/DateEdit.h"

#include <QToolButton>

namespace {

using testsupport::caretPoint;
using testsupport::charPoint;

// What a person does in a date box, at a place of its text.
enum class Act { Click, DoubleClick, BackSpace, ShiftLeft, End, Return, AltR };

struct Step {
    Act act;
    int at = 0;
};

// Acts on the date box `box` as a person does, step by step.
void edit(QWidget *box, const std::vector<Step> &steps)
{
    QLineEdit *line = testsupport::textLineOf(box);
    for (const Step &s : steps) {
        switch (s.act) {
        case Act::Click: QTest::mouseClick(line, Qt::LeftButton, {}, caretPoint(line, s.at)); break;
        case Act::DoubleClick: QTest::mouseDClick(line, Qt::LeftButton, {}, charPoint(line, s.at)); break;
        case Act::BackSpace: QTest::keyClick(box, Qt::Key_Backspace); break;
        case Act::ShiftLeft: QTest::keyClick(box, Qt::Key_Left, Qt::ShiftModifier); break;
        case Act::End: QTest::keyClick(box, Qt::Key_End); break;
        case Act::Return: QTest::keyClick(box, Qt::Key_Return); break;
        case Act::AltR: QTest::keyClick(box, Qt::Key_R, Qt::AltModifier); break;
        }
        QApplication::processEvents();
    }
}

class DateEditingTest : public RegisterFixture {};

TEST_F(DateEditingTest, TheDueDateFormStoresThePartOfTheDateEdited)
{
    const testsupport::NoTripleClicks noTripleClicks;
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    year = QStringLiteral("2026");
    const struct {
        const char *name;
        std::vector<Step> before;
        const char *typed;
        std::vector<Step> after;
        QDate stored;
    } cases[] = {
        {"BackSpace over the month, 11, Alt+R",
         {{Act::Click, 5}, {Act::BackSpace}, {Act::BackSpace}},
         "11",
         {{Act::AltR}},
         QDate(2026, 11, 15)},
        {"the month selected with Shift, BackSpace, 11, Return",
         {{Act::Click, 5}, {Act::ShiftLeft}, {Act::ShiftLeft}, {Act::BackSpace}},
         "11",
         {{Act::Return}},
         QDate(2026, 11, 15)},
        {"a double click on the month, 03, Return", {{Act::DoubleClick, 3}}, "03", {{Act::Return}}, QDate(2026, 3, 15)},
        {"a click inside the day, a whole date, Return",
         {{Act::Click, 1}},
         "30/06/2027",
         {{Act::Return}},
         QDate(2027, 6, 30)},
    };
    duedates::TWScadenze &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM SCADENZE");
        ui.clear();
        QString shown;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<duedates::TWInseScad &>(d);
            ASSERT_TRUE(QTest::qWaitFor([&f] { return f.EditData->hasFocus(); }));
            shown = f.EditData->text();
            edit(f.EditData, c.before);
            QTest::keyClicks(f.EditData, QString::fromLatin1(c.typed));
            edit(f.EditData, c.after);
            EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); })) << "registered";
        });
        regtest::click(w.BInserisci);
        EXPECT_EQ(shown, QStringLiteral("15/12/2026"));
        EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'|').toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT DATA FROM SCADENZE")).toDate(), c.stored);
    }
}

TEST_F(DateEditingTest, ThePaymentFormStoresTheYearEdited)
{
    clock.set(QDateTime(QDate(2026, 12, 7), QTime(9, 0)));
    const QString key = store->InsertDueDate(due("P", 1000, QDate(2026, 12, 7), "C0001", "N"));
    duedates::TWScadenze &w = open();
    clickRow(key);
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    ui.clear();
    QString shown;
    driver.scripts.push_back([&](QDialog &d) {
        auto &f = static_cast<duedates::TWInsePagRisc &>(d);
        ASSERT_TRUE(QTest::qWaitFor([&f] { return f.EditData->hasFocus(); }));
        shown = f.EditData->text();
        edit(f.EditData, {{Act::End}, {Act::BackSpace}});
        QTest::keyClicks(f.EditData, QStringLiteral("8"));
        edit(f.EditData, {{Act::Return}});
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); })) << "registered";
    });
    regtest::click(w.BInserisci);
    EXPECT_EQ(shown, QStringLiteral("07/12/2026"));
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'|').toStdString();
    const QList<duedates::Row> payments = store->Payments(key);
    ASSERT_EQ(payments.size(), 1);
    EXPECT_EQ(payments[0].value("DATAPAGRIS").toDate(), QDate(2028, 12, 7));
}

// "emesse a partire dal" is a date box: a date typed after a click replaces
// the one shown, a part edited changes that part, "Aggiorna" lists the
// batches from the date typed, and a text that is no date is refused aloud,
// naming the field, with the list left as it was.
TEST_F(DateEditingTest, TheBatchFilterIsADateBox)
{
    for (const char *made : {"2004-01-10", "2004-02-20", "2004-03-01"})
        db.exec("INSERT INTO RIBAT (CODICEUNIC, DATACREAZ) VALUES (?1, ?2)",
                QVariantList{QString(QString::fromLatin1(made) + QStringLiteral("/1")), QString::fromLatin1(made)});
    const testsupport::NoTripleClicks noTripleClicks;
    duedates::TWScadenze &w = open();
    w.PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    QWidget *from = w.MaskEdit1;
    QLineEdit *line = testsupport::textLineOf(from);
    EXPECT_EQ(line->text(), QStringLiteral("01/03/2004"));
    EXPECT_EQ(w.QRiba->recordCount(), 1);
    ASSERT_FALSE(from->hasFocus());
    const struct {
        const char *name;
        std::vector<Step> before;
        const char *typed;
        const char *shown;  // after "Aggiorna"
        int listed;         // batches listed
        const char *refusal;
    } cases[] = {
        {"a click inside the month, a whole date", {{Act::Click, 4}}, "20/02/2004", "20/02/2004", 2, ""},
        {"a double click on the month, 01", {{Act::DoubleClick, 3}}, "01", "20/01/2004", 2, ""},
        {"End, BackSpace, 3: a year without batches", {{Act::Click, 0}, {Act::End}, {Act::BackSpace}}, "3", "20/01/2003", 3, ""},
        {"a click on the month, 11", {{Act::Click, 3}}, "11", "20/01/2003", 3,
         "«emesse a partire dal»: «20/1101/2003» non è una data valida."},
        {"a double click on the month, 13", {{Act::DoubleClick, 3}}, "13", "20/01/2003", 3,
         "«emesse a partire dal»: «20/13/2003» non è una data valida."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        edit(from, c.before);
        QTest::keyClicks(from, QString::fromLatin1(c.typed));
        regtest::click(w.SpeedButton1);
        EXPECT_EQ(ui.texts(), *c.refusal ? QStringList{QString::fromUtf8(c.refusal)} : QStringList{});
        EXPECT_EQ(line->text(), QLatin1String(c.shown));
        EXPECT_EQ(w.QRiba->recordCount(), c.listed);
    }
    // Left by Tab, a text that is no date is refused too.
    ui.clear();
    edit(from, {{Act::DoubleClick, 0}});
    QTest::keyClicks(from, QStringLiteral("32"));
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(ui.texts(), QStringList{"«emesse a partire dal»: «32/01/2003» non è una data "
                                      "valida."});
    EXPECT_TRUE(from->hasFocus());
    EXPECT_EQ(line->text(), QStringLiteral("20/01/2003"));
}

} // namespace
