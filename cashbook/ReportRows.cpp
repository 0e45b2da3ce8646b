/*
 * Builds the two-column rows of the cash book's reports and charts from a list of movements,
 * together with the calendar periods and title lines around them. StampeTable collects rows around
 * a current position. Each builder writes through insert, accumulate or setAmount and returns
 * rows() at the end. A new row lands in front of the current row and takes its index, so rows
 * inserted one after another come out reversed, and a label found again moves the position to its
 * row. ReportRows and ChartRows choose a builder by kind number, and ReportScope and ChartScope
 * say which kinds read a calendar period instead of the view.
 */
#include "cashbook/ReportRows.h"

#include "cashbook/CashUtil.h"
#include "core/Util.h"

#include <algorithm>

namespace cashbook {

// --- The collecting table ---------------------------------------------------

void StampeTable::insert(const QString &descrizion, std::optional<double> cifr)
{
    // Clamping keeps the insert position inside 0..size, so the insert is defined whatever
    // m_current holds; on an empty table it is 0.
    m_current = std::clamp(m_current, 0, int(m_rows.size()));
    // The row goes at m_current and m_current is left unchanged, so the new row becomes current
    // and the old current row moves one place back.
    m_rows.insert(m_rows.begin() + m_current, StampeRow{descrizion.left(DescriptionSize), cifr});
}

bool StampeTable::locate(const QString &descrizion)
{
    // The key is cut exactly as insert cuts labels, so two labels that share their first 100
    // characters find the same row.
    const QString key = descrizion.left(DescriptionSize);
    // Linear search; the first row with the label wins, and a miss leaves m_current where it was.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].descrizion == key) {
            m_current = int(i);
            return true;
        }
    }
    return false;
}

void StampeTable::accumulate(const QString &key, double amount)
{
    if (locate(key)) {
        StampeRow &row = m_rows[size_t(m_current)];
        // A text-only row found by its label starts from 0, so accumulating 5 on it gives 5.
        row.cifr = row.cifr.value_or(0) + amount;
    } else {
        // After a failed locate, the new row goes in front of the row that was found or inserted
        // last.
        insert(key, amount);
    }
}

void StampeTable::setAmount(const QString &key, double amount)
{
    if (locate(key))
        m_rows[size_t(m_current)].cifr = amount;
    else
        insert(key, amount);
}

void StampeTable::sortByDescription()
{
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const StampeRow &a, const StampeRow &b) { return a.descrizion < b.descrizion; });
    // The current position goes back to the first row, which now has the smallest label.
    m_current = 0;
}

// --- Periods and scopes -----------------------------------------------------

Period PeriodOf(PeriodKind kind, const QDate &date)
{
    // An invalid date gives a default Period whose two dates are both null.
    if (!date.isValid())
        return {};
    const int y = date.year();
    int firstMonth = date.month();
    int months = 1;
    switch (kind) {
    case PeriodKind::Month:
        break;
    case PeriodKind::TwoMonths:
        // Bimesters start on odd months: April (4) steps back to 3, giving March to April, while
        // May gives May to June.
        firstMonth = firstMonth % 2 == 1 ? firstMonth : firstMonth - 1;
        months = 2;
        break;
    case PeriodKind::Quarter:
        // Integer division picks the quarter's first month; August (8) gives (8-1)/3*3+1 = 7, so
        // July to September.
        firstMonth = (firstMonth - 1) / 3 * 3 + 1;
        months = 3;
        break;
    case PeriodKind::HalfYear:
        firstMonth = firstMonth <= 6 ? 1 : 7;
        months = 6;
        break;
    case PeriodKind::Year:
        firstMonth = 1;
        months = 12;
        break;
    }
    const int lastMonth = firstMonth + months - 1;
    // The last day is lastMonth's day count as core::DaysPerMonth gives it for year y; a January
    // bimester ends on the last day of February.
    return {QDate(y, firstMonth, 1), QDate(y, lastMonth, core::DaysPerMonth(y, lastMonth))};
}

QString ReportTitle(int kind)
{
    static const char *titles[] = {
        "Totale importi",          "Saldo contabile",      "Importi in sospeso",
        "Bilancio per area di attività", "Bilancio per oggetto di attività", "Bilancio mensile",
        "Bilancio bimestrale",     "Bilancio trimestrale", "Bilancio semestrale",
        "Bilancio annuale",        "IVA mensile",          "IVA trimestrale"};
    // Kinds 1 to 12 map to titles[kind-1]; any other kind gives an empty string.
    return kind >= 1 && kind <= ReportKinds ? QString::fromUtf8(titles[kind - 1]) : QString();
}

Scope ReportScope(int kind)
{
    switch (kind) {
    // Kinds 6 to 10 take the five period sizes in order, both VAT reports read a whole year, and
    // every other kind reads the view.
    case 6: return {true, PeriodKind::Month};
    case 7: return {true, PeriodKind::TwoMonths};
    case 8: return {true, PeriodKind::Quarter};
    case 9: return {true, PeriodKind::HalfYear};
    case 10: return {true, PeriodKind::Year};
    case 11:
    case 12: return {true, PeriodKind::Year};
    default: return {};
    }
}

