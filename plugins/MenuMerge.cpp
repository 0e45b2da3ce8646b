/*
 * Turns a plug-in command's caption into a new menu item. The text before ":" picks the menu bar
 * or a pop-up menu of the window, and each "->" segment walks one level down, matched by object
 * name or by shown text. Missing levels are made, and the rest of the text becomes the caption of
 * an item wired to the plug-in's handler. Split parts come back upper-cased, so every comparison
 * runs against core::UpCaseText of names or captions.
 */
#include "plugins/MenuMerge.h"

#include "core/Util.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace plugins {

namespace {

// With "->", "Invoices->Export" returns "INVOICES" and leaves "Export" in the path, ready to
// compare with upper-cased names.
QString split(QString &path, const QString &separator)
{
    const int at = path.indexOf(separator);
    if (at < 0)
        return {};
    const QString head = core::UpCaseText(path.left(at));
    path.remove(0, at + separator.size());
    return head;
}

// An empty segment matches nothing here, even an unnamed item. In mergeByName that refuses the
// first level, and deeper down it makes a new level.
QAction *findByName(const QList<QAction *> &items, const QString &segment)
{
    if (segment.isEmpty())
        return nullptr;
    for (QAction *item : items)
        if (!item->isSeparator() && core::UpCaseText(item->objectName()) == segment)
            return item;
    return nullptr;
}

// Unlike findByName, an empty segment can match here, namely an item whose text is empty.
QAction *findByCaption(const QList<QAction *> &items, const QString &segment)
{
    for (QAction *item : items)
        if (!item->isSeparator() && core::UpCaseText(item->text()) == segment)
            return item;
    return nullptr;
}

const QString kSegment = QStringLiteral("->");

} // namespace

QString SplitMenuName(QString &path)
{
    return split(path, QStringLiteral(":"));
}

QString SplitMenuSegment(QString &path)
{
    return split(path, kSegment);
}

MenuMerge::MenuMerge(QMainWindow &window) : m_window(window) {}

// The name must already be upper-cased, as SplitMenuName gives it. A menu made by submenuOf is a
// direct child of the window and is found here. One made by addSubmenu belongs to its level and is
// not.
QWidget *MenuMerge::FindMenu(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    QMenuBar *bar = m_window.menuBar();
    if (core::UpCaseText(bar->objectName()) == name)
        return bar;
    // The pop-up menus are the window's own; the menu bar's submenus are items.
    for (QMenu *menu : m_window.findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        if (core::UpCaseText(menu->objectName()) == name)
            return menu;
    return nullptr;
}

QAction *MenuMerge::PlugInManagerNewCommand(const QString &caption, const QString &name, const TNotifyEvent &event)
{
    QString path = caption;
    // The call strips "MENU:" from path, leaving only the segments and the caption.
    QWidget *menu = FindMenu(SplitMenuName(path));
    if (!menu)
        return nullptr;
    if (auto *popup = qobject_cast<QMenu *>(menu))
        return mergeByCaption(popup, path, name, event);
    return mergeByName(menu, path, name, event);
}

QAction *MenuMerge::PlugInManagerNewCommandModule(const QString &caption, const QString &name,
                                                  const TNotifyEvent &event)
{
    QString path = caption;
    QWidget *menu = FindMenu(SplitMenuName(path));
    if (!menu)
        return nullptr;
    return mergeByName(menu, path, name, event);
}

// Path is consumed one segment at a time. For "Invoices->Export", INVOICES must be an item of the
// menu, the loop does not run, and "Export" is added below it.
QAction *MenuMerge::mergeByName(QWidget *menu, QString path, const QString &name, const TNotifyEvent &event)
{
    if (!path.contains(kSegment))
        return nullptr;
    // The first level must be there: an item of the menu itself.
    QAction *current = findByName(menu->actions(), SplitMenuSegment(path));
    if (!current)
        return nullptr;
    while (path.contains(kSegment)) {
        const QString segment = SplitMenuSegment(path);
        // A leaf item met on the way becomes a submenu here.
        QMenu *level = submenuOf(current);
        QAction *next = findByName(level->actions(), segment);
        current = next ? next : addSubmenu(level, segment);
    }
    return addCommand(current, path, name, event);
}

QAction *MenuMerge::mergeByCaption(QMenu *menu, QString path, const QString &name, const TNotifyEvent &event)
{
    if (!path.contains(kSegment))
        return nullptr;
    QAction *current = nullptr;
    while (path.contains(kSegment)) {
        const QString segment = SplitMenuSegment(path);
        // The first segment is looked up in the pop-up itself, later ones in the submenu of the
        // item found before.
        QMenu *level = current ? submenuOf(current) : menu;
        QAction *next = findByCaption(level->actions(), segment);
        // Unlike mergeByName, a missing first level is made too.
        current = next ? next : addSubmenu(level, segment);
    }
    return addCommand(current, path, name, event);
}

QMenu *MenuMerge::submenuOf(QAction *item)
{
    if (QMenu *menu = item->menu<QMenu *>())
        return menu;
    // An item that had no children becomes a submenu holding them.
    auto *menu = new QMenu(item->text(), &m_window);
    menu->setObjectName(item->objectName());
    item->setMenu(menu);
    return menu;
}

QAction *MenuMerge::addSubmenu(QWidget *level, const QString &segment)
{
    auto *menu = new QMenu(core::CapitalizeFirst(segment), level);
    const QString name = core::RandomSuffixName(segment);
    menu->setObjectName(name);
    // The action carries the name as well, because findByName searches a level's actions, not its
    // menus.
    menu->menuAction()->setObjectName(name);
    level->addAction(menu->menuAction());
    return menu->menuAction();
}

QAction *MenuMerge::addCommand(QAction *parent, const QString &caption, const QString &name,
                               const TNotifyEvent &event)
{
    QMenu *menu = submenuOf(parent);
    // The item belongs to the submenu and goes with it.
    auto *item = new QAction(caption, menu);
    item->setObjectName(name);
    item->setEnabled(true);
    // The handler captures this, so the MenuMerge must outlive every item it made; the event is
    // copied into the handler.
    QObject::connect(item, &QAction::triggered, item, [this, item, event] {
        if (!event)
            return;
        // What escapes a plug-in's command is shown; the program goes on.
        try {
            event(item);
        } catch (const std::exception &e) {
            // Without a reportError, the exception is dropped and nothing is shown.
            if (reportError)
                reportError(QString::fromUtf8(e.what()));
        } catch (...) {
            if (reportError)
                reportError(QStringLiteral("Errore imprevisto nel comando del plug-in."));
        }
    });
    menu->addAction(item);
    return item;
}

} // namespace plugins
