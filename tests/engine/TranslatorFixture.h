/*
 * Builds the fixtures the translator tests share: field lists parsed from a compact spec, the
 * corpus catalogue of dBASE and Paradox tables, a translator that knows the memory table
 * documento, and an SQLite database shaped like the engine's connection. corpusCatalogue is built
 * once and returned by reference, and both translatorFor and SqliteDb read it. SqliteDb creates
 * one SQLite table for each catalogue table, in the schema its folder maps to, so translated text
 * can run against it.
 */
#pragma once

// The tables the programs' statements use, a translator over them and an
// SQLite database that prepares what it translates.

#include "engine/SqlTranslator.h"

#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace translatortest {

using namespace engine;


// --- the corpus tables, with the fields the statements use ---------------------------

// "NAME:TYPE" separated by blanks; TYPE is C<size>, F (float), S (small integer),
// I (integer), B (Boolean), D (date), T (time), TS (timestamp) or M (memo).
inline QList<FieldDef> fields(const char *spec)
{
    QList<FieldDef> out;
    // Runs of blanks are skipped, so extra spaces between items add no empty field.
    const QStringList items = QString::fromLatin1(spec).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        // The name is the part before the first colon and the type is everything after it, so
        // "ANNO:C4" gives name ANNO and type C4; an item with no colon has an empty type and fails
        // below.
        const QString name = item.section(QLatin1Char(':'), 0, 0);
        const QString type = item.section(QLatin1Char(':'), 1);
        FieldDef f;
        f.name = name;
        // Only C carries a size, read from the digits after it, so C40 gives size 40. The other
        // types must match in full, which keeps T and TS apart.
        if (type.startsWith(QLatin1Char('C'))) {
            f.type = FieldType::Char;
            f.size = type.mid(1).toInt();
        } else if (type == QLatin1String("F")) {
            f.type = FieldType::Float;
        } else if (type == QLatin1String("S")) {
            f.type = FieldType::SmallInt;
        } else if (type == QLatin1String("I")) {
            f.type = FieldType::Integer;
        } else if (type == QLatin1String("B")) {
            f.type = FieldType::Boolean;
        } else if (type == QLatin1String("D")) {
            f.type = FieldType::Date;
        } else if (type == QLatin1String("T")) {
            f.type = FieldType::Time;
        } else if (type == QLatin1String("TS")) {
            f.type = FieldType::Timestamp;
        } else if (type == QLatin1String("M")) {
            f.type = FieldType::Memo;
        } else {
            // An unknown type marks the test failed without stopping it, and the field is still
            // added with its type left unset.
            ADD_FAILURE() << "field type " << item.toStdString();
        }
        out << f;
    }
    return out;
}

// A dBASE table in the data folder unless another location is given; the members not named in the
// initializer keep their defaults.
inline TableDef dbf(const char *file, const char *spec, TableLocation location = TableLocation::DataFolder)
{
    return {.fileName = QString::fromLatin1(file), .format = TableFormat::Dbase,
            .location = location, .fields = fields(spec)};
}

inline TableDef db(const char *file, const char *spec)
{
    return {.fileName = QString::fromLatin1(file), .format = TableFormat::Paradox,
            .fields = fields(spec)};
}

