/*
 * Loopback XML-RPC-over-HTTP server for tests that runs SQL against a SQLite file. onReadyRead
 * buffers bytes per socket until a full header and its Content-Length body are present, records
 * each request, and respond picks the answer from the current Behaviour. In the normal case
 * dispatch parses the call, prefers canned answers, and passes ExecSql and MetaSqlThread through
 * sqliteText, which translates the programs' dialect when a catalogue is set. queryCsv turns a
 * result set into CSV: a version line, a field definition block, a header row and one line per
 * row.
 */
#include "tests/platform/TestDataServer.h"

#include "engine/Catalogue.h"
#include "engine/SqlTranslator.h"
#include "engine/TableDef.h"
#include "platform/UclBlocks.h"

#include <QDateTime>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>

using platform::XmlRpc;
using platform::XmlRpcValue;

namespace testsupport {

namespace {

// ---------------------------------------------------------------- SQLite

struct DbCloser {
    // Used as a unique_ptr deleter, so every return path closes the connection.
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Wrapping the handle in Db before checking rc closes it on the error path too, since
// sqlite3_open_v2 can hand back a handle even when it fails. With SQLITE_OPEN_CREATE a missing
// file is created empty instead of failing.
Db openDatabase(const QString &path, QString *error)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        *error = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : "cannot open database");
        return nullptr;
    }
    return db;
}

// ---------------------------------------------------------------- CSV

struct Column {
    QString name;
    QString type; // the field type name written in the definitions
    // Stays 0 for every type except String.
    int size = 0;
};

// kind holds the SQLite storage class; integer or real is filled only for that class, while text
// holds the text form of any non-null value or the bytes of a blob.
struct Cell {
    int kind = SQLITE_NULL;
    QByteArray text; // the value as text, or the bytes of a blob
    qint64 integer = 0;
    double real = 0.0;
};

// Field type from a declared column type such as CHAR(40) or NUMERIC(17,4).
bool typeFromDeclared(const QString &declared, Column &column)
{
    // Upper-casing makes matching case-insensitive; an empty declared type, as for computed
    // columns, returns false so the caller types the column from its values.
    const QString d = declared.toUpper();
    if (d.isEmpty())
        return false;
    // CHAR is tested first, so VARCHAR(40) becomes String of size 40; without a size it gets 255.
    if (d.contains(u"CHAR")) {
        static const QRegularExpression size(QStringLiteral("\\((\\d+)"));
        const auto m = size.match(d);
        column.type = QStringLiteral("String");
        column.size = m.hasMatch() ? m.captured(1).toInt() : 255;
        return true;
    }
    struct Rule {
        const char16_t *pattern;
        const char *type;
    };
    // Matching is by substring and the first hit wins, so order matters: SMALLINT precedes INT,
    // and TIMESTAMP and DATETIME precede DATE and TIME, which they contain. For example, DATETIME
    // yields DateTime, not Date.
    static const Rule rules[] = {
        {u"BOOL", "Boolean"},   {u"SMALLINT", "SmallInt"}, {u"AUTOINC", "AutoInc"},
        {u"INT", "Integer"},    {u"TIMESTAMP", "DateTime"}, {u"DATETIME", "DateTime"},
        {u"DATE", "Date"},      {u"TIME", "Time"},          {u"MEMO", "Memo"},
        {u"TEXT", "Memo"},      {u"GRAPHIC", "Graphic"},    {u"BLOB", "Blob"},
        {u"NUMERIC", "Float"},  {u"DECIMAL", "Float"},      {u"FLOAT", "Float"},
        {u"REAL", "Float"},     {u"DOUB", "Float"},
    };
    for (const Rule &rule : rules) {
        if (d.contains(QStringView(rule.pattern))) {
            column.type = QString::fromLatin1(rule.type);
            return true;
        }
    }
    return false;
}

// Field type of a computed column, from the first value that is not null.
void typeFromValues(const std::vector<std::vector<Cell>> &rows, size_t index, Column &column)
{
    // A column whose values are all null, or whose first non-null value is text, stays String of
    // 255; the first non-null value decides and later rows are not looked at.
    column.type = QStringLiteral("String");
    column.size = 255;
    for (const auto &row : rows) {
        switch (row[index].kind) {
        case SQLITE_INTEGER: column.type = QStringLiteral("Integer"); column.size = 0; return;
        case SQLITE_FLOAT: column.type = QStringLiteral("Float"); column.size = 0; return;
        case SQLITE_BLOB: column.type = QStringLiteral("Blob"); column.size = 0; return;
        case SQLITE_TEXT: return;
        default: continue;
        }
    }
}

