// A plug-in whose behaviour the tests set through the host's session values,
// keyed by the library's file name F:
//   "F.Commands"  commands as "caption|name" separated by ";"
//   "F.Decline"   "S": Initialize answers false
//   "F.Throw"     "S": Initialize raises an error
//   "F.Count"     a table of the data module: a click also stores its
//                 number of rows in "Rows", through the program's own classes
// Each command's click adds "F:name" to "Clicked"; the destructor adds F to
// "Freed". Built also without entry point, with a null object and for
// another version of the interfaces.

#include "core/DataAccess.h"
#include "core/PropertyList.h"
#include "engine/Table.h"
#include "plugins/PluginApi.h"

#include <QStringList>

#include <stdexcept>

namespace {

class FixturePlugin : public plugins::ITRPlugin {
public:
    ~FixturePlugin() override
    {
        if (m_active)
            append(QStringLiteral("Freed"), m_file);
    }

    QString GetName() override { return m_file; }

    bool Initialize(plugins::TTRPluginManager *, QCoreApplication *, const QString &fileName,
                    plugins::IHostApplication *host, core::IDataAccess *data, core::IDataAccess *) override
    {
        m_file = fileName;
        m_host = host;
        m_data = data;
        if (!host)
            return false;
        if (value(QStringLiteral("Throw")) == QLatin1String("S"))
            throw std::runtime_error("inizializzazione fallita");
        if (value(QStringLiteral("Decline")) == QLatin1String("S"))
            return false;
        m_active = true;
        for (const QString &command : value(QStringLiteral("Commands")).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            m_commands << command;
        return true;
    }

    int GetCommandCount() override { return int(m_commands.size()); }

    void GetCommand(int index, QString &caption, QString &hint, QString &data, QString &name, QIcon &bitmap,
                    plugins::TNotifyEvent &event) override
    {
        const QStringList parts = m_commands.at(index).split(QLatin1Char('|'));
        caption = parts.value(0);
        name = parts.value(1);
        hint = QStringLiteral("comando %1").arg(index);
        data.clear();
        bitmap = QIcon();
        const QString tag = m_file + QLatin1Char(':') + name;
        event = [this, tag](QObject *) {
            append(QStringLiteral("Clicked"), tag);
            const QString table = value(QStringLiteral("Count"));
            if (!table.isEmpty() && m_data)
                if (engine::Table *t = m_data->GetTable(table)) {
                    if (!t->isActive())
                        t->open();
                    m_host->GetProperties()->SetValue(QStringLiteral("Rows"), t->recordCount());
                }
        };
    }

private:
    QString value(const QString &key)
    {
        return m_host->GetProperties()->GetVarObject(m_file + QLatin1Char('.') + key)->GetValue().toString();
    }
    void append(const QString &key, const QString &text)
    {
        core::TVarObject *holder = m_host->GetProperties()->GetVarObject(key);
        QString old = holder->GetValue().toString();
        holder->SetValue(old.isEmpty() ? text : old + QLatin1Char(',') + text);
    }
    QString m_file;
    QStringList m_commands;
    plugins::IHostApplication *m_host = nullptr;
    core::IDataAccess *m_data = nullptr;
    bool m_active = false;
};

} // namespace

#if defined(FIXTURE_NO_ENTRY)
// A shared library of another kind: no entry point at all.
extern "C" Q_DECL_EXPORT int SomethingElse() { return 42; }
#elif defined(FIXTURE_NULL_OBJECT)
extern "C" Q_DECL_EXPORT plugins::ITRPlugin *RegisterPlugin() { return nullptr; }
extern "C" Q_DECL_EXPORT const char *PluginInterfaceId() { return plugins::ITRPlugin::InterfaceId; }
#elif defined(FIXTURE_OTHER_INTERFACE)
extern "C" Q_DECL_EXPORT plugins::ITRPlugin *RegisterPlugin() { return new FixturePlugin; }
extern "C" Q_DECL_EXPORT const char *PluginInterfaceId() { return "{6F1C2E4A-3B7D-4C55-9A1E-2D8B0C7F4E19}/0"; }
#else
TARVELLO_PLUGIN(FixturePlugin)
#endif
