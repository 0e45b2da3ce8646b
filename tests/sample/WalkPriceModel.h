#pragma once

// The walk's model of the prices on the stored documents' lines: for each
// stored line, the price the person typed (or found there when the line
// came in, or accepted when a question named its change). After every step
// each stored line still holds it, unless
// - a question of the step, answered "Sì", named the line's price change
//   ("Riga R: prezzo X → Y"), or one did in an earlier step while the
//   document stayed open (the working copy was repriced, stored later);
// - the person's own hand was on the document's lines meanwhile (the line
//   editor worked at random, keys or text typed in the lines' grid).
// A line is known by its AUTOINC, which the save keeps and never hands out
// again; a line the walk typed on purpose is named by its document and row
// until it is first seen stored. Its own arithmetic: prices compared to the
// tenth of a cent.

#include "engine/Database.h"
#include "engine/Statement.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace walk {

class TypedPriceModel {
public:
    // A price the person typed on purpose on a line of a document: the line
    // holds it from now on.
    void typed(qint64 numero, double riga, const QString &code, double price, const QString &why)
    {
        m_typed[{numero, qRound64(riga * 1000)}] = Line{numero, riga, code.trimmed(), price, why};
    }
    // A purchase the person typed and saved: the article's last purchase
    // cost is its price at the end of the step.
    void purchased(const QString &code, double price, const QString &why) { m_costs[code.trimmed()] = {price, why}; }
    // The person's hand was on the open document's lines in this step.
    void handOn(qint64 numero)
    {
        if (numero >= 0)
            m_hand.insert(numero);
    }
    // The rows a question of the step named and the person accepted.
    static QSet<qint64> namedRows(const QStringList &said)
    {
        static const QRegularExpression row(QStringLiteral("Riga ([0-9.,]+): prezzo "));
        QSet<qint64> rows;
        for (const QString &s : said) {
            if (!s.contains(QStringLiteral("Il ricalcolo cambia il prezzo")) || !s.endsWith(QStringLiteral("-> Sì")))
                continue;
            for (auto it = row.globalMatch(s); it.hasNext();)
                rows.insert(qRound64(it.next().captured(1).replace(u',', u'.').toDouble() * 1000));
        }
        return rows;
    }

    // After a step: the stored lines against the model. `open` is the
    // document open at the end of the step (-1: none). The faults found.
    QStringList afterStep(engine::Database &db, const QStringList &said, qint64 open, const QString &step)
    {
        QStringList faults;
        const QSet<qint64> named = namedRows(said);
        for (qint64 r : named)
            if (open >= 0)
                m_named.insert({open, r});
        std::map<QString, Line> seen;
        engine::Statement q = db.prepare(
            QStringLiteral("SELECT AUTOINC, NUMERO, RIGA, CODART, PREZZO FROM docd00 ORDER BY NUMERO, RIGA"));
        while (q.next()) {
            Line l{q.intValue(1), q.doubleValue(2), q.textValue(3).trimmed(), q.doubleValue(4), QString()};
            const qint64 autoinc = q.intValue(0);
            const QString key = autoinc > 0 ? QStringLiteral("A%1").arg(autoinc)
                                            : QStringLiteral("N%1/%2").arg(l.numero).arg(l.riga);
            const qint64 row = qRound64(l.riga * 1000);
            auto typedIt = m_typed.find({l.numero, row});
            const Line *expected = nullptr;
            if (typedIt != m_typed.end() && typedIt->second.code == l.code)
                expected = &typedIt->second;
            else if (auto it = m_lines.find(key); it != m_lines.end() && it->second.numero == l.numero
                                                  && it->second.code == l.code)
                expected = &it->second;
            if (!expected) {
                l.why = QStringLiteral("found stored after %1").arg(step);
            } else if (std::fabs(expected->price - l.price) < 0.0005) {
                l.why = expected->why;
            } else if (named.contains(row) || m_named.contains({l.numero, row}) || m_hand.contains(l.numero)) {
                l.why = QStringLiteral("changed with the person's word after %1").arg(step);
            } else {
                faults << QStringLiteral("typed prices: line %1 of document %2 (%3) at %4 (%5) is now %6 after %7, "
                                         "and no question named it")
                              .arg(l.riga)
                              .arg(l.numero)
                              .arg(l.code)
                              .arg(expected->price)
                              .arg(expected->why)
                              .arg(l.price)
                              .arg(step);
                l.why = QStringLiteral("changed unnamed after %1").arg(step);
            }
            if (typedIt != m_typed.end())
                m_typed.erase(typedIt);
            seen.emplace(key, l);
        }
        m_lines = std::move(seen);
        m_typed.clear();
        for (const auto &[code, cost] : std::exchange(m_costs, {})) {
            const QVariant stored = db.scalar(QStringLiteral("SELECT COSTO FROM Listino WHERE CODICE = ?1"), {code});
            if (stored.isValid() && std::fabs(stored.toDouble() - cost.first) >= 0.0005)
                faults << QStringLiteral("typed prices: the last purchase cost of %1 is %2 after %3, where the person "
                                         "typed %4 (%5)")
                              .arg(code)
                              .arg(stored.toDouble())
                              .arg(step)
                              .arg(cost.first)
                              .arg(cost.second);
        }
        // A working copy left: what was named or handled on it is gone.
        for (auto it = m_named.begin(); it != m_named.end();)
            it = it->first == open ? std::next(it) : m_named.erase(it);
        for (auto it = m_hand.begin(); it != m_hand.end();)
            it = *it == open ? std::next(it) : m_hand.erase(it);
        return faults;
    }
    size_t size() const { return m_lines.size(); }

private:
    struct Line {
        qint64 numero;
        double riga;
        QString code;
        double price;
        QString why;
    };
    std::map<QString, Line> m_lines;
    std::map<std::pair<qint64, qint64>, Line> m_typed;
    std::set<std::pair<qint64, qint64>> m_named;
    std::map<QString, std::pair<double, QString>> m_costs;
    QSet<qint64> m_hand;
};

} // namespace walk
