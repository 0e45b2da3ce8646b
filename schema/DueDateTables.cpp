#include "schema/SchemaParts.h"
#include "schema/TableBuilder.h"

// The due-date register (due dates, payments, RiBa batches, creditor data) and
// the work sites: Paradox tables of the data folder.
//
// The key fields of each table form its primary index "PRIMARY" (unique: a
// second post of a key already used is refused, which keeps two workstations
// that computed the same next key from writing it twice).

namespace schema {

using namespace build;

void addDueDateTables(engine::Catalogue &c)
{
    // Work sites. NUMERO is the table's highest number plus one, given on every post.
    c.add(paradox("Cantieri.DB",
                  {whole("NUMERO"), required(text("CCOMMESSA", 16)), text("DCOMMESSA", 40),
                   date("DATAAPE"), text("STATO", 1), date("DATACHIU"), text("FILIDESTDOC", 10),
                   text("FILIDESTMERCE", 10), memo("NOTE"),
                   // recipient of the documents
                   text("RAGSOC1", 50), text("INDIRIZZO1", 50), text("CAP1", 5),
                   text("CITTA1", 50), text("PROV1", 2), text("NAZIONE1", 25), text("PIVA1", 11),
                   text("CFISC1", 16),
                   // destination of the goods
                   text("RAGSOC2", 50), text("INDIRIZZO2", 50), text("CAP2", 5),
                   text("CITTA2", 50), text("PROV2", 2), text("NAZIONE2", 25), text("PIVA2", 11),
                   text("CFISC2", 16), whole("PREVENTIVO"), date("ULTINTERVENTO")},
                  {uniqueIndex("PRIMARY", {"NUMERO"}),
                   index("INDICE1", {"RAGSOC1", "DATAAPE"}),
                   index("INDICE3", {"CCOMMESSA"})}));

    // Due dates, active ("A") and passive ("P"); CHIAVE is PROGR "-" working year.
    c.add(paradox("SCADENZE.DB",
                  {text("CHIAVE", 20), date("DATACREAZI"), real("PROGR"), text("TIPOSCAD", 1),
                   date("DATA"), text("RIFSOGG", 10), text("CLIENTE", 101), text("BANCACLI", 11),
                   text("TIPODOC", 2), text("CODDOC", 15), text("DESC1", 50), text("DESC2", 50),
                   text("RATA", 5), text("VALUTA", 3), real("IMPORTO"), text("STATOPAG", 1),
                   text("MODOPAG", 40), text("CCINTERESS", 5), text("PAGCONRIBA", 30),
                   text("CHIAVEACC", 20), real("NUMERO", 12, 0), real("IMP_RIT", 17, 4),
                   flag("IFRIT"), text("CHIAVEPAG", 20)},
                  {uniqueIndex("PRIMARY", {"CHIAVE"}), index("DATA", {"DATA"}),
                   index("PAGCONRIBA", {"PAGCONRIBA"})}));

    // Payments and collections of due dates; CHIAVE is RIFSCADENZ "/" NRIGA.
    // A payment booked in the accounts carries the number and the year of the
    // registration that booked it (NREG, ANNOREG): numbers start again every year.
    c.add(paradox("PAGRISC.DB",
                  {text("CHIAVE", 30), text("RIFSCADENZ", 20), real("NRIGA"), date("DATAPAGRIS"),
                   text("PRP", 1), text("DESCROP", 50), text("VALUTA", 3), real("IMPORTO"),
                   text("DESCRPAG", 50), text("CCINTERESS", 5), whole("NREG"),
                   real("IMP_RIT", 17, 4), whole("ANNOREG")},
                  {uniqueIndex("PRIMARY", {"CHIAVE"}),
                   index("RIFSCADENZ", {"RIFSCADENZ", "NRIGA"})}));

    // RiBa batches; CODICEUNIC is the creation date "/" 1..8. A booked batch
    // carries its registration's number and year, as a payment does; one
    // whose bank file was written, the day and the total the file asked.
    c.add(paradox("RIBAT.DB",
                  {text("CODICEUNIC", 30), date("DATACREAZ"), date("DATAPRES"),
                   text("CCINTERESS", 5), text("VALUTAEI", 1), whole("NREG"), whole("ANNOREG"),
                   date("DATAFLUSSO"), real("IMPFLUSSO", 17, 4)},
                  {uniqueIndex("PRIMARY", {"CODICEUNIC"})}));

    // The company's own data, a single record: the creditor of the CBI file,
    // the seller of the printed documents, and its own bank account.
    c.add(paradox("Parametri.db", {text("CODSIA", 5), text("RAGSOC", 60), text("PIVA", 16), text("INDIRIZZO", 60),
                                   text("CAP", 5), text("CITTA", 40), text("PROVINCIA", 2), text("CF", 16),
                                   text("CODBANCA", 5)}));
}

} // namespace schema
