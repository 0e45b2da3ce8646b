#pragma once

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace cashbook {

// What the reports and charts read of a movement.
struct Movement {
    QDate dtem;
    QString spec;
    QString rife;
    QString area;
    QString ogge;
    double cifr = 0;
    bool sospeso = false;
};

// A row of the two-column table that a report or chart shows.
struct StampeRow {
    QString descrizion;
    std::optional<double> cifr; // empty for text-only rows
    bool operator==(const StampeRow &) const = default;
};

// The rows of a report or chart as the table that collects them keeps them:
// a new row goes in front of the current row and becomes the current one; a
// look-up that finds a row makes it current. Rows written one after another
// therefore come out in the reverse of their order.
class StampeTable {
public:
    static constexpr int DescriptionSize = 100;

    // Inserts a row in front of the current one (longer labels are cut).
    void insert(const QString &descrizion, std::optional<double> cifr);
    // Makes the row with exactly this label current; false (nothing moves)
    // when there is none.
    bool locate(const QString &descrizion);
    // Adds the amount to the row of the label, or inserts a row for it.
    void accumulate(const QString &key, double amount);
    // Sets the row of the label to the amount, or inserts a row for it.
    void setAmount(const QString &key, double amount);
    // Orders the rows by label, ascending.
    void sortByDescription();

    const std::vector<StampeRow> &rows() const { return m_rows; }

private:
    std::vector<StampeRow> m_rows;
    int m_current = 0; // index of the current row (0 also when empty)
};

// The calendar periods of the period reports.
enum class PeriodKind { Month, TwoMonths, Quarter, HalfYear, Year };
struct Period {
    QDate first;
    QDate last;
    bool operator==(const Period &) const = default;
};
Period PeriodOf(PeriodKind kind, const QDate &date);

// Which movements a report or chart reads: the main window's view, or every
// movement of the period around the current movement's date.
struct Scope {
    bool period = false;
    PeriodKind kind = PeriodKind::Year;
};

constexpr int ReportKinds = 12;
constexpr int ChartKinds = 5;

QString ReportTitle(int kind);
Scope ReportScope(int kind);
// The first title line of a chart (the second is the view or period line).
QString ChartTitle(int kind);
Scope ChartScope(int kind);

// "INTERVALLO : [<caption>]" and "INTERVALLO : [ da <first> a <last> ]".
QString ViewLine(const QString &viewCaption);
QString PeriodLine(const Period &period);

// What a report or chart is built from: the movements of its scope in date
// order, the main window's caption and, for a period scope, the period.
struct RowsInput {
    std::vector<Movement> movements;
    QString viewCaption;
    Period period;
};

// The rows of report kind 1 to 12, in the order they are printed.
std::vector<StampeRow> ReportRows(int kind, const RowsInput &input);
// The rows of chart kind 1 to 5, in the order they are drawn.
std::vector<StampeRow> ChartRows(int kind, const RowsInput &input);
// The sum of the amounts of the rows (rows without one count as 0).
double RowsTotal(const std::vector<StampeRow> &rows);

} // namespace cashbook
