// The data rule of the codes rows name: every code a stored document, line,
// due date, price list, article or customer names is a row of
// its table (none is deleted from under them). The registrations' causals
// are not among them: the books' own causals (invoices, closing, opening) are
// in no table.

#include "tests/support/DataRules.h"

#include "tests/support/DataRulesRows.h"

namespace testsupport {

using namespace datarows;

QStringList DataRules::namedCodes(engine::Database &db) const
{
    // What names a code, and the table and field that hold it; the rows are
    // named by the label given (an SQL expression of the naming row "r").
    struct Reference {
        const char *what;      // what holds the code
        const char *from;      // the naming rows, aliased r
        const char *field;     // the code in them
        const char *label;     // the naming row, for a person
        const char *table;     // the table of the code
        const char *key;       // its code field
        const char *kind;      // the code's kind
    };
    static const char *const doc = "COALESCE(r.TIPODOC, '') || ' ' || TRIM(COALESCE(r.NUMDOC, '')) || '/' || COALESCE(r.ANNO, '')";
    static const char *const line = "CAST(r.NUMERO AS INTEGER) || ' line ' || CAST(r.RIGA AS INTEGER)";
    const Reference references[] = {
        {"document", "doct00 r", "r.CODCLI", doc, "CLI00", "CODICE", "customer"},
        {"document", "doct00 r", "r.CODPAG", doc, "PAG00", "CODICE", "payment term"},
        {"document", "doct00 r", "r.TIPODOC", doc, "DOC00", "DOC", "document type"},
        {"document", "doct00 r", "r.COD_CAUS", doc, "CAUSMAG", "CODICE", "warehouse causal"},
        {"document", "doct00 r", "r.CODBANCA", doc, "Banca", "CODBANCA", "bank"},
        {"document", "doct00 r", "r.IVASPBANCA", doc, "IVA", "CODICEIVA", "VAT code"},
        {"document", "docd00 r", "r.IVA", line, "IVA", "CODICEIVA", "VAT code"},
        {"document", "(SELECT * FROM docd00 WHERE LISTINO = 'Magazzino') r", "r.CODART", line, "Listino", "CODICE",
         "warehouse article"},
        {"due date", "SCADENZE r", "r.TIPODOC", "r.CHIAVE", "DOC00", "DOC", "document type"},
        {"warehouse article", "Listino r", "r.IVA", "r.CODICE", "IVA", "CODICEIVA", "VAT code"},
        {"supplier article", "mag00 r", "r.IVA", "r.LISTINO || ' ' || r.CODICE", "IVA", "CODICEIVA", "VAT code"},
        {"payment term", "PAG00 r", "r.CODIVA", "r.CODICE", "IVA", "CODICEIVA", "VAT code"},
        {"customer or supplier", "CLI00 r", "r.COD_PAG", "r.CODICE", "PAG00", "CODICE", "payment term"},
        {"customer or supplier", "CLI00 r", "r.CODBANCA", "r.CODICE", "Banca", "CODBANCA", "bank"},
        {"document type", "DOC00 r", "r.CAUSALE", "r.DOC", "CAUSMAG", "CODICE", "warehouse causal"},
    };
    QStringList out;
    for (const Reference &ref : references) {
        const QString sql = QStringLiteral("SELECT %1 AS LABEL, TRIM(%2) AS CODE FROM %3 WHERE TRIM(COALESCE(%2, '')) <> '' "
                                           "AND NOT EXISTS (SELECT 1 FROM %4 t WHERE TRIM(t.%5) = TRIM(%2)) ORDER BY 1")
                                .arg(QLatin1String(ref.label), QLatin1String(ref.field), QLatin1String(ref.from),
                                     QLatin1String(ref.table), QLatin1String(ref.key));
        for (const Row &r : select(db, sql))
            out << QStringLiteral("%1 %2 names %3 \"%4\", which is not in %5")
                       .arg(QLatin1String(ref.what), trimmed(r, "LABEL"), QLatin1String(ref.kind), trimmed(r, "CODE"),
                            QLatin1String(ref.table));
    }
    return out;
}

} // namespace testsupport
