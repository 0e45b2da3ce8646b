#pragma once

#include "accounting/Books.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace accounting {

// The guided registration: a causal's pattern of accounts, each on the Dare
// or the Avere side, where the user types the amounts of the "+" lines and
// each "T" line takes the total of the lines above it (since the last "T").
namespace GuidedEntry {

struct Line {
    QString csp;
    QString descr;
    std::optional<double> dare; // none: not a Dare line
    bool dareRO = false;
    std::optional<double> avere;
    bool avereRO = false;
    QString flag; // "+" amount line, "T" total line
};

// Sets every "T" line to the absolute running sum of Dare - Avere of the
// lines before it since the previous "T" line: in Dare when its Avere is read
// only, in Avere otherwise.
void Totalize(QList<Line> &lines);

// The lines of the simplified-accounting causals: 8 (a balance-sheet account
// in Dare, the revenue in Avere) and 9 (the cost in Dare, a balance-sheet
// account in Avere).
QList<Line> SimplifiedLines(int causale, const QString &balanceCsp, const QString &balanceDescr,
                            const QString &incomeCsp, const QString &incomeDescr);

// The lines of a template causal (Causale.db), in the template's order; empty
// when the causal has no TutteCausali row.
QList<Line> TemplateLines(Books &books, int causale);

struct Header {
    int causale = 0;
    int libroIva = 0;
    int nReg = 0;
    QDate data;
    QDate dFatt;
    QString nFatt, nProt, valuta, descrizione;
};

// The registration lines of the guided lines that carry an amount, numbered
// from 1. `isEconomic` says whether a key is an income-statement account.
QList<Row> BuildLines(Books &books, const QList<Line> &lines, const Header &header,
                      const std::function<bool(const QString &)> &isEconomic);

} // namespace GuidedEntry

} // namespace accounting
