#include "core/StockCount.h"

#include "engine/Database.h"
#include "engine/Statement.h"
#include "engine/WriteRules.h"

#include <QHash>
#include <QStringList>

namespace core {

namespace {

QString table(engine::Database &db, const char *name)
{
    return db.qualifiedName(db.table(QString::fromLatin1(name)));
}

// The headers whose causal opens their year.
QString openingHeaders(engine::Database &db)
{
    return QStringLiteral("SELECT T.ANNO, T.TIPODOC, T.NUMDOC, T.DATA FROM %1 T JOIN %2 C ON C.CODICE = T.COD_CAUS "
                          "WHERE COALESCE(C.GI, 0) <> 0 AND C.rowid = (SELECT MIN(C2.rowid) FROM %2 C2 "
                          "WHERE C2.CODICE = T.COD_CAUS)")
        .arg(table(db, "doct00.DBF"), table(db, "CAUSMAG.DBF"));
}

} // namespace

std::optional<QString> OpeningDocumentOf(engine::Database &db, const QString &year)
{
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT * FROM (%1) WHERE ANNO = ?1 ORDER BY DATA, NUMDOC LIMIT 1").arg(openingHeaders(db)));
    st.bind(1, year);
    if (!st.next())
        return std::nullopt;
    const QDate date = engine::WriteRules::parseIsoDate(st.textValue(3));
    return QStringLiteral("%1 n. %2 del %3")
        .arg(st.textValue(1).trimmed(), st.textValue(2).trimmed(), date.toString(QStringLiteral("dd/MM/yyyy")));
}

QString FirstCountedYear(engine::Database &db, const QString &upToYear)
{
    const QString limit = upToYear.isEmpty() ? QString() : QStringLiteral("WHERE ANNO <= ?1");
    engine::Statement st =
        db.prepare(QStringLiteral("SELECT MAX(ANNO) FROM (%1) %2").arg(openingHeaders(db), limit));
    if (!upToYear.isEmpty())
        st.bind(1, upToYear);
    return st.next() && !st.isNull(0) ? st.textValue(0) : QString();
}

bool YearCarriesStockOver(engine::Database &db, const QString &year)
{
    if (OpeningDocumentOf(db, year))
        return false;
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ANNO < ?1").arg(table(db, "doct00.DBF")), {year})
               .toInt()
        > 0;
}

QString StockCarryOverNotice(const QString &year)
{
    const QString before = QString::number(year.toInt() - 1).rightJustified(4, QLatin1Char('0'));
    return QStringLiteral("L'anno %1 non ha ancora un documento di apertura del magazzino: le sue esistenze "
                          "proseguono da quelle degli anni precedenti.\n"
                          "Per riportare una volta sola le esistenze di fine %2 rispondere No ed eseguire "
                          "\"Azzeramenti\" (menu Magazzino) con anno contabile %2, oppure registrare nell'anno %1 "
                          "un documento \"Giacenza iniziale\" datato 01/01/%1.")
        .arg(year, before);
}

bool MovingNeedsACount(engine::Database &db, const QString &year, const std::optional<StockCausal> &causal)
{
    if (causal && causal->GI != 0)
        return true;
    // A later year opened: read through the year index, so a save stays quick.
    QStringList codes;
    {
        engine::Statement st = db.prepare(QStringLiteral("SELECT CODICE FROM %1 C WHERE COALESCE(C.GI, 0) <> 0 AND "
                                                         "C.rowid = (SELECT MIN(C2.rowid) FROM %1 C2 WHERE C2.CODICE = C.CODICE)")
                                              .arg(table(db, "CAUSMAG.DBF")));
        while (st.next())
            codes << st.textValue(0);
    }
    if (codes.isEmpty())
        return false;
    QStringList marks;
    for (int i = 0; i < codes.size(); ++i)
        marks << QStringLiteral("?%1").arg(i + 2);
    engine::Statement later = db.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE ANNO > ?1 AND COD_CAUS IN (%2) LIMIT 1")
                                             .arg(table(db, "doct00.DBF"), marks.join(QLatin1Char(','))));
    later.bind(1, year);
    for (int i = 0; i < codes.size(); ++i)
        later.bind(i + 2, codes[i]);
    return later.next();
}

void ZeroStockFigures(engine::Database &db, bool keepCosts)
{
    QStringList sets;
    for (const char *f : StockFigureFields)
        if (!keepCosts || qstrcmp(f, "COSTO") != 0)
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
    run.keepCosts = true;
    CountStock(db, {}, run);
}

void CountStock(engine::Database &db, const QString &upToYear, const StockCountRun &run)
{
    const auto step = [&run](const char *name) {
        if (run.step)
            run.step(name);
    };
    ZeroStockFigures(db, run.keepCosts);
    step("zero");

    const QString first = FirstCountedYear(db, upToYear);
    QStringList where;
    if (!first.isEmpty())
        where << QStringLiteral("T.ANNO >= ?1");
    if (!upToYear.isEmpty())
        where << QStringLiteral("T.ANNO <= ?2");
    const QString filter = where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    const QString headers = table(db, "doct00.DBF");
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
    qint64 current = -1;
    bool moves = false;
    QDate date;
    while (read.next()) {
        const qint64 header = read.intValue(0);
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
        if (moves && !read.isNull(4))
            stock.UpdateStock(+1, read.textValue(4), date, read.doubleValue(7), read.doubleValue(6), read.textValue(5));
    }
    if (current != -1)
        step("document");
}

} // namespace core
