/*
 * Builds two kinds of statements from the chart of accounts (PDC). The civil statement empties the
 * Left and Right columns, totals the chart, fills the columns either locally (fillColumns, which
 * places each account through addSide) or from the data server's reply (readServerColumns), and
 * then prints them side by side with a closing result line. The reclassified statement first
 * prints a heading. It then calls BuildBalanceTable, which loads GRUPPI, runs computeGroupTotals
 * once for the working year (into total) and once for the year before (into total1), and rewrites
 * GRUPPI and BILANCIO in one transaction. Finally it prints the BILANCIO rows of the chosen kind.
 * The phase counter n is passed by reference through every step, so onPhase sees 7 phases per
 * computeGroupTotals call plus 3 for the row lists: 17 in all.
 */
#include "accounting/BalanceSheets.h"

#include "accounting/Journal.h"
#include "accounting/TDM.h"
#include "accounting/TextReport.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "engine/MemTable.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"
#include "platform/XmlRpc.h"

#include <QCoreApplication>
#include <QHash>

namespace accounting {

using engine::SqlStatement;

BalanceSheets::BalanceSheets(TDM &dm, const Period &period, const QDate &euroDate) : m_dm(dm), m_period(period)
{
    // The currency is fixed once, from the period's end, and every later conversion and total uses
    // it.
    m_currency = TDM::IsEuroDate(period.PeriodEnd(), euroDate) ? QStringLiteral("EUR") : QStringLiteral("LIT");
}

void BalanceSheets::addSide(QList<BalanceSide> &side, const Row &row)
{
    // A blank VALUTA falls back to the statement currency for the comparison only; the stored side
    // keeps the row's own (possibly blank) code, and printing falls back again later.
    const QString v = rowText(row, QStringLiteral("VALUTA")).trimmed();
    const QString c = v.isEmpty() ? m_currency : v;
    const double d = rowNumber(row, QStringLiteral("TOTDARE")), a = rowNumber(row, QStringLiteral("TOTAVERE"));
    // Equal totals at the currency's unit: nothing to list.
    if (m_dm.ConvertAmount(c, c, 1, QStringLiteral("V"), d) == m_dm.ConvertAmount(c, c, 1, QStringLiteral("V"), a))
        return;
    // The description is cut to 46 characters and the currency to 3, matching the printed column
    // widths; Amount stays the raw Dare minus Avere.
    side.append({rowText(row, QStringLiteral("DESCR")).left(46), v.left(3), d - a});
}

void BalanceSheets::fillColumns(QChar cepp, bool analitico)
{
    Books &books = m_dm.books();
    // The statement's accounts, column by column.
    SqlStatement contiSt(QStringLiteral("SELECT * FROM PDC WHERE CEPP = "));
    // Only top-level conti of the requested CEPP kind are read here; their sottoconti and
    // partitari are fetched per conto below.
    contiSt.value(QString(cepp)).add(QStringLiteral(" AND SOTTOCONTO IS NULL AND PARTITARIO IS NULL"));
    contiSt.line(QStringLiteral("ORDER BY CONTO"));
    const QList<Row> conti = books.select(contiSt);
    platform::IProgress &progress = *m_dm.progress();
    // The progress bar advances by one step per conto, so its maximum is the number of conti.
    platform::ProgressScope shown(progress, QStringLiteral("Creazione BILANCIO"), QStringLiteral("Elaborazione ..."),
                                  int(conti.size()));
    // Eccedenza "D" always goes left and "A" always right. "V" or blank goes left on a positive
    // balance and right otherwise, so "V" with balance -50 lands right. Any other code is placed
    // on neither side.
    auto place = [&](const Row &row, const QString &eccedenza, double balance) {
        if (eccedenza == QLatin1String("D") || ((eccedenza == QLatin1String("V") || eccedenza.isEmpty()) && balance > 0))
            addSide(Left, row);
        else if (eccedenza == QLatin1String("A") || eccedenza == QLatin1String("V") || eccedenza.isEmpty())
            addSide(Right, row);
    };
    auto balanceOf = [](const Row &row) { return rowNumber(row, QStringLiteral("TOTDARE")) - rowNumber(row, QStringLiteral("TOTAVERE")); };
    // An account's own lines: its totals less those of the accounts listed
    // below it (a conto's own lines, or a sottoconto's besides its partitari).
    auto ownPart = [](const Row &row, const QList<Row> &below) {
        // Rounding the remainders to 2 decimals turns float residue from the subtractions into an
        // exact zero, so the "!= 0" tests below skip accounts with nothing of their own. Example:
        // conto 300/100 with sottoconti summing 250/100 gives own 50/0.
        double d = rowNumber(row, QStringLiteral("TOTDARE")), a = rowNumber(row, QStringLiteral("TOTAVERE"));
        for (const Row &b : below) {
            d -= rowNumber(b, QStringLiteral("TOTDARE"));
            a -= rowNumber(b, QStringLiteral("TOTAVERE"));
        }
        Row own = row;
        own.insert(QStringLiteral("TOTDARE"), core::RoundTo(d, 2, core::RoundRule::HalfAway));
        own.insert(QStringLiteral("TOTAVERE"), core::RoundTo(a, 2, core::RoundRule::HalfAway));
        return own;
    };
    for (const Row &conto : conti) {
        SqlStatement subs(QStringLiteral("SELECT * FROM PDC WHERE CONTO = "));
        subs.value(rowValue(conto, QStringLiteral("CONTO"))).add(QStringLiteral(" AND SOTTOCONTO IS NOT NULL AND PARTITARIO IS NULL"));
        subs.line(QStringLiteral("ORDER BY CSP"));
        const QList<Row> sottoconti = books.select(subs);
        for (const Row &s : sottoconti) {
            const QString eccedenza = rowText(s, QStringLiteral("ECCEDENZA")).trimmed().toUpper();
            const double balS = balanceOf(s);
            QList<Row> partitari;
            // Partitari are read only for the analytic statement; otherwise each sottoconto is
            // listed as one line.
            if (analitico) {
                SqlStatement pt(QStringLiteral("SELECT * FROM PDC WHERE CONTO = "));
                pt.value(rowValue(s, QStringLiteral("CONTO"))).add(QStringLiteral(" AND SOTTOCONTO = ")).value(rowValue(s, QStringLiteral("SOTTOCONTO")));
                pt.add(QStringLiteral(" AND PARTITARIO IS NOT NULL"));
                pt.line(QStringLiteral("ORDER BY CSP"));
                partitari = books.select(pt);
            }
            if (!partitari.isEmpty()) {
                // A sottoconto whose balance is zero lists neither itself nor any of its
                // partitari, even when the partitari balances are non-zero and cancel out.
                if (balS != 0) {
                    // The lines posted on the sottoconto itself, then its partitari.
                    const Row own = ownPart(s, partitari);
                    // Partitari take the sottoconto's eccedenza, not their own. addSide still
                    // drops any line whose Dare and Avere convert to the same amount.
                    place(own, eccedenza, balanceOf(own));
                    for (const Row &p : partitari)
                        place(p, eccedenza, balanceOf(p));
                }
            } else if (balS != 0) {
                place(s, eccedenza, balS);
            }
        }
        // Lines posted on the conto itself.
        const Row own = ownPart(conto, sottoconti);
        // The conto's own part is its totals less those of its sottoconti only; partitari are
        // already inside the sottoconto totals.
        if (balanceOf(own) != 0)
            place(own, rowText(conto, QStringLiteral("ECCEDENZA")).trimmed().toUpper(), balanceOf(own));
        // Each conto advances the progress bar by one step, matching the maximum set when the
        // progress scope was opened.
        progress.stepProgress();
    }
}

void BalanceSheets::readServerColumns(const platform::XmlRpcValue &reply)
{
    // A reply that is not a struct, or that lacks "Bilancio", leaves both columns empty after the
    // warning.
    if (reply.type() != platform::XmlRpcValue::Type::Struct || !reply.hasMember(QStringLiteral("Bilancio"))) {
        if (m_dm.ui())
            m_dm.ui()->showWarning(QStringLiteral("Il server non ha mandato il bilancio."));
        return;
    }
    // Each CSV row carries one left and one right line. Posizione1 and Posizione2 say how many
    // leading rows hold a real line on each side, so a shorter side's trailing cells are ignored.
    const int left = reply.member(QStringLiteral("Posizione1")).toInt();
    const int right = reply.member(QStringLiteral("Posizione2")).toInt();
    engine::MemTable &t = *m_dm.Bilancio;
    try {
        // A table that fails to load shows the engine message with its line breaks turned into
        // colons and leaves the columns empty.
        t.loadFromCsv(reply.member(QStringLiteral("Bilancio")).toBytes(), false);
    } catch (const engine::EngineError &e) {
        if (m_dm.ui())
            m_dm.ui()->showWarning(core::SqlGateway::lineBreaksAsColons(e.message()));
        return;
    }
    auto side = [&t](const char *conto, const char *valuta, const char *importo) {
        return BalanceSide{t.fieldByName(QString::fromLatin1(conto)).asString().left(46),
                           t.fieldByName(QString::fromLatin1(valuta)).asString().left(3),
                           t.fieldByName(QString::fromLatin1(importo)).asFloat()};
    };
    int row = 0;
    for (t.first(); !t.eof(); t.next(), ++row) {
        if (row < left)
            Left.append(side("Conto1", "Valuta1", "Importo1"));
        if (row < right)
            Right.append(side("Conto2", "Valuta2", "Importo2"));
        // Events are processed on each row so the interface stays responsive while a long table is
        // read.
        QCoreApplication::processEvents();
    }
}

QString BalanceSheets::CreaBilancioCivile(TextReport &r, QChar cepp, bool analitico)
{
    const bool patrimoniale = cepp == QLatin1Char('P');
    // Clearing first keeps repeated calls on the same object from adding to the previous
    // statement's lines.
    Left.clear();
    Right.clear();
    r.BeginReport();
    // The chart is totalled in both modes. In server mode a missing reply leaves the columns
    // empty, and the statement then prints only headings and totals.
    if (m_dm.ServerMode()) {
        // The data server totals the accounts and computes the columns in one call.
        const TDM::RemoteWaitScope wait(m_dm);
        m_dm.TotalizzaPDC(1, m_period.PeriodStart(), m_period.PeriodEnd());
        const auto reply = m_dm.gateway().call(QStringLiteral("CreaBilancioCivile"),
                                               {platform::XmlRpcValue::fromString(QString(cepp)),
                                                platform::XmlRpcValue::fromBool(analitico)});
        if (reply)
            readServerColumns(*reply);
    } else {
        m_dm.TotalizzaPDC(1, m_period.PeriodStart(), m_period.PeriodEnd());
        fillColumns(cepp, analitico);
    }

    // Printing.
    const QString title = patrimoniale ? QStringLiteral("SITUAZIONE PATRIMONIALE") : QStringLiteral("SITUAZIONE ECONOMICA");
    const QString eq = RepeatString(QStringLiteral("="), TextReport::Width);
    // Repeated on every new page: report heading, title with page number and period, then the two
    // column captions, 65 characters each around a "|".
    auto heading = [&]() {
        r.PrintHeading();
        QString l = CenterText(title, TextReport::Width);
        l = OverlayRight(l, QStringLiteral("Pagina ") + core::PadLeft(QString::number(r.PageNumber), 4));
        l = OverlayLeft(l, QStringLiteral("Periodo : ") + m_period.firstMonthText() + QLatin1Char('/') + m_period.yearText()
                               + QStringLiteral(" - ") + m_period.lastMonthText() + QLatin1Char('/') + m_period.yearText());
        r.AddLine(l);
        r.AddLine(eq);
        r.AddLine(CenterText(patrimoniale ? QStringLiteral("ATTIVITA") : QStringLiteral("COSTI"), 65) + QStringLiteral("|")
                  + CenterText(patrimoniale ? QStringLiteral("PASSIVITA") : QStringLiteral("RICAVI"), 65));
        r.AddLine(eq);
    };
    const QString C = m_currency;
    // Converts a line into the statement currency in whole cents, so the column sums below are
    // exact integers and not accumulated floats.
    auto conv = [&](const BalanceSide &s) {
        const QString from = s.Currency.trimmed().isEmpty() ? C : s.Currency.trimmed();
        return core::ToUnits(m_dm.ConvertAmount(from, C, 1, QStringLiteral("V"), s.Amount), 2, core::RoundRule::HalfAway);
    };
    // 46 + 1 + 3 + 1 + 14 = 65 characters, one half of the printed line.
    auto part = [](const BalanceSide &s, double amount) -> QString {
        return core::PadRight(s.Description, 46) + QLatin1Char(' ') + core::PadRight(s.Currency, 3) + QLatin1Char(' ')
               + AmountText(amount, s.Currency.trimmed().isEmpty() ? QStringLiteral("EUR") : s.Currency.trimmed(), 14);
    };
    heading();
    qint64 left = 0, right = 0;
    const qsizetype rows = std::max(Left.size(), Right.size());
    for (qsizetype i = 0; i < rows; ++i) {
        // A missing left line is replaced by 65 spaces so right lines stay aligned after the "|".
        QString l = i < Left.size() ? QString(part(Left[i], Left[i].Amount) + QLatin1Char('|')) : QString(Spaces(65) + QLatin1Char('|'));
        if (i < Left.size())
            left += conv(Left[i]);
        if (i < Right.size()) {
            // Right-side balances are Dare minus Avere and so negative for credit balances;
            // printing the negation shows them as positive amounts.
            l += part(Right[i], -Right[i].Amount);
            right += conv(Right[i]);
        }
        r.AddLine(l);
        if (r.PageFull()) {
            r.NewPage();
            heading();
        }
    }
    // The closing block takes six lines; when fewer remain, the report is ended and a heading
    // printed before them.
    if (r.PageFullAfter(6)) {
        r.EndReport();
        heading();
    }
    const double L = core::FromUnits(left, 2), R = core::FromUnits(right, 2);
    auto amountLine = [&](const QString &label, double amount) -> QString {
        return core::PadRight(label, 46) + QLatin1Char(' ') + C + QLatin1Char(' ') + AmountText(amount, C, 14);
    };
    auto leftSide = [&](const QString &t) { r.AddLine(core::PadRight(t, 65) + QLatin1Char('|')); };
    auto rightSide = [&](const QString &t) { r.AddLine(Spaces(65) + QLatin1Char('|') + t); };
    const QString rule = Spaces(51) + RepeatString(QStringLiteral("-"), 14);
    // R is the sum of negative right balances, so -R is the right total. Example: L = 1000, R =
    // -1200 gives 1200 >= 1000, the left side gets TOTALE 1000 and a result of -right - left =
    // 200. A tie also takes this branch, with a zero result.
    const bool rightLarger = -R >= L;
    if (rightLarger) {
        leftSide(rule);
        leftSide(amountLine(patrimoniale ? QStringLiteral("TOTALE") : QStringLiteral("TOTALE COSTI"), L));
        leftSide(amountLine(patrimoniale ? QStringLiteral("SALDO ECONOMICO NEGATIVO") : QStringLiteral("SALDO ECONOMICO POSITIVO"),
                            core::FromUnits(-right - left, 2)));
    } else {
        rightSide(rule);
        rightSide(amountLine(patrimoniale ? QStringLiteral("TOTALE") : QStringLiteral("TOTALE RICAVI"), -R));
        // Here the left total exceeds the right one. Example: L = 1500, R = -1200 gives a result
        // of left + right = 300 on the right side.
        rightSide(amountLine(patrimoniale ? QStringLiteral("SALDO ECONOMICO POSITIVO") : QStringLiteral("SALDO ECONOMICO NEGATIVO"),
                             core::FromUnits(left + right, 2)));
    }
    r.AddLine(rule + QLatin1Char('|') + rule);
    // Both sides close on the larger total, so after the result line the two columns balance.
    const double larger = std::max(std::abs(R), L);
    r.AddLine(amountLine(QStringLiteral("TOTALE"), larger) + QLatin1Char('|') + amountLine(QStringLiteral("TOTALE"), larger));
    r.AddLine(eq);
    r.EndReport();
    return title;
}

// ---- reclassified statements -------------------------------------------------------------

void BalanceSheets::phase(int n)
{
    // Phases are reported only when a listener has been set.
    if (onPhase)
        onPhase(n);
}

void BalanceSheets::computeGroupTotals(QList<Group> &groups, int year, bool previousYear, const QString &mode, int &n)
{
    Books &books = m_dm.books();
    // Months are clamped to 1..12 so the dates built below are valid. The same months are used for
    // whichever year is passed, which gives the year-before column the same span.
    const int m1 = std::clamp(m_period.FirstMonth(), 1, 12), m2 = std::clamp(m_period.LastMonth(), 1, 12);
    phase(n++);
    // Mode "n" totals with the first argument 0, any other mode with 1, over day 1 of the first
    // month to the last day of the last month.
    m_dm.TotalizzaPDC(mode == QLatin1String("n") ? 0 : 1, QDate(year, m1, 1), QDate(year, m2, DaysOfMonth(year, m2)));
    phase(n++);
    // Only the column being computed is reset, so the other year's totals survive the second call.
    for (Group &g : groups)
        (previousYear ? g.total1 : g.total) = 0;

    // The accounts that point to a group, in three passes: partitari, sottoconti, conti.
    // An account's totals hold those of the accounts below it; what these
    // already brought to a group is taken off, so every line counts once.
    const QList<Row> accounts = books.select(SqlStatement(QStringLiteral("SELECT * FROM PDC")));
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < groups.size(); ++i)
        index.insert(groups[i].code, i);
    auto parentOf = [](const Row &a, int level) -> QString {
        const QString c = rowText(a, QStringLiteral("CONTO")).trimmed(), s = rowText(a, QStringLiteral("SOTTOCONTO")).trimmed();
        // The unit separator keeps conto and sottoconto apart in the key, so "1" + "23" and "12" +
        // "3" stay distinct.
        return level == 0 ? c + QLatin1Char('\x1f') + s : c;
    };
    auto keyOf = [](const Row &a, int level) -> QString {
        const QString c = rowText(a, QStringLiteral("CONTO")).trimmed(), s = rowText(a, QStringLiteral("SOTTOCONTO")).trimmed();
        // keyOf gives an account's own key, and parentOf the key of the account above it: a
        // partitario's sottoconto, or a sottoconto's conto.
        return level == 1 ? c + QLatin1Char('\x1f') + s : c;
    };
    QHash<QString, qint64> countedBelow; // by sottoconto and by conto, in cents
    int row = 0;
    for (int pass = 0; pass < 3; ++pass) {
        QHash<QString, qint64> sums;
        for (const Row &a : accounts) {
            const bool hasS = !rowText(a, QStringLiteral("SOTTOCONTO")).trimmed().isEmpty();
            const bool hasP = !rowText(a, QStringLiteral("PARTITARIO")).trimmed().isEmpty();
            // Partitari are level 0, sottoconti 1, conti 2. Running pass p over level p means
            // every child has been counted before its parent reads countedBelow.
            const int level = hasP ? 0 : (hasS ? 1 : 2);
            if (level != pass)
                continue;
            const QString v = rowText(a, QStringLiteral("VALUTA")).trimmed();
            const double whole = m_dm.ConvertAmount(v.isEmpty() ? m_currency : v, m_currency, 1, QStringLiteral("V"),
                                                    rowNumber(a, QStringLiteral("TOTDARE")) - rowNumber(a, QStringLiteral("TOTAVERE")));
            const qint64 below = level == 0 ? 0 : countedBelow.value(keyOf(a, level));
            // Example: a sottoconto with a balance of 500.00 whose partitari already brought
            // 300.00 to groups adds only 20000 cents more.
            const qint64 b = core::ToUnits(whole, 2, core::RoundRule::HalfAway) - below;
            // The sign of the remaining amount chooses the group: GRUPPOD for zero or debit,
            // GRUPPOA for credit.
            const QString target = (b >= 0 ? rowText(a, QStringLiteral("GRUPPOD")) : rowText(a, QStringLiteral("GRUPPOA"))).trimmed();
            // An amount counts only when the target group exists and is flagged as taking accounts
            // (CONTO).
            const bool counts = !target.isEmpty() && index.contains(target) && groups[index.value(target)].conto;
            if (level < 2)
                countedBelow[parentOf(a, level)] += counts ? b + below : below;
            if (!counts)
                continue;
            sums[target] += b;
        }
        // Amounts are summed in cents per group and converted back only once per pass, so rounding
        // does not accumulate.
        for (auto it = sums.constBegin(); it != sums.constEnd(); ++it)
            (previousYear ? groups[index.value(it.key())].total1 : groups[index.value(it.key())].total) += core::FromUnits(*it, 2);
        if (onRow)
            onRow(3, ++row);
        phase(n++);
    }
    // Roll-up: income statement first, then the balance sheet, in code order.
    for (int section = 0; section < 2; ++section) {
        int k = 0;
        for (Group &g : groups) {
            // Groups whose code starts with "02" form the income statement; every other group
            // belongs to the balance sheet.
            const bool income = g.code.startsWith(QLatin1String("02"));
            if (income != (section == 0) || !g.totalizza)
                continue;
            // A totalling group sums its members in group order, so a member that is itself a
            // total contributes whatever it holds when this group is reached.
            qint64 s = 0;
            for (const Group &m : groups)
                if (m.raggruppa.trimmed() == g.code)
                    s += core::ToUnits(previousYear ? m.total1 : m.total, 2, core::RoundRule::HalfAway);
            // A zero sum leaves the group's total unchanged, keeping any amount the account passes
            // gave it; a non-zero sum replaces that amount.
            if (s != 0)
                (previousYear ? g.total1 : g.total) = core::FromUnits(s, 2);
            if (onRow)
                onRow(int(groups.size()), ++k);
        }
        phase(n++);
    }
}

