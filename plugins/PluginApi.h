#pragma once

// The interfaces between Tarvello and its plug-in libraries.
//
// A plug-in is a shared library in the program folder whose file name ends
// in ".tr" (commands) or ".trm" (modules). It exports the two functions that
// TARVELLO_PLUGIN declares: one makes the plug-in object, the other names the
// version of these interfaces the library was built against, so that a
// library built against other interfaces is skipped instead of being called.
//
// Host and plug-ins share one C++ runtime: texts, values and objects made on
// one side may be freed on the other. Everything runs on the main thread.

#include <QIcon>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

class QCoreApplication;

namespace core {
class IDataAccess;
class TPropertyList;
} // namespace core

namespace plugins {

class TTRPluginManager;

// A menu command's click handler; the sender is the menu item.
using TNotifyEvent = std::function<void(QObject *sender)>;

// What the main window offers every plug-in: its session values and the
// host commands. Params of a command is a single value or a list of values
// (positions from 0); elements given back by the command are written into
// the caller's list. Lists inside the list (columns, VAT table, instalments)
// are lists too: the VAT table's slots 1 to 3 and the instalments 1 to 6 are
// their elements in order.
class IHostApplication {
public:
    static constexpr const char *InterfaceId = "{B7494D41-2066-4520-B8E6-5B2AC9276540}";

    // The interface of that identifier that the main window implements, or null.
    virtual void *QueryInterface(const QString &interfaceId) = 0;
    // The main window's own session values (not a copy).
    virtual core::TPropertyList *GetProperties() = 0;
    // Runs a host command by name (any letter case). `result` is set only by
    // the commands that give one; otherwise it is left as it was. A missing
    // element or a value of the wrong kind raises HostCommandError.
    virtual void ExecuteHostCommand(const QString &name, QVariant &params, QVariant &result) = 0;

    // The same with a result that starts invalid.
    QVariant ExecuteHostCommand(const QString &name, QVariant &params)
    {
        QVariant result;
        ExecuteHostCommand(name, params, result);
        return result;
    }
    QVariant ExecuteHostCommand(const QString &name, const QVariant &params = {})
    {
        QVariant copy = params;
        return ExecuteHostCommand(name, copy);
    }

protected:
    ~IHostApplication() = default;
};

// A host command's parameters could not be read.
class HostCommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The plug-in object a library makes. The host owns it once Initialize has
// returned true and deletes it when the main window goes; by then the data
// modules are gone, so the destructor must not use the data-access
// interfaces it was given.
class ITRPlugin {
public:
    static constexpr const char *InterfaceId = "{6F1C2E4A-3B7D-4C55-9A1E-2D8B0C7F4E19}/1";

    virtual ~ITRPlugin() = default;

    virtual QString GetName() = 0;
    // Called once after loading: `fileName` is the library's name without
    // its folder; host, data and tempData may be null. False: the plug-in
    // declines and none of its commands is added.
    virtual bool Initialize(TTRPluginManager *manager, QCoreApplication *application, const QString &fileName,
                            IHostApplication *host, core::IDataAccess *data, core::IDataAccess *tempData) = 0;
    virtual int GetCommandCount() = 0;
    // Fills every value of the command at the index (0 to count - 1). The
    // caption carries the place in the menus: "MENU:Segment->...->Caption".
    virtual void GetCommand(int index, QString &caption, QString &hint, QString &data, QString &name,
                            QIcon &bitmap, TNotifyEvent &event) = 0;
};

// The names of the two functions a plug-in library exports.
inline constexpr const char *RegisterPluginSymbol = "RegisterPlugin";
inline constexpr const char *InterfaceIdSymbol = "PluginInterfaceId";
using RegisterPluginFunction = ITRPlugin *(*)();
using InterfaceIdFunction = const char *(*)();

} // namespace plugins

// Declares a library's entry points: TARVELLO_PLUGIN(MyPlugin) in one source
// file of the library, where MyPlugin derives from plugins::ITRPlugin.
#define TARVELLO_PLUGIN(PluginClass)                                                                                \
    extern "C" Q_DECL_EXPORT plugins::ITRPlugin *RegisterPlugin() { return new PluginClass; }                        \
    extern "C" Q_DECL_EXPORT const char *PluginInterfaceId() { return plugins::ITRPlugin::InterfaceId; }
