/*
 * Turns a fixed-column print layout read from an INI file into plain text lines and sends them to
 * a raw printer. PrnLayout::read parses the [Options] section and the Header, Detail and Footer
 * item sections into PrnItem lists. RenderPrnLayout builds each page from a top margin, a header
 * grid, up to detailLines() detail rows and a footer grid. It reuses one Grid per section, filled
 * from the header dataset or from the current record of the lines dataset. Numbers pass through
 * fieldText and PrnNumberText, which give comma decimals and dot grouping. PrintRun sends the
 * rendered documents as one job to a file target, or as one job per copy to a queue.
 */
#include "core/PrnLayout.h"

#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "platform/IniFile.h"
#include "platform/RawPrinter.h"

#include <QFileInfo>

#include <vector>

namespace core {

namespace {

// Section of the layout file that holds the page settings and the control codes read by
// PrnLayout::read.
const QString kOptions = QStringLiteral("Options");
// fieldText writes ',' as the decimal point, and PrnNumberText splits on it and groups with '.';
// both must agree, or a fraction is taken as part of the integer.
constexpr QChar kDecimal = QLatin1Char(',');
constexpr QChar kThousands = QLatin1Char('.');

// Parses the trimmed text as a decimal int, so " 12 " gives 12, while "12a" or an empty string
// gives the fallback; a missing key therefore keeps its default.
int integerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// Turns one decimal code such as "27" into the character with that code. Anything that is not a
// number in 0..65535 throws PrnLayoutError naming the key, so read() fails instead of keeping a
// wrong control code.
QChar codeChar(const QString &code, const QString &key)
{
    bool ok = false;
    const int value = code.trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 0xFFFF)
        throw PrnLayoutError(QStringLiteral("Codice di controllo non valido in %1: \"%2\".").arg(key, code));
    return QChar(char16_t(value));
}

// Each key of the section becomes one item whose value is a comma list read by 1-based position:
// row, column, type, width, decimals, alignment, every-page flag, blank-zero flag, source field
// and second zero field. For example, "3,10,N,8,2" gives row 3, column 10, a number 8 wide with 2
// decimals, left aligned and printed on every page.
QList<PrnItem> readItems(const platform::IniFile &file, const QString &section)
{
    QList<PrnItem> items;
    for (const QString &key : file.keys(section)) {
        const QStringList values = file.readString(section, key, QString()).split(QLatin1Char(','));
        // values.value returns an empty string past the end of the list, so a short list reads as
        // blanks instead of failing.
        auto value = [&](int position) { return values.value(position - 1).trimmed(); };
        auto letter = [&](int position, const QString &fallback) {
            const QString v = value(position);
            return (v.isEmpty() ? fallback : v).toUpper();
        };
        PrnItem item;
        item.key = key.trimmed().toUpper();
        // Keys that start with _COSTANTE print their type text instead of a field value.
        item.constant = item.key.left(9) == QLatin1String("_COSTANTE");
        item.row = integerOr(value(1), 1);
        item.column = integerOr(value(2), 1);
        item.type = value(3).isEmpty() ? QStringLiteral("C") : value(3);
        item.width = integerOr(value(4), 0);
        item.decimals = integerOr(value(5), 0);
        // Alignment is right for any letter other than L; an empty position counts as L.
        item.right = letter(6, QStringLiteral("L")) != QLatin1String("L");
        item.everyPage = letter(7, QStringLiteral("Y")) == QLatin1String("Y");
        // blankZero is true only when position 8 reads N in any case; an empty position or any
        // other letter leaves it false.
        item.blankZero = letter(8, QStringLiteral("Y")) == QLatin1String("N");
        item.source = value(9);
        item.secondZero = value(10);
        items << item;
    }
    return items;
}

// Fits text to exactly width characters. Longer text keeps its first width characters, and shorter
// text is padded with spaces on the side opposite the alignment, so "abc" at width 5, right
// aligned, gives "  abc". A width of 0 or less gives an empty string.
QString aligned(const QString &text, int width, bool right)
{
    if (width <= 0)
        return QString();
    if (text.size() >= width)
        return text.left(width);
    return right ? text.rightJustified(width) : text.leftJustified(width);
}

// The field's text as the layout reads it: a number in the locale's form
// without grouping, a zero floating-point value as "0".
QString fieldText(const engine::Field &field)
{
    using engine::FieldType;
    // A null Float reads as "0", so numeric items still print; any other null field gives an empty
    // string.
    if (field.isNull())
        return field.type() == FieldType::Float ? QStringLiteral("0") : QString();
    switch (field.type()) {
    case FieldType::Float:
    case FieldType::Numeric: {
        const double v = field.asFloat();
        if (v == 0)
            return QStringLiteral("0");
        // Uses the shortest round-trip digits in fixed notation, so 1234.5 gives "1234.5", and the
        // next line turns it into "1234,5".
        QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
        text.replace(QLatin1Char('.'), kDecimal);
        return text;
    }
    case FieldType::Date:
        return field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Timestamp:
        return field.asDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case FieldType::Boolean:
        return field.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return field.asString().trimmed();
    }
}

// Returns the numeric value of the named field, or missing when the dataset has no such field.
// itemText passes 0 for the key field and 1 for the second field, so a second field that is absent
// never counts as zero.
double numberOf(const engine::Dataset &data, const QString &name, double missing)
{
    const engine::Field *field = data.findField(name);
    return field ? field->asFloat() : missing;
}

// A buffer of rows by Columns characters, filled with spaces. Text is written at 1-based
// positions, and each row is emitted with its trailing spaces removed. One Grid per section is
// reused for every page, so fill() clears it before writing.
class Grid {
public:
    // A negative row count gives an empty grid instead of a negative size.
    explicit Grid(int rows) : m_rows(qMax(rows, 0)), m_cells(size_t(m_rows) * PrnLayout::Columns, QLatin1Char(' ')) {}

