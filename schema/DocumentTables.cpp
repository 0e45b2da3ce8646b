#include "schema/SchemaParts.h"
#include "schema/TableBuilder.h"

// Document headers and lines, document types and numbering, customers and
// suppliers, payment terms, VAT codes, banks, agents, jobs, users and counters.
//
// Sizes follow the related codes: customer 10, payment term 3, bank 5, agent 3,
// VAT code 4 (its short name 10), document type 2, warehouse causal 2, job 16,
// accounting account key (CSP) 25.

namespace schema {

using namespace build;

QList<engine::FieldDef> documentHeaderFields()
{
    return {
        // identity
        real("NUMERO"), text("ANNO", 4), text("TIPODOC", 2), text("NUMDOC", 15), date("DATA"),
        date("DATA_T"), text("ORA_T", 8),
        // customer
        text("CODCLI", 10), text("RAGSOC", 50), text("RAGSOC2", 50), text("INDIRIZZO", 50),
        text("CAP", 5), text("CITTA", 50), text("PROVINCIA", 2), text("PIVA", 16), text("CF", 16),
        // destination and transport
        text("DESTIN", 50), text("DESTIN_VIA", 50), text("DESTIN_CAP", 5),
        text("DESTIN_CIT", 50), text("DESTIN_PRO", 2), text("TRASPO", 50),
        text("TRASPO_VIA", 50), text("TRASPO_CAP", 5), text("TRASPO_CIT", 50),
        text("TRASPO_PRO", 2), text("TRASP_CURA", 15), text("CAUSALE", 40), text("COD_CAUS", 2),
        text("ASPETTO", 30), text("PORTO", 30), real("NCOLLI"), real("PESO"), text("BOLLE", 40),
        // payment and bank
        text("CODPAG", 3), text("DESPAG", 40), real("SCPAG"), flag("FIXPAG"), real("ACCONTO"),
        text("BANCA", 40), text("CODBANCA", 5), text("ABI", 5), text("CAB", 5), text("CC", 20),
        text("AGENZIA", 40), text("IBAN", 27), real("SPESEBANCA"), text("IVASPBANCA", 4),
        // agent
        text("CODAGE", 3), text("AGENTE", 40), real("PROVV"),
        // totals; the VAT slots ALIVA1..3 hold the short name of the VAT code
        real("TOTMERCE"), real("NETTOMERCE"), real("SPESEDOC"), real("TOTSPDOC"), real("BOLLI"),
        real("IMPONIBILE"), real("IMPONIB1"), real("IMPONIB2"), real("IMPONIB3"),
        text("ALIVA1", 10), text("ALIVA2", 10), text("ALIVA3", 10), real("IVA1"), real("IVA2"),
        real("IVA3"), real("IVA"), real("TOTALE"), real("TOTALEEURO"), real("TOTIPO"),
        real("RAEE", 17, 4),
        // instalments
        date("SCAD1"), real("IMP1", 17, 4), date("SCAD2"), real("IMP2", 17, 4), date("SCAD3"),
        real("IMP3", 17, 4), date("SCAD4"), real("IMP4", 17, 4), date("SCAD5"),
        real("IMP5", 17, 4), date("SCAD6"), real("IMP6", 17, 4),
        // withholding tax
        real("AL_RIT", 6, 2), flag("FIX_RIT"), real("IMP_RIT", 17, 4), real("TOTPRIRIT", 17, 4),
        // state
        flag("CALCOLATO"), flag("IMPORTATO"), flag("FATTURATO"), flag("BOLLATO"), flag("DOC_RO"),
        flag("ACORPO"), flag("ESTRATTA"), flag("PAGATO"),
        // other
        text("LISTINO", 2), text("VALUTA", 3), text("MAGAZZINO", 10), real("RICARICO"),
        text("CCOMMESSA", 16), text("DCOMMESSA", 40), text("ORDINE", 30), text("NOTE", 80),
    };
}

QList<engine::FieldDef> documentLineFields(bool withState)
{
    // The stored lines number their rows with whole numbers; the working lines
    // keep them as floats (a line not stored yet has AUTOINC -1).
    QList<engine::FieldDef> fields;
    if (withState)
        fields = {real("AUTOINC"), real("NUMERO"), real("RIGA")};
    else
        fields = {whole("AUTOINC"), real("NUMERO"), whole("RIGA")};
    fields.append(QList<engine::FieldDef>{
        text("LISTEST", 15), text("LISTINO", 15), text("CODART", 23), text("CODARTF", 23),
        text("CODFORN", 23), text("DESCRIZION", 80), text("UM", 2), real("QTA"),
        small("NPEZZI"), real("PREZZO"), real("RICEXT"), real("SCOEXT"), real("PREZZO1"),
        real("SCONTO1"), real("RICARICO"), text("IVA", 4), real("PREZZO2"), flag("FIX"),
        flag("IMP"), real("RAEE", 17, 4),
    });
    if (withState)
        fields.append(text("STATO", 1));
    fields.append(QList<engine::FieldDef>{
        text("CCOMMESSA", 16), text("NOTE", 80), text("CSP", 25), real("COSTUNI", 17, 4),
        real("COSTTOT", 17, 4), flag("NOPRINT"), flag("NOCALC"),
    });
    return fields;
}

void addDocumentTables(engine::Catalogue &c)
{
    c.add(dbase("doct00.DBF", documentHeaderFields(),
                {index("NUMDOC", {"ANNO", "TIPODOC", "NUMDOC"}), index("NUMERO", {"NUMERO"}),
                 index("DATA", {"DATA"})}));

    c.add(dbase("docd00.DBF", documentLineFields(false),
                {index("NUMERO", {"NUMERO"}), index("FOUNDRIGA", {"AUTOINC"})}));

    // Document types. SCADENZE is kept as text: "0" none, "+1" or "1" issued,
    // other values received; the cash book reads it as a sign.
    c.add(dbase("DOC00.DBF",
                {text("DOC", 2), text("DESCRIZION", 30), text("CODNUM", 6), flag("PROGRESSIV"),
                 small("TIPO"), small("TIPOTEST"), text("ICONA", 80), text("DLLSTAMPA", 254),
                 text("CAUSALE", 2), text("CAUS_TRASP", 40), text("CAUS_CONT", 2), flag("IVA"),
                 flag("IMPORTAZIO"), flag("CHECKFIDO"), text("SCADENZE", 3), flag("ACCORPA"),
                 text("CSP", 25), text("COMMESSE", 20)},
                {index("DOC", {"DOC"})}));

    // Number series: CODNUM is the year (4) followed by the series (2).
    c.add(dbase("Num00.dbf", {text("CODNUM", 6), whole("NUM"), text("SUFFISSO", 15)},
                {index("CODNUM", {"CODNUM"})}));

    // Customers ("C") and suppliers ("F").
    c.add(dbase("CLI00.DBF",
                {text("CODICE", 10), text("TIPO", 1), text("RAGIONE", 50), text("RAGIONE2", 50),
                 text("INDIRIZZO", 50), text("CAP", 5), text("CITTA", 50), text("PROVINCIA", 2),
                 text("PIVA", 16), text("CF", 16), text("TEL1", 20), text("TEL2", 20),
                 text("TEL3", 20), text("FAX1", 20), text("FAX2", 20), text("NCELL", 20),
                 text("CODAGE", 3), text("AGENTE", 40), real("PROVV"), text("COD_PAG", 3),
                 text("DESCPAG", 40), text("BANCA", 40), text("CODBANCA", 5), text("ABI", 5),
                 text("CAB", 5), text("CC", 20), text("AGENZIA", 40), text("CONTO", 25),
                 text("CSP", 25), memo("NOTE"), text("LISTINO", 2), text("EMAIL", 80),
                 flag("DOCEMAIL"), text("IBAN", 27)},
                {index("CODICE", {"CODICE"}), index("RAGIONE", {"RAGIONE"})}));

    // Payment terms; TIPO is the payment channel ("RI. BA.", "RID", ...).
    c.add(dbase("PAG00.DBF",
                {text("CODICE", 3), text("DESCRIZION", 40), text("TIPO", 20), small("INIZIO"),
                 small("PERIODO"), text("TIPOSCAD", 15), small("NRATE"), real("SCONTO"),
                 real("SPESEINC"), text("CODIVA", 4), text("TEST1RATA", 10)},
                {index("CODICE", {"CODICE"})}));

    c.add(dbase("IVA.dbf",
                {text("CODICEIVA", 4), text("DESCRIZION", 40), text("DESCBREVE", 10), real("IVA"),
                 real("DEDUZIONE"), flag("ACCORPA")},
                {index("CODICEIVA", {"CODICEIVA"})}));

    c.add(dbase("Banca.DBF",
                {text("CODBANCA", 5), text("DESCRIZION", 40), text("AGENZIA", 40),
                 text("INDIRIZZO", 40), text("CAP", 5), text("LOCALITA", 30), text("PROVINCIA", 2),
                 text("ABI", 5), text("CAB", 5), text("CC", 20), small("VALUTA"), real("FIDO"),
                 text("CSP", 25), text("IBAN", 27)},
                {index("CODBANCA", {"CODBANCA"}), index("DESCRIZION", {"DESCRIZION"})}));

    c.add(dbase("Agenti.DBF",
                {text("CODAGENTE", 3), text("NOME", 40), text("INDIRIZZO", 50), text("CAP", 5),
                 text("LOCALITA", 50), text("PROVINCIA", 2), text("TELEFONO", 20), text("FAX", 20),
                 text("CELLULARE", 20), text("PIVA", 16), text("CFISCALE", 16), real("PROVV")},
                {index("CODAGENTE", {"CODAGENTE"}), index("NOME", {"NOME"})}));

    // Jobs: the fields copied into a document header of the same names.
    c.add(dbase("Commesse.DBF",
                {text("CCOMMESSA", 16), text("DCOMMESSA", 40), text("CODCLI", 10),
                 text("RAGSOC", 50), text("RAGSOC2", 50), text("INDIRIZZO", 50), text("CAP", 5),
                 text("CITTA", 50), text("PROVINCIA", 2), text("DESTIN", 50),
                 text("DESTIN_VIA", 50), text("DESTIN_CAP", 5), text("DESTIN_CIT", 50),
                 text("DESTIN_PRO", 2), text("PIVA", 16), text("CF", 16), text("CODPAG", 3),
                 text("DESPAG", 40), text("CODBANCA", 5), text("BANCA", 40), text("AGENZIA", 40),
                 text("ABI", 5), text("CAB", 5)},
                {index("CCOMMESSA", {"CCOMMESSA"})}));

    c.add(dbase("Login.dbf", {text("UTENTE", 20)}, {index("UTENTE", {"UTENTE"})}));

    // Counters: the next NUM of each counted table and field.
    c.add(dbase("Tarvello.dbf", {text("TABLE", 40), text("FIELD", 20), whole("NUM")}));
}

} // namespace schema
