/*
 * Keeps the document's working lines (dett00, shown through Documento) and scratch in-memory
 * tables for currency rates, the clipboard (Clip), block previews (Blocco) and stock (Esistenze).
 * The constructor builds the tables, wires Documento's dataset events to the TDatiTmp handlers and
 * fills the currency table, whose rows rate() caches for the currency converter. The handlers keep
 * the session's running total in step by taking a line's PREZZO2 out when it is opened for edit
 * and adding it back after the post or cancel. They also set STATO ('I' on insert, 'M' on edit,
 * 'C' on delete) and clear the session's calculated flag when a calculation field really changes.
 * A delete only marks the line 'C' and aborts, and the filter hides it until the next save.
 */
#include "core/WorkingCopy.h"
#include "core/DocumentVatCodes.h"

#include "core/BlockFile.h"
#include "core/DocumentSession.h"
#include "core/Stock.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/MemTable.h"
#include "engine/Statement.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "engine/WriteRules.h"
#include "platform/UserInteraction.h"

#include <cmath>

namespace core {

using engine::Dataset;
using engine::FieldType;
using engine::MemTable;
using engine::Table;

namespace {

// The stored lines table, used both for the scratch tables' field layout and for the SQL sums and
// maxima over the working lines.
const QString LinesTable = QStringLiteral("dett00.DBF");

// A field of the dataset, or none: the handlers also serve other line tables.
engine::Field *fieldOf(Dataset &d, const char *name)
{
    return d.findField(QString::fromLatin1(name));
}

engine::Field *fieldOf(Dataset &d, const engine::FieldRef &field)
{
    return field.in(d);
}

// A missing field reads as 0, false (boolOf) or empty text (textOf), and setIfPresent skips it, so
// the same handlers work on Documento, Clip, Blocco and any other line table.
template <typename Name>
double floatOf(Dataset &d, const Name &name)
{
    engine::Field *f = fieldOf(d, name);
    return f ? f->asFloat() : 0.0;
}

template <typename Name>
bool boolOf(Dataset &d, const Name &name)
{
    engine::Field *f = fieldOf(d, name);
    return f && f->asBoolean();
}

template <typename Name>
QString textOf(Dataset &d, const Name &name)
{
    engine::Field *f = fieldOf(d, name);
    return f ? f->asString() : QString();
}

template <typename Name>
void setIfPresent(Dataset &d, const Name &name, const QVariant &value)
{
    if (engine::Field *f = fieldOf(d, name))
        f->setValue(value);
}

// The fields that the line handlers use on every line, each found once per field set.
namespace line {
const engine::FieldRef Fix{"FIX"}, Npezzi{"NPEZZI"}, Stato{"STATO"}, Autoinc{"AUTOINC"}, Ccommessa{"CCOMMESSA"},
    Csp{"CSP"}, Nocalc{"NOCALC"}, Prezzo2{"PREZZO2"}, Prezzo3{"PREZZO3"}, Costtot{"COSTTOT"}, Costuni{"COSTUNI"},
    Qta{"QTA"}, Iva{"IVA"}, Utile{"UTILE"}, Utileperc{"UTILEPERC"};
} // namespace line

// The fields the calculation reads (CalculationLineFields), each found once per field set.
const std::array<engine::FieldRef, std::size(CalculationLineFields)> &calculationFields()
{
    // Built once, on the first call, from the compile-time list through an index pack, so position
    // i matches CalculationLineFields[i] and the slots of CalculationValues.
    static const auto refs = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<engine::FieldRef, sizeof...(I)>{engine::FieldRef(CalculationLineFields[I])...};
    }(std::make_index_sequence<std::size(CalculationLineFields)>{});
    return refs;
}

// Two values of a field the calculation reads, equal as it reads them: a
// null reads as 0, false or empty.
bool sameForCalculation(const QVariant &a, const QVariant &b)
{
    if (a == b)
        return true;
    // Both null or both non-null, yet unequal: they differ. Only a pair with exactly one null goes
    // on.
    if (a.isNull() == b.isNull())
        return false;
    const QVariant &v = a.isNull() ? b : a;
    // A null against a string is equal only when the string is empty: null vs "" is the same, null
    // vs "x" is not.
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    // Any other value counts as the null's equal only when it converts to the number 0, so null vs
    // 0.0 or false is the same, while a value that is no number stays different.
    bool number = false;
    const double x = v.toDouble(&number);
    return number && x == 0;
}

// Unit amounts compared as equal when they differ only by floating-point noise.
bool sameAmount(double a, double b)
{
    // Tolerance relative to the larger magnitude, at least 1: 0.1 * 3 and 0.3 compare equal, 1.00
    // and 1.01 do not.
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The working line's fields as the scratch tables declare them.
QList<engine::MemFieldDef> lineFieldDefs(const engine::Database &db, bool throughState)
{
    QList<engine::MemFieldDef> out;
    for (engine::FieldDef f : db.table(LinesTable).fields) {
        const QString n = f.name.toUpper();
        // AUTOINC and NPEZZI become plain integers with no size or decimals, and CODART, CODARTF
        // and CODFORN are widened to 36 characters.
        if (n == QLatin1String("AUTOINC") || n == QLatin1String("NPEZZI"))
            f = {f.name, FieldType::Integer, 0, 0, false};
        else if (n == QLatin1String("CODART") || n == QLatin1String("CODARTF") || n == QLatin1String("CODFORN"))
            f.size = 36;
        engine::MemFieldDef m;
        m.def = f;
        out << m;
        // With throughState the copy ends right after STATO, and Esistenze adds its own fields
        // behind it.
        if (throughState && n == QLatin1String("STATO"))
            break;
    }
    return out;
}

} // namespace

TDatiTmp::TDatiTmp(engine::Database &db, DocumentSession &session, platform::IUserInteraction *ui,
                   QObject *parent)
    : QObject(parent), m_db(db), m_session(session), m_ui(ui), m_components(db, this),
      m_currency(ui, &session)
{
    setObjectName(QStringLiteral("DatiTmp"));
    // Documento shows dett00 ordered by RIGA, with three calculated fields that
    // DocumentoCalcFields fills.
    Documento = makeTable("Documento", "dett00.DBF", "RIGA");
    Documento->addCalculatedField(QStringLiteral("PREZZO3"), FieldType::Float);
    Documento->addCalculatedField(QStringLiteral("UTILE"), FieldType::Float);
    Documento->addCalculatedField(QStringLiteral("UTILEPERC"), FieldType::Float)
        .setDisplayFormat(QStringLiteral("#.00"));
    Test01 = makeTable("Test01", "Test01.dbf", "");
    Dett01 = makeTable("Dett01", "Dett01.dbf", "RIGA");
    defineMemTables();
    wireHandlers();
    // Turns on DocumentoFilterRecord, which hides lines marked 'C'. The destructor turns it off
    // again.
    Documento->setFiltered(true);

    // Defaults: deletes ask for confirmation and lower the running total, the handlers act as for
    // user changes (not the store's writes), and the total starts as in step.
    m_properties.setBool(QStringLiteral("CheckDelRiga"), true);
    m_properties.setBool(QStringLiteral("AggiornaIpo"), true);
    m_properties.setBool(QStringLiteral("AggiornaStato"), false);
    m_properties.setBool(QStringLiteral("IpoOk"), true);
    // Registers the insert handler under its name in the event table as well, next to the dataset
    // callback wired in wireHandlers.
    m_events.SetEvent(QStringLiteral("DocumentoAfterInsert"), [this](Dataset &d) { DocumentoAfterInsert(d); });
    // Each posting of lines by the session marks the running total as out of step. The destructor
    // clears this callback before the object goes.
    m_session.linesPosted = [this] { setIpoOk(false); };

    // The conversions read the currency table Valute, filled now when the
    // connection is open, else when the tables open.
    for (auto signal : {&Dataset::dataSetChanged, &Dataset::stateChanged})
        connect(Valute, signal, this, [this] { m_ratesRead = false; });
    // Any change of Valute's rows, state or current record drops the cached rates, so the next
    // rate() reads the table again.
    connect(Valute, &Dataset::recordChanged, this, [this] { m_ratesRead = false; });
    // The converter gets its rates only through rate(), which falls back to the fixed pairs until
    // Valute is open.
    m_currency.setRateReader([this](const QString &from, const QString &to) { return rate(from, to); });
    fillCurrencies();
}

TDatiTmp::~TDatiTmp()
{
    // Cleared first, so that a later posting by the session cannot call into this destroyed
    // object.
    m_session.linesPosted = nullptr;
    CloseTables();
    Documento->setFiltered(false);
}

void TDatiTmp::defineMemTables()
{
    Valute = makeMemTable("Valute");
    // One row per currency pair, holding the multiplier, the divisor and the precision that rate()
    // returns, sorted by DAVALUTA.
    Valute->addFieldDef(QStringLiteral("DAVALUTA"), FieldType::Char, 3);
    Valute->addFieldDef(QStringLiteral("AVALUTA"), FieldType::Char, 3);
    Valute->addFieldDef(QStringLiteral("CAMBIOM"), FieldType::Float);
    Valute->addFieldDef(QStringLiteral("CAMBIOD"), FieldType::Float);
    Valute->addFieldDef(QStringLiteral("PRECISIONE"), FieldType::SmallInt);
    Valute->sortOn(QStringLiteral("DAVALUTA"));

    // Clip and Blocco share dett00's line layout and the same calculated fields; only Clip gets a
    // calculation handler (ClipCalcFields).
    for (MemTable *t : {Clip = makeMemTable("Clip"), Blocco = makeMemTable("Blocco")}) {
        t->setFieldDefs(lineFieldDefs(m_db, false));
        t->addCalculatedField(QStringLiteral("PREZZO3"), FieldType::Float);
        t->addCalculatedField(QStringLiteral("UTILE"), FieldType::Float);
        t->addCalculatedField(QStringLiteral("UTILEPERC"), FieldType::Float);
        t->sortOn(QStringLiteral("RIGA"));
    }

    Esistenze = makeMemTable("Esistenze");
    // Esistenze takes the line fields up to STATO plus its own stock columns, sorted by CODART.
    Esistenze->setFieldDefs(lineFieldDefs(m_db, true));
    Esistenze->addFieldDef(QStringLiteral("DISPO"), FieldType::Float);
    Esistenze->addFieldDef(QStringLiteral("ORDINE"), FieldType::Float);
    Esistenze->addFieldDef(QStringLiteral("CCOMMESSA"), FieldType::Char, 16);
    Esistenze->addFieldDef(QStringLiteral("NOTE"), FieldType::Char, 80);
    Esistenze->addFieldDef(QStringLiteral("CSP"), FieldType::Char, 25);
    Esistenze->addFieldDef(QStringLiteral("NOPRINT"), FieldType::Boolean);
    Esistenze->addFieldDef(QStringLiteral("NOCALC"), FieldType::Boolean);
    Esistenze->addCalculatedField(QStringLiteral("PREZZO3"), FieldType::Float);
    Esistenze->sortOn(QStringLiteral("CODART"));

    QT = makeMemTable("QT");
    QD = makeMemTable("QD");
}

void TDatiTmp::fillCurrencies()
{
    // Needs an open connection. An already active Valute is not refilled, so its rows are filled
    // at most once per opening.
    if (!m_db.isOpen() || Valute->isActive())
        return;
    Valute->open();
    // Emptied before the fixed pairs of Currency::table() are appended, so each pair appears once.
    Valute->emptyTable();
    for (const Currency::Pair &p : Currency::table())
        Valute->appendRecord({QString::fromLatin1(p.from), QString::fromLatin1(p.to), p.multiplier, p.divisor,
                              p.precision});
    Valute->first();
    // The freshly appended rows must be read again by the next rate().
    m_ratesRead = false;
}

std::optional<Currency::Rate> TDatiTmp::rate(const QString &from, const QString &to)
{
    if (!Valute->isActive()) {
        // No connection yet: the fixed rows the table is filled with.
        const Currency::Pair *p = Currency::findPair(from, to);
        return p ? std::optional<Currency::Rate>({p->multiplier, p->divisor, p->precision}) : std::nullopt;
    }
    // Rebuilds the cache through SQL on the in-memory table, so grids showing Valute keep their
    // current row.
    if (!m_ratesRead) {
        // The stored rows, read without moving the table's cursor.
        m_rates.clear();
        engine::Statement st = m_db.prepare(
            QStringLiteral("SELECT DAVALUTA, AVALUTA, CAMBIOM, CAMBIOD, PRECISIONE FROM MEM.%1 ORDER BY rowid")
                .arg(engine::Database::quoteId(Valute->sqlName())));
        while (st.next()) {
            // The key joins the two codes with the 0x1F character, so that from and to stay apart
            // in a single string key.
            const QString key = st.textValue(0) + QLatin1Char('\x1f') + st.textValue(1);
            // When a pair is stored more than once, the first row by rowid wins.
            if (!m_rates.contains(key))
                m_rates.insert(key, {st.doubleValue(2), st.doubleValue(3), int(st.intValue(4))});
        }
        m_ratesRead = true;
    }
    const auto it = m_rates.constFind(from + QLatin1Char('\x1f') + to);
    // An unknown pair gives no rate.
    if (it == m_rates.constEnd())
        return std::nullopt;
    return *it;
}

void TDatiTmp::OpenTables()
{
    // Fills Valute if the connection has opened since the constructor ran.
    fillCurrencies();
    if (!Documento->isActive())
        Documento->open();
}

void TDatiTmp::CloseTables()
{
    m_components.closeAll();
}

void TDatiTmp::wireHandlers()
{
    // Every change of a working line starts here, so none passes a document
    // that takes no change.
    Documento->beforeInsert = [this](Dataset &) { RequireLinesChangeable(); };
    Documento->beforeEdit = [this](Dataset &) { RequireLinesChangeable(); };
    Documento->afterInsert = [this](Dataset &d) { DocumentoAfterInsert(d); };
    Documento->afterEdit = [this](Dataset &d) { DocumentoAfterEdit(d); };
    Documento->beforePost = [this](Dataset &d) { DocumentoBeforePost(d); };
    Documento->afterPost = [this](Dataset &d) { DocumentoAfterPost(d); };
    Documento->beforeCancel = [this](Dataset &d) { DocumentoBeforeCancel(d); };
    Documento->afterCancel = [this](Dataset &d) { DocumentoAfterCancel(d); };
    Documento->beforeDelete = [this](Dataset &d) { DocumentoBeforeDelete(d); };
    Documento->afterDelete = [this](Dataset &d) { DocumentoAfterDelete(d); };
    Documento->onCalcFields = [this](Dataset &d) { DocumentoCalcFields(d); };
    // The lines' amounts read as amounts, two decimals and dots between
    // thousands; unit prices and costs show their further decimals only
    // when they have them.
    Documento->afterOpen = [](Dataset &d) {
        for (const char *name : {"PREZZO2", "COSTTOT", "UTILE", "RAEE"})
            if (engine::Field *f = d.findField(QLatin1String(name)))
                f->setDisplayFormat(QLatin1String(core::DisplayFormat2));
        for (const char *name : {"PREZZO1", "COSTUNI"})
            if (engine::Field *f = d.findField(QLatin1String(name)))
                f->setDisplayFormat(QStringLiteral("#,##0.00##"));
    };
    Documento->onFilterRecord = [this](Dataset &d) { return DocumentoFilterRecord(d); };
    Clip->onCalcFields = [this](Dataset &d) { ClipCalcFields(d); };
}

// ---- data-access interface ----------------------------------------------------

bool TDatiTmp::OpenSql(const QString &sql, MemTable *table, bool withStructure, bool ignored)
{
    Q_UNUSED(sql)
    Q_UNUSED(table)
    Q_UNUSED(withStructure)
    Q_UNUSED(ignored)
    return false; // nothing is loaded: the table stays as it was
}

bool TDatiTmp::ExecSql(const QString &sql)
{
    Q_UNUSED(sql)
    return false;
}

Table *TDatiTmp::GetTable(const QString &name)
{
    return m_components.table(name);
}

MemTable *TDatiTmp::GetMemTable(const QString &name)
{
    return m_components.memTable(name);
}

engine::DataSource *TDatiTmp::GetDataSource(const QString &name)
{
    Q_UNUSED(name)
    return nullptr; // the module has no data sources
}

// ---- currencies -----------------------------------------------------------------

double TDatiTmp::ConvertAmount(const QString &from, const QString &to, double value, const QString &mode,
                               double step)
{
    return m_currency.ConvertAmount(from, to, value, mode, step);
}

double TDatiTmp::ConvertPrice(const QString &from, const QString &to, double value, const QString &mode,
                              double step)
{
    return m_currency.ConvertPrice(from, to, value, mode, step);
}

// ---- running total ------------------------------------------------------------

void TDatiTmp::addToTotal(double amount)
{
    // Adds a signed delta to the session's running total and shows the new total at once.
    m_session.SetTotIpo(m_session.TotIpo() + amount);
    m_session.ShowHypotheticalTotal();
}

double TDatiTmp::TotaleIpotetico()
{
    // Sums PREZZO2 over lines that are not cancelled and not excluded by NOCALC. A null STATO or
    // NOCALC counts as included, and with no such line SUM gives null, read as 0.
    const QVariant sum = m_db.scalar(
        QStringLiteral("SELECT SUM(PREZZO2) FROM %1 WHERE (STATO IS NULL OR STATO <> 'C') "
                       "AND (NOCALC = 0 OR NOCALC IS NULL)")
            .arg(m_db.qualifiedName(m_db.table(LinesTable))));
    return sum.isNull() ? 0.0 : sum.toDouble();
}

void TDatiTmp::RecomputeRunningTotal()
{
    // Replaces the incrementally kept total with the stored sum and marks it as in step.
    m_session.SetTotIpo(TotaleIpotetico());
    setIpoOk(true);
    m_session.ShowHypotheticalTotal();
}

void TDatiTmp::EmptyWorkingCopy()
{
    // With Documento open, a pending insert or edit is dropped first through the cancel handlers.
    // When it is closed, the stored rows are deleted with SQL.
    if (Documento->isActive()) {
        Documento->cancel();
        Documento->emptyTable();
    } else {
        m_db.exec(QStringLiteral("DELETE FROM ") + m_db.qualifiedName(m_db.table(LinesTable)));
    }
}

double TDatiTmp::MaxRiga()
{
    // The last line the document shows: cancelled lines leave at the next save.
    const QVariant max = m_db.scalar(QStringLiteral("SELECT MAX(RIGA) FROM ") + m_db.qualifiedName(m_db.table(LinesTable))
                                     + QStringLiteral(" WHERE STATO IS NULL OR STATO <> 'C'"));
    // With no line shown this gives 0, so the first line of a block file gets RIGA 100.
    return max.isNull() ? 0.0 : max.toDouble();
}

// ---- events of the working lines ------------------------------------------------

QString TDatiTmp::openHeaderJob()
{
    try {
        const int nrInt = m_session.NrInt();
        // A negative NrInt means no document is open, so there is no job code to copy.
        if (nrInt < 0)
            return {};
        return m_db.scalar(QStringLiteral("SELECT CCOMMESSA FROM %1 WHERE NUMERO = ?1 LIMIT 1")
                               .arg(m_db.qualifiedName(m_db.table(QStringLiteral("doct00.DBF")))),
                           {nrInt})
            .toString();
    } catch (const std::exception &) {
        return {}; // the line goes in without a job code
    }
}

void TDatiTmp::DocumentoAfterInsert(Dataset &d)
{
    // A new line has no snapshot, so DocumentoAfterPost always treats its post as a change.
    if (&d == Documento)
        m_lineBefore.reset();
    setIfPresent(d, line::Fix, false);
    setIfPresent(d, line::Npezzi, 1);
    // 'I' is set only on user inserts; while the store writes lines under AggiornaStato, STATO is
    // left as loaded.
    if (fieldOf(d, line::Stato) && !AggiornaStato())
        setIfPresent(d, line::Stato, QStringLiteral("I"));
    setIfPresent(d, line::Autoinc, -1);
    // The new line takes the open header's job code and the session's ControPartita as CSP.
    setIfPresent(d, line::Ccommessa, openHeaderJob());
    setIfPresent(d, line::Csp, m_session.ControPartita());
}

void TDatiTmp::lineChanged()
{
    // The store's own loading and saving of the lines change nothing.
    if (AggiornaStato() || m_session.NrInt() < 0)
        return;
    // Any real change of a line means the document must be calculated again.
    m_session.SetCalcolato(false);
}

void TDatiTmp::DocumentoAfterEdit(Dataset &d)
{
    m_lineBefore.reset();
    // Only a calculated document has anything to lose: the store's own
    // writes and a document not calculated keep nothing to compare.
    if (&d == Documento && !AggiornaStato() && m_session.NrInt() >= 0 && m_session.Calcolato()) {
        const auto &fields = calculationFields();
        // Snapshot of the calculation fields, indexed as calculationFields(), for
        // DocumentoAfterPost to compare. Slots of fields missing from the table stay default.
        CalculationValues &before = m_lineBefore.emplace();
        for (size_t i = 0; i < fields.size(); ++i)
            if (const engine::Field *f = fields[i].in(d))
                before[i] = f->value();
    }
    // A line inserted and not yet saved keeps 'I'; any other edited line becomes 'M'.
    if (textOf(d, line::Stato) != QLatin1String("I"))
        setIfPresent(d, line::Stato, QStringLiteral("M"));
    // While a line is being edited its amount is out of the total: the post adds the new amount, a
    // cancel adds the old one back.
    if (!boolOf(d, line::Nocalc))
        addToTotal(-floatOf(d, line::Prezzo2));
}

bool TDatiTmp::MayChangeLines()
{
    // True with no document open, with no linesMayChange callback set, or when that callback
    // allows the change.
    return m_session.NrInt() < 0 || !linesMayChange || linesMayChange();
}

void TDatiTmp::RequireLinesChangeable()
{
    // The store loads the lines with no document open, and brings their
    // states in line with what it has just stored under AggiornaStato.
    if (AggiornaStato())
        return;
    if (!MayChangeLines())
        throw engine::EngineError(QStringLiteral("Impossibile modificare le righe del documento."));
}

void TDatiTmp::DocumentoBeforePost(Dataset &d)
{
    RequireLinesChangeable();
    // COSTTOT is recomputed on every post from COSTUNI times QTA, for example 2.5 * 4 = 10.
    setIfPresent(d, line::Costtot, floatOf(d, line::Costuni) * floatOf(d, line::Qta));
    if (engine::Field *f = fieldOf(d, line::Npezzi); f && f->asInteger() == 0)
        f->setValue(1);
    // A blank VAT code takes the session's default code before the check below reads it.
    if (engine::Field *f = fieldOf(d, line::Iva); f && f->asString().trimmed().isEmpty())
        f->setValue(m_session.cIvaDefault());
    // A line whose VAT code the header's three VAT columns cannot take, or
    // that is missing, is not posted (a document being loaded is as stored).
    if (&d == Documento && !AggiornaStato() && !boolOf(d, line::Nocalc)
        && (floatOf(d, line::Prezzo2) != 0 || floatOf(d, "RAEE") != 0)) {
        // Lines with a zero PREZZO2 and zero RAEE skip the check. The rowid of the line being
        // edited is passed, and 0 for an insert or when there is no current record.
        const engine::Record *r = d.currentRecord();
        const QString refusal = PostedLineVatRefusal(
            m_db, LinesTable, {floatOf(d, "RIGA"), textOf(d, line::Iva), false},
            d.state() == Dataset::State::Insert || !r ? 0 : r->rowid);
        if (!refusal.isEmpty())
            throw engine::EngineError(refusal + QStringLiteral("\nLa riga non è stata registrata."));
    }
}

void TDatiTmp::DocumentoAfterPost(Dataset &d)
{
    // Without a snapshot (an insert, a store write, a closed or uncalculated document) the line
    // counts as changed. lineChanged itself still ignores store writes and closed documents.
    bool same = m_lineBefore.has_value();
    if (same) {
        const auto &fields = calculationFields();
        // Stops at the first field that differs once a null has been read as 0, false or empty.
        for (size_t i = 0; i < fields.size() && same; ++i)
            if (const engine::Field *f = fields[i].in(d))
                same = sameForCalculation((*m_lineBefore)[i], f->value());
    }
    if (!same)
        lineChanged();
    m_lineBefore.reset();
    m_session.SetModificato(true);
    // Balances the subtraction in DocumentoAfterEdit. An insert had nothing subtracted, so its
    // amount simply adds to the total.
    if (!boolOf(d, line::Nocalc))
        addToTotal(floatOf(d, line::Prezzo2));
    // The kept total is marked out of step with the stored sum until RecomputeRunningTotal.
    setIpoOk(false);
}

void TDatiTmp::DocumentoBeforeCancel(Dataset &d)
{
    // Remembered now because the state is gone by the time of AfterCancel, and only an edit had
    // its amount taken out of the total.
    m_cancellingEdit = d.state() == Dataset::State::Edit;
}

void TDatiTmp::DocumentoAfterCancel(Dataset &d)
{
    m_lineBefore.reset();
    // The line is back as it was stored: its amount counts again.
    if (m_cancellingEdit && !boolOf(d, line::Nocalc))
        addToTotal(floatOf(d, line::Prezzo2));
    m_cancellingEdit = false;
}

void TDatiTmp::DocumentoBeforeDelete(Dataset &d)
{
    RequireLinesChangeable();
    if (textOf(d, line::Stato) == QLatin1String("C"))
        return; // a cancelled line goes for real (the save removes them so)
    // Without a user interaction object no confirmation is asked; answering Cancel aborts the
    // delete.
    if (CheckDelRiga() && m_ui
        && !m_ui->askOkCancel(QStringLiteral("Vuoi veramente cancellare la riga del documento?")))
        engine::Abort();
    lineChanged();
    // A pending edit just gets the 'C' mark and is posted by its caller. Otherwise the line is
    // edited and posted here, whose edit and post handlers take its amount out and put it back.
    if (d.isEditing()) {
        setIfPresent(d, line::Stato, QStringLiteral("C"));
    } else {
        d.edit();
        setIfPresent(d, line::Stato, QStringLiteral("C"));
        d.post();
    }
    // With AggiornaIpo false the total is left alone for this one delete; the flag is set back to
    // true for the next one.
    if (AggiornaIpo() && !boolOf(d, line::Nocalc))
        addToTotal(-floatOf(d, line::Prezzo2));
    setAggiornaIpo(true);
    // The line stays, hidden by the filter, until the next save.
    engine::Abort();
}

void TDatiTmp::DocumentoAfterDelete(Dataset &)
{
    // Runs only for a delete that was not aborted; the document needs calculating again and the
    // total is out of step.
    lineChanged();
    setIpoOk(false);
}

void TDatiTmp::DocumentoCalcFields(Dataset &d)
{
    const double qta = floatOf(d, line::Qta);
    const double prezzo2 = floatOf(d, line::Prezzo2);
    const double costTot = floatOf(d, line::Costtot);
    // PREZZO3 is the amount per unit, or the whole amount when QTA is 0.
    setIfPresent(d, line::Prezzo3, qta != 0 ? prezzo2 / qta : prezzo2);
    setIfPresent(d, line::Utile, prezzo2 - costTot);
    // UTILEPERC is the margin over cost in percent: PREZZO2 120 and COSTTOT 100 give (1 - 1.2) *
    // -100 = 20. With no cost it is null.
    setIfPresent(d, line::Utileperc, costTot != 0 ? QVariant((1 - prezzo2 / costTot) * -100) : QVariant());
}

bool TDatiTmp::DocumentoFilterRecord(Dataset &d)
{
    return textOf(d, line::Stato) != QLatin1String("C");
}

void TDatiTmp::ClipCalcFields(Dataset &d)
{
    setIfPresent(d, line::Prezzo3, LineUnitPrice(d));
}

double LineUnitPrice(Dataset &d)
{
    // The line's own price less its discount, per piece, as the line amount
    // is computed from it; not the rounded amount over the quantity (0,4235,
    // not 4,24 / 10), and not wiped by a quantity of 0.
    const engine::Field *price = d.findField(QStringLiteral("PREZZO1"));
    if (price && !price->isNull()) {
        const engine::Field *discount = d.findField(QStringLiteral("SCONTO1"));
        const engine::Field *pieces = d.findField(QStringLiteral("NPEZZI"));
        // A missing NPEZZI, or one of 0, counts as one piece.
        const double perPiece = pieces && pieces->asFloat() != 0 ? pieces->asFloat() : 1;
        // Example: PREZZO1 10, SCONTO1 15 and NPEZZI 2 give (1 - 0.15) * 10 / 2 = 4.25.
        return (1 - (discount ? discount->asFloat() : 0) / 100) * price->asFloat() / perPiece;
    }
    // Without a PREZZO1 value, the line amount over QTA is used, or the whole amount when QTA is
    // 0.
    const double qta = floatOf(d, line::Qta);
    const double prezzo2 = floatOf(d, line::Prezzo2);
    return qta != 0 ? prezzo2 / qta : prezzo2;
}

// ---- stock check, block files, merging -------------------------------------------

void TDatiTmp::CheckLineStock(const QString &articleCode, double quantity)
{
    const engine::TableDef &types = m_db.table(QStringLiteral("DOC00.DBF"));
    // The session's document type is brought to the stored form of DOC, so the IS comparison meets
    // it as the table holds it.
    const QVariant type = engine::WriteRules::toStorage(*types.field(QStringLiteral("DOC")), m_session.TipoDoc());
    const QString causalCode =
        m_db.scalar(QStringLiteral("SELECT CAUSALE FROM %1 WHERE DOC IS ?1 ORDER BY rowid LIMIT 1")
                        .arg(m_db.qualifiedName(types)),
                    {type})
            .toString();
    const std::optional<StockCausal> causal = Stock::FindCausal(m_db, causalCode);
    if (!causal || !(causal->ES < 0 || causal->QO < 0 || causal->QI > 0))
        return; // only a causal that takes stock out or commits it is checked

    const engine::TableDef &articles = m_db.table(QStringLiteral("Listino.dbf"));
    const QVariant code = engine::WriteRules::toStorage(*articles.field(QStringLiteral("CODICE")), articleCode);
    engine::Statement st = m_db.prepare(
        QStringLiteral("SELECT SCORTA, QUANT, ORDINATO, IMPEGNATO FROM %1 WHERE CODICE IS ?1 ORDER BY rowid LIMIT 1")
            .arg(m_db.qualifiedName(articles)));
    st.bind(1, code);
    if (!st.next()) {
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Articolo ") + articleCode + QStringLiteral(" inesistente in magazzino."));
        return;
    }
    // Available stock is QUANT + ORDINATO - IMPEGNATO - the line's quantity: 10 + 5 - 3 - 4 = 8,
    // so SCORTA 9 warns and SCORTA 8 does not.
    const double available = st.doubleValue(1) + st.doubleValue(2) - st.doubleValue(3) - quantity;
    if (st.doubleValue(0) > available && m_ui)
        m_ui->showWarning(QStringLiteral("Articolo ") + articleCode + QStringLiteral(" sottoscorta."));
}

bool TDatiTmp::SaveBlockFile(Dataset &dataset, const QString &fileName)
{
    if (BlockFile::Write(dataset, fileName))
        return true;
    if (m_ui)
        m_ui->showWarning(QStringLiteral("Non posso salvare il file blocco."));
    return false;
}

int TDatiTmp::InsertBlockFile(const QString &fileName)
{
    const int nrInt = m_session.NrInt();
    const QString job = openHeaderJob().trimmed();
    // New lines are numbered after the last shown line in steps of 100: with MaxRiga 300 they get
    // 400, 500 and so on.
    double riga = MaxRiga();
    // Lines are added through Documento, so its insert and post handlers, the changeability check
    // included, run for each one.
    const BlockFile::LoadResult result = BlockFile::Load(*Documento, fileName, [&](Dataset &d) {
        riga += 100;
        d.fieldByName(QStringLiteral("NUMERO")).setValue(nrInt);
        d.fieldByName(QStringLiteral("RIGA")).setValue(riga);
        if (!job.isEmpty())
            d.fieldByName(QStringLiteral("CCOMMESSA")).setValue(job);
    });
    if (m_ui && !result.warnings.isEmpty())
        m_ui->showWarning(result.warnings.join(QLatin1Char('\n')));
    // Gives -1 when the file could not be read, else the number of lines added; the document is
    // marked modified only when that number is above 0.
    if (!result.read)
        return -1;
    if (result.added > 0)
        m_session.SetModificato(true);
    return result.added;
}

bool TDatiTmp::LoadBlockPreview(const QString &fileName)
{
    if (!Blocco->isActive())
        Blocco->open();
    // Emptied so the preview shows only this file's lines, with the cursor left on the first one.
    Blocco->emptyTable();
    const BlockFile::LoadResult result = BlockFile::Load(*Blocco, fileName);
    if (m_ui && !result.warnings.isEmpty())
        m_ui->showWarning(result.warnings.join(QLatin1Char('\n')));
    Blocco->first();
    return result.read;
}

void TDatiTmp::MergeIntoClip(Dataset &source, bool withComments)
{
    if (!Clip->isActive())
        Clip->open();
    // Two lines merge only when these fields match as text and their unit amounts PREZZO2 / QTA
    // agree within sameAmount.
    static const char *const sameAs[] = {"LISTEST", "CSP", "LISTINO", "CODART", "IVA", "RAEE"};
    const engine::Bookmark place = source.bookmark();
    source.disableControls();
    Clip->disableControls();
    // Used on both the normal and the exception path; a bookmark that is no longer valid leaves
    // the source where the loop stopped.
    auto restore = [&] {
        if (place.valid && source.bookmarkValid(place))
            source.gotoBookmark(place);
        Clip->enableControls();
        source.enableControls();
    };
    try {
        for (source.first(); !source.eof(); source.next()) {
            const double qta = floatOf(source, "QTA");
            bool merged = false;
            // A source line with QTA 0 has no unit amount, so it is never merged into an existing
            // Clip line.
            if (qta != 0) {
                const double unit = floatOf(source, "PREZZO2") / qta;
                for (Clip->first(); !Clip->eof(); Clip->next()) {
                    bool same = true;
                    for (const char *name : sameAs)
                        same = same && textOf(source, name) == textOf(*Clip, name);
                    const double clipQta = floatOf(*Clip, "QTA");
                    if (!same || clipQta == 0 || !sameAmount(floatOf(*Clip, "PREZZO2") / clipQta, unit))
                        continue;
                    Clip->edit();
                    Clip->fieldByName(QStringLiteral("QTA")).setValue(clipQta + qta);
                    // Example: a Clip line with QTA 2 and PREZZO2 20 meeting a source line with
                    // QTA 3 and PREZZO2 30 (unit 10) becomes QTA 5 and PREZZO2 50.
                    Clip->fieldByName(QStringLiteral("PREZZO2")).setValue((clipQta + qta) * unit);
                    Clip->post();
                    merged = true;
                    break;
                }
            }
            if (merged)
                continue;
            // Unmerged lines whose LISTINO is "Commento" are copied only when withComments is set.
            if (!withComments && textOf(source, "LISTINO").trimmed() == QLatin1String("Commento"))
                continue;
            Clip->append();
            // Copies by field name, skipping calculated targets, null sources and empty texts, so
            // those fields keep Clip's defaults.
            for (engine::Field *from : source.fields()) {
                engine::Field *to = Clip->findField(from->name());
                if (!to || to->isCalculated() || from->isNull())
                    continue;
                if (engine::isTextType(from->type()) && from->asString().isEmpty())
                    continue;
                to->setValue(from->value());
            }
            Clip->post();
        }
    } catch (...) {
        if (Clip->isEditing())
            Clip->cancel();
        restore();
        throw;
    }
    restore();
}

} // namespace core
