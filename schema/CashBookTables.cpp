#include "schema/SchemaParts.h"
#include "schema/TableBuilder.h"

// The cash book's tables in the data folder. Its instalment table
// "scadenze.DBF" shares its base name with the due dates' "SCADENZE.DB" and
// is stored as ScadenzeCassa.
//
// The old expression indexes TIPODOC+ANNO+NMRO+RATA and AREA+OGGE join
// fixed-width fields, so keys on the same fields in the same order sort alike.

namespace schema {

using namespace build;

void addCashBookTables(engine::Catalogue &c)
{
    c.add(dbase("MOVIMENT.DBF",
                {date("DTEM"), date("DTRS"), flag("SOSPESO"), text("BANC", 30), text("MEZZ", 30),
                 text("ANNO", 4), text("NMRO", 10), text("AREA", 30), text("RIFE", 80),
                 text("OGGE", 30), text("SPEC", 80), real("CIFR"), memo("NOTE"),
                 text("TIPODOC", 2), text("RATA", 2), text("VALUTA", 3)},
                {index("DTEM", {"DTEM"}), index("DTRS", {"DTRS"}),
                 index("IMPORT", {"TIPODOC", "ANNO", "NMRO", "RATA"})}));

    c.add(dbase("AREE.DBF", {text("AREA", 30)}, {index("AREA", {"AREA"})}));
    c.add(dbase("OGGETTI.DBF", {text("AREA", 30), text("OGGE", 30)},
                {index("OGGETTI", {"AREA", "OGGE"})}));
    c.add(dbase("MEZZI.DBF", {text("MEZZ", 30)}, {index("MEZZ", {"MEZZ"})}));

    engine::TableDef scadenze = dbase(
        "scadenze.DBF",
        {text("TIPODOC", 2), text("ANNO", 4), text("NMRO", 10), text("RATA", 2),
         text("NUMERO", 15), text("ABI", 5), text("CAB", 5), text("BANCA", 40),
         text("AGENZIA", 40), text("CODCLI", 10), text("RAGSOC", 50), text("INDIRIZZO", 50),
         text("CAP", 5), text("LOCALITA", 50), text("PROVINCIA", 2), text("PIVA", 16),
         text("CF", 16), date("SCADENZA"), real("IMPORTO"), text("VALUTA", 3), real("IMPPAG"),
         flag("PAGATO")},
        {index("SCADENZA", {"SCADENZA"}), index("IMPORT", {"TIPODOC", "ANNO", "NMRO", "RATA"})});
    scadenze.sqlName = QStringLiteral("ScadenzeCassa");
    c.add(std::move(scadenze));
}

} // namespace schema