// The width written into each definition line: String columns use their size, the other types
// fixed widths, and anything unlisted gets 10.
int displayWidth(const Column &column)
{
    if (column.type == u"String")
        return column.size;
    if (column.type == u"Date")
        return 10;
    if (column.type == u"Time")
        return 8;
    if (column.type == u"DateTime")
        return 18;
    if (column.type == u"Boolean")
        return 5;
    if (column.type == u"SmallInt")
        return 6;
    return 10;
}

// Inner double quotes are doubled, so a"b becomes "a""b".
QString quoted(const QString &text)
{
    QString q = text;
    return u'"' + q.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// NUL, LF, CR and % each become % followed by one character, so a multi-line Memo stays on one CSV
// line; for example 50% followed by LF becomes 50%%%n.
QString escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case 0: out += QStringLiteral("%0"); break;
        case '\n': out += QStringLiteral("%n"); break;
        case '\r': out += QStringLiteral("%c"); break;
        case '%': out += QStringLiteral("%%"); break;
        default: out += c;
        }
    }
    return out;
}

// Bytes as 6-bit groups taken from the lowest bit up, each plus 32.
QString sixBit(const QByteArray &bytes)
{
    // One group per started 6 bits: 2 bytes give (8+2)/3 = 3 groups, 3 bytes give (12+2)/3 = 4.
    const qsizetype count = (bytes.size() * 4 + 2) / 3;
    QString out;
    out.reserve(count);
    for (qsizetype group = 0; group < count; ++group) {
        int value = 0;
        for (int bit = 0; bit < 6; ++bit) {
            const qsizetype pos = group * 6 + bit;
            // Bits are taken from the lowest bit of each byte up; positions past the last byte
            // read as zero and pad the final group.
            if (pos / 8 < bytes.size() && (uchar(bytes[pos / 8]) >> (pos % 8)) & 1)
                value |= 1 << bit;
        }
        // Values 0 to 63 become characters from space to underscore.
        out += QChar(value + 32);
    }
    return out;
}

// Numbers with a decimal point, no grouping, up to 15 significant digits
// and an exponent written as "E20" / "E-7".
QString formatFloat(double value)
{
    // The 'g' format drops trailing zeros and switches to an exponent for very large or small
    // values: 1e20 gives 1e+20 and becomes 1E20, 1e-7 gives 1e-07 and becomes 1E-7.
    QString text = QString::number(value, 'g', 15);
    static const QRegularExpression exponent(QStringLiteral("e([+-])0*(\\d+)"));
    const auto m = exponent.match(text);
    if (m.hasMatch())
        text.replace(m.capturedStart(), m.capturedLength(),
                     u'E' + (m.captured(1) == u"-" ? QStringLiteral("-") : QString()) + m.captured(2));
    return text;
}

// ISO text from the database is rewritten day first; text that does not parse is returned
// unchanged.
QString formatDateTime(const QString &iso, const QString &type)
{
    if (type == u"Date") {
        const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
    }
    if (type == u"DateTime") {
        QString t = iso;
        t.replace(u'T', u' ');
        // Only the first 19 characters are read, with T or space as separator, so fractional
        // seconds and a zone suffix are dropped.
        const QDateTime dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // When no time part parses, a valid date part is written without a time.
        const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
    }
    return iso; // times are stored as HH:MM:SS already
}

