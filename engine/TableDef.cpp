/*
 * Maps the field types to their display names and SQLite column types, and finds fields and
 * indexes of a table definition by name without regard to case; table stores and write rules build
 * on these lookups.
 */
#include "engine/TableDef.h"

namespace engine {

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Char: return QStringLiteral("CHAR");
    case FieldType::Numeric: return QStringLiteral("NUMERIC");
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::Timestamp: return QStringLiteral("TIMESTAMP");
    case FieldType::Memo: return QStringLiteral("MEMO");
    case FieldType::Blob: return QStringLiteral("BLOB");
    case FieldType::AutoInc: return QStringLiteral("AUTOINC");
    }
    // Reached only for a value outside the enum, which yields an empty string.
    return {};
}

bool isTextType(FieldType type)
{
    return type == FieldType::Char || type == FieldType::Memo;
}

bool isNumericType(FieldType type)
{
    // Boolean, Date, Time, Timestamp, Char, Memo and Blob fall to the default and count as not
    // numeric.
    switch (type) {
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return true;
    default:
        return false;
    }
}

QString FieldDef::sqliteType() const
{
    switch (type) {
    // For example, size 10 gives CHAR(10), and size 8 with 2 decimals gives NUMERIC(8,2) on the
    // next line.
    case FieldType::Char: return QStringLiteral("CHAR(%1)").arg(size);
    case FieldType::Numeric: return QStringLiteral("NUMERIC(%1,%2)").arg(size).arg(decimals);
    case FieldType::Float: return QStringLiteral("FLOAT");
    case FieldType::SmallInt: return QStringLiteral("SMALLINT");
    case FieldType::Integer: return QStringLiteral("INTEGER");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::Timestamp: return QStringLiteral("TIMESTAMP");
    // TEXT gives the column text affinity: a memo holding "00123" stays text.
    case FieldType::Memo: return QStringLiteral("TEXT");
    case FieldType::Blob: return QStringLiteral("BLOB");
    // AutoInc shares the INTEGER column type; nothing in the declared type tells it apart from
    // Integer.
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    }
    return {};
}

int TableDef::fieldIndex(const QString &name) const
{
    // Returns the first match, so when two fields differ only by case the earlier one wins.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const FieldDef *TableDef::field(const QString &name) const
{
    const int i = fieldIndex(name);
    // The pointer points into `fields` and stays valid only while that list is not changed.
    return i < 0 ? nullptr : &fields[i];
}

const IndexDef *TableDef::index(const QString &name) const
{
    // Matched the same way as fields: the first index whose name equals without regard to case.
    for (const auto &ix : indexes)
        if (ix.name.compare(name, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

QString TableDef::sqliteIndexName(const IndexDef &ix) const
{
    // Table "doct00" with index "NUMDOC" gives "doct00_NUMDOC", so index names of different tables
    // in one schema stay apart.
    return sqlName + QLatin1Char('_') + ix.name;
}

} // namespace engine
