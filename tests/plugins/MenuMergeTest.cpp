/*
 * Checks plugins::MenuMerge, which places plug-in commands into a main window's menus from a path
 * such as "MainMenu1:Servizi1->Tools->X". SplitMenuName and SplitMenuSegment cut the upper-cased
 * head off the path and leave the remainder in the string they were given. Each merge case builds
 * a fresh MergeWindow and MenuMerge, so cases share no state. The whole menu tree, printed by
 * dump, is compared with the expected text together with the number of items placed. The last test
 * checks the item that is made and how its handler is called.
 */
#include "plugins/MenuMerge.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include "tests/support/QtPrinters.h"

namespace {

// SplitMenuName cuts at the first colon and SplitMenuSegment at the first "->". Without a
// separator the head is empty and the whole text stays in the path. In "a:b:c" only the first
// colon counts, so the rest is "b:c". Upper-casing is ASCII only: "città" becomes "CITTà".
TEST(MenuMergeTest, SplitTakesTheUpperCasedHeadUpToTheSeparator)
{
    struct Case {
        QString path;
        bool segment; // SplitMenuSegment, else SplitMenuName
        QString head, rest;
    };
    const Case cases[] = {
        {QStringLiteral("MainMenu1:Servizi1->X"), false, QStringLiteral("MAINMENU1"), QStringLiteral("Servizi1->X")},
        {QStringLiteral("Servizi1->X"), false, QString(), QStringLiteral("Servizi1->X")},
        {QStringLiteral("a:b:c"), false, QStringLiteral("A"), QStringLiteral("b:c")},
        {QStringLiteral("servizi1->Tools->x"), true, QStringLiteral("SERVIZI1"), QStringLiteral("Tools->x")},
        {QStringLiteral("Caption"), true, QString(), QStringLiteral("Caption")},
        {QStringLiteral("città->y"), true, QStringLiteral("CITTà"), QStringLiteral("y")},
    };
    for (const Case &c : cases) {
        QString path = c.path;
        const QString head = c.segment ? plugins::SplitMenuSegment(path) : plugins::SplitMenuName(path);
        EXPECT_EQ(head, c.head) << c.path.toStdString();
        EXPECT_EQ(path, c.rest) << c.path.toStdString();
    }
}

// A main window with a few of the program's menus: the bar with File1,
// Servizi1 (the external-modules submenu and one command) and N16, and the
// pop-up PopupMenu2 with one command.
class MergeWindow : public QMainWindow {
public:
    // Each submenu's menuAction carries the submenu's object name, so a level can be found by name
    // from the actions of the level above.
    MergeWindow()
    {
        menuBar()->setObjectName(QStringLiteral("MainMenu1"));
        QMenu *file = menu(menuBar()->addMenu(QStringLiteral("&File")), "File1");
        item(file, "FileEsci", "Esci");
        QMenu *services = menu(menuBar()->addMenu(QStringLiteral("&Servizi")), "Servizi1");
        QMenu *modules = menu(services->addMenu(QStringLiteral("Moduli esterni")), "Moduliesterni1");
        item(modules, "GestioneCANTIERI1", "Gestione CANTIERI");
        item(services, "ServiziRicreaAlbero", "Ricrea albero");
        menu(menuBar()->addMenu(QStringLiteral("?")), "N16");
        auto *popup = new QMenu(this);
        popup->setObjectName(QStringLiteral("PopupMenu2"));
        item(popup, "VisualizzaOrdineAlbero", "&Ordine");
    }
    static QMenu *menu(QMenu *m, const char *name)
    {
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    }
    static void item(QMenu *m, const char *name, const char *caption)
    {
        m->addAction(QString::fromUtf8(caption))->setObjectName(QString::fromLatin1(name));
    }
};

// The captions of a level, submenus with their items in braces.
QString dump(const QList<QAction *> &items)
{
    // A submenu prints as its caption followed by its items in braces, recursively. Items on a
    // level are separated by commas.
    QStringList out;
    for (QAction *a : items) {
        QString text = a->text();
        if (QMenu *m = a->menu())
            text += QLatin1Char('{') + dump(m->actions()) + QLatin1Char('}');
        out << text;
    }
    return out.join(QLatin1Char(','));
}

QString dumpAll(MergeWindow &w)
{
    return QStringLiteral("bar[%1] popup[%2]")
        .arg(dump(w.menuBar()->actions()),
             dump(w.findChild<QMenu *>(QStringLiteral("PopupMenu2"))->actions()));
}

TEST(MenuMergeTest, CommandsGoWhereTheirPathSays)
{
    // The three %1..%3 slots are where a case expects new items: in the external modules, at the
    // end of Servizi, and in the empty N16 menu.
    const QString bar = QStringLiteral("&File{Esci},&Servizi{Moduli esterni{Gestione CANTIERI%1},Ricrea albero%2},?{%3}");
    const QString untouched = QStringLiteral("bar[") + bar.arg(QString(), QString(), QString())
        + QStringLiteral("] popup[&Ordine]");
    struct Case {
        const char *name;
        bool module; // the module manager's handler, else the command manager's
        QStringList captions;
        QString expected;
        int placed;
    };
    // The module manager turns a made level's caption into a capital first letter with the rest
    // lower case, as ALTRI becomes Altri. In the bar the command manager makes a new submenu for
    // every command, even with the same caption. In a pop-up it finds a level again by caption,
    // ignoring case. The module manager finds pop-up levels only by object name, so an item named
    // there gets a submenu and an unknown "Tools" places nothing. A path is refused when it has no
    // level, no colon, a missing first level, or a menu name that is neither the bar nor a pop-up.
    const Case cases[] = {
        {"end of Servizi", false, {QStringLiteral("MainMenu1:Servizi1->X")},
         QStringLiteral("bar[") + bar.arg(QString(), QStringLiteral(",X"), QString()) + QStringLiteral("] popup[&Ordine]"), 1},
        {"end of Servizi, module manager", true, {QStringLiteral("MainMenu1:Servizi1->X")},
         QStringLiteral("bar[") + bar.arg(QString(), QStringLiteral(",X"), QString()) + QStringLiteral("] popup[&Ordine]"), 1},
        {"any letter case, into the external modules", false, {QStringLiteral("MAINMENU1:servizi1->Moduliesterni1->X")},
         QStringLiteral("bar[") + bar.arg(QStringLiteral(",X"), QString(), QString()) + QStringLiteral("] popup[&Ordine]"), 1},
        {"a new level below an existing one", true, {QStringLiteral("MainMenu1:Servizi1->Moduliesterni1->ALTRI->X")},
         QStringLiteral("bar[") + bar.arg(QStringLiteral(",Altri{X}"), QString(), QString()) + QStringLiteral("] popup[&Ordine]"), 1},
        {"a submenu made per command in the bar", false,
         {QStringLiteral("MainMenu1:Servizi1->Tools->X"), QStringLiteral("MainMenu1:Servizi1->Tools->Y")},
         QStringLiteral("bar[") + bar.arg(QString(), QStringLiteral(",Tools{X},Tools{Y}"), QString())
             + QStringLiteral("] popup[&Ordine]"), 2},
        {"a pop-up level found again by caption", false,
         {QStringLiteral("PopupMenu2:Tools->X"), QStringLiteral("PopupMenu2:Tools->Y")},
         QStringLiteral("bar[") + bar.arg(QString(), QString(), QString()) + QStringLiteral("] popup[&Ordine,Tools{X,Y}]"), 2},
        {"two new pop-up levels", false, {QStringLiteral("PopupMenu2:Sales->Reports->X")},
         QStringLiteral("bar[") + bar.arg(QString(), QString(), QString())
             + QStringLiteral("] popup[&Ordine,Sales{Reports{X}}]"), 1},
        {"a pop-up caption with its accelerator", false, {QStringLiteral("popupmenu2:&ordine->X")},
         QStringLiteral("bar[") + bar.arg(QString(), QString(), QString()) + QStringLiteral("] popup[&Ordine{X}]"), 1},
        {"module manager: pop-up levels by name", true,
         {QStringLiteral("PopupMenu2:VisualizzaOrdineAlbero->X"), QStringLiteral("PopupMenu2:Tools->Y")},
         QStringLiteral("bar[") + bar.arg(QString(), QString(), QString()) + QStringLiteral("] popup[&Ordine{X}]"), 1},
        {"an empty top-level menu gets its first item", false, {QStringLiteral("MainMenu1:N16->X")},
         QStringLiteral("bar[") + bar.arg(QString(), QString(), QStringLiteral("X")) + QStringLiteral("] popup[&Ordine]"), 1},
        {"no segment", false, {QStringLiteral("MainMenu1:X"), QStringLiteral("PopupMenu2:X")}, untouched, 0},
        {"a first level that is not there", false, {QStringLiteral("MainMenu1:Nothing->X")}, untouched, 0},
        {"a first level that is not there, module manager", true, {QStringLiteral("MainMenu1:Nothing->Y->X")}, untouched, 0},
        {"no such menu", false, {QStringLiteral("Menu9:Servizi1->X")}, untouched, 0},
        {"no colon", true, {QStringLiteral("Servizi1->X")}, untouched, 0},
        {"a submenu of the bar is no menu", false, {QStringLiteral("Servizi1:Moduliesterni1->X")}, untouched, 0},
    };
    for (const Case &c : cases) {
        MergeWindow w;
        plugins::MenuMerge merge(w);
        int placed = 0;
        for (const QString &caption : c.captions) {
            // Only a non-null returned action counts as placed.
            QAction *a = c.module ? merge.PlugInManagerNewCommandModule(caption, QStringLiteral("Cmd"), {})
                                  : merge.PlugInManagerNewCommand(caption, QStringLiteral("Cmd"), {});
            if (a)
                ++placed;
        }
        EXPECT_EQ(dumpAll(w), c.expected) << c.name;
        EXPECT_EQ(placed, c.placed) << c.name;
    }
}

TEST(MenuMergeTest, TheNewItemIsAPlainItemThatRunsThePluginsHandler)
{
    MergeWindow w;
    plugins::MenuMerge merge(w);
    QStringList reported;
    // Errors from handlers go to reportError instead of leaving the triggered action.
    merge.reportError = [&](const QString &text) { reported << text; };
    QObject *sender = nullptr;
    QAction *item = merge.PlugInManagerNewCommand(QStringLiteral("MainMenu1:Servizi1->Tools->Esporta"),
                                                  QStringLiteral("EsportaDati"),
                                                  [&](QObject *s) { sender = s; });
    ASSERT_NE(item, nullptr);
    // The item's object name is the command name and its caption is the path's last segment. It is
    // a plain, enabled item with no check state and no shortcut.
    EXPECT_EQ(item->objectName(), QStringLiteral("EsportaDati"));
    EXPECT_EQ(item->text(), QStringLiteral("Esporta"));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(item->isCheckable());
    EXPECT_TRUE(item->shortcut().isEmpty());
    // The level made on the way: named after the segment with six digits.
    QAction *tools = w.findChild<QMenu *>(QStringLiteral("Servizi1"))->actions().last();
    EXPECT_EQ(tools->text(), QStringLiteral("Tools"));
    // The made level's object name is its upper-cased segment followed by exactly six digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^TOOLS\\d{6}$")).match(tools->objectName()).hasMatch())
        << tools->objectName().toStdString();
    item->trigger();
    // The handler receives the triggered item as its sender.
    EXPECT_EQ(sender, item);

    // What the handler raises is shown, not passed on.
    QAction *failing = merge.PlugInManagerNewCommand(QStringLiteral("MainMenu1:N16->Rotto"), QString(), [](QObject *) {
        throw std::runtime_error("il plug-in non risponde");
    });
    ASSERT_NE(failing, nullptr);
    failing->trigger();
    // The exception's message is reported once and does not pass out of trigger().
    EXPECT_EQ(reported, QStringList{QStringLiteral("il plug-in non risponde")});
}

} // namespace