inline const Catalogue &corpusCatalogue()
{
    // The lambda runs once, on the first call, and C++ makes that first initialization
    // thread-safe; every later call returns the same object.
    static const Catalogue catalogue = [] {
        const char *header =
            "NUMERO:F ANNO:C4 TIPODOC:C2 NUMDOC:C15 DATA:D DATA_T:D ORA_T:C8 CODCLI:C10 RAGSOC:C50 "
            "RAGSOC2:C50 INDIRIZZO:C50 CAP:C5 CITTA:C50 PROVINCIA:C2 PIVA:C16 CF:C16 DESTIN:C50 "
            "CAUSALE:C40 COD_CAUS:C2 BOLLE:C40 CODPAG:C3 DESPAG:C40 SCPAG:F ACCONTO:F BANCA:C40 "
            "CODBANCA:C5 ABI:C5 CAB:C5 CC:C20 AGENZIA:C40 CODAGE:C3 AGENTE:C40 PROVV:F "
            "NETTOMERCE:F IVA:F TOTALE:F TOTALEEURO:F SCAD1:D IMP1:F SCAD2:D IMP2:F SCAD3:D IMP3:F "
            "SCAD4:D IMP4:F SCAD5:D IMP5:F SCAD6:D IMP6:F IMP_RIT:F IMPORTATO:B FATTURATO:B "
            "BOLLATO:B DOC_RO:B LISTINO:C2 VALUTA:C3 RICARICO:F CCOMMESSA:C16 NOTE:C80";
        // lines serves both docd00 in the data folder and Dett01 in the temporary folder.
        const char *lines =
            "AUTOINC:F NUMERO:F RIGA:F LISTINO:C15 CODART:C23 CODFORN:C23 DESCRIZION:C80 UM:C2 "
            "QTA:F NPEZZI:S PREZZO:F PREZZO1:F SCONTO1:F IVA:C4 PREZZO2:F FIX:B IMP:B "
            "CCOMMESSA:C16 NOTE:C80 CSP:C25 NOPRINT:B NOCALC:B";
        Catalogue c;
        c.add(dbf("doct00.DBF", header));
        c.add(dbf("docd00.DBF", lines));
        c.add(dbf("DOC00.DBF",
                  "DOC:C2 DESCRIZION:C30 CODNUM:C6 TIPO:S CAUSALE:C2 CAUS_CONT:C2 IVA:B "
                  "SCADENZE:C3 ACCORPA:B CSP:C25 COMMESSE:C20"));
        c.add(dbf("CLI00.DBF",
                  "CODICE:C10 TIPO:C1 RAGIONE:C50 CITTA:C50 PIVA:C16 CF:C16 PROVV:F CONTO:C25 "
                  "CSP:C25 NOTE:M LISTINO:C2"));
        c.add(dbf("PAG00.DBF", "CODICE:C3 DESCRIZION:C40 TIPO:C20"));
        c.add(dbf("IVA.dbf", "CODICEIVA:C4 DESCRIZION:C40 DESCBREVE:C10 IVA:F ACCORPA:B"));
        c.add(dbf("Tarvello.dbf", "TABLE:C40 FIELD:C20 NUM:I"));
        c.add(dbf("Listino.dbf",
                  "CATEGORIA:C40 CODICE:C20 DESCRIZION:C45 NPEZZI:S BARCODE:C13 QUANT:F SCORTA:F "
                  "IMP:B INVENTARIO:B ORDINATO:F IMPEGNATO:F COSTO:F QI:F VI:F"));
        c.add(dbf("mag00.dbf",
                  "LISTINO:C10 CODICE:C23 CODICE2:C48 SIGF:C3 CODF:C20 DESCRIZION:C45 CODFSS:C23 "
                  "CATEGORIA:C40 IMP:B"));
        c.add(dbf("lis00.DBF", "CODICE:C10 DESCRIZION:C10"));
        c.add(dbf("categ.dbf", "LISTINO:C10 CODICE:C40 CATEGORIA:C40 IMP:B"));
        c.add(dbf("promo00.dbf", "LISTINO:C10 CODF:C20 DATAINI:D DATAFINE:D IMP:B"));
        c.add(dbf("scoric.dbf", "LISTINO:C10 SIGLA:C10 FAMIGLIA:C20 DATA:D IMP:B"));
        c.add(dbf("CAUSMAG.DBF",
                  "CODICE:C2 DESCRIZION:C40 ES:S GI:S VG:S CF:S AC:S VC:S SV:S AS:S VS:S NGM:S "
                  "QO:S VO:S QI:S VI:S DUS:S DUC:S UCA:S"));
        c.add(dbf("dtecnici.dbf", "CODICE:C20 RIGA:S CLASSE:C40 DESCRIZION:C254"));
        c.add(dbf("Prod_Alt.dbf", "CODICE:C20 CODICEALT:C20"));
        // From Cantieri.DB on come Paradox tables; SCADENZE.DB shares its base name with the dBASE
        // scadenze.DBF, and the translator tests rely on that pair to check which one a bare name
        // picks.
        c.add(db("Cantieri.DB", "NUMERO:I CCOMMESSA:C16 DATAAPE:D RAGSOC1:C50"));
        c.add(db("SCADENZE.DB",
                 "CHIAVE:C20 DATACREAZI:TS PROGR:F TIPOSCAD:C1 DATA:D RIFSOGG:C10 CLIENTE:C101 "
                 "TIPODOC:C2 CODDOC:C15 IMPORTO:F STATOPAG:C1 CCINTERESS:C5 PAGCONRIBA:C30 "
                 "CHIAVEACC:C20 NUMERO:F IMP_RIT:F IFRIT:B CHIAVEPAG:C20"));
        c.add(db("PAGRISC.DB",
                 "CHIAVE:C30 RIFSCADENZ:C20 NRIGA:F DATAPAGRIS:D PRP:C1 IMPORTO:F CCINTERESS:C5 "
                 "NREG:I IMP_RIT:F"));
        c.add(db("RIBAT.DB", "CODICEUNIC:C30 DATACREAZ:D DATAPRES:D NREG:I"));
        c.add(db("PDC.DB",
                 "Conto:C4 Sottoconto:C4 Partitario:C10 CSP:C25 CEPP:C1 Descr:C100 PartitaIVA:C16 "
                 "Valuta:C3 TotDare:F TotAvere:F GruppoD:C12 GruppoA:C12 CodiceFiscale:C16"));
        c.add(db("Registrazioni.DB",
                 "Codice:I IVAReg:I NReg:I NRegBol:I NRiga:S Data:D ContoSottoconto:C25 Conto:C4 "
                 "SottoConto:C4 Partitario:C10 Causale:S LibroIVA:S Fattura:B CodiceInt:C21 "
                 "RagSoc:C50 PartitaIVA:C16 NFattTemp:C20 NProt:C5 TFatt:F CodiceFiscale:C16"));
        c.add(db("Fatt.DB",
                 "NReg:I AnnoReg:C4 CodIva:C4 Valuta:C3 IVA_Perc:F Imponibile:F IVA:F NonDed_Perc:F"));
        c.add(db("Gruppi.DB", "CodiceInt:C12 Descrizione:C100 Conto:B"));
        c.add(db("Bilancio.DB", "Descr:C120 Tipo1:C1 Totale:F"));
        c.add(db("Causale.db", "ID:I Causale:I Dare:C25 Avere:C25"));
        // The dBASE scadenze gets the SQLite name ScadenzeCassa because SQLite names ignore case
        // and would otherwise collide with the Paradox SCADENZE in main.
        TableDef cassa = dbf("scadenze.DBF", "NUMERO:C15 SCADENZA:D IMPORTO:F PAGATO:B");
        cassa.sqlName = QStringLiteral("ScadenzeCassa");
        c.add(cassa);
        c.add(dbf("Dett01.dbf", lines, TableLocation::TempFolder));
        c.add(db("Orari.DB", "GIORNO:D ORA:T MOMENTO:TS NOTE:C40"));
        // INDICI lives in the program folder; the translator writes it without a schema, and
        // SqliteDb creates it in main.
        c.add(dbf("INDICI.DBF",
                  "ID:I PRG:C20 SEZIONE:C40 DATABASE:C20 TABELLA:C40 CAMPI:C254 PRIMARY:B "
                  "UNIQUE:B FIRST:B",
                  TableLocation::ProgramFolder));
        return c;
    }();
    return catalogue;
}

