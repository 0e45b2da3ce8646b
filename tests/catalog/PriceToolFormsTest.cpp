// The price tools of the "Magazzino" list, opened from its pop-up menu in
// the main window and worked as a person would.

#include "WindowFixture.h"

#include "catalog/PriceToolForms.h"
#include "core/Dati.h"
#include "ui/NumberBox.h"

#include <QCheckBox>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>

namespace {

// Opens the warehouse list from the main window and reads stored prices, so the tools are checked
// through their windows and their result in the database.
class PriceToolForms : public WindowFixture {
protected:
    // Reads PR_LISTINO straight from the database, so the checks see what was stored, not what a
    // window shows.
    double listPrice(const char *code)
    {
        return scalar(QStringLiteral("SELECT PR_LISTINO FROM Listino WHERE CODICE = ?"), {QString::fromLatin1(code)})
            .toDouble();
    }
    // Opens the "Magazzino" list and runs `work` on it.
    void onList(std::function<void(catalog::TFListaTab1 &)> work)
    {
        // Takes the list as the next modal window and stops at once if it is not a TFListaTab1. It
        // runs work, then closes the list with BitBtn2. Drivers queued inside work answer the
        // windows work opens.
        drivers.push_back([work](QDialog &d) {
            auto *list = qobject_cast<catalog::TFListaTab1 *>(&d);
            ASSERT_NE(list, nullptr);
            work(*list);
            click(d, "BitBtn2");
        });
        trigger("TabellaMagazzino");
    }
    static QStringList visibleItems(QMenu *menu)
    {
        // Hidden actions are skipped and separators become "-", so the check sees the menu as a
        // person would.
        QStringList out;
        for (QAction *a : menu->actions())
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
};

TEST_F(PriceToolForms, TheListOffersOnlyThePriceToolsAndVariesARangeByAPercentage)
{
    startCatalog();
    onList([this](catalog::TFListaTab1 &list) {
        EXPECT_EQ(list.windowTitle(), "Articoli di magazzino");
        // Only the two price tools are visible in the menu.
        EXPECT_EQ(visibleItems(list.PopupMenu1), (QStringList{"Varia prezzi listino", "&Ricalcolo prezzi di listino"}));
        EXPECT_EQ(list.contextMenuPolicy(), Qt::CustomContextMenu);
        // A percentage that is no number changes nothing.
        drivers.push_back([this](QDialog &d) {
            auto &form = static_cast<catalog::TFVarList &>(d);
            EXPECT_EQ(form.windowTitle(), "Variazione listino interno");
            // Edit1 and Edit2 give the code range, from "cavo" to CAVO3G25.
            type(form.Edit1, QStringLiteral("cavo"));
            type(form.Edit2, QStringLiteral("CAVO3G25"));
            // Refused on leaving the field, which shows again what it had.
            type(form.Edit3, QStringLiteral("dieci"));
            // The refused text gives one warning naming the field, and the field is left empty.
            EXPECT_EQ(warnings(), QStringList{"«% variazione»: «dieci» non è un numero valido."});
            EXPECT_EQ(form.Edit3->text(), QString());
            click(form, "BitBtn1");
            // With no percentage, BitBtn1 only warns, and CAVO3G15 keeps its 1.20.
            EXPECT_EQ(warnings().last(), "«% variazione»: manca il numero.");
            EXPECT_DOUBLE_EQ(listPrice("CAVO3G15"), 1.20);
            // Spaces and a percent sign around the number are accepted.
            type(form.Edit3, QStringLiteral("-10 %"));
            click(form, "BitBtn1");
            EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
            EXPECT_EQ(form.ProgressBar1->maximum(), 8);
        });
        list.Variaprezzilistino1->trigger();
        QApplication::processEvents();
        // The list shows the new prices.
        EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("CODICE"), QStringLiteral("CAVO3G15")));
        // The shared Listini table shows the new price while the list is still open: 1.20 less 10%
        // is 1.08.
        EXPECT_DOUBLE_EQ(dati().Listini->fieldByName(QStringLiteral("PREZZO")).asFloat(), 1.08);
    });
    EXPECT_DOUBLE_EQ(listPrice("CAVO3G15"), 1.08);
    // 1.665 is 10% below 1.85. It is compared with a tolerance because the product is not exact in
    // a double.
    EXPECT_NEAR(listPrice("CAVO3G25"), 1.665, 1e-9);
    // DIFF25 and PRESA16 sort after CAVO3G25, so they lie outside the range and keep their prices.
    EXPECT_DOUBLE_EQ(listPrice("DIFF25"), 46);
    EXPECT_DOUBLE_EQ(listPrice("PRESA16"), 4.90);
}

