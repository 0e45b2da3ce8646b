/*
 * Rebuilds the warehouse figures of the article table from the stored documents and keeps the
 * documents that open a year consistent with them. CountStock zeroes the figures and replays every
 * header through a Stock object, starting from the latest year that has an opening and stopping at
 * an optional upper year. It then sets each article's COSTO from its last purchase line with
 * SetPurchaseCosts. The opening helpers find headers whose causal has a nonzero GI, decide whether
 * another one may be saved, and write an opening's lines from the article quantities.
 * StockMoveAcrossYears wraps a document's save or delete: before reads its old lines, and after
 * rewrites, reports or leaves later openings, then recounts.
 */
#include "core/StockCount.h"

#include "core/ArticleCost.h"
#include "engine/Counters.h"
#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/WriteRules.h"
#include "platform/UserInteraction.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

QString table(engine::Database &db, const char *name)
{
    return db.qualifiedName(db.table(QString::fromLatin1(name)));
}

// The headers whose causal opens their year.
QString openingHeaders(engine::Database &db)
{
    // Joins each header to the first causal row with its code, as FindCausal reads it, so a
    // repeated code is judged by its first row. OpeningsOf reads the columns ANNO, TIPODOC,
    // NUMDOC, DATA and NUMERO by index.
    return QStringLiteral("SELECT T.ANNO, T.TIPODOC, T.NUMDOC, T.DATA, T.NUMERO FROM %1 T JOIN %2 C ON C.CODICE = T.COD_CAUS "
                          "WHERE COALESCE(C.GI, 0) <> 0 AND C.rowid = (SELECT MIN(C2.rowid) FROM %2 C2 "
                          "WHERE C2.CODICE = T.COD_CAUS)")
        .arg(table(db, "doct00.DBF"), table(db, "CAUSMAG.DBF"));
}

} // namespace

std::optional<QString> OpeningDocumentOf(engine::Database &db, const QString &year)
{
    // The first opening in date, document number and internal number order; no value when the year
    // has none.
    const QList<YearOpening> openings = OpeningsOf(db, year);
    if (openings.isEmpty())
        return std::nullopt;
    return openings.first().name;
}

QString FirstCountedYear(engine::Database &db, const QString &upToYear)
{
    // Gives the latest year that has an opening, no later than upToYear when it is given. It is
    // empty when no opening exists, and the count then reads every year.
    const QString limit = upToYear.isEmpty() ? QString() : QStringLiteral("WHERE ANNO <= ?1");
    engine::Statement st =
        db.prepare(QStringLiteral("SELECT MAX(ANNO) FROM (%1) %2").arg(openingHeaders(db), limit));
    if (!upToYear.isEmpty())
        st.bind(1, upToYear);
    return st.next() && !st.isNull(0) ? st.textValue(0) : QString();
}

bool YearCarriesStockOver(engine::Database &db, const QString &year)
{
    // True only for a year without an opening that has headers in earlier years, whose stock
    // therefore runs on from them.
    if (OpeningDocumentOf(db, year))
        return false;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ANNO < ?1").arg(table(db, "doct00.DBF")), {year})
               .toInt()
        > 0;
}

QString StockCarryOverNotice(const QString &year)
{
    // The previous year padded to four digits: 2024 gives 2023.
    const QString before = QString::number(year.toInt() - 1).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("L'anno %1 non ha ancora un documento di apertura del magazzino: le sue esistenze "
                          "proseguono da quelle degli anni precedenti.\n"
                          "Per riportare una volta sola le esistenze di fine %2 rispondere No ed eseguire "
                          "\"Azzeramenti\" (menu Magazzino) con anno contabile %2, oppure registrare nell'anno %1 "
                          "un documento \"Giacenza iniziale\" datato 01/01/%1.")
        .arg(year, before);
}

void ZeroStockFigures(engine::Database &db)
{
    QStringList sets;
    // COSTO is left out, so articles without purchase lines keep their last cost after a recount.
    // Every row of the article table is changed.
    for (const char *f : StockFigureFields)
        if (qstrcmp(f, "COSTO") != 0)
            sets << QString::fromLatin1(f) + QStringLiteral(" = 0");
    db.exec(QStringLiteral("UPDATE %1 SET %2").arg(table(db, "Listino.dbf"), sets.join(QStringLiteral(", "))));
}

