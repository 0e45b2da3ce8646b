/*
 * Reads and writes a line-based table stream. The stream holds a version line, an optional block
 * of field definitions with a nested index block, a header of column labels, and then rows of
 * values. Every value is quoted and each one, the last included, is followed by a comma. write
 * builds the whole text in a QString and encodes it as UTF-8. read decodes it, parses the
 * definitions, maps header columns to fields and stores each row's values in the flat cells of
 * CsvData. Texts and bytes go into shared pools that cells point into by offset and size. Line
 * breaks inside texts are escaped as %0, %n and %c, and binary values are packed six bits per
 * character.
 */
#include "engine/CsvStream.h"

#include "engine/WriteRules.h"
#include "platform/Windows1252.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Each marker is the first cell of its own line; isMarker matches it whether quoted or bare.
const QString VersionMarker = QStringLiteral("@@FILE VERSION@@");
const QString TableDefStart = QStringLiteral("@@TABLEDEF START@@");
const QString TableDefEnd = QStringLiteral("@@TABLEDEF END@@");
const QString IndexDefStart = QStringLiteral("@@INDEXDEF START@@");
const QString IndexDefEnd = QStringLiteral("@@INDEXDEF END@@");
const QString LineEnd = QStringLiteral("\r\n");

// These are upper bounds on a declared Char size and on the declared decimals of Numeric and
// Float; a larger value makes the definition malformed.
constexpr int MaxTextSize = 1'000'000;
constexpr int MaxDecimals = 32;

// Strict UTF-8 is tried first. Any invalid sequence makes the whole stream decode as Windows-1252
// instead, so one stream is never read in two encodings.
QString decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return platform::Windows1252::decode(bytes);
}

// The line number is LineReader's count, which skips empty lines.
[[noreturn]] void malformed(int line, const QString &what)
{
    throw EngineError(QStringLiteral("Flusso CSV non valido alla riga %1: %2.").arg(line).arg(what));
}

// NUL also ends a line, so a text may never carry a raw NUL, CR or LF; escape turns them into %0,
// %c and %n.
bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\0';
}

// Lines of the stream: any run of CR, LF and NUL ends a line.
class LineReader {
public:
    explicit LineReader(QStringView text) : m_text(text) {}

    bool next(QStringView &line)
    {
        const qsizetype n = m_text.size();
        while (m_pos < n && isLineBreak(m_text[m_pos]))
            ++m_pos;
        if (m_pos >= n)
            return false;
        const qsizetype start = m_pos;
        while (m_pos < n && !isLineBreak(m_text[m_pos]))
            ++m_pos;
        line = m_text.sliced(start, m_pos - start);
        ++m_number;
        return true;
    }
    int number() const { return m_number; }
    // This is the offset just past the last line returned; read uses it to size the text pool for
    // the rows that remain.
    qsizetype position() const { return m_pos; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    int m_number = 0;
};

// The cell is a view into the line and copies nothing until toString.
struct Cell {
    QStringView text; // between the quotes, doubled quotes still doubled
    bool quoted = false;
    bool doubled = false;

    QString toString() const
    {
        QString s = text.toString();
        if (doubled)
            s.replace(QStringLiteral("\"\""), QStringLiteral("\""));
        return s;
    }
    // A bare empty cell is null, while a quoted empty cell "" is an empty text.
    bool isNull() const { return !quoted && text.isEmpty(); }
};

// Splits a line into its values. `delimited` tells whether the line ends with
// the record delimiter (the "," after the last value).
void splitLine(QStringView line, int number, std::vector<Cell> &cells, bool &delimited)
{
    cells.clear();
    delimited = false;
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        Cell c;
        // A quoted cell runs to the closing quote. A pair "" inside it is an escaped quote and is
        // only noted, so toString can collapse the pairs later.
        if (i < n && line[i] == u'"') {
            c.quoted = true;
            const qsizetype start = ++i;
            for (;;) {
                if (i >= n)
                    malformed(number, QStringLiteral("virgolette non chiuse"));
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        c.doubled = true;
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            c.text = line.sliced(start, i - start);
            ++i;
            // After a closing quote only a comma or the end of the line may follow.
            if (i < n && line[i] != u',')
                malformed(number, QStringLiteral("testo dopo le virgolette di chiusura"));
        } else {
            // A bare cell runs to the next comma; any quote inside it is kept as written.
            const qsizetype start = i;
            while (i < n && line[i] != u',')
                ++i;
            c.text = line.sliced(start, i - start);
        }
        cells.push_back(c);
        // The line `"a",b,` gives cells a and b with delimited true. `"a",b` gives the same cells
        // with delimited false. `,` gives one null cell with delimited true.
        if (i >= n)
            return;
        ++i; // the delimiter
        if (i >= n) {
            delimited = true;
            return;
        }
    }
}

// The values of a text written as a sequence of quoted or bare items
// (the inside of a definition line).
QStringList splitItems(QStringView text, int number)
{
    // Definition items are written like cells, so the line splitter is reused; a trailing comma is
    // accepted and adds no item.
    std::vector<Cell> cells;
    bool delimited = false;
    splitLine(text, number, cells, delimited);
    QStringList out;
    for (const Cell &c : cells)
        out << c.toString();
    return out;
}

// Quotes are doubled, which Cell::toString undoes on reading.
QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Data: return QStringLiteral("Data");
    case FieldKind::Calculated: return QStringLiteral("Calculated");
    case FieldKind::Lookup: return QStringLiteral("Lookup");
    }
    // This is reached only for a value outside the three enumerators.
    return QStringLiteral("Data");
}

