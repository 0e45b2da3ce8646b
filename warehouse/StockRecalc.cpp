/*
 * Recomputes warehouse stock and performs the year-end reset. Each run goes through inTransaction,
 * which opens one immediate write transaction, sends warnings to a deferred collector and closes
 * the progress at the end. count hands core::CountStock a run description whose callbacks drive
 * the progress and call step, the hook tests use to throw between steps. YearEndReset counts up to
 * the working year, writes the next year's opening document through writeClosingDocument, then
 * counts every year again. YearEndResetRefusal and YearEndResetQuestion are static checks and
 * texts for use before the reset runs.
 */
#include "warehouse/StockRecalc.h"

#include "core/ArticleCost.h"
#include "core/DeferredWarnings.h"
#include "core/StockCount.h"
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

StockRecalc::StockRecalc(engine::Database &db, ConvertFn convertAmount, ConvertFn convertPrice,
                         platform::IUserInteraction *ui, platform::IProgress *progress)
    : m_db(db), m_convertAmount(std::move(convertAmount)), m_convertPrice(std::move(convertPrice)), m_ui(ui),
      m_progress(progress), m_warnings(ui)
{
}

// A no-op when no hook is set; an exception thrown from the hook leaves the work before
// tx.commit() in inTransaction.
void StockRecalc::step(const QString &name)
{
    if (faultInjection)
        faultInjection(name);
}

void StockRecalc::count(const QString &upToYear, const QString &zeroCaption, const QString &caption)
{
    // This one-step progress shows until CountStock reports its header count through started,
    // which calls showProgress again with that total.
    if (m_progress)
        m_progress->showProgress(zeroCaption, QStringLiteral("Azzeramento"), 1);
    core::StockCountRun run;
    run.convertAmount = m_convertAmount;
    // During a run m_warnings is the deferred collector set by inTransaction, so warnings raised
    // while counting are shown only once the run ends.
    run.warnings = m_warnings;
    run.noWarning = m_noWarning;
    // The lambdas capture this and the locals by reference, so run must not outlive this call.
    run.started = [&](int headers) {
        if (m_progress)
            m_progress->showProgress(caption, QStringLiteral("Riassetto magazzino"), headers);
    };
    run.step = [&](const char *name) {
        if (m_progress)
            m_progress->stepProgress();
        step(QString::fromLatin1(name));
    };
    core::CountStock(m_db, upToYear, run);
}

void StockRecalc::inTransaction(const std::function<void()> &work)
{
    // Warnings wait for the end of the transaction; the progress closes also after a failure.
    core::DeferredWarnings deferred(m_ui);
    // End later puts m_ui back before flushing, so m_warnings never points at the collector once
    // the run is over.
    m_warnings = &deferred;
    // End is declared before tx, so its destructor runs after tx is destroyed, whether work and
    // commit return or throw: the progress is hidden and the warnings flushed only once the
    // transaction is over.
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
    // Reached only when work returns normally; a throw skips it and tx is destroyed without a
    // commit.
    tx.commit();
}

void StockRecalc::RecalculateAll()
{
    // An empty upToYear lets CountStock count every year.
    inTransaction([&] { count({}, QStringLiteral("Calcolo esistenze"), QStringLiteral("Calcolo esistenze")); });
}

void StockRecalc::RecalculateYear(const QString &year)
{
    inTransaction([&] { count(year, QStringLiteral("Calcolo esistenze"), QStringLiteral("Calcolo esistenze")); });
}

QString StockRecalc::NextYear(const QString &year)
{
    // Trims, adds one and pads to four digits without truncating: " 2023" gives "2024", "99" gives
    // "0100", and a text that is not a number counts as 0 and gives "0001".
    return QString::number(year.trimmed().toInt() + 1).rightJustified(4, QLatin1Char('0'));
}