void CountStockAfterMoving(engine::Database &db, Stock::ConvertAmountFn convertAmount,
                           platform::IUserInteraction *warnings, bool noWarning)
{
    StockCountRun run;
    run.convertAmount = std::move(convertAmount);
    run.warnings = warnings;
    run.noWarning = noWarning;
    // No year limit: the count starts from the latest opening of any year.
    CountStock(db, {}, run);
}

void CountStock(engine::Database &db, const QString &upToYear, const StockCountRun &run)
{
    // Progress callbacks are optional and are called only when set.
    const auto step = [&run](const char *name) {
        if (run.step)
            run.step(name);
    };
    ZeroStockFigures(db);
    step("zero");

    const QString first = FirstCountedYear(db, upToYear);
    QStringList where;
    // Numbered parameters keep ?2 for the upper year even when ?1 is absent, so each bind below
    // matches its own clause.
    if (!first.isEmpty())
        where << QStringLiteral("T.ANNO >= ?1");
    if (!upToYear.isEmpty())
        where << QStringLiteral("T.ANNO <= ?2");
    const QString filter = where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    const QString headers = table(db, "doct00.DBF");
    // Uses the same filter as the read, so started receives the number of step("document") calls
    // that follow.
    if (run.started) {
        engine::Statement count = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 T %2").arg(headers, filter));
        if (!first.isEmpty())
            count.bind(1, first);
        if (!upToYear.isEmpty())
            count.bind(2, upToYear);
        run.started(count.next() ? int(count.intValue(0)) : 0);
    }

    Stock stock(db, run.convertAmount, run.warnings);
    stock.SetNoWarning(run.noWarning);
    // The costs follow the purchases by date once the quantities are counted.
    stock.SetCostsLeft(true);
    // Lookups are cached by code, unknown codes included as no value, so each causal is read once
    // per count.
    QHash<QString, std::optional<StockCausal>> causals;
    // Every header in date, internal number and line order, each with its lines.
    engine::Statement read = db.prepare(
        QStringLiteral("SELECT T.rowid, T.DATA, T.VALUTA, T.COD_CAUS, D.LISTINO, D.CODART, D.QTA, D.PREZZO2 "
                       "FROM %1 T LEFT JOIN %2 D ON D.NUMERO = T.NUMERO %3 "
                       "ORDER BY T.DATA, T.NUMERO, T.rowid, D.RIGA, D.rowid")
            .arg(headers, table(db, "docd00.DBF"), filter));
    if (!first.isEmpty())
        read.bind(1, first);
    if (!upToYear.isEmpty())
        read.bind(2, upToYear);
    // The LEFT JOIN gives a header without lines one row with null line fields, so it still
    // advances progress. The rows of one header arrive together because T.rowid is in the
    // ordering.
    qint64 current = -1;
    bool moves = false;
    QDate date;
    while (read.next()) {
        const qint64 header = read.intValue(0);
        // A new header reports the previous one as done, then reads its date, causal and currency
        // once for all of its lines.
        if (header != current) {
            if (current != -1)
                step("document");
            current = header;
            date = engine::WriteRules::parseIsoDate(read.textValue(1));
            const QString code = read.textValue(3);
            auto found = causals.find(code);
            if (found == causals.end())
                found = causals.insert(code, Stock::FindCausal(db, code));
            // A document whose causal is unknown moves no stock.
            moves = found->has_value();
            if (moves) {
                stock.SetCausal(**found);
                stock.SetDocumentCurrency(read.textValue(2));
            }
        }
        // Every line is applied with sign +1; a null LISTINO marks the row of a header without
        // lines.
        if (moves && !read.isNull(4))
            stock.UpdateStock(+1, read.textValue(4), date, read.doubleValue(7), read.doubleValue(6), read.textValue(5));
    }
    // The last header gets its step after the loop.
    if (current != -1)
        step("document");
    // Costs are set last, from purchases up to the same year, because the replay left COSTO alone.
    SetPurchaseCosts(db, run.convertAmount, {}, upToYear);
}

