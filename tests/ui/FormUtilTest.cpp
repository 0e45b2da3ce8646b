/*
 * Tests three form helpers. FindTreeNode searches a tree's item texts case-insensitively for a
 * substring and returns the first match in tree order, expanding and scrolling to it only when
 * asked. FitFormHeight grows a form to just below its lowest direct child. FitFormWidthToGrid
 * widens a form until every grid column shows, capped by the screen's free width. Neither fit
 * helper ever shrinks a form.
 */
#include "ui/FormUtil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The new item is created under the given parent, which takes ownership, so tests never delete
// items themselves.
QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const char *text)
{
    return new QTreeWidgetItem(parent, QStringList{QString::fromUtf8(text)});
}

} // namespace

TEST(FormUtil, FindTreeNodeFindsTheFirstMatchInTreeOrder)
{
    QTreeWidget tree;
    auto *magazzino = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Magazzino")});
    QTreeWidgetItem *cavi = addItem(magazzino, "Cavi elettrici");
    QTreeWidgetItem *unipolare = addItem(cavi, "Cavo unipolare");
    auto *listini = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Listini")});
    QTreeWidgetItem *elettro = addItem(listini, "ELETTRO (cavi e tubi)");

    // "cav" also matches "Cavo unipolare" and "ELETTRO (cavi e tubi)", but a parent comes before
    // its children and earlier top-level items come before later ones, so "Cavi elettrici" wins.
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("cav"), false), cavi);
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("UNIPOLARE"), false), unipolare);
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("tubi"), false), elettro);
    // A top-level item is matched as well as nested ones.
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("listin"), false), listini);
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("rame"), false), nullptr);
    // A null tree yields null instead of being dereferenced.
    EXPECT_EQ(ui::FindTreeNode(nullptr, QStringLiteral("cav"), false), nullptr);
    EXPECT_FALSE(magazzino->isExpanded()); // found without making visible
}

TEST(FormUtil, FindTreeNodeMakesTheNodeVisible)
{
    QTreeWidget tree;
    // At 60 pixels tall, the 51st child sits far below the viewport, so finding it must scroll the
    // view.
    tree.resize(200, 60);
    auto *root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("Magazzino")});
    for (int i = 0; i < 50; ++i)
        addItem(root, qPrintable(QStringLiteral("Articolo %1").arg(i)));
    QTreeWidgetItem *last = addItem(root, "Ultimo articolo");
    tree.show();

    QTreeWidgetItem *found = ui::FindTreeNode(&tree, QStringLiteral("ultimo"), true);
    ASSERT_EQ(found, last);
    EXPECT_TRUE(root->isExpanded());
    const QRect itemRect = tree.visualItemRect(last);
    // The item's rectangle must overlap the viewport, proving the view scrolled to it rather than
    // just expanding the parent.
    EXPECT_TRUE(tree.viewport()->rect().intersects(itemRect));
}

TEST(FormUtil, FitFormHeightGrowsButNeverShrinks)
{
    QWidget form;
    form.resize(300, 100);
    auto *label = new QLabel(QStringLiteral("Descrizione"), &form);
    label->setGeometry(10, 10, 100, 20);
    auto *button = new QPushButton(QStringLiteral("OK"), &form);
    button->setGeometry(10, 170, 80, 30); // lowest bottom edge: 200
    auto *inner = new QWidget(&form);
    inner->setGeometry(0, 0, 10, 10);
    auto *grandChild = new QLabel(inner);
    grandChild->setGeometry(0, 500, 10, 10); // not a direct child: ignored

    // The button's bottom is 170 + 30 = 200 and the form becomes 205, a 5-pixel margin below the
    // lowest direct child.
    ui::FitFormHeight(&form);
    EXPECT_EQ(form.height(), 205);
    EXPECT_EQ(form.width(), 300);

    form.resize(300, 400);
    ui::FitFormHeight(&form);
    EXPECT_EQ(form.height(), 400);

    QWidget empty;
    empty.resize(100, 50);
    ui::FitFormHeight(&empty);
    EXPECT_EQ(empty.height(), 50);
}

// A form widens until its grid's columns all show, never past the screen's
// free width, and never narrows.
TEST(FormUtil, FitFormWidthToGridShowsEveryColumnWithinTheScreen)
{
    const int screen = QGuiApplication::primaryScreen()->availableGeometry().width();
    struct Case {
        int columns, columnWidth, expectedAtLeast, expectedAtMost;
    };
    // 2 × 50 = 100 fits within 400; 5 × 120 = 600 needs growth; 12 × 200 = 2400 exceeds any
    // screen, so the width stops within 40 pixels of the screen's.
    const Case cases[] = {
        {2, 50, 400, 400},                  // fit already: unchanged
        {5, 120, 600, screen},              // wider: grown to show them
        {12, 200, screen - 40, screen},     // wider than the screen: the screen's width
    };
    for (const Case &c : cases) {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        QStandardItemModel model(3, c.columns);
        auto *grid = new QTableView(&form);
        grid->setModel(&model);
        for (int i = 0; i < c.columns; ++i)
            grid->setColumnWidth(i, c.columnWidth);
        layout->addWidget(grid);
        form.resize(400, 300);
        form.show();
        // Events are processed so the layout sizes the grid before the helper measures it.
        QApplication::processEvents();
        ui::FitFormWidthToGrid(&form, grid);
        QApplication::processEvents();
        EXPECT_GE(form.width(), c.expectedAtLeast) << c.columns;
        EXPECT_LE(form.width(), c.expectedAtMost) << c.columns;
        // The full-header check runs only when the columns fit the screen with 80 pixels to spare.
        if (c.columns * c.columnWidth < screen - 80) {
            EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width()) << c.columns;
        }
    }
}
