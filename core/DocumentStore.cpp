/*
 * Writes the open document to the data folder and reads it back. Numbering takes a document number
 * from its series, and PostNewHeader stores a new header with its number and a record lock on its
 * row. OpenDocument locks a header and fills the working-lines table from the stored lines.
 * SaveDocument writes the working lines back with their stock movements, in one write transaction,
 * and then updates the working copy in a second one. DeleteDocument removes a header, its lines
 * and their stock. ImportDocLines copies lines from another document and records that document in
 * m_pending; the save then marks it as imported. m_lockKeys remembers each lock taken, by document
 * number, so that UnlockDocument can release it later.
 */
#include "core/DocumentStore.h"
#include "core/DocumentVatCodes.h"

#include "core/DocumentTypeRules.h"

#include "core/DeferredWarnings.h"
#include "core/DocumentHold.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/Stock.h"
#include "core/StockCount.h"
#include "core/Util.h"
#include "core/VatInclusion.h"
#include "core/WorkingCopy.h"
#include "engine/Counters.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/RecordLocks.h"
#include "engine/RowWriter.h"
#include "engine/SqlStatement.h"
#include "engine/Statement.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "engine/WriteRules.h"
#include "platform/UserInteraction.h"

#include <memory>
#include <utility>

namespace core {

// Builds the reference line put above imported lines. For example ("Fattura", "  12 ", an invalid
// date) gives "RIF. FATTURA N° 12 DEL ", with nothing after DEL.
QString SourceReference(const QString &typeDescription, const QString &numdoc, const QDate &date)
{
    return QStringLiteral("RIF. ") + typeDescription.toUpper() + QStringLiteral(" N° ") + numdoc.trimmed()
           + QStringLiteral(" DEL ") + (date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

using engine::Dataset;
using engine::EngineError;
using engine::FieldDef;
using engine::RowWriter;
using engine::WriteRules::fromStorage;
using engine::WriteRules::toStorage;

namespace {

// File names that m_db.table() turns into table definitions: stored headers, stored lines, the
// workstation's working lines, document types and numbering series.
const QString HeaderTable = QStringLiteral("doct00.DBF");
const QString LineTable = QStringLiteral("docd00.DBF");
const QString WorkingTable = QStringLiteral("dett00.DBF");
const QString TypeTable = QStringLiteral("DOC00.DBF");
const QString SeriesTable = QStringLiteral("Num00.dbf");

// Shown by beginWrite each time the data folder is busy, so the user can choose to wait again.
const QString BusyMessage = QStringLiteral("Archivi in uso da un altro utente. Attendere.");

// Field names from the stored layout may differ in case from the literals used here, so they are
// compared without regard to case.
bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// Points the working copy's warnings somewhere else for a while.
class UiRedirect {
public:
    // Saves the working copy's current interaction target and sets the new one. The destructor
    // puts the saved one back, so even when an exception leaves the save or the delete early,
    // later warnings go to the window again.
    UiRedirect(TDatiTmp &tmp, platform::IUserInteraction *ui) : m_tmp(tmp), m_saved(tmp.ui()) { tmp.setUi(ui); }
    ~UiRedirect() { m_tmp.setUi(m_saved); }
    UiRedirect(const UiRedirect &) = delete;
    UiRedirect &operator=(const UiRedirect &) = delete;

private:
    TDatiTmp &m_tmp;
    platform::IUserInteraction *m_saved;
};

// A write transaction; while another workstation keeps the data folder busy
// the user may wait again or give up.
std::unique_ptr<engine::Transaction> beginWrite(engine::Database &db, platform::IUserInteraction *ui)
{
    // Retries only a Busy error, and only while the user keeps asking to wait. Any other error is
    // passed on. So is a Busy error while this connection already has a transaction open, or when
    // there is no ui to ask.
    for (;;) {
        try {
            return std::make_unique<engine::Transaction>(db, engine::Database::TransactionMode::Immediate);
        } catch (const EngineError &e) {
            if (e.kind() != EngineError::Kind::Busy || db.inTransaction() || !ui || !ui->askRetry(BusyMessage))
                throw;
        }
    }
}

// The value as the field stores it and reads it back (text cut and trimmed,
// numbers rounded), so that stock moves by exactly what was written.
QVariant asStored(const FieldDef *def, const QVariant &value)
{
    // A value with no field definition is returned as it is. Otherwise it takes the round trip
    // through the field's storage form.
    return def ? fromStorage(*def, toStorage(*def, value)) : value;
}

bool isBlankValue(const QVariant &v)
{
    // A string of spaces counts as blank, but a numeric zero does not. loadWorkingCopy relies on
    // this to put the default VAT code only where IVA holds nothing.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// The fields that a stored table and the stored layout of another share.
QStringList sharedFields(engine::Database &db, const QString &a, const QString &b)
{
    // Names are compared upper-cased. The result keeps the spelling and column order of table a,
    // so callers can use it directly as a column list for a.
    engine::TableStore store = db.tables();
    QStringList inB;
    for (const engine::StoredColumn &c : store.columns(b))
        inB << c.name.toUpper();
    QStringList out;
    for (const engine::StoredColumn &c : store.columns(a))
        if (inB.contains(c.name.toUpper()))
            out << c.name;
    return out;
}

// Quotes each name with the database's identifier quoting and joins them with ", ", ready for a
// SELECT list or an INSERT column list.
QString columnList(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &f : fields)
        quoted << engine::Database::quoteId(f);
    return quoted.join(QStringLiteral(", "));
}

// Writes working lines into the stored lines. The fields stored alike in
// both tables are copied by the database as they stand (what was written
// already follows the field's rules); the others (the line number, a whole
// number in the stored lines) are given as values read from the working
// line and go through the stored field's rules.
class LineCopier {
public:
    // The update statement binds the converted values at ?1..?n, the working rowid at ?n+1 and the
    // stored rowid at ?n+2. Example with copied A, B and converted X, Y: SET (A, B) = (SELECT A, B
    // FROM working WHERE rowid = ?3), X = ?1, Y = ?2 WHERE rowid = ?4.
    LineCopier(engine::Database &db, const engine::TableDef &working, const engine::TableDef &stored,
               const QStringList &copied, const QStringList &converted)
        : m_insert(db.prepare(insertSql(db, working, stored, copied, converted)))
    {
        // A converted field that the stored table lacks gets a null definition. bindConverted then
        // binds its value without conversion.
        for (const QString &f : converted)
            m_convertedDefs << stored.field(f);
        const int n = int(converted.size());
        QStringList sets;
        // All copied fields are set together from one subquery on the working row. The database
        // moves them without reading them into the program.
        if (!copied.isEmpty())
            sets << QStringLiteral("(%1) = (SELECT %1 FROM %2 WHERE rowid = ?%3)")
                        .arg(columnList(copied), db.qualifiedName(working))
                        .arg(n + 1);
        for (int i = 0; i < n; ++i)
            sets << QStringLiteral("%1 = ?%2").arg(engine::Database::quoteId(converted[i])).arg(i + 1);
        // When there is no field to set, no update statement is prepared, and update() then leaves
        // the stored line as it is.
        if (!sets.isEmpty())
            m_update.emplace(db.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                                            .arg(db.qualifiedName(stored), sets.join(QStringLiteral(", ")))
                                            .arg(n + 2)));
    }

    // A new stored line from the working line; `converted` holds the values
    // of the converted fields, in their order, first.
    void insert(qint64 workingRowid, const QVariantList &converted, qint64 autoinc, double numero)
    {
        // The parameter numbers follow insertSql: converted values first, then AUTOINC, NUMERO and
        // the working rowid.
        const int n = bindConverted(m_insert, converted);
        m_insert.bindInt(n + 1, autoinc);
        m_insert.bindDouble(n + 2, numero);
        m_insert.bindInt(n + 3, workingRowid);
        m_insert.execute();
    }

    // The stored line made again from the working line.
    void update(qint64 workingRowid, const QVariantList &converted, qint64 storedRowid)
    {
        // Nothing to rewrite: neither copied nor converted fields exist.
        if (!m_update)
            return;
        const int n = bindConverted(*m_update, converted);
        m_update->bindInt(n + 1, workingRowid);
        m_update->bindInt(n + 2, storedRowid);
        m_update->execute();
    }

private:
    // INSERT INTO stored (copied, converted, AUTOINC, NUMERO)
    // SELECT copied, ?1..?n, ?n+1, ?n+2 FROM working WHERE rowid = ?n+3
    static QString insertSql(engine::Database &db, const engine::TableDef &working, const engine::TableDef &stored,
                             const QStringList &copied, const QStringList &converted)
    {
        // Example with n = 1 converted field X and copied A: INSERT INTO stored (A, X, AUTOINC,
        // NUMERO) SELECT A, ?1, ?2, ?3 FROM working WHERE rowid = ?4.
        const int n = int(converted.size());
        QStringList selected;
        if (!copied.isEmpty())
            selected << columnList(copied);
        for (int i = 1; i <= n + 2; ++i)
            selected << QStringLiteral("?%1").arg(i);
        // The column list and the SELECT list must stay in the same order: copied, converted,
        // AUTOINC, NUMERO. Otherwise values land in the wrong columns.
        return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE rowid = ?%5")
            .arg(db.qualifiedName(stored),
                 columnList(QStringList(copied) << converted << QStringLiteral("AUTOINC") << QStringLiteral("NUMERO")),
                 selected.join(QStringLiteral(", ")), db.qualifiedName(working))
            .arg(n + 3);
    }

    int bindConverted(engine::Statement &st, const QVariantList &values) const
    {
        // values must hold at least as many entries as there are converted fields, and in the same
        // order. SaveDocument builds readFields with the converted fields first for this reason.
        const int n = int(m_convertedDefs.size());
        for (int i = 0; i < n; ++i)
            st.bind(i + 1, m_convertedDefs[i] ? toStorage(*m_convertedDefs[i], values[i]) : values[i]);
        return n;
    }

    QList<const FieldDef *> m_convertedDefs;
    engine::Statement m_insert;
    std::optional<engine::Statement> m_update;
};

} // namespace

// The header columns the store reads through readHeader. NUMERO is kept whole, DATA is parsed from
// its ISO text, and DOC_RO and CALCOLATO become flags.
struct DocumentStore::Header {
    qint64 rowid = 0;
    qint64 numero = 0;
    QString anno, tipodoc, numdoc, codcli, listino, valuta, codCaus, ccommessa;
    QDate data;
    double totipo = 0;
    bool docRo = false;
    bool calcolato = false;
};

// Keeps references to the shared data, working copy, locks and session for its whole life, and
// hooks into TDati's header writes.
DocumentStore::DocumentStore(TDati &dati, TDatiTmp &tmp, engine::RecordLocks &locks, DocumentSession &session,
                             platform::IUserInteraction *ui)
    : m_dati(dati), m_tmp(tmp), m_db(dati.database()), m_locks(locks), m_session(session), m_ui(ui)
{
    // The open document's header stored with a change to what the
    // calculation reads: it is not calculated, whatever wrote it.
    m_dati.headerNotCalculated = [this](qint64 numero) {
        // Only the document that is open in the session loses its calculated flag. Headers of
        // other documents are not affected.
        if (numero == m_session.NrInt())
            m_session.SetCalcolato(false);
    };
}

DocumentStore::~DocumentStore()
{
    // The hook captures this store, so it is removed before the store goes away.
    m_dati.headerNotCalculated = nullptr;
}

// The stock movements use the document's currency and the workstation's warning option. Amounts
// are converted through the working copy, and a causal is set only when the header has one.
std::unique_ptr<Stock> DocumentStore::stockFor(const Header &header, const std::optional<StockCausal> &causal,
                                               platform::IUserInteraction *warnings)
{
    // The document's stock movements, priced in its currency by the working copy.
    auto stock = std::make_unique<Stock>(
        m_db,
        [this](const QString &from, const QString &to, double value, const QString &mode, double stepSize) {
            return m_tmp.ConvertAmount(from, to, value, mode, stepSize);
        },
        warnings);
    if (causal)
        stock->SetCausal(*causal);
    stock->SetDocumentCurrency(header.valuta);
    stock->SetNoWarning(m_session.cNoWarningMagazzino());
    return stock;
}

// Unlike stockFor, this also needs a price converter. It takes the warning option as a constructor
// argument.
std::unique_ptr<StockMoveAcrossYears> DocumentStore::stockMoveAcrossYears(platform::IUserInteraction *warnings)
{
    return std::make_unique<StockMoveAcrossYears>(
        m_db,
        [this](const QString &from, const QString &to, double value, const QString &mode, double stepSize) {
            return m_tmp.ConvertAmount(from, to, value, mode, stepSize);
        },
        [this](const QString &from, const QString &to, double value, const QString &mode, double stepSize) {
            return m_tmp.ConvertPrice(from, to, value, mode, stepSize);
        },
        warnings, m_session.cNoWarningMagazzino());
}

// The faultInjection hook, when set, runs at each named point of a write. Whatever it throws takes
// the same path as a failure at that point.
void DocumentStore::step(const QString &name)
{
    if (faultInjection)
        faultInjection(name);
}

// Takes the first header row by rowid when NUMERO is repeated. The statement is cached and shared,
// so it is reset on both paths before it is used again.
std::optional<DocumentStore::Header> DocumentStore::readHeader(qint64 numero)
{
    engine::Statement &st = m_db.cached(
        QStringLiteral("SELECT rowid, NUMERO, ANNO, TIPODOC, NUMDOC, CODCLI, LISTINO, VALUTA, COD_CAUS, CCOMMESSA, "
                       "DATA, TOTIPO, DOC_RO, CALCOLATO FROM %1 WHERE NUMERO = ?1 ORDER BY rowid LIMIT 1")
            .arg(m_db.qualifiedName(m_db.table(HeaderTable))));
    st.bind(1, numero);
    // No row: the cached statement is reset here too, or the next readHeader would continue an old
    // query.
    if (!st.next()) {
        st.reset();
        return std::nullopt;
    }
    Header h;
    h.rowid = st.intValue(0);
    h.numero = qint64(st.doubleValue(1));
    h.anno = st.textValue(2);
    h.tipodoc = st.textValue(3);
    h.numdoc = st.textValue(4);
    h.codcli = st.textValue(5);
    h.listino = st.textValue(6);
    h.valuta = st.textValue(7);
    h.codCaus = st.textValue(8);
    h.ccommessa = st.textValue(9);
    h.data = engine::WriteRules::parseIsoDate(st.textValue(10));
    h.totipo = st.doubleValue(11);
    h.docRo = st.intValue(12) != 0;
    h.calcolato = st.intValue(13) != 0;
    st.reset();
    return h;
}

// The whole first header row, keyed by upper-case column name, with each value in its field's read
// form. An empty map when no header has that NUMERO.
QVariantMap DocumentStore::storedHeader(qint64 numero)
{
    const engine::TableDef &def = m_db.table(HeaderTable);
    engine::Statement st = m_db.prepare(
        QStringLiteral("SELECT * FROM %1 WHERE NUMERO = ?1 ORDER BY rowid LIMIT 1").arg(m_db.qualifiedName(def)));
    st.bind(1, double(numero));
    QVariantMap row;
    if (!st.next())
        return row;
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString name = st.columnName(i).toUpper();
        const FieldDef *field = def.field(name);
        row.insert(name, field ? fromStorage(*field, st.value(i)) : st.value(i));
    }
    return row;
}

// Row ids become decimal text, for example rowid 57 gives "57". Every lock call in this file uses
// this key with the header table's file name.
QString DocumentStore::lockKeyOf(qint64 rowid) const
{
    // The same key as a record lock taken on the header table's row.
    return QString::number(rowid);
}

// True when this store already holds the lock, or can take it now. A key taken here is remembered
// so that UnlockDocument releases it.
bool DocumentStore::holdsHeader(qint64 numero, qint64 rowid)
{
    const QString table = m_db.table(HeaderTable).fileName;
    if (m_locks.holds(table, lockKeyOf(rowid)))
        return true;
    // Not held yet (the tables were closed and opened again): take it now,
    // unless another workstation has it.
    if (!m_locks.tryLock(table, lockKeyOf(rowid)))
        return false;
    // Remembered under the document number, as OpenDocument and LockDocument also do.
    m_lockKeys.insert(numero, lockKeyOf(rowid));
    return true;
}

// Moves the browsing header table to the document through the NUMERO index. It does nothing while
// the table is inactive or a row is being edited, so typed values are not lost.
void DocumentStore::positionHeader(qint64 numero)
{
    engine::Table &h = *m_dati.DocT00;
    if (!h.isActive() || h.isEditing())
        return;
    h.setIndexName(QStringLiteral("NUMERO"));
    h.findKey({double(numero)});
}

// Only tables that are open and browsing are refreshed. A table in insert or edit state keeps its
// row as typed.
void DocumentStore::refreshBrowsing()
{
    for (engine::Table *t : {m_tmp.Documento, m_dati.DocT00, m_dati.DocD00, m_dati.Listini})
        if (t->isActive() && t->state() == Dataset::State::Browse)
            t->refresh();
}

// ---- numbering ------------------------------------------------------------------

QString DocumentStore::StoredNumber(const QString &number)
{
    // Example: "12/b" becomes "12/B", padded on the left by PadLeft to 15 characters. Headers
    // store NUMDOC in this form, so lookups must use it too.
    return PadLeft(UpCaseText(number), 15);
}

// The key is the year text followed by the fifth and sixth characters of CODNUM. For example
// CODNUM "XXXX01" with year "25" gives "2501". For an unknown type, found and progressive are
// false and the key is the year alone.
QString DocumentStore::seriesKey(const QString &type, const QString &year, bool *progressive, bool *found)
{
    const engine::TableDef &types = m_db.table(TypeTable);
    engine::Statement st = m_db.prepare(
        QStringLiteral("SELECT CODNUM, PROGRESSIV FROM %1 WHERE DOC IS ?1 ORDER BY rowid LIMIT 1")
            .arg(m_db.qualifiedName(types)));
    st.bind(1, toStorage(*types.field(QStringLiteral("DOC")), type));
    *found = st.next();
    *progressive = *found && st.intValue(1) != 0;
    const QString codnum = *found ? st.textValue(0) : QString();
    return year + codnum.mid(4, 2);
}

// Gives "1" for an unknown type. Otherwise it gives the series' NUM plus one, with "/suffix" when
// SUFFISSO is not blank. For example NUM 41 and suffix "B" give "42/B". It does not advance the
// series; PostNewHeader and SetDocNumber store the number.
void DocumentStore::NextDocNumber(const QString &type, const QString &year, QString &number, bool &progressive)
{
    number = QStringLiteral("1");
    progressive = false;
    bool found = false;
    const QString key = seriesKey(type, year, &progressive, &found);
    if (!found)
        return;
    const QString series = m_db.qualifiedName(m_db.table(SeriesTable));
    auto read = [&](qint64 *num, QString *suffix) {
        engine::Statement st = m_db.prepare(
            QStringLiteral("SELECT NUM, SUFFISSO FROM %1 WHERE CODNUM IS ?1 ORDER BY rowid LIMIT 1").arg(series));
        st.bind(1, key);
        if (!st.next())
            return false;
        *num = st.intValue(0);
        *suffix = st.textValue(1).trimmed();
        return true;
    };
    qint64 num = 0;
    QString suffix;
    try {
        // The first read is made outside a transaction. It is repeated inside the write
        // transaction, so a row that another workstation added meanwhile is found and not added a
        // second time.
        if (!read(&num, &suffix)) {
            // The series starts: its row is added once, even when two workstations ask together.
            auto tx = beginWrite(m_db, m_ui);
            if (!read(&num, &suffix)) {
                RowWriter w(m_db, m_db.table(SeriesTable), {QStringLiteral("CODNUM"), QStringLiteral("NUM")});
                w.set(0, key);
                w.set(1, 0);
                w.insert();
            }
            tx->commit();
        }
    } catch (const EngineError &e) {
        if (m_ui)
            m_ui->showWarning(e.message());
    }
    // After a failure, num and suffix keep what was read, so a missing series still gives "1".
    number = QString::number(num + 1);
    if (!suffix.isEmpty())
        number += QLatin1Char('/') + suffix;
}

namespace {

struct ParsedNumber {
    qint64 n = -1;
    QString suffix;
};

// Takes the digits before the first slash and the text after it, cut to 255 characters. "42/B"
// gives 42 and "B"; "  7 " gives 7 with no suffix; "B/42" gives n = -1.
ParsedNumber parseDocNumber(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const QString digits = slash < 0 ? text : text.left(slash);
    bool ok = false;
    const qint64 n = digits.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    return {n, slash < 0 ? QString() : text.mid(slash + 1).left(255)};
}

// Stores a series' last number (inside the caller's transaction).
void storeSeriesNumber(engine::Database &db, const QString &codnum, const ParsedNumber &number)
{
    // Updates the first series row with that CODNUM, or adds one when there is none. NUM and
    // SUFFISSO are written together, so an empty suffix clears the old one.
    const engine::TableDef &def = db.table(SeriesTable);
    engine::Statement st = db.prepare(
        QStringLiteral("SELECT rowid FROM %1 WHERE CODNUM IS ?1 ORDER BY rowid LIMIT 1").arg(db.qualifiedName(def)));
    st.bind(1, toStorage(*def.field(QStringLiteral("CODNUM")), codnum));
    const bool found = st.next();
    const qint64 rowid = found ? st.intValue(0) : 0;
    RowWriter w(db, def, {QStringLiteral("CODNUM"), QStringLiteral("NUM"), QStringLiteral("SUFFISSO")});
    w.set(0, codnum);
    w.set(1, number.n);
    w.set(2, number.suffix);
    if (found)
        w.update(rowid);
    else
        w.insert();
}

} // namespace

// Stores the given number as the series' last one for the type. A number that does not parse, or
// an unknown type, leaves the series unchanged. Engine errors become a warning.
void DocumentStore::SetDocNumber(const QString &type, const QString &number)
{
    const ParsedNumber parsed = parseDocNumber(number);
    if (parsed.n == -1)
        return; // not a number: nothing is stored
    try {
        auto tx = beginWrite(m_db, m_ui);
        const engine::TableDef &types = m_db.table(TypeTable);
        engine::Statement st = m_db.prepare(QStringLiteral("SELECT CODNUM FROM %1 WHERE DOC IS ?1 ORDER BY rowid LIMIT 1")
                                                .arg(m_db.qualifiedName(types)));
        st.bind(1, toStorage(*types.field(QStringLiteral("DOC")), type));
        if (!st.next())
            return; // no such type
        const QString codnum = st.textValue(0);
        st.reset();
        storeSeriesNumber(m_db, codnum, parsed);
        tx->commit();
    } catch (const EngineError &e) {
        if (m_ui)
            m_ui->showWarning(e.message());
    }
}

// Precondition: DocT00 is inserting a new header. In one write transaction it fixes the number,
// refuses a duplicate in a progressive series, posts the row, advances the series and locks the
// new row, then commits. It returns the number used, or nullopt after a warning or a refused
// field.
std::optional<QString> DocumentStore::PostNewHeader(const QString &year, const QString &type, const QString &number,
                                                    Numbering numbering)
{
    engine::Table &h = *m_dati.DocT00;
    if (h.state() != Dataset::State::Insert)
        throw EngineError(QStringLiteral("Nessuna nuova testata da registrare."));
    // Tells the error handlers whether a row was posted and must be reloaded after the rollback.
    bool posted = false;
    try {
        auto tx = beginWrite(m_db, m_ui);
        bool progressive = false, found = false;
        const QString key = seriesKey(type, year, &progressive, &found);
        QString given = UpCaseText(number);
        if (numbering == Numbering::TakeNext) {
            // The series' next number as it stands now, inside this transaction.
            const engine::TableDef &series = m_db.table(SeriesTable);
            engine::Statement st = m_db.prepare(
                QStringLiteral("SELECT NUM, SUFFISSO FROM %1 WHERE CODNUM IS ?1 ORDER BY rowid LIMIT 1")
                    .arg(m_db.qualifiedName(series)));
            st.bind(1, key);
            qint64 num = 0;
            QString suffix;
            if (st.next()) {
                num = st.intValue(0);
                suffix = st.textValue(1).trimmed();
            }
            // Read inside the write transaction, so two workstations cannot get the same next
            // number. For example NUM 41 with suffix "B" gives "42/B".
            given = QString::number(num + 1) + (suffix.isEmpty() ? QString() : QLatin1Char('/') + suffix);
        }
        const QString stored = StoredNumber(given);
        // Only progressive series refuse a number that is already used. Other types may repeat it.
        if (progressive) {
            if (const auto holder = NumberHolder(year, type, stored)) {
                // The type that holds the number is named: it may be another of the series.
                const QString desc = TypeDescription(*holder);
                // The data folder is free again before the user reads the warning.
                tx->rollback();
                if (m_ui)
                    m_ui->showWarning(QStringLiteral("Documento ") + desc + QStringLiteral(" già inserito."));
                return std::nullopt;
            }
        }
        h.fieldByName(QStringLiteral("ANNO")).setValue(year);
        h.fieldByName(QStringLiteral("TIPODOC")).setValue(type);
        h.fieldByName(QStringLiteral("NUMDOC")).setValue(stored);
        // NUMERO is read from the row being inserted before the post, to remember the lock under
        // it.
        const qint64 numero = qint64(h.fieldByName(QStringLiteral("NUMERO")).asFloat());
        h.post();
        posted = true;
        step(QStringLiteral("header"));
        // The number goes into the series of the document's own year.
        const ParsedNumber parsed = parseDocNumber(given);
        // The series moves only for a known type and a number that parses. A number such as "A1"
        // leaves it as it is.
        if (found && parsed.n != -1)
            storeSeriesNumber(m_db, key, parsed);
        step(QStringLiteral("series"));
        const engine::Record *row = h.currentRecord();
        const QString lockKey = lockKeyOf(row ? row->rowid : 0);
        // The lock is taken before the commit. If it cannot be taken, the Locked error rolls back
        // the header and the series, and the general handler shows the warning.
        if (!row || !m_locks.tryLock(m_db.table(HeaderTable).fileName, lockKey))
            throw EngineError(QStringLiteral("Impossibile bloccare la nuova testata."), EngineError::Kind::Locked);
        try {
            step(QStringLiteral("commit"));
            tx->commit();
        } catch (...) {
            // The row is gone with the transaction: so is its lock.
            m_locks.unlock(m_db.table(HeaderTable).fileName, lockKey);
            throw;
        }
        // The new document's lock is remembered like one taken by OpenDocument.
        m_lockKeys.insert(numero, lockKey);
        m_pending.clear(); // the new document is the open one
        return given;
    } catch (const engine::AbortException &) {
        // A field refused what was typed and has said so: the header stays
        // as typed for the person to correct, with nothing more to tell.
        if (posted && h.isActive())
            h.refresh();
        return std::nullopt;
    } catch (const std::exception &e) {
        // The posted row no longer exists after the rollback, so the table is reloaded to match
        // the data folder.
        if (posted && h.isActive())
            h.refresh(); // the row was rolled back
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Impossibile registrare la testata del documento.\r")
                              + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// ---- finding and locking --------------------------------------------------------

std::optional<QString> DocumentStore::NumberHolder(const QString &year, const QString &type,
                                                   const QString &storedNumber)
{
    bool progressive = false, found = false;
    // Removes the year prefix, keeping only the two series characters. When they are empty, the ?4
    // <> '' test disables the search over the other types of the series.
    const QString series = seriesKey(type, year, &progressive, &found).mid(year.size());
    const engine::TableDef &headers = m_db.table(HeaderTable);
    // The type's own header first, so that a number held twice names the type asked about.
    engine::Statement st = m_db.prepare(
        QStringLiteral("SELECT TIPODOC FROM %1 WHERE ANNO IS ?1 AND NUMDOC IS ?3 AND (TIPODOC IS ?2 OR (?4 <> '' AND "
                       "TIPODOC IN (SELECT DOC FROM %2 WHERE SUBSTR(CODNUM, 5, 2) IS ?4 AND PROGRESSIV <> 0))) "
                       "ORDER BY (TIPODOC IS ?2) DESC, rowid LIMIT 1")
            .arg(m_db.qualifiedName(headers), m_db.qualifiedName(m_db.table(TypeTable))));
    // Bound as ?1..?4 in this order. The series characters are bound as they are, to compare with
    // SUBSTR of CODNUM.
    const QVariantList params{toStorage(*headers.field(QStringLiteral("ANNO")), year),
                              toStorage(*headers.field(QStringLiteral("TIPODOC")), type),
                              toStorage(*headers.field(QStringLiteral("NUMDOC")), storedNumber), series};
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    if (!st.next())
        return std::nullopt;
    // The holding type's code, trimmed. The ORDER BY puts the requested type first when both it
    // and another type of the series hold the number.
    return st.textValue(0).trimmed();
}

bool DocumentStore::NumberTaken(const QString &year, const QString &type, const QString &storedNumber)
{
    return NumberHolder(year, type, storedNumber).has_value();
}

// Returns an empty string for an unknown type, since the missing row turns into an empty string.
QString DocumentStore::TypeDescription(const QString &type)
{
    return m_db
        .scalar(QStringLiteral("SELECT DESCRIZION FROM %1 WHERE DOC IS ?1 LIMIT 1")
                    .arg(m_db.qualifiedName(m_db.table(TypeTable))),
                {toStorage(*m_db.table(TypeTable).field(QStringLiteral("DOC")), type)})
        .toString()
        .trimmed();
}

// Uses the browsing table when it can, which moves it onto the found header. Otherwise it only
// tests that the row exists. number must be in the stored form, since it is compared with NUMDOC
// as stored.
bool DocumentStore::FindDocument(const QString &year, const QString &type, const QString &number)
{
    engine::Table &h = *m_dati.DocT00;
    if (h.isActive() && !h.isEditing()) {
        h.setIndexName(QStringLiteral("NUMDOC"));
        return h.findKey({year, type, number});
    }
    const engine::TableDef &def = m_db.table(HeaderTable);
    const QVariant found = m_db.scalar(
        QStringLiteral("SELECT 1 FROM %1 WHERE ANNO IS ?1 AND TIPODOC IS ?2 AND NUMDOC IS ?3 LIMIT 1")
            .arg(m_db.qualifiedName(def)),
        {toStorage(*def.field(QStringLiteral("ANNO")), year), toStorage(*def.field(QStringLiteral("TIPODOC")), type),
         toStorage(*def.field(QStringLiteral("NUMDOC")), number)});
    return found.isValid() && !found.isNull();
}

// The browsing table is moved to the document before the lock is tried, so it is positioned even
// when another workstation holds the lock.
bool DocumentStore::LockDocument(qint64 numero)
{
    const std::optional<Header> h = readHeader(numero);
    if (!h)
        return false;
    positionHeader(numero);
    const QString key = lockKeyOf(h->rowid);
    if (!m_locks.tryLock(m_db.table(HeaderTable).fileName, key))
        return false;
    m_lockKeys.insert(numero, key);
    return true;
}

// Releases the lock on the header's current row and any remembered key that no longer matches it.
// Returns false when the header is gone or this workstation did not hold the lock.
bool DocumentStore::UnlockDocument(qint64 numero)
{
    const std::optional<Header> h = readHeader(numero);
    const QString table = m_db.table(HeaderTable).fileName;
    // A lock taken on a row that has gone since is released all the same.
    const QString remembered = m_lockKeys.take(numero);
    // The remembered key points to another row when the header was written again under a new
    // rowid, or to nothing when the header was deleted. Either way that lock is released.
    if (!remembered.isEmpty() && (!h || remembered != lockKeyOf(h->rowid)))
        m_locks.unlock(table, remembered);
    if (!h)
        return false;
    positionHeader(numero);
    const QString key = lockKeyOf(h->rowid);
    // The header's current row is not locked by this store: nothing to release.
    if (!m_locks.holds(table, key))
        return false;
    m_locks.unlock(table, key);
    return true;
}

// A lock held by this store is not another's, so this returns false for the open document itself.
bool DocumentStore::IsDocumentLockedByOther(qint64 numero)
{
    const std::optional<Header> h = readHeader(numero);
    if (!h)
        return false;
    const QString table = m_db.table(HeaderTable).fileName;
    const QString key = lockKeyOf(h->rowid);
    return !m_locks.holds(table, key) && m_locks.isLockedByOther(table, key);
}

// ---- opening ----------------------------------------------------------------------

void DocumentStore::showDocumentActions()
{
    // Transforming is offered only for documents whose prices do not include VAT.
    if (m_session.window.setTransformEnabled)
        m_session.window.setTransformEnabled(!m_session.ScorporoIVA());
    if (m_session.window.setReadOnlyChecked) {
        // With no document open (NrInt -1), or its header gone, the read-only action shows
        // unchecked.
        const std::optional<Header> h = m_session.NrInt() >= 0 ? readHeader(m_session.NrInt()) : std::nullopt;
        m_session.window.setReadOnlyChecked(h && h->docRo);
    }
}

// Puts the session back to "no document": empty texts, NrInt -1, zero totals, lines hidden. It
// also empties the price list and the working totals.
void DocumentStore::clearOpenDocument()
{
    m_session.SetTipoDoc(QString());
    m_session.SetDescDoc(QString());
    m_session.SetNrDoc(QString());
    m_session.SetAnnoDoc(QString());
    m_session.SetCliDoc(QString());
    m_session.SetNomeFile(QString());
    m_session.SetCFDoc(0);
    m_session.SetNrInt(-1);
    m_session.SetScorporoIVA(false);
    m_dati.SetLisCli(QString());
    m_session.ShowCaption(false);
    m_session.SetTotIpo(0);
    m_session.ShowHypotheticalTotal();
    if (m_session.window.setLinesGridVisible)
        m_session.window.setLinesGridVisible(false);
    // With no document open, nothing is left to be saved.
    m_session.SetModificato(false);
    m_session.SetCalcolato(false);
    m_dati.workingTotals().Clear();
}

// Replaces the whole working table with the stored lines of one document, in RIGA order. NPEZZI 0
// becomes 1, a blank IVA gets the workstation's default code, and COSTTOT is computed as COSTUNI ×
// QTA. For example COSTUNI 2.5 and QTA 4 give 10. The lines are written with no STATO and so count
// as already stored.
void DocumentStore::loadWorkingCopy(qint64 numero)
{
    // Every field the stored lines share with the working lines, but the
    // document's number and the cost total, which the posting computes.
    QStringList fields;
    for (const QString &f : sharedFields(m_db, LineTable, WorkingTable))
        if (!sameName(f, "NUMERO") && !sameName(f, "COSTTOT") && !sameName(f, "STATO"))
            fields << f;
    const engine::TableDef &lines = m_db.table(LineTable);
    QList<const FieldDef *> defs;
    for (const QString &f : fields)
        defs << lines.field(f);
    // Each index is -1 when the field is not shared, and then it never matches the loop counter.
    const int qta = int(fields.indexOf(QStringLiteral("QTA")));
    const int costUni = int(fields.indexOf(QStringLiteral("COSTUNI")));
    const int pieces = int(fields.indexOf(QStringLiteral("NPEZZI")));
    const int vat = int(fields.indexOf(QStringLiteral("IVA")));
    const QString vatDefault = m_session.cIvaDefault();

    // Emptying and refilling happen in one transaction.
    engine::Transaction tx(m_db, engine::Database::TransactionMode::Deferred);
    m_db.exec(QStringLiteral("DELETE FROM ") + m_db.qualifiedName(m_db.table(WorkingTable)));
    engine::Statement read = m_db.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE NUMERO = ?1 ORDER BY RIGA, rowid")
            .arg(columnList(fields), m_db.qualifiedName(lines)));
    read.bind(1, numero);
    RowWriter w(m_db, m_db.table(WorkingTable), QStringList(fields) << QStringLiteral("COSTTOT"));
    while (read.next()) {
        w.clear();
        for (int i = 0; i < fields.size(); ++i) {
            QVariant v = defs[i] ? fromStorage(*defs[i], read.value(i)) : read.value(i);
            if (i == pieces && v.toLongLong() == 0)
                v = 1;
            else if (i == vat && isBlankValue(v))
                v = vatDefault;
            w.set(i, v);
        }
        // Cost and quantity are read as raw doubles from the stored columns, not through the
        // field's read form.
        const double cost = costUni >= 0 ? read.doubleValue(costUni) : 0.0;
        const double quantity = qta >= 0 ? read.doubleValue(qta) : 0.0;
        w.set(int(fields.size()), cost * quantity);
        w.insert();
    }
    tx.commit();
}

// Cancels a line being typed and drops pending sources. It then releases the lock, empties the
// working lines and clears the session, so the next OpenDocument starts from nothing.
void DocumentStore::CloseDocument()
{
    if (m_tmp.Documento->isActive() && m_tmp.Documento->isEditing())
        m_tmp.Documento->cancel();
    m_pending.clear();
    if (m_session.NrInt() >= 0)
        UnlockDocument(m_session.NrInt());
    m_db.exec(QStringLiteral("DELETE FROM ") + m_db.qualifiedName(m_db.table(WorkingTable)));
    if (m_tmp.Documento->isActive())
        m_tmp.Documento->refresh();
    m_tmp.setIpoOk(false);
    clearOpenDocument();
    m_session.SetModificato(false);
    m_session.SetCalcolato(false);
    showDocumentActions();
}

// Locks the new document before releasing the previous one, then loads its lines and fills the
// session from its header. On a failed lock or load, no document is left open or locked, and it
// returns false.
bool DocumentStore::OpenDocument(qint64 previous, qint64 numero, const QString &type, const QString &typeDescription,
                                 bool vatInclusive)
{
    if (m_tmp.Documento->isActive() && m_tmp.Documento->isEditing())
        m_tmp.Documento->cancel();
    m_pending.clear(); // what was taken over and not saved is dropped with the working lines
    m_dati.workingTotals().Clear(); // and so is what a recalculation computed
    const std::optional<Header> h = readHeader(numero);
    const QString table = m_db.table(HeaderTable).fileName;
    // Testing and taking the lock is one step: no other workstation can take it in between.
    const bool locked = h && m_locks.tryLock(table, lockKeyOf(h->rowid));
    if (!locked) {
        // No document is open any more, so the previous one is not kept locked either.
        if (previous >= 0 && previous != numero)
            UnlockDocument(previous);
        clearOpenDocument();
        showDocumentActions();
        return false;
    }
    // Recorded before anything that can fail, so the failure path's UnlockDocument finds the key.
    m_lockKeys.insert(numero, lockKeyOf(h->rowid));
    if (previous >= 0 && previous != numero)
        UnlockDocument(previous);
    positionHeader(numero);

    // The session reads as no document while the lines load. It names the document only once they
    // have loaded.
    m_session.SetNrInt(-1);
    try {
        // Controls stay disabled during the load and are enabled again on the success path and on
        // the failure path.
        m_tmp.Documento->disableControls();
        loadWorkingCopy(numero);
        m_tmp.Documento->enableControls();
    } catch (const std::exception &e) {
        m_tmp.Documento->enableControls();
        // A failed load leaves no half-open document: the lock is released and the session
        // cleared.
        UnlockDocument(numero);
        clearOpenDocument();
        showDocumentActions();
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Impossibile caricare le righe del documento.\r") + QString::fromUtf8(e.what()));
        return false;
    }
    if (m_tmp.Documento->isActive())
        m_tmp.Documento->refresh();
    // The lines went in as posted lines: the running total is recomputed when idle.
    m_tmp.setIpoOk(false);

    m_session.SetTipoDoc(type);
    m_session.SetDescDoc(typeDescription);
    // CFDoc comes from the type's TIPO column, or 0 when the type has no row or TIPO is null.
    const QVariant kind = m_db.scalar(QStringLiteral("SELECT TIPO FROM %1 WHERE DOC IS ?1 ORDER BY rowid LIMIT 1")
                                          .arg(m_db.qualifiedName(m_db.table(TypeTable))),
                                      {type});
    m_session.SetCFDoc(kind.isNull() ? 0 : kind.toInt());
    m_session.SetNrDoc(h->numdoc.trimmed());
    m_session.SetNrInt(int(numero));
    m_session.SetAnnoDoc(h->anno);
    m_session.SetCliDoc(h->codcli);
    m_dati.SetLisCli(h->listino);
    m_session.SetScorporoIVA(vatInclusive);
    // Type description, a space and the trimmed number. For example "Fattura" and "12" give
    // "Fattura 12", which ShowCaption then shows with the title.
    m_session.SetNomeFile(typeDescription + QLatin1Char(' ') + m_session.NrDoc());
    m_session.ShowCaption(true);
    m_session.SetTotIpo(h->totipo);
    m_session.ShowHypotheticalTotal();
    if (m_session.window.setLinesGridVisible)
        m_session.window.setLinesGridVisible(true);
    m_session.SetModificato(false);
    // Calculated as it was saved: a document calculated and saved is not
    // calculated again before printing.
    m_session.SetCalcolato(h->calcolato);
    // The counter account follows the header's type and customer.
    m_session.SetControPartita(m_dati.GetDocCSP(h->tipodoc, h->codcli));
    showDocumentActions();
    return true;
}

// ---- saving ------------------------------------------------------------------------

bool DocumentStore::SaveDocument()
{
    // Returns true when the document and the working copy were written. m_saveFailureShown tells
    // the caller whether a warning has already explained a false result.
    m_saveFailureShown = false;
    const int nrInt = m_session.NrInt();
    // No document open (-1), and also NrInt 0, means nothing to save.
    if (nrInt <= 0)
        return false;
    engine::Table &working = *m_tmp.Documento;
    // Posts a line still being typed, so it is read with the rest.
    if (working.isActive())
        working.checkBrowseMode(); // a line being typed is part of what is saved
    const std::optional<Header> header = readHeader(nrInt);
    if (!header || !holdsHeader(nrInt, header->rowid))
        return false; // the header is gone, or another workstation holds it
    // A document dated out of its year's series goes in neither.
    if (const std::optional<QString> refusal
        = DateOutsideItsYear(DocumentTypeRules::read(m_db, header->tipodoc), header->anno, header->data)) {
        if (m_ui)
            m_ui->showWarning(*refusal);
        m_saveFailureShown = m_ui != nullptr;
        return false;
    }

    // Pairs of header field and value from recalculations since the last save. They are written
    // with the lines and cleared only after the commit.
    const WorkingTotals::Values totals = m_dati.workingTotals().For(nrInt);
    // Lines whose VAT codes the header's totals cannot hold are not stored.
    {
        const QVariantMap stored = storedHeader(nrInt);
        // The stored bank charge counts unless a recalculation gives a newer one. If SPESEBANCA
        // appears more than once, the last value wins.
        double charge = stored.value(QStringLiteral("SPESEBANCA")).toDouble();
        for (const auto &[field, value] : totals)
            if (field == QLatin1String("SPESEBANCA"))
                charge = value.toDouble();
        const QString refusal = WorkingVatCodesRefusal(m_db, WorkingTable,
                                                       stored.value(QStringLiteral("IVASPBANCA")).toString(), charge);
        if (!refusal.isEmpty()) {
            if (m_ui)
                m_ui->showWarning(refusal + QStringLiteral("\nIl documento non è stato salvato."));
            m_saveFailureShown = m_ui != nullptr;
            return false;
        }
    }
    // Done before the write transaction and outside it, so the marks are already there whatever
    // the transaction does. markPendingSources learns from the returned set which sources were
    // fully marked.
    const QSet<qint64> serverMarked = markPendingSourcesOnServer(nrInt);
    // For example: session calculated, stored header not calculated and no waiting totals give
    // false. The header is never flagged calculated without figures of a calculation.
    const bool calculated = m_session.Calcolato() && (header->calcolato || !totals.isEmpty());
    // Warnings raised inside the transaction are held here and shown only after the working copy
    // has been updated.
    DeferredWarnings deferred(m_ui);
    bool underStock = false;
    // Changes for the working rows, applied only after the data folder commits. true in remove
    // deletes the row; otherwise AUTOINC is set and STATO cleared.
    struct WorkingUpdate {
        qint64 rowid;
        bool remove;
        qint64 autoinc;
    };
    std::vector<WorkingUpdate> workingUpdates;
    try {
        auto tx = beginWrite(m_db, m_ui);
        UiRedirect redirect(m_tmp, &deferred);

        // The header: whether it is calculated, and what recalculations
        // computed since the last save, stored with the lines they go with.
        // It is stored as calculated only with figures of a calculation:
        // those waiting here, or those it holds already.
        QStringList headerFields{QStringLiteral("CALCOLATO")};
        // The header gets CALCOLATO first, then each waiting total, in the same order as the
        // values set below.
        for (const auto &[field, value] : totals)
            headerFields << field;
        RowWriter headerWriter(m_db, m_db.table(HeaderTable), headerFields);
        headerWriter.set(0, calculated);
        for (int i = 0; i < totals.size(); ++i)
            headerWriter.set(i + 1, totals[i].second);
        headerWriter.update(header->rowid);
        step(QStringLiteral("header"));

        const std::optional<StockCausal> causal = Stock::FindCausal(m_db, header->codCaus);
        const std::unique_ptr<Stock> movements = stockFor(*header, causal, &deferred);
        Stock &stock = *movements;
        std::unique_ptr<StockMoveAcrossYears> across = stockMoveAcrossYears(&deferred);
        // before and after enclose all line writes, so the move of stock across years can compare
        // the two states.
        across->before(nrInt, header->anno, causal);
        // Without a causal no line moves stock. underStock stays true once any move reports stock
        // below its minimum.
        auto move = [&](int sign, const QVariant &kind, const QVariant &qty, const QVariant &amount,
                        const QVariant &code) {
            if (!causal)
                return;
            underStock |= stock.UpdateStock(sign, kind.toString(), header->data, amount.toDouble(), qty.toDouble(),
                                            code.toString());
            step(QStringLiteral("stock"));
        };

        // The working lines, hidden ones included, in line order: what the
        // copy cannot take inside the database, and what moves stock, is read.
        const engine::TableDef &workingDef = m_db.table(WorkingTable);
        const engine::TableDef &linesDef = m_db.table(LineTable);
        QStringList copied, converted;
        // Fields with the same type, size and decimals in both tables are copied by the database;
        // the rest are converted in the program. For example QTA with 10 digits in one table and
        // 12 in the other is converted. STATO, AUTOINC and NUMERO are set separately.
        for (const QString &f : sharedFields(m_db, WorkingTable, LineTable)) {
            if (sameName(f, "STATO") || sameName(f, "AUTOINC") || sameName(f, "NUMERO"))
                continue;
            const FieldDef *from = workingDef.field(f), *to = linesDef.field(f);
            const bool alike = from && to && from->type == to->type && from->size == to->size
                            && from->decimals == to->decimals;
            (alike ? copied : converted) << f;
        }
        // The fields that move stock, read as the stored line keeps them.
        struct Moved {
            QString name;
            int at = -1;                 // column in the read, -1 when the tables lack the field
            const FieldDef *def = nullptr; // the stored line's field
        };
        // The fields whose values drive stock: price list kind, article code, quantity and amount.
        Moved kindAt{QStringLiteral("LISTINO")}, codeAt{QStringLiteral("CODART")}, qtyAt{QStringLiteral("QTA")},
            amountAt{QStringLiteral("PREZZO2")};
        QStringList readFields = converted; // the converted fields first, as LineCopier takes them
        // A stock field that is also converted is read a second time at m->at. LineCopier uses
        // only the first entries, one per converted field.
        for (Moved *m : {&kindAt, &codeAt, &qtyAt, &amountAt}) {
            if (!copied.contains(m->name) && !converted.contains(m->name))
                continue;
            m->at = int(readFields.size());
            m->def = linesDef.field(m->name);
            readFields << m->name;
        }
        struct Line {
            qint64 rowid;
            qint64 autoinc;
            QString state;
            QVariantList values; // the read fields, as the working line keeps them
        };
        std::vector<Line> lines;
        {
            // Read with the working table's definitions, so the values are as the working line
            // keeps them. The value lambda puts them into stored form for stock.
            QList<const FieldDef *> readDefs;
            for (const QString &f : readFields)
                readDefs << workingDef.field(f);
            // Every working line, whatever its state, in line order. The first three columns are
            // rowid, AUTOINC and STATO.
            engine::Statement read = m_db.prepare(
                QStringLiteral("SELECT rowid, AUTOINC, STATO%1 FROM %2 ORDER BY RIGA, rowid")
                    .arg(readFields.isEmpty() ? QString() : QStringLiteral(", ") + columnList(readFields),
                         m_db.qualifiedName(workingDef)));
            while (read.next()) {
                Line l;
                l.rowid = read.intValue(0);
                // A null AUTOINC gives -1: the line has never been stored.
                l.autoinc = read.isNull(1) ? -1 : qint64(read.doubleValue(1));
                l.state = read.textValue(2);
                l.values.reserve(readFields.size());
                for (int i = 0; i < readFields.size(); ++i) {
                    const FieldDef *def = readDefs[i];
                    l.values << (def ? fromStorage(*def, read.value(i + 3)) : read.value(i + 3));
                }
                lines.push_back(std::move(l));
            }
        }
        // Stock moves by the value the stored line will hold. A field missing from both tables
        // gives an invalid QVariant.
        auto value = [](const Line &l, const Moved &m) {
            return m.at < 0 ? QVariant() : asStored(m.def, l.values[m.at]);
        };

        // New lines take their numbers from the counters in one block.
        int newLines = 0;
        // Only lines never stored and in state "I" need a number. For example 3 such lines reserve
        // one block of 3: the returned value goes to the first and each next line takes one more.
        for (const Line &l : lines)
            newLines += l.autoinc < 0 && l.state == QLatin1String("I");
        engine::Counters counters(m_db, &deferred);
        qint64 nextAutoinc =
            newLines ? counters.next(m_dati.DocD00->tableName(), QStringLiteral("AUTOINC"), newLines, 1) : 0;
        step(QStringLiteral("counters"));

        LineCopier copier(m_db, workingDef, linesDef, copied, converted);
        // Finds the stored line by AUTOINC within this document. Its old kind, code, quantity and
        // amount are what a delete or a change takes back out of stock.
        engine::Statement &findLine = m_db.cached(
            QStringLiteral("SELECT rowid, LISTINO, CODART, QTA, PREZZO2 FROM %1 WHERE AUTOINC = ?1 AND NUMERO = ?2 "
                           "ORDER BY rowid LIMIT 1")
                .arg(m_db.qualifiedName(linesDef)));
        struct Stored {
            qint64 rowid;
            QVariant kind, code, qty, amount;
        };
        auto find = [&](qint64 autoinc) -> std::optional<Stored> {
            findLine.bind(1, autoinc);
            // NUMERO is bound as a double, the form used for it everywhere in this file.
            findLine.bind(2, double(header->numero));
            std::optional<Stored> s;
            if (findLine.next())
                s = Stored{findLine.intValue(0), findLine.textValue(1), findLine.textValue(2),
                           findLine.doubleValue(3), findLine.doubleValue(4)};
            findLine.reset();
            return s;
        };

        // "I" without AUTOINC inserts and adds stock. "C" with AUTOINC deletes the stored line and
        // removes its stock. "M" with AUTOINC rewrites the line, removing the old stock and adding
        // the new. Other combinations, and a stored line no longer found, write nothing stored.
        // Afterwards every "C" line is dropped from the working copy, and any line with a state or
        // a new number has its STATO cleared.
        for (const Line &l : lines) {
            qint64 newAutoinc = -1;
            if (l.autoinc < 0 && l.state == QLatin1String("I")) {
                newAutoinc = nextAutoinc++;
                copier.insert(l.rowid, l.values, newAutoinc, double(header->numero));
                step(QStringLiteral("line"));
                move(+1, value(l, kindAt), value(l, qtyAt), value(l, amountAt),
                     value(l, codeAt));
            } else if (l.autoinc >= 0 && l.state == QLatin1String("C")) {
                if (const std::optional<Stored> s = find(l.autoinc)) {
                    RowWriter(m_db, linesDef, {QStringLiteral("AUTOINC")}).remove(s->rowid);
                    step(QStringLiteral("line"));
                    move(-1, s->kind, s->qty, s->amount, s->code);
                }
            } else if (l.autoinc >= 0 && l.state == QLatin1String("M")) {
                if (const std::optional<Stored> s = find(l.autoinc)) {
                    copier.update(l.rowid, l.values, s->rowid);
                    step(QStringLiteral("line"));
                    move(-1, s->kind, s->qty, s->amount, s->code);
                    move(+1, value(l, kindAt), value(l, qtyAt), value(l, amountAt),
                         value(l, codeAt));
                }
            }
            // The working line's new state, written once the data folder has committed.
            if (l.state == QLatin1String("C"))
                workingUpdates.push_back({l.rowid, true, 0});
            else if (!l.state.isEmpty() || newAutoinc >= 0)
                workingUpdates.push_back({l.rowid, false, newAutoinc >= 0 ? newAutoinc : l.autoinc});
        }
        // Any message about stock across years waits with the other deferred warnings.
        if (const QString told = across->after(nrInt, header->anno, causal); !told.isEmpty())
            deferred.showWarning(told);
        // Sources are marked in the same transaction as the lines, so the marks and the document
        // commit or roll back together. Server-side line marks are the exception.
        markPendingSources(nrInt, serverMarked);
        step(QStringLiteral("commit"));
        tx->commit();
        // Cleared only after a successful commit. A failed save keeps the pending sources and the
        // totals for the next try.
        m_pending.clear();
        m_dati.workingTotals().Clear();
        m_session.SetCalcolato(calculated);
    } catch (const std::exception &e) {
        // The transaction rolled back, so the browsing tables are reloaded to show the data folder
        // unchanged.
        refreshBrowsing();
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Errore durante il salvataggio del documento:\r")
                              + QString::fromUtf8(e.what())
                              + QStringLiteral("\rIl documento e il magazzino non sono stati modificati."));
        m_saveFailureShown = m_ui != nullptr;
        return false;
    }
    // The working copy is scratch in the workstation's own folder: it takes
    // the stored lines' states in a transaction of its own, after the data
    // folder's, so that no data-folder transaction spans two files. Should
    // that fail, or the program end in between, the working copy is read
    // again from the stored document.
    try {
        // A working-copy failure does not undo the save. The function still returns true once the
        // data folder has committed.
        engine::Transaction wtx(m_db, engine::Database::TransactionMode::Deferred);
        RowWriter workingWriter(m_db, m_db.table(WorkingTable), {QStringLiteral("AUTOINC"), QStringLiteral("STATO")});
        for (const WorkingUpdate &u : workingUpdates) {
            if (u.remove) {
                workingWriter.remove(u.rowid);
            } else {
                workingWriter.set(0, u.autoinc);
                workingWriter.set(1, QVariant());
                workingWriter.update(u.rowid);
            }
        }
        step(QStringLiteral("working copy"));
        wtx.commit();
    } catch (const std::exception &) {
        // The working rows may now disagree with the stored lines, so they are rebuilt from the
        // stored document.
        try {
            loadWorkingCopy(nrInt);
        } catch (const std::exception &e) {
            deferred.showWarning(QStringLiteral("Impossibile rileggere le righe del documento.\r")
                                 + QString::fromUtf8(e.what()));
        }
    }
    refreshBrowsing();
    m_session.SetModificato(false);
    deferred.flush();
    // Shown after the deferred warnings, once for the whole save.
    if (underStock && m_ui)
        m_ui->showWarning(QStringLiteral("Alcuni articoli sono sotto scorta. Verificare..."));
    return true;
}

// ---- deleting -------------------------------------------------------------------

bool DocumentStore::DeleteDocument(qint64 numero)
{
    // Releases the lock only when it was not held before, so deleting the open document keeps its
    // lock. Every line's stock is reversed and all rows go in one write transaction.
    const std::optional<Header> header = readHeader(numero);
    if (!header)
        return false;
    const QString table = m_db.table(HeaderTable).fileName;
    const QString key = lockKeyOf(header->rowid);
    // Remembers whether this workstation already held the lock, for example because the document
    // is open, so only a lock taken here is released.
    const bool heldBefore = m_locks.holds(table, key);
    // The lock is taken for the delete itself, so nobody opens the document meanwhile.
    if (!m_locks.tryLock(table, key)) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Non posso cancellare il documento perchè usato da un altro utente."));
        return false;
    }
    DeferredWarnings deferred(m_ui);
    try {
        auto tx = beginWrite(m_db, m_ui);
        // A document that is read-only, or booked in the due dates or the
        // books, stays: read inside the transaction, before anything is written.
        const QVariantMap row = storedHeader(numero);
        // Maps a field name to the header row read inside the transaction. Names are upper-cased
        // to match storedHeader's keys.
        const HeaderValues values = [&row](const char *field) { return row.value(QString::fromLatin1(field).toUpper()); };
        // A hold refuses the delete. The transaction is rolled back before the warning, so the
        // data folder is free while the user reads it.
        if (const DocumentHold hold = FindDocumentHold(m_db, values, true)) {
            tx->rollback();
            if (!heldBefore)
                m_locks.unlock(table, key);
            if (m_ui)
                m_ui->showWarning(hold.deleteRefusal(DocumentName(values, TypeDescription(header->tipodoc))));
            return false;
        }
        UiRedirect redirect(m_tmp, &deferred);
        const std::optional<StockCausal> causal = Stock::FindCausal(m_db, header->codCaus);
        const std::unique_ptr<Stock> movements = stockFor(*header, causal, &deferred);
        Stock &stock = *movements;
        std::unique_ptr<StockMoveAcrossYears> across = stockMoveAcrossYears(&deferred);
        across->before(numero, header->anno, causal);

        const engine::TableDef &linesDef = m_db.table(LineTable);
        engine::Statement read = m_db.prepare(
            QStringLiteral("SELECT rowid, LISTINO, CODART, QTA, PREZZO2 FROM %1 WHERE NUMERO = ?1 ORDER BY RIGA, rowid")
                .arg(m_db.qualifiedName(linesDef)));
        read.bind(1, double(numero));
        RowWriter remover(m_db, linesDef, {QStringLiteral("AUTOINC")});
        while (read.next()) {
            // Each line's stock is taken out with its stored kind, amount, quantity and code, but
            // only when the header's causal exists.
            if (causal) {
                stock.UpdateStock(-1, read.textValue(1), header->data, read.doubleValue(4), read.doubleValue(3),
                                  read.textValue(2));
                step(QStringLiteral("stock"));
            }
            remover.remove(read.intValue(0));
            step(QStringLiteral("line"));
        }
        // The header goes after its lines, in the same transaction.
        RowWriter(m_db, m_db.table(HeaderTable), {QStringLiteral("NUMERO")}).remove(header->rowid);
        step(QStringLiteral("header"));
        // Called once header and lines are gone, with -1 as the document number and no causal.
        if (const QString told = across->after(-1, header->anno, std::nullopt); !told.isEmpty())
            deferred.showWarning(told);
        step(QStringLiteral("commit"));
        tx->commit();
    } catch (const std::exception &e) {
        if (!heldBefore)
            m_locks.unlock(table, key);
        refreshBrowsing();
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Errore durante la cancellazione del documento:\r")
                              + QString::fromUtf8(e.what())
                              + QStringLiteral("\rIl documento e il magazzino non sono stati modificati."));
        return false;
    }
    if (!heldBefore)
        m_locks.unlock(table, key);
    refreshBrowsing();
    deferred.flush();
    return true;
}