// Several names read as Calculated, but kindName writes back only "Calculated", so reading and
// then writing a definition normalizes the name.
std::optional<FieldKind> kindFor(const QString &name)
{
    if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
        return FieldKind::Data;
    if (name.compare(QLatin1String("Lookup"), Qt::CaseInsensitive) == 0)
        return FieldKind::Lookup;
    for (const char *k : {"Calculated", "InternalCalc", "Aggregate"})
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return FieldKind::Calculated;
    return std::nullopt;
}

// The size the definitions write: characters for texts, decimals for numbers.
int writtenSize(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Char:
        return f.size;
    case FieldType::Numeric:
    case FieldType::Float:
        return f.decimals;
    default:
        return 0;
    }
}

// ---- values ----------------------------------------------------------------

QStringView trimmed(QStringView v)
{
    return v.trimmed();
}

// The ASCII bytes of a number, or false when the text holds anything else.
bool numberChars(QStringView v, QVarLengthArray<char, 64> &out)
{
    out.clear();
    qsizetype i = 0;
    if (!v.isEmpty() && v[0] == u'+')
        i = 1;
    for (; i < v.size(); ++i) {
        const char16_t c = v[i].unicode();
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')
            out.append(char(c));
        else
            return false;
    }
    return !out.isEmpty();
}

// The whole text must be consumed and the result finite: "12x" fails in numberChars, and "1e999"
// fails with a range error.
bool parseDouble(QStringView v, double &out)
{
    QVarLengthArray<char, 64> chars;
    if (!numberChars(v, chars))
        return false;
    const char *end = chars.data() + chars.size();
    const auto r = std::from_chars(chars.data(), end, out);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(out);
}

// "1.0" fails, because from_chars stops at '.' and leaves ptr short of end. A value beyond 64 bits
// fails through ec.
bool parseInteger(QStringView v, qint64 &out)
{
    QVarLengthArray<char, 64> chars;
    if (!numberChars(v, chars))
        return false;
    const char *end = chars.data() + chars.size();
    long long value = 0;
    const auto r = std::from_chars(chars.data(), end, value);
    out = value;
    return r.ec == std::errc() && r.ptr == end;
}

// Reads 1 to maxDigits digits at i.
bool digits(QStringView v, qsizetype &i, int minDigits, int maxDigits, int &out)
{
    out = 0;
    int count = 0;
    while (i < v.size() && count < maxDigits && v[i] >= u'0' && v[i] <= u'9') {
        out = out * 10 + (v[i].unicode() - u'0');
        ++i;
        ++count;
    }
    return count >= minDigits;
}

bool expect(QStringView v, qsizetype &i, char16_t c)
{
    if (i < v.size() && v[i] == c) {
        ++i;
        return true;
    }
    return false;
}

// d/m/yyyy (day and month of one or two digits).
bool parseDatePart(QStringView v, qsizetype &i, QDate &out)
{
    int d = 0, m = 0, y = 0;
    if (!digits(v, i, 1, 2, d) || !expect(v, i, u'/') || !digits(v, i, 1, 2, m)
        || !expect(v, i, u'/') || !digits(v, i, 4, 4, y))
        return false;
    out = QDate(y, m, d);
    return out.isValid();
}

// h:mm[:ss].
bool parseTimePart(QStringView v, qsizetype &i, QTime &out)
{
    int h = 0, m = 0, s = 0;
    if (!digits(v, i, 1, 2, h) || !expect(v, i, u':') || !digits(v, i, 1, 2, m))
        return false;
    // Seconds are optional, but a colon must be followed by them: "9:05" passes and "9:05:" fails.
    if (expect(v, i, u':') && !digits(v, i, 1, 2, s))
        return false;
    out = QTime(h, m, s);
    return out.isValid();
}

// The text is a date alone, or a date, one or more spaces and a time. "5/7/yyyy  9:05" reads day 5
// of month 7 at 09:05:00 with hasTime true. Anything after the time fails.
bool parseDateTime(QStringView v, QDate &date, QTime &time, bool &hasTime)
{
    qsizetype i = 0;
    hasTime = false;
    if (!parseDatePart(v, i, date))
        return false;
    if (i == v.size())
        return true;
    if (v[i] != u' ')
        return false;
    while (i < v.size() && v[i] == u' ')
        ++i;
    if (!parseTimePart(v, i, time))
        return false;
    hasTime = true;
    return i == v.size();
}

// Moderate magnitudes use the shortest plain decimal, so 0.1 writes "0.1" and 1234.5 writes
// "1234.5". From 1e15 up, or below 1e-5, the exponent form avoids long runs of zeros, and
// parseDouble reads it back because it accepts 'e'. Zero takes the plain form.
QString formatNumber(double d)
{
    const double a = std::fabs(d);
    if (a != 0 && (a >= 1e15 || a < 1e-5))
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    return QString::number(d, 'f', QLocale::FloatingPointShortest);
}

