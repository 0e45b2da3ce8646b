#pragma once

#include "plugins/PluginApi.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QLibrary;

namespace plugins {

// A wrong extension or plug-in index given to the manager.
class PluginManagerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds the plug-in libraries of one file extension in a folder, loads each,
// hands its plug-in object the host's interfaces and passes the object's
// commands on, one by one, through OnNewCommand. The manager owns the
// plug-in objects and deletes them, the last loaded first, when it goes;
// libraries stay loaded until the process ends, so the commands' handlers
// stay valid as long as their menu items.
//
// A file that does not load, is no plug-in of these interfaces, or whose
// plug-in fails while it is set up is skipped: OnLoadFailure tells why, and
// the following files still load.
class TTRPluginManager : public QObject {
    Q_OBJECT
public:
    explicit TTRPluginManager(QObject *owner = nullptr);
    ~TTRPluginManager() override;

    // The file extension without the dot, 1 to 3 characters ("TR" at first).
    // Another value outside that length raises "Extension must be between 1
    // and 3 characters" and keeps the current one.
    virtual QString GetExtension() const { return m_extension; }
    virtual void SetExtension(const QString &value);
    // Always "1.0"; setting it changes nothing.
    virtual QString GetVersion() const { return QStringLiteral("1.0"); }
    virtual void SetVersion(const QString &) {}

    // The plug-in object at a position of the load order; "Invalid index"
    // outside the list.
    virtual ITRPlugin *GetPlugin(int index) const;
    virtual int PluginCount() const { return int(m_plugins.size()); }
    // Loads every file of the extension in Folder, by name.
    virtual void LoadPlugins();
    // Loads one library (a name in Folder, or a path); true when its plug-in
    // was added.
    virtual bool LoadPlugin(const QString &fileName);
    // Deletes the plug-in object at a position; its library stays loaded.
    virtual void UnloadPlugin(int index);
    // The names of the plug-ins, in load order.
    virtual void GetLoadedPlugins(QStringList &list) const;

    // --- What the plug-ins are given --------------------------------------
    QString Folder;
    IHostApplication *Host = nullptr;
    core::IDataAccess *Data = nullptr;
    core::IDataAccess *TempData = nullptr;

    // --- Events -----------------------------------------------------------
    std::function<void(TTRPluginManager *)> OnBeforeLoading;
    std::function<void(TTRPluginManager *)> OnAfterLoading;
    std::function<void(TTRPluginManager *, const QString &fileName, bool &allowLoad)> OnBeforeLoad;
    std::function<void(TTRPluginManager *, const QString &fileName)> OnAfterLoad;
    using NewCommandEvent = std::function<void(TTRPluginManager *, const QString &caption, const QString &hint,
                                               const QString &data, const QString &name, const QIcon &bitmap,
                                               const TNotifyEvent &event)>;
    NewCommandEvent OnNewCommand;
    // A file skipped, with the reason in words.
    std::function<void(TTRPluginManager *, const QString &fileName, const QString &reason)> OnLoadFailure;

protected:
    virtual void DoBeforeLoading();
    virtual void DoAfterLoading();
    virtual void DoBeforeLoad(const QString &fileName, bool &allowLoad);
    virtual void DoAfterLoad(const QString &fileName);
    virtual void DoNewCommand(const QString &caption, const QString &hint, const QString &data, const QString &name,
                              const QIcon &bitmap, const TNotifyEvent &event);

private:
    bool fail(const QString &fileName, const QString &reason);

    QString m_extension = QStringLiteral("TR");
    std::vector<std::unique_ptr<ITRPlugin>> m_plugins;
    // The libraries are never unloaded: the objects are kept only so that
    // nothing else holds them.
    std::vector<QLibrary *> m_libraries;
};

} // namespace plugins
