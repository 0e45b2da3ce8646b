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

#include <QDate>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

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

// Every article with the figures the documents count, year by year;
// `beforeYear` sees the articles as the years before `year` left them (the
// closing stock of the year before), ahead of that year's count.
QList<Article> count(engine::Database &db,
                     const std::function<void(const QString &year, const QList<Article> &articles)> &beforeYear = {})
{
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
        if (beforeYear)
            beforeYear(y.key(), articles);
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

    return articles;
}

} // namespace stockcount

QStringList DataRules::stock(engine::Database &db) const
{
    using namespace stockcount;
    const QList<Article> articles = count(db);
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

// The openings of the years. An opening (a header whose causal moves the
// opening stock, GI not 0) belongs to the year of its date; a year holds one
// opening, or several only typed by the person as parts of one inventory,
// never beside the one "Azzeramenti" wrote (type "SF"); and that one holds,
// article by article, the closing stock the documents of the years before
// give, counted here year by year.
QStringList DataRules::yearOpenings(engine::Database &db) const
{
    using namespace stockcount;
    struct Opening {
        double numero = 0;
        QString year, type, number;
        QDate date;
    };
    QMap<QString, QList<Opening>> byYear;
    {
        engine::Statement st = db.prepare(QStringLiteral(
            "SELECT T.NUMERO, T.ANNO, T.TIPODOC, T.NUMDOC, T.DATA FROM doct00 T JOIN CAUSMAG C ON C.CODICE = T.COD_CAUS "
            "AND C.rowid = (SELECT MIN(C2.rowid) FROM CAUSMAG C2 WHERE C2.CODICE = C.CODICE) "
            "WHERE COALESCE(C.GI, 0) <> 0 ORDER BY T.ANNO, T.DATA, T.NUMERO"));
        while (st.next()) {
            Opening o{st.doubleValue(0), st.textValue(1).trimmed(), st.textValue(2).trimmed(), st.textValue(3).trimmed(),
                      QDate::fromString(st.textValue(4).left(10), Qt::ISODate)};
            byYear[o.year] << o;
        }
    }
    const auto name = [](const Opening &o) {
        return QStringLiteral("%1 n. %2 del %3").arg(o.type, o.number, o.date.toString(QStringLiteral("dd/MM/yyyy")));
    };
    QStringList out;
    QList<Opening> written;
    for (auto y = byYear.cbegin(); y != byYear.cend(); ++y) {
        QStringList names;
        bool program = false;
        for (const Opening &o : y.value()) {
            if (o.date.isValid() && QString::number(o.date.year()) != o.year)
                out << QStringLiteral("opening %1 filed in %2: an opening belongs to the year of its date")
                           .arg(name(o), o.year);
            names << name(o);
            if (o.type == QLatin1String("SF")) {
                program = true;
                written << o;
            }
        }
        if (names.size() > 1 && program)
            out << QStringLiteral("year %1 holds %2 openings (%3), one of them written by \"Azzeramenti\"")
                       .arg(y.key())
                       .arg(names.size())
                       .arg(names.join(QStringLiteral(", ")));
    }
    if (written.isEmpty())
        return out;

    // The closing stock of the year before each written opening's.
    QHash<QString, QHash<QString, double>> closing;
    QSet<QString> wanted;
    for (const Opening &o : written)
        wanted.insert(o.year);
    QSet<QString> seen;
    const QList<Article> last = count(db, [&](const QString &year, const QList<Article> &articles) {
        for (const QString &w : wanted)
            if (!seen.contains(w) && w <= year) {
                // The first year counted at or after it: the years before it are all in.
                seen.insert(w);
                for (const Article &a : articles)
                    if (a.kept)
                        closing[w][a.code] = a.expected[QUANT];
            }
    });
    for (const QString &w : wanted)
        if (!seen.contains(w))
            for (const Article &a : last)
                if (a.kept)
                    closing[w][a.code] = a.expected[QUANT];
    for (const Opening &o : written) {
        QHash<QString, double> held;
        engine::Statement st = db.prepare(QStringLiteral(
            "SELECT CODART, SUM(QTA) FROM docd00 WHERE NUMERO = ?1 AND TRIM(LISTINO) = 'Magazzino' GROUP BY CODART"));
        st.bind(1, o.numero);
        while (st.next())
            held[rightTrimmed(st.textValue(0))] += st.doubleValue(1);
        const QHash<QString, double> &expected = closing[o.year];
        QStringList codes = held.keys();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            if (!codes.contains(it.key()))
                codes << it.key();
        std::sort(codes.begin(), codes.end());
        QStringList differ;
        for (const QString &c : codes)
            if (std::abs(held.value(c) - expected.value(c)) > 1e-6)
                differ << QStringLiteral("%1 %2 where the documents close at %3")
                              .arg(c, QString::number(held.value(c), 'f', 3), QString::number(expected.value(c), 'f', 3));
        if (!differ.isEmpty())
            out << QStringLiteral("opening %1 written by \"Azzeramenti\": %2 (the closing stock of %3)")
                       .arg(name(o), differ.join(QStringLiteral(", ")),
                            QString::number(o.year.toInt() - 1));
    }
    return out;
}

// Each article's last purchase cost: the unit cost of its purchase line
// (causal with UCA 1 that opens no year) latest by date, internal number
// and line order, whatever year it is filed in, for the article's price
// unit (NPEZZI pieces, 0 counting as one). A cost the person set elsewhere
// (the card, the catalogue, a supplier's list) is theirs: named is a cost a
// document set wrongly, that is 0, or the unit cost of another purchase
// line or of an opening line of that article. Documents and articles in
// euro only (other currencies take a conversion this checker does not make).
QStringList DataRules::purchaseCosts(engine::Database &db) const
{
    using namespace stockcount;
    struct Costs {
        double cost = 0, pieces = 0;
        bool kept = false, euro = false;
        bool bought = false;
        double last = 0;
        QString lastName;
        QList<double> others; // every purchase's and opening's unit cost
    };
    QMap<QString, Costs> articles;
    {
        engine::Statement st = db.prepare(
            QStringLiteral("SELECT CODICE, COALESCE(COSTO, 0), COALESCE(NPEZZI, 0), INVENTARIO, VALUTA FROM Listino "
                           "ORDER BY rowid"));
        while (st.next()) {
            const QString code = rightTrimmed(st.textValue(0));
            if (articles.contains(code))
                continue;
            Costs c;
            c.cost = st.doubleValue(1);
            c.pieces = st.doubleValue(2) > 0 ? st.doubleValue(2) : 1;
            c.kept = !st.isNull(3) && st.intValue(3) != 0;
            c.euro = st.textValue(4).trimmed() == QLatin1String("EUR");
            articles.insert(code, c);
        }
    }
    engine::Statement st = db.prepare(QStringLiteral(
        "SELECT D.CODART, D.QTA, D.PREZZO2, T.VALUTA, COALESCE(C.GI, 0), T.TIPODOC, T.NUMDOC, T.DATA FROM docd00 D "
        "JOIN doct00 T ON T.NUMERO = D.NUMERO JOIN CAUSMAG C ON C.CODICE = T.COD_CAUS "
        "AND C.rowid = (SELECT MIN(C2.rowid) FROM CAUSMAG C2 WHERE C2.CODICE = C.CODICE) "
        "WHERE (COALESCE(C.UCA, 0) = 1 OR COALESCE(C.GI, 0) <> 0) AND TRIM(D.LISTINO) = 'Magazzino' "
        "ORDER BY T.DATA, T.NUMERO, T.rowid, D.RIGA, D.rowid"));
    while (st.next()) {
        const auto it = articles.find(rightTrimmed(st.textValue(0)));
        if (it == articles.end() || !it->kept)
            continue;
        const double qty = st.doubleValue(1);
        const bool euro = it->euro && st.textValue(3).trimmed() == QLatin1String("EUR");
        const double unit = qty != 0 ? st.doubleValue(2) / qty * it->pieces : 0;
        it->others << unit;
        if (st.intValue(4) != 0)
            continue; // an opening sets no cost
        it->bought = euro;
        it->last = unit;
        it->lastName = QStringLiteral("%1 n. %2 del %3")
                           .arg(st.textValue(5).trimmed(), st.textValue(6).trimmed(),
                                QDate::fromString(st.textValue(7).left(10), Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")));
    }
    QStringList out;
    for (auto it = articles.cbegin(); it != articles.cend(); ++it) {
        const Costs &c = it.value();
        if (!c.bought || std::abs(c.cost - c.last) < 0.00005)
            continue;
        const bool setByADocument =
            c.cost == 0 || std::any_of(c.others.cbegin(), c.others.cend(), [&c](double u) { return std::abs(u - c.cost) < 0.00005; });
        if (setByADocument)
            out << QStringLiteral("article %1 cost: COSTO %2 where its last purchase by date (%3) costs %4")
                       .arg(it.key(), QString::number(c.cost, 'f', 4), c.lastName, QString::number(c.last, 'f', 4));
    }
    return out;
}

} // namespace testsupport