// ---- costs -------------------------------------------------------------------------------

void SetPurchaseCosts(engine::Database &db, const Stock::ConvertAmountFn &convertAmount, const QStringList &codes,
                      const QString &upToYear)
{
    const QString articles = table(db, "Listino.dbf");
    // Purchase lines (a causal that sets the last cost and opens no year) of
    // articles kept in stock, each article's first row as the stock routine
    // finds it, in date, internal number and line order.
    QStringList where{QStringLiteral("COALESCE(C.UCA, 0) = 1"), QStringLiteral("COALESCE(C.GI, 0) = 0"),
                      QStringLiteral("TRIM(D.LISTINO) = 'Magazzino'"), QStringLiteral("COALESCE(L.INVENTARIO, 0) <> 0")};
    // Parameters are numbered by their position in binds, so the optional year and code clauses
    // never leave a gap.
    QVariantList binds;
    if (!upToYear.isEmpty()) {
        binds << upToYear;
        where << QStringLiteral("T.ANNO <= ?%1").arg(binds.size());
    }
    if (!codes.isEmpty()) {
        const engine::FieldDef *code = db.table(QStringLiteral("Listino.dbf")).field(QStringLiteral("CODICE"));
        QStringList marks;
        for (const QString &c : codes) {
            // Codes are converted as the article table stores them, as in findArticle.
            binds << (code ? engine::WriteRules::toStorage(*code, c) : QVariant(c));
            marks << QStringLiteral("?%1").arg(binds.size());
        }
        where << QStringLiteral("L.CODICE IN (%1)").arg(marks.join(QLatin1Char(',')));
    }
    // Causal and article are joined through their first row with the code, as the stock routine
    // reads them. Ordering by article rowid first keeps each article's lines together, in date
    // order.
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT L.rowid, L.VALUTA, L.NPEZZI, L.COSTO, T.VALUTA, D.QTA, D.PREZZO2 "
                       "FROM %1 D JOIN %2 T ON T.NUMERO = D.NUMERO "
                       "JOIN %3 C ON C.CODICE = T.COD_CAUS AND C.rowid = (SELECT MIN(C2.rowid) FROM %3 C2 "
                       "WHERE C2.CODICE = C.CODICE) "
                       "JOIN %4 L ON L.CODICE = D.CODART AND L.rowid = (SELECT MIN(L2.rowid) FROM %4 L2 "
                       "WHERE L2.CODICE = L.CODICE) "
                       "WHERE %5 ORDER BY L.rowid, T.DATA, T.NUMERO, T.rowid, D.RIGA, D.rowid")
            .arg(table(db, "docd00.DBF"), table(db, "doct00.DBF"), table(db, "CAUSMAG.DBF"), articles,
                 where.join(QStringLiteral(" AND "))));
    for (int i = 0; i < binds.size(); ++i)
        st.bind(i + 1, binds[i]);
    // The latest purchase line of one article, with both currencies, NPEZZI and the COSTO already
    // stored.
    struct Last {
        qint64 rowid = -1;
        QString articleCurrency, documentCurrency;
        double pieces = 0, stored = 0, qty = 0, amount = 0;
    };
    std::vector<Last> last;
    while (st.next()) {
        const qint64 rowid = st.intValue(0);
        // A new article starts an entry, and each later row overwrites it, so the entry ends as
        // the last purchase by date. Example: lines dated 10 March and 2 May leave the May line.
        if (last.empty() || last.back().rowid != rowid)
            last.push_back({});
        last.back() = {rowid, st.textValue(1), st.textValue(4), st.doubleValue(2), st.doubleValue(3),
                       st.doubleValue(5), st.doubleValue(6)};
    }
    engine::RowWriter writer(db, db.table(QStringLiteral("Listino.dbf")), {QStringLiteral("COSTO")});
    // Articles with no purchase line in the range are never written.
    for (const Last &l : last) {
        // As the stock routine sets it: the line's cost of one piece, for the article's price unit.
        double cost = 0;
        // A zero quantity gives a cost of 0, as in UpdateStock.
        if (l.qty != 0) {
            const double v = convertAmount
                                 ? convertAmount(l.documentCurrency, l.articleCurrency, l.amount, QStringLiteral("V"), 1)
                                 : l.amount;
            cost = ArticleCost(v / l.qty, l.pieces);
        }
        // The write is skipped when the stored cost already matches within 1e-9.
        if (std::abs(cost - l.stored) < 1e-9)
            continue;
        writer.set(0, cost);
        writer.update(l.rowid);
    }
}

