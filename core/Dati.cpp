/*
 * Builds the shared data module: it creates the tables of the data folder, the memory tables that
 * query results load into, one fixed work-site query and the data sources between them, and it
 * wires their event handlers. Most handlers fill defaults on insert, or refuse a post or a delete
 * with a warning and engine::Abort(). Calculated fields go to pricing callbacks set from outside.
 * Two pieces of state link the DocT00 and master-table handlers: m_headerBefore, taken at
 * afterEdit and dropped on cancel, post or insert, and m_storedKeys, taken at afterEdit and
 * checked at beforePost. SQL goes through m_gateway, which either calls the server or runs
 * locally.
 */
#include "core/Dati.h"
#include "core/RecordUses.h"

#include "core/StockCount.h"

#include "core/DocumentTypeRules.h"
#include "core/Recalc.h"

#include "core/EngineRoutines.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/SqlStatement.h"
#include "engine/SqlTranslator.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/UclBlocks.h"
#include "platform/UserInteraction.h"
#include "platform/Windows1252.h"
#include "platform/XmlRpcClient.h"

#include <QDir>
#include <QFile>

namespace core {

using engine::Dataset;
using engine::FieldType;
using engine::MemTable;
using engine::Table;

// The order matters: each data source is made after the table it shows, and DocD00 is bound to
// DocT00 through DataSource2, so the lines follow the current header row by NUMERO.
TDati::TDati(engine::Database &db, platform::IUserInteraction *ui, QObject *parent)
    : QObject(parent), m_db(db), m_ui(ui), m_components(db, this), m_gateway(db, ui)
{
    setObjectName(QStringLiteral("Dati"));
    // Categorie is made without an index name and is ordered by its CATEGORIA field instead.
    Categorie = makeTable("Categorie", "categ.dbf", "");
    Categorie->setIndexFieldNames(QStringLiteral("CATEGORIA"));
    Listini = makeTable("Listini", "Listino.dbf", "CATEGORIA");
    Connessioni = makeTable("Connessioni", "Conness.dbf", "CODICE");
    Magazzino = makeTable("Magazzino", "mag00.dbf", "CODICE");
    Fornitori = makeTable("Fornitori", "lis00.DBF", "CODICE");
    DocT00 = makeTable("DocT00", "doct00.DBF", "NUMDOC");
    DataSource2 = m_components.makeDataSource("DataSource2", DocT00);
    DocD00 = makeTable("DocD00", "docd00.DBF", "NUMERO");
    DocD00->setMasterSource(DataSource2, QStringLiteral("NUMERO"));
    Pagamenti = makeTable("Pagamenti", "PAG00.DBF", "CODICE");
    Cli00 = makeTable("Cli00", "CLI00.DBF", "CODICE");
    Doc00 = makeTable("Doc00", "DOC00.DBF", "DOC");
    Promo00 = makeTable("Promo00", "promo00.dbf", "CODICE");
    ScoRic = makeTable("ScoRic", "scoric.dbf", "INDICE");
    Sco00 = makeTable("Sco00", "sco00.dbf", "CODCLI");
    Causali = makeTable("Causali", "CAUSMAG.DBF", "CODICE");
    Banca = makeTable("Banca", "Banca.DBF", "CODBANCA");
    Agenti = makeTable("Agenti", "Agenti.DBF", "CODAGENTE");
    Num00 = makeTable("Num00", "Num00.dbf", "CODNUM");
    T_IVA = makeTable("T_IVA", "IVA.dbf", "CODICEIVA");
    Login = makeTable("Login", "Login.dbf", "UTENTE");
    // TPDC is registered like the other tables, but OpenTables skips it, so it only serves as a
    // name.
    TPDC = makeTable("TPDC", "PDC.DB", "");
    Commesse = makeTable("Commesse", "Commesse.DBF", "CCOMMESSA");
    DataSource1 = m_components.makeDataSource("DataSource1", Listini);
    TipoListini = makeTable("TipoListini", "Listini.DBF", "LISTINO");
    TCantieri = makeTable("TCantieri", "Cantieri.DB", "");
    PagRisc = makeTable("PagRisc", "PagRisc.db", "");
    RibaT = makeTable("RibaT", "RibaT.db", "");
    ScadenzeDB = makeTable("ScadenzeDB", "Scadenze.db", "");
    // Must run before SourceQueryLis is made, because QueryLis is created inside defineMemTables.
    defineMemTables();
    SourceQueryLis = m_components.makeDataSource("SourceQueryLis", QueryLis);
    // The work-site materials: every line of every work voucher of every site,
    // without duplicates, with the article's category when the article exists.
    Query1 = new engine::Query(m_db, this);
    Query1->setName(QStringLiteral("Query1"));
    Query1->setSql(QStringLiteral(
        "SELECT DISTINCT C.NUMERO, C.CCOMMESSA, C.RAGSOC1, C.DATAAPE, T.NUMERO AS NUMERO1, T.DATA, "
        "T.CCOMMESSA AS COMMESSA1, D.CODART, D.DESCRIZION, D.QTA, D.UM, D.PREZZO2, D.IVA, L.CATEGORIA, "
        "O.COMMESSE\n"
        "FROM Cantieri.DB C, DocT00 T, Doc00 O, DocD00 D LEFT JOIN LISTINO L ON D.CODART=L.CODICE\n"
        "WHERE (C.CCOMMESSA=T.CCOMMESSA) AND (T.NUMERO=D.NUMERO) AND (T.TIPODOC=O.DOC) AND "
        "(O.COMMESSE LIKE \"Buono%\")"));
    // Runs only after every table and memory table exists, since the handlers capture those
    // pointers.
    wireHandlers();

    // DataModuleCreate, in its order.
    m_calcEvents.SetEvent(QStringLiteral("TempCalcFields"), [this](Dataset &d) { TempCalcFields(d); });
    m_calcEvents.SetEvent(QStringLiteral("MagazzinoCalcFields"), [this](Dataset &d) { MagazzinoCalcFields(d); });
    m_calcEvents.SetEvent(QStringLiteral("ConnessioniCalcFields"), [this](Dataset &d) { ConnessioniCalcFields(d); });
    // When the current list is already empty this changes no list, but it still asks the host to
    // refresh the article grids if that callback is set.
    SetLisCli(QString());
    // Default site filter: open and closed sites both shown and no destination. Month -1 with year
    // 0 turns both month tests of cantieriFilter off, because they run only when the year is 1 or
    // more.
    m_properties.setBool(QStringLiteral("_CBStatoAPE"), true);
    m_properties.setBool(QStringLiteral("_CBStatoCHIU"), true);
    m_properties.setString(QStringLiteral("_EdInteCantiere"), QString());
    m_properties.setInt(QStringLiteral("_CBMeseCantiere"), -1);
    m_properties.setInt(QStringLiteral("_RxSpinAnnoCantiere"), 0);
    m_properties.setInt(QStringLiteral("_CBMeseCantiere2"), -1);
    m_properties.setInt(QStringLiteral("_RxSpinAnnoCantiere2"), 0);
}

TDati::~TDati()
{
    // Closes Query1 and every registered component, so no table stays open after the module is
    // gone.
    CloseTables();
}

// Field sizes are fixed here for the result tables. The calculated fields added below are filled
// by the onCalcFields handlers that wireHandlers sets. QCalcInv, QStorico and the import tables
// get no field definitions here.
void TDati::defineMemTables()
{
    QProvv = makeMemTable("QProvv");
    for (const auto &[n, type, size] :
         std::initializer_list<std::tuple<const char *, FieldType, int>>{
             {"ANNO", FieldType::Char, 4}, {"NUMDOC", FieldType::Char, 15}, {"TIPODOC", FieldType::Char, 2},
             {"NUMERO", FieldType::Float, 0}, {"DATA", FieldType::Date, 0}, {"CODCLI", FieldType::Char, 10},
             {"RAGSOC", FieldType::Char, 50}, {"NETTOMERCE", FieldType::Float, 0}, {"CODAGE", FieldType::Char, 3},
             {"AGENTE", FieldType::Char, 40}, {"PROVV", FieldType::Float, 0}, {"VALUTA", FieldType::Char, 3}})
        QProvv->addFieldDef(QString::fromLatin1(n), type, size);
    QProvv->addCalculatedField(QStringLiteral("CALCPROVV"), FieldType::Float);

    QSottoScorta = makeMemTable("QSottoScorta");
    for (const auto &[n, type, size] :
         std::initializer_list<std::tuple<const char *, FieldType, int>>{
             {"CATEGORIA", FieldType::Char, 40}, {"CODICE", FieldType::Char, 20}, {"DESCRIZION", FieldType::Char, 45},
             {"VALUTA", FieldType::Char, 3}, {"NPEZZI", FieldType::SmallInt, 0}, {"IVA", FieldType::Char, 4},
             {"UM", FieldType::Char, 4}, {"QUANT", FieldType::Float, 0}, {"SCORTA", FieldType::Float, 0},
             {"SCORTA_OTT", FieldType::Float, 0}, {"INVENTARIO", FieldType::Boolean, 0},
             {"ORDINATO", FieldType::Float, 0}, {"IMPEGNATO", FieldType::Float, 0}, {"COSTO", FieldType::Float, 0}})
        QSottoScorta->addFieldDef(QString::fromLatin1(n), type, size);
    QSottoScorta->addCalculatedField(QStringLiteral("ordinare"), FieldType::Float);

    QCalcInv = makeMemTable("QCalcInv");
    QInventario = makeMemTable("QInventario");
    for (const auto &[n, type, size] :
         std::initializer_list<std::tuple<const char *, FieldType, int>>{
             {"CODICE", FieldType::Char, 20}, {"DESCRIZION", FieldType::Char, 45}, {"VALUTA", FieldType::Char, 3},
             {"QI", FieldType::Float, 0}, {"VI", FieldType::Float, 0}, {"UM", FieldType::Char, 4},
             {"IVA", FieldType::Char, 4}})
        QInventario->addFieldDef(QString::fromLatin1(n), type, size);
    QInventario->addCalculatedField(QStringLiteral("UI"), FieldType::Float);
    QStorico = makeMemTable("QStorico");

    // The article grids' tables carry the fields of their tables.
    QueryMag = makeMemTable("QueryMag");
    // QueryMag copies every field definition of mag00.dbf, so a SELECT over that table loads into
    // it column for column, and the pricing handler finds the same fields as on Magazzino.
    for (const engine::FieldDef &f : m_db.table(QStringLiteral("mag00.dbf")).fields)
        QueryMag->addFieldDef(f.name, f.type, f.size, f.decimals);
    QueryMag->addCalculatedField(QStringLiteral("PRZIVA"), FieldType::Float);
    QueryMag->addCalculatedField(QStringLiteral("PROMO"), FieldType::Boolean);
    QueryMag->addCalculatedField(QStringLiteral("PRZ"), FieldType::Float);
    // The format adds thousands separators and two decimals to the price shown.
    QueryMag->addCalculatedField(QStringLiteral("PRZ1"), FieldType::Float).setDisplayFormat(QStringLiteral("#,##0.00"));
    QueryMag->addCalculatedField(QStringLiteral("COSTO"), FieldType::Float);
    QueryLis = makeMemTable("QueryLis");
    for (const engine::FieldDef &f : m_db.table(QStringLiteral("Listino.dbf")).fields)
        QueryLis->addFieldDef(f.name, f.type, f.size, f.decimals);
    QueryLis->addCalculatedField(QStringLiteral("PROMO"), FieldType::Boolean);
    QueryLis->addCalculatedField(QStringLiteral("PRZ"), FieldType::Float);
    QueryLis->addCalculatedField(QStringLiteral("PRZ1"), FieldType::Float).setDisplayFormat(QStringLiteral("#,##0.00"));
    QMovMag = makeMemTable("QMovMag");
    QImportazione = makeMemTable("QImportazione");
    QImportazione2 = makeMemTable("QImportazione2");
    QImpSel = makeMemTable("QImpSel");
    QTotCli = makeMemTable("QTotCli");

    // Calculated fields of the article tables.
    Listini->addCalculatedField(QStringLiteral("PRZ"), FieldType::Float);
    Listini->addCalculatedField(QStringLiteral("PRZ1"), FieldType::Float).setDisplayFormat(QStringLiteral("#,##0.00"));
    Listini->addCalculatedField(QStringLiteral("PROMO"), FieldType::Boolean);
    Connessioni->addCalculatedField(QStringLiteral("PROMO"), FieldType::Boolean);
    Connessioni->addCalculatedField(QStringLiteral("PRZ"), FieldType::Char, 20);
    Connessioni->addCalculatedField(QStringLiteral("VALUTA"), FieldType::Char, 3);
    Connessioni->addCalculatedField(QStringLiteral("NPEZZI"), FieldType::Integer);
    Connessioni->addCalculatedField(QStringLiteral("RAEE"), FieldType::Char, 20);
    Magazzino->addCalculatedField(QStringLiteral("PRZ"), FieldType::Float);
    Magazzino->addCalculatedField(QStringLiteral("PRZ1"), FieldType::Float).setDisplayFormat(QStringLiteral("#,##0.00"));
    Magazzino->addCalculatedField(QStringLiteral("PROMO"), FieldType::Boolean);
    Magazzino->addCalculatedField(QStringLiteral("PRZIVA"), FieldType::Float);
    Magazzino->addCalculatedField(QStringLiteral("COSTO"), FieldType::Float);
    TipoListini->addCalculatedField(QStringLiteral("_TipoPRZ"), FieldType::Char, 10);
}

// All default dates of this module come from the platform clock, not from the system time
// directly.
QDate TDati::today() const
{
    return platform::clock().today();
}

// Without an isEuroDate callback the currency is always EUR; with one, a date the callback rejects
// gives LIT.
QString TDati::currencyToday() const
{
    const bool euro = !m_host.isEuroDate || m_host.isEuroDate(today());
    return euro ? QStringLiteral("EUR") : QStringLiteral("LIT");
}

// What a header held when its edit began: the fields the calculation reads, plus year, type and
// stock reason, each compared separately at post.
struct TDati::HeaderBefore {
    DocumentHeader calculation;
    QString anno, tipodoc, causal;
};

// Three independent checks. "known" is false for an insert and for a post without a preceding
// afterEdit snapshot, and in that case every check runs.
void TDati::headerBeforePost(Dataset &d)
{
    const auto text = [&d](const char *name) { return d.fieldByName(QLatin1String(name)).asString(); };
    const DocumentHeader calculation = DocumentHeader::read(d);
    const bool inserted = d.state() == Dataset::State::Insert;
    const bool known = !inserted && m_headerBefore; // what the header held is known
    // A document dated out of its year's series is not stored: said once,
    // the header stays as typed for the person to correct. A header whose
    // date, year and type stay as they were is not held up by it.
    if (!known || calculation.data != m_headerBefore->calculation.data || text("ANNO") != m_headerBefore->anno
        || text("TIPODOC") != m_headerBefore->tipodoc) {
        // DateOutsideItsYear compares the date with the year's series under the rules of the
        // document type; any text it returns is a refusal.
        const std::optional<QString> refusal
            = DateOutsideItsYear(DocumentTypeRules::read(m_db, text("TIPODOC")), text("ANNO"), calculation.data);
        if (refusal) {
            warn(*refusal);
            engine::Abort();
        }
    }
    // An opening of the stock goes in the year of its date, and beside no
    // other opening of that year unless the person says it adds to it.
    if (!known || calculation.data != m_headerBefore->calculation.data || text("ANNO") != m_headerBefore->anno
        || text("COD_CAUS") != m_headerBefore->causal) {
        // OpeningRefusal also gets m_ui. An empty refusal text still aborts the post, only without
        // a warning from here.
        if (const std::optional<QString> refusal =
                OpeningRefusal(m_db, m_ui, qint64(d.fieldByName(QStringLiteral("NUMERO")).asFloat()), text("ANNO"),
                               calculation.data, text("COD_CAUS"))) {
            if (!refusal->isEmpty())
                warn(*refusal);
            engine::Abort();
        }
    }
    // What the calculation reads has changed: its figures are not those of
    // the header any more. A new header says for itself whether it is.
    if (!inserted && (!known || !(calculation == m_headerBefore->calculation))) {
        // CALCOLATO is written only when it is set, and only on a table that has the field, so an
        // already false flag is not touched again.
        if (engine::Field *f = d.findField(QStringLiteral("CALCOLATO")); f && f->asBoolean())
            f->setValue(false);
        // The callback gets the document number as an integer: a NUMERO of 42.0 passes 42.
        if (headerNotCalculated)
            headerNotCalculated(qint64(d.fieldByName(QStringLiteral("NUMERO")).asFloat()));
    }
}

// Without a ui every warning of this module is dropped, but the abort that follows it still
// happens.
void TDati::warn(const QString &text) const
{
    if (m_ui)
        m_ui->showWarning(text);
}

void TDati::wireHandlers()
{
    Listini->afterInsert = [this](Dataset &d) {
        d.fieldByName(QStringLiteral("FIX")).setValue(false);
        d.fieldByName(QStringLiteral("INVENTARIO")).setValue(true);
        d.fieldByName(QStringLiteral("CARSIGLA")).setValue(0);
        d.fieldByName(QStringLiteral("NPEZZI")).setValue(1);
        d.fieldByName(QStringLiteral("SCONTO")).setValue(0);
        d.fieldByName(QStringLiteral("STATO")).setValue(1);
        d.fieldByName(QStringLiteral("VALUTA")).setValue(currencyToday());
    };
    // PREZZO is the list price less the discount: PR_LISTINO 200 with SCONTO 15 gives (1 - 0.15) *
    // 200 = 170.
    Listini->beforePost = [](Dataset &d) {
        d.fieldByName(QStringLiteral("PREZZO"))
            .setValue((1 - d.fieldByName(QStringLiteral("SCONTO")).asFloat() / 100)
                      * d.fieldByName(QStringLiteral("PR_LISTINO")).asFloat());
        // COSTO is stored as the writer gave it: the card converts a cost
        // left untouched when N. Pz. changes, and knows what was typed.
    };
    // A master record that documents, due dates, price lists, the stock or
    // the books name is not deleted: the refusal names where it is used.
    const auto guardUses = [this](engine::Table *table) {
        // Assigning the handler replaces any earlier beforeDelete of the table. This is why
        // Listini's own handler below wraps this one instead of being set first.
        table->beforeDelete = [this, table](Dataset &) {
            const QString refusal = RecordUses::RowDeleteRefusal(*table);
            if (!refusal.isEmpty()) {
                warn(refusal);
                engine::Abort();
            }
        };
    };
    for (engine::Table *table : {T_IVA, Cli00, Pagamenti, Doc00, Causali, Banca, Listini})
        guardUses(table);
    // The captured use check runs before any link is removed.
    Listini->beforeDelete = [this, inUse = Listini->beforeDelete](Dataset &d) {
        inUse(d);
        // The article's links go with it.
        const QString code = d.fieldByName(QStringLiteral("CODICE")).asString();
        // A separate Table on Conness.dbf is used, so the links grid keeps its own position while
        // the links are deleted. The scan starts at the nearest key and stops at the first code
        // that differs, ignoring case.
        Table links(m_db);
        links.setTableName(QStringLiteral("Conness.dbf"));
        links.setIndexName(QStringLiteral("CODICE"));
        links.open();
        links.findNearest({code});
        while (!links.eof() && !links.isEmpty()
               && links.fieldByName(QStringLiteral("CODICE")).asString().toUpper() == code.toUpper())
            links.remove();
        links.close();
        // An open Connessioni (the links grid) shows the links that are left.
        if (Connessioni->isActive() && !Connessioni->isEditing())
            Connessioni->refresh();
    };
    // The table and its query grid share one handler, so both show the same prices for an article.
    Listini->onCalcFields = [this](Dataset &d) { ListiniCalcFields(d); };
    QueryLis->onCalcFields = [this](Dataset &d) { ListiniCalcFields(d); };
    Magazzino->onCalcFields = [this](Dataset &d) { MagazzinoCalcFields(d); };
    QueryMag->onCalcFields = [this](Dataset &d) { MagazzinoCalcFields(d); };
    Connessioni->onCalcFields = [this](Dataset &d) { ConnessioniCalcFields(d); };
    // The snapshot is taken when the edit begins, before any field changes, so headerBeforePost
    // compares the stored values with the typed ones.
    DocT00->afterEdit = [this](Dataset &d) {
        m_headerBefore = std::make_unique<HeaderBefore>(HeaderBefore{DocumentHeader::read(d),
                                                                     d.fieldByName(QStringLiteral("ANNO")).asString(),
                                                                     d.fieldByName(QStringLiteral("TIPODOC")).asString(),
                                                                     d.fieldByName(QStringLiteral("COD_CAUS")).asString()});
    };
    // Dropping the snapshot after cancel and after post makes the next edit take a fresh one.
    DocT00->afterCancel = [this](Dataset &) { m_headerBefore.reset(); };
    DocT00->beforePost = [this](Dataset &d) { headerBeforePost(d); };
    DocT00->afterPost = [this](Dataset &) { m_headerBefore.reset(); };
    DocT00->afterInsert = [this](Dataset &d) {
        // A new header has no previous state; the snapshot is dropped before the number is
        // assigned and the defaults are filled.
        m_headerBefore.reset();
        AssignAutoIncrement(*DocT00, m_ui, QStringLiteral("Tarvello"), QStringLiteral("NUMERO"), 1, 1);
        d.fieldByName(QStringLiteral("TRASP_CURA")).setValue(QStringLiteral("Cedente"));
        d.fieldByName(QStringLiteral("ACORPO")).setValue(false);
        d.fieldByName(QStringLiteral("FIXPAG")).setValue(false);
        d.fieldByName(QStringLiteral("AL_RIT")).setValue(0);
        d.fieldByName(QStringLiteral("FIX_RIT")).setValue(false);
        d.fieldByName(QStringLiteral("IMP_RIT")).setValue(0);
    };
    // Only a line without AUTOINC gets one, so an edited line keeps its number.
    DocD00->beforePost = [this](Dataset &d) {
        if (d.fieldByName(QStringLiteral("AUTOINC")).isNull())
            AssignAutoIncrement(*DocD00, m_ui, QStringLiteral("Tarvello"), QStringLiteral("AUTOINC"), 1, 1);
    };
    // A new VAT code starts ungrouped.
    T_IVA->afterInsert = [](Dataset &d) { d.fieldByName(QStringLiteral("ACCORPA")).setValue(false); };
    T_IVA->beforePost = [](Dataset &d) {
        // Only a code with a rate is grouped no more; an unset flag stays
        // unset, so a card that changed another field writes only that.
        if (d.fieldByName(QStringLiteral("IVA")).asFloat() != 0 && d.fieldByName(QStringLiteral("ACCORPA")).asBoolean())
            d.fieldByName(QStringLiteral("ACCORPA")).setValue(false);
    };
    // A master record that others name keeps its code: renaming it would
    // leave them naming a code that is gone.
    for (engine::Table *table : {T_IVA, Cli00, Pagamenti, Doc00, Causali, Banca, Listini}) {
        // Chains the earlier afterEdit, then stores the row's key under its table, so the
        // key-change check at post time compares against the value from the start of the edit.
        table->afterEdit = [this, table, before = table->afterEdit](Dataset &d) {
            if (before)
                before(d);
            m_storedKeys.insert(table, RecordUses::RowKey(*table));
        };
        // The key check runs before the earlier beforePost, and only for edits; inserts pass
        // straight through. These loops come after the Listini and T_IVA beforePost assignments,
        // so those are the handlers they capture.
        table->beforePost = [this, table, before = table->beforePost](Dataset &d) {
            if (d.state() == Dataset::State::Edit) {
                const QString refusal = RecordUses::RowKeyChangeRefusal(*table, m_storedKeys.value(table));
                if (!refusal.isEmpty()) {
                    warn(refusal);
                    engine::Abort();
                }
            }
            if (before)
                before(d);
        };
    }
    // New promotions start today, for one piece, in the currency of today's date.
    Promo00->afterInsert = [this](Dataset &d) {
        d.fieldByName(QStringLiteral("DATAINI")).setValue(today());
        d.fieldByName(QStringLiteral("NPEZZI")).setValue(1);
        d.fieldByName(QStringLiteral("VALUTA")).setValue(currencyToday());
    };
    // A blank TIPOLIST is cleared, so blank and missing price-list types are stored alike.
    Promo00->beforePost = [](Dataset &d) {
        engine::Field &f = d.fieldByName(QStringLiteral("TIPOLIST"));
        if (f.asString().trimmed().isEmpty())
            f.clear();
    };
    ScoRic->afterInsert = [this](Dataset &d) { d.fieldByName(QStringLiteral("DATA")).setValue(today()); };
    // A filtered Sco00 shows one customer's discounts, so a row inserted there takes that
    // customer's code.
    Sco00->afterInsert = [this](Dataset &d) {
        if (d.isFiltered())
            d.fieldByName(QStringLiteral("CODCLI")).setValue(CodCli());
    };
    // A TIPOPRZ above 0 reads "Vendita"; 0 or a negative value reads "Acquisto".
    TipoListini->onCalcFields = [](Dataset &d) {
        d.fieldByName(QStringLiteral("_TipoPRZ"))
            .setValue(d.fieldByName(QStringLiteral("TIPOPRZ")).asInteger() > 0 ? QStringLiteral("Vendita")
                                                                               : QStringLiteral("Acquisto"));
    };
    // A list marked FISSO cannot be deleted, whatever else names it.
    TipoListini->beforeDelete = [this](Dataset &d) {
        if (d.fieldByName(QStringLiteral("FISSO")).asBoolean()) {
            warn(QStringLiteral("Impossibile cancellare questo record."));
            engine::Abort();
        }
    };
    TCantieri->afterInsert = [this](Dataset &d) {
        d.fieldByName(QStringLiteral("DATAAPE")).setValue(today());
        d.fieldByName(QStringLiteral("STATO")).setValue(QStringLiteral("A"));
    };
    // A site without a code is refused before any number is taken.
    TCantieri->beforePost = [this](Dataset &d) {
        if (d.fieldByName(QStringLiteral("CCOMMESSA")).asString().trimmed().isEmpty()) {
            warn(QStringLiteral("Non posso confermare una commessa senza codice."));
            engine::Abort();
        }
        // A new site takes the next number (the caller posts inside a write
        // transaction); an edited one keeps its own.
        if (d.state() == Dataset::State::Insert)
            d.fieldByName(QStringLiteral("NUMERO")).setValue(NextMaxValue(*TCantieri, QStringLiteral("NUMERO"), QString(), 1, 1));
    };
    TCantieri->onFilterRecord = [this](Dataset &d) { return cantieriFilter(d); };
    // Available stock is QUANT - IMPEGNATO + ORDINATO, and the quantity to order is the larger
    // shortfall with a floor of 1. With QUANT 10, IMPEGNATO 4 and ORDINATO 2 the stock is 8;
    // SCORTA 12 gives 4 and SCORTA_OTT 15 gives 7, so 7 is ordered.
    QSottoScorta->onCalcFields = [](Dataset &d) {
        const double available = d.fieldByName(QStringLiteral("QUANT")).asFloat()
                               - d.fieldByName(QStringLiteral("IMPEGNATO")).asFloat()
                               + d.fieldByName(QStringLiteral("ORDINATO")).asFloat();
        const double a = d.fieldByName(QStringLiteral("SCORTA")).asFloat() - available;
        const double b = d.fieldByName(QStringLiteral("SCORTA_OTT")).asFloat() - available;
        d.fieldByName(QStringLiteral("ordinare")).setValue(std::max({a, b, 1.0}));
    };
    // The commission is PROVV percent of the net goods: 5 on 1200 gives 60.
    QProvv->onCalcFields = [](Dataset &d) {
        d.fieldByName(QStringLiteral("CALCPROVV"))
            .setValue(d.fieldByName(QStringLiteral("PROVV")).asFloat() / 100
                      * d.fieldByName(QStringLiteral("NETTOMERCE")).asFloat());
    };
    // The unit value is VI / QI, and 0 when QI is 0: VI 150 and QI 6 give 25.
    QInventario->onCalcFields = [](Dataset &d) {
        const double qi = d.fieldByName(QStringLiteral("QI")).asFloat();
        d.fieldByName(QStringLiteral("UI")).setValue(qi != 0 ? d.fieldByName(QStringLiteral("VI")).asFloat() / qi : 0.0);
    };
    // Rows already marked IMP are hidden from the selection.
    QImpSel->onFilterRecord = [](Dataset &d) { return !d.fieldByName(QStringLiteral("IMP")).asBoolean(); };
    // PMese 0 shows all rows; otherwise it is compared with the 1-based month of DATA.
    QTotCli->onFilterRecord = [this](Dataset &d) {
        const int month = PMese();
        return month == 0 || d.fieldByName(QStringLiteral("DATA")).asDate().month() == month;
    };
    QImportazione->onFilterRecord = [](Dataset &) { return true; };
}

// A quantity of 0 or less gives a price of 0 instead of a division.
void TDati::NotaMatCalcFields(Dataset &d)
{
    const double quant = d.fieldByName(QStringLiteral("QUANT")).asFloat();
    d.fieldByName(QStringLiteral("PREZZO"))
        .setValue(quant > 0 ? d.fieldByName(QStringLiteral("TOT")).asFloat() / quant : 0.0);
}

// Each of these four handlers does nothing until its pricing callback is set, so the calculated
// fields stay unfilled.
void TDati::ListiniCalcFields(Dataset &d)
{
    if (listiniPricing)
        listiniPricing(d);
}

void TDati::MagazzinoCalcFields(Dataset &d)
{
    if (magazzinoPricing)
        magazzinoPricing(d);
}

void TDati::ConnessioniCalcFields(Dataset &d)
{
    if (connessioniPricing)
        connessioniPricing(d);
}

void TDati::TempCalcFields(Dataset &d)
{
    if (tempPricing)
        tempPricing(d);
}

// ---- registries -------------------------------------------------------------

Table *TDati::GetTable(const QString &name)
{
    // Names are looked up in m_components, which registered every table, memory table and data
    // source made through it.
    return m_components.table(name);
}

MemTable *TDati::GetMemTable(const QString &name)
{
    return m_components.memTable(name);
}

engine::DataSource *TDati::GetDataSource(const QString &name)
{
    return m_components.dataSource(name);
}

// ---- properties and small routines -------------------------------------

void TDati::SetLisCli(const QString &value)
{
    // Only a change of list does any work, and an applyLisCli callback, when set, takes over all
    // of it.
    if (value != m_lisCli) {
        if (applyLisCli) {
            applyLisCli(value);
        } else if (value.isEmpty()) {
            m_lisCli.clear();
            if (m_host.showPriceList)
                m_host.showPriceList(QString());
        } else {
            // Without the pricing code: the list's switches straight from its row.
            Table lists(m_db);
            lists.setTableName(QStringLiteral("Listini.DBF"));
            lists.setIndexName(QStringLiteral("LISTINO"));
            lists.open();
            // An unknown list changes nothing: m_lisCli, the price type and the switches all keep
            // their previous values.
            if (lists.findKey({value})) {
                m_priceType = int(lists.fieldByName(QStringLiteral("TIPOPRZ")).asInteger());
                for (const auto &[prop, field] : std::initializer_list<std::pair<const char *, const char *>>{
                         {"LisScontiBase", "SCBASE"}, {"LisScontiExtra", "SCEXTRA"}, {"LisRicarichiExtra", "RICEXTRA"},
                         {"LisPromozioni", "PROMOZIONI"}, {"LisScontiCliente", "SCCLIENTE"}, {"LisPrecisione", "PRECISIONE"}})
                    m_properties.setBool(QString::fromLatin1(prop), lists.fieldByName(QString::fromLatin1(field)).asBoolean());
                m_properties.setDouble(QStringLiteral("LisRicaricoGenerale"), lists.fieldByName(QStringLiteral("RICGEN")).asFloat());
                m_properties.setDouble(QStringLiteral("LisScontoGenerale"), lists.fieldByName(QStringLiteral("SCGEN")).asFloat());
                m_lisCli = value;
                if (m_host.showPriceList)
                    m_host.showPriceList(value);
            }
            lists.close();
        }
    }
    // The grids are refreshed on every call, even when the list stayed the same.
    if (m_host.refreshArticleGrids)
        m_host.refreshArticleGrids();
}

// A property that does not convert is reported and reads as false.
bool TDati::flag(const char *key)
{
    try {
        return m_properties.getBool(QString::fromLatin1(key));
    } catch (const VariantConversionError &e) {
        warn(QString::fromUtf8(e.what()));
        return false;
    }
}

// A property that does not convert is reported and reads as 0.
double TDati::number(const char *key)
{
    try {
        return m_properties.getDouble(QString::fromLatin1(key));
    } catch (const VariantConversionError &e) {
        warn(QString::fromUtf8(e.what()));
        return 0;
    }
}

// Modules are detected only by their files: PDC.DB for one, and COMMESSE.DBF or CANTIERI.DB for
// the other.
void TDati::DetectModules()
{
    engine::TableStore store = m_db.tables();
    setIsSemprulo(store.exists(QStringLiteral("PDC.DB")));
    setIsLombreto(store.exists(QStringLiteral("COMMESSE.DBF")) || store.exists(QStringLiteral("CANTIERI.DB")));
}

// Returns nullptr when the SQL fails; otherwise the caller owns the loaded table.
std::unique_ptr<MemTable> TDati::openTemp(const QString &sql)
{
    auto t = std::make_unique<MemTable>(m_db);
    t->setName(QStringLiteral("TempResult"));
    if (!OpenSql(sql, t.get(), true))
        return nullptr;
    return t;
}

// With pattern "FT%" the prefix is "FT"; with "%/A" the suffix is "/A". A % inside the pattern
// keeps only the prefix. The part of the highest match between the affixes goes to NextCode, and a
// pattern without %, no match, or a match shorter than the affixes all give "1".
QString TDati::NextCodeByPattern(const QString &fieldName, const QString &tableName, const QString &pattern)
{
    if (!pattern.contains(QLatin1Char('%')))
        return QStringLiteral("1");
    engine::SqlStatement st(QStringLiteral("select max(") + fieldName + QStringLiteral(") from ") + tableName
                            + QStringLiteral(" where ") + fieldName + QStringLiteral(" like "));
    st.value(pattern);
    auto result = openTemp(st.serverText());
    if (!result || result->isEmpty() || result->field(0).asString().isEmpty())
        return QStringLiteral("1");
    const QString max = result->field(0).asString();
    QString prefix, suffix;
    if (pattern.startsWith(QLatin1Char('%')))
        suffix = pattern.mid(1);
    else
        prefix = pattern.left(pattern.indexOf(QLatin1Char('%')));
    if (max.size() < prefix.size() + suffix.size())
        return QStringLiteral("1");
    const QString middle = max.mid(prefix.size(), max.size() - prefix.size() - suffix.size());
    const QString next = prefix + NextCode(middle, m_ui) + suffix;
    return next.isEmpty() ? QStringLiteral("1") : next;
}

// The document type's CSP, trimmed, is the default. A customer CSP that is not blank replaces it
// untrimmed.
QString TDati::GetDocCSP(const QString &docType, const QString &customerCode)
{
    QString result;
    engine::SqlStatement type(QStringLiteral("select CSP from Doc00 where DOC = "));
    type.value(docType);
    if (auto t = openTemp(type.serverText()); t && !t->isEmpty())
        result = t->field(0).asString().trimmed();
    engine::SqlStatement customer(QStringLiteral("select CSP from Cli00 where CODICE = "));
    customer.value(customerCode);
    if (auto c = openTemp(customer.serverText()); c && !c->isEmpty()) {
        const QString csp = c->field(0).asString();
        if (!csp.trimmed().isEmpty())
            result = csp;
    }
    return result;
}

namespace {

struct MonthRange {
    QDate first, last;
};

// The zero-based month is clamped, so -1 gives January and 12 gives December. Index 1 gives
// February, from the 1st to the last day that DaysPerMonth returns for that year.
MonthRange monthRange(int zeroBasedMonth, int year)
{
    const int month = std::clamp(zeroBasedMonth + 1, 1, 12);
    const QDate first(year, month, 1);
    return {first, QDate(year, month, DaysPerMonth(year, month))};
}

// Selects the headers of one site whose document type's COMMESSE starts with "Buono"; the site
// code is bound as a value, not pasted into the text.
engine::SqlStatement voucherStatement(const QString &siteCode)
{
    // The headers' columns only: the document type's columns would shadow some of them.
    engine::SqlStatement st(QStringLiteral("Select T.* from DOCT00 T, DOC00 D where T.TIPODOC=D.DOC AND D.COMMESSE like \"Buono%\" AND T.CCOMMESSA="));
    st.value(siteCode);
    return st;
}

} // namespace

// Only the newest voucher of the site counts: true when its date is valid and falls in the month
// of the first filter pair.
bool TDati::LastVoucherInMonth(const QString &siteCode)
{
    const MonthRange m = monthRange(m_properties.getInt(QStringLiteral("_CBMeseCantiere")),
                                    m_properties.getInt(QStringLiteral("_RxSpinAnnoCantiere")));
    engine::SqlStatement st = voucherStatement(siteCode);
    st.add(QStringLiteral(" ORDER BY T.DATA DESC"));
    auto t = openTemp(st.serverText());
    if (!t || t->isEmpty())
        return false;
    const QDate last = t->fieldByName(QStringLiteral("DATA")).asDate();
    return last.isValid() && last >= m.first && last <= m.last;
}

// Uses the second filter pair and is true when any voucher of the site falls inside that month.
bool TDati::AnyVoucherInMonth(const QString &siteCode)
{
    const MonthRange m = monthRange(m_properties.getInt(QStringLiteral("_CBMeseCantiere2")),
                                    m_properties.getInt(QStringLiteral("_RxSpinAnnoCantiere2")));
    engine::SqlStatement st = voucherStatement(siteCode);
    st.add(QStringLiteral(" AND T.DATA >= ")).value(m.first).add(QStringLiteral(" AND T.DATA <= ")).value(m.last);
    auto t = openTemp(st.serverText());
    return t && !t->isEmpty();
}

// An empty state counts as open. The destination compares without case, and each month test runs
// one query for each row filtered.
bool TDati::cantieriFilter(Dataset &d)
{
    const QString state = d.fieldByName(QStringLiteral("STATO")).asString();
    const bool open = m_properties.getBool(QStringLiteral("_CBStatoAPE")) && (state == QLatin1String("A") || state.isEmpty());
    const bool closed = m_properties.getBool(QStringLiteral("_CBStatoCHIU")) && state == QLatin1String("C");
    if (!open && !closed)
        return false;
    const QString dest = m_properties.getString(QStringLiteral("_EdInteCantiere")).trimmed();
    if (!dest.isEmpty() && d.fieldByName(QStringLiteral("FILIDESTDOC")).asString().toUpper() != dest.toUpper())
        return false;
    const QString site = d.fieldByName(QStringLiteral("CCOMMESSA")).asString();
    if (m_properties.getInt(QStringLiteral("_RxSpinAnnoCantiere")) >= 1 && !LastVoucherInMonth(site))
        return false;
    if (m_properties.getInt(QStringLiteral("_RxSpinAnnoCantiere2")) >= 1 && !AnyVoucherInMonth(site))
        return false;
    return true;
}

UpgradeResult TDati::UpgradeTables(const QString &programVersion, platform::IProgress *progress)
{
    return core::UpgradeTables(m_db, programVersion, progress, m_ui);
}

// Tables already active are left alone, and a table whose file is absent stays closed, so a
// missing module's tables are never opened.
void TDati::OpenTables()
{
    for (Table *t : m_components.tables()) {
        if (t == TPDC || t->isActive())
            continue; // the chart of accounts is named, never opened
        if (m_db.tables().exists(t->tableName()))
            t->open();
    }
}

void TDati::CloseTables()
{
    // Query1 is made directly rather than through m_components, so it is closed on its own.
    Query1->close();
    m_components.closeAll();
}

// ---- SQL gateway --------------------------------------------------------------

void TDati::ConfigureServer(bool on, const QString &host, const QString &port, bool compress)
{
    m_gateway.configure(on, host, port, compress);
}

platform::XmlRpcClient &TDati::Client()
{
    return m_gateway.client();
}

// The last flag has no effect; the gateway chooses between server and local execution.
bool TDati::OpenSql(const QString &sql, MemTable *table, bool withStructure, bool ignored)
{
    Q_UNUSED(ignored)
    return m_gateway.openSql(sql, table, withStructure);
}

bool TDati::ExecSql(const QString &sql)
{
    return m_gateway.execSql(sql);
}

QString TDati::ServerDataPath(const QString &workstationFolder, const QString &programFolder)
{
    // A string answer to "Alias" is the data path on the server.
    const platform::XmlRpcResult r = Client().call(QStringLiteral("Alias"));
    if (r.isValue() && r.value().type() == platform::XmlRpcValue::Type::String)
        return r.value().toString();
    warn(QStringLiteral("Impossibile contattare il SERVER."));
    // When the server cannot be reached, the workstation's ini is switched to local mode and
    // saved, and the gateway follows, so later SQL runs locally. The path then comes from
    // DirDBase, defaulting to the Doc folder under the program folder.
    const QString iniPath = QDir(workstationFolder).filePath(QStringLiteral("Tarvello.ini"));
    platform::IniFile ini(iniPath);
    ini.writeBool(QStringLiteral("Server"), QStringLiteral("Attivo"), false);
    ini.save();
    m_gateway.setServerMode(false);
    return ini.readString(QStringLiteral("Tarvello"), QStringLiteral("DirDBase"),
                          QDir(programFolder).filePath(QStringLiteral("Doc")));
}

} // namespace core
