// The date of the due-date and payment forms, typed with the keyboard where
// the form puts it: a text that is no date is refused naming the field
// whatever the person does to register it (Alt+R, Return, a click on
// "Registra e esci"), nothing is registered and the form stays open with the
// keyboard in the date; a date then typed at once is registered as typed.

#include "RegisterFixture.h"

#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"

#include <QTest>

namespace {

enum class Way { AltR, Return, Click };

const char *wayName(Way w)
{
    switch (w) {
    case Way::AltR: return "Alt+R";
    case Way::Return: return "Return";
    case Way::Click: return "click";
    }
    return "";
}

// The texts that are no date, each tried every way.
const char *const refusedTexts[] = {"31/02/2026", "31/11/2026", "01/12/0000", "30/0/2027"};
const Way ways[] = {Way::AltR, Way::Return, Way::Click};

// What the form showed after the refused attempt.
struct AfterRefusal {
    QStringList said;
    bool open = false;
    bool keyboardInDate = false;
};

class EntryFormDatesTest : public RegisterFixture {
protected:
    // Types `typed` where the form puts the keyboard, tries to register it
    // `way`, then types `mended` at once and registers it with Alt+R.
    template <typename Form>
    AfterRefusal refuseThenMend(Form &f, const QString &typed, Way way, const QString &mended)
    {
        AfterRefusal after;
        EXPECT_TRUE(QTest::qWaitFor([&f] { return QApplication::focusWidget() == f.EditData; }));
        ui.clear();
        QTest::keyClicks(QApplication::focusWidget(), typed);
        switch (way) {
        case Way::AltR: QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier); break;
        case Way::Return: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); break;
        case Way::Click: QTest::mouseClick(f.BRegistra, Qt::LeftButton); break;
        }
        // A mnemonic that went through presses its button for a moment.
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.BRegistra->isDown(); }));
        QApplication::processEvents();
        after.said = ui.texts();
        after.open = f.isVisible() && f.result() != QDialog::Accepted;
        after.keyboardInDate = QTest::qWaitFor([&f] { return QApplication::focusWidget() == f.EditData; }, 1000);
        if (!after.open)
            return after;
        QTest::keyClicks(QApplication::focusWidget(), mended);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.isVisible(); })) << "registered";
        return after;
    }

    void expectRefused(const AfterRefusal &after, const char *field)
    {
        ASSERT_EQ(after.said.size(), 1) << after.said.join(" | ").toStdString();
        EXPECT_TRUE(after.said[0].startsWith(QStringLiteral("«%1»: ").arg(QLatin1String(field))))
            << after.said[0].toStdString();
        EXPECT_TRUE(after.said[0].endsWith(QStringLiteral("non è una data valida."))) << after.said[0].toStdString();
        EXPECT_TRUE(after.open);
        EXPECT_TRUE(after.keyboardInDate);
    }
};

TEST_F(EntryFormDatesTest, ANewDueDateRegistersOnlyTheDateTyped)
{
    duedates::TWScadenze &w = open();
    for (const char *text : refusedTexts) {
        for (const Way way : ways) {
            SCOPED_TRACE(std::string(text) + " + " + wayName(way));
            AfterRefusal after;
            driver.scripts.push_back([&](QDialog &d) {
                after = refuseThenMend(static_cast<duedates::TWInseScad &>(d), QString::fromLatin1(text), way,
                                       QStringLiteral("15/12/2026"));
            });
            regtest::click(w.BInserisci);
            expectRefused(after, "Data scadenza");
        }
    }
    // One due date per attempt, each on the date typed after the refusal.
    QStringList stored;
    engine::Statement keys = db.prepare(QStringLiteral("SELECT CHIAVE FROM SCADENZE"));
    while (keys.next())
        stored << store->DueDate(keys.textValue(0))->value("DATA").toDate().toString(Qt::ISODate);
    EXPECT_EQ(stored, QStringList(qsizetype(std::size(refusedTexts) * std::size(ways)), QStringLiteral("2026-12-15")));
}

TEST_F(EntryFormDatesTest, APaymentRegistersOnlyTheDateTyped)
{
    for (const char *text : refusedTexts) {
        for (const Way way : ways) {
            SCOPED_TRACE(std::string(text) + " + " + wayName(way));
            const QString key = store->InsertDueDate(due("P", 1000, QDate(2025, 11, 28), "C0001", "N"));
            ASSERT_FALSE(key.isEmpty());
            duedates::TWScadenze &w = open();
            clickRow(key);
            w.PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            AfterRefusal after;
            driver.scripts.push_back([&](QDialog &d) {
                after = refuseThenMend(static_cast<duedates::TWInsePagRisc &>(d), QString::fromLatin1(text), way,
                                       QStringLiteral("15/12/2026"));
            });
            regtest::click(w.BInserisci);
            expectRefused(after, "Data operazione");
            // One payment, on the date typed after the refusal.
            const QList<duedates::Row> payments = store->Payments(key);
            ASSERT_EQ(payments.size(), 1);
            EXPECT_EQ(payments[0].value("DATAPAGRIS").toDate().toString(Qt::ISODate), QStringLiteral("2026-12-15"));
        }
    }
}

} // namespace