std::optional<QString> StockRecalc::YearEndResetRefusal(engine::Database &db, const QString &workingYear,
                                                        const QDate &today)
{
    const QString next = NextYear(workingYear);
    // The closing stock is the year's once its last day has come.
    const QDate lastDay(workingYear.trimmed().toInt(), 12, 31);
    // The comparison is strict, so the reset is allowed on 31 December itself: for working year
    // 2023 it refuses on 30/12/2023 and goes on from 31/12/2023.
    if (lastDay.isValid() && today.isValid() && today < lastDay)
        return QStringLiteral("L'anno %1 non è ancora finito: \"Azzeramenti\" riporta nell'anno %2 le esistenze di "
                              "fine %1 e si esegue dal %3, con anno contabile %1.")
            .arg(workingYear.trimmed(), next, lastDay.toString(QStringLiteral("dd/MM/yyyy")));
    // The checks run in this order and the first that fails gives the message.
    if (const std::optional<QString> opening = core::OpeningDocumentOf(db, next))
        return QStringLiteral("L'anno %1 ha già il documento di apertura del magazzino %2: le esistenze di fine %3 "
                              "vi sono già riportate.\rPer riportarle di nuovo cancellare prima quel documento.")
            .arg(next, *opening, workingYear);
    const std::optional<core::StockCausal> causal = core::Stock::FindCausal(db, ClosingCausal);
    // A causal not found passes here, since ensureClosingCausal will create it with GI and ES both
    // 1; only an existing causal lacking either is refused.
    if (causal && (causal->GI == 0 || causal->ES == 0))
        return QStringLiteral("La causale di magazzino \"%1\" del documento di saldo finale non carica la giacenza "
                              "iniziale (GI) e l'esistenza (ES): il documento non aprirebbe l'anno %2.")
            .arg(ClosingCausal, next);
    return std::nullopt;
}

QString StockRecalc::YearEndResetQuestion(const QString &workingYear)
{
    const QString next = NextYear(workingYear);
    return QStringLiteral("Vuoi veramente azzerare il magazzino ?\rChiude l'anno %1: le esistenze di fine %1 vengono "
                          "scritte nel documento di apertura \"SF\" del 01/01/%2.")
        .arg(workingYear.trimmed(), next);
}

int StockRecalc::YearEndReset(const QString &workingYear)
{
    // Set inside the lambda; if the work throws, the exception leaves this function and no number
    // is returned.
    int number = 0;
    inTransaction([&] {
        // The closing stock of the working year: its documents on what the years before left.
        count(workingYear, QStringLiteral("Azzero esistenze"), QStringLiteral("Calcolo esistenze"));
        // Written as the opening document of the next year, which then counts from it.
        number = writeClosingDocument(workingYear);
        count({}, QStringLiteral("Azzero esistenze"), QStringLiteral("Calcolo esistenze"));
    });
    return number;
}

void StockRecalc::ensureClosingCausal()
{
    // Only a missing causal is created; an existing one is left as it is, whatever its flags.
    if (core::Stock::FindCausal(m_db, ClosingCausal))
        return;
    // Made on the first reset: it loads the stock and the opening stock at cost.
    engine::RowWriter causal(m_db, m_db.table(CausalTable),
                             {"CODICE", "DESCRIZION", "ES", "GI", "VG", "UCA"});
    // An opening sets no purchase cost (UCA 0): it restates the stock at the cost it had.
    const QVariantList values = {ClosingCausal, "Saldo finale (apertura anno)", 1, 1, 1, 0};
    // Values are set by position, so their order must match the writer's column list.
    for (int i = 0; i < values.size(); ++i)
        causal.set(i, values[i]);
    causal.insert();
}