// Memory tables: the working lines of the open document as the idle total reads them.
inline bool isMemoryTable(const QString &name)
{
    return name.compare(QLatin1String("documento"), Qt::CaseInsensitive) == 0;
}

inline SqlTranslator translatorFor(const Catalogue &catalogue)
{
    // The resolver only says whether a name is a memory table and gives no field types, so a date
    // compared with a documento field stays unreadable unless a test also sets memory table
    // fields.
    SqlTranslator t(catalogue);
    t.setMemoryTableResolver(isMemoryTable);
    return t;
}

// --- an SQLite database holding a catalogue's tables ------------------------------------

inline QString quoted(const QString &name)
{
    // Doubles each embedded quote, so a"b becomes "a""b"; replace changes the string in place,
    // which is why it works on a copy of the const argument.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

// The data folder in main, the temporary folder attached as QUIRATMP and the memory
// tables attached as MEM, as the engine's connection holds them; double-quoted
// strings are off, so a double-quoted name can only be a name.
class SqliteDb {
public:
    explicit SqliteDb(const Catalogue &catalogue)
    {
        sqlite3_open(":memory:", &m_db);
        // With double-quoted string literals off for both DML and DDL, a double-quoted token that
        // names no column is an error instead of text, so a translation that leaves a dialect
        // string in double quotes fails here.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        // Makes LIKE case-sensitive, as the translator tests expect.
        exec("PRAGMA case_sensitive_like=ON");
        // Both schemas are attached before any table is created, since the CREATE statements below
        // name them.
        exec("ATTACH DATABASE ':memory:' AS QUIRATMP");
        exec("ATTACH DATABASE ':memory:' AS MEM");
        for (const TableDef *t : catalogue.tables()) {
            // Data and program folder tables go to main, temporary ones to QUIRATMP, and any other
            // location to MEM.
            QString schema = QStringLiteral("main");
            if (t->location == TableLocation::TempFolder)
                schema = QStringLiteral("QUIRATMP");
            else if (t->location != TableLocation::DataFolder
                     && t->location != TableLocation::ProgramFolder)
                schema = QStringLiteral("MEM");
            QStringList columns;
            for (const FieldDef &f : t->fields)
                columns << quoted(f.name) + QLatin1Char(' ') + f.sqliteType();
            exec(QStringLiteral("CREATE TABLE %1.%2 (%3)")
                     .arg(schema, quoted(t->sqlName), columns.join(QStringLiteral(", "))));
        }
        // documento is not a catalogue table, so it is created by hand with a few fields.
        exec("CREATE TABLE MEM.documento (RIGA FLOAT, prezzo2 FLOAT, nocalc BOOLEAN)");
    }
    ~SqliteDb() { sqlite3_close(m_db); }
    // Copying is deleted because two copies would close the same handle.
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;

    void exec(const QString &sql)
    {
        char *error = nullptr;
        // A failing statement marks the test failed and execution goes on; the message SQLite
        // allocated is freed here.
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << error;
            sqlite3_free(error);
        }
    }

    // Empty when the statement prepares, else SQLite's message. The whole text must
    // be one statement.
    QString prepareError(const QString &sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
        QString error;
        if (rc != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
        else if (QByteArray(tail).trimmed().size() > 0)
            error = QStringLiteral("testo dopo l'istruzione: ") + QString::fromUtf8(tail);
        // stmt stays null when preparing failed or the text was empty, and finalizing a null
        // statement does nothing.
        sqlite3_finalize(stmt);
        return error;
    }

    // Runs a translated statement with its parameters and returns the rows as text,
    // one row a line, values separated by "|".
    QStringList rows(const TranslatedSql &sql, const QVariantMap &parameters = {})
    {
        const QByteArray utf8 = sql.text.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.text.toStdString() << ": " << sqlite3_errmsg(m_db);
            return {};
        }
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            // Parameters are looked up with their leading colon, the form the translation keeps.
            const QByteArray name = (QLatin1Char(':') + it.key()).toUtf8();
            const int index = sqlite3_bind_parameter_index(stmt, name.constData());
            const QByteArray value = it.value().toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the value, since value is destroyed at the end of
            // the loop body; every parameter is bound as text.
            sqlite3_bind_text(stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        QStringList out;
        // Steps until no row is returned, so a step error ends the loop just like the last row.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char *text = sqlite3_column_text(stmt, i);
                values << (text ? QString::fromUtf8(reinterpret_cast<const char *>(text))
                                : QStringLiteral("NULL"));
            }
            out << values.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace translatortest