// ---- importing lines ---------------------------------------------------------------

void DocumentStore::ImportDocLines(qint64 source, qint64 target, int &lineCounter, bool sourceVatInclusive,
                                   bool selective, bool markImported, bool addReference, Dataset &targetLines,
                                   const QString &defaultCounterAccount, const QString &targetCurrency,
                                   const QString &sourceTypeDescription)
{
    // Appends a source document's lines to targetLines and records the source in m_pending, so the
    // save marks it. lineCounter gives the RIGA numbers in steps of 100. A selective import that
    // takes nothing restores the previous state.
    const std::optional<Header> src = readHeader(source);
    if (!src) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Documento non trovato."));
        return;
    }
    positionHeader(source);
    // Fields the target lines lack are skipped without error.
    auto set = [&](const char *name, const QVariant &v) {
        if (engine::Field *f = targetLines.findField(QString::fromLatin1(name)))
            f->setValue(v);
    };
    // What a selective import that takes no line puts back: the working copy,
    // its counter, the session's flags and what waits for the save.
    const int counterBefore = lineCounter;
    const bool modificatoBefore = m_session.Modificato();
    const bool calcolatoBefore = m_session.Calcolato();
    const std::optional<PendingSource> pendingBefore =
        m_pending.contains(source) ? std::optional<PendingSource>(m_pending.value(source)) : std::nullopt;
    const engine::Bookmark currentBefore = targetLines.bookmark();
    QList<engine::Bookmark> referenceLines;
    // Two comment lines: a blank one, then the reference. For example counter 300 gives RIGA 400
    // and 500, and imported lines continue from 600.
    if (addReference) {
        for (int i = 0; i < 2; ++i) {
            lineCounter += 100;
            targetLines.append();
            set("RIGA", lineCounter);
            set("NUMERO", double(target));
            for (const char *n : {"LISTEST", "LISTINO", "CODARTF"})
                set(n, QStringLiteral("Commento"));
            for (const char *n : {"PREZZO1", "PREZZO2", "COSTUNI", "RAEE"})
                set(n, 0.0);
            set("FIX", false);
            if (i == 1)
                set("DESCRIZION", SourceReference(sourceTypeDescription, src->numdoc, src->data));
            targetLines.post();
            referenceLines << targetLines.bookmark();
        }
    }
    m_session.SetModificato(true);
    m_session.SetCalcolato(false);

    // The source is marked when the open document is saved (markPendingSources).
    {
        // An entry left for another target is started again, so marks meant for one document never
        // carry over to another.
        PendingSource &pending = m_pending[source];
        if (pending.target != target) {
            pending = PendingSource{};
            pending.target = target;
        }
    }
    // Compares the row count and the number of taken source lines before and after the
    // selectiveImport hook. A change in either counts as a line taken.
    if (selective) {
        const int linesBefore = targetLines.recordCount();
        const qsizetype takenBefore = m_pending[source].lines.size();
        if (selectiveImport)
            selectiveImport({source, sourceTypeDescription, targetCurrency, sourceVatInclusive, defaultCounterAccount,
                             markImported});
        // Both counts unchanged: the reference lines are removed, and the cursor, counter, session
        // flags and pending entry are restored.
        if (targetLines.recordCount() == linesBefore && m_pending[source].lines.size() == takenBefore) {
            // Nothing taken ("Annulla" or no line chosen): the reference lines
            // go again, never having been part of the document.
            dropAppendedLines(targetLines, referenceLines);
            if (currentBefore.valid && targetLines.bookmarkValid(currentBefore))
                targetLines.gotoBookmark(currentBefore);
            lineCounter = counterBefore;
            m_session.SetModificato(modificatoBefore);
            m_session.SetCalcolato(calcolatoBefore);
            if (pendingBefore)
                m_pending[source] = *pendingBefore;
            else
                m_pending.remove(source);
            refreshBrowsing();
            return;
        }
    } else {
        // Whole import: every source line in RIGA order, read through OpenSql.
        engine::MemTable lines(m_db);
        lines.setName(QStringLiteral("QImportLines"));
        engine::SqlStatement st(QStringLiteral("Select D.* from DocD00 D "));
        st.add(QStringLiteral("WHERE D.NUMERO=")).value(double(source)).add(QStringLiteral(" ORDER BY RIGA"));
        if (!m_dati.OpenSql(st.serverText(), &lines, true))
            return;
        const bool targetVatInclusive = m_session.ScorporoIVA();
        for (lines.first(); !lines.eof(); lines.next()) {
            auto from = [&](const char *n) { return lines.fieldByName(QString::fromLatin1(n)).value(); };
            const QString vat = lines.fieldByName(QStringLiteral("IVA")).asString();
            // Prices are converted from the source's currency, then moved between VAT-inclusive
            // and VAT-exclusive form by the line's own VAT code.
            auto price = [&](const char *n) {
                const double v = m_tmp.ConvertPrice(src->valuta, targetCurrency, from(n).toDouble(), QStringLiteral("V"), 1);
                return ConvertVatInclusion(m_db, vat, sourceVatInclusive, targetVatInclusive, v);
            };
            lineCounter += 100;
            targetLines.append();
            set("NUMERO", double(target));
            set("RIGA", lineCounter);
            for (const char *n : {"CODART", "CODARTF", "CODFORN", "DESCRIZION", "UM", "QTA", "RICEXT", "SCOEXT",
                                  "SCONTO1", "RICARICO", "IVA", "FIX", "NPEZZI", "LISTEST", "LISTINO", "NOTE",
                                  "COSTUNI", "RAEE"})
                set(n, from(n));
            set("IMP", false);
            set("PREZZO", price("PREZZO"));
            set("PREZZO1", price("PREZZO1"));
            // PREZZO2 is converted as an amount, not a price, and then takes the same VAT
            // conversion.
            const double amount =
                m_tmp.ConvertAmount(src->valuta, targetCurrency, from("PREZZO2").toDouble(), QStringLiteral("V"), 1);
            set("PREZZO2", ConvertVatInclusion(m_db, vat, sourceVatInclusive, targetVatInclusive, amount));
            set("CCOMMESSA", src->ccommessa.trimmed().isEmpty() ? from("CCOMMESSA") : QVariant(src->ccommessa));
            const QString csp = lines.fieldByName(QStringLiteral("CSP")).asString();
            // The counter account is copied only when it differs from the default, so lines with
            // the default keep the target's own.
            if (csp.trimmed() != defaultCounterAccount)
                set("CSP", csp);
            targetLines.post();
            m_session.SetModificato(true);
            m_session.SetCalcolato(false);
        }
    }

    // Flags only accumulate. A whole import and a selective one of the same source leave both
    // flags set.
    PendingSource &pending = m_pending[source];
    pending.whole = pending.whole || !selective;
    pending.selective = pending.selective || selective;
    pending.markImported = pending.markImported || markImported;
    refreshBrowsing();
}

