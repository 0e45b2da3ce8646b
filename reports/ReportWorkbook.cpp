#include "reports/ReportWorkbook.h"

#include "reports/ReportTable.h"
#include "reports/ZipRewrite.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace reports {

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// A number as a cell shows it: its value and the number format that shows
// it as the page does ("1.234,50": #,##0.00; "E. 1.234,50": "E. "#,##0.00).
struct ShownNumber {
    double value = 0;
    QByteArray format;
};

// The Italian number of a text ("-1.234,50"), with the decimals and the
// thousands separators it is shown with. Empty when the text is not such a
// number or starts with a zero that a number would not show (a code).
std::optional<ShownNumber> italianNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QString digits = text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.size() > 1 && digits.at(0) == u'0' && digits.at(1).isDigit())
        return std::nullopt;
    QString plain = text;
    plain.remove(u'.').replace(u',', u'.');
    bool ok = false;
    ShownNumber shown;
    shown.value = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const int decimals = m.captured(3).isEmpty() ? 0 : int(m.captured(3).size() - 1);
    const bool grouped = !m.captured(2).isEmpty() || std::abs(shown.value) < 1000;
    shown.format = grouped ? "#,##0" : "0";
    if (decimals > 0)
        shown.format += '.' + QByteArray(decimals, '0');
    return shown;
}

