#include "warehouse/StockRecalc.h"

#include "core/ArticleCost.h"
#include "core/DeferredWarnings.h"
#include "engine/Counters.h"
#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/WriteRules.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"
#include "warehouse/StockTables.h"

#include <QHash>

#include <optional>

namespace warehouse {

namespace {

// The stock figures every command zeroes, in this order.
const char *const StockFields[] = {"QUANT",  "ORDINATO", "IMPEGNATO", "GIACENZA",   "CARICO", "CARICO_VA",
                                   "CALTRI", "SVENDITA", "SALTRI",    "SCARICO_VA", "VALORE", "COSTO"};

} // namespace

StockRecalc::StockRecalc(engine::Database &db, ConvertFn convertAmount, ConvertFn convertPrice,
                         platform::IUserInteraction *ui, platform::IProgress *progress)
    : m_db(db), m_convertAmount(std::move(convertAmount)), m_convertPrice(std::move(convertPrice)), m_ui(ui),
      m_progress(progress), m_warnings(ui)
{
}

void StockRecalc::step(const QString &name)
{
    if (faultInjection)
        faultInjection(name);
}

void StockRecalc::zeroFigures(const QString &caption)
{
    const QString table = m_db.qualifiedName(m_db.table(ArticleTable));
    if (m_progress)
        m_progress->showProgress(caption, QStringLiteral("Azzeramento"), 1);
    QStringList sets;
    for (const char *f : StockFields)
        sets << QString::fromLatin1(f) + QStringLiteral(" = 0");
    m_db.exec(QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", "))));
    if (m_progress)
        m_progress->stepProgress();
    step(QStringLiteral("zero"));
}

void StockRecalc::replay(Scope scope, const QString &year, const QString &caption)
{
    const QString headers = m_db.qualifiedName(m_db.table(HeaderTable));
    const QString lines = m_db.qualifiedName(m_db.table(LineTable));
    const QString where = scope == Scope::UpToYear ? QStringLiteral("WHERE T.ANNO <= ?1 ") : QString();

    const int headerCount = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(headers)).toInt();
    if (m_progress)
        m_progress->showProgress(caption, QStringLiteral("Riassetto magazzino"), headerCount);

    core::Stock stock(m_db, m_convertAmount, m_warnings);
    stock.SetNoWarning(m_noWarning);
    QHash<QString, std::optional<core::StockCausal>> causals;

    // Every header in date, internal number and line order, each with its lines.
    engine::Statement read = m_db.prepare(
        QStringLiteral("SELECT T.rowid, T.DATA, T.VALUTA, T.COD_CAUS, D.LISTINO, D.CODART, D.QTA, D.PREZZO2 "
                       "FROM %1 T LEFT JOIN %2 D ON D.NUMERO = T.NUMERO %3"
                       "ORDER BY T.DATA, T.NUMERO, T.rowid, D.RIGA, D.rowid")
            .arg(headers, lines, where));
    if (scope != Scope::All)
        read.bind(1, year);
    qint64 current = -1;
    bool moves = false;
    QDate date;
    while (read.next()) {
        const qint64 header = read.intValue(0);
        if (header != current) {
            if (current != -1) {
                if (m_progress)
                    m_progress->stepProgress();
                step(QStringLiteral("document"));
            }
            current = header;
            date = engine::WriteRules::parseIsoDate(read.textValue(1));
            const QString code = read.textValue(3);
            auto found = causals.find(code);
            if (found == causals.end())
                found = causals.insert(code, core::Stock::FindCausal(m_db, code));
            // A document whose causal is unknown moves no stock.
            moves = found->has_value();
            if (moves) {
                stock.SetCausal(**found);
                stock.SetDocumentCurrency(read.textValue(2));
            }
        }
        if (moves && !read.isNull(4))
            stock.UpdateStock(+1, read.textValue(4), date, read.doubleValue(7), read.doubleValue(6),
                              read.textValue(5));
    }
    if (current != -1) {
        if (m_progress)
            m_progress->stepProgress();
        step(QStringLiteral("document"));
    }
}

void StockRecalc::inTransaction(const std::function<void()> &work)
{
    // Warnings wait for the end of the transaction; the progress closes also after a failure.
    core::DeferredWarnings deferred(m_ui);
    m_warnings = &deferred;
    struct End {
        StockRecalc &r;
        core::DeferredWarnings &deferred;
        ~End()
        {
            r.m_warnings = r.m_ui;
            if (r.m_progress)
                r.m_progress->hideProgress();
            deferred.flush();
        }
    } end{*this, deferred};
    engine::Transaction tx(m_db, engine::Database::TransactionMode::Immediate);
    work();
    tx.commit();
}

void StockRecalc::RecalculateAll()
{
    inTransaction([&] {
        zeroFigures(QStringLiteral("Calcolo esistenze"));
        replay(Scope::All, {}, QStringLiteral("Calcolo esistenze"));
    });
}

void StockRecalc::RecalculateYear(const QString &year)
{
    // The working year's documents on the stock the years before left: with
    // them alone, every article of a new year would start from nothing.
    inTransaction([&] {
        zeroFigures(QStringLiteral("Calcolo esistenze"));
        replay(Scope::UpToYear, year, QStringLiteral("Calcolo esistenze"));
    });
}

int StockRecalc::YearEndReset(const QString &workingYear, const QDate &today)
{
    int number = 0;
    inTransaction([&] {
        zeroFigures(QStringLiteral("Azzero esistenze"));
        // The closing stock of the working year: every document up to it.
        replay(Scope::UpToYear, workingYear, QStringLiteral("Calcolo esistenze"));
        number = writeClosingDocument(workingYear, today);
        zeroFigures(QStringLiteral("Azzero esistenze"));
        replay(Scope::All, {}, QStringLiteral("Calcolo esistenze"));
    });
    return number;
}