void BalanceSheets::BuildBalanceTable(const QString &mode)
{
    Books &books = m_dm.books();
    int n = 1;
    QList<Group> groups;
    // Groups are read in CODICEINT order, which is both the roll-up order and the printing order.
    for (const Row &r : books.select(SqlStatement(QStringLiteral("SELECT * FROM GRUPPI ORDER BY CODICEINT")))) {
        Group g;
        g.code = rowText(r, QStringLiteral("CODICEINT")).trimmed();
        g.descr = rowText(r, QStringLiteral("DESCRIZIONE"));
        g.gruppo = rowText(r, QStringLiteral("GRUPPO")).trimmed();
        g.raggruppa = rowText(r, QStringLiteral("RAGGRUPPA")).trimmed();
        g.livello = rowNumber(r, QStringLiteral("LIVELLO"));
        g.conto = rowFlag(r, QStringLiteral("CONTO"));
        g.totalizza = rowFlag(r, QStringLiteral("TOTALIZZA"));
        groups << g;
    }
    const int year = m_period.Year();
    // The working year fills total and the previous year fills total1; n continues from one call
    // into the next, giving phases 1 to 14.
    computeGroupTotals(groups, year, false, mode, n);
    computeGroupTotals(groups, year - 1, true, mode, n);

    // The statement's rows, in the order they are printed.
    struct Line {
        QString descr, tipo1, tipo2;
        bool amounts = false;
        double total = 0, total1 = 0;
    };
    QList<Line> lines;
    auto groupRows = [&](const QString &prefix, const QString &tipo1, const QString &tipo2) {
        int k = 0;
        int count = 0;
        for (const Group &g : groups)
            count += g.code.startsWith(prefix) ? 1 : 0;
        for (const Group &g : groups) {
            if (!g.code.startsWith(prefix))
                continue;
            // Each level of livello indents by two spaces. The last "."-segment of GRUPPO is the
            // printed label, so "A.II.3" at level 3 prints as six spaces, "3) " and the
            // description.
            const QString indent = Spaces(2 * int(g.livello));
            const QStringList segments = g.gruppo.isEmpty() ? QStringList() : g.gruppo.split(QLatin1Char('.'));
            const QString last = segments.isEmpty() ? QString() : segments.last();
            // Totalling groups print in upper case with amounts, followed by an empty line. A
            // conto group whose segment count equals its level is numbered, and other conto groups
            // get " - ". Non-conto groups are captions without amounts.
            if (g.totalizza) {
                lines.append({indent + g.descr.toUpper(), tipo1, tipo2, true, g.total, g.total1});
                lines.append({QString(), tipo1, tipo2, false, 0, 0});
            } else if (g.conto && segments.size() == int(g.livello)) {
                lines.append({indent + last + QStringLiteral(") ") + g.descr, tipo1, tipo2, true, g.total, g.total1});
            } else if (g.conto) {
                lines.append({indent + QStringLiteral(" - ") + g.descr, tipo1, tipo2, true, g.total, g.total1});
            } else {
                lines.append({indent + last + QStringLiteral(") ") + g.descr, tipo1, tipo2, false, 0, 0});
            }
            if (onRow)
                onRow(count, ++k);
        }
        phase(n++);
    };
    // TIPO1 selects the statement ("P" or "E") when printing; TIPO2 marks assets "A" and
    // liabilities "P", and income lines have none.
    lines.append({QStringLiteral("ATTIVO"), QStringLiteral("P"), QStringLiteral("A"), false, 0, 0});
    groupRows(QStringLiteral("0101"), QStringLiteral("P"), QStringLiteral("A"));
    lines.append({QStringLiteral("PASSIVO"), QStringLiteral("P"), QStringLiteral("P"), false, 0, 0});
    groupRows(QStringLiteral("0102"), QStringLiteral("P"), QStringLiteral("P"));
    groupRows(QStringLiteral("02"), QStringLiteral("E"), QString());

    // The group totals and the statement are written in one change.
    books.begin();
    // Any failure in the updates, the delete or the inserts rolls the whole change back and is
    // rethrown, so GRUPPI and BILANCIO are never left half written.
    try {
        for (const Group &g : groups) {
            SqlStatement up(QStringLiteral("UPDATE GRUPPI SET VALUTA = "));
            up.value(m_currency).add(QStringLiteral(", VALUTA1 = ")).value(m_currency);
            up.add(QStringLiteral(", TOTALE = ")).value(g.total).add(QStringLiteral(", TOTALE1 = ")).value(g.total1);
            up.line(QStringLiteral("WHERE CODICEINT = ")).value(g.code);
            books.exec(up);
        }
        books.exec(SqlStatement(QStringLiteral("DELETE FROM BILANCIO")));
        for (const Line &l : lines) {
            SqlStatement ins(QStringLiteral("INSERT INTO BILANCIO (DESCR, TIPO1, TIPO2, VALUTA, TOTALE, VALUTA1, TOTALE1) VALUES ("));
            // Empty descriptions and missing TIPO2 are stored as NULL. Lines without amounts get
            // NULL currency and totals, which the printer reads as a caption row.
            ins.value(l.descr.isEmpty() ? QVariant() : QVariant(l.descr)).add(QStringLiteral(", ")).value(l.tipo1);
            ins.add(QStringLiteral(", ")).value(l.tipo2.isEmpty() ? QVariant() : QVariant(l.tipo2));
            ins.add(QStringLiteral(", ")).value(l.amounts ? QVariant(m_currency) : QVariant());
            ins.add(QStringLiteral(", ")).value(l.amounts ? QVariant(l.total) : QVariant());
            ins.add(QStringLiteral(", ")).value(l.amounts ? QVariant(m_currency) : QVariant());
            ins.add(QStringLiteral(", ")).value(l.amounts ? QVariant(l.total1) : QVariant()).add(QStringLiteral(")"));
            books.exec(ins);
        }
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
}

void BalanceSheets::PrintReclassifiedBalance(TextReport &r, QChar statement, const QString &mode)
{
    const QString dash = RepeatString(QStringLiteral("-"), TextReport::Width);
    const QString first = ShortDateText(m_period.PeriodStart()), last = ShortDateText(m_period.PeriodEnd());
    auto heading = [&]() {
        r.PrintHeading();
        r.AddLine(dash);
        r.AddLine(QStringLiteral("|") + Spaces(129) + QStringLiteral("|"));
        r.AddLine(QStringLiteral("|")
                  + CenterText((statement == QLatin1Char('P') ? QStringLiteral("STATO PATRIMONIALE (") : QStringLiteral("CONTO ECONOMICO ("))
                                   + first + QStringLiteral(" - ") + last + QStringLiteral(")"),
                               129)
                  + QStringLiteral("|"));
        // 114 + 10 + 5 = 129 characters between the borders, so the page number sits against the
        // right border.
        r.AddLine(QStringLiteral("|") + Spaces(114) + QStringLiteral("   Pagina ") + core::PadLeft(QString::number(r.PageNumber), 5)
                  + QStringLiteral("|"));
        r.AddLine(dash);
        // 1 + 95 + 5 + 14 + 1 + 14 + 1 characters, the same columns the data rows use below.
        r.AddLine(QStringLiteral("|") + CenterText(QStringLiteral("CONTO"), 95) + QStringLiteral("|Val|")
                  + CenterText(QStringLiteral("ANNO"), 14) + QStringLiteral("|") + CenterText(QStringLiteral("ANNO-1"), 14)
                  + QStringLiteral("|"));
        r.AddLine(dash);
    };
    r.BeginReport();
    heading();
    // The table is rebuilt on every print, after the first heading has been added.
    BuildBalanceTable(mode);
    SqlStatement st(QStringLiteral("SELECT * FROM BILANCIO WHERE TIPO1 = "));
    // The statement letter is upper-cased, so "p" selects the same rows as "P".
    st.value(QString(statement).toUpper());
    for (const Row &row : m_dm.books().select(st)) {
        QString l = QStringLiteral("|") + core::PadRight(rowText(row, QStringLiteral("DESCR")), 95) + QStringLiteral("|");
        const QString v = rowText(row, QStringLiteral("VALUTA")).trimmed();
        // Rows with a currency show both years' amounts in that currency; caption and blank rows
        // keep the columns as spaces.
        if (!v.isEmpty())
            l += core::PadRight(v, 3) + QStringLiteral("|") + AmountText(rowNumber(row, QStringLiteral("TOTALE")), v, 14)
                 + QStringLiteral("|") + AmountText(rowNumber(row, QStringLiteral("TOTALE1")), v, 14) + QStringLiteral("|");
        else
            l += Spaces(3) + QStringLiteral("|") + Spaces(14) + QStringLiteral("|") + Spaces(14) + QStringLiteral("|");
        r.AddLine(l);
        // Before a page break the page is closed with a dashed line and the heading repeated on
        // the new page.
        if (r.PageFullAfter(1)) {
            r.AddLine(dash);
            r.NewPage();
            heading();
        }
    }
    r.AddLine(dash);
    r.EndReport();
}

} // namespace accounting
