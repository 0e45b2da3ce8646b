// A movement's "Importo" of -850,00 clicked between the two zeros of its
// cents, a "5", OK: the movement is stored with -850,05.

#include "cashbook/TFContab.h"
#include "cashbook/TFDettMov.h"
#include "tests/cashbook/CashFixture.h"
#include "tests/support/PlaceInText.h"
#include "tests/support/TempDir.h"

#include "platform/ScriptedUserInteraction.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace centsclick {

using namespace cashbook;
using namespace cashtest;

TEST(CashCentsClick, TheMovementsAmountTakesTheDigitWhereItWasClicked)
{
    CashData d;
    d.addMovement({2024, 5, 2}, -850, "Affitto", "Casa", "Affitto");
    testsupport::TempDir prg;
    platform::ScriptedUserInteraction ui;
    // ScriptedUserInteraction gathers any message the window would show, checked at the end of the
    // test.
    TFContab w(d.db, CassolvaFolders{prg.path(), "Cassolva", {}}, ui);
    QString shown, typed;
    // runModal is replaced so the movement dialog is driven in the test instead of waiting for a
    // user; it records the amount text before and after typing and returns the dialog's result.
    w.runModal = [&](QDialog &dialog) {
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        auto &f = static_cast<TFDettMov &>(dialog);
        shown = f.RxDBCalcEdit1->text();
        // shown.size() - 1 is the place before the last character: in "-850,00", seven characters
        // long, place 6 lies between the two cent zeros.
        EXPECT_TRUE(testsupport::clickAtPlace(*f.RxDBCalcEdit1, int(shown.size()) - 1));
        // The key goes to whichever widget has focus, so the click must have put focus in the
        // amount edit.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
        typed = f.RxDBCalcEdit1->text();
        f.BitBtn1->click();
        dialog.hide();
        return dialog.result();
    };
    w.show();
    // A double click on the movement opens it, as in the program.
    const QRect cell = w.RxDBGrid1->visualRect(w.RxDBGrid1->model()->index(0, 1));
    QTest::mouseDClick(w.RxDBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(shown, QStringLiteral("-850,00"));
    // The digit is inserted rather than typed over a zero, giving "-850,050", which is read as
    // -850.05 when stored.
    EXPECT_EQ(typed, QStringLiteral("-850,050"));
    EXPECT_DOUBLE_EQ(d.db.scalar("SELECT CIFR FROM " + d.table("MOVIMENT.DBF")).toDouble(), -850.05);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join(u'|').toStdString();
}

} // namespace centsclick
