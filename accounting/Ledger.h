#pragma once

#include "accounting/Period.h"

#include <QDate>
#include <QString>

namespace accounting {

class TDM;
class TextReport;

// The account prints: the ledger card of a partitario or of a sottoconto
// (every line of the account in a date range, with its counterpart, the
// carry-forward from 1 January and the totals), the open items of a
// sottoconto and the printed chart. Amounts of lines in another currency
// are converted to the report's currency (EUR from the euro date on, LIT
// before) before they enter totals and balances.
class Ledger {
public:
    Ledger(TDM &dm, const Period &period, const QDate &euroDate);

    QString ReportCurrency() const { return m_currency; }

    // Prints the card into the report (begun and ended by the caller); the
    // card's totals, carry-forward included, in the report's currency.
    void PrintPartitarioLedger(TextReport &r, const QString &conto, const QString &sottoconto,
                               const QString &partitario, const QString &descr, const QDate &from, const QDate &to,
                               double &totDare, double &totAvere, bool withBalance);
    // The same over the sottoconto and all its partitari; without them, over
    // the lines posted on the sottoconto itself only (one that has partitari,
    // whose lines the partitari's cards do not show).
    void PrintSottocontoLedger(TextReport &r, const QString &conto, const QString &sottoconto, const QString &descr,
                               const QDate &from, const QDate &to, double &totDare, double &totAvere,
                               bool withBalance, bool withPartitari = true);
    // The partitari of a sottoconto whose totals of the period differ (a whole report).
    void PrintOpenItems(TextReport &r, const QString &conto, const QString &sottoconto);
    // The whole chart, one line per account (a whole report).
    void PrintChart(TextReport &r, const QString &companyName);

private:
    void printCard(TextReport &r, const QString &key, bool subtree, const QString &headingFirst, const QString &descr,
                   const QDate &from, const QDate &to, double &totDare, double &totAvere, bool withBalance);
    double toReport(const QString &currency, double amount);

    TDM &m_dm;
    Period m_period;
    QString m_currency;
};

} // namespace accounting