    void clear() { std::fill(m_cells.begin(), m_cells.end(), QLatin1Char(' ')); }

    // A row outside 1..m_rows drops the whole text, while a column outside 1..Columns drops only
    // those characters; a 5-character text at column 136 keeps 3.
    void place(int row, int column, const QString &text)
    {
        if (row < 1 || row > m_rows)
            return;
        for (int i = 0; i < text.size(); ++i) {
            const int c = column + i;
            if (c >= 1 && c <= PrnLayout::Columns)
                m_cells[size_t(row - 1) * PrnLayout::Columns + size_t(c - 1)] = text.at(i);
        }
    }

    void appendTo(QStringList &out) const
    {
        for (int r = 0; r < m_rows; ++r) {
            QString line(m_cells.data() + size_t(r) * PrnLayout::Columns, PrnLayout::Columns);
            // Trimming ends each output line at its last printed character; a blank row becomes an
            // empty string.
            while (!line.isEmpty() && line.back() == QLatin1Char(' '))
                line.chop(1);
            out << line;
        }
    }

private:
    int m_rows;
    std::vector<QChar> m_cells;
};

// The page being rendered and the total page count; items with everyPage false print only when
// number equals count.
struct Page {
    int number;
    int count;
    bool last() const { return number == count; }
};

// A constant prints its upper-cased type text. After a leading % the rest is printed as is,
// without trimming; otherwise NUMPAGES becomes page.number and TOTALPAGES becomes page.count.
QString itemText(const PrnItem &item, const engine::Dataset &data, const Page &page)
{
    if (item.constant) {
        QString text = item.type.toUpper();
        if (text.startsWith(QLatin1Char('%'))) {
            text = text.mid(1);
        } else {
            text = text.trimmed();
            if (text == QLatin1String("NUMPAGES"))
                text = QString::number(page.number);
            else if (text == QLatin1String("TOTALPAGES"))
                text = QString::number(page.count);
        }
        return aligned(text, item.width, item.right);
    }
    // The value comes from the source field when one is given, otherwise from the field named by
    // the key.
    const QString valueField = item.source.isEmpty() ? item.key : item.source;
    const QString value = fieldText(data.fieldByName(valueField));
    if (item.type.toUpper() == QLatin1String("C"))
        return aligned(value, item.width, item.right);
    // Any type other than C is a number: PrnNumberText formats it with grouping and fixed
    // decimals. With blankZero set, it is blanked when both the key field and the second field, if
    // one is named, are zero.
    QString number = PrnNumberText(value, item.width, item.decimals);
    if (item.blankZero) {
        const bool keyZero = numberOf(data, item.key, 0) == 0;
        // With no second field named, only the key field is tested; a named second field that the
        // dataset lacks reads as 1, so the number is kept.
        const bool secondZero = item.secondZero.isEmpty() || numberOf(data, item.secondZero, 1) == 0;
        if (keyZero && secondZero)
            number.clear();
    }
    return aligned(number, item.width, item.right);
}

// Redraws a grid for one page. Items with everyPage false are skipped except on the last page,
// items of zero width are skipped, and every column is shifted right by the left margin.
void fill(Grid &grid, const QList<PrnItem> &items, const engine::Dataset &data, const Page &page,
          int marginLeft)
{
    grid.clear();
    for (const PrnItem &item : items) {
        if (!item.everyPage && !page.last())
            continue;
        if (item.width <= 0)
            continue;
        grid.place(item.row, item.column + marginLeft, itemText(item, data, page));
    }
}

} // namespace

