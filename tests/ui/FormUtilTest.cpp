#include "ui/FormUtil.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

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

    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("cav"), false), cavi);
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("UNIPOLARE"), false), unipolare);
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("tubi"), false), elettro);
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("listin"), false), listini);
    EXPECT_EQ(ui::FindTreeNode(&tree, QStringLiteral("rame"), false), nullptr);
    EXPECT_EQ(ui::FindTreeNode(nullptr, QStringLiteral("cav"), false), nullptr);
    EXPECT_FALSE(magazzino->isExpanded()); // found without making visible
}

TEST(FormUtil, FindTreeNodeMakesTheNodeVisible)
{
    QTreeWidget tree;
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
