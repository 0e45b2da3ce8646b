#pragma once

#include "plugins/PluginApi.h"

#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace plugins {

// The part of a path before the first ":" with the letters a-z upper-cased;
// the path loses it and the ":". Empty, path unchanged, without a ":".
QString SplitMenuName(QString &path);
// The same for the part before the first "->".
QString SplitMenuSegment(QString &path);

// Places plug-in commands in a main window's menus. A command's caption is
// "MENU:Segment->Segment->...->Caption": MENU names the menu bar or a pop-up
// menu of the window (by object name, any letter case), each segment one
// level below it, and the text after the last "->" is the new item's caption.
//
// The command manager's commands find the menu bar's levels by object name
// (the first level must exist, or the command stays invisible) and a pop-up
// menu's levels by caption as shown; the module manager's commands find
// every level by object name. A level that is missing below the first is
// made, captioned like the segment with only its first letter upper-cased,
// named after it with a random suffix. A caption that names no menu or has
// no "->" adds nothing.
class MenuMerge {
public:
    explicit MenuMerge(QMainWindow &window);

    // The item made, or null when the command got none.
    QAction *PlugInManagerNewCommand(const QString &caption, const QString &name, const TNotifyEvent &event);
    QAction *PlugInManagerNewCommandModule(const QString &caption, const QString &name, const TNotifyEvent &event);

    // The menu bar, or a pop-up menu of the window, of that name.
    QWidget *FindMenu(const QString &name) const;

    // Shows what a command's handler raised; the program goes on.
    std::function<void(const QString &text)> reportError;

private:
    QAction *mergeByName(QWidget *menu, QString path, const QString &name, const TNotifyEvent &event);
    QAction *mergeByCaption(QMenu *menu, QString path, const QString &name, const TNotifyEvent &event);
    QAction *addCommand(QAction *parent, const QString &caption, const QString &name, const TNotifyEvent &event);
    QMenu *submenuOf(QAction *item);
    QAction *addSubmenu(QWidget *level, const QString &segment);

    QMainWindow &m_window;
};

} // namespace plugins