// Removes appended lines with the delete events detached. The Restore object puts the events back
// when it goes out of scope, including after an exception.
void DocumentStore::dropAppendedLines(engine::Dataset &lines, const QList<engine::Bookmark> &appended)
{
    // Lines never stored leave at once: not marked for the save's deletion,
    // not asked about.
    const engine::Dataset::NotifyEvent beforeDelete = std::exchange(lines.beforeDelete, nullptr);
    const engine::Dataset::NotifyEvent afterDelete = std::exchange(lines.afterDelete, nullptr);
    const struct Restore {
        engine::Dataset &d;
        const engine::Dataset::NotifyEvent &before, &after;
        ~Restore()
        {
            d.beforeDelete = before;
            d.afterDelete = after;
        }
    } restore{lines, beforeDelete, afterDelete};
    // A bookmark no longer valid is skipped.
    for (const engine::Bookmark &b : appended)
        if (lines.bookmarkValid(b)) {
            lines.gotoBookmark(b);
            lines.remove();
        }
}

// The first line taken ties the source to the open document. Taking the same RIGA twice records it
// once.
void DocumentStore::TakeSourceLine(qint64 source, double riga)
{
    PendingSource &pending = m_pending[source];
    if (pending.target == 0)
        pending.target = m_session.NrInt();
    if (!pending.lines.contains(riga))
        pending.lines << riga;
}

