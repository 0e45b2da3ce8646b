// Feeds arbitrary bytes to the memory tables' CSV stream reader, with and
// without the structure, and checks that whatever it reads it writes and
// reads back unchanged: definitions, index definitions and every value.
#include "engine/CsvStream.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace engine;

namespace {

void fail(int line)
{
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}

#define check(condition) ((condition) ? void() : fail(__LINE__))

// The fields a table without the structure reads into: one of each type.
const QList<MemFieldDef> &tableFields()
{
    static const QList<MemFieldDef> fields = [] {
        QList<MemFieldDef> out;
        const std::pair<const char *, FieldType> types[] = {
            {"A", FieldType::Char},      {"B", FieldType::Memo},      {"C", FieldType::Numeric},
            {"D", FieldType::Float},     {"E", FieldType::SmallInt},  {"F", FieldType::Integer},
            {"G", FieldType::Boolean},   {"H", FieldType::Date},      {"I", FieldType::Time},
            {"J", FieldType::Timestamp}, {"K", FieldType::Blob},      {"L", FieldType::AutoInc}};
        for (const auto &[name, type] : types) {
            MemFieldDef f;
            // A BCD definition carries decimals, not digits: 32 digits read back.
            f.def = {QString::fromLatin1(name), type,
                     type == FieldType::Char ? 8 : type == FieldType::Numeric ? 32 : 0,
                     type == FieldType::Numeric ? 2 : 0};
            out << f;
        }
        out[2].displayLabel = QStringLiteral("Prezzo");
        return out;
    }();
    return fields;
}

bool sameIndexes(const QList<IndexDef> &a, const QList<IndexDef> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].fields != b[i].fields || a[i].unique != b[i].unique
            || a[i].caseInsensitive != b[i].caseInsensitive || a[i].descending != b[i].descending)
            return false;
    return true;
}

// The rows as values, in field order.
std::vector<std::vector<QVariant>> rowsOf(const CsvData &data)
{
    std::vector<std::vector<QVariant>> rows(size_t(data.rowCount));
    for (int r = 0; r < data.rowCount; ++r)
        for (int f = 0; f < data.fields.size(); ++f)
            rows[size_t(r)].push_back(data.value(r, f));
    return rows;
}

void checkSameValues(const CsvData &a, const CsvData &b)
{
    check(a.fields.size() == b.fields.size());
    check(a.rowCount == b.rowCount);
    for (int r = 0; r < a.rowCount; ++r)
        for (int f = 0; f < a.fields.size(); ++f) {
            const QVariant x = a.value(r, f), y = b.value(r, f);
            check(x.isValid() == y.isValid());
            // Compared as the stream writes them, so that a local time that a
            // clock change skips compares as written.
            check(CsvStream::formatValue(a.fields[f].def, x) == CsvStream::formatValue(b.fields[f].def, y));
            if (a.fields[f].def.type == FieldType::Char || a.fields[f].def.type == FieldType::Memo
                || a.fields[f].def.type == FieldType::Blob)
                check(x == y);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool structure : {true, false}) {
        CsvData first;
        try {
            first = CsvStream::read(bytes, structure, structure ? QList<MemFieldDef>() : tableFields());
        } catch (const EngineError &) {
            continue;
        }
        check(!first.fields.isEmpty());
        check(first.cells.size() == size_t(first.rowCount) * size_t(first.fields.size()));

        const QByteArray written = CsvStream::write(first.fields, first.indexes, rowsOf(first));
        const CsvData again = CsvStream::read(written, true);
        check(again.fields.size() == first.fields.size());
        for (int i = 0; i < first.fields.size(); ++i)
            check(again.fields[i] == first.fields[i]);
        check(sameIndexes(again.indexes, first.indexes));
        checkSameValues(first, again);

        // Without the structure the same fields read the same values, and the
        // stream writes again byte for byte.
        const CsvData into = CsvStream::read(written, false, first.fields);
        checkSameValues(first, into);
        check(CsvStream::write(again.fields, again.indexes, rowsOf(again)) == written);
    }
    return 0;
}