int StockRecalc::writeClosingDocument(const QString &year, const QDate &today)
{
    const QString seriesCode = year + QStringLiteral("SF");

    // The document type "SF", made on the first reset of a data folder.
    const engine::TableDef &types = m_db.table(TypeTable);
    if (!m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOC = 'SF'").arg(m_db.qualifiedName(types))).toInt()) {
        engine::RowWriter type(m_db, types,
                               {"DOC", "CODNUM", "DESCRIZION", "ICONA", "TIPO", "TIPOTEST", "SCADENZE", "CAUSALE",
                                "IMPORTAZIO", "ACCORPA", "PROGRESSIV", "IVA"});
        const QVariantList values = {"SF", seriesCode, "Saldo finale", "Default.ico", 1, 17, "0", "02",
                                     true, false, false, false};
        for (int i = 0; i < values.size(); ++i)
            type.set(i, values[i]);
        type.insert();
    }

    // The next number of the year's series.
    const engine::TableDef &series = m_db.table(SeriesTable);
    int number = 1;
    {
        engine::Statement find = m_db.prepare(
            QStringLiteral("SELECT rowid, NUM FROM %1 WHERE CODNUM = ?1 ORDER BY rowid LIMIT 1")
                .arg(m_db.qualifiedName(series)));
        find.bind(1, seriesCode);
        engine::RowWriter writer(m_db, series, {"CODNUM", "NUM"});
        writer.set(0, seriesCode);
        if (find.next()) {
            number = int(find.intValue(1)) + 1;
            writer.set(1, number);
            writer.update(find.intValue(0));
        } else {
            writer.set(1, number);
            writer.insert();
        }
    }
    step(QStringLiteral("series"));

    // The header, with its internal number from the counters.
    engine::Counters counters(m_db, m_warnings);
    const qint64 numero = counters.next(HeaderTable, QStringLiteral("NUMERO"));
    engine::RowWriter header(m_db, m_db.table(HeaderTable),
                             {"NUMERO", "ANNO", "NUMDOC", "TIPODOC", "DATA", "VALUTA", "RICARICO", "CAUSALE",
                              "MAGAZZINO", "ESTRATTA", "PAGATO", "COD_CAUS", "IMPORTATO", "FATTURATO", "BOLLATO",
                              "CALCOLATO", "ACORPO"});
    const QVariantList values = {double(numero), year, QString::number(number).rightJustified(15, QLatin1Char(' ')),
                                 "SF", today, "EUR", 0, "Saldo finale", false, false, false, "02", false, false,
                                 false, false, false};
    for (int i = 0; i < values.size(); ++i)
        header.set(i, values[i]);
    header.insert();
    step(QStringLiteral("header"));

    // One line per article with stock, in code order, priced at its cost in euro.
    const QString articles = m_db.qualifiedName(m_db.table(ArticleTable));
    engine::Statement read = m_db.prepare(
        QStringLiteral("SELECT CODICE, DESCRIZION, UM, QUANT, NPEZZI, COSTO, VALUTA, IVA FROM %1 "
                       "WHERE QUANT <> 0 ORDER BY CODICE, rowid")
            .arg(articles));
    const QStringList lineFields = {"AUTOINC", "NUMERO",  "RIGA",   "LISTINO", "CODART",  "CODARTF",
                                    "CODFORN", "DESCRIZION", "UM",  "QTA",     "NPEZZI",  "PREZZO",
                                    "PREZZO1", "RICEXT",  "SCOEXT", "SCONTO1", "RICARICO", "IVA",
                                    "PREZZO2", "FIX",     "IMP"};
    engine::RowWriter line(m_db, m_db.table(LineTable), lineFields);
    struct Row {
        QString code, description, um, iva, currency;
        double qty, pieces, cost;
    };
    std::vector<Row> rows;
    while (read.next())
        rows.push_back({read.textValue(0), read.textValue(1), read.textValue(2), read.textValue(7),
                        read.textValue(6), read.doubleValue(3), read.doubleValue(4), read.doubleValue(5)});
    if (m_progress)
        m_progress->showProgress(QStringLiteral("Attendere..."), QStringLiteral("Documento SALDO FINALE"),
                                 int(rows.size()));
    qint64 autoinc = rows.empty() ? 0 : counters.next(LineTable, QStringLiteral("AUTOINC"), int(rows.size()), 1);
    int riga = 0;
    for (const Row &r : rows) {
        riga += 10;
        const double price = m_convertPrice ? m_convertPrice(r.currency, QStringLiteral("EUR"), r.cost,
                                                              QStringLiteral("V"), 1)
                                            : r.cost;
        // The line is priced at the cost of the article's price unit; its
        // amount is what its pieces cost (0 pieces count as one).
        const double pieces = core::PriceUnitPieces(r.pieces);
        const QVariantList v = {autoinc++, double(numero), riga, "Magazzino", r.code, r.code, r.code,
                                r.description, r.um, r.qty, pieces, price, price, 0, 0, 0, 0, r.iva,
                                r.qty * core::PieceCost(price, pieces), false, false};
        for (int i = 0; i < v.size(); ++i)
            line.set(i, v[i]);
        line.insert();
        if (m_progress)
            m_progress->stepProgress();
        step(QStringLiteral("line"));
    }
    return number;
}

} // namespace warehouse
