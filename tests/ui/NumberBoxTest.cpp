// The number spin box: shows Italian text, reads what it shows and what the
// keypad types, and refuses what is no number, keeping its value.

#include "DataFormFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "ui/NumberBox.h"

#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace uitest;

namespace {

// Both boxes share one scripted interaction, so every warning either of them raises is collected
// in ui.texts() in order.
struct Boxes {
    platform::ScriptedUserInteraction ui;
    QDialog form;
    // The boxes are created without a parent; the form layout reparents them to the dialog, which
    // then owns them.
    ui::NumberBox *discount = new ui::NumberBox;
    ui::NumberBox *amount = new ui::NumberBox;

    Boxes()
    {
        discount->makePercent();
        // The range is wide so that no amount case is refused for range. Two decimals make typed
        // text round to cents, so "0,005" is held as 0,01.
        amount->setRange(-1e9, 1e9);
        amount->setDecimals(2);
        auto *layout = new QFormLayout(&form);
        layout->addRow(QStringLiteral("Sconto generale"), discount);
        layout->addRow(QStringLiteral("Importo"), amount);
        for (ui::NumberBox *b : {discount, amount})
            b->setUserInteraction(&ui);
        // The form is shown active so that focus and the simulated keys actually reach the boxes.
        showActive(form);
    }
    // Types over the box's text and leaves it with Tab.
    void retype(ui::NumberBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        typeText(box, text);
        // Tab moves the focus away, and leaving is when the box reads the typed text and either
        // takes it or refuses it.
        pressKey(box, Qt::Key_Tab);
    }
    QString shown(ui::NumberBox *box) const { return box->text(); }
};

TEST(NumberBox, ReadsTypedNumbersAndShowsThemInItalian)
{
    Boxes f;
    // A fresh percent box shows zero with two decimals and the percent sign.
    EXPECT_EQ(f.shown(f.discount), QStringLiteral("0,00 %"));
    const struct {
        // Each case names its target box as a pointer to a member of Boxes, resolved against the
        // fixture with f.*c.box.
        ui::NumberBox *Boxes::*box;
        const char *typed;
        double value;
        const char *shown;
    } cases[] = {
        {&Boxes::discount, "1,5", 1.5, "1,50 %"},
        {&Boxes::discount, "1.5", 1.5, "1,50 %"},
        {&Boxes::discount, "15 %", 15, "15,00 %"},
        {&Boxes::discount, "15,00 %", 15, "15,00 %"}, // what it shows reads back
        {&Boxes::amount, "1.000.000", 1000000, "1.000.000,00"},
        {&Boxes::amount, "1.234,50", 1234.5, "1.234,50"},
        {&Boxes::amount, "1234.5", 1234.5, "1.234,50"},
        {&Boxes::amount, "-3,25", -3.25, "-3,25"},
        {&Boxes::amount, "0,005", 0.01, "0,01"}, // held as shown, half away from zero
        {&Boxes::amount, "1,005", 1.01, "1,01"},
    };
    for (const auto &c : cases) {
        ui::NumberBox *box = f.*c.box;
        f.retype(box, QString::fromUtf8(c.typed));
        EXPECT_DOUBLE_EQ(box->value(), c.value) << c.typed;
        EXPECT_EQ(f.shown(box), QString::fromUtf8(c.shown)) << c.typed;
    }
    // None of the accepted texts may raise a warning, including the one typed exactly as the box
    // shows it.
    EXPECT_TRUE(f.ui.texts().isEmpty());
}

TEST(NumberBox, RefusesWhatIsNoNumberNamingTheFieldAndKeepsItsValue)
{
    Boxes f;
    f.discount->setValue(15);
    f.amount->setValue(20);
    // Besides parse failures, "150" parses but lies outside the percent box's 0 to 100 range. Its
    // message shows the number formatted, not as typed.
    const struct {
        ui::NumberBox *Boxes::*box;
        const char *typed;
        const char *message;
    } cases[] = {
        {&Boxes::discount, "12a", "«Sconto generale»: «12a» non è un numero valido."},
        {&Boxes::discount, "1,2,3", "«Sconto generale»: «1,2,3» non è un numero valido."},
        {&Boxes::discount, "150", "«Sconto generale»: 150,00 è fuori dall'intervallo ammesso (da 0,00 a 100,00)."},
        {&Boxes::amount, "1.23.4", "«Importo»: «1.23.4» non è un numero valido."},
        {&Boxes::amount, "-", "«Importo»: «-» non è un numero valido."},
        {&Boxes::amount, "12345678901234567", "«Importo»: «12345678901234567» è troppo grande."},
        {&Boxes::discount, "12345678901234567", "«Sconto generale»: «12345678901234567» è troppo grande."},
    };
    for (const auto &c : cases) {
        ui::NumberBox *box = f.*c.box;
        // No case is accepted, so the value taken before each case stays 15 or 20 throughout.
        const double before = box->value();
        const QString shownBefore = f.shown(box);
        // Clearing before each case limits the joined text to that case's messages; a second
        // message would appear after "|" and fail the comparison.
        f.ui.clear();
        f.retype(box, QString::fromUtf8(c.typed));
        EXPECT_EQ(f.ui.texts().join(u'|').toStdString(), c.message) << c.typed;
        EXPECT_DOUBLE_EQ(box->value(), before) << c.typed;
        EXPECT_EQ(f.shown(box), shownBefore) << c.typed;
    }
}

// Return on a refused text must be consumed by the box. Otherwise the dialog's default handling
// would accept the form with the old value.
TEST(NumberBox, EnterOnARefusedTextDoesNotReachTheDialog)
{
    Boxes f;
    bool accepted = false;
    QObject::connect(&f.form, &QDialog::accepted, [&] { accepted = true; });
    f.discount->setValue(5);
    f.discount->setFocus();
    f.discount->selectAll();
    typeText(f.discount, QStringLiteral("1,2,3"));
    pressKey(f.discount, Qt::Key_Return);
    EXPECT_EQ(f.ui.texts(), QStringList{QStringLiteral("«Sconto generale»: «1,2,3» non è un numero valido.")});
    EXPECT_DOUBLE_EQ(f.discount->value(), 5);
    EXPECT_FALSE(accepted);
}

// A whole-number box refuses "1,5" and "1.5" rather than reading them as 15. "1.000.000" reads as
// a grouped million and is then refused only for range.
TEST(NumberBox, WholeNumbersRefuseDecimalsInsteadOfDroppingTheSeparator)
{
    platform::ScriptedUserInteraction ui;
    QDialog form;
    auto *row = new ui::IntegerBox(nullptr, &ui);
    row->setRange(0, 999999);
    row->setValue(100);
    auto *layout = new QFormLayout(&form);
    layout->addRow(QStringLiteral("Dalla riga"), row);
    showActive(form);
    const auto retype = [&](const QString &text) {
        row->setFocus();
        row->selectAll();
        typeText(row, text);
        // Return, not Tab, commits here, so Return must trigger the same reading and refusal.
        pressKey(row, Qt::Key_Return);
    };
    retype(QStringLiteral("200"));
    EXPECT_EQ(row->value(), 200);
    EXPECT_TRUE(ui.texts().isEmpty());
    const struct {
        const char *typed;
        const char *message;
    } refused[] = {
        {"1,5", "«Dalla riga»: «1,5» non è un numero intero."},
        {"1.5", "«Dalla riga»: «1.5» non è un numero intero."},
        {"12a", "«Dalla riga»: «12a» non è un numero valido."},
        {"1.000.000", "«Dalla riga»: 1000000 è fuori dall'intervallo ammesso (da 0 a 999999)."},
        {"12345678901234567", "«Dalla riga»: «12345678901234567» è troppo grande."},
        {"12345678901234567,5", "«Dalla riga»: «12345678901234567,5» è troppo grande."},
    };
    for (const auto &c : refused) {
        ui.clear();
        retype(QString::fromUtf8(c.typed));
        EXPECT_EQ(ui.texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
        EXPECT_EQ(row->value(), 200) << c.typed;
        // After each refusal the box shows its last accepted value again, not the refused text.
        EXPECT_EQ(row->text(), QStringLiteral("200")) << c.typed;
    }
}

} // namespace
