#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace engine {

enum class FieldType {
    Char,      // text of `size` characters
    Numeric,   // fixed-point number: `size` digits, `decimals` decimals
    Float,     // floating-point number; `decimals` > 0 rounds on write
    SmallInt,  // 16-bit whole number
    Integer,   // 32-bit whole number
    Boolean,
    Date,      // stored as YYYY-MM-DD
    Time,      // stored as HH:MM:SS
    Timestamp, // stored as YYYY-MM-DDTHH:MM:SS
    Memo,      // text of any length
    Blob,      // bytes
    AutoInc,   // whole number given by the engine
};

QString fieldTypeName(FieldType type);          // CHAR, NUMERIC, ...
bool isTextType(FieldType type);                // Char and Memo
bool isNumericType(FieldType type);             // Numeric, Float, SmallInt, Integer, AutoInc

struct FieldDef {
    QString name;
    FieldType type = FieldType::Char;
    int size = 0;     // characters for Char, digits for Numeric
    int decimals = 0; // decimals for Numeric and Float (0 = not rounded for Float)
    bool required = false;

    // The SQLite column type used to store the field.
    QString sqliteType() const;
};

struct IndexDef {
    QString name;       // the index name the program selects (e.g. "NUMDOC")
    QStringList fields; // key fields in order
    // An SQLite expression that replaces the field list (expression indexes).
    QString expression;
    bool unique = false;
    bool caseInsensitive = false; // compare the key without regard to case
    bool descending = false;
};

// A column of a stored table as SQLite reports it.
struct StoredColumn {
    QString name;
    QString declaredType;
};

enum class TableFormat { Dbase, Paradox };

// Which database a table lives in: the data folder (alias TARVELLO), the
// per-workstation temporary folder (alias QUIRATMP), the program folder, or
// the in-memory database of the memory tables (MEM).
enum class TableLocation { DataFolder, TempFolder, ProgramFolder, Memory };

struct TableDef {
    QString fileName; // the name the programs use, e.g. "doct00.DBF", "SCADENZE.DB"
    QString sqlName;  // the SQLite table name, e.g. "doct00"
    TableFormat format = TableFormat::Dbase;
    TableLocation location = TableLocation::DataFolder;
    QList<FieldDef> fields;
    QList<IndexDef> indexes;
    QList<QVariantList> rows; // rows delivered with an empty table, in field order

    int fieldIndex(const QString &name) const; // case-insensitive, -1 when missing
    const FieldDef *field(const QString &name) const;
    const IndexDef *index(const QString &name) const;
    // The stored name of an index: <table>_<index>.
    QString sqliteIndexName(const IndexDef &index) const;
};

} // namespace engine
