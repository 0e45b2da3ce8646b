#pragma once

#include "platform/XmlRpc.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

namespace engine {
class Catalogue;
}

namespace testsupport {

// A small remote data server for tests, listening on 127.0.0.1 at a free
// port. It speaks XML-RPC over HTTP and answers:
// - "Alias": the configured data folder as a string;
// - "ExecSql" (base64 SQL): runs the statements on the SQLite database file;
// - "MetaSqlThread" (base64 SQL, boolean compress): runs the query and
//   answers the result table as CSV text (base64), compressed in UCL blocks
//   when asked.
// It can also be told to misbehave: answer a fault, hang, answer garbage or
// close the connection. It runs on the thread that created it, so it is
// served by the event loop of a client call made from the same thread.
class TestDataServer {
public:
    enum class Behaviour { Answer, Fault, Hang, Garbage, Raw, Close };

    struct Request {
        QByteArray verb;                    // "POST"
        QByteArray path;                    // "/"
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit TestDataServer(const QString &databasePath = QString());
    ~TestDataServer();

    quint16 port() const { return m_server.serverPort(); }
    void setDatabasePath(const QString &path) { m_databasePath = path; }
    void setAlias(const QString &folder) { m_alias = folder; }
    // Reads the statements in the programs' own SQL dialect, as the data
    // server of an installation does: table names of the catalogue ("PAGRISC.DB"),
    // double-quoted texts, MM/DD/YYYY dates, and "ALTER TABLE t ADD f type".
    // Without it the statements run as SQLite reads them.
    void speakProgramDialect(const engine::Catalogue *catalogue) { m_catalogue = catalogue; }
    // MetaSqlThread answers a string value instead of base64.
    void setResultsAsString(bool asString) { m_resultsAsString = asString; }

    void answerNormally() { m_behaviour = Behaviour::Answer; }
    // Answers every later call of this method with this value (a method the
    // server computes on its own, such as a statement).
    void answerMethod(const QString &method, const platform::XmlRpcValue &value) { m_answers.insert(method, value); }
    void answerFault(int code, const QString &text);
    void hang() { m_behaviour = Behaviour::Hang; }
    // An HTTP answer with this status and body.
    void answerGarbage(const QByteArray &body, int status = 200);
    // These bytes instead of an HTTP answer, then the connection closes.
    void answerRaw(const QByteArray &bytes);
    void closeConnections() { m_behaviour = Behaviour::Close; }

    const QList<Request> &requests() const { return m_requests; }

    // The CSV text of a query's result, as MetaSqlThread sends it. Fills
    // error and returns nothing when the query fails.
    static QByteArray queryCsv(const QString &databasePath, const QString &sql, QString *error);
    // Runs statements without result; false with error on failure.
    static bool execSql(const QString &databasePath, const QString &sql, QString *error);

private:
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);
    QByteArray dispatch(const QByteArray &body) const;
    // The statement as the SQLite file reads it; fills error when it cannot be read.
    QString sqliteText(const QString &sql, QString *error) const;

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QString m_databasePath;
    QString m_alias;
    bool m_resultsAsString = false;
    const engine::Catalogue *m_catalogue = nullptr;
    QHash<QString, platform::XmlRpcValue> m_answers;
    Behaviour m_behaviour = Behaviour::Answer;
    int m_faultCode = 0;
    QString m_faultText;
    QByteArray m_garbage;
    int m_garbageStatus = 200;
};

} // namespace testsupport
