#pragma once

#include "accounting/Period.h"

#include <QDate>
#include <QString>

namespace accounting {

class TDM;
class TextReport;

// The prints over the whole chart: the trial balance (one line per conto,
// or by sottoconto with a total per conto followed by the partitari), the
// ledger cards of every account or of every account moved in the period,
// and the ledger card of one registration line's account.
class TrialBalance {
public:
    TrialBalance(TDM &dm, const Period &period, const QDate &euroDate);

    // The trial balance of the period (a whole report).
    void Print(TextReport &r, bool analitico);
    // The ledger card of every sottoconto and partitario (a whole report);
    // with movedOnly, only of the accounts with lines in the period.
    void PrintAllLedgers(TextReport &r, bool movedOnly);
    // The card of a registration line's account: of its partitario, or of its
    // sottoconto; nothing for a bare conto. The caption of the print, empty
    // when nothing was printed. The report is begun and ended here.
    QString PrintLineLedger(TextReport &r, const QString &conto, const QString &sottoconto, const QString &partitario,
                            const QString &descr, bool withBalance);

    // Whether a sottoconto has partitari; the last pair's answer is kept.
    bool SottocontoHasPartitari(const QString &conto, const QString &sottoconto);

private:
    TDM &m_dm;
    Period m_period;
    QDate m_euroDate;
    QString m_lastPair;
    bool m_lastAnswer = false;
};

} // namespace accounting
