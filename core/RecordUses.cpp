/*
 * Answers whether a master record is still named by other tables, and refuses its deletion or key
 * change when it is. A static list of Guarded entries maps each guarded catalogue file to its Use
 * entries, and guardedTable finds the entry by name. For each Use, Of runs a count and a query for
 * up to four distinct labels, then writes one text for each Use that has rows. The Row* functions
 * and DeleteRefusal read the key from the current row and wrap those texts in a refusal message. A
 * Use whose table is absent or has no stored columns is skipped.
 */
#include "core/RecordUses.h"

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Statement.h"
#include "engine/Table.h"

namespace core {

namespace {

// One kind of use: the rows of `table` that `where` selects (?1 is the key),
// how they are named when counted, and an SQL expression that names each one
// (its table is aliased t, a document header h; document lines reach their
// header as h).
struct Use {
    const char *table;
    const char *where;
    const char *one;
    const char *many;
    const char *label;
    bool throughHeader = false; // document lines: named by their document
};

// A document as a person names it: type, number and year.
constexpr const char *DocumentLabel = "COALESCE(h.TIPODOC, '') || ' ' || COALESCE(h.NUMDOC, '') || '/' || COALESCE(h.ANNO, '')";

// A guarded table: its catalogue file name, matched without regard to case, and its uses, checked
// in list order, which is also the order of the texts Of returns. It also holds the key field read
// from the current row and a pattern whose %1 receives the trimmed key.
struct Guarded {
    const char *table;
    std::vector<Use> uses;
    const char *keyField = nullptr; // the field holding the record's code
    const char *what = nullptr;     // how the record is named: "il codice IVA \"%1\""
};

// Built once, on the first call, as a function-local static, so the pointers guardedTable hands
// out stay valid for the rest of the program. Listino.dbf lists itself as a use: an item with a
// nonzero quantity or stock level counts against its own deletion.
const std::vector<Guarded> &guardedTables()
{
    static const std::vector<Guarded> all = {
        {"IVA.dbf",
         {{"docd00.DBF", "t.IVA = ?1", "riga di documento", "righe di documenti", DocumentLabel, true},
          {"doct00.DBF", "h.IVASPBANCA = ?1", "documento (spese bancarie)", "documenti (spese bancarie)",
           DocumentLabel},
          {"Listino.dbf", "t.IVA = ?1", "articolo di magazzino", "articoli di magazzino", "t.CODICE"},
          {"mag00.dbf", "t.IVA = ?1", "articolo dei listini fornitori", "articoli dei listini fornitori",
           "COALESCE(t.LISTINO, '') || ' ' || COALESCE(t.CODICE, '')"},
          {"PAG00.DBF", "t.CODIVA = ?1", "pagamento", "pagamenti", "t.CODICE"}},
         "CODICEIVA", "il codice IVA \"%1\""},
        {"CLI00.DBF",
         {{"doct00.DBF", "h.CODCLI = ?1", "documento", "documenti", DocumentLabel},
          {"SCADENZE.DB", "t.RIFSOGG = ?1", "scadenza", "scadenze",
           "COALESCE(t.TIPODOC, '') || ' ' || COALESCE(t.CODDOC, '') || ' rata ' || COALESCE(t.RATA, '')"},
          {"Commesse.DBF", "t.CODCLI = ?1", "commessa", "commesse", "t.CCOMMESSA"},
          {"Cantieri.DB", "(t.FILIDESTDOC = ?1 OR t.FILIDESTMERCE = ?1)", "cantiere", "cantieri", "t.CCOMMESSA"},
          {"sco00.dbf", "t.CODCLI = ?1", "sconto cliente", "sconti cliente",
           "COALESCE(t.SIGF, '') || ' ' || COALESCE(t.FAMIGLIA, '')"}},
         "CODICE", "il cliente o fornitore \"%1\""},
        {"Listino.dbf",
         {{"docd00.DBF", "t.LISTINO = 'Magazzino' AND t.CODART = ?1", "riga di documento", "righe di documenti",
           DocumentLabel, true},
          {"Listino.dbf", "t.CODICE = ?1 AND (COALESCE(t.QUANT, 0) <> 0 OR COALESCE(t.GIACENZA, 0) <> 0)",
           "esistenza in magazzino", "esistenze in magazzino",
           "'quantità ' || REPLACE(printf('%g', COALESCE(NULLIF(t.QUANT, 0), t.GIACENZA)), '.', ',')"},
          {"promo00.dbf", "UPPER(t.LISTINO) = 'MAGAZZINO' AND t.CODF = ?1", "promozione", "promozioni",
           "COALESCE(t.DATAINI, '')"}},
         "CODICE", "l'articolo \"%1\""},
        {"PAG00.DBF",
         {{"doct00.DBF", "h.CODPAG = ?1", "documento", "documenti", DocumentLabel},
          {"CLI00.DBF", "t.COD_PAG = ?1", "cliente o fornitore", "clienti e fornitori", "t.CODICE"},
          {"Commesse.DBF", "t.CODPAG = ?1", "commessa", "commesse", "t.CCOMMESSA"}},
         "CODICE", "il pagamento \"%1\""},
        {"DOC00.DBF",
         {{"doct00.DBF", "h.TIPODOC = ?1", "documento", "documenti", DocumentLabel},
          {"SCADENZE.DB", "t.TIPODOC = ?1", "scadenza", "scadenze",
           "COALESCE(t.TIPODOC, '') || ' ' || COALESCE(t.CODDOC, '') || ' rata ' || COALESCE(t.RATA, '')"}},
         "DOC", "il tipo di documento \"%1\""},
        {"CAUSMAG.DBF",
         {{"doct00.DBF", "h.COD_CAUS = ?1", "documento", "documenti", DocumentLabel},
          {"DOC00.DBF", "t.CAUSALE = ?1", "tipo di documento", "tipi di documento", "t.DOC"}},
         "CODICE", "la causale di magazzino \"%1\""},
        {"Banca.DBF",
         {{"doct00.DBF", "h.CODBANCA = ?1", "documento", "documenti", DocumentLabel},
          {"CLI00.DBF", "t.CODBANCA = ?1", "cliente o fornitore", "clienti e fornitori", "t.CODICE"},
          {"Commesse.DBF", "t.CODBANCA = ?1", "commessa", "commesse", "t.CCOMMESSA"},
          {"SCADENZE.DB", "t.CCINTERESS = ?1", "scadenza", "scadenze",
           "COALESCE(t.TIPODOC, '') || ' ' || COALESCE(t.CODDOC, '') || ' rata ' || COALESCE(t.RATA, '')"},
          {"RIBAT.DB", "t.CCINTERESS = ?1", "distinta RiBa", "distinte RiBa", "t.CODICEUNIC"},
          {"PAGRISC.DB", "t.CCINTERESS = ?1", "pagamento registrato", "pagamenti registrati", "t.CHIAVE"},
          {"Parametri.db", "t.CODBANCA = ?1", "parametro delle RiBa", "parametri delle RiBa", "t.CODSIA"}},
         "CODBANCA", "la banca \"%1\""},
        {"TutteCausali.db",
         {{"Registrazioni.DB", "t.Causale = ?1", "registrazione", "registrazioni",
           "'n. ' || COALESCE(t.NReg, '') || ' del ' || COALESCE(t.Data, '')"}},
         "Causale", "la causale %1"},
    };
    return all;
}

// Linear, case-insensitive search by file name; the first match wins, and null means the table is
// not guarded, which every caller treats as no refusal.
const Guarded *guardedTable(const QString &table)
{
    for (const Guarded &g : guardedTables())
        if (table.compare(QLatin1String(g.table), Qt::CaseInsensitive) == 0)
            return &g;
    return nullptr;
}

// A table of the catalogue that this data folder holds; null when it has not.
const engine::TableDef *storedUseTable(engine::Database &db, const char *name)
{
    // An EngineError from the lookup, or a table with no stored columns, becomes null, so Of skips
    // that use instead of failing the whole check.
    try {
        const engine::TableDef &def = db.table(QLatin1String(name));
        if (db.storedColumns(engine::Database::schemaOf(def), def.sqlName).isEmpty())
            return nullptr;
        return &def;
    } catch (const engine::EngineError &) {
        return nullptr;
    }
}

} // namespace

QString RecordUses::RowDeleteRefusal(engine::Table &table)
{
    const Guarded *g = guardedTable(table.tableName());
    // No refusal for a table that is not guarded, not active or empty, since there is then no
    // current row to read a key from.
    if (!g || !table.isActive() || table.isEmpty())
        return {};
    const QVariant key = table.fieldByName(QLatin1String(g->keyField)).value();
    return DeleteRefusal(table.database(), g->table, key,
                         QString::fromUtf8(g->what).arg(key.toString().trimmed()));
}

QVariant RecordUses::RowKey(engine::Table &table)
{
    const Guarded *g = guardedTable(table.tableName());
    // Invalid in the same cases where there is no row to read, so a caller can keep the result as
    // storedKey and RowKeyChangeRefusal then does nothing.
    if (!g || !g->keyField || !table.isActive() || table.isEmpty())
        return {};
    return table.fieldByName(QLatin1String(g->keyField)).value();
}

QString RecordUses::RowKeyChangeRefusal(engine::Table &table, const QVariant &storedKey)
{
    const Guarded *g = guardedTable(table.tableName());
    if (!g || !g->keyField || !table.isActive() || !storedKey.isValid())
        return {};
    // Both sides are trimmed before comparing, so "22" stored and "22  " in the field count as the
    // same key and raise no refusal.
    const QString stored = storedKey.toString().trimmed();
    if (table.fieldByName(QLatin1String(g->keyField)).value().toString().trimmed() == stored)
        return {};
    // Uses are looked up under the stored key, not the edited one, because the rows elsewhere
    // still name the old code.
    const QStringList uses = Of(table.database(), g->table, storedKey);
    if (uses.isEmpty())
        return {};
    return QStringLiteral("Impossibile cambiare il codice: %1 è usato in %2.")
        .arg(QString::fromUtf8(g->what).arg(stored), uses.join(QStringLiteral(", ")));
}

bool RecordUses::Guards(const QString &table)
{
    return guardedTable(table) != nullptr;
}

QStringList RecordUses::Of(engine::Database &db, const QString &table, const QVariant &key)
{
    QStringList out;
    const Guarded *g = guardedTable(table);
    if (!g)
        return out;
    QVariant k = key;
    // Only text keys are trimmed and checked for blank; numeric and other keys are bound as given,
    // so a key of 0 is still searched.
    if (k.typeId() == QMetaType::QString) {
        const QString text = k.toString().trimmed();
        if (text.isEmpty())
            return out; // a record without a code is named by nobody
        k = text;
    }
    for (const Use &u : g->uses) {
        const engine::TableDef *def = storedUseTable(db, u.table);
        if (!def)
            continue;
        // Document headers are aliased h, the other tables t; document lines
        // reach their header as h.
        const bool headers = QLatin1String(u.table) == QLatin1String("doct00.DBF");
        QString from = db.qualifiedName(*def) + (headers ? QStringLiteral(" h") : QStringLiteral(" t"));
        // Lines carry only the document NUMERO; the left join brings in the header so
        // DocumentLabel can name the document, and a line whose header is missing still counts.
        if (u.throughHeader) {
            const engine::TableDef *h = storedUseTable(db, "doct00.DBF");
            // Without a header table the whole line use is skipped, even if lines exist.
            if (!h)
                continue;
            from += QStringLiteral(" LEFT JOIN %1 h ON h.NUMERO = t.NUMERO").arg(db.qualifiedName(*h));
        }
        // The count covers every matching row, while the names come from DISTINCT labels, so "12
        // righe di documenti" may list only the few documents they belong to.
        const qint64 count =
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(from, QLatin1String(u.where)), {k})
                .toLongLong();
        if (count == 0)
            continue;
        QStringList names;
        // Four labels are fetched to learn whether more than three exist: labels A, B, C, D become
        // "A, B, C, ...", and three or fewer are shown as they are.
        engine::Statement st = db.prepare(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 LIMIT 4")
                                              .arg(QString::fromUtf8(u.label), from, QLatin1String(u.where)));
        st.bind(1, k);
        while (st.next())
            names << st.textValue(0).simplified();
        if (names.size() > 3) {
            names.removeLast();
            names << QStringLiteral("...");
        }
        QString text = QString::number(count) + QLatin1Char(' ') + QString::fromUtf8(count == 1 ? u.one : u.many);
        // Blank labels are dropped after the cut to three, so a use may show fewer names, or only
        // the count with no parentheses.
        names.removeAll(QString());
        if (!names.isEmpty())
            text += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        out << text;
    }
    return out;
}

QString RecordUses::DeleteRefusal(engine::Database &db, const QString &table, const QVariant &key, const QString &what)
{
    const QStringList uses = Of(db, table, key);
    if (uses.isEmpty())
        return {};
    return QStringLiteral("Impossibile cancellare %1: è usato in %2.").arg(what, uses.join(QStringLiteral(", ")));
}

} // namespace core
