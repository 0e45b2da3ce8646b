// The editor of number cells in plain tables: what it reads is written,
// what is no number (or too large a one) is refused naming the column and
// the cell keeps its text.

#include "DataFormFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "ui/NumberCellDelegate.h"

#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace uitest;

namespace {

TEST(NumberCellDelegate, WritesWhatItReadsAndRefusesTheRest)
{
    platform::ScriptedUserInteraction ui;
    QTableWidget grid(1, 1);
    grid.setHorizontalHeaderLabels({QStringLiteral("Imponibile")});
    grid.setItem(0, 0, new QTableWidgetItem(QStringLiteral("5,00")));
    grid.setItemDelegateForColumn(0, new ui::NumberCellDelegate(&ui, &grid));
    showActive(grid);
    const auto type = [&](const QString &text) {
        grid.setCurrentCell(0, 0);
        grid.editItem(grid.item(0, 0));
        auto *editor = grid.viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor goes
    };
    for (const QString &text : {QStringLiteral("1,2,3"), QStringLiteral("12a")}) {
        ui.clear();
        type(text);
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("«Imponibile»: «%1» non è un numero valido.").arg(text)});
        EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("5,00"));
    }
    ui.clear();
    type(QStringLiteral("12345678901234567"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("«Imponibile»: «12345678901234567» è troppo grande.")});
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("5,00"));
    ui.clear();
    type(QStringLiteral("1.000.000"));
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("1.000.000"));
    type(QString());
    EXPECT_EQ(grid.item(0, 0)->text(), QString()); // empty: the table decides
    EXPECT_TRUE(ui.texts().isEmpty());
}

} // namespace