// ---- openings ----------------------------------------------------------------------------

namespace {

QString yearBefore(const QString &year)
{
    return QString::number(year.trimmed().toInt() - 1).rightJustified(4, QLatin1Char('0'));
}

QString quantityText(double q)
{
    // Formats in Italian with three decimals, then cuts trailing zeros and a bare comma: 2.5 gives
    // "2,5" and 3 gives "3".
    QString t = QLocale(QLocale::Italian, QLocale::Italy).toString(q, 'f', 3);
    while (t.contains(QLatin1Char(',')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char(','))))
        t.chop(1);
    return t;
}

// What a document's lines hold, article by article (codes trimmed).
QHash<QString, double> lineQuantities(engine::Database &db, qint64 numero)
{
    // Repeated codes are summed, so an article on two lines of 3 and 2 reads as 5.
    QHash<QString, double> out;
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT CODART, QTA FROM %1 WHERE NUMERO = ?1").arg(table(db, "docd00.DBF")));
    st.bind(1, double(numero));
    while (st.next())
        out[st.textValue(0).trimmed()] += st.doubleValue(1);
    return out;
}

// "PRESA16 da 115 a 111, LED18 da 0 a 3": the articles whose figure differs.
QStringList changes(const QHash<QString, double> &from, const QHash<QString, double> &to)
{
    // Codes from either side are compared; a code missing from one side counts as 0 there.
    QStringList codes = from.keys();
    for (auto it = to.cbegin(); it != to.cend(); ++it)
        if (!codes.contains(it.key()))
            codes << it.key();
    std::sort(codes.begin(), codes.end());
    QStringList out;
    for (const QString &c : codes)
        if (std::abs(from.value(c) - to.value(c)) > 1e-9)
            out << QStringLiteral("%1 da %2 a %3").arg(c, quantityText(from.value(c)), quantityText(to.value(c)));
    return out;
}

} // namespace

bool OpensYear(const std::optional<StockCausal> &causal)
{
    // A year opens only under a known causal whose GI multiplier is nonzero.
    return causal && causal->GI != 0;
}

QList<YearOpening> OpeningsOf(engine::Database &db, const QString &year)
{
    // Ordered like OpeningDocumentOf, so the first entry is the one that function names.
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT * FROM (%1) WHERE ANNO = ?1 ORDER BY DATA, NUMDOC, NUMERO").arg(openingHeaders(db)));
    st.bind(1, year);
    QList<YearOpening> out;
    while (st.next()) {
        const QDate date = engine::WriteRules::parseIsoDate(st.textValue(3));
        YearOpening o;
        o.numero = qint64(st.doubleValue(4));
        o.year = st.textValue(0).trimmed();
        o.name = QStringLiteral("%1 n. %2 del %3")
                     .arg(st.textValue(1).trimmed(), st.textValue(2).trimmed(),
                          date.toString(QStringLiteral("dd/MM/yyyy")));
        // Written means TIPODOC equals ClosingDocumentType. after() rewrites a later year only
        // when every one of its openings is written.
        o.written = st.textValue(1).trimmed() == ClosingDocumentType;
        out << o;
    }
    return out;
}

QStringList OpenedYearsAfter(engine::Database &db, const QString &year)
{
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT DISTINCT ANNO FROM (%1) WHERE ANNO > ?1 ORDER BY ANNO").arg(openingHeaders(db)));
    st.bind(1, year);
    QStringList out;
    while (st.next())
        out << st.textValue(0);
    return out;
}