QString ChartTitle(int kind)
{
    static const char *titles[] = {"Bilancio per area di attività", "Bilancio per oggetto di attività",
                                   "IVA mensile", "IVA trimestrale", "Andamento attività"};
    return kind >= 1 && kind <= ChartKinds ? QString::fromUtf8(titles[kind - 1]) : QString();
}

Scope ChartScope(int kind)
{
    // Only the two VAT charts read a period; the running balance (5) reads the view.
    return kind == 3 || kind == 4 ? Scope{true, PeriodKind::Year} : Scope{};
}

QString ViewLine(const QString &viewCaption)
{
    return QStringLiteral("INTERVALLO : [") + viewCaption + QStringLiteral("]");
}

QString PeriodLine(const Period &period)
{
    return QStringLiteral("INTERVALLO : [ da ") + ShortDate(period.first) + QStringLiteral(" a ")
           + ShortDate(period.last) + QStringLiteral(" ]");
}

// --- Builders ---------------------------------------------------------------

namespace {

QString areaObject(const Movement &m)
{
    return m.area + QStringLiteral(" : ") + m.ogge;
}

// VAT movements by month or by quarter.
void vatRows(StampeTable &t, const std::vector<Movement> &movements, bool quarters)
{
    for (const Movement &m : movements) {
        // Only movements whose object is exactly "IVA" and that have a valid emission date count.
        if (m.ogge != QLatin1String("IVA") || !m.dtem.isValid())
            continue;
        // The quarter number is (month-1)/3+1, so November (11) gives "Trimestre 4".
        const QString key = quarters
                                ? QStringLiteral("Trimestre ") + QString::number((m.dtem.month() - 1) / 3 + 1)
                                : MonthName(m.dtem.month());
        t.accumulate(key, m.cifr);
    }
}

} // namespace

std::vector<StampeRow> ReportRows(int kind, const RowsInput &in)
{
    StampeTable t;
    const QString viewLine = ViewLine(in.viewCaption);
    switch (kind) {
    case 1:
    case 2: {
        double total = 0;
        for (const Movement &m : in.movements) {
            // Kind 1 sums every movement, kind 2 skips suspended ones; both give a single total
            // row.
            if (kind == 1 || !m.sospeso)
                total += m.cifr;
        }
        t.insert(viewLine, std::nullopt);
        // Inserted after the view line, the total comes out in front of it.
        t.insert(QStringLiteral("Totale importi"), total);
        break;
    }
    case 3:
        // With the table's insert order, suspended movements come out in the reverse of input
        // order, and the view line comes out last.
        t.insert(viewLine, std::nullopt);
        for (const Movement &m : in.movements) {
            if (m.sospeso)
                t.insert(m.spec + QStringLiteral(" [") + m.rife + QStringLiteral("]"), m.cifr);
        }
        break;
    case 4:
        t.insert(viewLine, std::nullopt);
        for (const Movement &m : in.movements)
            t.accumulate(m.area, m.cifr);
        break;
    case 5:
        for (const Movement &m : in.movements)
            t.accumulate(areaObject(m), m.cifr);
        // Only this report sorts, so its "area : object" rows come out alphabetical, with no view
        // line.
        t.sortByDescription();
        break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        t.insert(PeriodLine(in.period), std::nullopt);
        for (const Movement &m : in.movements) {
            // Each movement gets its own row. The period line inserted first ends up last, behind
            // the movements in reverse order.
            t.insert(ShortDate(m.dtem) + QLatin1Char(' ') + m.spec + QStringLiteral(" - ") + m.rife,
                     m.cifr);
        }
        break;
    case 11:
    case 12:
        t.insert(PeriodLine(in.period), std::nullopt);
        // Kind 12 groups by quarter, kind 11 by month.
        vatRows(t, in.movements, kind == 12);
        break;
    default:
        break;
    }
    return t.rows();
}

std::vector<StampeRow> ChartRows(int kind, const RowsInput &in)
{
    StampeTable t;
    switch (kind) {
    case 1:
        for (const Movement &m : in.movements)
            t.accumulate(m.area, m.cifr);
        break;
    case 2:
        for (const Movement &m : in.movements)
            t.accumulate(areaObject(m), m.cifr);
        break;
    case 3:
    case 4:
        vatRows(t, in.movements, kind == 4);
        break;
    case 5: {
        double balance = 0;
        for (const Movement &m : in.movements) {
            balance += m.cifr;
            // Movements of one day share a date row that keeps the balance after the day's last
            // movement. +10 and -3 on one day, then +5 the next, give 7 and 12.
            t.setAmount(ShortDate(m.dtem), balance);
        }
        break;
    }
    default:
        break;
    }
    return t.rows();
}

double RowsTotal(const std::vector<StampeRow> &rows)
{
    double total = 0;
    for (const StampeRow &r : rows)
        total += r.cifr.value_or(0);
    return total;
}

} // namespace cashbook
