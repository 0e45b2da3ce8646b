// The header form as a person fills it in: a customer code typed by hand,
// then Tab and "&Fine" (any other text refused), and the amounts of the totals page as they read.

#include "HeaderFormFixture.h"

#include "documents/TFTDoc.h"
#include "ui/DBEdit.h"

#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

namespace {

using HeaderFormTest = HeaderFormFixture;

// The header's customer code typed over by hand, the keyboard in it and all
// its text selected first; the field.
QLineEdit *typeOverCustomerCode(documents::TFTDoc &form, const QString &text)
{
    QLineEdit *code = form.Edit(QStringLiteral("CODCLI"));
    QApplication::setActiveWindow(&form);
    code->setFocus();
    QApplication::processEvents();
    code->selectAll();
    QTest::keyClicks(code, text);
    return code;
}

// A customer's code typed fills the header as the list does; any other
// text (an unknown code, a supplier on a sale, a date typed by chance) is
// refused, left with Tab or by "&Fine": said once, the form kept open with
// the keyboard in the field, which shows what it held; "&Fine" then stores
// the header with nothing of the text.
TEST_F(HeaderFormTest, ATypedCustomerCodeFillsTheHeaderAndAnyOtherTextIsRefused)
{
    struct Case {
        const char *typed;
        const char *ragsoc;  // stored name
        const char *codpag;  // stored payment code
        const char *warning; // said on leaving the code; empty: nothing said
        bool tab = true;     // else "&Fine" is clicked straight after typing
    };
    const Case cases[] = {
        {"C0001", "ROSSI IMPIANTI SRL", "R39", ""},
        {"c0001", "ROSSI IMPIANTI SRL", "R39", ""},
        {"C0001", "ROSSI IMPIANTI SRL", "R39", "", false},
        {"X9999", "", "", "Cliente inesistente: X9999.\nScegliere il codice dalla lista."},
        // A supplier is no buyer of an invoice.
        {"F0001", "", "", "Cliente inesistente: F0001.\nScegliere il codice dalla lista."},
        {"12/01/2027", "", "", "Cliente inesistente: 12/01/2027.\nScegliere il codice dalla lista."},
        {"12/01/2027", "", "", "Cliente inesistente: 12/01/2027.\nScegliere il codice dalla lista.", false},
    };
    int number = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.tab ? ", Tab" : ", Fine"));
        const bool refused = *c.warning;
        answers.clear();
        answers.inputAnswers.push_back(QString::number(number++));
        drivers.push_back(chooseType(QStringLiteral("FA")));
        QStringList said;
        QString shownName, shownCode;
        bool open = false, keyboardInIt = false;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            QLineEdit *code = typeOverCustomerCode(f, QString::fromLatin1(c.typed));
            if (c.tab)
                QTest::keyClick(code, Qt::Key_Tab);
            else
                click(form, "Fine");
            QApplication::processEvents();
            said = warnings();
            open = f.isVisible();
            keyboardInIt = code->hasFocus();
            shownCode = code->text().trimmed();
            shownName = f.Edit(QStringLiteral("RAGSOC"))->text();
            if (f.isVisible())
                click(form, "Fine");
        });
        ASSERT_TRUE(commands->NewDocumentDialog());
        EXPECT_EQ(said, refused ? QStringList{QString::fromUtf8(c.warning)} : QStringList{});
        EXPECT_EQ(warnings(), said) << "said once";
        EXPECT_EQ(open, c.tab || refused);
        EXPECT_EQ(keyboardInIt, refused) << "the keyboard stays in a refused field";
        EXPECT_EQ(shownName, QLatin1String(c.ragsoc));
        EXPECT_EQ(shownCode, refused ? QString() : QString::fromLatin1(c.typed).toUpper());
        EXPECT_EQ(stored("CODCLI"), refused ? QString() : QString::fromLatin1(c.typed).toUpper());
        EXPECT_EQ(stored("RAGSOC"), QLatin1String(c.ragsoc));
        EXPECT_EQ(stored("CODPAG"), QLatin1String(c.codpag));
        if (*c.ragsoc) {
            EXPECT_EQ(stored("CITTA"), QStringLiteral("MILANO"));
            EXPECT_EQ(stored("BANCA"), QStringLiteral("BANCA POPOLARE DEL LAGO"));
            EXPECT_EQ(stored("DESPAG"), QStringLiteral("RiBa 30/60/90 gg fine mese"));
        }
    }
}

// A stored invoice's header reopened by "Testata documento": a date typed
// over its customer's code is refused, and "&Fine" keeps the customer stored.
TEST_F(HeaderFormTest, ADateTypedOverAStoredCustomerLeavesHimStored)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("5"), QStringLiteral("C0001"));
    answers.clear();
    QString shownCode;
    drivers.push_back([&](QDialog &form) {
        QLineEdit *code = typeOverCustomerCode(static_cast<documents::TFTDoc &>(form), QStringLiteral("12/01/2027"));
        QTest::keyClick(code, Qt::Key_Tab);
        QApplication::processEvents();
        shownCode = code->text().trimmed();
        click(form, "Fine");
    });
    trigger("FileTestata");
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Cliente inesistente: 12/01/2027.\nScegliere il codice dalla lista.")});
    EXPECT_EQ(shownCode, QStringLiteral("C0001"));
    EXPECT_EQ(stored("CODCLI"), QStringLiteral("C0001"));
    EXPECT_EQ(stored("RAGSOC"), QStringLiteral("ROSSI IMPIANTI SRL"));
}

