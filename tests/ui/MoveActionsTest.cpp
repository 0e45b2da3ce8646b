// The pop-up menu's moves through the rows of a dataset.

#include "DataFormFixture.h"

#include "ui/DBSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

using namespace uitest;

// The table starts closed, so the first trigger tests that a move on a closed dataset does
// nothing. Once it is open, each step starts from the row the last step left. That gives Ultima
// C3, Precedente C2, Prima C1 and then Successiva C2.
TEST(MoveActions, TheFourMovesGoThroughTheRowsAndDoNothingWhileTheDatasetIsClosed)
{
    FormData d;
    Table t{d.db};
    t.setTableName("clienti.DBF");
    t.setIndexName("CODICE");
    QMenu menu;
    ui::addMoveActions(&menu, &t,
                       {{"Prima", QStringLiteral("&Prima")},
                        {"Precedente", QStringLiteral("P&recedente")},
                        {"Successiva", QStringLiteral("&Successiva")},
                        {"Ultima", QStringLiteral("&Ultima")}});
    const QList<QAction *> actions = menu.actions();
    // The size is asserted first so that indexing actions[1] below cannot go out of range.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[1]->objectName(), "Precedente");
    EXPECT_EQ(actions[1]->text(), "P&recedente");
    // The lambda finds each action by the object name given as the first string of its pair in
    // addMoveActions. It returns the trimmed CODICE of the row reached, so padding in the field's
    // text never affects the comparison.
    const auto move = [&](const char *name) {
        menu.findChild<QAction *>(QString::fromLatin1(name))->trigger();
        return t.fieldByName("CODICE").asString().trimmed();
    };

    menu.findChild<QAction *>("Ultima")->trigger(); // closed: nothing happens
    EXPECT_FALSE(t.isActive());
    t.open();
    const struct {
        const char *action;
        const char *code;
    } steps[] = {{"Ultima", "C3"}, {"Precedente", "C2"}, {"Prima", "C1"}, {"Successiva", "C2"}};
    for (const auto &s : steps)
        EXPECT_EQ(move(s.action), s.code) << s.action;
}