bool DocumentStore::IsSourcePending(qint64 source) const
{
    return m_pending.contains(source);
}

// A whole import makes every line of the source pending.
bool DocumentStore::IsSourceLinePending(qint64 source, double riga) const
{
    const auto it = m_pending.constFind(source);
    return it != m_pending.cend() && (it->whole || it->lines.contains(riga));
}

QList<qint64> DocumentStore::PendingSources() const
{
    return m_pending.keys();
}

// Marks the sources the open document took over; runs inside the save's
// write transaction. In server mode the source lines live on the data server
// and were marked there before the transaction (serverMarked).
void DocumentStore::markPendingSources(qint64 target, const QSet<qint64> &serverMarked)
{
    // For a whole import with marking, every source line gets IMP. For a partial one, only the
    // taken lines do. Locally this happens here; on a server it already happened in
    // markPendingSourcesOnServer. The header's IMPORTATO, FATTURATO and BOLLATO then follow from
    // whether all its lines are imported and from the target's type.
    const bool onServer = m_dati.ServerMode();
    const engine::TableDef &linesDef = m_db.table(LineTable);
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const PendingSource &p = it.value();
        if (p.target != target)
            continue;
        const std::optional<Header> src = readHeader(it.key());
        if (!src)
            continue; // deleted meanwhile: nothing to mark
        // Whole and marked: the source's header is flagged IMPORTATO only if its lines really were
        // marked.
        const bool markLines = p.markImported && p.whole;
        bool linesMarked = false;
        if (!onServer) {
            if (markLines) {
                m_db.exec(QStringLiteral("UPDATE %1 SET IMP = 1 WHERE NUMERO = ?1").arg(m_db.qualifiedName(linesDef)),
                          {double(it.key())});
                linesMarked = true;
            } else if (p.markImported) {
                for (double riga : p.lines)
                    m_db.exec(QStringLiteral("UPDATE %1 SET IMP = 1 WHERE NUMERO = ?1 AND RIGA = ?2")
                                  .arg(m_db.qualifiedName(linesDef)),
                              {double(it.key()), riga});
            }
        } else {
            linesMarked = serverMarked.contains(it.key());
        }
        step(QStringLiteral("source"));
        // A whole import counts as all imported. Otherwise the source's lines without IMP are
        // counted, and none left means all imported.
        bool allImported = true;
        if (!p.whole) {
            if (onServer) {
                engine::MemTable open(m_db);
                open.setName(QStringLiteral("QImportOpen"));
                engine::SqlStatement st(QStringLiteral("Select D.* from DocD00 D "));
                st.add(QStringLiteral("WHERE D.NUMERO=")).value(double(it.key()));
                st.add(QStringLiteral(" AND (D.IMP=FALSE OR D.IMP IS NULL)"));
                allImported = m_dati.OpenSql(st.serverText(), &open, true) && open.isEmpty();
            } else {
                allImported = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NUMERO = ?1 AND "
                                                         "(IMP IS NULL OR IMP = 0)")
                                              .arg(m_db.qualifiedName(linesDef)),
                                          {double(it.key())})
                                  .toInt()
                              == 0;
            }
        }
        QStringList names;
        QVariantList values;
        // A partial marked import writes IMPORTATO as true or false, so a source with lines still
        // open shows as not imported.
        if (markLines) {
            if (linesMarked) {
                names << QStringLiteral("IMPORTATO");
                values << true;
            }
        } else if (p.markImported) {
            names << QStringLiteral("IMPORTATO");
            values << allImported;
        }
        // The source counts as invoiced or as delivered only when all its lines were taken,
        // depending on the target document's type.
        if (allImported) {
            if (IsInvoiceType(target)) {
                names << QStringLiteral("FATTURATO");
                values << true;
            }
            if (IsDeliveryNoteType(target)) {
                names << QStringLiteral("BOLLATO");
                values << true;
            }
        }
        // Nothing to flag: the source's header is not written.
        if (!names.isEmpty()) {
            RowWriter w(m_db, m_db.table(HeaderTable), names);
            for (int i = 0; i < values.size(); ++i)
                w.set(i, values[i]);
            w.update(src->rowid);
        }
    }
}

