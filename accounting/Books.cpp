/*
 * Reads typed values out of rows and runs the accounting statements either on the local database
 * or through the server gateway. The row helpers look fields up by their upper-cased name and turn
 * the stored value, whether text, number, date or flag, into the type asked for. Books picks the
 * path on every call from isRemote. Locally it goes through the engine and turns each EngineError
 * into a BooksError. Remotely it sends the statement's server text and copies the fields of a
 * temporary MemTable into Rows. begin, commit and rollback touch the local transaction only.
 */
#include "accounting/Books.h"

#include "core/SqlGateway.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"

namespace accounting {

QVariant rowValue(const Row &row, const QString &field)
{
    // Both select paths store column names upper-cased, so the lookup upper-cases too; an absent
    // field gives a null QVariant.
    return row.value(field.toUpper());
}

QString rowText(const Row &row, const QString &field)
{
    const QVariant v = rowValue(row, field);
    // A null value gives a null QString, so callers can test isNull as well as isEmpty.
    return v.isNull() ? QString() : v.toString();
}

double rowNumber(const Row &row, const QString &field)
{
    return rowValue(row, field).toDouble();
}

qint64 rowWhole(const Row &row, const QString &field)
{
    const QVariant v = rowValue(row, field);
    // Text columns may carry padding, so " 12 " is trimmed and gives 12; text that is not a whole
    // number gives 0.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toLongLong();
    return v.toLongLong();
}

QDate rowDate(const Row &row, const QString &field)
{
    const QVariant v = rowValue(row, field);
    // A date may arrive as a QDate, a QDateTime or text; text is cut to its first ten characters
    // and read as yyyy-MM-dd, so anything else gives an invalid QDate.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

bool rowFlag(const Row &row, const QString &field)
{
    const QVariant v = rowValue(row, field);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        // After trimming and upper-casing, only "TRUE", "1" and "T" count as true: " t " is true,
        // "YES" is false.
        return s == QLatin1String("TRUE") || s == QLatin1String("1") || s == QLatin1String("T");
    }
    return v.toBool();
}

Books::Books(engine::Database &db, core::SqlGateway &gateway) : m_db(db), m_gateway(gateway) {}

bool Books::isRemote() const
{
    return m_gateway.serverMode();
}

void Books::begin()
{
    // On the server nothing is opened, but the depth is still counted.
    if (!isRemote())
        m_db.begin(engine::Database::TransactionMode::Immediate);
    ++m_depth;
}

void Books::commit()
{
    // The depth falls before the local commit, on both paths.
    --m_depth;
    if (!isRemote())
        m_db.commit();
}

void Books::rollback()
{
    --m_depth;
    if (!isRemote())
        m_db.rollback();
}

void Books::exec(const engine::SqlStatement &statement)
{
    if (!isRemote()) {
        try {
            // Callers catch a single error type; the engine's message is passed on unchanged.
            m_db.execDialect(statement);
        } catch (const engine::EngineError &e) {
            throw BooksError(e.message());
        }
        return;
    }
    // The gateway only reports failure, so the error carries a fixed text.
    if (!m_gateway.execSql(statement.serverText()))
        throw BooksError(QStringLiteral("Operazione non eseguita dal server."));
}

QList<Row> Books::select(const engine::SqlStatement &statement)
{
    QList<Row> rows;
    if (!isRemote()) {
        try {
            engine::Statement st = m_db.prepareDialect(statement);
            // Names are read once per statement and upper-cased so that rowValue finds them.
            QStringList names;
            for (int i = 0; i < st.columnCount(); ++i)
                names << st.columnName(i).toUpper();
            while (st.next()) {
                Row row;
                for (int i = 0; i < names.size(); ++i)
                    row.insert(names[i], st.value(i));
                rows << row;
            }
        } catch (const engine::EngineError &e) {
            throw BooksError(e.message());
        }
        return rows;
    }
    // The server's answer is loaded into a temporary in-memory table that lives only for this
    // call.
    engine::MemTable result(m_db);
    result.setName(QStringLiteral("QBooks"));
    if (!m_gateway.openSql(statement.serverText(), &result, true))
        throw BooksError(QStringLiteral("Lettura dal server non riuscita."));
    for (result.first(); !result.eof(); result.next()) {
        Row row;
        for (int i = 0; i < result.fieldCount(); ++i)
            if (!result.field(i).isCalculated())
                row.insert(result.field(i).name().toUpper(), result.field(i).value());
        rows << row;
    }
    return rows;
}

QVariant Books::scalar(const engine::SqlStatement &statement)
{
    if (!isRemote()) {
        try {
            engine::Statement st = m_db.prepareDialect(statement);
            // Only the first column of the first row is used; with no rows the result is a null
            // QVariant.
            if (st.next())
                return st.value(0);
            return {};
        } catch (const engine::EngineError &e) {
            throw BooksError(e.message());
        }
    }
    engine::MemTable result(m_db);
    result.setName(QStringLiteral("QBooks"));
    if (!m_gateway.openSql(statement.serverText(), &result, true))
        throw BooksError(QStringLiteral("Lettura dal server non riuscita."));
    result.first();
    // An empty result, or one with no fields, gives a null QVariant, the same as on the local
    // path.
    if (result.eof() || result.fieldCount() == 0)
        return {};
    return result.field(0).value();
}

} // namespace accounting
