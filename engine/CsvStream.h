#pragma once

#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/TableDef.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace engine {

// A field of a memory table as it is defined at run time and as the CSV stream
// describes it: the stored definition and the display properties its Field gets.
struct MemFieldDef {
    FieldDef def;
    FieldKind kind = FieldKind::Data;
    QString displayLabel; // empty: the field's name
    QString editMask;
    int displayWidth = 0;
    bool visible = true;
    bool readOnly = false;
    QString defaultExpression;

    QString label() const { return displayLabel.isEmpty() ? def.name : displayLabel; }
    bool operator==(const MemFieldDef &other) const;
};

// One value read from a CSV stream, kept compactly: texts and binary values
// point into the pools of their CsvData.
struct CsvValue {
    enum class Kind : quint8 { Null, Text, Number, Integer, Boolean, Date, Time, DateTime, Bytes };
    Kind kind = Kind::Null;
    quint32 size = 0; // characters of a text, bytes of a binary value
    union {
        double number;
        // Integer and Boolean (0/1) values; Date: Julian day; Time: seconds of
        // the day; DateTime: Julian day * 86400 + seconds; Text and Bytes: offset.
        qint64 integer = 0;
    };
};

// What a CSV stream holds, read for a memory table.
struct CsvData {
    bool hasDefinitions = false; // the stream had a definitions section
    QList<MemFieldDef> fields;   // the fields the values are for
    QList<IndexDef> indexes;     // the stream's index definitions (read with the structure)
    QStringList columns;         // the header's names, as written
    int rowCount = 0;
    std::vector<CsvValue> cells; // rowCount * fields.size() values, row after row
    QString text;                // the characters of the text values
    QByteArray bytes;            // the bytes of the binary values

    const CsvValue &cell(int row, int field) const
    {
        return cells[size_t(row) * size_t(fields.size()) + size_t(field)];
    }
    QStringView textOf(const CsvValue &v) const
    {
        return QStringView(text).sliced(qsizetype(v.integer), v.size);
    }
    // A value typed as the field's values are (QString, double, qint64, bool,
    // QDate, QTime, QDateTime, QByteArray); an invalid QVariant is NULL.
    QVariant value(int row, int field) const;
};

// The memory tables' CSV stream, in which the remote data server sends query
// results. Layout, one record per line, every line ended by CR LF:
//
//   "@@FILE VERSION@@","251"
//   "@@TABLEDEF START@@"
//   "NAME=String,15,""Label"",""Mask"",20,REQ,RO,INV,Data,""Default"""   (one per field)
//   "@@INDEXDEF START@@"
//   "NAME=""A;B"",""NAME"",DESC,CASE,UNIQ"                                (one per index)
//   "@@INDEXDEF END@@"
//   "@@TABLEDEF END@@"
//   "LABEL1","LABEL2",                                                    (header)
//   "value",,                                                             (rows)
//
// Every value but NULL is quoted, a quote inside it doubled; NULL is nothing
// between two delimiters, so "" is an empty text. Each header and row line ends
// with the "," record delimiter. Texts escape NUL, LF, CR and "%" as %0, %n, %c
// and %%; binary values are 6-bit groups plus 32; Booleans are True and False;
// numbers use "." and dates dd/mm/yyyy whatever the locale. Definitions and
// header names are escaped like texts, so that no line can break.
//
// Reading: any run of CR, LF and NUL ends a line; a stream that is valid UTF-8
// is read as such, any other as Windows-1252. Reading is all or nothing: a
// malformed stream raises EngineError and gives nothing.
class CsvStream {
public:
    static constexpr const char *FileVersion = "251";
    static constexpr int DefaultTextSize = 255;

    // Reads a stream. With the structure the fields come from the stream's
    // definitions (only the plain data fields), or, when it has none, from the
    // header as texts of DefaultTextSize characters. Without it the values are
    // read for `fields`, the columns mapped to them by display label compared
    // upper-cased (or, failing that, by name); other columns are skipped.
    static CsvData read(const QByteArray &bytes, bool withStructure,
                        const QList<MemFieldDef> &fields = {});

    // Writes the definitions, the index definitions, the header and the rows
    // that `nextRow` gives (values in field order) until it returns false.
    using RowSource = std::function<bool(std::vector<QVariant> &row)>;
    static QByteArray write(const QList<MemFieldDef> &fields, const QList<IndexDef> &indexes,
                            const RowSource &nextRow);
    static QByteArray write(const QList<MemFieldDef> &fields, const QList<IndexDef> &indexes,
                            const std::vector<std::vector<QVariant>> &rows);

    // The class library's name of a field type, as the definitions write it.
    static QString typeName(FieldType type);
    // The field a type name stands for; none for a type a memory table cannot hold.
    static std::optional<FieldDef> fieldForType(const QString &typeName, int size);

    static QString escape(QStringView text);
    static QString unescape(QStringView text);
    static QString encodeBinary(const QByteArray &bytes);
    // Null when the text holds a character outside the 6-bit alphabet.
    static std::optional<QByteArray> decodeBinary(QStringView text);

    // One value as the stream writes it (without quotes); empty for NULL.
    static QString formatValue(const FieldDef &field, const QVariant &value);
};

} // namespace engine