TEST_F(HeaderFormTest, ReopeningTheHeaderKeepsANameChangedByHand)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    drivers.push_back([](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        typeAndTab(form, f.Edit(QStringLiteral("RAGSOC")), QStringLiteral("ROSSI IMPIANTI SRL - SEDE DI COMO"));
        // Passing through the unchanged code looks nothing up again.
        typeAndTab(form, f.Edit(QStringLiteral("CODCLI")), QStringLiteral("C0001"));
        click(form, "Fine");
    });
    trigger("FileTestata");
    EXPECT_EQ(stored("RAGSOC"), QStringLiteral("ROSSI IMPIANTI SRL - SEDE DI COMO"));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
}

TEST_F(HeaderFormTest, TheTotalsPageShowsMoneyWithTwoDecimalsAndThousands)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("4"), QStringLiteral("C0001"));
    const struct {
        const char *field;
        double value;
        const char *shown;
    } cases[] = {
        {"IMPONIBILE", 1234.5, "1.234,50"}, {"IVA", 175.3, "175,30"},   {"TOTALE", 322.8, "322,80"},
        {"IMP_RIT", 0, "0,00"},            {"IMP1", 1220, "1.220,00"}, {"SPESEBANCA", 3, "3,00"},
    };
    engine::Table &h = *dati().DocT00;
    ASSERT_TRUE(commands->PositionHeader());
    h.edit();
    for (const auto &c : cases)
        h.fieldByName(QLatin1String(c.field)).setValue(c.value);
    h.post();
    QStringList shown;
    QString total, typed;
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        // The tab picked as a person does.
        QTabBar *tabs = f.PageControl1->tabBar();
        const int page = f.PageControl1->indexOf(f.TabSheet1);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QApplication::processEvents();
        EXPECT_EQ(f.PageControl1->currentWidget(), f.TabSheet1);
        for (const auto &c : cases)
            shown << f.Edit(QLatin1String(c.field))->text();
        total = f.LabelTotale->text();
        // An amount typed the Italian way reads back as money.
        typeAndTab(form, f.Edit(QStringLiteral("IMP_RIT")), QStringLiteral("1234,5"));
        typed = f.Edit(QStringLiteral("IMP_RIT"))->text();
        click(form, "Fine");
    });
    trigger("FileTestata");
    EXPECT_EQ(typed, QStringLiteral("1.234,50"));
    EXPECT_EQ(stored("IMP_RIT"), QStringLiteral("1234.5"));
    QStringList expected;
    for (const auto &c : cases)
        expected << QString::fromLatin1(c.shown);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(total, QStringLiteral("1.234,50"));
}

TEST_F(HeaderFormTest, AMoneyFieldTakesBackWhatItShows)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("4"), QStringLiteral("C0001"));
    const struct {
        const char *typed;
        const char *stored;
        const char *shown;
    } cases[] = {
        {"1.234,50", "1234.5", "1.234,50"},         // as the field shows it
        {"1234.50", "1234.5", "1.234,50"},          // a point as the decimal separator
        {"1234,5", "1234.5", "1.234,50"},
        {"1.234.567,89", "1234567.89", "1.234.567,89"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QString shown;
        drivers.push_back([&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            QTabBar *tabs = f.PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.PageControl1->indexOf(f.TabSheet1)).center());
            QApplication::processEvents();
            typeAndTab(form, f.Edit(QStringLiteral("SPESEBANCA")), QString::fromLatin1(c.typed));
            shown = f.Edit(QStringLiteral("SPESEBANCA"))->text();
            click(form, "Fine");
        });
        trigger("FileTestata");
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(stored("SPESEBANCA"), QString::fromLatin1(c.stored));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    }
}

// After a recalculation not yet saved the totals page shows its totals.
// "&Fine" stores what the form changed but none of them, which wait for the
// document's save; an instalment typed over them is stored with the form and
// stays so through the save.
TEST_F(HeaderFormTest, TheTotalsPageShowsARecalculationNotYetSavedAndLeavesItToTheSave)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("4"), QStringLiteral("C0001"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 3));
    trigger("FileSalva");
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); }); // "Ricalcolo documento"
    trigger("CalcoliDocumento");
    const core::WorkingTotals &working = dati().workingTotals();
    const double total = working.Value(*dati().DocT00, QStringLiteral("TOTALE")).toDouble();
    const double first = working.Value(*dati().DocT00, QStringLiteral("IMP1")).toDouble();
    ASSERT_GT(total, 0);
    ASSERT_GT(first, 0);
    QString shownTotal, shownFirst, summary;
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        QTabBar *tabs = f.PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f.PageControl1->indexOf(f.TabSheet1)).center());
        QApplication::processEvents();
        shownTotal = f.Edit(QStringLiteral("TOTALE"))->text();
        shownFirst = f.Edit(QStringLiteral("IMP1"))->text();
        summary = f.LabelTotale->text();
        typeAndTab(form, f.Edit(QStringLiteral("IMP2")), QStringLiteral("5"));
        click(form, "Fine");
    });
    trigger("FileTestata");
    const QLocale italian(QLocale::Italian);
    EXPECT_EQ(shownTotal, italian.toString(total, 'f', 2));
    EXPECT_EQ(shownFirst, italian.toString(first, 'f', 2));
    EXPECT_EQ(summary, italian.toString(working.Value(*dati().DocT00, QStringLiteral("IMPONIBILE")).toDouble(), 'f', 2));
    EXPECT_EQ(stored("TOTALE"), QString());
    EXPECT_EQ(stored("IMP1"), QString());
    EXPECT_EQ(stored("IMP2"), QStringLiteral("5"));
    trigger("FileSalva");
    EXPECT_DOUBLE_EQ(stored("TOTALE").toDouble(), total);
    EXPECT_DOUBLE_EQ(stored("IMP1").toDouble(), first);
    EXPECT_EQ(stored("IMP2"), QStringLiteral("5"));
}

} // namespace
