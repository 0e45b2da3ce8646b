/*
 * Runs SQL either on the local engine or on a remote server through XML-RPC, as configure decides.
 * openSql fills a memory table from a query: locally straight from the statement, remotely from
 * CSV text that may arrive compressed. execSql runs a statement. Both report failures as a warning
 * through the optional user interface and return false.
 */
#include "core/SqlGateway.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/SqlTranslator.h"
#include "platform/UclBlocks.h"
#include "platform/UserInteraction.h"
#include "platform/Windows1252.h"
#include "platform/XmlRpcClient.h"

namespace core {

SqlGateway::SqlGateway(engine::Database &db, platform::IUserInteraction *ui) : m_db(db), m_ui(ui) {}

SqlGateway::~SqlGateway() = default;

QByteArray SqlGateway::serverBytes(const QString &sql)
{
    // SQL goes to the server in Windows-1252 when every character fits, otherwise as UTF-8.
    return platform::Windows1252::encodeExact(sql).value_or(sql.toUtf8());
}

QString SqlGateway::lineBreaksAsColons(QString text)
{
    // Server messages split lines with CR LF; "a\r\nb" becomes "a: b" so the warning stays on one
    // line.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(": "));
}

void SqlGateway::configure(bool serverMode, const QString &host, const QString &port, bool compress)
{
    m_serverMode = serverMode;
    m_compress = compress;
    if (serverMode) {
        client().setHost(host);
        bool ok = false;
        // A port that does not parse becomes 0. In local mode the client is neither created nor
        // changed.
        const int p = port.trimmed().toInt(&ok);
        client().setPort(ok ? p : 0);
    }
}

platform::XmlRpcClient &SqlGateway::client()
{
    if (!m_client)
        m_client = std::make_unique<platform::XmlRpcClient>();
    return *m_client;
}

void SqlGateway::warn(const QString &text) const
{
    if (m_ui)
        m_ui->showWarning(text);
}

bool SqlGateway::openSql(const QString &sql, engine::MemTable *table, bool withStructure)
{
    if (!table)
        return false;
    return m_serverMode ? openSqlServer(sql, table, withStructure) : openSqlLocal(sql, table, withStructure);
}

bool SqlGateway::openSqlLocal(const QString &sql, engine::MemTable *table, bool withStructure)
{
    try {
        // The result goes straight from the statement into the memory table.
        engine::Statement st = m_db.prepare(m_db.translator().translate(sql).text);
        table->loadFromStatement(st, withStructure);
        return true;
    } catch (const engine::EngineError &e) {
        warn(e.message());
        return false;
    }
}

std::optional<platform::XmlRpcValue> SqlGateway::call(const QString &method,
                                                      const QList<platform::XmlRpcValue> &params)
{
    // A server fault and a reply that is neither fault nor value are both warned about and give
    // nullopt, so callers only test for a value.
    const platform::XmlRpcResult r = client().call(method, params);
    if (r.isFault()) {
        warn(platform::XmlRpc::faultMessage(r.faultCode(), r.faultString()));
        return std::nullopt;
    }
    if (!r.isValue()) {
        warn(lineBreaksAsColons(r.message()));
        return std::nullopt;
    }
    return r.value();
}

bool SqlGateway::openSqlServer(const QString &sql, engine::MemTable *table, bool withStructure)
{
    const auto value = call(QStringLiteral("MetaSqlThread"),
                            {platform::XmlRpcValue::fromBase64(serverBytes(sql)),
                             platform::XmlRpcValue::fromBool(m_compress)});
    if (!value)
        return false;
    QByteArray bytes = value->toBytes();
    if (m_compress)
        bytes = platform::UclBlocks::decompress(bytes).data; // what came whole is loaded
    try {
        table->loadFromCsv(bytes, withStructure);
        return true;
    } catch (const engine::EngineError &e) {
        warn(lineBreaksAsColons(e.message()));
        return false;
    }
}

bool SqlGateway::execSql(const QString &sql)
{
    if (!m_serverMode) {
        try {
            // Local statements go through a Query object rather than prepare, and no rows are read
            // back.
            engine::Query q(m_db);
            q.setName(QStringLiteral("LocQueryExec"));
            q.setSql(sql);
            q.execSql();
            return true;
        } catch (const engine::EngineError &e) {
            warn(e.message());
            return false;
        }
    }
    // The server's reply value is not inspected; any value counts as success.
    return call(QStringLiteral("ExecSql"), {platform::XmlRpcValue::fromBase64(serverBytes(sql))}).has_value();
}

} // namespace core
