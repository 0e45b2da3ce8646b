// A row of the article card's own pages taken away with Ctrl+Delete, after
// "Cancellare il record?": gone from the grid at once, from the data folder
// only when the card is kept with OK, as every other change of the card.

#include "ArticleRowDeletion.h"

#include "shell/MessageDialog.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/SwitchedInteraction.h"

#include <QLineEdit>
#include <QMessageBox>

namespace {

using Shown = platform::ScriptedUserInteraction::Shown;

// The key goes where the keyboard is.
void ctrlDelete()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
}

class ArticleRowDeletionByPage : public ArticleRowDeletion, public ::testing::WithParamInterface<ArticlePage> {};
INSTANTIATE_TEST_SUITE_P(Pages, ArticleRowDeletionByPage, ::testing::ValuesIn(articlePages),
                         [](const ::testing::TestParamInfo<ArticlePage> &info) {
                             return std::string(info.param.grid);
                         });

// The second row of the page, Ctrl+Delete on it: "No" keeps it; "Sì" takes
// it from the grid, and from the data folder once OK keeps the card;
// "Annulla" leaves the stored rows as they were. The supplier articles
// beside, only read here, take no such key.
TEST_P(ArticleRowDeletionByPage, CtrlDeleteTakesTheRowAwayAndOkAloneStoresIt)
{
    const ArticlePage &page = GetParam();
    startCatalog();
    seed();
    const QString others = otherArticlesRows();
    const int suppliers = scalar(QStringLiteral("SELECT COUNT(*) FROM mag00")).toInt();
    const struct {
        const char *what;
        bool yes, ok;
    } cases[] = {
        {"No, then OK", false, true},
        {"Sì, then Annulla", true, false},
        {"Sì, then OK", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        answers.clear();
        QStringList inGrid;
        int supplierRows = -1, supplierRowsAfter = -2;
        onCard([&](catalog::TFNProdotto &card) {
            card.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
            ui::DBGrid *grid = showPage(card, page);
            ASSERT_NE(grid, nullptr);
            ASSERT_EQ(shown(grid, page.field), page.stored);
            ASSERT_TRUE(pickRow(grid, page.field, page.stored.at(1)));
            answers.yesNoAnswers = {c.yes};
            ctrlDelete();
            inGrid = shown(grid, page.field);

            card.PageControl1->setCurrentIndex(0);
            ui::DBGrid *supplier = card.DBGrid1;
            supplierRows = supplier->model()->rowCount();
            ASSERT_GT(supplierRows, 0);
            QTest::mouseClick(supplier->viewport(), Qt::LeftButton, {},
                              supplier->visualRect(supplier->model()->index(0, 0)).center());
            supplier->setFocus(Qt::MouseFocusReason);
            ctrlDelete();
            supplierRowsAfter = supplier->model()->rowCount();

            click(card, c.ok ? "BitBtn1" : "BitBtn2");
        });
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("Cancellare il record?")}) << "asked once, nothing refused";
        EXPECT_EQ(answers.lastButtons(), Shown::YesNo);
        EXPECT_EQ(inGrid, c.yes ? page.stored.mid(0, 1) : page.stored);
        EXPECT_EQ(stored(page), c.yes && c.ok ? page.stored.mid(0, 1) : page.stored);
        for (const ArticlePage &other : articlePages) {
            if (QLatin1String(other.grid) != QLatin1String(page.grid)) {
                EXPECT_EQ(stored(other), other.stored) << other.grid;
            }
        }
        EXPECT_EQ(otherArticlesRows(), others);
        EXPECT_EQ(supplierRowsAfter, supplierRows);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM mag00")).toInt(), suppliers);
    }
}

