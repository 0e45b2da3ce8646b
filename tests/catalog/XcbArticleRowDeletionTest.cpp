// An alternative of the article card taken away by hand through the window
// system: a click on its row, Ctrl+Delete, the program's own question
// answered with Return ("Sì"), and OK. Runs on an X server with a window
// manager (tests/xcb/run-with-wm.sh).

#include "ArticleRowDeletion.h"

#include "tests/documents/XcbWindows.h"
#include "tests/support/RealInput.h"

#include <QPushButton>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace {

class XcbArticleRowDeletion : public ArticleRowDeletion {
protected:
    void SetUp() override
    {
        ArticleRowDeletion::SetUp();
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
    }
    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

TEST_F(XcbArticleRowDeletion, CtrlDeleteTypedByHandTakesAnAlternativeAway)
{
    const ArticlePage &page = articlePages[1];
    startCatalog();
    seed();
    QStringList inGrid;
    onCard([&](catalog::TFNProdotto &card) {
        card.activateWindow();
        ASSERT_TRUE(hands.waitActive(&card));
        ui::DBGrid *grid = showPage(card, page);
        ASSERT_NE(grid, nullptr);
        const int column = grid->datasetModel()->columnOf(QLatin1String(page.field));
        const QModelIndex magn16 = grid->model()->index(1, column);
        ASSERT_EQ(magn16.data().toString().trimmed(), QStringLiteral("MAGN16"));
        ASSERT_TRUE(hands.click(grid->viewport(), grid->visualRect(magn16).center()));
        QTRY_COMPARE(grid->currentIndex().row(), 1);
        ASSERT_TRUE(hands.key(Qt::Key_Delete, Qt::ControlModifier));
        // The question comes up and is answered with Return.
        QTRY_COMPARE(grid->model()->rowCount(), 1);
        QTRY_VERIFY(!hands.answering());
        inGrid = shown(grid, page.field);
        ASSERT_TRUE(hands.waitActive(&card));
        ASSERT_TRUE(hands.click(card.BitBtn1, card.BitBtn1->rect().center()));
        QTRY_VERIFY(!card.isVisible());
    });
    EXPECT_EQ(hands.takeMessages(), QStringList{QStringLiteral("Cancellare il record?")});
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
    EXPECT_EQ(inGrid, QStringList{QStringLiteral("INTER1P")});
    EXPECT_EQ(stored(page), QStringList{QStringLiteral("INTER1P")});
    EXPECT_EQ(stored(articlePages[2]), articlePages[2].stored);
}

} // namespace
