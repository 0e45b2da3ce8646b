/*
 * Imports a supplier price list by reading its data file twice. run checks the options, then scan
 * counts readable, unreadable and blank lines, and the user is asked about any unreadable ones.
 * One transaction then holds DeletePreviousList, importLines (through PostArticle and
 * PostCategory), the index work and RegisterPriceList before the commit. The row writers, the
 * index seek and the set of known categories are members shared by those helpers; run creates them
 * inside the transaction and resets them after it. Progress and cancellation go through the
 * optional monitor every MonitorEvery lines, and user messages are shown only once the transaction
 * has ended.
 */
#include "pricelistimport/PriceListImport.h"

#include "core/EngineRoutines.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/RowWriter.h"
#include "engine/SqlStatement.h"
#include "engine/TableStore.h"
#include "engine/WriteRules.h"
#include "platform/IniFile.h"
#include "platform/UserInteraction.h"

#include <QFileInfo>

#include <cmath>

namespace pricelistimport {

namespace {

// The fields of an article row, in the order PostArticle sets them.
enum ArticleField { fLISTINO, fCODICE, fCODICE2, fBARCODE, fSIGF, fCODF, fDESCRIZION, fUM, fIVA,
                    fVALUTA, fNPEZZI, fPREZZOL, fPREZZO, fSCONTO1, fSCONTO2, fSCONTO3, fCODFSS,
                    fCATEGORIA, fFAMIGLIA, fSENZASCON, fCONFMIN, fSTATO, fIMP };
// The names are in the same order as ArticleField, so PostArticle can pass an enum value as the
// column index of the RowWriter built from this list.
const QStringList &articleFields()
{
    static const QStringList names = {
        QStringLiteral("LISTINO"), QStringLiteral("CODICE"), QStringLiteral("CODICE2"),
        QStringLiteral("BARCODE"), QStringLiteral("SIGF"), QStringLiteral("CODF"),
        QStringLiteral("DESCRIZION"), QStringLiteral("UM"), QStringLiteral("IVA"),
        QStringLiteral("VALUTA"), QStringLiteral("NPEZZI"), QStringLiteral("PREZZOL"),
        QStringLiteral("PREZZO"), QStringLiteral("SCONTO1"), QStringLiteral("SCONTO2"),
        QStringLiteral("SCONTO3"), QStringLiteral("CODFSS"), QStringLiteral("CATEGORIA"),
        QStringLiteral("FAMIGLIA"), QStringLiteral("SENZASCON"), QStringLiteral("CONFMIN"),
        QStringLiteral("STATO"), QStringLiteral("IMP")};
    return names;
}

// Table names as the database resolves them; DeletePreviousList uses its own upper-case names for
// the same tables.
const char *ArticleTable = "mag00.dbf";
const char *CategoryTable = "categ.dbf";
const char *RegistryTable = "lis00.DBF";

// How often (in lines) the monitor hears of the progress and may stop the run.
constexpr int MonitorEvery = 256;

} // namespace

// The monitor may be null; cancel, status and the progress calls then do nothing, and the import
// can never be stopped.
PriceListImport::PriceListImport(engine::Database &db, platform::IUserInteraction &ui,
                                 IImportMonitor *monitor)
    : m_db(db), m_ui(ui), m_monitor(monitor)
{
}

PriceListImport::~PriceListImport() = default;

bool PriceListImport::cancel()
{
    // With no monitor there is nobody to ask, so the run never stops on its own.
    return m_monitor && m_monitor->cancelRequested();
}

void PriceListImport::status(const QString &text)
{
    if (m_monitor)
        m_monitor->status(text);
}

// Scales the elapsed time by total/done. For example, 250 of 1000 bytes done in 10 s gives 10 /
// 250 * 1000 = 40 s. With nothing done there is no rate yet, so 0 means "unknown".
qint64 PriceListImport::EstimateTotalSeconds(qint64 done, qint64 total, qint64 elapsedSeconds)
{
    if (done <= 0)
        return 0;
    return qint64(std::round(double(elapsedSeconds) / double(done) * double(total)));
}

bool PriceListImport::IsSupplierAbbreviationFree(engine::Database &db, const QString &abbreviation)
{
    try {
        // The SqlStatement appends the abbreviation as a bound value after the text, so the name
        // is never spliced into the SQL.
        engine::SqlStatement s(QStringLiteral("Select * from LIS00.DBF where DESCRIZION="));
        s.value(abbreviation);
        engine::Statement st = db.prepareDialect(s);
        // Free only when the query returns no row at all.
        return !st.next();
    } catch (const std::exception &) {
        // Any failure of the look-up counts as "not free", so RegisterPriceList never adds a row
        // it could not check.
        return false;
    }
}

// Runs inside run's transaction, so the registry row is committed or rolled back together with the
// imported rows.
bool PriceListImport::RegisterPriceList(engine::Database &db, const QString &abbreviation)
{
    if (!IsSupplierAbbreviationFree(db, abbreviation))
        return false;
    const engine::TableDef &lis = db.table(QLatin1String(RegistryTable));
    // Codes are text: the next code follows the largest numeric one.
    const QVariant max = db.scalar(
        QStringLiteral("SELECT MAX(CAST(CODICE AS INTEGER)) FROM %1").arg(db.qualifiedName(lis)));
    // MAX over no rows is NULL, so the first list gets code 1; with a largest code of "17" the new
    // one is "18". Codes that do not cast to a number play no part.
    const qint64 code = (max.isNull() ? 0 : max.toLongLong()) + 1;
    // The writer's column order fixes the indices 0 to 3 used by the set calls below.
    engine::RowWriter w(db, lis,
                        {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION"), QStringLiteral("DESCEXT"),
                         QStringLiteral("DLL")});
    w.set(0, QString::number(code));
    w.set(1, abbreviation);
    w.set(2, QString(abbreviation + QStringLiteral(" (orvt.)")));
    w.set(3, QString(abbreviation + QStringLiteral(".lis")));
    w.insert();
    return true;
}

// The first pass only checks lines and writes nothing. It returns false when the user stops it,
// and it throws an Io EngineError when the file cannot be opened.
bool PriceListImport::scan(const PriceLineReader &reader, const ImportOptions &options,
                           ImportResult &result)
{
    status(QStringLiteral("Controllo del listino ..."));
    DataFileReader file;
    if (!file.open(options.dataFile))
        throw engine::EngineError(QStringLiteral("Impossibile leggere il file del listino: %1")
                                      .arg(file.errorString()),
                                  engine::EngineError::Kind::Io);
    QString line, reason;
    qint64 good = 0;
    while (file.next(line)) {
        // Lines before startLine are skipped here and in importLines alike, so both passes count
        // the same lines.
        if (file.lineNumber() < options.startLine)
            continue;
        switch (reader.check(line, &reason)) {
        case PriceLineReader::Result::Article:
            ++good;
            break;
        case PriceLineReader::Result::Bad:
            // Only the first ReportedBadLines (20) are kept with their reasons; badLines counts
            // all of them.
            if (result.firstBadLines.size() < ReportedBadLines)
                result.firstBadLines.append({file.lineNumber(), reason});
            ++result.badLines;
            break;
        case PriceLineReader::Result::Blank:
            break;
        }
        // Progress and cancellation are checked every 256 lines, not every line, to keep the
        // monitor's cost low.
        if (file.lineNumber() % MonitorEvery == 0) {
            if (m_monitor)
                m_monitor->progress(file.position(), file.size());
            if (cancel())
                return false;
        }
    }
    // importLines later checks that it writes exactly this many articles, so the count the user
    // agreed to is also the count stored.
    result.articles = good; // lines to import, until the import counts the rows
    return true;
}

// Called once for each table of the list before any new row is written, inside the same
// transaction.
void PriceListImport::DeletePreviousList(const QString &table, const QString &supplier)
{
    status(QStringLiteral("Cancellazione file ") + table + QStringLiteral(" ..."));
    engine::SqlStatement s(QStringLiteral("DELETE FROM ") + table);
    // Only rows of this supplier marked IMP=TRUE are deleted. PostArticle and PostCategory set IMP
    // on every row they write, so rows with IMP false are left in place.
    s.line(QStringLiteral("WHERE LISTINO=")).value(supplier).add(QStringLiteral(" AND IMP=TRUE"));
    m_db.execDialect(s);
}

// append is true when the previous list was deleted: every article is then inserted without a
// look-up, and m_articleSeek is not created in that case.
void PriceListImport::PostArticle(const Article &a, const QString &supplier, bool append)
{
    engine::RowWriter &w = *m_articles;
    w.set(fLISTINO, supplier);
    w.set(fCODICE, a.codice);
    w.set(fCODICE2, a.codice2);
    w.set(fBARCODE, a.barcode);
    w.set(fSIGF, a.sigf);
    w.set(fCODF, a.codf);
    w.set(fDESCRIZION, a.descrizion);
    w.set(fUM, a.um);
    w.set(fIVA, a.iva);
    w.set(fVALUTA, a.valuta);
    w.set(fNPEZZI, a.npezzi);
    w.set(fPREZZOL, a.prezzol);
    w.set(fPREZZO, a.prezzo);
    w.set(fSCONTO1, a.sconto1);
    // The second and third discounts are always written as zero and SENZASCON as false, whatever
    // the line held.
    w.set(fSCONTO2, 0.0);
    w.set(fSCONTO3, 0.0);
    w.set(fCODFSS, a.codfss);
    w.set(fCATEGORIA, a.categoria);
    w.set(fFAMIGLIA, a.famiglia);
    w.set(fSENZASCON, false);
    w.set(fCONFMIN, a.confmin);
    w.set(fSTATO, a.stato);
    // Marks the row as imported, so the next import with deletion will remove it.
    w.set(fIMP, true);
    try {
        // Without deletion, an existing row with the same supplier and code is updated in place,
        // so importing the same list again does not add duplicates.
        if (!append) {
            if (const std::optional<qint64> row = m_articleSeek->exact({supplier, a.codice})) {
                w.update(*row);
                return;
            }
        }
        w.insert();
    } catch (const engine::EngineError &e) {
        // The message is rebuilt to name the article code, while the kind and detail of the engine
        // error are kept; run turns the error into a Failed outcome.
        throw engine::EngineError(QStringLiteral("Errore in importazione LISTINO : ") + a.codice
                                      + QStringLiteral("\n") + e.message(),
                                  e.kind(), e.detail());
    }
}

// Adds one category row per new category code of this supplier and counts it in result.categories;
// codes already seen, in the table or earlier in this run, are skipped.
void PriceListImport::PostCategory(const QString &sigla, const QString &supplier, ImportResult &result)
{
    const engine::FieldDef &codeField = m_categories->field(1);
    // The key is the code as it would be stored in CODICE (field 1 of the writer), so two codes
    // that would be stored the same count as one category.
    const QString key = engine::WriteRules::toStorage(codeField, sigla).toString();
    if (m_knownCategories.contains(key))
        return;
    try {
        m_categories->set(0, supplier);
        m_categories->set(1, sigla);
        m_categories->set(2, sigla);
        m_categories->set(3, true);
        m_categories->insert();
    } catch (const engine::EngineError &e) {
        throw engine::EngineError(QStringLiteral("Errore in importazione CATEGORIE : ") + sigla
                                      + QStringLiteral("\n") + e.message(),
                                  e.kind(), e.detail());
    }
    // The key is recorded only after a successful insert; a failed insert throws before reaching
    // this line.
    m_knownCategories.insert(key);
    ++result.categories;
}

// The second pass writes the lines scan accepted. A user stop throws Cancelled, and a file that no
// longer matches scan's counts throws an Io EngineError, so run never commits in either case.
void PriceListImport::importLines(const PriceLineReader &reader, const ImportOptions &options,
                                  ImportResult &result)
{
    status(QStringLiteral("Importazione LISTINO"));
    DataFileReader file;
    if (!file.open(options.dataFile))
        throw engine::EngineError(QStringLiteral("Impossibile leggere il file del listino: %1")
                                      .arg(file.errorString()),
                                  engine::EngineError::Kind::Io);
    QString line;
    Article article;
    qint64 written = 0, bad = 0;
    while (file.next(line)) {
        if (file.lineNumber() < options.startLine)
            continue;
        switch (reader.read(line, article)) {
        case PriceLineReader::Result::Article:
            // deletePrevious is passed as append: after deletion there is nothing left to update.
            PostArticle(article, options.supplier, options.deletePrevious);
            // The category is posted after the article even when it was already known;
            // PostCategory itself skips known codes.
            PostCategory(article.categoria, options.supplier, result);
            ++written;
            break;
        case PriceLineReader::Result::Bad:
            ++bad;
            break;
        case PriceLineReader::Result::Blank:
            break;
        }
        if (file.lineNumber() % MonitorEvery == 0) {
            if (m_monitor)
                m_monitor->progress(file.position(), file.size());
            if (cancel())
                throw Cancelled{};
        }
    }
    // A final call fills the progress to 100%, since the last check may have happened up to 255
    // lines before the end.
    if (m_monitor)
        m_monitor->progress(file.size(), file.size());
    // The file was read twice: what the user agreed to must be what is written.
    if (written != result.articles || bad != result.badLines)
        throw engine::EngineError(QStringLiteral("Il file del listino è cambiato durante l'importazione."),
                                  engine::EngineError::Kind::Io);
}

// Reads the [Listino] section of the program settings file and rebuilds each index it lists.
// Failures are collected in failures instead of thrown, so one bad definition does not undo the
// import.
void PriceListImport::RebuildIndexes(const ImportOptions &options, QStringList &failures)
{
    // No settings file means no extra indexes to rebuild.
    if (options.programSettingsFile.isEmpty())
        return;
    const platform::IniFile ini(options.programSettingsFile);
    const QString section = QStringLiteral("Listino");
    for (const QString &key : ini.keys(section)) {
        const QString value = ini.readString(section, key);
        if (value.trimmed().isEmpty())
            continue;
        // ALIAS,TABLE,INDEX,FIELDS,EXPRESSION,FIRST
        const QStringList p = value.split(QLatin1Char(','));
        // A definition with fewer than six comma-separated parts is reported by its key and
        // skipped.
        if (p.size() < 6) {
            failures << key + QStringLiteral(": definizione non valida (") + value + QLatin1Char(')');
            continue;
        }
        status(QStringLiteral("Indicizzazione (") + p[2] + QStringLiteral(") in corso ..."));
        // Part 5 and part 4 become flags only when they are exactly "T" after trimming; any other
        // text reads as false.
        try {
            core::RebuildIndex(m_db, p[0].trimmed(), p[1].trimmed(), p[2].trimmed(),
                               p[5].trimmed() == QLatin1String("T"), p[4].trimmed() == QLatin1String("T"),
                               p[3].trimmed());
        } catch (const engine::EngineError &e) {
            failures << p[2] + QStringLiteral(": ") + e.message();
        }
    }
}

// Builds the question shown after scan. For example, with 25 bad lines of which 20 are listed, the
// text ends with "... e altre 5." When no readable line remains, it reports that instead of
// asking.
QString PriceListImport::badLinesText(const ImportResult &result, qint64 goodLines) const
{
    QString text = QStringLiteral("Il file del listino contiene %1 righe che non si possono leggere:\n")
                       .arg(result.badLines);
    for (const BadLine &b : result.firstBadLines)
        text += QStringLiteral("riga %1: %2\n").arg(b.number).arg(b.reason);
    if (result.badLines > result.firstBadLines.size())
        text += QStringLiteral("... e altre %1.\n").arg(result.badLines - result.firstBadLines.size());
    if (goodLines == 0)
        return text + QStringLiteral("Nessuna riga da importare.");
    return text + QStringLiteral("Importare le altre %1 righe? Quelle non leggibili non verranno importate.")
                      .arg(goodLines);
}

// The order matters: checks that need no database work, the read-only scan, the user's answer,
// then every write inside one transaction, and only then the messages. Declined and early returns
// skip the final switch.
ImportResult PriceListImport::run(const QList<FieldDefinition> &fields, const ImportOptions &options)
{
    ImportResult result;
    // The outcome keeps its default, Failed, here.
    if (options.supplier.trimmed().isEmpty()) {
        result.error = QStringLiteral("Abbreviativo del fornitore mancante.");
        m_ui.showWarning(result.error);
        return result;
    }
    if (options.dataFile.isEmpty() || !QFileInfo(options.dataFile).isFile()) {
        result.outcome = ImportResult::Outcome::NoFile;
        m_ui.showWarning(QStringLiteral("Non trovo il file del listino."));
        return result;
    }
    const PriceLineReader reader(fields, options.reader);
    QStringList indexFailures;
    try {
        // A stop during scan returns before any transaction is opened, so nothing needs undoing.
        if (!scan(reader, options, result)) {
            result.outcome = ImportResult::Outcome::Cancelled;
            m_ui.showMessage(QStringLiteral("Importazione abortita dall'utente"));
            return result;
        }
        const qint64 goodLines = result.articles;
        if (result.badLines > 0) {
            const QString text = badLinesText(result, goodLines);
            // With no readable line there is nothing to ask; the text is only a warning and
            // nothing is written.
            if (goodLines == 0) {
                m_ui.showWarning(text);
                result.outcome = ImportResult::Outcome::Declined;
                return result;
            }
            if (!m_ui.askYesNo(text)) {
                result.outcome = ImportResult::Outcome::Declined;
                return result;
            }
        }

        // Every write below happens inside this transaction. Leaving the try block by an exception
        // or a Cancelled skips tx.commit().
        engine::Transaction tx(m_db);
        if (options.deletePrevious) {
            // The same supplier's rows are removed from all four tables, not only the two that
            // this import fills again.
            for (const char *t : {"MAG00.DBF", "SCORIC.DBF", "CATEG.DBF", "PROMO00.DBF"})
                DeletePreviousList(QLatin1String(t), options.supplier);
        }
        const engine::TableDef &mag = m_db.table(QLatin1String(ArticleTable));
        const engine::TableDef &categ = m_db.table(QLatin1String(CategoryTable));
        // The writers live only for this run, since PostArticle and PostCategory dereference them
        // without checking.
        m_articles = std::make_unique<engine::RowWriter>(m_db, mag, articleFields());
        m_categories = std::make_unique<engine::RowWriter>(
            m_db, categ,
            QStringList{QStringLiteral("LISTINO"), QStringLiteral("CODICE"), QStringLiteral("CATEGORIA"),
                        QStringLiteral("IMP")});
        // The seek is needed only when rows may be updated, which matches PostArticle's append
        // flag.
        if (!options.deletePrevious)
            m_articleSeek = std::make_unique<engine::IndexSeek>(m_db, mag, QStringLiteral("CODICE"));
        // The set is refilled from the table on every run, so categories this supplier already has
        // are not inserted again.
        m_knownCategories.clear();
        {
            engine::Statement st = m_db.prepare(
                QStringLiteral("SELECT CODICE FROM %1 WHERE LISTINO = ?1").arg(m_db.qualifiedName(categ)));
            st.bind(1, options.supplier);
            while (st.next())
                m_knownCategories.insert(st.textValue(0));
        }
        // A large list goes in faster without its indexes, built again after.
        if (options.deletePrevious && goodLines >= options.dropIndexesFrom) {
            // Counts the rows left after the deletion, which belong to other lists. For example,
            // 8000 new lines against 6000 remaining rows drops the index; 3000 against 6000 keeps
            // it.
            const qint64 others = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1")
                                                  .arg(m_db.qualifiedName(mag)))
                                      .toLongLong();
            if (goodLines >= others) {
                status(QStringLiteral("Preparazione degli indici ..."));
                core::DropProductionIndex(m_db, QStringLiteral("TARVELLO"), QLatin1String(ArticleTable));
                result.indexesDropped = true;
            }
        }

        // Can throw Cancelled or EngineError; either one skips everything up to the catch blocks.
        importLines(reader, options, result);

        // The [Listino] definitions are rebuilt only after a deleting import.
        if (options.deletePrevious)
            RebuildIndexes(options, indexFailures);
        // Whatever the definitions said, the tables keep every index they need.
        engine::TableStore store = m_db.tables();
        // Creates every index defined for both tables, including the one dropped above, so the
        // tables end up with their indexes whatever the settings file held.
        for (const engine::TableDef *t : {&mag, &categ}) {
            if (t == &mag && result.indexesDropped)
                status(QStringLiteral("Indicizzazione (%1) in corso ...").arg(QLatin1String(ArticleTable)));
            for (const engine::IndexDef &ix : t->indexes)
                store.createIndex(*t, ix);
        }
        // Registration fails quietly when the name already exists, which is the usual case when a
        // known supplier's list is imported again.
        result.registered = RegisterPriceList(m_db, options.supplier);
        tx.commit();
        result.outcome = ImportResult::Outcome::Imported;
    } catch (const Cancelled &) {
        result.outcome = ImportResult::Outcome::Cancelled;
    } catch (const engine::EngineError &e) {
        result.outcome = ImportResult::Outcome::Failed;
        result.error = e.message();
    } catch (const std::exception &e) {
        result.outcome = ImportResult::Outcome::Failed;
        result.error = QString::fromLocal8Bit(e.what());
    }
    // The writers and the seek belong to the transaction that has just ended, so they are released
    // before anything else runs.
    m_articles.reset();
    m_categories.reset();
    m_articleSeek.reset();