TEST_F(PriceToolForms, RecalculationFromConnectionsWithTheChosenSwitchesOnlyWhileItRuns)
{
    startCatalog();
    // Links MAGN16 to two ELN articles, whose prices 24.60 and 25.40 are the ones printed in the
    // price list test.
    db().exec(QStringLiteral("INSERT INTO Conness (CODICE, LISTINO, CODICEINT) VALUES ('MAGN16', 'ELN', 'BTI-N4316'), "
                             "('MAGN16', 'ELN', 'BTI-N4301')"));
    // A discount that the recalculation must clear.
    db().exec(QStringLiteral("UPDATE Listino SET SCONTO = 10 WHERE CODICE = 'MAGN16'"));
    // The session switches before the run, compared afterwards to prove the form puts them back.
    const bool extraBefore = window->session().ScontiExtra();
    const bool precisionBefore = window->session().Precisione();
    bool precisionWhileRunning = false;
    onList([&](catalog::TFListaTab1 &list) {
        drivers.push_back([&](QDialog &d) {
            auto &form = static_cast<catalog::TFRRicPrz &>(d);
            EXPECT_EQ(form.windowTitle(), "Ricalcolo prezzi");
            EXPECT_TRUE(form.RadioButton1->isChecked());
            EXPECT_EQ(form.CheckBox2->isChecked(), extraBefore);
            // Unchecks any of the four boxes that are checked and makes sure CheckBox5 is checked.
            // RadioButton2 then replaces the default RadioButton1, giving the lower price.
            for (QCheckBox *b : {form.CheckBox1, form.CheckBox2, form.CheckBox3, form.CheckBox4})
                if (b->isChecked())
                    QTest::mouseClick(b, Qt::LeftButton);
            if (!form.CheckBox5->isChecked())
                QTest::mouseClick(form.CheckBox5, Qt::LeftButton);
            QTest::mouseClick(form.RadioButton2, Qt::LeftButton);
            form.VR->setFocus();
            form.VR->selectAll();
            QTest::keyClicks(form.VR, QStringLiteral("10,00 %")); // as the box shows it
            click(form, "BitBtn1");
            // Read right after BitBtn1 while the form is still open. The session's own value is
            // compared with its earlier one below.
            precisionWhileRunning = window->session().Precisione();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        });
        list.Ricalcoloprezzidilistino1->trigger();
        QApplication::processEvents();
    });
    // The lower of 24.60 and 25.40, plus 10%: 27.06; the discount goes.
    EXPECT_DOUBLE_EQ(listPrice("MAGN16"), 27.06);
    // SCONTO is now 0 for MAGN16.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCONTO FROM Listino WHERE CODICE = 'MAGN16'")).toDouble(), 0);
    EXPECT_DOUBLE_EQ(listPrice("DIFF25"), 46); // no connection: kept
    EXPECT_TRUE(precisionWhileRunning);
    EXPECT_EQ(window->session().ScontiExtra(), extraBefore);
    EXPECT_EQ(window->session().Precisione(), precisionBefore);
    EXPECT_EQ(window->Action(QStringLiteral("VisualizzaScontiExtra"))->isChecked(), extraBefore);
}

} // namespace
