/*
 * Reads back export files without the exporting code, for test assertions. zipEntries walks a
 * zip's central directory and inflates each entry with zlib. sheetCells uses it to take an .xlsx's
 * shared strings, cell styles and first sheet and return the cells keyed by reference with their
 * shown format. sheetGrid and rowTexts turn those cells into numbered rows of texts, and htmlRows
 * extracts table cells from HTML with regular expressions. A file that cannot be opened or has no
 * end record yields an empty map, and so no cells.
 */
#pragma once

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zlib.h>

// Readers of what the exports write, for the tests: the entries of a zip
// file (an .xlsx), the cells of a workbook's first sheet, the rows of an
// HTML table.
namespace exportreaders {

// Reads an unsigned little-endian integer of bytes bytes at at, from the highest byte down: bytes
// 0x34, 0x12 give 0x1234.
inline quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Every entry of a zip file, by name, uncompressed.
inline QMap<QString, QByteArray> zipEntries(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray zip = f.readAll();
    // The end-of-central-directory record is searched from the back, since a trailing comment can
    // follow it; its fixed part is 22 bytes.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return {};
    // The record holds the total entry count at offset 10 and the central directory's offset at
    // 16.
    const int count = int(le(zip, end + 10, 2));
    qsizetype at = le(zip, end + 16, 4);
    QMap<QString, QByteArray> out;
    // Each central directory header is 46 fixed bytes followed by name, extra field and comment;
    // the loop stops at the count or at a header cut short.
    for (int i = 0; i < count && at + 46 <= zip.size(); ++i) {
        const int method = int(le(zip, at + 10, 2));
        const quint32 packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
        const int nameLength = int(le(zip, at + 28, 2)), extra = int(le(zip, at + 30, 2)),
                  comment = int(le(zip, at + 32, 2));
        // Offset of the entry's local header, where its data actually starts.
        const quint32 local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extra + comment;
        // Data begins after the local header's 30 fixed bytes plus its own name and extra lengths,
        // which are read there because they can differ from the central copy.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        const QByteArray raw = zip.mid(data, packed);
        // Method 0 is stored: the bytes are taken as they are.
        if (method == 0) {
            out.insert(name, raw);
            continue;
        }
        // The output buffer has the uncompressed size from the directory, so one inflate call with
        // Z_FINISH decodes the whole entry.
        QByteArray plain(int(size), '\0');
        z_stream z{};
        // Negative window bits select raw deflate, with no zlib header, as zip stores it.
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            continue;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(raw.constData()));
        z.avail_in = uInt(raw.size());
        z.next_out = reinterpret_cast<Bytef *>(plain.data());
        z.avail_out = uInt(plain.size());
        const int rc = inflate(&z, Z_FINISH);
        inflateEnd(&z);
        // An entry that does not inflate to the end is left out of the map.
        if (rc == Z_STREAM_END)
            out.insert(name, plain);
    }
    return out;
}

// One sheet cell: its text, whether it is numeric, and its number format code.
struct Cell {
    QString value;
    bool number = false;
    QString format; // the number format shown ("General" when none)
};

// The number format of each cell style of a workbook's styles.
inline QStringList cellFormats(const QByteArray &styles)
{
    // Built-in format ids 0 to 4 are preset; numFmt elements add custom codes or replace these.
    QMap<int, QString> codes{{0, "General"}, {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}};
    QStringList out;
    bool inCellXfs = false;
    QXmlStreamReader x(styles);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
            codes.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                         x.attributes().value(QLatin1String("formatCode")).toString());
        else if (x.name() == QLatin1String("cellXfs"))
            inCellXfs = x.isStartElement();
        else if (inCellXfs && x.isStartElement() && x.name() == QLatin1String("xf"))
            out << codes.value(x.attributes().value(QLatin1String("numFmtId")).toInt());
    }
    return out;
}

// The cells of the first sheet by reference ("A1"), shared strings resolved.
inline QMap<QString, Cell> sheetCells(const QString &path)
{
    const auto entries = zipEntries(path);
    const QStringList formats = cellFormats(entries.value(QStringLiteral("xl/styles.xml")));
    QStringList strings;
    // Each si begins a new string and every t inside it is appended, so rich-text runs join into
    // one entry at the si's position.
    QXmlStreamReader s(entries.value(QStringLiteral("xl/sharedStrings.xml")));
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == QLatin1String("si"))
            strings << QString();
        else if (s.isStartElement() && s.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += s.readElementText();
    }
    QMap<QString, Cell> cells;
    QXmlStreamReader x(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        // The attributes of a c are kept until its v is read; a cell without v is never inserted.
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
            style = x.attributes().value(QLatin1String("s")).toInt();
        } else if (x.isStartElement() && x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            Cell c;
            // Type "s" indexes the shared strings; no type or "n" is numeric; any other type keeps
            // the raw text.
            if (type == QLatin1String("s"))
                c.value = strings.value(v.toInt());
            else if (type.isEmpty() || type == QLatin1String("n"))
                c = {v, true};
            else
                c.value = v;
            // A style index beyond the list, or a missing s, falls back to "General".
            c.format = formats.value(style, QStringLiteral("General"));
            cells.insert(ref, c);
        }
    }
    return cells;
}

// The cells of a sheet as rows (from 1) of columns (from 0).
inline QMap<int, QMap<int, Cell>> sheetGrid(const QMap<QString, Cell> &cells)
{
    // Splits a reference into column letters and a 1-based row number.
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)$"));
    QMap<int, QMap<int, Cell>> grid;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const QRegularExpressionMatch m = ref.match(it.key());
        int column = 0;
        for (const QChar c : m.captured(1))
            column = column * 26 + (c.unicode() - 'A' + 1);
        grid[m.captured(2).toInt()][column - 1] = it.value();
    }
    return grid;
}

// The texts of a sheet row, left to right, numbers as stored.
inline QStringList rowTexts(const QMap<int, Cell> &row)
{
    QStringList out;
    // QMap iterates by column number, so texts come left to right; empty columns leave no gap.
    for (const Cell &c : row)
        out << c.value;
    return out;
}

// The rows of the HTML's tables: each row the texts of its th or td cells.
inline QList<QStringList> htmlRows(const QString &html)
{
    // The lazy match with dot-matches-all stops each row at the first closing tr, even across line
    // breaks.
    static const QRegularExpression row(QStringLiteral("<tr[^>]*>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<t[hd][^>]*>(.*?)</t[hd]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QList<QStringList> out;
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QStringList cells;
        const QString inner = r.next().captured(1);
        for (auto c = cell.globalMatch(inner); c.hasNext();)
            cells << c.next().captured(1).remove(tag);
        out << cells;
    }
    return out;
}

} // namespace exportreaders
