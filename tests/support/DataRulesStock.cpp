// The articles' stock figures against the documents, counted here with the
// checker's own arithmetic from the stored rows (no routine of the programs).
//
// How a year's stock is counted: the years of the headers (ANNO) in
// ascending order; a year that holds an opening document (one whose causal
// moves the opening stock, GI not 0) starts from nothing, since that
// document restates what the year before closed; a year without one goes on
// from what the years before left. Within a year every "Magazzino" line of
// an article kept in stock moves each figure by its causal's multiplier
// times the line's quantity (or amount, for the value figures). A document
// whose causal is missing moves nothing.

#include "tests/support/DataRules.h"

#include "engine/Database.h"
#include "engine/Statement.h"

#include <QHash>
#include <QMap>

#include <array>
#include <cmath>

namespace testsupport {

namespace stockcount {

// The figures compared: the quantities always, the values where the
// conversion is plain (document and article in euro).
enum Figure { QUANT, ORDINATO, IMPEGNATO, GIACENZA, CARICO, CALTRI, SVENDITA, SALTRI,
              CARICO_VA, SCARICO_VA, VALORE, FigureCount };
const char *const FigureNames[FigureCount] = {"QUANT",  "ORDINATO", "IMPEGNATO", "GIACENZA",   "CARICO", "CALTRI",
                                              "SVENDITA", "SALTRI", "CARICO_VA", "SCARICO_VA", "VALORE"};
constexpr int FirstValue = CARICO_VA;

QString rightTrimmed(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

struct Causal {
    std::array<int, FigureCount> by{};
    bool opensYear = false;
};

struct Article {
    QString code;
    bool kept = false;
    QString currency;
    std::array<double, FigureCount> stored{};
    std::array<double, FigureCount> expected{};
    // A value figure moved by a conversion this checker does not make.
    std::array<bool, FigureCount> unknown{};
};

struct Line {
    QString kind, code;
    double qty = 0, amount = 0;
};

struct Header {
    QString year, causal, currency;
    QList<Line> lines;
};

} // namespace stockcount

QStringList DataRules::stock(engine::Database &db) const
{
    using namespace stockcount;
    QHash<QString, Causal> causals;
    {
        engine::Statement st = db.prepare(
            QStringLiteral("SELECT CODICE, ES, QO, QI, GI, CF, AC, SV, \"AS\", VC, VS, VG FROM CAUSMAG ORDER BY rowid"));
        while (st.next()) {
            const QString code = rightTrimmed(st.textValue(0));
            if (code.isEmpty() || causals.contains(code))
                continue; // the first row of a code is the one looked up
            Causal c;
            for (int f = 0; f < FigureCount; ++f)
                c.by[f] = int(st.intValue(f + 1));
            c.opensYear = c.by[GIACENZA] != 0;
            causals.insert(code, c);
        }
    }

    QList<Article> articles;
    QHash<QString, int> articleAt;
    {
        QStringList fields;
        for (const char *f : FigureNames)
            fields << QStringLiteral("COALESCE(%1, 0)").arg(QLatin1String(f));
        engine::Statement st = db.prepare(
            QStringLiteral("SELECT CODICE, INVENTARIO, VALUTA, %1 FROM Listino ORDER BY CODICE, rowid")
                .arg(fields.join(QLatin1Char(','))));
        while (st.next()) {
            Article a;
            a.code = rightTrimmed(st.textValue(0));
            a.kept = !st.isNull(1) && st.intValue(1) != 0;
            a.currency = st.textValue(2).trimmed();
            for (int f = 0; f < FigureCount; ++f)
                a.stored[f] = st.doubleValue(f + 3);
            if (!articleAt.contains(a.code))
                articleAt.insert(a.code, int(articles.size()));
            articles << a;
        }
    }

    // The documents by year, each in date, internal number and line order.
    QMap<QString, QList<Header>> years;
    {
        engine::Statement st = db.prepare(
            QStringLiteral("SELECT T.NUMERO, T.ANNO, T.COD_CAUS, T.VALUTA, D.LISTINO, D.CODART, D.QTA, D.PREZZO2, "
                           "D.NUMERO IS NULL FROM doct00 T LEFT JOIN docd00 D ON D.NUMERO = T.NUMERO "
                           "ORDER BY T.DATA, T.NUMERO, T.rowid, D.RIGA, D.rowid"));
        double current = std::nan("");
        QString currentYear;
        while (st.next()) {
            const double numero = st.doubleValue(0);
            if (numero != current) {
                current = numero;
                currentYear = st.textValue(1).trimmed();
                years[currentYear] << Header{currentYear, rightTrimmed(st.textValue(2)), st.textValue(3).trimmed(), {}};
            }
            if (st.intValue(8) == 0)
                years[currentYear].last().lines
                    << Line{st.textValue(4), st.textValue(5), st.doubleValue(6), st.doubleValue(7)};
        }
    }

    for (auto y = years.cbegin(); y != years.cend(); ++y) {
        bool opens = false;
        for (const Header &h : y.value())
            opens = opens || causals.value(h.causal).opensYear;
        if (opens)
            for (Article &a : articles) {
                a.expected.fill(0);
                a.unknown.fill(false);
            }
        for (const Header &h : y.value()) {
            const auto causal = causals.constFind(h.causal);
            if (causal == causals.cend())
                continue;
            for (const Line &l : h.lines) {
                if (l.kind.trimmed() != QLatin1String("Magazzino") || l.code.trimmed().isEmpty())
                    continue;
                const auto at = articleAt.constFind(rightTrimmed(l.code));
                if (at == articleAt.cend())
                    continue;
                Article &a = articles[*at];
                if (!a.kept)
                    continue;
                const bool plain = h.currency == QLatin1String("EUR") && a.currency == QLatin1String("EUR");
                const double cents = std::round(l.amount * 100) / 100;
                for (int f = 0; f < FigureCount; ++f) {
                    const int by = causal->by[f];
                    if (f < FirstValue)
                        a.expected[f] += by * l.qty;
                    else if (by != 0 && !plain)
                        a.unknown[f] = true;
                    else
                        a.expected[f] += by * cents;
                }
            }
        }
    }

    QStringList out;
    for (const Article &a : articles) {
        QStringList differ;
        for (int f = 0; f < FigureCount; ++f) {
            if (a.unknown[f])
                continue;
            const double tolerance = f < FirstValue ? 1e-6 : 0.005;
            if (std::abs(a.stored[f] - a.expected[f]) > tolerance)
                differ << QStringLiteral("%1 %2 where the documents count %3")
                              .arg(QLatin1String(FigureNames[f]), QString::number(a.stored[f], 'f', 3),
                                   QString::number(a.expected[f], 'f', 3));
        }
        if (!differ.isEmpty())
            out << QStringLiteral("article %1 stock: %2 (year by year, each year opened by its opening document)")
                       .arg(a.code, differ.join(QStringLiteral(", ")));
    }
    return out;
}

} // namespace testsupport
