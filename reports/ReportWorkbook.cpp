#include "reports/ReportWorkbook.h"

#include "reports/ReportTable.h"

#include <QDir>
#include <QFile>
#include <QHash>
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

// How a number is shown: its decimals and whether it groups thousands
// ("1.234,50": 2, yes). Empty when the text is not the value as a number
// shows it (a code with leading zeros, a text in front or after).
struct Shown {
    int decimals = 0;
    bool grouped = false;
};

std::optional<Shown> shownNumber(const QString &text, double value)
{
    static const QRegularExpression number(QStringLiteral("^-?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString digits = t.startsWith(u'-') ? t.mid(1) : t;
    if (digits.size() > 1 && digits.at(0) == u'0' && digits.at(1).isDigit())
        return std::nullopt;
    Shown shown;
    shown.decimals = m.captured(3).isEmpty() ? 0 : int(m.captured(3).size() - 1);
    shown.grouped = !m.captured(2).isEmpty() || std::abs(value) < 1000;
    QString plain = t;
    plain.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double read = plain.toDouble(&ok);
    if (!ok || std::abs(read - value) > 0.5 * std::pow(10.0, -shown.decimals) + 1e-9)
        return std::nullopt;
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
    lxw_format *numberFormat(const Shown &shown, bool bold)
    {
        const int key = shown.decimals * 4 + (shown.grouped ? 2 : 0) + (bold ? 1 : 0);
        auto it = m_numbers.find(key);
        if (it != m_numbers.end())
            return *it;
        lxw_format *f = workbook_add_format(m_book);
        QByteArray pattern = shown.grouped ? "#,##0" : "0";
        if (shown.decimals > 0)
            pattern += '.' + QByteArray(shown.decimals, '0');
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
    QHash<int, lxw_format *> m_numbers;
    lxw_format *m_bold = nullptr;
};

bool writeSheet(Workbook &book, const PageModel &model)
{
    lxw_worksheet *sheet =
        workbook_add_worksheet(book.get(), workbookSheetName(model.title).toUtf8().constData());
    if (!sheet)
        return false;
    const ReportTable table = ReportTable::fromModel(model);
    lxw_row_t row = 0;
    if (table.hasHeadings()) {
        for (int c = 0; c < table.columnCount(); ++c)
            if (!table.headings[c].isEmpty())
                worksheet_write_string(sheet, row, lxw_col_t(c), table.headings[c].toUtf8().constData(), book.bold());
        worksheet_freeze_panes(sheet, 1, 0);
        ++row;
    }
    QList<double> widths(table.columnCount(), 0);
    for (const auto &cells : table.rows) {
        for (int c = 0; c < cells.size(); ++c) {
            const PageItem *item = cells[c];
            if (!item || item->text.isEmpty())
                continue;
            widths[c] = std::max(widths[c], item->rect.width());
            lxw_error error;
            const std::optional<Shown> shown =
                isNumber(item->value) ? shownNumber(item->text, item->value.toDouble()) : std::nullopt;
            if (shown) {
                error = worksheet_write_number(sheet, row, lxw_col_t(c), item->value.toDouble(),
                                               book.numberFormat(*shown, item->font.bold));
            } else {
                error = worksheet_write_string(sheet, row, lxw_col_t(c), item->text.toUtf8().constData(),
                                               item->font.bold ? book.bold() : nullptr);
            }
            if (error != LXW_NO_ERROR)
                return false;
        }
        ++row;
    }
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(written.readAll());
    return file.commit();
}

} // namespace reports
