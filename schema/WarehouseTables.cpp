#include "schema/SchemaParts.h"
#include "schema/TableBuilder.h"

// Warehouse articles, supplier price lists and their links, categories,
// customer price-list types, promotions, discounts and warehouse causals.
//
// Sizes follow the related codes: a supplier price list (LISTINO of the
// supplier tables) is its abbreviation of up to 10 characters, a warehouse
// article code 20, a supplier article code 23 (sigla of 3 and the supplier's
// own code of 20), a customer price-list type 2, a VAT code 4.

namespace schema {

using namespace build;

void addWarehouseTables(engine::Catalogue &c)
{
    // Warehouse articles with their stock figures.
    c.add(dbase("Listino.dbf",
                {text("CATEGORIA", 40), small("CARSIGLA"), text("CODICE", 20),
                 text("DESCRIZION", 45), text("VALUTA", 3), small("NPEZZI"), real("PREZZO"),
                 text("IVA", 4), text("UM", 4), text("BARCODE", 13), real("GIACENZA"),
                 real("QUANT"), real("PR_LISTINO"), real("SCONTO"), real("SCORTA"),
                 real("SCORTA_OTT"), real("CARICO"), real("CALTRI"), real("CARICO_VA"),
                 real("SCARICO_VA"), memo("DESCR_APP"), flag("FIX"), flag("IMP"),
                 flag("INVENTARIO"), real("ORDINATO"), real("IMPEGNATO"), real("COSTO"),
                 real("SVENDITA"), real("SALTRI"), real("VALORE"), date("DUCARICO"),
                 date("DUSCARICO"), real("QI"), real("VI"), small("STATO"), text("TIPO", 1),
                 text("CSP", 25), real("RAEE", 17, 4)},
                {index("CATEGORIA", {"CATEGORIA"}), index("CODICE", {"CODICE"}),
                 index("DESCRIZION", {"DESCRIZION"}), index("BARCODE", {"BARCODE"})}));

    // Supplier price-list articles, written by the price-list import.
    c.add(dbase("mag00.dbf",
                {text("LISTINO", 10), text("CODICE", 23), text("CODICE2", 48),
                 text("BARCODE", 13), text("SIGF", 3), text("CODF", 20), text("DESCRIZION", 45),
                 text("UM", 2), text("IVA", 4), real("PREZZOL"), real("PREZZO"),
                 text("CODFSS", 23), real("SCONTO1"), real("SCONTO2"), real("SCONTO3"),
                 text("CATEGORIA", 40), text("FAMIGLIA", 20), flag("SENZASCON"), real("CONFMIN"),
                 small("STATO"), flag("IMP"), text("VALUTA", 3), small("NPEZZI"),
                 real("RAEE", 17, 4)},
                {index("CODICE", {"LISTINO", "CODICE"}),
                 index("CATEGORIA", {"LISTINO", "CATEGORIA"}),
                 index("CODFSS", {"LISTINO", "CODFSS"}),
                 index("CODICE2", {"LISTINO", "CODICE2"}),
                 index("CODICE3", {"LISTINO", "SIGF", "CODF"})}));

    // Links of warehouse articles (CODICE) to supplier articles (LISTINO, CODICEINT).
    c.add(dbase("Conness.dbf",
                {text("CODICE", 20), text("LISTINO", 10), text("CODICEINT", 23), text("SIGF", 3),
                 text("CODF", 20), text("DESCRIZION", 45), flag("IMP")},
                {index("CODICE", {"CODICE"}), index("CODICEINT", {"LISTINO", "CODICEINT"})}));

    // Supplier price lists: DESCRIZION is the supplier abbreviation that the
    // supplier tables hold in LISTINO.
    c.add(dbase("lis00.DBF",
                {text("CODICE", 10), text("DESCRIZION", 10), text("DESCEXT", 80),
                 text("DLL", 80), text("WEB", 254), flag("MAGAZZINO")},
                {index("CODICE", {"CODICE"}), index("DESCRIZION", {"DESCRIZION"})}));

    // Catalogue categories: warehouse categories have no LISTINO, those of a
    // supplier price list carry its abbreviation.
    c.add(dbase("categ.dbf",
                {text("LISTINO", 10), text("CODICE", 40), text("CATEGORIA", 40), flag("IMP")},
                {index("CATEGORIA", {"CATEGORIA"}), index("ESISTE", {"CATEGORIA", "LISTINO"}),
                 index("ESISTE2", {"LISTINO", "CODICE"})}));

    // Customer price-list types. "AC" is the buying price list under which the
    // cost of a supplier article is computed: its discounted price with the
    // extra discounts, at full precision. It is fixed and cannot be deleted.
    engine::TableDef listini = dbase(
        "Listini.DBF",
        {text("LISTINO", 2), text("DESCRIZION", 40), small("TIPOPRZ"), flag("SCBASE"),
         flag("SCEXTRA"), flag("RICEXTRA"), flag("PROMOZIONI"), flag("SCCLIENTE"),
         flag("PRECISIONE"), real("RICGEN"), real("SCGEN"), flag("FISSO")},
        {index("LISTINO", {"LISTINO"}), index("DESCRIZION", {"DESCRIZION"})});
    listini.rows = {
        {QStringLiteral("AC"), QStringLiteral("ACQUISTO"), 0, true, true, false, false, false,
         true, 0.0, 0.0, true},
    };
    c.add(std::move(listini));

    // Promotions. The look-up key joins TIPOLIST, LISTINO and CODF without
    // regard to case; a key on the three fields in that order sorts the same.
    c.add(dbase("promo00.dbf",
                {text("LISTINO", 10), text("CODF", 20), text("VALUTA", 3), small("NPEZZI"),
                 real("QTA"), real("PREZZOQTA"), real("SCONTOQTA"), date("DATAINI"),
                 date("DATAFINE"), flag("SENZASCON"), flag("IMP"), text("TIPOLIST", 2)},
                {caseInsensitiveIndex("CODICE", {"TIPOLIST", "LISTINO", "CODF"})}));

    // Extra discounts and mark-ups by price list, prefix and family; warehouse
    // articles use the list "MAGAZZINO" and the first CARSIGLA characters of
    // their code, which may be longer than a supplier sigla.
    c.add(dbase("scoric.dbf",
                {text("LISTINO", 10), text("SIGLA", 10), text("FAMIGLIA", 20), real("SCONTO1"),
                 real("SCONTO2"), real("SCONTO3"), real("RICARICO"), date("DATA"), flag("IMP")},
                {index("INDICE", {"LISTINO", "SIGLA", "FAMIGLIA"})}));

    // Customer discounts by supplier prefix and family.
    c.add(dbase("sco00.dbf",
                {text("CODCLI", 10), text("SIGF", 10), text("FAMIGLIA", 20), real("SCONTO1"),
                 real("SCONTO2"), real("SCONTO3"), real("RICARICO"), date("DATA")},
                {index("CODCLI", {"CODCLI", "SIGF", "FAMIGLIA"})}));

    // Warehouse causals: one whole-number multiplier (or 0/1 flag) per stock figure.
    c.add(dbase("CAUSMAG.DBF",
                {text("CODICE", 2), text("DESCRIZION", 40), small("ES"), small("GI"), small("VG"),
                 small("CF"), small("AC"), small("VC"), small("SV"), small("AS"), small("VS"),
                 small("NGM"), small("QO"), small("VO"), small("QI"), small("VI"), small("DUS"),
                 small("DUC"), small("UCA")},
                {index("CODICE", {"CODICE"})}));

    // Technical sheet, alternative and accessory articles of a warehouse article.
    c.add(dbase("dtecnici.dbf",
                {text("CODICE", 20), small("RIGA"), text("CLASSE", 40), text("DESCRIZION", 1000)},
                {index("CODICE", {"CODICE"})}));
    c.add(dbase("Prod_Alt.dbf", {text("CODICE", 20), text("CODICEALT", 20)},
                {index("CODICE", {"CODICE"})}));
    c.add(dbase("Prod_Acc.DBF", {text("CODICE", 20), text("CODICEACC", 20)},
                {index("CODICE", {"CODICE"})}));
}

} // namespace schema