// Appends a quoted text with its doubled quotes single and its escapes
// undone (when `escaped`).
void appendText(QString &out, QStringView v, bool doubled, bool escaped)
{
    if (!doubled && (!escaped || !v.contains(u'%'))) {
        out.append(v);
        return;
    }
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = v[i];
        if (doubled && c == u'"' && i + 1 < n && v[i + 1] == u'"') {
            out += c;
            ++i;
            continue;
        }
        if (escaped && c == u'%' && i + 1 < n) {
            switch (v[i + 1].unicode()) {
            case u'0': out += QChar(u'\0'); ++i; continue;
            case u'n': out += QChar(u'\n'); ++i; continue;
            case u'c': out += QChar(u'\r'); ++i; continue;
            case u'%': out += QChar(u'%'); ++i; continue;
            default: break; // not an escape: kept as written
            }
        }
        out += c;
    }
}

// Appends the bytes of a 6-bit text; false on a character outside the alphabet.
bool appendBinary(QByteArray &out, QStringView v, bool doubled)
{
    quint32 acc = 0;
    int bits = 0;
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = v[i].unicode();
        if (u < 32 || u > 95)
            return false;
        if (doubled && u == u'"')
            ++i; // the second of a doubled quote
        acc |= quint32(u - 32) << bits;
        bits += 6;
        if (bits >= 8) {
            out.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    }
    return true;
}

// Reads one cell for a field into `out`; a bad value is a malformed stream.
void readValue(const FieldDef &f, const Cell &cell, int line, CsvData &data, CsvValue &out)
{
    using Kind = CsvValue::Kind;
    // A null cell leaves out untouched, so it keeps whatever value the caller had there.
    if (cell.isNull())
        return;
    QString unquoted;
    QStringView v = cell.text;
    // Doubled quotes in a number, date or boolean are collapsed first; text and blob types
    // collapse them while copying.
    if (cell.doubled && f.type != FieldType::Char && f.type != FieldType::Memo
        && f.type != FieldType::Blob) {
        unquoted = cell.toString();
        v = unquoted;
    }
    // The error quotes at most 60 characters of the value.
    auto bad = [&] {
        malformed(line, QStringLiteral("valore «%1» non ammesso per il campo %2")
                            .arg(cell.toString().left(60), f.name));
    };
    switch (f.type) {
    case FieldType::Char:
    case FieldType::Memo: {
        // The text goes into the shared data.text pool; out keeps its offset in integer and its
        // length in size.
        const qsizetype start = data.text.size();
        appendText(data.text, v, cell.doubled, true);
        qsizetype length = data.text.size() - start;
        // A Char value is cut to its declared size in unescaped characters, and then trailing
        // whitespace is stripped: with size 3, "ab cd" becomes "ab" and not "ab ". Memo values are
        // kept whole.
        if (f.type == FieldType::Char) {
            if (f.size > 0 && length > f.size)
                length = f.size;
            while (length > 0 && data.text.at(start + length - 1).isSpace())
                --length;
            data.text.truncate(start + length);
        }
        out.kind = Kind::Text;
        out.integer = start;
        out.size = quint32(length);
        return;
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        const QStringView t = trimmed(v);
        // A blank or whitespace-only number reads as null.
        if (t.isEmpty())
            return;
        double d = 0;
        if (!parseDouble(t, d))
            bad();
        // Rounded as the write rules round; a value of 1e14 units of the last
        // decimal or more is kept as written (the rules' snapping tolerance
        // grows with the value and would move it).
        if ((f.type == FieldType::Numeric || f.decimals > 0)
            && std::fabs(d) * std::pow(10.0, f.decimals) < 1e14)
            d = WriteRules::roundDecimals(d, f.decimals);
        out.kind = Kind::Number;
        out.number = d;
        return;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const QStringView t = trimmed(v);
        if (t.isEmpty())
            return;
        qint64 i = 0;
        if (!parseInteger(t, i))
            bad();
        // SmallInt must fit in 16 bits, and Integer and AutoInc in 32 bits, so "40000" in a
        // SmallInt is malformed.
        const qint64 lo = f.type == FieldType::SmallInt ? -32768 : std::numeric_limits<qint32>::min();
        const qint64 hi = f.type == FieldType::SmallInt ? 32767 : std::numeric_limits<qint32>::max();
        if (i < lo || i > hi)
            bad();
        out.kind = Kind::Integer;
        out.integer = i;
        return;
    }
    // Only the exact, untrimmed "True" is true. "true", " True" or a quoted empty cell all read as
    // false.
    case FieldType::Boolean:
        out.kind = Kind::Boolean;
        out.integer = v == QLatin1String("True") ? 1 : 0;
        return;
    case FieldType::Date:
    case FieldType::Timestamp: {
        const QStringView t = trimmed(v);
        if (t.isEmpty())
            return;
        QDate date;
        // The time starts at midnight, so a Timestamp given only a date reads as 00:00:00. A Date
        // accepts a time part and discards it.
        QTime time(0, 0);
        bool hasTime = false;
        if (!parseDateTime(t, date, time, hasTime))
            bad();
        if (f.type == FieldType::Date) {
            out.kind = Kind::Date;
            out.integer = date.toJulianDay();
        } else {
            out.kind = Kind::DateTime;
            // A Timestamp is stored as Julian day × 86400 plus the seconds of the day;
            // milliseconds are dropped.
            out.integer = date.toJulianDay() * 86400 + time.msecsSinceStartOfDay() / 1000;
        }
        return;
    }
    case FieldType::Time: {
        const QStringView t = trimmed(v);
        if (t.isEmpty())
            return;
        qsizetype i = 0;
        QTime time;
        // Only a time is accepted here, and the whole trimmed text must be consumed.
        if (!parseTimePart(t, i, time) || i != t.size())
            bad();
        out.kind = Kind::Time;
        out.integer = time.msecsSinceStartOfDay() / 1000;
        return;
    }
    case FieldType::Blob: {
        const qsizetype start = data.bytes.size();
        if (!appendBinary(data.bytes, v, cell.doubled)) {
            // The partial bytes are removed before throwing, so the pool holds only complete
            // values.
            data.bytes.truncate(start);
            bad();
        }
        out.kind = Kind::Bytes;
        out.integer = start;
        out.size = quint32(data.bytes.size() - start);
        return;
    }
    }
    // This is reached only for a type outside the cases above.
    bad();
}