int StockRecalc::writeClosingDocument(const QString &year)
{
    // For working year 2023, seriesCode is "2023SF" and nextSeries "2024SF".
    const QString seriesCode = year + QStringLiteral("SF");
    const QString next = NextYear(year);
    const QString nextSeries = next + QStringLiteral("SF");
    ensureClosingCausal();

    // The document type "SF", made on the first reset of a data folder.
    const engine::TableDef &types = m_db.table(TypeTable);
    // The type is created only when no row with DOC 'SF' exists; later resets reuse it unchanged,
    // with the series code of the year it was first made in.
    if (!m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DOC = 'SF'").arg(m_db.qualifiedName(types))).toInt()) {
        engine::RowWriter type(m_db, types,
                               {"DOC", "CODNUM", "DESCRIZION", "ICONA", "TIPO", "TIPOTEST", "SCADENZE", "CAUSALE",
                                "IMPORTAZIO", "ACCORPA", "PROGRESSIV", "IVA"});
        const QVariantList values = {"SF", seriesCode, "Saldo finale", "Default.ico", 1, 17, "0", ClosingCausal,
                                     true, false, false, false};
        for (int i = 0; i < values.size(); ++i)
            type.set(i, values[i]);
        type.insert();
    }

    // The next number of the series of the year it opens.
    const engine::TableDef &series = m_db.table(SeriesTable);
    int number = 1;
    {
        // Only the first row with that code, by rowid, is read and updated; any others are left
        // untouched.
        engine::Statement find = m_db.prepare(
            QStringLiteral("SELECT rowid, NUM FROM %1 WHERE CODNUM = ?1 ORDER BY rowid LIMIT 1")
                .arg(m_db.qualifiedName(series)));
        find.bind(1, nextSeries);
        engine::RowWriter writer(m_db, series, {"CODNUM", "NUM"});
        writer.set(0, nextSeries);
        if (find.next()) {
            // A stored NUM of 3 gives number 4, written back over that row; with no row the series
            // starts at 1 in a new row.
            number = int(find.intValue(1)) + 1;
            writer.set(1, number);
            writer.update(find.intValue(0));
        } else {
            writer.set(1, number);
            writer.insert();
        }
    }
    // A throw from this fault point leaves the type and series writes uncommitted.
    step(QStringLiteral("series"));

    // The header, with its internal number from the counters.
    engine::Counters counters(m_db, m_warnings);
    // The same numero goes into the header's NUMERO and to WriteOpeningLines.
    const qint64 numero = counters.next(HeaderTable, QStringLiteral("NUMERO"));
    engine::RowWriter header(m_db, m_db.table(HeaderTable),
                             {"NUMERO", "ANNO", "NUMDOC", "TIPODOC", "DATA", "VALUTA", "RICARICO", "CAUSALE",
                              "MAGAZZINO", "ESTRATTA", "PAGATO", "COD_CAUS", "IMPORTATO", "FATTURATO", "BOLLATO",
                              "CALCOLATO", "ACORPO"});
    // Values follow the column list by position. NUMDOC is the series number right-justified in 15
    // characters, so 4 becomes 14 spaces then "4". DATA is 1 January of the next year, read from
    // its padded text.
    const QVariantList values = {double(numero), next, QString::number(number).rightJustified(15, QLatin1Char(' ')),
                                 "SF", QDate(next.toInt(), 1, 1), "EUR", 0, "Saldo finale", false, false, false,
                                 ClosingCausal, false, false, false, false, false};
    for (int i = 0; i < values.size(); ++i)
        header.set(i, values[i]);
    header.insert();
    step(QStringLiteral("header"));

    // One line per article with stock, in code order, priced at its cost in euro.
    core::WriteOpeningLines(
        m_db, numero, m_convertPrice, m_warnings,
        [this](int lines) {
            // Shows a progress over the number of lines WriteOpeningLines reports; each line then
            // steps it and calls step("line").
            if (m_progress)
                m_progress->showProgress(QStringLiteral("Attendere..."), QStringLiteral("Documento SALDO FINALE"), lines);
        },
        [this] {
            if (m_progress)
                m_progress->stepProgress();
            step(QStringLiteral("line"));
        });
    // The caller gets the number in the next year's series, not the internal numero.
    return number;
}

} // namespace warehouse