// In server mode the source lines are marked on the data server, which has
// no transactions: this runs just before the save's own transaction.
QSet<qint64> DocumentStore::markPendingSourcesOnServer(qint64 target)
{
    // Outside server mode nothing is marked here and the set is empty.
    QSet<qint64> marked;
    if (!m_dati.ServerMode())
        return marked;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const PendingSource &p = it.value();
        if (p.target != target || !p.markImported)
            continue;
        if (p.whole) {
            engine::SqlStatement mark(QStringLiteral("Update DocD00 "));
            mark.add(QStringLiteral("SET IMP=TRUE ")).add(QStringLiteral("WHERE NUMERO=")).value(double(it.key()));
            // Only a whole marking that succeeded is added to the set. Results for single lines
            // are not kept.
            if (m_dati.ExecSql(mark.serverText()))
                marked.insert(it.key());
        } else {
            for (double riga : p.lines) {
                engine::SqlStatement mark(QStringLiteral("update docd00 "));
                mark.add(QStringLiteral("set IMP=TRUE ")).add(QStringLiteral("where Numero=")).value(double(it.key()));
                mark.add(QStringLiteral(" And Riga=")).value(riga);
                m_dati.ExecSql(mark.serverText());
            }
        }
    }
    return marked;
}

// ---- queries -----------------------------------------------------------------

