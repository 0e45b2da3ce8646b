/*
 * Accumulates a report as a flat list of text lines while counting the line position on the
 * current page and the page number. Callers run BeginReport first, then add lines, test PageFull
 * and call NewPage, which appends the bottom margin and restarts the count. EndReport or
 * EndReportStarred pads the last page down to the margin and closes it. LinesOfPages slices the
 * list assuming every page is LinesPerPage lines long. The free functions pad, centre and overlay
 * fixed-width text and format dates and amounts for these lines.
 */
#include "accounting/TextReport.h"
#include "platform/DecimalRounding.h"

#include "core/Util.h"

namespace accounting {

void TextReport::BeginReport()
{
    PageNumber = LastPageNumber + 1;
    m_lines.clear();
    CurrentLine = 1;
    if (TopMargin < 0)
        CurrentLine = -TopMargin;
    else
        for (int i = 0; i < TopMargin; ++i)
            AddLine(QString());
}

void TextReport::AddLine(const QString &text)
{
    m_lines << text;
    ++CurrentLine;
}

bool TextReport::PageFull() const
{
    // With 66 lines and a bottom margin of 3 this turns true once 63 lines are on the page
    // (CurrentLine 64); NewPage then appends the 3 margin lines, making 66.
    return LinesPerPage - BottomMargin < CurrentLine;
}

bool TextReport::PageFullAfter(int lines) const
{
    return LinesPerPage - BottomMargin < CurrentLine + lines;
}

void TextReport::NewPage()
{
    // Margin lines bypass AddLine so they don't advance CurrentLine, which restarts at 1; the top
    // margin is not repeated on later pages.
    for (int i = 0; i < BottomMargin; ++i)
        m_lines << QString();
    CurrentLine = 1;
    ++PageNumber;
}

void TextReport::PrintHeading()
{
    if (PrintCompanyHeader) {
        HeadingLines = 5;
        AddLine(Company.Ragione);
        AddLine(Company.Indirizzo);
        AddLine(core::PadRight(Company.Cap, 5) + QStringLiteral(" - ") + Company.Citta + QStringLiteral(" (")
                + core::PadRight(Company.Provincia, 2) + QStringLiteral(")"));
        AddLine(QStringLiteral("Partita IVA : ") + Company.PartitaIVA);
        AddLine(QString());
        return;
    }
    for (int i = 0; i < HeadingLines; ++i)
        AddLine(QString());
}

void TextReport::fill(bool starred)
{
    // A geometry without content lines must not loop forever.
    int k = 0;
    while (LinesPerPage - BottomMargin >= CurrentLine && k < 100000) {
        ++k;
        // Each starred line is indented one space more, so the stars run diagonally down the
        // unused part of the page; a page already full gets no lines, only the break.
        AddLine(starred ? Spaces(k) + QStringLiteral("***") : QString());
    }
    NewPage();
}

void TextReport::EndReport()
{
    fill(false);
}

void TextReport::EndReportStarred()
{
    fill(true);
}

QStringList TextReport::LinesOfPages(int from, int to) const
{
    if (from > to)
        std::swap(from, to);
    from = std::max(from, FirstPage());
    to = std::min(to, LastPage());
    if (from > to || LinesPerPage <= 0)
        return {};
    const qsizetype first = qsizetype(from - LastPageNumber - 1) * LinesPerPage;
    const qsizetype last = qsizetype(to - LastPageNumber) * LinesPerPage - 1;
    return m_lines.mid(first, std::min(last, m_lines.size() - 1) - first + 1);
}

QString TextReport::toText() const
{
    QString out;
    for (const QString &l : m_lines)
        out += l + QLatin1Char('\n');
    return out;
}

QString RepeatString(const QString &pattern, int minLength)
{
    QString s = pattern;
    if (pattern.isEmpty())
        return s;
    // Whole copies are appended, so the result can pass minLength ("ab" to 5 gives "ababab"), and
    // one copy comes back even for minLength 0; the empty check stops an endless loop.
    while (s.size() < minLength)
        s += pattern;
    return s;
}

QString CenterText(const QString &text, int width)
{
    // A 20-character title in 131 columns gets 55 spaces before and 56 after; an odd remainder
    // goes to the right.
    const int k = (width - int(text.size())) / 2;
    return RepeatString(QStringLiteral(" "), k) + text + RepeatString(QStringLiteral(" "), width - k - int(text.size()));
}

QString OverlayRight(const QString &base, const QString &text)
{
    if (text.size() > base.size())
        return text.right(base.size());
    // The result keeps base's length: "abcdef" with "XY" gives "abcdXY".
    return base.left(base.size() - text.size()) + text;
}

QString OverlayLeft(const QString &base, const QString &text)
{
    if (text.size() > base.size())
        return text.left(base.size());
    return text + base.mid(text.size());
}

QString Spaces(int n)
{
    return n <= 0 ? QString() : QString(n, QLatin1Char(' '));
}

int IntMax(int a, int b)
{
    return a > b ? a : b;
}

QString DateToYmdText(const QDate &date)
{
    if (!date.isValid())
        return {};
    int y = date.year();
    // Two-digit years are windowed: 95 becomes 1995 and 30 becomes 2030; any year still below 1900
    // yields an empty text.
    if (y < 100)
        y += y >= 50 ? 1900 : 2000;
    if (y < 1900)
        return {};
    return QStringLiteral("%1%2%3").arg(y, 4, 10, QLatin1Char('0')).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate YearEndOf(const QDate &date)
{
    return QDate(date.year(), 12, 31);
}

QString AmountText(double amount, const QString &currency, int width)
{
    const int decimals = currency == QLatin1String("LIT") ? 0 : 2;
    const QString t = platform::DecimalText(core::italianLocale(), amount, decimals);
    return width > 0 ? core::PadLeft(t, width) : t;
}

} // namespace accounting
