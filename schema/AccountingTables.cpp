#include "schema/SchemaParts.h"
#include "schema/TableBuilder.h"

// The accounting program's tables: chart of accounts, registrations and their
// VAT lines, reclassification groups, the reclassified balance and the user's
// causal templates. Paradox tables of the data folder.

namespace schema {

using namespace build;

void addAccountingTables(engine::Catalogue &c)
{
    // Chart of accounts; CSP joins Conto, Sottoconto and Partitario with "-".
    c.add(paradox("PDC.DB",
                  {text("Conto", 4), text("Sottoconto", 4), text("Partitario", 10),
                   text("CSP", 25), text("CEPP", 1), text("Eccedenza", 1), text("Descr", 100),
                   text("PartitaIVA", 16), text("Valuta", 3), real("TotDare"), real("TotAvere"),
                   text("GruppoD", 12), text("GruppoA", 12), text("CodiceFiscale", 16)},
                  {uniqueIndex("PRIMARY", {"Conto", "Sottoconto", "Partitario"}),
                   index("IDXCSP", {"CSP"}), index("IDXDESCR", {"Descr"})}));

    // Registration lines; a registration is the lines of one NReg and Data.
    // CodiceInt holds ANNO (4), TIPODOC (2) and NUMDOC (15) of an imported document,
    // NumeroDoc its internal number (doct00 NUMERO): the document the registration books.
    c.add(paradox("Registrazioni.DB",
                  {whole("Codice"), whole("IVAReg"), whole("NReg"), whole("NRegBol"),
                   small("NRiga"), date("Data"), text("ContoSottoconto", 25), text("Conto", 4),
                   text("SottoConto", 4), text("Partitario", 10), text("Descrizione", 100),
                   small("Causale"), small("LibroIVA"), flag("Fattura"), text("CodiceInt", 21),
                   text("RagSoc", 50), text("PartitaIVA", 16), date("DFatt"), text("NFatt", 20),
                   text("NFattTemp", 20), text("NProt", 5), text("Valuta", 3), real("TFatt"),
                   real("Dare"), real("Avere"), text("CodiceFiscale", 16), whole("NumeroDoc")},
                  {uniqueIndex("PRIMARY", {"Codice"}), index("IDXReg", {"Data", "NReg", "NRiga"})}));

    // VAT lines of a registered document (NReg, AnnoReg), one per VAT code.
    c.add(paradox("Fatt.DB",
                  {whole("NReg"), text("AnnoReg", 4), text("CodIva", 4), text("Valuta", 3),
                   real("IVA_Perc"), real("Imponibile"), real("IVA"), real("NonDed_Perc")},
                  {index("NREG", {"AnnoReg", "NReg"})}));

    // Reclassification groups of the balance sheet.
    c.add(paradox("Gruppi.DB",
                  {text("CodiceInt", 12), text("Descrizione", 100), text("Gruppo", 10),
                   real("Livello"), flag("Conto"), text("Valuta", 3), real("Totale"),
                   text("Valuta1", 3), real("Totale1"), flag("Totalizza"), text("Raggruppa", 12)},
                  {uniqueIndex("PRIMARY", {"CodiceInt"})}));

    // The reclassified balance, rewritten by every run and read back in the
    // order its rows were written (no index, so rows come in insertion order).
    c.add(paradox("Bilancio.DB",
                  {text("Descr", 120), text("Tipo1", 1), text("Tipo2", 1), text("Valuta", 3),
                   real("Totale"), text("Valuta1", 3), real("Totale1")}));

    // User causal templates (20..80) and their posting lines.
    c.add(paradox("TutteCausali.db", {whole("Causale"), text("Descr", 100)},
                  {uniqueIndex("PRIMARY", {"Causale"})}));
    c.add(paradox("Causale.db",
                  {whole("ID"), whole("Causale"), text("Dare", 25), text("Avere", 25),
                   text("Flag", 1)},
                  {uniqueIndex("PRIMARY", {"ID"}), index("CAUSALE", {"Causale"})}));
}

} // namespace schema