// No value lets the document be saved. A message refuses it, and an empty string refuses it with
// nothing more to show.
std::optional<QString> OpeningRefusal(engine::Database &db, platform::IUserInteraction *ui, qint64 numero,
                                      const QString &year, const QDate &date, const QString &causalCode)
{
    // A document whose causal does not open a year is never refused.
    if (!OpensYear(Stock::FindCausal(db, causalCode.trimmed())))
        return std::nullopt;
    bool numeric = false;
    const int y = year.trimmed().toInt(&numeric);
    // A non-numeric working year skips the date check. Example: a document dated 15/01/2025 in
    // working year 2024 is refused.
    if (numeric && date.isValid() && date.year() != y)
        return QStringLiteral("Il documento di apertura del magazzino è datato %1 e apre l'anno %2, non l'anno di "
                              "lavoro %3.\rPer registrarlo scegliere prima l'anno %2 in \"Gestione anno contabile\", "
                              "oppure datarlo nel %3.")
            .arg(date.toString(QStringLiteral("dd/MM/yyyy")), QString::number(date.year()), QString::number(y));
    // The document itself is removed by internal number, so saving an opening again does not
    // conflict with its own header.
    QList<YearOpening> others = OpeningsOf(db, year.trimmed());
    others.erase(std::remove_if(others.begin(), others.end(), [numero](const YearOpening &o) { return o.numero == numero; }),
                 others.end());
    if (others.isEmpty())
        return std::nullopt;
    QStringList names;
    for (const YearOpening &o : others) {
        // An opening written by "Azzeramenti" refuses any other before the user is asked.
        if (o.written)
            return QStringLiteral("L'anno %1 ha già il documento di apertura del magazzino %2, scritto da "
                                  "\"Azzeramenti\" con le esistenze di fine %3.\rUn anno ha un solo documento di "
                                  "apertura: per registrare al suo posto un inventario cancellare prima quel documento.")
                .arg(year.trimmed(), o.name, yearBefore(year));
        names << o.name;
    }
    const QString opened = QStringLiteral("L'anno %1 ha già il documento di apertura del magazzino %2.")
                               .arg(year.trimmed(), names.join(QStringLiteral(", ")));
    // With no interface to ask, an existing opening refuses the document with the message.
    if (!ui)
        return opened;
    if (ui->askYesNo(opened + QStringLiteral("\rQuesto documento si aggiunge a quello, come parte di un inventario "
                                             "registrato in più documenti?\r(Rispondendo No il documento non viene "
                                             "registrato.)")))
        return std::nullopt;
    // The user answered No: refused, and the question has already shown the reason.
    return QString();
}

void WriteOpeningLines(engine::Database &db, qint64 numero, const Stock::ConvertAmountFn &convertPrice,
                       platform::IUserInteraction *warnings, const std::function<void(int)> &started,
                       const std::function<void()> &written)
{
    // Reads every article with a nonzero QUANT, negative ones included, in code order; the
    // quantities are whatever the last count left in the article table.
    engine::Statement read = db.prepare(
        QStringLiteral("SELECT CODICE, DESCRIZION, UM, QUANT, NPEZZI, COSTO, VALUTA, IVA FROM %1 "
                       "WHERE QUANT <> 0 ORDER BY CODICE, rowid")
            .arg(table(db, "Listino.dbf")));
    struct Row {
        QString code, description, um, iva, currency;
        double qty, pieces, cost;
    };
    // Rows are collected first so that started gets the line count before any insert.
    std::vector<Row> rows;
    while (read.next())
        rows.push_back({read.textValue(0), read.textValue(1), read.textValue(2), read.textValue(7),
                        read.textValue(6), read.doubleValue(3), read.doubleValue(4), read.doubleValue(5)});
    if (started)
        started(int(rows.size()));
    const QString lines = QStringLiteral("docd00.DBF");
    engine::Counters counters(db, warnings);
    // One counter request covers all the lines, and each line then takes the next value from the
    // one returned. With no rows, the counter is not touched.
    qint64 autoinc = rows.empty() ? 0 : counters.next(lines, QStringLiteral("AUTOINC"), int(rows.size()), 1);
    engine::RowWriter line(db, db.table(lines),
                           {"AUTOINC", "NUMERO", "RIGA", "LISTINO", "CODART", "CODARTF", "CODFORN", "DESCRIZION", "UM",
                            "QTA", "NPEZZI", "PREZZO", "PREZZO1", "RICEXT", "SCOEXT", "SCONTO1", "RICARICO", "IVA",
                            "PREZZO2", "FIX", "IMP"});
    int riga = 0;
    for (const Row &r : rows) {
        // Lines are numbered 10, 20, 30 and so on, in code order.
        riga += 10;
        // The cost is converted from the article's currency to EUR.
        const double price = convertPrice ? convertPrice(r.currency, QStringLiteral("EUR"), r.cost, QStringLiteral("V"), 1)
                                          : r.cost;
        // The line is priced at the cost of the article's price unit; its
        // amount is what its pieces cost (0 pieces count as one).
        const double pieces = PriceUnitPieces(r.pieces);
        // Values follow the writer's 21 fields in order. The code fills CODART, CODARTF and
        // CODFORN, the price fills both PREZZO and PREZZO1, and PREZZO2 is the quantity times
        // PieceCost.
        const QVariantList v = {autoinc++, double(numero), riga, "Magazzino", r.code, r.code, r.code,
                                r.description, r.um, r.qty, pieces, price, price, 0, 0, 0, 0, r.iva,
                                r.qty * PieceCost(price, pieces), false, false};
        for (int i = 0; i < v.size(); ++i)
            line.set(i, v[i]);
        line.insert();
        if (written)
            written();
    }
}