QString formatCell(const Cell &cell, const Column &column)
{
    // A null cell is an empty field without quotes, unlike an empty string, which is written as
    // "".
    if (cell.kind == SQLITE_NULL)
        return QString();
    const QString &type = column.type;
    // Blob and Graphic columns are sixBit-encoded from the stored bytes whatever the storage
    // class.
    if (type == u"Blob" || type == u"Graphic")
        return quoted(sixBit(cell.text));
    if (type == u"Boolean") {
        // Text 0 or empty text is False and any other text True; numbers are True when the integer
        // value is nonzero.
        const bool on = cell.kind == SQLITE_TEXT ? cell.text != "0" && !cell.text.isEmpty()
                                                 : cell.integer != 0;
        return quoted(on ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // Any float storage is formatted as a number, even in a column declared as text.
    if (cell.kind == SQLITE_FLOAT)
        return quoted(formatFloat(cell.real));
    // Integers in String or Memo columns fall through to the text path so they get escaped like
    // other text.
    if (cell.kind == SQLITE_INTEGER && type != u"String" && type != u"Memo")
        return quoted(type == u"Float" ? formatFloat(double(cell.integer))
                                       : QString::number(cell.integer));
    const QString text = QString::fromUtf8(cell.text);
    if (type == u"Date" || type == u"Time" || type == u"DateTime")
        return quoted(formatDateTime(text, type));
    if (type == u"String" || type == u"Memo")
        return quoted(escapedText(text));
    return quoted(text);
}

// Builds name=type,size,"name","",width,Data,"" and quotes the whole, so a String NOME of 40
// becomes "NOME=String,40,""NOME"","""",40,Data,""""".
QString definitionLine(const Column &c)
{
    const QString inner = QStringLiteral("%1=%2,%3,%4,%5,%6,Data,%7")
                              .arg(c.name, c.type, QString::number(c.size), quoted(c.name),
                                   quoted(QString()), QString::number(displayWidth(c)),
                                   quoted(QString()));
    return quoted(inner);
}

// ---------------------------------------------------------------- HTTP

QByteArray httpAnswer(int status, const QByteArray &body)
{
    // Content-Length lets the client read exactly the body, and keep-alive lets it send further
    // requests on the same connection, which onReadyRead handles in its loop.
    const QByteArray reason = status == 200 ? "OK" : status == 500 ? "Internal Server Error" : "Error";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
           + "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size())
           + "\r\nConnection: Keep-Alive\r\n\r\n" + body;
}

} // namespace

// ---------------------------------------------------------------- server

TestDataServer::TestDataServer(const QString &databasePath) : m_databasePath(databasePath)
{
    // Port 0 lets the system choose a free port, read back by port(); failing to listen throws
    // rather than leaving a server without a port.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("TestDataServer: cannot listen on 127.0.0.1");
    // With m_server as context the handler goes away with the server; the loop takes every pending
    // connection, not just one.
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            // With the socket as context these handlers are dropped when the socket is deleted.
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { onReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                // The buffer entry is removed so m_buffers keeps no key for a deleted socket;
                // deleteLater is used because this runs inside the socket's own signal.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

TestDataServer::~TestDataServer()
{
    // The sockets are children of the server; they go first, without telling
    // the handlers that use the members destroyed before the server.
    m_server.close();
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
        // Removes every connection on the socket, including the disconnected handler that would
        // touch m_buffers.
        socket->disconnect();
        delete socket;
    }
}

// Stays in force for all later requests until another behaviour is chosen, for example by
// answerNormally.
void TestDataServer::answerFault(int code, const QString &text)
{
    m_behaviour = Behaviour::Fault;
    m_faultCode = code;
    m_faultText = text;
}

void TestDataServer::answerGarbage(const QByteArray &body, int status)
{
    m_behaviour = Behaviour::Garbage;
    m_garbage = body;
    m_garbageStatus = status;
}

// Reuses m_garbage for the bytes; m_garbageStatus plays no part in this mode.
void TestDataServer::answerRaw(const QByteArray &bytes)
{
    m_behaviour = Behaviour::Raw;
    m_garbage = bytes;
}

void TestDataServer::onReadyRead(QTcpSocket *socket)
{
    // operator[] creates the buffer on the socket's first data.
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        // The loop serves every complete request already buffered; an incomplete header waits for
        // the next readyRead.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // The request line splits on spaces into verb and path; missing words become empty.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.verb = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // colon > 0 skips lines without a name, and names are lower-cased so the
            // Content-Length lookup below works whatever case the client used.
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        // A missing or non-numeric Content-Length reads as 0, so the request is complete at the
        // end of its header.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        // The partial body stays buffered until more bytes arrive.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Removing the consumed bytes lets the next pass start at the next request.
        buffer.remove(0, headerEnd + 4 + length);
        // Recorded before answering, so requests() lists it even when the server hangs or closes.
        m_requests.append(request);
        respond(socket, request);
        // In these modes the socket is being closed, so no further buffered request on it is read.
        if (m_behaviour == Behaviour::Close || m_behaviour == Behaviour::Raw)
            return;
    }
}

void TestDataServer::respond(QTcpSocket *socket, const Request &request)
{
    switch (m_behaviour) {
    case Behaviour::Answer:
        // Status 200 is used for faults too, since the fault travels in the XML body.
        socket->write(httpAnswer(200, dispatch(request.body)));
        return;
    case Behaviour::Fault:
        socket->write(httpAnswer(200, XmlRpc::faultResponse(m_faultCode, m_faultText)));
        return;
    // Writes nothing; the request is only recorded and the client is left waiting.
    case Behaviour::Hang:
        return;
    case Behaviour::Garbage:
        socket->write(httpAnswer(m_garbageStatus, m_garbage));
        return;
    case Behaviour::Raw:
        socket->write(m_garbage);
        // Written first, then closed, so the client receives the bytes before the connection ends.
        socket->disconnectFromHost();
        return;
    case Behaviour::Close:
        // Drops the connection at once without writing anything.
        socket->abort();
        return;
    }
}

QString TestDataServer::sqliteText(const QString &sql, QString *error) const
{
    if (!m_catalogue)
        return sql;
    // The one statement of structure the programs send.
    static const QRegularExpression alter(
        QStringLiteral("^\\s*ALTER\\s+TABLE\\s+\"?([^\\s\"]+)\"?\\s+ADD\\s+(\\w+)\\s+(\\w+(?:\\s*\\([\\d,\\s]+\\))?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Example: ALTER TABLE PAGRISC.DB ADD NOTE CHAR(40) becomes ALTER TABLE main."<sqlName of that
    // table>" ADD COLUMN "NOTE" CHAR(40); the type keeps any size list such as (17,4).
    if (const QRegularExpressionMatch m = alter.match(sql); m.hasMatch()) {
        const engine::TableDef *table = m_catalogue->find(m.captured(1));
        if (!table) {
            *error = QStringLiteral("Tabella sconosciuta: ") + m.captured(1);
            return {};
        }
        return QStringLiteral("ALTER TABLE main.\"%1\" ADD COLUMN \"%2\" %3")
            .arg(table->sqlName, m.captured(2), m.captured(3));
    }
    // Every other statement goes through SqlTranslator; an EngineError becomes the error text and
    // an empty result.
    try {
        return engine::SqlTranslator(*m_catalogue).translate(sql).text;
    } catch (const engine::EngineError &e) {
        *error = e.message();
        return {};
    }
}

QByteArray TestDataServer::dispatch(const QByteArray &body) const
{
    // A body that does not parse as a method call gets fault -32700 with the parser's message.
    const platform::XmlRpcCall call = XmlRpc::parseMethodCall(body);
    if (!call.isValid())
        return XmlRpc::faultResponse(-32700, QStringLiteral("Richiesta non valida: ") + call.error);
    // Reads the first parameter's bytes as UTF-8; it is called only after the parameter checks
    // below.
    const auto sqlParam = [&call] { return QString::fromUtf8(call.params.value(0).toBytes()); };
    // Canned answers are looked up first, so they take precedence even over Alias, ExecSql and
    // MetaSqlThread.
    if (const auto canned = m_answers.constFind(call.method); canned != m_answers.constEnd())
        return XmlRpc::methodResponse(*canned);
    if (call.method == u"Alias")
        return XmlRpc::methodResponse(XmlRpcValue::fromString(m_alias));
    if (call.method == u"ExecSql") {
        if (call.params.size() != 1 || call.params[0].type() != XmlRpcValue::Type::Base64)
            return XmlRpc::faultResponse(-32602, QStringLiteral("ExecSql: atteso un parametro base64"));
        QString error;
        const QString sql = sqliteText(sqlParam(), &error);
        // A translation or execution error becomes fault code 1; success answers the boolean true.
        if (!error.isEmpty() || !execSql(m_databasePath, sql, &error))
            return XmlRpc::faultResponse(1, error);
        return XmlRpc::methodResponse(XmlRpcValue::fromBool(true));
    }
    if (call.method == u"MetaSqlThread") {
        if (call.params.size() != 2 || call.params[0].type() != XmlRpcValue::Type::Base64
            || call.params[1].type() != XmlRpcValue::Type::Boolean)
            return XmlRpc::faultResponse(
                -32602, QStringLiteral("MetaSqlThread: attesi un parametro base64 e uno boolean"));
        QString error;
        const QString sql = sqliteText(sqlParam(), &error);
        // The query runs only when translation left no error.
        QByteArray csv = error.isEmpty() ? queryCsv(m_databasePath, sql, &error) : QByteArray();
        if (!error.isEmpty())
            return XmlRpc::faultResponse(1, error);
        if (call.params[1].toBool())
            csv = platform::UclBlocks::compress(csv);
        // Compressed results always go as base64; the string form is used only for plain CSV when
        // setResultsAsString(true) was called.
        return XmlRpc::methodResponse(m_resultsAsString && !call.params[1].toBool()
                                          ? XmlRpcValue::fromString(QString::fromUtf8(csv))
                                          : XmlRpcValue::fromBase64(csv));
    }
    return XmlRpc::faultResponse(-32601, QStringLiteral("Metodo sconosciuto: ") + call.method);
}

// Opens a new connection per call; sqlite3_exec runs every statement in the text, and the
// connection closes when db goes out of scope.
bool TestDataServer::execSql(const QString &databasePath, const QString &sql, QString *error)
{
    const Db db = openDatabase(databasePath, error);
    if (!db)
        return false;
    char *message = nullptr;
    if (sqlite3_exec(db.get(), sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db.get()));
        sqlite3_free(message);
        return false;
    }
    return true;
}

QByteArray TestDataServer::queryCsv(const QString &databasePath, const QString &sql, QString *error)
{
    // Cleared so callers can test error->isEmpty() to tell success from failure.
    error->clear();
    const Db db = openDatabase(databasePath, error);
    if (!db)
        return QByteArray();
    sqlite3_stmt *raw = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement is compiled; text with no statement leaves raw null and is reported
    // as an error.
    if (sqlite3_prepare_v2(db.get(), text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK
        || !raw) {
        *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return QByteArray();
    }
    // The statement is finalized on every return path from here on.
    const Stmt stmt(raw);
    const int count = sqlite3_column_count(raw);

    std::vector<std::vector<Cell>> rows;
    int rc;
    // All rows are read before anything is written, because computed columns are typed from their
    // values and the definitions come first in the output.
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        std::vector<Cell> row(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Cell &cell = row[size_t(i)];
            cell.kind = sqlite3_column_type(raw, i);
            if (cell.kind == SQLITE_INTEGER)
                cell.integer = sqlite3_column_int64(raw, i);
            else if (cell.kind == SQLITE_FLOAT)
                cell.real = sqlite3_column_double(raw, i);
            if (cell.kind == SQLITE_BLOB) {
                const void *bytes = sqlite3_column_blob(raw, i);
                cell.text = QByteArray(static_cast<const char *>(bytes), sqlite3_column_bytes(raw, i));
            } else if (cell.kind != SQLITE_NULL) {
                const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(raw, i));
                cell.text = QByteArray(chars, sqlite3_column_bytes(raw, i));
            }
        }
        rows.push_back(std::move(row));
    }
    // A step that ends in anything but SQLITE_DONE discards the rows read so far.
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db.get()));
        return QByteArray();
    }

    std::vector<Column> columns(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Column &column = columns[size_t(i)];
        column.name = QString::fromUtf8(sqlite3_column_name(raw, i));
        // A computed column has no declared type, so the null decltype gives an empty string and
        // the values decide.
        if (!typeFromDeclared(QString::fromUtf8(sqlite3_column_decltype(raw, i)), column))
            typeFromValues(rows, size_t(i), column);
    }

    const QString end = QStringLiteral("\r\n");
    // The first line is the file-version marker followed by its value, then the definition block
    // between its start and end markers.
    QString csv = quoted(QStringLiteral("@@FILE VERSION@@")) + u',' + quoted(QStringLiteral("251")) + end;
    csv += quoted(QStringLiteral("@@TABLEDEF START@@")) + end;
    for (const Column &column : columns)
        csv += definitionLine(column) + end;
    csv += quoted(QStringLiteral("@@TABLEDEF END@@")) + end;
    // Every field, the last one included, is followed by a comma, in the header row and in each
    // data row.
    for (const Column &column : columns)
        csv += quoted(column.name) + u',';
    csv += end;
    for (const auto &row : rows) {
        for (size_t i = 0; i < columns.size(); ++i)
            csv += formatCell(row[i], columns[i]) + u',';
        csv += end;
    }
    return csv.toUtf8();
}

} // namespace testsupport
