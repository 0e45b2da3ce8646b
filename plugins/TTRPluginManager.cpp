#include "plugins/TTRPluginManager.h"

#include "plugins/LibraryCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>


namespace plugins {

namespace {

QString errorText(const std::exception &e)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? QStringLiteral("errore imprevisto") : text;
}

// One command as the plug-in gave it.
struct Command {
    QString caption, hint, data, name;
    QIcon bitmap;
    TNotifyEvent event;
};

} // namespace

TTRPluginManager::TTRPluginManager(QObject *owner) : QObject(owner) {}

TTRPluginManager::~TTRPluginManager()
{
    // The last loaded goes first; one plug-in failing in its clean-up does
    // not keep the others from theirs.
    while (!m_plugins.empty()) {
        try {
            m_plugins.back().reset();
        } catch (...) {
        }
        m_plugins.pop_back();
    }
    // Deleting a QLibrary leaves its library loaded.
    qDeleteAll(m_libraries);
}

void TTRPluginManager::SetExtension(const QString &value)
{
    if (value == m_extension)
        return;
    if (value.isEmpty() || value.size() > 3)
        throw PluginManagerError("Extension must be between 1 and 3 characters");
    m_extension = value;
}

ITRPlugin *TTRPluginManager::GetPlugin(int index) const
{
    if (index < 0 || index >= int(m_plugins.size()))
        throw PluginManagerError("Invalid index");
    return m_plugins.at(size_t(index)).get();
}

void TTRPluginManager::UnloadPlugin(int index)
{
    GetPlugin(index);
    auto it = m_plugins.begin() + index;
    std::unique_ptr<ITRPlugin> plugin = std::move(*it);
    m_plugins.erase(it);
    plugin.reset();
}

void TTRPluginManager::GetLoadedPlugins(QStringList &list) const
{
    list.clear();
    for (const auto &plugin : m_plugins)
        list << plugin->GetName();
}

void TTRPluginManager::LoadPlugins()
{
    DoBeforeLoading();
    // Plain files of the extension, in name order so that the menus come out
    // the same on every start; folders and hidden files are left alone.
    const QFileInfoList files =
        QDir(Folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        if (file.suffix().compare(m_extension, Qt::CaseInsensitive) != 0)
            continue;
        const QString name = file.fileName();
        bool allow = true;
        DoBeforeLoad(name, allow);
        if (!allow)
            continue;
        LoadPlugin(name);
        DoAfterLoad(name);
    }
    DoAfterLoading();
}

bool TTRPluginManager::fail(const QString &fileName, const QString &reason)
{
    if (OnLoadFailure)
        OnLoadFailure(this, fileName, reason);
    return false;
}

bool TTRPluginManager::LoadPlugin(const QString &fileName)
{
    const QFileInfo info(QDir(Folder).filePath(fileName));
    const QString name = info.fileName();
    // 1. The library, by its full path; every symbol it needs must be there
    //    now, so that a library missing one is refused here and not when a
    //    command runs.
    QFile file(info.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly) || !IsWholeLibrary(file))
        return fail(name, QStringLiteral("non è una libreria completa per questo sistema"));
    auto library = std::make_unique<QLibrary>(info.absoluteFilePath());
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load())
        return fail(name, QStringLiteral("non è una libreria che si possa caricare"));
    QLibrary *lib = library.release();
    m_libraries.push_back(lib);
    // 2. Its entry points, and the version of the interfaces it was built for.
    const auto registerPlugin = reinterpret_cast<RegisterPluginFunction>(lib->resolve(RegisterPluginSymbol));
    const auto interfaceId = reinterpret_cast<InterfaceIdFunction>(lib->resolve(InterfaceIdSymbol));
    if (!registerPlugin || !interfaceId)
        return fail(name, QStringLiteral("non è un plug-in di Tarvello"));
    const char *id = interfaceId();
    if (!id || qstrcmp(id, ITRPlugin::InterfaceId) != 0)
        return fail(name, QStringLiteral("è un plug-in per un'altra versione del programma"));
    // 3-5. The object, set up with the host's interfaces, and its commands.
    //    A plug-in failing meanwhile is left out with all of its commands.
    std::unique_ptr<ITRPlugin> plugin;
    std::vector<Command> commands;
    try {
        plugin.reset(registerPlugin());
        if (!plugin)
            return fail(name, QStringLiteral("non ha creato il suo oggetto"));
        if (!plugin->Initialize(this, QCoreApplication::instance(), name, Host, Data, TempData))
            return false; // the plug-in declined: not a failure
        const int count = plugin->GetCommandCount();
        Command c;
        for (int i = 0; i < count; ++i) {
            // The same values go from one command to the next, as plug-ins expect.
            plugin->GetCommand(i, c.caption, c.hint, c.data, c.name, c.bitmap, c.event);
            commands.push_back(c);
        }
    } catch (const std::exception &e) {
        return fail(name, errorText(e));
    } catch (...) {
        return fail(name, QStringLiteral("errore imprevisto"));
    }
    m_plugins.push_back(std::move(plugin));
    for (const Command &c : commands)
        DoNewCommand(c.caption, c.hint, c.data, c.name, c.bitmap, c.event);
    return true;
}

void TTRPluginManager::DoBeforeLoading()
{
    if (OnBeforeLoading)
        OnBeforeLoading(this);
}

void TTRPluginManager::DoAfterLoading()
{
    if (OnAfterLoading)
        OnAfterLoading(this);
}

void TTRPluginManager::DoBeforeLoad(const QString &fileName, bool &allowLoad)
{
    allowLoad = true;
    if (OnBeforeLoad)
        OnBeforeLoad(this, fileName, allowLoad);
}

void TTRPluginManager::DoAfterLoad(const QString &fileName)
{
    if (OnAfterLoad)
        OnAfterLoad(this, fileName);
}

void TTRPluginManager::DoNewCommand(const QString &caption, const QString &hint, const QString &data,
                                    const QString &name, const QIcon &bitmap, const TNotifyEvent &event)
{
    if (OnNewCommand)
        OnNewCommand(this, caption, hint, data, name, bitmap, event);
}

} // namespace plugins
