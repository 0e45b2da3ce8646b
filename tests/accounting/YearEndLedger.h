#pragma once

// The arithmetic of a model of the books shared by the year's-end tests: the
// registrations' lines, the next number and the balances of a year, and the
// lines of the income statement's closing (98) and of the result (95), of the
// balance sheet's closing (99) and of the next year's opening (96).

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <utility>

namespace yearend {

struct Line {
    QString csp;
    qint64 dare = 0, avere = 0; // cents
};

inline QString lineText(const QString &csp, qint64 dare, qint64 avere)
{
    return QString("%1 %2/%3").arg(csp).arg(dare).arg(avere);
}

// The number the next registration of a year takes; Regs maps (year, number)
// to a registration.
template <class Regs>
int nextNumber(const Regs &regs, int year)
{
    int last = 0;
    for (const auto &entry : regs)
        if (entry.first.first == year)
            last = std::max(last, entry.first.second);
    return last + 1;
}

// Dare minus Avere of every account in a year, leaving out some causals.
template <class Regs>
std::map<QString, qint64> balancesOf(const Regs &regs, int year, const QList<int> &without = {})
{
    std::map<QString, qint64> out;
    for (const auto &entry : regs)
        if (entry.first.first == year && !without.contains(entry.second.causale))
            for (const Line &l : entry.second.lines)
                out[l.csp] += l.dare - l.avere;
    std::erase_if(out, [](const auto &p) { return p.second == 0; });
    return out;
}

// The income statement's accounts closed on the result (90-1), and the
// result moved to the profit (60-1) or the loss (60-2).
struct Epilogue {
    QList<Line> closing, result; // causals 98 and 95
};

inline Epilogue epilogueLines(const std::map<QString, qint64> &balances, const QStringList &economic)
{
    Epilogue out;
    QList<Line> &closing = out.closing, &result = out.result;
    qint64 r = 0, c = 0;
    for (const auto &[csp, bal] : balances)
        if (economic.contains(csp)) {
            if (bal < 0) {
                closing << Line{csp, -bal, 0};
                r += -bal;
            } else {
                closing << Line{csp, 0, bal};
                c += bal;
            }
        }
    if (r)
        closing << Line{"90-1", 0, r};
    if (c)
        closing << Line{"90-1", c, 0};
    if (r >= c && r - c)
        result << Line{"90-1", r - c, 0} << Line{"60-1", 0, r - c};
    else if (r < c)
        result << Line{"60-2", c - r, 0} << Line{"90-1", 0, c - r};
    return out;
}

// Every balance closed on the closing balance sheet (92-1) and opened on the
// opening one (92-2).
struct Closing {
    QList<Line> closing, opening; // causals 99 and 96
};

inline Closing closingLines(const std::map<QString, qint64> &balances)
{
    Closing out;
    QList<Line> &closing = out.closing, &opening = out.opening;
    qint64 a = 0, l = 0;
    for (const auto &[csp, bal] : balances)
        if (bal > 0) {
            closing << Line{csp, 0, bal};
            opening << Line{csp, bal, 0};
            a += bal;
        }
    if (a) {
        closing << Line{"92-1", a, 0};
        opening << Line{"92-2", 0, a};
    }
    for (const auto &[csp, bal] : balances)
        if (bal < 0) {
            closing << Line{csp, -bal, 0};
            opening << Line{csp, 0, -bal};
            l += -bal;
        }
    if (l) {
        closing << Line{"92-1", 0, l};
        opening << Line{"92-2", l, 0};
    }
    return out;
}

} // namespace yearend