// ---- definitions -------------------------------------------------------------

bool isFlag(const QString &item, const char *flag)
{
    return item.compare(QLatin1String(flag), Qt::CaseInsensitive) == 0;
}

// An empty or blank item counts as 0; a negative or non-integer value is malformed.
int parseSize(const QString &text, int line, const QString &what)
{
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0)
        malformed(line, QStringLiteral("%1 non valida («%2»)").arg(what, text.left(40)));
    return n;
}

// NAME=Type,size,"label","mask",width[,REQ][,RO][,INV],Kind,"default"
bool isTypeName(QStringView name)
{
    // This list is wider than fieldForType accepts. It only locates where a name ends, so a name
    // such as "Cursor" is found here and then rejected as an unknown type.
    static const char *const names[] = {
        "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
        "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
        "FmtMemo", "ParadoxOle", "dBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
        "LargeInt", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
        "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd", "FixedWideChar", "WideMemo",
        "OraTimeStamp", "OraInterval", "LongWord", "ShortInt", "Byte", "Extended", "Connection",
        "Params", "Stream", "TimeStampOffset", "Object", "Single"};
    for (const char *n : names)
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString fieldDefinitionText(const MemFieldDef &f);

// The definition with its name ending at `eq`.
MemFieldDef parseFieldDefinitionAt(const QString &text, qsizetype eq, int line)
{
    // eq is -1 when the text has no "=", and 0 when the name is empty.
    if (eq <= 0)
        malformed(line, QStringLiteral("definizione di campo senza nome"));
    const QStringList items = splitItems(QStringView(text).sliced(eq + 1), line);
    const QString type = items.value(0).trimmed();
    const int size = parseSize(items.value(1), line, QStringLiteral("dimensione"));
    std::optional<FieldDef> def = CsvStream::fieldForType(type, size);
    if (!def)
        throw EngineError(QStringLiteral("Unknown field type (%1) in CSV file. (%2)").arg(type, text));
    if ((def->type == FieldType::Char && size > MaxTextSize)
        || ((def->type == FieldType::Numeric || def->type == FieldType::Float) && size > MaxDecimals))
        malformed(line, QStringLiteral("dimensione %1 non ammessa per il tipo %2").arg(size).arg(type));
    MemFieldDef f;
    f.def = *def;
    f.def.name = text.left(eq);
    f.displayLabel = items.value(2);
    // A label equal to the name is stored empty.
    if (f.displayLabel == f.def.name)
        f.displayLabel.clear();
    f.editMask = items.value(3);
    f.displayWidth = parseSize(items.value(4), line, QStringLiteral("larghezza"));
    // Flags may come in any order from the sixth item on, and unknown items are skipped. The first
    // item that names a kind ends the scan, and the item after it is the default expression; later
    // items are ignored.
    for (int i = 5; i < items.size(); ++i) {
        const QString &item = items[i];
        if (isFlag(item, "REQ")) {
            f.def.required = true;
        } else if (isFlag(item, "RO")) {
            f.readOnly = true;
        } else if (isFlag(item, "INV")) {
            f.visible = false;
        } else if (std::optional<FieldKind> kind = kindFor(item)) {
            f.kind = *kind;
            f.defaultExpression = items.value(i + 1);
            break;
        }
    }
    return f;
}

MemFieldDef parseFieldDefinition(const QString &text, int line)
{
    // The name ends at an "=" that a type name follows; a name (a result column
    // such as "X=1") may hold "=" itself. Of several such "=", the one that
    // reads as this writer writes is taken, else the first.
    QList<qsizetype> candidates;
    // A candidate is an "=" whose text up to the next comma is exactly a type name.
    for (qsizetype p = text.indexOf(QLatin1Char('=')); p >= 0; p = text.indexOf(QLatin1Char('='), p + 1)) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), p + 1);
        if (isTypeName(QStringView(text).sliced(p + 1, (comma < 0 ? text.size() : comma) - p - 1)))
            candidates << p;
    }
    // Each candidate is parsed and rewritten with fieldDefinitionText, and it is kept if the
    // rewrite reproduces the text exactly; a candidate that fails to parse is skipped. For
    // "X=Date,Y=String,…" the split at "X=" rewrites differently, so the name "X=Date,Y" of type
    // String is taken.
    if (candidates.size() > 1) {
        for (const qsizetype p : candidates) {
            try {
                MemFieldDef f = parseFieldDefinitionAt(text, p, line);
                if (fieldDefinitionText(f) == text)
                    return f;
            } catch (const EngineError &) {
            }
        }
    }
    // With no candidate, the first "=" is used, and its type then fails as unknown.
    return parseFieldDefinitionAt(text, candidates.isEmpty() ? text.indexOf(QLatin1Char('=')) : candidates.first(), line);
}

