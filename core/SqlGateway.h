#pragma once

#include "platform/XmlRpc.h"

#include <QList>
#include <QString>

#include <memory>

namespace engine {
class Database;
class MemTable;
} // namespace engine

namespace platform {
class IUserInteraction;
class XmlRpcClient;
} // namespace platform

namespace core {

// Runs SQL of the old engine's dialect either on the local data folder or on
// the remote data server (XML-RPC: "ExecSql", "MetaSqlThread" with the CSV
// result, optionally in UCL blocks). The main program's data module and the
// accounting data module each own one; both speak through this one client.
//
// Failures are shown through the user-interaction interface and reported to
// the caller by a false result: a server fault as "Error: (%d) %s", a failure
// of the call with its line breaks turned into ": ", a local engine error with
// its message. A memory table whose load failed keeps the rows it held.
class SqlGateway {
public:
    SqlGateway(engine::Database &db, platform::IUserInteraction *ui);
    ~SqlGateway();
    SqlGateway(const SqlGateway &) = delete;
    SqlGateway &operator=(const SqlGateway &) = delete;

    // Server mode with the host and the port as the settings hold them (a port
    // that is no number gives 0).
    void configure(bool serverMode, const QString &host, const QString &port, bool compress);
    void setServerMode(bool on) { m_serverMode = on; }
    bool serverMode() const { return m_serverMode; }
    bool compress() const { return m_compress; }
    platform::XmlRpcClient &client();
    platform::IUserInteraction *ui() const { return m_ui; }
    void setUi(platform::IUserInteraction *ui) { m_ui = ui; }

    // Loads a query's rows into the memory table (see MemTable for the
    // structure rules); false when it failed.
    bool openSql(const QString &sql, engine::MemTable *table, bool withStructure);
    // Runs a statement without result; false when it failed.
    bool execSql(const QString &sql);
    // Calls a method of the data server; a fault or a failed call is shown
    // and gives no value.
    std::optional<platform::XmlRpcValue> call(const QString &method,
                                              const QList<platform::XmlRpcValue> &params = {});

    // The statement as bytes for the server: the code page the server reads,
    // UTF-8 when the statement holds characters the code page lacks.
    static QByteArray serverBytes(const QString &sql);
    static QString lineBreaksAsColons(QString text);

private:
    bool openSqlLocal(const QString &sql, engine::MemTable *table, bool withStructure);
    bool openSqlServer(const QString &sql, engine::MemTable *table, bool withStructure);
    void warn(const QString &text) const;

    engine::Database &m_db;
    platform::IUserInteraction *m_ui;
    bool m_serverMode = false;
    bool m_compress = false;
    std::unique_ptr<platform::XmlRpcClient> m_client;
};

} // namespace core