// A value the report prints as a number: a number field shown as the number
// it is, an amount with its currency in front ("E. 1.234,50", "€ 12,00",
// "EUR 1.234"), kept as a number whose format shows the currency as printed,
// or an amount a text field holds ("1.234,50", with its decimals). Empty for
// anything else: a code (digits alone, or with leading zeros), a date, a text.
std::optional<ShownNumber> shownNumber(const PageItem &item)
{
    const QString text = item.text.trimmed();
    if (isNumber(item.value)) {
        std::optional<ShownNumber> shown = italianNumber(text);
        const double value = item.value.toDouble();
        if (!shown)
            return std::nullopt;
        const qsizetype point = shown->format.indexOf('.');
        const int decimals = point < 0 ? 0 : int(shown->format.size() - point - 1);
        if (std::abs(shown->value - value) > 0.5 * std::pow(10.0, -decimals) + 1e-9)
            return std::nullopt;
        // The cell holds the number as the page shows it: 86,40 is stored as
        // 86.4, not as the 86.40000000000001 that a sum may have left ("-0,00"
        // as 0).
        if (shown->value == 0)
            shown->value = 0;
        return shown;
    }
    // A currency of one to three capitals (a dot after it) or the euro sign,
    // then an amount that shows decimals or thousands separators.
    static const QRegularExpression amount(
        QStringLiteral("^((?:[A-Z]{1,3}\\.?|\u20ac) ?)?(-?\\d[\\d.]*(,\\d+)?)$"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool currency = !m.captured(1).isEmpty();
    if (currency ? !m.captured(2).contains(u',') && !m.captured(2).contains(u'.') : m.captured(3).isEmpty())
        return std::nullopt;
    std::optional<ShownNumber> shown = italianNumber(m.captured(2));
    if (!shown || !currency)
        return shown;
    const QByteArray prefix = '"' + m.captured(1).toUtf8() + '"';
    shown->format = prefix + shown->format + ';' + prefix + '-' + shown->format;
    return shown;
}

// The workbook, closed (and so written) when it goes.
class Workbook {
public:
    explicit Workbook(const QString &path) : m_book(workbook_new(QFile::encodeName(path).constData())) {}
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *get() const { return m_book; }
    bool close()
    {
        lxw_workbook *book = m_book;
        m_book = nullptr;
        return book && workbook_close(book) == LXW_NO_ERROR;
    }
    lxw_format *numberFormat(const QByteArray &pattern, bool bold)
    {
        const QByteArray key = pattern + (bold ? "\n1" : "\n0");
        auto it = m_numbers.find(key);
        if (it != m_numbers.end())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        format_set_num_format(f, pattern.constData());
        if (bold)
            format_set_bold(f);
        m_numbers.insert(key, f);
        return f;
    }
    lxw_format *bold()
    {
        if (!m_bold) {
            m_bold = workbook_add_format(m_book);
            format_set_bold(m_bold);
        }
        return m_bold;
    }

private:
    lxw_workbook *m_book;
    QHash<QByteArray, lxw_format *> m_numbers;
    lxw_format *m_bold = nullptr;
};

// The library writes a number cell's value with 16 significant digits, so
// that 86.4 reads "86.40000000000001" in the file: each number of a sheet is
// written back in the fewest digits that give the same value ("86.4").
bool shortestNumbers(const QString &name, QByteArray &xml)
{
    if (!name.startsWith(QLatin1String("xl/worksheets/")) || !name.endsWith(QLatin1String(".xml")))
        return false;
    static const QRegularExpression cell(QStringLiteral("(<c [^>]*>)<v>([-+0-9.Ee]+)</v>"));
    const QString text = QString::fromUtf8(xml);
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    bool changed = false;
    for (auto it = cell.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only number cells: shared strings, Booleans and the like keep their value.
        if (m.captured(1).contains(QLatin1String(" t=\"")) && !m.captured(1).contains(QLatin1String(" t=\"n\"")))
            continue;
        bool ok = false;
        const double value = m.captured(2).toDouble(&ok);
        if (!ok)
            continue;
        const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
        if (shortest == m.captured(2))
            continue;
        out += QStringView(text).mid(from, m.capturedStart(2) - from);
        out += shortest;
        from = m.capturedEnd(2);
        changed = true;
    }
    if (!changed)
        return false;
    out += QStringView(text).mid(from);
    xml = out.toUtf8();
    return true;
}

bool blank(const PageItem *item)
{
    return !item || item->text.trimmed().isEmpty();
}

// Writes the report's band printings in print order, a sheet row for each
// detail row (its items in the table's columns) and one for each line of
// text of the other bands (each text in the column it stands over).
bool writeSheet(Workbook &book, const PageModel &model)
{
    lxw_worksheet *sheet =
        workbook_add_worksheet(book.get(), workbookSheetName(model.title).toUtf8().constData());
    if (!sheet)
        return false;
    const ReportTable table = ReportTable::fromModel(model);
    lxw_row_t row = 0;
    QList<double> widths(table.columnCount(), 0);
    int headingRow = -1;
    bool failed = false;
    const auto write = [&](int column, const PageItem *item) {
        if (blank(item))
            return;
        if (column >= widths.size())
            widths.resize(column + 1, 0);
        widths[column] = std::max(widths[column], item->rect.width());
        lxw_error error;
        if (const std::optional<ShownNumber> shown = shownNumber(*item)) {
            error = worksheet_write_number(sheet, row, lxw_col_t(column), shown->value,
                                           book.numberFormat(shown->format, item->font.bold));
        } else {
            error = worksheet_write_string(sheet, row, lxw_col_t(column), item->text.toUtf8().constData(),
                                           item->font.bold ? book.bold() : nullptr);
        }
        failed = failed || error != LXW_NO_ERROR;
    };
    for (const auto &printing : bandPrintings(model)) {
        if (printing.first()->band == BandType::Detail) {
            // Blank rows (those that pad a page) are left out.
            const int r = table.rowIndex(printing.first()->row);
            if (r < 0 || std::all_of(table.rows[r].begin(), table.rows[r].end(), blank))
                continue;
            for (int c = 0; c < table.rows[r].size(); ++c)
                write(c, table.rows[r][c]);
            ++row;
            continue;
        }
        for (const auto &line : textLines(printing)) {
            // Blank texts keep their place, so that a column of the layout
            // (a list of due dates) stays one column however many are filled.
            if (std::all_of(line.begin(), line.end(), blank))
                continue;
            const QList<int> columns = table.columnsOf(line);
            for (int i = 0; i < line.size(); ++i) {
                write(columns[i], line[i]);
                if (headingRow < 0 && table.headingItems.contains(line[i]))
                    headingRow = int(row);
            }
            ++row;
        }
    }
    if (failed)
        return false;
    // The column labels stay in sight while scrolling when they are near the
    // top (a list's); a document's tall header scrolls with its rows.
    if (headingRow >= 0 && headingRow < 3)
        worksheet_freeze_panes(sheet, lxw_row_t(headingRow + 1), 0);
    // Columns about as wide as the report prints them (a character is some 2 mm).
    for (int c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths[c] / 2.0, 6.0, 80.0), nullptr);
    return true;
}

} // namespace

QString workbookSheetName(const QString &title)
{
    QString name;
    for (const QChar c : title)
        if (!QStringLiteral("[]:*?/\\").contains(c) && c.category() != QChar::Other_Control)
            name += c;
    name = name.simplified();
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    name = name.left(31).trimmed();
    while (name.endsWith(u'\''))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Report") : name;
}

bool exportWorkbook(const PageModel &model, const QString &path)
{
    if (path.isEmpty())
        return false;
    // The library writes to a file name: a temporary one, copied into the
    // target when complete.
    QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/report-XXXXXX.xlsx"));
    if (!temporary.open())
        return false;
    temporary.close();
    {
        Workbook book(temporary.fileName());
        if (!book.get() || !writeSheet(book, model) || !book.close())
            return false;
    }
    QFile written(temporary.fileName());
    if (!written.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = written.readAll();
    if (!RewriteZipEntries(bytes, shortestNumbers))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

} // namespace reports