StockMoveAcrossYears::StockMoveAcrossYears(engine::Database &db, Stock::ConvertAmountFn convertAmount,
                                           Stock::ConvertAmountFn convertPrice, platform::IUserInteraction *warnings,
                                           bool noWarning)
    : m_db(db), m_convertAmount(std::move(convertAmount)), m_convertPrice(std::move(convertPrice)),
      m_warnings(warnings), m_noWarning(noWarning)
{
}

// Collects the codes of a document's Magazzino lines. For articles kept in stock under a known
// causal, it also records the quantity each moves (ES × QTA, summed per code). Example: ES = -1
// with lines of 2 and 3 gives -5.
StockMoveAcrossYears::Side StockMoveAcrossYears::read(qint64 numero, const QString &year,
                                                      const std::optional<StockCausal> &causal) const
{
    Side s;
    s.present = true;
    s.year = year.trimmed();
    s.opens = OpensYear(causal);
    engine::Statement st = m_db.prepare(
        QStringLiteral("SELECT D.LISTINO, D.CODART, D.QTA, L.INVENTARIO FROM %1 D LEFT JOIN %2 L ON L.CODICE = D.CODART "
                       "AND L.rowid = (SELECT MIN(L2.rowid) FROM %2 L2 WHERE L2.CODICE = L.CODICE) WHERE D.NUMERO = ?1")
            .arg(table(m_db, "docd00.DBF"), table(m_db, "Listino.dbf")));
    st.bind(1, double(numero));
    while (st.next()) {
        const QString code = st.textValue(1).trimmed();
        if (st.textValue(0).trimmed() != QLatin1String("Magazzino") || code.isEmpty())
            continue;
        if (!s.codes.contains(code))
            s.codes << code;
        // A line of an unknown article, or of one not kept in stock, is listed in codes but moves
        // nothing.
        if (causal && !st.isNull(3) && st.intValue(3) != 0)
            s.moves[code] += causal->ES * st.doubleValue(2);
    }
    return s;
}

void StockMoveAcrossYears::before(qint64 numero, const QString &year, const std::optional<StockCausal> &causal)
{
    // Must run before the document is changed, since after() compares against this side.
    m_before = read(numero, year, causal);
}

