/*
 * A data module built around the accounting database. It owns the table components, the server
 * gateway, the books, the currency conversions and the registration service, and it wires the
 * datasets' filter, calculated-field and before-post handlers. The editor works on the in-memory
 * TUnaReg. LoadRegistration fills it and keeps the loaded key and the stored lines as read.
 * SaveRegistration reads it back through CurrentRegistration, checks it, saves it through the
 * service, then copies the stored numbers back into TUnaReg. Start-up upgrades, totals and
 * protocol renumbering each run in one books transaction, which is rolled back on failure and
 * reported through warn.
 */
#include "accounting/TDM.h"
#include "core/RecordUses.h"

#include "accounting/BookingYears.h"
#include "platform/DecimalRounding.h"

#include "accounting/AccountKey.h"
#include "accounting/Causals.h"
#include "accounting/ChartOfAccounts.h"
#include "accounting/DocumentImport.h"
#include "core/FieldUpdate.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/Clock.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"
#include "platform/XmlRpcClient.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace accounting {

using engine::Dataset;
using engine::FieldType;
using engine::MemTable;
using engine::SqlStatement;
using engine::Table;

namespace {

// Used when no progress object is given, so m_progress is never null.
platform::NullProgress g_noProgress;

// The hour-glass cursor while a long operation runs (nothing without a GUI).
class BusyCursor {
public:
    BusyCursor()
    {
        // Only a GUI application gets the cursor. m_on makes the destructor restore only what the
        // constructor set.
        m_on = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
        if (m_on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on = false;
};

} // namespace

// A null progress is replaced by g_noProgress, so the methods below call m_progress without
// checking it.
TDM::TDM(engine::Database &db, platform::IUserInteraction *ui, platform::IProgress *progress, QObject *parent)
    : QObject(parent), m_db(db), m_ui(ui), m_progress(progress ? progress : &g_noProgress),
      m_components(db, this), m_gateway(db, ui), m_books(db, m_gateway), m_currency(ui),
      m_service(m_books, m_currency)
{
    setObjectName(QStringLiteral("DM"));
    // Tables made through m_components are the ones CloseTables and SwitchDatabase close and the
    // destructor's closeAll ends.
    TRegistrazioni = m_components.makeTable("TRegistrazioni", "Registrazioni.DB", "IDXReg");
    DSRegistrazioni = m_components.makeDataSource("DSRegistrazioni", TRegistrazioni);
    TPDC = m_components.makeTable("TPDC", "PDC.DB", "PRIMARY");
    DSPDC = m_components.makeDataSource("DSPDC", TPDC);
    TFatt = m_components.makeTable("TFatt", "Fatt.DB", "NREG");
    TIva = m_components.makeTable("TIva", "IVA.DBF", "CODICEIVA");
    TGruppi = m_components.makeTable("TGruppi", "Gruppi.DB", "PRIMARY");
    Gruppi = m_components.makeTable("Gruppi", "Gruppi.DB", "PRIMARY");
    BilancioCEE = m_components.makeTable("BilancioCEE", "Bilancio.DB", "");
    TTutteCausali = m_components.makeTable("TTutteCausali", "TutteCausali.db", "PRIMARY");
    DSTutteCausali = m_components.makeDataSource("DSTutteCausali", TTutteCausali);
    TCausali = m_components.makeTable("TCausali", "Causale.db", "CAUSALE");
    // A template line added anywhere belongs to the causal shown above it.
    TCausali->setMasterSource(DSTutteCausali, QStringLiteral("Causale"));
    // A causal's template lines are kept or left with the causal.
    TCausali->setHoldRowsWhileMasterEdits(true);
    DSCausali = m_components.makeDataSource("DSCausali", TCausali);
    // TUnaReg is created inside defineMemTables, so its data source can only be made afterwards.
    // wireHandlers comes after both because it sets TUnaReg's handlers.
    defineMemTables();
    DSUnaReg = m_components.makeDataSource("DSUnaReg", TUnaReg);
    wireHandlers();
    // The service starts with the current flag; later changes go through setProtocolloAutomatico,
    // which keeps the two in step.
    m_service.setAutomaticProtocol(ProtocolloAutomatico);

    // DMCreate: the filter range is today's year.
    const int year = platform::clock().today().year();
    // This range is what TRegistrazioniFilterRecord lets through and what RenumberProtocols
    // narrows its temporary keys to.
    DateFrom = QDate(year, 1, 1);
    DateTo = QDate(year, 12, 31);
}

TDM::~TDM()
{
    // Closes every table that m_components made.
    m_components.closeAll();
}

void TDM::setProtocolloAutomatico(bool on)
{
    ProtocolloAutomatico = on;
    // The service's flag is updated with the module's own, since the save gives protocols by the
    // service's copy.
    m_service.setAutomaticProtocol(on);
}

void TDM::defineMemTables()
{
    Valute = m_components.makeMemTable("Valute");
    Valute->addFieldDef(QStringLiteral("DAVALUTA"), FieldType::Char, 3);
    Valute->addFieldDef(QStringLiteral("AVALUTA"), FieldType::Char, 3);
    Valute->addFieldDef(QStringLiteral("CAMBIOM"), FieldType::Float);
    Valute->addFieldDef(QStringLiteral("CAMBIOD"), FieldType::Float);
    Valute->addFieldDef(QStringLiteral("PRECISIONE"), FieldType::SmallInt);
    // The table is opened before its rows are appended.
    Valute->open();
    // The one currency table of the suite.
    for (const core::Currency::Pair &p : core::Currency::table())
        Valute->appendRecord({QString::fromLatin1(p.from), QString::fromLatin1(p.to), p.multiplier, p.divisor, p.precision});

    // The registration being edited: the stored line's fields without Codice.
    TUnaReg = m_components.makeMemTable("TUnaReg");
    // TUnaReg takes its fields from the stored table's definition, so the rows read back by
    // CurrentRegistration carry the stored field names. Codice is left out whatever its case.
    for (const engine::FieldDef &f : m_db.table(QStringLiteral("Registrazioni.DB")).fields)
        if (f.name.compare(QLatin1String("Codice"), Qt::CaseInsensitive) != 0)
            TUnaReg->addFieldDef(f.name, f.type, f.size, f.decimals);
    // The NRIGA index keeps the edited lines in row order, the same order LoadRegistration reads
    // them in.
    TUnaReg->addIndexDef({QStringLiteral("NRIGA"), {QStringLiteral("NRiga")}});
    TUnaReg->setIndexName(QStringLiteral("NRIGA"));
    // LookConto is calculated, so SetCurrentLines and CurrentRegistration skip it when copying
    // values in and out.
    TUnaReg->addCalculatedField(QStringLiteral("LookConto"), FieldType::Char, 100);
    TUnaReg->open();

    Bilancio = m_components.makeMemTable("Bilancio");
    Bilancio->addFieldDef(QStringLiteral("Conto1"), FieldType::Char, 46);
    Bilancio->addFieldDef(QStringLiteral("Valuta1"), FieldType::Char, 3);
    Bilancio->addFieldDef(QStringLiteral("Importo1"), FieldType::Float);
    Bilancio->addFieldDef(QStringLiteral("Conto2"), FieldType::Char, 46);
    Bilancio->addFieldDef(QStringLiteral("Valuta2"), FieldType::Char, 3);
    Bilancio->addFieldDef(QStringLiteral("Importo2"), FieldType::Float);

    Query = m_components.makeMemTable("Query");
    QPS2 = m_components.makeMemTable("QPS2");
    QLookGruppi = m_components.makeMemTable("QLookGruppi");
}

void TDM::wireHandlers()
{
    // The filter acts only once setFiltered(true) is called, which OpenTables does.
    TRegistrazioni->onFilterRecord = [this](Dataset &d) { return TRegistrazioniFilterRecord(d); };
    TRegistrazioni->addCalculatedField(QStringLiteral("LookConto"), FieldType::Char, 100);
    TRegistrazioni->onCalcFields = [this](Dataset &d) { TRegistrazioniCalcFields(d); };
    // Each new registration row gets a Codice from NextKeyValue when its own is null or zero.
    TRegistrazioni->beforePost = [this](Dataset &d) { KeyBeforePost(d, "Codice", "REGISTRAZIONI"); };
    // The editor's lines show account titles through the same handler as the stored rows.
    TUnaReg->onCalcFields = [this](Dataset &d) { TRegistrazioniCalcFields(d); };
    TUnaReg->beforePost = [this](Dataset &d) { TUnaRegBeforePost(d); };
    TPDC->beforePost = [this](Dataset &d) { TPDCBeforePost(d); };
    // Any change to the chart empties the title cache; accountTitle also empties it when the
    // database's change stamp moves.
    TPDC->afterPost = [this](Dataset &) { m_titleCache.clear(); };
    TPDC->afterDelete = [this](Dataset &) { m_titleCache.clear(); };
    TCausali->beforePost = [this](Dataset &d) { KeyBeforePost(d, "ID", "CAUSALE"); };
    TTutteCausali->beforePost = [this](Dataset &d) { TTutteCausaliBeforePost(d); };
    TTutteCausali->beforeDelete = [this](Dataset &d) { TTutteCausaliBeforeDelete(d); };
}

void TDM::warn(const QString &text) const
{
    // Without a user interface the warning is dropped, and callers still see their false or
    // aborted result.
    if (m_ui)
        m_ui->showWarning(text);
}

// ---- gateway -------------------------------------------------------------------------

void TDM::ConfigureServer(bool on, const QString &host, const QString &port, bool compress)
{
    m_gateway.configure(on, host, port, compress);
    // The window keeps painting while a call waits; input waits for the answer.
    m_gateway.client().setWaitMode(platform::XmlRpcClient::WaitMode::BlockUserInput);
}

bool TDM::ExecSql(const QString &sql)
{
    return m_gateway.execSql(sql);
}

bool TDM::OpenSql(const QString &sql, MemTable *target, bool withStructure)
{
    return m_gateway.openSql(sql, target, withStructure);
}

// ---- start-up ------------------------------------------------------------------------

void TDM::UpgradeTables()
{
    // Each field is added only when the table lacks it.
    core::AddFieldIfMissing(m_db, QStringLiteral("PDC.DB"), QStringLiteral("CodiceFiscale"),
                            core::TFieldType::ftString, 16, 0, m_progress);
    core::AddFieldIfMissing(m_db, QStringLiteral("Registrazioni.DB"), QStringLiteral("CodiceFiscale"),
                            core::TFieldType::ftString, 16, 0, m_progress);
    // The document references are upgraded in their own transaction, and a failure there only
    // warns, so the steps below still run.
    upgradeDocumentReferences();
    // The year beside the number of the registration that booked a batch or
    // a payment, and its value for what was booked before: one change, where
    // the books are kept (in server mode the server's tables). A data folder
    // without the main program's tables has nothing booked.
    const bool remote = m_books.isRemote();
    // Locally both tables must exist. Remotely the server's tables are probed by addServerField
    // instead.
    if (!remote
        && (!m_db.tables().exists(QStringLiteral("RIBAT.DB")) || !m_db.tables().exists(QStringLiteral("PAGRISC.DB"))))
        return;
    try {
        m_books.begin();
        try {
            // Set by either table's add. The loop still tries both tables, and the throw below
            // then undoes whatever was added.
            bool failed = false;
            for (const char *table : {"RIBAT.DB", "PAGRISC.DB"}) {
                if (remote)
                    addServerField(QString::fromLatin1(table), QStringLiteral("ANNOREG"), QStringLiteral("INTEGER"),
                                   &failed);
                else
                    core::AddFieldIfMissing(m_db, QString::fromLatin1(table), QStringLiteral("ANNOREG"),
                                            core::TFieldType::ftInteger, 0, 0, m_progress, &failed);
            }
            if (failed)
                throw BooksError(QStringLiteral("Impossibile aggiungere l'anno di registrazione alle distinte RIBA e ai "
                                                "pagamenti."));
            // The years of existing bookings are filled in the same transaction, so the field and
            // its values are committed together or not at all.
            BookingYears::Fill(m_books);
            m_books.commit();
        } catch (...) {
            m_books.rollback();
            throw;
        }
    } catch (const BooksError &e) {
        // Start-up carries on with the tables as they were.
        warn(e.text() + QStringLiteral("\nLe distinte e i pagamenti registrati restano come erano."));
    } catch (const engine::EngineError &e) {
        warn(e.message() + QStringLiteral("\nLe distinte e i pagamenti registrati restano come erano."));
    }
}

bool TDM::addServerField(const QString &table, const QString &field, const QString &type, bool *failed)
{
    // The table's fields as the server gives them, without its rows.
    engine::MemTable probe(m_db);
    probe.setName(QStringLiteral("QStruttura"));
    // The key column depends on the table name: CODICEUNIC for RIBAT tables, CODICE for
    // REGISTRAZIONI, CHIAVE otherwise. It is used in a condition that no row meets, so the answer
    // is the structure alone.
    const QString key = table.startsWith(QLatin1String("RIBAT"), Qt::CaseInsensitive)           ? QStringLiteral("CODICEUNIC")
                        : table.startsWith(QLatin1String("REGISTRAZIONI"), Qt::CaseInsensitive) ? QStringLiteral("CODICE")
                                                                                                : QStringLiteral("CHIAVE");
    if (!m_gateway.openSql(QStringLiteral("SELECT * FROM %1 WHERE %2 IS NULL AND %2 IS NOT NULL").arg(table, key),
                           &probe, true)) {
        *failed = true;
        return false;
    }
    // A field already present answers false without setting failed: nothing was added and nothing
    // went wrong.
    for (int i = 0; i < probe.fieldCount(); ++i)
        if (probe.field(i).name().compare(field, Qt::CaseInsensitive) == 0)
            return false;
    if (!m_gateway.execSql(QStringLiteral("ALTER TABLE \"%1\" ADD %2 %3").arg(table, field, type))) {
        *failed = true;
        return false;
    }
    // True only when the field was added now, which callers use to decide whether existing rows
    // need filling.
    return true;
}

void TDM::upgradeDocumentReferences()
{
    const bool remote = m_books.isRemote();
    // A local data folder without Registrazioni.DB has nothing to upgrade.
    if (!remote && !m_db.tables().exists(QStringLiteral("Registrazioni.DB")))
        return;
    const QString kept = QStringLiteral("\nLe registrazioni restano come erano.");
    try {
        m_books.begin();
        try {
            bool failed = false;
            const bool added =
                remote ? addServerField(QStringLiteral("REGISTRAZIONI.DB"), RegistrationService::DocumentField(),
                                        QStringLiteral("INTEGER"), &failed)
                       : core::AddFieldIfMissing(m_db, QStringLiteral("Registrazioni.DB"), RegistrationService::DocumentField(),
                                                 core::TFieldType::ftInteger, 0, 0, m_progress, &failed);
            if (failed)
                throw BooksError(QStringLiteral("Impossibile aggiungere alle registrazioni il riferimento al documento."));
            // Filled once, as the field comes: what is imported since carries it.
            if (added && (remote || m_db.tables().exists(QStringLiteral("doct00.DBF"))))
                DocumentImport::FillReferences(m_books);
            m_books.commit();
        } catch (...) {
            m_books.rollback();
            throw;
        }
    } catch (const BooksError &e) {
        warn(e.text() + kept);
    } catch (const engine::EngineError &e) {
        warn(e.message() + kept);
    }
}

void TDM::OpenTables()
{
    // A table whose file does not exist stays closed, and an open one is left as it is.
    for (Table *t : {TPDC, TTutteCausali, TCausali, TIva}) {
        if (!t->isActive() && m_db.tables().exists(t->tableName()))
            t->open();
    }
    // The filter is set before opening, so the first rows read already follow DateFrom..DateTo.
    TRegistrazioni->setFiltered(true);
    if (!TRegistrazioni->isActive())
        TRegistrazioni->open();
}

void TDM::CloseTables()
{
    for (Table *t : m_components.tables())
        t->close();
}

void TDM::SwitchDatabase(const QString &databaseName)
{
    // Each table is closed on its own, so one failure only warns with that table's name and does
    // not keep the others open.
    Q_UNUSED(databaseName)
    for (Table *t : m_components.tables()) {
        try {
            t->close();
        } catch (const engine::EngineError &) {
            warn(t->name());
        }
    }
}

// ---- numbering and look-ups -------------------------------------------------------------

int TDM::LibroIVAForCausale(int causale)
{
    return Causals::LibroIVAForCausale(causale);
}

int TDM::LastRegistrationNumber(const QString &year)
{
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    // Text that is not a number answers 0, as does a failed read, which the caller cannot tell
    // from an empty year.
    if (!ok)
        return 0;
    try {
        return m_service.lastRegistrationNumber(y);
    } catch (const BooksError &) {
        return 0;
    }
}

qint64 TDM::NextKeyValue(const QString &tableName, const QString &fieldName)
{
    try {
        return m_service.nextKeyValue(tableName, fieldName);
    } catch (const BooksError &) {
        // The fallback of 1 is the same value a first key on an empty table gets.
        return 1;
    }
}

bool TDM::HasPartitari(const QString &csp)
{
    // A partitario key cannot have partitari below it.
    if (AccountKey::IsPartitarioKey(csp))
        return false;
    // Partitari lie below the key after a "-": "10-1" has none of "10-10"'s.
    SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM PDC WHERE CSP LIKE "));
    // The pattern is the trimmed key plus "-%", so "10-1" matches "10-1-…" rows and not "10-10".
    st.value(QString(csp.trimmed() + QStringLiteral("-%")));
    // Only rows that name a partitario are counted.
    st.add(QStringLiteral(" AND PARTITARIO IS NOT NULL"));
    try {
        return m_books.scalar(st).toInt() > 0;
    } catch (const BooksError &) {
        return false;
    }
}

bool TDM::IsContoEconomico(const QString &csp)
{
    // A self-join: B runs over the rows of A's conto. The account counts as economic when any row
    // of that conto has CEPP "E", and no match answers false.
    SqlStatement st(QStringLiteral("select B.CEPP FROM PDC A, PDC B "));
    st.line(QStringLiteral("WHERE A.CSP = ")).value(csp).add(QStringLiteral(" AND B.CONTO = A.CONTO AND B.CEPP = \"E\""));
    try {
        return !m_books.select(st).isEmpty();
    } catch (const BooksError &) {
        return false;
    }
}

double TDM::ConvertAmount(const QString &from, const QString &to, double step, const QString &mode, double amount)
{
    // The step goes last in the currency call, though it comes third here.
    return m_currency.ConvertAmount(from, to, amount, mode, step);
}

QString TDM::ConvertAmountText(const QString &from, const QString &to, double step, const QString &mode,
                               double amount)
{
    // Without a conversion pair the user is warned and the text "0" is returned.
    const core::Currency::Pair *pair = core::Currency::findPair(from, to);
    if (!pair) {
        warn(QStringLiteral("Tasso di conversione non trovato."));
        return QStringLiteral("0");
    }
    const double v = ConvertAmount(from, to, step, mode, amount);
    // Formatted in the Italian locale with the pair's number of decimals.
    return platform::DecimalText(core::italianLocale(), v, pair->precision);
}

// The result tells what was numbered later in the same year: 1 a VAT-register number on the
// causal's register, 3 a protocol while they are automatic, 2 a journal number. Later checks
// overwrite earlier ones, so with both a register number and a journal number the answer is 2.
int TDM::CheckNumberingAfter(int causale, const QDate &date)
{
    // The window runs from the day after `date` to 31 December of its year.
    const QDate end(date.year(), 12, 31);
    auto found = [&](const QString &condition, int libroIva) {
        SqlStatement st(QStringLiteral("SELECT COUNT(*) FROM REGISTRAZIONI WHERE DATA > "));
        st.value(date).add(QStringLiteral(" AND DATA <= ")).value(end);
        // A register of 0 searches every register, which the journal check below relies on.
        if (libroIva > 0)
            st.add(QStringLiteral(" AND LIBROIVA = ")).value(libroIva);
        st.add(QStringLiteral(" AND ") + condition);
        return m_books.scalar(st).toInt() > 0;
    };
    int result = 0;
    try {
        const int r = LibroIVAForCausale(causale);
        if (r > 0 && found(QStringLiteral("(IVAREG IS NOT NULL AND IVAREG <> 0)"), r))
            result = 1;
        if (r > 0 && ProtocolloAutomatico && found(QStringLiteral("NPROT IS NOT NULL"), r))
            result = 3;
        if (found(QStringLiteral("(NREGBOL IS NOT NULL AND NREGBOL <> 0)"), 0))
            result = 2;
    } catch (const BooksError &) {
    }
    return result;
}

QDate TDM::LastJournalPrintDate(int year)
{
    // The latest date in the year that carries a journal number.
    SqlStatement st(QStringLiteral("SELECT MAX(DATA) FROM REGISTRAZIONI WHERE DATA >= "));
    st.value(QDate(year, 1, 1)).add(QStringLiteral(" AND DATA <= ")).value(QDate(year, 12, 31));
    st.add(QStringLiteral(" AND NREGBOL IS NOT NULL AND NREGBOL <> 0"));
    try {
        Row r;
        // The scalar is wrapped in a row so that rowDate converts it like any stored date.
        r.insert(QStringLiteral("D"), m_books.scalar(st));
        return rowDate(r, QStringLiteral("D"));
    } catch (const BooksError &) {
        // A failed read answers an invalid date.
        return {};
    }
}

// ---- handlers ------------------------------------------------------------------------

bool TDM::TRegistrazioniFilterRecord(Dataset &d)
{
    const QDate data = d.fieldByName(QStringLiteral("Data")).asDate();
    // Both ends of the range are included.
    return data >= DateFrom && data <= DateTo;
}

QString TDM::accountTitle(const QString &csp)
{
    if (csp.isEmpty())
        return {};
    // The cache holds only while the database's change stamp is unchanged; any new stamp empties
    // it first.
    const qint64 stamp = m_db.changeStamp();
    if (stamp != m_titleStamp) {
        m_titleCache.clear();
        m_titleStamp = stamp;
    }
    auto it = m_titleCache.constFind(csp);
    if (it != m_titleCache.constEnd())
        return *it;
    // An account missing from the chart caches an empty title, so repeated misses skip the query
    // until the stamp changes.
    engine::Statement st = m_db.prepare(QStringLiteral("SELECT Descr FROM PDC WHERE CSP = ?1"));
    st.bind(1, csp);
    const QString title = st.next() ? st.textValue(0) : QString();
    m_titleCache.insert(csp, title);
    return title;
}

void TDM::TRegistrazioniCalcFields(Dataset &d)
{
    QString title;
    try {
        // A read error leaves the title empty, so computing the fields never throws.
        title = accountTitle(d.fieldByName(QStringLiteral("ContoSottoconto")).asString());
    } catch (const engine::EngineError &) {
    }
    d.fieldByName(QStringLiteral("LookConto")).setValue(title);
}

void TDM::TPDCBeforePost(Dataset &d)
{
    // CSP is rebuilt from its parts on every post, so it always follows Conto, Sottoconto and
    // Partitario.
    d.fieldByName(QStringLiteral("CSP"))
        .setValue(AccountKey::Make(d.fieldByName(QStringLiteral("Conto")).asString(),
                                   d.fieldByName(QStringLiteral("Sottoconto")).asString(),
                                   d.fieldByName(QStringLiteral("Partitario")).asString()));
}

void TDM::KeyBeforePost(Dataset &d, const char *field, const char *table)
{
    engine::Field &f = d.fieldByName(QString::fromLatin1(field));
    // Only a null or zero key is replaced, and it takes MAX + 1 of the table's field.
    if (f.isNull() || f.asInteger() == 0)
        f.setValue(NextKeyValue(QString::fromLatin1(table), QString::fromLatin1(field)));
}

void TDM::TTutteCausaliBeforePost(Dataset &d)
{
    const qint64 n = d.fieldByName(QStringLiteral("Causale")).asInteger();
    // The range is bounded by the Causals template constants; engine::Abort then abandons the
    // post.
    if (n < Causals::FirstTemplate || n > Causals::LastTemplate) {
        warn(QStringLiteral("La CAUSALE deve essere un numero compreso tra 20 e 80."));
        engine::Abort();
    }
}

void TDM::TTutteCausaliBeforeDelete(Dataset &d)
{
    // A causal that registrations name stays.
    const QVariant causal = d.fieldByName(QStringLiteral("Causale")).value();
    // The refusal text is non-empty when stored records still name the causal.
    const QString refusal = core::RecordUses::DeleteRefusal(m_db, QStringLiteral("TutteCausali.db"), causal,
                                                            QStringLiteral("la causale %1").arg(causal.toString()));
    if (!refusal.isEmpty()) {
        warn(refusal);
        engine::Abort();
    }
    // The causal's template lines are deleted before the causal itself goes, and a failure here
    // aborts that deletion.
    SqlStatement st(QStringLiteral("delete from causale "));
    st.line(QStringLiteral("where causale=")).value(d.fieldByName(QStringLiteral("Causale")).asInteger());
    try {
        m_books.exec(st);
    } catch (const BooksError &e) {
        warn(e.text());
        engine::Abort();
    }
}

std::optional<std::pair<QString, QString>> TDM::MissingLineValue(Dataset &line)
{
    // The order decides which missing value is reported when several are: number, then date, row,
    // account.
    static const std::pair<const char *, const char *> required[] = {
        {"NReg", "E' necessario inserire il numero di registrazione!"},
        {"Data", "E' necessario inserire la data di registrazione!"},
        {"NRiga", "E' necessario inserire il numero di riga!"},
        {"ContoSottoconto", "E' necessario inserire conto/sottoconto!"}};
    for (const auto &[field, message] : required) {
        const engine::Field &v = line.fieldByName(QString::fromLatin1(field));
        // What counts as missing depends on the type: a null date, a blank text after trimming, or
        // any other value that reads as 0 (NRiga 0 is missing).
        const bool missing = v.type() == FieldType::Date   ? v.isNull()
                             : v.type() == FieldType::Char ? v.asString().trimmed().isEmpty()
                                                           : v.asInteger() == 0;
        if (missing)
            return std::pair{QString::fromLatin1(field), QString::fromUtf8(message)};
    }
    return std::nullopt;
}

void TDM::TUnaRegBeforePost(Dataset &d)
{
    auto f = [&d](const char *name) -> engine::Field & { return d.fieldByName(QString::fromLatin1(name)); };
    // The editor's line: a missing value abandons the post, whatever asked
    // for it (Salva, moving to another line).
    if (lineIncomplete) {
        if (const std::optional<std::pair<QString, QString>> missing = MissingLineValue(d)) {
            warn(missing->second);
            // The editor is told which field lacks its value before the post is abandoned.
            lineIncomplete(missing->first);
            engine::Abort();
        }
    }
    // The account as the chart writes it, with its parts (as the save stores it).
    std::optional<Row> account;
    try {
        // An account the chart lacks gives no row: the typed text stays and its parts are cleared
        // below.
        account = ChartOfAccounts(m_books).accountRow(f("ContoSottoconto").asString());
    } catch (const BooksError &) {
        // The chart unreadable: the save's check of the account says so.
    }
    if (account) {
        f("ContoSottoconto").setValue(rowText(*account, QStringLiteral("CSP")));
        f("Conto").setValue(rowValue(*account, QStringLiteral("CONTO")));
        f("SottoConto").setValue(rowValue(*account, QStringLiteral("SOTTOCONTO")));
        f("Partitario").setValue(rowValue(*account, QStringLiteral("PARTITARIO")));
    } else {
        f("Conto").clear();
        f("SottoConto").clear();
        f("Partitario").clear();
    }
    // Register and journal numbers of 0 are stored as null, so the "IS NOT NULL AND <> 0" queries
    // treat them alike.
    for (const char *name : {"IVAReg", "NRegBol"})
        if (!f(name).isNull() && f(name).asInteger() == 0)
            f(name).clear();
    if (!f("TFatt").isNull() && f("TFatt").asFloat() == 0)
        f("TFatt").clear();
    QString valuta = f("Valuta").asString().trimmed();
    // A line without a currency takes the one in use on its date.
    if (valuta.isEmpty() && !f("Data").isNull()) {
        valuta = CurrencyOf(f("Data").asDate());
        f("Valuta").setValue(valuta);
    }
    for (const char *name : {"Dare", "Avere"}) {
        const double amount = f(name).asFloat();
        // Non-zero amounts are converted to their own currency in mode "V" with step 1, and a
        // result of zero is then stored as null.
        if (amount != 0)
            f(name).setValue(ConvertAmount(valuta, valuta, 1, QStringLiteral("V"), amount));
        if (f(name).asFloat() == 0)
            f(name).clear();
    }
    // A document date before 1900 is cleared.
    if (!f("DFatt").isNull() && f("DFatt").asDate().year() < 1900)
        f("DFatt").clear();
    const qint64 causale = f("Causale").asInteger();
    // Invoices of causals 8 and 9 take as total the larger of Dare and Avere: Dare 122 with no
    // Avere gives 122.
    if (f("Fattura").asBoolean() && (causale == 8 || causale == 9))
        f("TFatt").setValue(core::MaxFloat(f("Dare").asFloat(), f("Avere").asFloat()));
}

// ---- the registration being edited ---------------------------------------------------------

void TDM::NewRegistration()
{
    // Forgetting the loaded key and the stored lines as read makes the next save number a new
    // registration.
    TUnaReg->emptyTable();
    m_loaded.reset();
    m_read.reset();
    m_loadedLines.clear();
    PendingVat.reset();
}

void TDM::SetCurrentLines(const QList<Row> &lines)
{
    // A pending edit is ended first, and controls stay off while rows are appended in bulk.
    TUnaReg->checkBrowseMode();
    TUnaReg->disableControls();
    TUnaReg->emptyTable();
    for (const Row &line : lines) {
        TUnaReg->append();
        for (int i = 0; i < TUnaReg->fieldCount(); ++i) {
            engine::Field &f = TUnaReg->field(i);
            if (f.isCalculated())
                continue;
            // Row keys are upper case; a field the row lacks stays empty.
            const QString key = f.name().toUpper();
            if (line.contains(key))
                f.setValue(line.value(key));
        }
        TUnaReg->post();
    }
    TUnaReg->first();
    TUnaReg->enableControls();
}

bool TDM::LoadRegistration(int nReg, const QDate &data)
{
    platform::ProgressScope p(*m_progress, QStringLiteral("Copia locale"), QStringLiteral("Elaborazione ..."), 100);
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE NREG = ")).value(nReg).add(QStringLiteral(" AND DATA = ")).value(data);
    st.line(QStringLiteral("ORDER BY NRIGA"));
    const QString text = m_gateway.serverMode() ? st.serverText() : QString();
    // What is stored is read before the lines are copied: a print in between
    // then makes the save refuse, never write over it.
    std::optional<QList<Row>> read;
    try {
        read = m_service.storedLines({nReg, data});
    } catch (const BooksError &e) {
        warn(e.text());
        return false;
    }
    bool ok;
    if (m_gateway.serverMode()) {
        // TUnaReg already has its fields, so the server answer is loaded without structure.
        ok = OpenSql(text, TUnaReg, false);
    } else {
        try {
            engine::Statement s = m_db.prepareDialect(st);
            TUnaReg->loadFromStatement(s, false);
            ok = true;
        } catch (const engine::EngineError &e) {
            warn(e.message());
            ok = false;
        }
    }
    // On failure the previously loaded key and read lines are kept.
    if (!ok)
        return false;
    m_loaded = RegistrationKey{nReg, data};
    m_read = std::move(read);
    // The snapshot that RegistrationChanged compares against.
    m_loadedLines = CurrentRegistration().lines;
    PendingVat.reset();
    return true;
}

bool TDM::RegistrationChanged()
{
    if (PendingVat)
        return true;
    const QList<Row> lines = CurrentRegistration().lines;
    // A loaded registration has changed when its lines differ; a new one has changed as soon as it
    // has any line.
    return m_loaded ? lines != m_loadedLines : !lines.isEmpty();
}

Registration TDM::CurrentRegistration()
{
    Registration reg;
    // A pending edit is posted before reading, and the saved bookmark puts the cursor back
    // afterwards.
    TUnaReg->checkBrowseMode();
    const engine::Bookmark mark = TUnaReg->bookmark();
    TUnaReg->disableControls();
    for (TUnaReg->first(); !TUnaReg->eof(); TUnaReg->next()) {
        Row row;
        for (int i = 0; i < TUnaReg->fieldCount(); ++i) {
            const engine::Field &f = TUnaReg->field(i);
            if (!f.isCalculated())
                row.insert(f.name().toUpper(), f.value());
        }
        // The registration's number and date come from its first line.
        if (reg.lines.isEmpty()) {
            reg.nReg = int(rowWhole(row, QStringLiteral("NREG")));
            reg.data = rowDate(row, QStringLiteral("DATA"));
        }
        reg.lines << row;
    }
    if (TUnaReg->bookmarkValid(mark))
        TUnaReg->gotoBookmark(mark);
    TUnaReg->enableControls();
    return reg;
}

bool TDM::SaveRegistration(const std::optional<QList<Row>> &vatRows, bool requireBalance)
{
    Registration reg = CurrentRegistration();
    // Explicit VAT rows win over PendingVat, and either replaces the stored ones. With neither,
    // the stored VAT rows are kept.
    if (vatRows || PendingVat) {
        reg.vat = vatRows ? *vatRows : *PendingVat;
        reg.replaceVat = true;
    }
    const QStringList problems = m_service.validate(reg, requireBalance);
    if (!problems.isEmpty()) {
        // Only the first problem is shown.
        warn(problems.first());
        return false;
    }
    // Every line is on an account of the chart, as its pick offers them.
    try {
        ChartOfAccounts chart(books());
        for (const Row &line : reg.lines) {
            const QString csp = rowText(line, QStringLiteral("CONTOSOTTOCONTO")).trimmed();
            if (!chart.find(csp)) {
                warn(QStringLiteral("Il conto \"%1\" della riga %2 non è nel piano dei conti: la registrazione non è stata salvata.")
                         .arg(csp)
                         .arg(rowWhole(line, QStringLiteral("NRIGA"))));
                return false;
            }
            // Nor on a conto or a sottoconto with ledger accounts.
            if (QString refused; !chart.postingAccount(csp, QStringLiteral("Conto/sottoconto della riga %1").arg(rowWhole(line, QStringLiteral("NRIGA"))), &refused)) {
                warn(refused + QStringLiteral(" La registrazione non è stata salvata."));
                return false;
            }
        }
    } catch (const BooksError &e) {
        warn(e.text());
        return false;
    }
    // The progress window goes before a refusal is shown, so as not to cover it.
    std::optional<QString> refused;
    m_changedMeanwhile = false;
    // A loaded registration is checked against its lines as read; a new one against an empty list,
    // as the service expects for new ones.
    reg.read = m_loaded ? m_read : std::optional<QList<Row>>(QList<Row>());
    {
        const platform::ProgressScope p(*m_progress, QStringLiteral("Copia su server"), QStringLiteral("Elaborazione ..."),
                                        int(reg.lines.size()));
        try {
            m_service.save(reg, m_loaded);
        } catch (const ChangedMeanwhileError &e) {
            refused = e.text();
            m_changedMeanwhile = true;
        } catch (const BooksError &e) {
            refused = e.text();
        }
    }
    if (refused) {
        warn(*refused);
        return false;
    }
    // TUnaReg takes the stored numbers: the registration is now the stored one.
    TUnaReg->disableControls();
    int i = 0;
    // Stored values are copied back line by line in NRiga order, bounded by both lists.
    for (TUnaReg->first(); !TUnaReg->eof() && i < reg.lines.size(); TUnaReg->next(), ++i) {
        const Row &line = reg.lines[i];
        TUnaReg->edit();
        for (const char *name : {"NREG", "DATA", "NPROT", "NREGBOL", "IVAREG", "CONTOSOTTOCONTO", "CONTO", "SOTTOCONTO",
                                 "PARTITARIO", "VALUTA"})
            TUnaReg->fieldByName(QString::fromLatin1(name)).setValue(rowValue(line, QString::fromLatin1(name)));
        // The normalisation already happened; the post only stores the values.
        auto before = std::move(TUnaReg->beforePost);
        TUnaReg->beforePost = nullptr;
        TUnaReg->post();
        TUnaReg->beforePost = std::move(before);
    }
    TUnaReg->first();
    TUnaReg->enableControls();
    // From here the editor holds the stored registration, and a next save replaces it.
    m_loaded = RegistrationKey{reg.nReg, reg.data};
    m_read = reg.read;
    PendingVat.reset();
    m_loadedLines = CurrentRegistration().lines;
    Q_EMIT registrationsChanged();
    return true;
}

bool TDM::DeleteRegistration(int nReg, const QDate &data)
{
    try {
        m_service.remove({nReg, data});
    } catch (const BooksError &e) {
        warn(e.text());
        return false;
    }
    // The loaded key is forgotten only when the deleted registration is the one being edited.
    if (m_loaded && m_loaded->nReg == nReg && m_loaded->data == data) {
        m_loaded.reset();
        m_read.reset();
    }
    Q_EMIT registrationsChanged();
    return true;
}

std::optional<RegistrationService::Stored> TDM::StoredState()
{
    try {
        return m_service.stored(m_loaded);
    } catch (const BooksError &e) {
        warn(e.text());
        return std::nullopt;
    }
}

bool TDM::RestoreRegistration(const RegistrationService::Stored &before)
{
    m_changedMeanwhile = false;
    try {
        // The stored lines as read are passed only for a loaded registration, so a new one is
        // restored without that check.
        m_service.restore(before, m_loaded, m_loaded ? m_read : std::nullopt);
    } catch (const ChangedMeanwhileError &e) {
        m_changedMeanwhile = true;
        warn(e.text());
        return false;
    } catch (const BooksError &e) {
        warn(e.text());
        return false;
    }
    // The editor now stands for the registration as `before` holds it, with its lines as the lines
    // read.
    m_loaded = before.key;
    // With no key in `before`, nothing was stored and the editor counts as new.
    m_read = before.key ? std::optional<QList<Row>>(before.lines) : std::nullopt;
    PendingVat.reset();
    Q_EMIT registrationsChanged();
    return true;
}

// ---- totals and protocols --------------------------------------------------------------

TDM::RemoteWaitScope::RemoteWaitScope(TDM &dm) : m_dm(dm)
{
    // A depth count lets nested scopes show the wait only at the outermost one and hide it only
    // when that one ends.
    if (m_dm.m_remoteWaitDepth++ == 0 && m_dm.remoteWait)
        m_dm.remoteWait(true);
}

TDM::RemoteWaitScope::~RemoteWaitScope()
{
    if (--m_dm.m_remoteWaitDepth == 0 && m_dm.remoteWait)
        m_dm.remoteWait(false);
}

bool TDM::TotalizzaPDC(int mode, const QDate &from, const QDate &to)
{
    BusyCursor busy;
    // Totals are kept in the currency in use on the period's last day.
    const QString currency = CurrencyOf(to);
    if (m_gateway.serverMode()) {
        const QString format = core::italianLocale().dateFormat(QLocale::ShortFormat);
        // The wait window stays up for the call and goes, whatever its outcome.
        const RemoteWaitScope waitShown(*this);
        const auto r = m_gateway.call(QStringLiteral("TotalizzaPDC"),
                                      {platform::XmlRpcValue::fromInt(mode),
                                       platform::XmlRpcValue::fromString(from.toString(QStringLiteral("dd/MM/yyyy"))),
                                       platform::XmlRpcValue::fromString(to.toString(QStringLiteral("dd/MM/yyyy"))),
                                       platform::XmlRpcValue::fromString(currency)});
        Q_UNUSED(format)
        m_titleCache.clear();
        // On the server, success means an answer came; the titles are dropped so that they are
        // read again.
        return r.has_value();
    }
    const core::Currency::Pair *pair = core::Currency::findPair(currency, currency);
    // Without a pair for the currency, amounts are rounded to 2 decimals.
    const int decimals = pair ? pair->precision : 2;

    SqlStatement st(QStringLiteral("SELECT CONTOSOTTOCONTO, CONTO, SOTTOCONTO, PARTITARIO, DARE, AVERE FROM REGISTRAZIONI "));
    st.line(QStringLiteral("WHERE DATA >= ")).value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
    // Mode 1 leaves out the lines of causals 98, 99 and 95.
    if (mode == 1)
        st.line(QStringLiteral("AND CAUSALE<>98 AND CAUSALE<>99 AND CAUSALE<>95 "));
    // Ordering puts each account's lines together, so the loop can add them group by group.
    st.line(QStringLiteral("ORDER BY CONTOSOTTOCONTO "));

    struct Sums {
        qint64 dare = 0, avere = 0;
    };
    // Sums by the chart's key (conto, sottoconto, partitario), each amount
    // rounded to the currency's unit before it is added.
    QHash<QString, Sums> sums;
    auto key = [](const QString &c, const QString &s, const QString &p) -> QString {
        // The parts are joined with a unit separator so the key can be split back into conto,
        // sottoconto and partitario when written.
        return c.trimmed() + QLatin1Char('\x1f') + s.trimmed() + QLatin1Char('\x1f') + p.trimmed();
    };
    try {
        m_books.begin();
        // Every account's totals are zeroed in the same transaction, so an account without lines
        // ends at 0.
        m_books.exec(SqlStatement(QStringLiteral("UPDATE PDC SET TOTDARE=0, TOTAVERE=0, VALUTA=")).value(currency));
        const QList<Row> rows = m_books.select(st);
        platform::ProgressScope p(*m_progress, QStringLiteral("Totalizzo i mastri"),
                                  QStringLiteral("Elaborazione ..."), int(rows.size()));
        QString previous;
        Sums current;
        QString c, s, pa;
        // Every line reaches each level of its key once: its partitario, its
        // sottoconto and its conto. A sottoconto that has partitari so holds
        // its own lines as well as theirs, and the statements add up to the
        // journal whatever partitari were made after a line was posted.
        auto postAccount = [&]() {
            // Nothing is accumulated before the first group.
            if (previous.isNull())
                return;
            auto addTo = [&](const QString &k) {
                Sums &t = sums[k];
                t.dare += current.dare;
                t.avere += current.avere;
            };
            // A line without a conto is counted nowhere.
            if (c.trimmed().isEmpty())
                return;
            if (!pa.trimmed().isEmpty())
                addTo(key(c, s, pa));
            if (!s.trimmed().isEmpty())
                addTo(key(c, s, {}));
            // For example, a line on 10/1/3 is added to (10,1,3), (10,1) and (10); a line on 10/1
            // is added to (10,1) and (10).
            addTo(key(c, {}, {}));
        };
        int n = 0;
        for (const Row &r : rows) {
            const QString csp = rowText(r, QStringLiteral("CONTOSOTTOCONTO"));
            // A new group starts whenever the account key changes.
            if (previous.isNull() || csp != previous) {
                postAccount();
                previous = csp;
                current = {};
                c = rowText(r, QStringLiteral("CONTO"));
                s = rowText(r, QStringLiteral("SOTTOCONTO"));
                pa = rowText(r, QStringLiteral("PARTITARIO"));
            }
            // Amounts are added as whole units of the currency's decimals, so adding many lines
            // gives no floating drift; with 2 decimals, 12.34 adds 1234.
            current.dare += core::ToUnits(rowNumber(r, QStringLiteral("DARE")), decimals, core::RoundRule::Commercial);
            current.avere += core::ToUnits(rowNumber(r, QStringLiteral("AVERE")), decimals, core::RoundRule::Commercial);
            // Progress is moved every 256 rows.
            if (++n % 256 == 0)
                m_progress->setPosition(n);
        }
        // The last group is still pending after the loop.
        postAccount();
        // Each account row is written once; a key without a row reaches nothing.
        for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
            const QStringList parts = it.key().split(QLatin1Char('\x1f'));
            SqlStatement up(QStringLiteral("UPDATE PDC SET TOTDARE = "));
            up.value(core::FromUnits(it->dare, decimals)).add(QStringLiteral(", TOTAVERE = ")).value(core::FromUnits(it->avere, decimals));
            // A blank part is stored as null.
            up.line(QStringLiteral("WHERE CONTO = ")).value(parts[0]);
            // A blank part matches rows where that column is null.
            for (auto [column, part] : {std::pair{QStringLiteral(" AND SOTTOCONTO"), parts[1]},
                                        {QStringLiteral(" AND PARTITARIO"), parts[2]}}) {
                if (part.isEmpty())
                    up.add(column + QStringLiteral(" IS NULL"));
                else
                    up.add(column + QStringLiteral(" = ")).value(part);
            }
            m_books.exec(up);
        }
        m_books.commit();
    } catch (const BooksError &e) {
        m_books.rollback();
        warn(e.text());
        return false;
    }
    // An open chart table is refreshed so it shows the new totals.
    if (TPDC->isActive())
        TPDC->refresh();
    return true;
}

bool TDM::TotalizePeriod()
{
    // Mode 0: every causal counts, closings included.
    return TotalizzaPDC(0, period.PeriodStart(), period.PeriodEnd());
}

bool TDM::TotalizePeriodWithoutClosing()
{
    return TotalizzaPDC(1, period.PeriodStart(), period.PeriodEnd());
}

bool TDM::RenumberProtocols()
{
    const int y = period.Year();
    const QDate yearStart(y, 1, 1), yearEnd(y, 12, 31);
    // A closed year's protocols stay as its closing found them.
    try {
        // The check runs before the question and again inside the transaction, since the year may
        // be closed meanwhile.
        m_service.requireOpenYear(yearEnd);
    } catch (const BooksError &e) {
        warn(e.text());
        return false;
    }
    // Without a user interface nothing is renumbered.
    if (!m_ui || !m_ui->askYesNo(QStringLiteral("Attenzione: la procedura annullerà tutte le protocollazioni precedenti.\rVuoi continuare?")))
        return false;
    // The rows of the main window's period inside the year get their sort key.
    const QDate from = std::max(DateFrom, yearStart), to = std::min(DateTo, yearEnd);
    const bool wasActive = TRegistrazioni->isActive();
    // The table stays closed during the writes and is reopened on either outcome, only if it was
    // open.
    TRegistrazioni->close();
    try {
        m_books.begin();
        m_service.requireOpenYear(yearEnd);
        {
            platform::ProgressScope p(*m_progress, QStringLiteral("Numerazione temporanea"),
                                      QStringLiteral("Elaborazione ..."), 100);
            SqlStatement sel(QStringLiteral("SELECT CODICE, NFATT FROM REGISTRAZIONI WHERE DATA >= "));
            sel.value(from).add(QStringLiteral(" AND DATA <= ")).value(to);
            for (const Row &r : m_books.select(sel)) {
                SqlStatement up(QStringLiteral("UPDATE REGISTRAZIONI SET NFATTTEMP = "));
                // Invoice numbers are padded to 20 characters so that text order follows numeric
                // order, with " 9" before "10".
                up.value(core::PadLeft(rowText(r, QStringLiteral("NFATT")), 20));
                up.add(QStringLiteral(" WHERE CODICE = ")).value(rowValue(r, QStringLiteral("CODICE")));
                m_books.exec(up);
            }
        }
        platform::ProgressScope p(*m_progress, QStringLiteral("Protocollazione anno ") + QString::number(y),
                                  QStringLiteral("Libro IVA "), 3);
        SqlStatement clear(QStringLiteral("UPDATE REGISTRAZIONI "));
        // Every protocol of the year is cleared first, so each one is given again below.
        clear.line(QStringLiteral("SET NPROT=NULL "));
        clear.line(QStringLiteral("WHERE DATA >= ")).value(yearStart).add(QStringLiteral(" AND DATA <= ")).value(yearEnd);
        m_books.exec(clear);
        int position = 0;
        // The three registers are processed in turn, one progress step each, and each starts again
        // from 0.
        for (int r : {Causals::SalesRegister, Causals::ReceiptsRegister, Causals::PurchasesRegister}) {
            m_progress->setText(QStringLiteral("Libro IVA ") + QString::number(r));
            auto selection = [&](bool numbered) {
                SqlStatement st(QStringLiteral("select distinct NREG, DATA, IVAREG, NFATTTEMP from Registrazioni "));
                st.line(QStringLiteral("WHERE DATA >= ")).value(yearStart).add(QStringLiteral(" AND DATA <= ")).value(yearEnd);
                st.add(QStringLiteral(" AND LIBROIVA = ")).value(r);
                st.line(QStringLiteral("and Fattura=TRUE "));
                st.line(QStringLiteral("and TFatt<>0.0 "));
                if (numbered) {
                    // Documents already on the register keep their register number as protocol, so
                    // n ends at the highest one.
                    st.line(QStringLiteral("and (IVAREG is not NULL and IVAREG<>0) "));
                    st.line(QStringLiteral("order by ivareg "));
                } else {
                    st.line(QStringLiteral("and (IVAREG is NULL or IVAREG=0) "));
                    // Documents not yet on the register follow in order of date; sales are also
                    // ordered by invoice number.
                    if (r == Causals::SalesRegister)
                        st.line(QStringLiteral("order by DATA,NFATTTEMP,IVAREG"));
                    else
                        st.line(QStringLiteral("order by DATA,IVAREG"));
                }
                return st;
            };
            auto setProtocol = [&](const Row &row, qint64 n) {
                SqlStatement up(QStringLiteral("Update Registrazioni "));
                // Protocols are padded with zeros to five digits: 7 is written "00007".
                up.line(QStringLiteral("SET NPROT = ")).value(core::PadZeroLeft(QString::number(n), 5));
                up.line(QStringLiteral("WHERE NREG = ")).value(rowValue(row, QStringLiteral("NREG")));
                // Every line of the registration, matched by number and date, gets the same
                // protocol.
                up.add(QStringLiteral(" AND DATA = ")).value(rowValue(row, QStringLiteral("DATA")));
                m_books.exec(up);
            };
            qint64 n = 0;
            // For example, register numbers 1, 2 and 5 give protocols 1, 2 and 5, and two
            // documents not yet on the register then get 6 and 7.
            for (const Row &row : m_books.select(selection(true))) {
                n = rowWhole(row, QStringLiteral("IVAREG"));
                setProtocol(row, n);
            }
            for (const Row &row : m_books.select(selection(false)))
                setProtocol(row, ++n);
            m_progress->setPosition(++position);
        }
        m_books.commit();
    } catch (const BooksError &e) {
        m_books.rollback();
        warn(e.text());
        if (wasActive)
            TRegistrazioni->open();
        return false;
    }
    if (wasActive)
        TRegistrazioni->open();
    Q_EMIT registrationsChanged();
    return true;
}

} // namespace accounting