// NAME="A;B","display name"[,DESC][,CASE][,NONMT][,UNIQ]
IndexDef parseIndexDefinition(const QString &text, int line)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0)
        malformed(line, QStringLiteral("definizione di indice senza nome"));
    const QStringList items = splitItems(QStringView(text).sliced(eq + 1), line);
    IndexDef ix;
    ix.name = text.left(eq);
    for (const QString &f : items.value(0).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            ix.fields << f.trimmed();
    if (ix.fields.isEmpty())
        malformed(line, QStringLiteral("l'indice %1 non ha campi").arg(ix.name));
    for (int i = 2; i < items.size(); ++i) {
        if (isFlag(items[i], "DESC"))
            ix.descending = true;
        else if (isFlag(items[i], "CASE"))
            ix.caseInsensitive = true;
        else if (isFlag(items[i], "UNIQ"))
            ix.unique = true;
    }
    return ix;
}

// This text is both what write emits and what parseFieldDefinition compares candidates against, so
// any change here also changes which split is chosen. Flags follow in REQ, RO, INV order, and the
// kind and the default always come last.
QString fieldDefinitionText(const MemFieldDef &f)
{
    QString s = f.def.name + QLatin1Char('=') + CsvStream::typeName(f.def.type) + QLatin1Char(',')
        + QString::number(writtenSize(f.def)) + QLatin1Char(',') + quoted(f.label())
        + QLatin1Char(',') + quoted(f.editMask) + QLatin1Char(',')
        + QString::number(f.displayWidth);
    if (f.def.required)
        s += QStringLiteral(",REQ");
    if (f.readOnly)
        s += QStringLiteral(",RO");
    if (!f.visible)
        s += QStringLiteral(",INV");
    s += QLatin1Char(',') + kindName(f.kind) + QLatin1Char(',') + quoted(f.defaultExpression);
    return s;
}

QString indexDefinitionText(const IndexDef &ix)
{
    // The display name written is the index's own name.
    QString s = ix.name + QLatin1Char('=') + quoted(ix.fields.join(QLatin1Char(';')))
        + QLatin1Char(',') + quoted(ix.name);
    if (ix.descending)
        s += QStringLiteral(",DESC");
    if (ix.caseInsensitive)
        s += QStringLiteral(",CASE");
    if (ix.unique)
        s += QStringLiteral(",UNIQ");
    return s;
}

bool isMarker(const std::vector<Cell> &cells, const QString &marker)
{
    // The comparison is case-sensitive on the raw cell text; a cell with doubled quotes can never
    // be a marker.
    return !cells.empty() && !cells.front().doubled && cells.front().text == marker;
}

} // namespace

// Converts a stored compact value back to a QVariant. A DateTime splits on 86400: J×86400 + 3600
// gives day J at 01:00:00. Text and bytes are copied out of the shared pools.
QVariant CsvData::value(int row, int field) const
{
    const CsvValue &v = cell(row, field);
    switch (v.kind) {
    case CsvValue::Kind::Null:
        return {};
    case CsvValue::Kind::Text:
        return textOf(v).toString();
    case CsvValue::Kind::Number:
        return v.number;
    case CsvValue::Kind::Integer:
        return v.integer;
    case CsvValue::Kind::Boolean:
        return v.integer != 0;
    case CsvValue::Kind::Date:
        return QDate::fromJulianDay(v.integer);
    case CsvValue::Kind::Time:
        return QTime::fromMSecsSinceStartOfDay(int(v.integer * 1000));
    case CsvValue::Kind::DateTime:
        return QDateTime(QDate::fromJulianDay(v.integer / 86400),
                         QTime::fromMSecsSinceStartOfDay(int(v.integer % 86400 * 1000)));
    case CsvValue::Kind::Bytes:
        return bytes.mid(qsizetype(v.integer), v.size);
    }
    return {};
}

bool MemFieldDef::operator==(const MemFieldDef &o) const
{
    // Labels are compared through label(), not through the stored displayLabel.
    return def.name == o.def.name && def.type == o.def.type && def.size == o.def.size
        && def.decimals == o.def.decimals && def.required == o.def.required && kind == o.kind
        && label() == o.label() && editMask == o.editMask && displayWidth == o.displayWidth
        && visible == o.visible && readOnly == o.readOnly
        && defaultExpression == o.defaultExpression;
}