QString StockMoveAcrossYears::after(qint64 numero, const QString &year, const std::optional<StockCausal> &causal)
{
    // A negative internal number means the document no longer exists, so its new side is empty.
    const Side now = numero >= 0 ? read(numero, year, causal) : Side{};
    QString from;
    // The earliest year of the two sides; later openings are searched only after it.
    for (const Side *s : {static_cast<const Side *>(&m_before), &now})
        if (s->present && !s->year.isEmpty() && (from.isEmpty() || s->year < from))
            from = s->year;
    QStringList codes = m_before.codes;
    for (const QString &c : now.codes)
        if (!codes.contains(c))
            codes << c;
    const QStringList later = from.isEmpty() ? QStringList() : OpenedYearsAfter(m_db, from);
    // No recount is needed here. Only the touched articles' costs are set again, and the saved
    // side is cleared.
    if (!m_before.opens && !now.opens && later.isEmpty()) {
        // The lines moved the figures; the costs go by date.
        if (!codes.isEmpty())
            SetPurchaseCosts(m_db, m_convertAmount, codes);
        m_before = {};
        return {};
    }

    QStringList told;
    for (const QString &year : later) {
        const QList<YearOpening> openings = OpeningsOf(m_db, year);
        // True only when every opening of the year was written by the program; a single typed
        // opening keeps the whole year as it is.
        const bool written = std::all_of(openings.cbegin(), openings.cend(), [](const YearOpening &o) { return o.written; });
        if (written) {
            // The program's own count follows the documents of the years it closes.
            const YearOpening &opening = openings.first();
            StockCountRun run;
            run.convertAmount = m_convertAmount;
            run.warnings = m_warnings;
            run.noWarning = m_noWarning;
            // Counting up to the year before leaves QUANT at that year's closing stock, which
            // WriteOpeningLines reads. The old lines are kept in was so the difference can be
            // reported.
            CountStock(m_db, yearBefore(year), run);
            const QHash<QString, double> was = lineQuantities(m_db, opening.numero);
            // The old lines are deleted before the new ones are written; the header and its
            // internal number stay.
            m_db.exec(QStringLiteral("DELETE FROM %1 WHERE NUMERO = ?1").arg(table(m_db, "docd00.DBF")),
                      {double(opening.numero)});
            WriteOpeningLines(m_db, opening.numero, m_convertPrice, m_warnings);
            const QStringList changed = changes(was, lineQuantities(m_db, opening.numero));
            if (!changed.isEmpty())
                told << QStringLiteral("Il documento di apertura del magazzino %1 è stato scritto di nuovo con le "
                                       "esistenze di fine %2: %3.")
                            .arg(opening.name, yearBefore(year), changed.join(QStringLiteral(", ")));
            // A rewritten year does not stop the walk, so the next later opening is handled too.
            continue;
        }
        // A count of the shelves typed by hand stays: what the document changes stops there.
        QHash<QString, double> moved;
        // Only sides dated before the opening year change its starting stock; the new side adds
        // and the old side subtracts. Example: a sale of 3 moved from 2023 to 2025, against a 2024
        // opening, gives +3.
        for (auto it = now.moves.cbegin(); now.year < year && it != now.moves.cend(); ++it)
            moved[it.key()] += it.value();
        for (auto it = m_before.moves.cbegin(); m_before.year < year && it != m_before.moves.cend(); ++it)
            moved[it.key()] -= it.value();
        QStringList by;
        QStringList keys = moved.keys();
        std::sort(keys.begin(), keys.end());
        for (const QString &c : keys)
            if (std::abs(moved.value(c)) > 1e-9)
                by << QStringLiteral("%1 %2%3").arg(c, moved.value(c) > 0 ? QStringLiteral("+") : QString(),
                                                    quantityText(moved.value(c)));
        if (!by.isEmpty()) {
            QStringList names;
            for (const YearOpening &o : openings)
                names << o.name;
            told << QStringLiteral("L'anno %1 parte dall'inventario del documento di apertura del magazzino %2, che "
                                   "resta com'è: questo documento ne avrebbe cambiato le esistenze di fine %3 di %4.")
                        .arg(year, names.join(QStringLiteral(", ")), yearBefore(year), by.join(QStringLiteral(", ")));
        }
        // The first typed opening ends the walk; later years start from it.
        break;
    }
    // The partial counts above left the figures at earlier years, so a full recount sets them for
    // the current state.
    CountStockAfterMoving(m_db, m_convertAmount, m_warnings, m_noWarning);
    m_before = {};
    // Messages are joined with carriage returns; the result is empty when nothing needs telling.
    return told.join(QLatin1Char('\r'));
}

} // namespace core
