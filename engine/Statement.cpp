/*
 * Wraps one prepared SQLite statement and turns SQLite failures into EngineError exceptions. The
 * constructor prepares the text, and the bind methods turn Qt values into SQLite storage classes.
 * next() and execute() step the statement, and the column readers turn the current row back into
 * Qt values. Every failing result code goes through throwSqliteError, which maps it to an error
 * kind with an Italian message and the statement text. Moving hands the handle over and leaves the
 * source without one, so only one object ever finalizes it.
 */
#include "engine/Statement.h"

#include "engine/WriteRules.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

namespace engine {

void throwSqliteError(sqlite3 *db, int rc, const QString &context)
{
    // The connection's own message is used when there is a connection; without one, only SQLite's
    // generic text for the code is available.
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Extended result codes carry the primary code in the low byte, e.g. SQLITE_CONSTRAINT_UNIQUE
    // (2067) & 0xff = 19, SQLITE_CONSTRAINT, so every variant of a code picks the same case below.
    const int primary = rc & 0xff;
    // The context (normally the statement text) follows the message after a carriage return; an
    // empty context adds nothing.
    const QString suffix = context.isEmpty() ? QString() : QStringLiteral("\r") + context;
    switch (primary) {
    // Both codes mean another connection holds the lock, so both become the Busy kind, which a
    // caller can retry.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw EngineError(QStringLiteral("Archivio occupato da un'altra postazione. Riprovare più tardi.") + suffix,
                          EngineError::Kind::Busy, detail);
    case SQLITE_CONSTRAINT:
        throw EngineError(QStringLiteral("Valore non ammesso: ") + detail + suffix,
                          EngineError::Kind::Constraint, detail);
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        throw EngineError(QStringLiteral("Errore di accesso all'archivio: ") + detail + suffix,
                          EngineError::Kind::Io, detail);
    case SQLITE_ERROR:
        throw EngineError(QStringLiteral("Errore SQL: ") + detail + suffix, EngineError::Kind::Sql,
                          detail);
    default:
        throw EngineError(QStringLiteral("Errore dell'archivio: ") + detail + suffix,
                          EngineError::Kind::General, detail);
    }
}

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    const QByteArray text = sql.toUtf8();
    // The length is passed in bytes, so SQLite does not scan for a terminator. The persistent hint
    // suits statements that are kept and run many times.
    const int rc = sqlite3_prepare_v3(db, text.constData(), int(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        // Cleared so the destructor does not finalize a handle that failed to prepare.
        m_stmt = nullptr;
        throwSqliteError(db, rc, sql);
    }
    // Text made only of whitespace or comments prepares without error but yields no statement; it
    // is reported here instead of leaving an unusable object.
    if (!m_stmt)
        throw EngineError(QStringLiteral("Istruzione SQL vuota."), EngineError::Kind::Sql);
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    // The source no longer owns the handle, so its destructor does nothing.
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        // The handle this object held is finalized before it takes the other's, so it is not
        // leaked.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::fail(int rc) const
{
    // Passes the statement's own text as context, so every bind or step error names the SQL that
    // failed.
    throwSqliteError(m_db, rc, sql());
}

void Statement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindInt(int index, qint64 value)
{
    if (const int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindDouble(int index, double value)
{
    if (const int rc = sqlite3_bind_double(m_stmt, index, value); rc != SQLITE_OK)
        fail(rc);
}

void Statement::bindText(int index, const QString &value)
{
    // UTF-8, the database's own encoding: SQLite compares it with the stored
    // text as it is, without converting it on every use.
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is a local that is gone when this
    // method returns.
    const int rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        fail(rc);
}

void Statement::bind(int index, const QVariant &value)
{
    // Both an invalid variant and a null value of any type bind SQL NULL.
    if (value.isNull() || !value.isValid()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        bindInt(index, value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        bindInt(index, value.toLongLong());
        break;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Unsigned 64-bit values are reinterpreted as signed, the only integer width SQLite
        // stores.
        bindInt(index, qint64(value.toULongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        break;
    case QMetaType::QDate:
        // Dates become ISO text through WriteRules, and times and timestamps use the same ISO
        // layout. Text in this form sorts and compares in date order.
        bindText(index, WriteRules::isoDate(value.toDate()));
        break;
    case QMetaType::QTime:
        bindText(index, value.toTime().toString(QStringLiteral("HH:mm:ss")));
        break;
    case QMetaType::QDateTime:
        bindText(index, value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        const int rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()),
                                         SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            fail(rc);
        break;
    }
    default:
        // Any other type binds as its string form.
        bindText(index, value.toString());
        break;
    }
}

void Statement::bind(const QString &name, const QVariant &value)
{
    // The leading colon is added when missing, so "CODICE" and ":CODICE" look up the same
    // parameter.
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QStringLiteral(":") + name;
    int index = sqlite3_bind_parameter_index(m_stmt, key.toUtf8().constData());
    if (index == 0) {
        // Parameter names are compared without regard to case, as the old engine did.
        for (int i = 1; i <= parameterCount(); ++i) {
            // parameterName() strips the colon, so the key is compared without it. E.g.
            // bind("codice") on ":CODICE" fails the exact look-up and matches here at its index.
            if (parameterName(i).compare(key.mid(1), Qt::CaseInsensitive) == 0) {
                index = i;
                break;
            }
        }
    }
    // An index of 0 means no parameter has this name in any case.
    if (index == 0)
        throw EngineError(QStringLiteral("Parametro %1 non presente nell'istruzione SQL.").arg(key),
                          EngineError::Kind::Sql);
    bind(index, value);
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

QString Statement::parameterName(int index) const
{
    const char *name = sqlite3_bind_parameter_name(m_stmt, index);
    if (!name)
        return {};
    QString n = QString::fromUtf8(name);
    return n.startsWith(QLatin1Char(':')) ? n.mid(1) : n;
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    // A row is ready to read; the statement stays mid-step until the next call or a reset.
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Reset before throwing, so a cached statement can run again after the error.
    sqlite3_reset(m_stmt);
    fail(rc);
}

int Statement::execute()
{
    // Any rows a SELECT returns are stepped through and discarded.
    while (next()) {
    }
    // Read before the reset. sqlite3_changes reports the connection's most recent INSERT, UPDATE
    // or DELETE.
    const int changes = sqlite3_changes(m_db);
    sqlite3_reset(m_stmt);
    return changes;
}

void Statement::reset()
{
    // Resetting rewinds the statement but keeps its bindings; clearBindings() drops them.
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclType(int column) const
{
    const char *t = sqlite3_column_decltype(m_stmt, column);
    return t ? QString::fromUtf8(t) : QString();
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const
{
    // The value follows the stored class of this row's cell, not the declared column type, so one
    // column can give different types from row to row.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT:
        return QVariant(textValue(column));
    case SQLITE_BLOB:
        return QVariant(blobValue(column));
    default:
        return QVariant();
    }
}

qint64 Statement::intValue(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::doubleValue(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

int Statement::columnType(int column) const
{
    // Maps to this class's own enum, so callers need not include sqlite3.h.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return Integer;
    case SQLITE_FLOAT:
        return Float;
    case SQLITE_TEXT:
        return Text;
    case SQLITE_BLOB:
        return Blob;
    default:
        return Null;
    }
}

QString Statement::textValue(int column) const
{
    // Read as the UTF-8 that SQLite stores, converted once by Qt.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL cell gives a null pointer and so a null QString.
    if (!data)
        return {};
    // The byte count is taken after the text call, which fixes the cell's encoding as UTF-8, so
    // the count matches the pointer.
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArray Statement::blobValue(int column) const
{
    const void *data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    // A zero-length blob can come back as a null pointer; it then reads as an empty byte array.
    return data ? QByteArray(static_cast<const char *>(data), size) : QByteArray();
}

QString Statement::sql() const
{
    // The text as prepared; empty for a default-constructed or moved-from statement.
    return m_stmt ? QString::fromUtf8(sqlite3_sql(m_stmt)) : QString();
}

} // namespace engine