// ---- type names --------------------------------------------------------------

QString CsvStream::typeName(FieldType type)
{
    // Each type maps to one name that fieldForType reads back to the same type, such as Numeric ↔
    // "BCD" and Timestamp ↔ "DateTime".
    switch (type) {
    case FieldType::Char: return QStringLiteral("String");
    case FieldType::Numeric: return QStringLiteral("BCD");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::SmallInt: return QStringLiteral("SmallInt");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::Timestamp: return QStringLiteral("DateTime");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Blob: return QStringLiteral("Blob");
    case FieldType::AutoInc: return QStringLiteral("AutoInc");
    }
    return {};
}

// Many names fold onto the engine's types. size means characters for strings, with 0 or less
// giving DefaultTextSize, and decimals for the Float family and BCD; other types ignore it. A Guid
// is fixed at 38 characters, and BCD always gets MaxDecimals as its size.
std::optional<FieldDef> CsvStream::fieldForType(const QString &name, int size)
{
    auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    FieldDef f;
    if (is({"String", "FixedChar", "WideString", "FixedWideChar"})) {
        f.type = FieldType::Char;
        f.size = size > 0 ? size : DefaultTextSize;
    } else if (is({"Guid"})) {
        f.type = FieldType::Char;
        f.size = 38;
    } else if (is({"SmallInt", "ShortInt", "Byte"})) {
        f.type = FieldType::SmallInt;
    } else if (is({"Integer", "Word"})) {
        f.type = FieldType::Integer;
    } else if (is({"AutoInc"})) {
        f.type = FieldType::AutoInc;
    } else if (is({"LargeInt", "LongWord"})) {
        // Whole numbers beyond 32 bits: a double holds them exactly up to 2^53.
        f.type = FieldType::Float;
    } else if (is({"Boolean"})) {
        f.type = FieldType::Boolean;
    } else if (is({"Float", "Extended", "Single"})) {
        f.type = FieldType::Float;
        f.decimals = size;
    } else if (is({"Currency"})) {
        f.type = FieldType::Float;
    } else if (is({"BCD", "FMTBcd"})) {
        f.type = FieldType::Numeric;
        f.size = MaxDecimals;
        f.decimals = size;
    } else if (is({"Date"})) {
        f.type = FieldType::Date;
    } else if (is({"Time"})) {
        f.type = FieldType::Time;
    } else if (is({"DateTime", "TimeStamp"})) {
        f.type = FieldType::Timestamp;
    } else if (is({"Memo", "FmtMemo", "WideMemo", "OraClob"})) {
        f.type = FieldType::Memo;
    } else if (is({"Blob", "Bytes", "VarBytes", "Graphic", "ParadoxOle", "dBaseOle", "TypedBinary",
                   "OraBlob"})) {
        f.type = FieldType::Blob;
    } else {
        return std::nullopt;
    }
    return f;
}

// ---- escapes and binary values -------------------------------------------------

QString CsvStream::escape(QStringView text)
{
    // "%" itself is doubled so that unescape is an exact inverse: "50%" followed by LF becomes
    // "50%%%n".
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\0': out += QLatin1String("%0"); break;
        case u'\n': out += QLatin1String("%n"); break;
        case u'\r': out += QLatin1String("%c"); break;
        case u'%': out += QLatin1String("%%"); break;
        default: out += c;
        }
    }
    return out;
}

QString CsvStream::unescape(QStringView text)
{
    QString out;
    appendText(out, text, false, true);
    return out;
}

// The output has one character per six bits, rounded up, all in the range 32–95. Byte 0x41 gives
// 32+1 and then the leftover bit 1, so "!!". The characters include the quote and the comma, so
// callers write the result inside a quoted cell.
QString CsvStream::encodeBinary(const QByteArray &bytes)
{
    QString out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    quint32 acc = 0;
    int bits = 0;
    for (const char b : bytes) {
        acc |= quint32(static_cast<unsigned char>(b)) << bits;
        bits += 8;
        while (bits >= 6) {
            out += QChar(char16_t(32 + (acc & 63)));
            acc >>= 6;
            bits -= 6;
        }
    }
    if (bits > 0)
        out += QChar(char16_t(32 + (acc & 63)));
    return out;
}

std::optional<QByteArray> CsvStream::decodeBinary(QStringView text)
{
    QByteArray out;
    // Any character outside the range 32–95 gives nullopt; quotes are not expected to be doubled
    // here.
    if (!appendBinary(out, text, false))
        return std::nullopt;
    return out;
}

QString CsvStream::formatValue(const FieldDef &field, const QVariant &value)
{
    // Null gives an empty string; write skips such values before calling.
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Char:
    case FieldType::Memo:
        return escape(value.toString());
    case FieldType::Numeric:
    case FieldType::Float:
        return formatNumber(value.toDouble());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: {
        // A Date held as a string is read as an ISO date. The written forms match what readValue
        // parses back: dd/MM/yyyy, HH:mm:ss, and both joined by a space.
        const QDate d = value.typeId() == QMetaType::QString ? WriteRules::parseIsoDate(value.toString())
                                                             : value.toDate();
        return d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Timestamp:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case FieldType::Blob:
        return encodeBinary(value.toByteArray());
    }
    return {};
}

