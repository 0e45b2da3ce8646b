// The header form judges and keeps what is typed: the VAT number and fiscal
// code checks judge the text typed, "&Fine" with a refused date says it once
// and keeps the keyboard in that field, and a refused transport date stamps
// no transport time.

#include "DocumentsFixture.h"

#include "documents/TFTDoc.h"
#include "ui/DBEdit.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

class HeaderTypedTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
    }
    static void showPage(documents::TFTDoc &f, QWidget *page)
    {
        QTabBar *tabs = f.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.PageControl1->indexOf(page)).center());
        QApplication::processEvents();
    }
    // Types over what an edit shows and leaves it with Tab, as a person does.
    static void typeAndTab(documents::TFTDoc &f, const char *field, const QString &text)
    {
        QLineEdit *edit = f.Edit(QLatin1String(field));
        ASSERT_NE(edit, nullptr);
        QApplication::setActiveWindow(&f);
        edit->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }
    QString stored(const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)),
                      {session().NrInt()})
            .toString()
            .trimmed();
    }
    void setStored(const char *field, const QString &value)
    {
        engine::Table &h = *dati().DocT00;
        ASSERT_TRUE(commands->PositionHeader());
        h.edit();
        h.fieldByName(QLatin1String(field)).setValue(value);
        h.post();
    }
};

// A wrong number typed over a right one is said; the right one typed back
// over a wrong one is taken without a word. Either way the header keeps what
// was typed.
TEST_F(HeaderTypedTest, TheVatNumberAndFiscalCodeChecksJudgeTheTextTyped)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("5"), QStringLiteral("C0001"));
    const struct {
        const char *field;
        const char *before;
        const char *typed;
        const char *said; // empty: nothing
    } cases[] = {
        {"PIVA", "01234560017", "01234560018", "Partita Iva non corretta."},
        {"PIVA", "01234560018", "01234560017", ""},
        {"CF", "RSSMRA85T10A562S", "RSSMRA85T10A562T", "Codice Fiscale non corretto."},
        {"CF", "RSSMRA85T10A562T", "RSSMRA85T10A562S", ""},
        {"CF", "01234560017", "01234560018", "Codice Fiscale non corretto."}, // a short one is a VAT number
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        setStored("PIVA", QStringLiteral("01234560017"));
        setStored("CF", QStringLiteral("RSSMRA85T10A562S"));
        setStored(c.field, QString::fromLatin1(c.before));
        answers.clear();
        QStringList said;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            typeAndTab(f, c.field, QString::fromLatin1(c.typed));
            said = warnings();
            click(form, "Fine");
        });
        trigger("FileTestata");
        EXPECT_EQ(said, *c.said ? QStringList{QString::fromUtf8(c.said)} : QStringList{});
        EXPECT_EQ(warnings(), said) << "said once";
        EXPECT_EQ(stored(c.field), QLatin1String(c.typed));
    }
}

// "&Fine" (a click or its mnemonic) with a transport date that is no date
// still typed on its page: said once, with no second message, the form stays
// on that page with the keyboard in the date and nothing is stored; the date
// then typed is stored with its time. Both for a new document and for the
// header of an open one.
TEST_F(HeaderTypedTest, FineWithARefusedDateSaysItOnceAndKeepsTheKeyboardInTheField)
{
    enum class Way { Click, AltF };
    int number = 6;
    for (const bool fresh : {true, false}) {
        for (const Way way : {Way::Click, Way::AltF}) {
            SCOPED_TRACE(std::string(fresh ? "new document" : "open document") + (way == Way::Click ? ", click" : ", Alt+F"));
            if (!fresh)
                newDocument(QStringLiteral("FA"), QString::number(number++), QStringLiteral("C0001"));
            QStringList saidOnFine;
            bool open = false, onItsPage = false, keyboardInIt = false;
            QString timeAfterRefusal;
            if (fresh) {
                answers.inputAnswers.push_back(QString::number(number++));
                drivers.push_back(chooseType(QStringLiteral("FA")));
            }
            drivers.push_back([&](QDialog &form) {
                auto &f = static_cast<documents::TFTDoc &>(form);
                showPage(f, f.TabTrasp);
                QLineEdit *date = f.Edit(QStringLiteral("DATA_T"));
                QApplication::setActiveWindow(&f);
                date->setFocus(Qt::TabFocusReason);
                QTest::keyClicks(date, QStringLiteral("31/02/2026"));
                answers.clear();
                if (way == Way::Click)
                    click(form, "Fine");
                else
                    QTest::keyClick(date, Qt::Key_F, Qt::AltModifier);
                QApplication::processEvents();
                saidOnFine = warnings();
                timeAfterRefusal = f.Edit(QStringLiteral("ORA_T"))->text();
                open = f.isVisible() && f.result() != QDialog::Accepted;
                onItsPage = f.PageControl1->currentWidget() == f.TabTrasp;
                keyboardInIt = QTest::qWaitFor([date] { return date->hasFocus(); });
                // The field shows its value selected whole: what is typed replaces it.
                QTest::keyClicks(date, QStringLiteral("15/12/2026"));
                click(form, "Fine");
            });
            if (fresh)
                EXPECT_TRUE(commands->NewDocumentDialog({}, QStringLiteral("C0001")));
            else
                trigger("FileTestata");
            EXPECT_EQ(saidOnFine, QStringList{QStringLiteral("«Data trasporto»: «31/02/2026» non è una data valida.")});
            EXPECT_EQ(timeAfterRefusal, QString()) << "a refused date stamps no time";
            EXPECT_TRUE(open);
            EXPECT_TRUE(onItsPage);
            EXPECT_TRUE(keyboardInIt);
            EXPECT_EQ(stored("DATA_T").left(10), QStringLiteral("2026-12-15"));
            EXPECT_FALSE(stored("ORA_T").isEmpty());
        }
    }
}

// A transport date refused and then emptied stores neither a date nor a time.
TEST_F(HeaderTypedTest, ARefusedTransportDateStampsNoTime)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("8"), QStringLiteral("C0001"));
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        showPage(f, f.TabTrasp);
        typeAndTab(f, "DATA_T", QStringLiteral("31/02/2026"));
        typeAndTab(f, "DATA_T", QString());
        click(form, "Fine");
    });
    trigger("FileTestata");
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("«Data trasporto»: «31/02/2026» non è una data valida.")});
    EXPECT_EQ(stored("DATA_T"), QString());
    EXPECT_EQ(stored("ORA_T"), QString());
}

} // namespace
