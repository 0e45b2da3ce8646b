#pragma once

#include "accounting/Books.h"
#include "accounting/Period.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace platform {
class XmlRpcValue;
}

namespace accounting {

class TDM;
class TextReport;

// One side of a line of the civil statements.
struct BalanceSide {
    QString Description; // up to 46 characters
    QString Currency;    // up to 3 characters
    double Amount = 0;   // the balance Dare - Avere, unrounded
};

// The statements of the year: the civil balance sheet and income statement
// (two columns side by side, one line per sottoconto or per partitario, the
// shorter side brought level by the result) and the reclassified statements
// by reclassification group, with the same months of the year before. The
// lists of lines have no fixed limit.
class BalanceSheets {
public:
    BalanceSheets(TDM &dm, const Period &period, const QDate &euroDate);

    // The statement's currency: "EUR" when the period ends on or after the euro date.
    QString Currency() const { return m_currency; }

    // The civil statement of kind "P" (balance sheet) or "E" (income
    // statement) into a new report; its window caption. In server mode the
    // data server computes the columns; a fault is shown as "Error: (%d) %s"
    // and the statement is printed without lines.
    QString CreaBilancioCivile(TextReport &r, QChar cepp, bool analitico);
    // The columns the last civil statement listed.
    QList<BalanceSide> Left, Right;

    // Called with each phase (1..17) and with each row of a phase (maximum, position).
    std::function<void(int phase)> onPhase;
    std::function<void(int maximum, int position)> onRow;

    // Computes the group totals of the period in the working year and in the
    // year before and rewrites the reclassified statement (Bilancio.DB) in
    // one change. Mode "n" takes every causal, any other leaves out the
    // closing and result causals. Throws BooksError.
    void BuildBalanceTable(const QString &mode);
    // Builds the table and prints the rows of statement "P" or "E" into a new report.
    void PrintReclassifiedBalance(TextReport &r, QChar statement, const QString &mode);

private:
    struct Group {
        QString code, descr, gruppo, raggruppa;
        double livello = 0;
        bool conto = false, totalizza = false;
        double total = 0, total1 = 0;
    };
    void addSide(QList<BalanceSide> &side, const Row &row);
    // The columns from the chart's totals.
    void fillColumns(QChar cepp, bool analitico);
    // The columns from the data server's reply: "Posizione1" left lines,
    // "Posizione2" right lines, "Bilancio" the rows as a CSV table stream.
    void readServerColumns(const platform::XmlRpcValue &reply);
    void computeGroupTotals(QList<Group> &groups, int year, bool previousYear, const QString &mode, int &phase);
    void phase(int n);

    TDM &m_dm;
    Period m_period;
    QString m_currency;
};

} // namespace accounting