// A row typed by mistake and still in its cell goes by Ctrl+Delete there
// too: "No" leaves the cell open with what was typed, "Sì" takes the row
// away; OK then stores the article's rows as they were.
TEST_P(ArticleRowDeletionByPage, ARowTypedByMistakeGoesFromItsOpenCell)
{
    const ArticlePage &page = GetParam();
    startCatalog();
    seed();
    QString keptText;
    bool openAfterNo = false, openAfterYes = true;
    QStringList inGrid;
    onCard([&](catalog::TFNProdotto &card) {
        card.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        ui::DBGrid *grid = showPage(card, page);
        ASSERT_NE(grid, nullptr);
        ASSERT_TRUE(pickRow(grid, page.field, page.stored.at(1)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // a new row after the last
        // A figure: the first cell of a technical sheet's row is its number.
        for (const QChar ch : QStringLiteral("99"))
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        ASSERT_TRUE(grid->isCellOpen());
        ASSERT_EQ(grid->model()->rowCount(), page.stored.size() + 1);

        answers.yesNoAnswers = {false};
        ctrlDelete();
        openAfterNo = grid->isCellOpen();
        if (auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            keptText = cell->text();

        answers.yesNoAnswers = {true};
        ctrlDelete();
        openAfterYes = grid->isCellOpen();
        inGrid = shown(grid, page.field);
        click(card, "BitBtn1");
    });
    EXPECT_EQ(answers.texts(), QStringList(2, QStringLiteral("Cancellare il record?")));
    EXPECT_TRUE(openAfterNo);
    EXPECT_TRUE(keptText == QStringLiteral("99")) << keptText.toStdString();
    EXPECT_FALSE(openAfterYes);
    EXPECT_EQ(inGrid, page.stored);
    EXPECT_EQ(stored(page), page.stored);
}

// "Check P.A." closes the group of alternatives over the card and what is
// stored; a member taken away from the card after it is no member of the
// group OK writes: the others do not list it, and its own rows stay.
TEST_F(ArticleRowDeletion, AnAlternativeTakenAwayAfterTheCheckLeavesTheGroup)
{
    startCatalog();
    seed();
    db().exec(QStringLiteral("INSERT INTO Prod_Alt (CODICE, CODICEALT) VALUES ('INTER1P', 'LED18')"));
    QStringList checked, kept;
    onCard([&](catalog::TFNProdotto &card) {
        card.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        ui::DBGrid *grid = showPage(card, articlePages[1]);
        ASSERT_NE(grid, nullptr);
        click(card, "BitBtn4");
        checked = shown(grid, "CODICEALT");
        ASSERT_TRUE(pickRow(grid, "CODICEALT", QStringLiteral("LED18")));
        answers.yesNoAnswers = {true};
        ctrlDelete();
        kept = shown(grid, "CODICEALT");
        click(card, "BitBtn1");
    });
    EXPECT_EQ(checked, (QStringList{"INTER1P", "MAGN16", "LED18"}));
    EXPECT_EQ(kept, (QStringList{"INTER1P", "MAGN16"}));
    EXPECT_EQ(alternativesOf("PRESA16"), "INTER1P,MAGN16");
    EXPECT_EQ(alternativesOf("INTER1P"), "PRESA16,MAGN16");
    EXPECT_EQ(alternativesOf("MAGN16"), "PRESA16,INTER1P");
    EXPECT_EQ(alternativesOf("LED18"), "");
}

// The same question through the program's own message box, answered with
// the keys and the box's close button: Escape, the close button and "No"
// keep the row (also one being typed, its cell still open); "Sì" takes it.
class ArticleRowDeletionAsked : public ArticleRowDeletion {
protected:
    void SetUp() override
    {
        switched.to = &answers;
        interaction = &switched;
        ArticleRowDeletion::SetUp();
    }
    void TearDown() override
    {
        switched.to = &answers; // the window closes with the scripted answers
        ArticleRowDeletion::TearDown();
    }
    testsupport::SwitchedInteraction switched;
    shell::PlainDialogs dialogs;
};

TEST_F(ArticleRowDeletionAsked, TheProgramsOwnQuestionIsAnsweredWithTheKeys)
{
    startCatalog();
    seed();
    dialogs.setOwner(window.get());
    const ArticlePage &page = articlePages[1];
    struct Way {
        const char *name;
        std::function<void(QMessageBox &)> answer;
        bool yes;
    };
    const Way ways[] = {
        {"Escape", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"the close button", [](QMessageBox &box) { box.close(); }, false},
        {"No, by its key", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_N, Qt::AltModifier); }, false},
        {"Sì, by Return", [](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Return); }, true},
    };
    onCard([&](catalog::TFNProdotto &card) {
        card.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&card));
        ui::DBGrid *grid = showPage(card, page);
        ASSERT_NE(grid, nullptr);
        switched.to = &dialogs;
        for (const bool typing : {true, false}) {
            for (const Way &way : ways) {
                SCOPED_TRACE(std::string(way.name) + (typing ? ", a row being typed" : ", a stored row"));
                QStringList before = shown(grid, page.field);
                if (typing) {
                    if (!grid->isCellOpen()) {
                        ASSERT_TRUE(pickRow(grid, page.field, before.last()));
                        QTest::keyClick(grid, Qt::Key_Down);
                        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
                        ASSERT_TRUE(grid->isCellOpen());
                        before << QString();
                    }
                } else {
                    ASSERT_TRUE(pickRow(grid, page.field, QStringLiteral("MAGN16")));
                }
                testsupport::ModalScripts modal;
                QStringList buttons;
                modal.scripts.push_back([&](QDialog &d) {
                    auto *box = qobject_cast<QMessageBox *>(&d);
                    ASSERT_NE(box, nullptr) << d.metaObject()->className();
                    EXPECT_EQ(box->text(), QStringLiteral("Cancellare il record?"));
                    for (QAbstractButton *b : box->buttons())
                        if (!b->isHidden())
                            buttons << b->text();
                    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(box);
                    way.answer(*box);
                });
                ctrlDelete();
                EXPECT_EQ(modal.seen, QStringList{QStringLiteral("MessageDlg")}) << "asked once, on the real box";
                EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u',').toStdString();
                EXPECT_EQ(buttons, (QStringList{QStringLiteral("&Sì"), QStringLiteral("&No")}));
                QStringList after = before;
                if (way.yes)
                    after.removeAt(typing ? after.size() - 1 : after.indexOf(QStringLiteral("MAGN16")));
                if (typing && !way.yes) {
                    EXPECT_TRUE(grid->isCellOpen()) << "the cell stays open as typed";
                    auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                    EXPECT_TRUE(cell && cell->text() == QStringLiteral("X"))
                        << (cell ? cell->text().toStdString() : std::string("no cell with the keyboard"));
                } else {
                    EXPECT_FALSE(grid->isCellOpen());
                    EXPECT_EQ(shown(grid, page.field), after);
                }
            }
        }
        switched.to = &answers;
        click(card, "BitBtn1");
    });
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.texts().join(u'|').toStdString();
    EXPECT_EQ(stored(page), QStringList{QStringLiteral("INTER1P")});
    EXPECT_EQ(stored(articlePages[2]), articlePages[2].stored);
}

} // namespace