// ---- writing -------------------------------------------------------------------

QByteArray CsvStream::write(const QList<MemFieldDef> &fields, const QList<IndexDef> &indexes,
                            const RowSource &nextRow)
{
    // The order matters to read: the version line, then the table block with the index block
    // nested inside it, then the header of labels, then the rows. Each definition is escaped and
    // written as one quoted cell, which read unescapes back.
    QString out;
    out += quoted(VersionMarker) + QLatin1Char(',') + quoted(QString::fromLatin1(FileVersion)) + LineEnd;
    out += quoted(TableDefStart) + LineEnd;
    for (const MemFieldDef &f : fields)
        out += quoted(escape(fieldDefinitionText(f))) + LineEnd;
    out += quoted(IndexDefStart) + LineEnd;
    for (const IndexDef &ix : indexes)
        out += quoted(escape(indexDefinitionText(ix))) + LineEnd;
    out += quoted(IndexDefEnd) + LineEnd;
    out += quoted(TableDefEnd) + LineEnd;
    for (const MemFieldDef &f : fields)
        out += quoted(escape(f.label())) + QLatin1Char(',');
    out += LineEnd;
    std::vector<QVariant> row;
    // Without a row source no rows are written. A row shorter than the fields gives nulls for the
    // missing values, and any extra entries are ignored.
    while (nextRow && nextRow(row)) {
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = size_t(i) < row.size() ? row[size_t(i)] : QVariant();
            // A null writes nothing between the commas, which reads back as null; every other
            // value is quoted, so an empty text stays distinct from a null.
            if (v.isValid() && !v.isNull())
                out += quoted(formatValue(fields[i].def, v));
            out += QLatin1Char(',');
        }
        out += LineEnd;
    }
    return out.toUtf8();
}

QByteArray CsvStream::write(const QList<MemFieldDef> &fields, const QList<IndexDef> &indexes,
                            const std::vector<std::vector<QVariant>> &rows)
{
    // This adapter feeds the rows one at a time, copying each into the row buffer.
    size_t next = 0;
    return write(fields, indexes, [&](std::vector<QVariant> &row) {
        if (next >= rows.size())
            return false;
        row = rows[next++];
        return true;
    });
}

// ---- reading -------------------------------------------------------------------