// Missing or non-numeric options keep the defaults: margins 0, one header line, one footer line
// and 66 lines per page. NewPage is a comma list of decimal codes joined into one string, one
// character per code. PrintStyle is a single code. An invalid code in either throws
// PrnLayoutError.
PrnLayout PrnLayout::read(const platform::IniFile &file)
{
    PrnLayout layout;
    layout.marginLeft = integerOr(file.readString(kOptions, QStringLiteral("MarginLeft"), QString()), 0);
    layout.marginTop = integerOr(file.readString(kOptions, QStringLiteral("MarginTop"), QString()), 0);
    layout.headerLines = integerOr(file.readString(kOptions, QStringLiteral("HeaderLine"), QString()), 1);
    layout.footerLines = integerOr(file.readString(kOptions, QStringLiteral("FooterLine"), QString()), 1);
    layout.pageSize = integerOr(file.readString(kOptions, QStringLiteral("PageSize"), QString()), 66);
    const QString newPage = file.readString(kOptions, QStringLiteral("NewPage"), QString());
    if (!newPage.trimmed().isEmpty())
        for (const QString &code : newPage.split(QLatin1Char(',')))
            layout.newPage += codeChar(code, QStringLiteral("NewPage"));
    const QString style = file.readString(kOptions, QStringLiteral("PrintStyle"), QString());
    if (!style.trimmed().isEmpty())
        layout.printStyle = codeChar(style, QStringLiteral("PrintStyle"));
    layout.header = readItems(file, QStringLiteral("Header"));
    layout.detail = readItems(file, QStringLiteral("Detail"));
    layout.footer = readItems(file, QStringLiteral("Footer"));
    return layout;
}

// The file is loaded only when it exists; otherwise read() finds no keys and returns the defaults
// with empty item lists.
PrnLayout PrnLayout::readFile(const QString &path)
{
    platform::IniFile file(path);
    if (QFileInfo::exists(path))
        file.load();
    return read(file);
}

// Works on the text, so nothing is rounded. The integer part before the comma is grouped with dots
// and right-justified in width-decimals-1 characters, or cut to its first characters; then a comma
// and the fraction, cut or zero-padded to decimals, are appended, and the result is trimmed.
// Example: "-1234567,891" with width 14 and decimals 2 gives a room of 11, " -1.234.567" plus
// ",89", trimmed to "-1.234.567,89".
QString PrnNumberText(const QString &value, int width, int decimals)
{
    const qsizetype split = value.indexOf(kDecimal);
    QString integer = split < 0 ? value : value.left(split);
    const QString fraction = split < 0 ? QString() : value.mid(split + 1);

    // Group the digits in threes; a leading sign stays in front.
    QString sign;
    if (integer.startsWith(QLatin1Char('-')) || integer.startsWith(QLatin1Char('+'))) {
        sign = integer.left(1);
        integer = integer.mid(1);
    }
    QString grouped;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A dot goes before each digit whose count of remaining digits is a multiple of three; for
        // "1234567" that is before positions 1 and 4, giving "1.234.567".
        if (i > 0 && (integer.size() - i) % 3 == 0)
            grouped += kThousands;
        grouped += integer.at(i);
    }
    grouped.prepend(sign);

    // Room left for the integer part after the decimals and the comma; with decimals 0 the comma's
    // character is still reserved.
    const int room = qMax(width - decimals - 1, 0);
    QString text = grouped.size() > room ? grouped.left(room) : grouped.rightJustified(room);
    if (decimals != 0)
        text += kDecimal + (fraction.size() >= decimals ? fraction.left(decimals)
                                                         : fraction.leftJustified(decimals, QLatin1Char('0')));
    return text.trimmed();
}