namespace {

// Compares the type's COMMESSE column exactly with family. A header that is not found or a failed
// query gives false.
bool typeFamilyIs(TDati &dati, qint64 numero, const char *family)
{
    engine::MemTable result(dati.database());
    result.setName(QStringLiteral("QTipoDoc"));
    engine::SqlStatement st(QStringLiteral("Select D.* from DocT00 T, Doc00 D "));
    st.add(QStringLiteral("WHERE T.NUMERO=")).value(double(numero)).add(QStringLiteral(" AND T.TIPODOC=D.DOC"));
    if (!dati.OpenSql(st.serverText(), &result, true) || result.isEmpty())
        return false;
    result.first();
    return result.fieldByName(QStringLiteral("COMMESSE")).asString() == QLatin1String(family);
}

} // namespace

bool DocumentStore::IsInvoiceType(qint64 numero)
{
    return typeFamilyIs(m_dati, numero, "Fattura");
}

bool DocumentStore::IsDeliveryNoteType(qint64 numero)
{
    return typeFamilyIs(m_dati, numero, "DDT");
}

// True when the current header row has any non-blank address field: name, address, postal code,
// city, province, VAT number or tax code.
bool DocumentStore::HeaderHasAddress()
{
    engine::Table &h = *m_dati.DocT00;
    if (!h.isActive() || !h.currentRecord())
        return false;
    for (const char *n : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROVINCIA", "PIVA", "CF"})
        if (!h.fieldByName(QString::fromLatin1(n)).asString().trimmed().isEmpty())
            return true;
    return false;
}

} // namespace core
