#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace accounting {

// The company header printed at the top of reports.
struct CompanyHeader {
    QString Ragione, Indirizzo, Cap, Citta, Provincia, PartitaIVA;
};

// A plain-text report of fixed-width lines (131 columns) with the page
// arithmetic of continuous paper: lines per page, margins and page numbers,
// so that official registers come out page-exact on pre-numbered paper. Every
// print of the accounting program is built through one of these; the preview
// window shows it, and it is printed raw, on a printer canvas, as text or PDF.
class TextReport {
public:
    static constexpr int Width = 131;

    // Page geometry and options.
    int TopMargin = 0;
    int HeadingLines = 9;
    int LinesPerPage = 66;
    int BottomMargin = 3;
    int LastPageNumber = 0;
    bool Compressed = true;
    bool PrintCompanyHeader = false;
    bool PrintLedgerBalances = false;
    bool YearBesidePageNumber = false;
    CompanyHeader Company;

    // Position.
    int CurrentLine = 1;
    int PageNumber = 1;

    void BeginReport();
    void AddLine(const QString &text);
    bool PageFull() const;
    bool PageFullAfter(int lines) const;
    void NewPage();
    void PrintHeading();
    void EndReport();
    void EndReportStarred();

    const QStringList &lines() const { return m_lines; }
    // The report's pages that hold lines: LastPageNumber + 1 .. PageNumber - 1.
    int FirstPage() const { return LastPageNumber + 1; }
    int LastPage() const { return PageNumber - 1; }
    // The lines of pages from..to (swapped when reversed, clamped to the
    // report's pages), every page being exactly LinesPerPage lines.
    QStringList LinesOfPages(int from, int to) const;
    // The lines as a text file, one per line.
    QString toText() const;

private:
    void fill(bool starred);
    QStringList m_lines;
};

// Formatting routines of the reports.
QString RepeatString(const QString &pattern, int minLength);
QString CenterText(const QString &text, int width);
QString OverlayRight(const QString &base, const QString &text);
QString OverlayLeft(const QString &base, const QString &text);
QString Spaces(int n);
int IntMax(int a, int b);
QString DateToYmdText(const QDate &date);
QDate YearEndOf(const QDate &date);
// An amount as the statements show it: thousands separators, 2 decimals in
// EUR, none in LIT (Italian locale), right-aligned in width.
QString AmountText(double amount, const QString &currency, int width = 0);

} // namespace accounting