// The page count is the record count divided by the detail lines per page, rounded up, and at
// least 1, so an empty document still prints one page. For example, 45 records at 20 per page give
// 3 pages, the last with 5 detail lines and 15 blank ones.
QStringList RenderPrnLayout(const PrnLayout &layout, engine::Dataset &header, engine::Dataset &lines)
{
    const int perPage = layout.detailLines();
    if (perPage < 1)
        throw PrnLayoutError(QStringLiteral(
            "Il modello di stampa non lascia righe per il dettaglio: PageSize deve superare "
            "MarginTop, HeaderLine e FooterLine."));
    QStringList out;
    // Rewinding lets the same dataset be rendered again; recordCount is taken before the loop
    // because the page count needs it.
    lines.first();
    const int records = lines.recordCount();
    const int pages = qMax(1, records / perPage + (records % perPage ? 1 : 0));
    Grid headerGrid(layout.headerLines), detailGrid(1), footerGrid(layout.footerLines);
    for (int number = 1; number <= pages; ++number) {
        const Page page{number, pages};
        for (int i = 0; i < layout.marginTop; ++i)
            out << QString();
        fill(headerGrid, layout.header, header, page, layout.marginLeft);
        headerGrid.appendTo(out);
        int printed = 0;
        // Each detail line comes from the current record, and next() moves on, so the records are
        // spread over the pages in order.
        for (; printed < perPage && !lines.eof(); ++printed) {
            fill(detailGrid, layout.detail, lines, page, layout.marginLeft);
            detailGrid.appendTo(out);
            lines.next();
        }
        // Short pages are padded with empty lines, so the footer stays at the same height on every
        // page.
        for (; printed < perPage; ++printed)
            out << QString();
        fill(footerGrid, layout.footer, header, page, layout.marginLeft);
        footerGrid.appendTo(out);
        // The page-break string is appended as its own line after each page, the last one
        // included.
        if (!layout.newPage.isEmpty())
            out << layout.newPage;
    }
    return out;
}

namespace prnlayout_print {

// One raw job with these documents, each as many times as the copies.
bool PrintJob(const PrnLayout &layout, const QList<QStringList> &documents, const QString &printer, int copies,
              QString *error)
{
    // BeginDoc opens the job, and each document is written copies times (at least once), each copy
    // starting with the print-style character when one is set. Writing stops at the first failure:
    // the job is aborted and *error gets the printer's last error or a general message. A failing
    // EndDoc reports its error without Abort.
    platform::TRAWPrinter raw;
    raw.PrinterName = printer;
    raw.DocumentTitle = QStringLiteral("Stampa documento");
    bool ok = raw.BeginDoc();
    for (const QStringList &lines : documents) {
        for (int copy = 0; ok && copy < qMax(copies, 1); ++copy) {
            if (layout.printStyle)
                ok = raw.Write(QString(*layout.printStyle));
            for (const QString &line : lines) {
                if (!ok)
                    break;
                ok = raw.WriteLn(line);
            }
        }
    }
    if (!ok) {
        if (error)
            *error = raw.lastError().isEmpty() ? QStringLiteral("Stampa non riuscita.") : raw.lastError();
        raw.Abort();
        return false;
    }
    if (!raw.EndDoc()) {
        if (error)
            *error = raw.lastError();
        return false;
    }
    return true;
}

// A printer queue gets one job per copy of each document; a file gets the
// whole print as one job, so that it holds this print only, complete or not
// at all.
bool PrintRun(const PrnLayout &layout, const QList<QStringList> &documents, const QString &printer, int copies,
              QString *error)
{
    // A file target takes the whole run as one job. A queue gets a separate job per copy of each
    // document and stops at the first job that fails, so the jobs already sent stay printed.
    if (platform::TRAWPrinter::IsFileTarget(printer))
        return PrintJob(layout, documents, printer, copies, error);
    for (const QStringList &lines : documents)
        for (int copy = 0; copy < qMax(copies, 1); ++copy)
            if (!PrintJob(layout, {lines}, printer, 1, error))
                return false;
    return true;
}

} // namespace prnlayout_print

bool PrintPrnLines(const PrnLayout &layout, const QStringList &lines, const QString &printer,
                   int copies, QString *error)
{
    // A single document goes through PrintRun as a one-element list.
    return prnlayout_print::PrintRun(layout, {lines}, printer, copies, error);
}

// Every document is rendered before PrintRun starts, so a PrnLayoutError from rendering stops the
// call before anything is sent to the printer.
bool PrintPrnDocuments(const PrnLayout &layout, engine::Database &db, const QList<qint64> &numbers,
                       const QString &printer, int copies, QString *error)
{
    QList<QStringList> documents;
    for (const qint64 number : numbers) {
        // Fresh header and lines queries are made for each number, both bound with it as :pNumero;
        // the lines come in riga order.
        engine::Query header(db);
        header.setSql(QStringLiteral("select * from doct00 where numero=:pNumero"));
        header.setParam(QStringLiteral("pNumero"), number);
        header.open();
        engine::Query lines(db);
        lines.setSql(QStringLiteral("select * from docd00 where numero=:pNumero order by riga"));
        lines.setParam(QStringLiteral("pNumero"), number);
        lines.open();
        documents << RenderPrnLayout(layout, header, lines);
    }
    return prnlayout_print::PrintRun(layout, documents, printer, copies, error);
}

} // namespace core
