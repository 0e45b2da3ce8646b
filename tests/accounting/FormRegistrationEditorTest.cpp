#include "AccountingFixture.h"

#include "accounting/TDM.h"
#include "accounting/TWSingolaReg.h"
#include "engine/MemTable.h"
#include "ui/DBEdit.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::TWSingolaReg;

namespace {

enum EditorColumn { ColConto = 2, ColDare = 9, ColAvere = 10 };

// A new registration of a plain causal on 20 May 2024, after `stored`
// registrations of the year.
struct EditorFixture : Fixture {
    std::unique_ptr<TWSingolaReg> editor;

    explicit EditorFixture(int stored)
    {
        for (int n = 1; n <= stored; ++n)
            ws->db.exec("INSERT INTO Registrazioni (NReg, NRiga, Data, ContoSottoconto, Dare) VALUES (?1, 1, '2024-01-10', "
                        "'40-1', 1)",
                        {n});
        ws->dm->NewRegistration();
        editor = std::make_unique<TWSingolaReg>(*ws->dm, &ws->ui);
        editor->NReg = 0;
        editor->Causale = 10;
        editor->DataReg = QDate(2024, 5, 20);
        editor->AnnoReg = "2024";
        editor->show();
    }
    engine::MemTable &lines() { return *ws->dm->TUnaReg; }
    void type(int column, const QVariant &value)
    {
        QAbstractItemModel *m = editor->Grid->model();
        ASSERT_TRUE(m->setData(m->index(editor->Grid->currentIndex().row(), column), value, Qt::EditRole));
    }
};

} // namespace

TEST(FormRegistrationEditor, TotalsFollowTypingAndANewLineGoesAtTheEnd)
{
    EditorFixture f(1);
    TWSingolaReg &e = *f.editor;
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_EQ(f.lines().fieldByName("NReg").asInteger(), 2);
    // Adding a line: save and cancel on, the rest off.
    EXPECT_TRUE(e.BS->isEnabled());
    EXPECT_TRUE(e.BA->isEnabled());
    EXPECT_FALSE(e.BN->isEnabled());
    EXPECT_FALSE(e.BM->isEnabled());
    EXPECT_FALSE(e.Navigator->isEnabled());
    EXPECT_FALSE(e.ENRegBol->isEnabled()) << "not the first registration of the year";
    EXPECT_FALSE(e.EData->isEnabled());
    // 150,25 typed in Dare shows in the totals before the line is saved.
    f.type(ColConto, "50-1");
    f.type(ColDare, "150,25");
    EXPECT_EQ(e.LTotDare->text(), "150,25");
    EXPECT_EQ(e.LTotAvere->text(), "0,00");
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    // The balancing line, Avere 150,25, is drawn below the saved one.
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert);
    EXPECT_DOUBLE_EQ(f.lines().fieldByName("Avere").asFloat(), 150.25);
    EXPECT_EQ(e.Grid->datasetModel()->newRow(), 1);
    EXPECT_EQ(e.Grid->model()->rowCount(), 2);
    EXPECT_EQ(e.Grid->model()->index(0, ColDare).data().toString(), "150,25");
    f.type(ColAvere, "100,25");
    EXPECT_EQ(e.LTotAvere->text(), "100,25");
    f.type(ColAvere, "150,25");
    f.type(ColConto, "10-1-C1");
    f.ws->ui.yesNoAnswers = {false};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible()) << "no other line: the window closes";
}

TEST(FormRegistrationEditor, SalvaStoresTheRegistrationOnceItsLinesBalance)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    auto stored = [&f] {
        return f.ws->db.scalar("SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1").toInt();
    };
    f.type(ColConto, "50-1");
    f.type(ColDare, "80");
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_EQ(stored(), 0) << "not balanced yet";
    f.type(ColAvere, "80");
    f.type(ColConto, "10-1-C1");
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BS, Qt::LeftButton);
    EXPECT_EQ(stored(), 2) << "balanced: saved by Salva";
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty());
    // Leaving without a third line keeps what Salva stored.
    QTest::mouseClick(e.BA, Qt::LeftButton);
    f.ws->ui.yesNoAnswers = {true};
    QTest::mouseClick(e.BEsci, Qt::LeftButton);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(stored(), 2);
}

TEST(FormRegistrationEditor, EscapeOnANewLineAsksBeforeDroppingIt)
{
    EditorFixture f(0);
    TWSingolaReg &e = *f.editor;
    EXPECT_TRUE(e.ENRegBol->isEnabled()) << "the year's first registration may set its number";
    EXPECT_TRUE(e.EData->isEnabled());
    f.type(ColConto, "50-1");
    f.type(ColDare, "10");
    f.ws->ui.yesNoAnswers = {false};
    QTest::keyClick(e.Grid, Qt::Key_Escape);
    EXPECT_EQ(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
              "Annullare la riga che si sta inserendo?");
    ASSERT_EQ(f.lines().state(), engine::Dataset::State::Insert) << "kept";
    EXPECT_DOUBLE_EQ(f.lines().fieldByName("Dare").asFloat(), 10);
    f.ws->ui.yesNoAnswers = {true};
    QTest::keyClick(e.Grid, Qt::Key_Escape);
    EXPECT_EQ(f.lines().state(), engine::Dataset::State::Browse);
    EXPECT_TRUE(e.BN->isEnabled());
    EXPECT_FALSE(e.BS->isEnabled());
    EXPECT_FALSE(e.ENRegBol->isEnabled());
}