    // Messages only once the transaction has ended.
    switch (result.outcome) {
    case ImportResult::Outcome::Imported:
        status(QStringLiteral("Importazione completata: %1 articoli.").arg(result.articles));
        if (!indexFailures.isEmpty())
            m_ui.showWarning(QStringLiteral("Alcuni indici del listino non sono stati ricreati:\n")
                             + indexFailures.join(QLatin1Char('\n')));
        if (result.registered)
            m_ui.showMessage(QStringLiteral("Eseguire \"Ricrea albero\" sull'albero dei componenti Tarvello per "
                                            "consultare anche il nuovo listino inserito."));
        break;
    case ImportResult::Outcome::Cancelled:
        // After a stop or a failure nothing stays written, so the counts left by scan or a partial
        // import are cleared.
        result.articles = result.categories = 0;
        status(QStringLiteral("Importazione abortita dall'utente"));
        m_ui.showMessage(QStringLiteral("Importazione abortita dall'utente"));
        break;
    default:
        result.articles = result.categories = 0;
        status(QStringLiteral("Importazione non riuscita."));
        m_ui.showWarning(QStringLiteral("Importazione del listino non riuscita:\n") + result.error
                         + QStringLiteral("\nIl listino è rimasto com'era."));
        break;
    }
    return result;
}

} // namespace pricelistimport