CsvData CsvStream::read(const QByteArray &bytes, bool withStructure, const QList<MemFieldDef> &fields)
{
    // With withStructure the fields come from the stream's definitions, or from its header when it
    // has none; otherwise the given fields are used and only the rows are read.
    const QString text = decode(bytes);
    LineReader lines(text);
    CsvData data;
    std::vector<Cell> cells;
    bool delimited = false;
    QStringView line;

    // Version line and definitions, up to the header.
    bool inDefinitions = false, inIndexes = false, haveHeader = false;
    QList<MemFieldDef> defined;
    // Version lines are skipped anywhere before the header. The first line that is neither a
    // marker nor inside a block is taken as the header.
    while (lines.next(line)) {
        splitLine(line, lines.number(), cells, delimited);
        // Inside the index block a line is either the end marker or an index definition, which is
        // parsed only when withStructure is set.
        if (inIndexes) {
            if (isMarker(cells, IndexDefEnd))
                inIndexes = false;
            else if (withStructure)
                data.indexes << parseIndexDefinition(unescape(cells.front().toString()), lines.number());
            continue;
        }
        if (inDefinitions) {
            if (isMarker(cells, IndexDefStart)) {
                inIndexes = true;
                // A new index block replaces the indexes read so far.
                data.indexes.clear();
            } else if (isMarker(cells, TableDefEnd)) {
                inDefinitions = false;
            } else if (withStructure) {
                MemFieldDef f = parseFieldDefinition(unescape(cells.front().toString()), lines.number());
                for (const MemFieldDef &other : defined)
                    if (other.def.name.compare(f.def.name, Qt::CaseInsensitive) == 0)
                        malformed(lines.number(), QStringLiteral("campo %1 ripetuto").arg(f.def.name));
                defined << f;
            }
            continue;
        }
        if (isMarker(cells, VersionMarker))
            continue;
        if (isMarker(cells, TableDefStart)) {
            // Only one definitions block is allowed.
            if (data.hasDefinitions)
                malformed(lines.number(), QStringLiteral("definizioni ripetute"));
            data.hasDefinitions = inDefinitions = true;
            continue;
        }
        haveHeader = true;
        break;
    }
    // The stream ended inside a block.
    if (inDefinitions || inIndexes)
        malformed(lines.number(), QStringLiteral("definizioni non terminate"));

    if (haveHeader) {
        // The header, like every row, must end with the comma.
        if (!delimited)
            malformed(lines.number(), QStringLiteral("intestazione troncata"));
        for (const Cell &c : cells)
            data.columns << unescape(c.toString());
    }
    // This is the header's line number, or the last line read when the stream has no header.
    const int headerLine = lines.number();

    // The fields the values are read for.
    std::vector<int> target(size_t(data.columns.size()), -1);
    // Fields built from the header get their targets directly, so the mapping by name below is
    // skipped for them.
    const bool fromHeader = withStructure && !data.hasDefinitions;
    if (!withStructure) {
        data.fields = fields;
    } else if (data.hasDefinitions) {
        // Only Data fields receive values; Calculated and Lookup definitions are dropped.
        for (const MemFieldDef &f : defined)
            if (f.kind == FieldKind::Data)
                data.fields << f;
    } else {
        // Each non-empty header column becomes a Char field of DefaultTextSize, and empty columns
        // are never read. Repeated names get a suffix, compared without regard to case: columns A,
        // a, A become A, a_1, A_2.
        for (int c = 0; c < data.columns.size(); ++c) {
            const QString &column = data.columns[c];
            if (column.isEmpty())
                continue;
            QString name = column;
            auto taken = [&](const QString &n) {
                for (const MemFieldDef &f : data.fields)
                    if (f.def.name.compare(n, Qt::CaseInsensitive) == 0)
                        return true;
                return false;
            };
            for (int n = 1; taken(name); ++n)
                name = column + QStringLiteral("_%1").arg(n);
            MemFieldDef f;
            f.def = {name, FieldType::Char, DefaultTextSize};
            target[size_t(c)] = int(data.fields.size());
            data.fields << f;
        }
    }
    if (data.fields.isEmpty())
        throw EngineError(QStringLiteral("Il flusso CSV non definisce alcun campo."));
    // Index fields are checked against the kept fields only, so an index on a Calculated field is
    // malformed.
    for (const IndexDef &ix : data.indexes) {
        for (const QString &name : ix.fields) {
            bool found = false;
            for (const MemFieldDef &f : data.fields)
                found = found || f.def.name.compare(name, Qt::CaseInsensitive) == 0;
            if (!found)
                malformed(headerLine, QStringLiteral("l'indice %1 usa il campo %2, che non è definito")
                                          .arg(ix.name, name));
        }
    }

    // Columns to fields: by display label compared upper-cased, else by name;
    // each field takes one column.
    std::vector<bool> mapped(size_t(data.fields.size()), false);
    // Each column is first matched by upper-cased label and then by name. A field is claimed at
    // most once, and the earliest column wins; a column that matches nothing is skipped.
    for (int c = 0; c < data.columns.size() && !fromHeader; ++c) {
        const QString column = data.columns[c].toUpper();
        for (int pass = 0; pass < 2 && target[size_t(c)] < 0; ++pass) {
            for (int f = 0; f < data.fields.size(); ++f) {
                const MemFieldDef &def = data.fields[f];
                if (mapped[size_t(f)] || def.kind != FieldKind::Data)
                    continue;
                const QString &name = pass == 0 ? def.label() : def.def.name;
                if (name.toUpper() == column) {
                    target[size_t(c)] = f;
                    mapped[size_t(f)] = true;
                    break;
                }
            }
        }
    }

    // Rows.
    const size_t width = size_t(data.fields.size());
    const size_t columns = size_t(data.columns.size());
    // Fields that no column fills still take a value per row: a small stream of
    // many definitions and many short rows must not swell without bound.
    const size_t maxCells = size_t(bytes.size()) * 16 + 1'000'000;
    // Rows are counted by LF, or by CR when there is none. Since each row needs at least one comma
    // per column, bytes/(columns+1)+1 also bounds the number of rows.
    qsizetype lineCount = bytes.count('\n');
    if (lineCount == 0)
        lineCount = bytes.count('\r');
    const size_t rowsAtMost = std::min(size_t(lineCount), size_t(bytes.size()) / (columns + 1) + 1);
    // The reservation is a capped guess: a 1000-byte stream reserves at most min(rows × width,
    // 1,016,000) cells.
    data.cells.reserve(std::min(rowsAtMost * width, maxCells));
    // The characters left in the stream bound the text of all the rows, because unescaping only
    // shortens text.
    data.text.reserve(text.size() - lines.position());
    while (lines.next(line)) {
        splitLine(line, lines.number(), cells, delimited);
        // Every row must end with the comma and hold exactly as many cells as the header.
        if (!delimited || cells.size() != columns)
            malformed(lines.number(), cells.size() < columns || !delimited
                                          ? QStringLiteral("riga troncata")
                                          : QStringLiteral("più valori che colonne"));
        const size_t base = data.cells.size();
        // The limit is checked before the row is added, so the cells never exceed maxCells.
        if (base + width > maxCells)
            malformed(lines.number(), QStringLiteral("troppi valori per la dimensione del flusso"));
        // The cells are row-major, width per row; a field that no column fills keeps CsvValue's
        // default.
        data.cells.resize(base + width);
        for (size_t c = 0; c < columns; ++c) {
            const int f = target[c];
            if (f >= 0)
                readValue(data.fields[f].def, cells[c], lines.number(), data, data.cells[base + size_t(f)]);
        }
        ++data.rowCount;
    }
    return data;
}

} // namespace engine
