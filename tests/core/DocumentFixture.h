/*
 * Builds the small world the document tests run in. seedDataFolder writes the master rows into a
 * freshly created data folder. Workstation opens that folder and stacks the session values, the
 * data modules, pricing, recalculation, record locks and the document store on it. Each of those
 * objects is built from the ones made before it, so the constructor's order is the order of
 * dependency. DocumentFixture ties a temporary directory and a fixed clock to one workstation.
 * newDocument and addLine make the same store calls a user's actions would, so a test can start
 * from an open document with working lines.
 */
#pragma once

// A small data folder for the document tests: document types with their
// number series and warehouse causals, warehouse articles, a supplier
// article, a customer and VAT codes, with the data modules, the session
// values and the document store of one workstation on top.

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/DocumentStore.h"
#include "core/Pricing.h"
#include "core/PropertyList.h"
#include "core/Recalc.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/RecordLocks.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <memory>

namespace docfixture {

// Fills an empty data folder with the fixture's master records.
inline void seedDataFolder(engine::Database &db)
{
    // Types: sale invoice (progressive), delivery note, purchase, order, quote without causal.
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CODNUM, PROGRESSIV, TIPO, CAUSALE, IVA, COMMESSE, CSP) VALUES "
            "('FA', 'Fattura', '202401', 1, -1, 'VE', 0, 'Fattura', '40-1'),"
            "('BO', 'Bolla', '202402', 1, -1, 'VE', 0, 'DDT', NULL),"
            "('FF', 'Fattura fornitore', '202403', 0, 1, 'AC', 0, NULL, NULL),"
            "('OR', 'Ordine fornitore', '202404', 0, 1, 'OR', 0, NULL, NULL),"
            "('PR', 'Preventivo', '202405', 0, -1, NULL, 0, NULL, NULL)");
    // Each causal code matches a CAUSALE in DOC00: FA and BO use VE, FF uses AC and OR uses OR. PR
    // has no causal, and DocumentsWithoutACausalMoveNoStock relies on that. The sale causal has ES
    // -1 and the purchase one ES 1, and the store tests see a sale lower QUANT.
    db.exec("INSERT INTO CAUSMAG (CODICE, DESCRIZION, ES, SV, VS, DUS) VALUES ('VE', 'Vendita', -1, 1, 1, 1)");
    db.exec("INSERT INTO CAUSMAG (CODICE, DESCRIZION, ES, CF, VC, UCA, DUC) VALUES ('AC', 'Acquisto', 1, 1, 1, 1, 1)");
    db.exec("INSERT INTO CAUSMAG (CODICE, DESCRIZION, QO) VALUES ('OR', 'Ordine', 1)");
    // The stock tests count from these quantities. A1 starts at 10 with SCORTA 2, so selling 9
    // leaves 1, which is under the minimum and raises the below-stock warning. A2 starts at 5. A3
    // has INVENTARIO 0 and QUANT 0.
    db.exec("INSERT INTO Listino (CODICE, DESCRIZION, VALUTA, QUANT, SCORTA, INVENTARIO, PR_LISTINO, IVA) VALUES "
            "('A1', 'Cavo', 'EUR', 10, 2, 1, 5, '22'),"
            "('A2', 'Presa', 'EUR', 5, 0, 1, 3, '22'),"
            "('A3', 'Servizio', 'EUR', 0, 0, 0, 50, '22')");
    // X100 sits in the price list F1, which addLine passes as the line's LISTINO in the lifecycle
    // test.
    db.exec("INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION, PREZZOL, IVA, VALUTA) VALUES "
            "('F1', 'X100', 'Interruttore', 12, '22', 'EUR')");
    // 22 is the session's cIvaDefault code. A line given '20' opens a second VAT slot (ALIVA2) in
    // the recalculation.
    db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA) VALUES ('22', 'Iva 22', '22%', 22), "
            "('20', 'Iva 20', '20%', 20)");
    // newDocument writes C1 into every header it creates; its LISTINO is NULL.
    db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, LISTINO) VALUES ('C1', 'C', 'Rossi', NULL)");
    // The lifecycle test gives its invoice this payment code and expects exactly two instalments
    // (IMP1, IMP2) with IMP3 zero.
    db.exec("INSERT INTO PAG00 (CODICE, DESCRIZION, INIZIO, PERIODO, NRATE, TIPOSCAD, TEST1RATA) VALUES "
            "('R2', 'Due rate fine mese', 30, 30, 2, 'FINE MESE', 'NORMALE')");
}

// One workstation on a data folder: its own temporary folder, record locks,
// session values and data modules.
struct Workstation {
    // Built from the schema catalogue only; the constructor opens it on the data folder before any
    // module touches it.
    engine::Database db{schema::catalogue()};
    // Collects every text the store shows and answers its questions from queued or default
    // replies; warnings() reads back the warning texts.
    platform::ScriptedUserInteraction ui;
    // The named values the session reads and writes. They are declared before session, so they are
    // built before the session that is constructed on them.
    core::TPropertyList values;
    core::DocumentSession session{values};
    // These are held by pointer because they can only be built in the constructor body, after the
    // database is open and the defaults are set.
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<core::TDatiTmp> tmp;
    std::unique_ptr<core::Pricing> pricing;
    std::unique_ptr<core::Recalc> recalc;
    std::unique_ptr<engine::RecordLocks> locks;
    std::unique_ptr<core::DocumentStore> store;
    // Written by the session's showHypotheticalTotal callback with the session's TotIpo at that
    // moment.
    double shownTotal = 0;
    // The last caption the session set, e.g. "Tarvello [Fattura 1]" after newDocument("FA") stores
    // number 1.
    QString caption;

    // The data folder is shared with other workstations; the temporary folder is this
    // workstation's own and holds its working copy.
    Workstation(const QString &dataFolder, const QString &tempFolder)
    {
        db.openDataFolder(dataFolder, tempFolder);
        // -1 is what the session reads when no document is open, so the workstation starts with
        // none.
        values.setInt("NrInt", -1);
        values.setString("cIvaDefault", "22");
        values.setBool("DueDecimali", true);
        // Both callbacks capture this and write into this workstation's members, so the tests can
        // read what the window would have shown.
        session.window.showHypotheticalTotal = [this] { shownTotal = session.TotIpo(); };
        session.window.setCaption = [this](const QString &c) { caption = c; };
        dati = std::make_unique<core::TDati>(db, &ui);
        dati->OpenTables();
        tmp = std::make_unique<core::TDatiTmp>(db, session, &ui);
        tmp->OpenTables();
        pricing = std::make_unique<core::Pricing>(*dati, tmp->currency(), session);
        recalc = std::make_unique<core::Recalc>(*dati, *pricing, session, tmp->currency());
        // The locks live in the data folder, so a RecordLocks made elsewhere on the same folder
        // sees the ones this workstation holds.
        locks = std::make_unique<engine::RecordLocks>(dataFolder);
        store = std::make_unique<core::DocumentStore>(*dati, *tmp, *locks, session, &ui);
    }
    // The store goes first because it was built on dati, tmp and locks. The remaining members
    // (locks, session, values, ui, db) are then destroyed in reverse declaration order, which
    // leaves db last.
    ~Workstation()
    {
        store.reset();
        recalc.reset();
        pricing.reset();
        tmp.reset();
        dati.reset();
    }

    QStringList warnings() const { return ui.texts(platform::ScriptedUserInteraction::Shown::Warning); }

    // Creates a header of a type with the series' next number and opens it.
    qint64 newDocument(const QString &type, const QString &year = "2024", const QDate &date = QDate(2024, 3, 15))
    {
        engine::Table &h = *dati->DocT00;
        h.append();
        // NUMERO is read from the appended row before anything is stored; the same value is
        // returned and used to open the document.
        const qint64 numero = qint64(h.fieldByName("NUMERO").asFloat());
        h.fieldByName("DATA").setValue(date);
        h.fieldByName("VALUTA").setValue("EUR");
        h.fieldByName("CODCLI").setValue("C1");
        h.fieldByName("RAGSOC").setValue("Rossi");
        // A type without a causal (PR) gives a NULL that reads as an empty string, and that empty
        // string is written into COD_CAUS.
        const QString causal = db.scalar("SELECT CAUSALE FROM DOC00 WHERE DOC = ?1", {type}).toString();
        h.fieldByName("COD_CAUS").setValue(causal);
        QString proposal;
        bool progressive = false;
        // TakeNext makes PostNewHeader take the series' next number at the moment it stores. The
        // proposal can therefore be stale: a proposal of "1" after another workstation stored 50
        // still yields "51".
        store->NextDocNumber(type, year, proposal, progressive);
        if (!store->PostNewHeader(year, type, proposal, core::DocumentStore::Numbering::TakeNext))
            return -1;
        const QString desc = db.scalar("SELECT DESCRIZION FROM DOC00 WHERE DOC = ?1", {type}).toString();
        // The first argument is the document being left, so whatever this workstation had open is
        // released as the new one opens.
        if (!store->OpenDocument(session.NrInt(), numero, type, desc, false))
            return -1;
        return numero;
    }

    // Appends a working line.
    void addLine(const QString &kind, const QString &code, double qty, double amount, const QString &description = {},
                 bool noCalc = false, const QString &vat = {})
    {
        engine::Table &d = *tmp->Documento;
        // Each line's RIGA is 100 past the current highest, so new lines keep their order after
        // existing ones (100, 200, 300, ...).
        const double riga = tmp->MaxRiga() + 100;
        d.append();
        d.fieldByName("RIGA").setValue(riga);
        d.fieldByName("LISTINO").setValue(kind);
        d.fieldByName("CODART").setValue(code);
        d.fieldByName("DESCRIZION").setValue(description.isEmpty() ? code : description);
        d.fieldByName("QTA").setValue(qty);
        // The unit price is the amount divided by the quantity: 3 units for 15 gives 5.
        // Zero-quantity lines such as comments get 0 instead of a division by zero.
        d.fieldByName("PREZZO").setValue(qty != 0 ? amount / qty : 0);
        d.fieldByName("PREZZO1").setValue(qty != 0 ? amount / qty : 0);
        // IVA is left unset unless a code is given.
        if (!vat.isEmpty())
            d.fieldByName("IVA").setValue(vat);
        d.fieldByName("PREZZO2").setValue(amount);
        d.fieldByName("NOCALC").setValue(noCalc);
        d.post();
    }

    // field is pasted into the SQL text as a column name, so only literal column names from the
    // tests belong here.
    double stock(const QString &code, const char *field = "QUANT")
    {
        return db.scalar(QString("SELECT %1 FROM Listino WHERE CODICE = ?1").arg(field), {code}).toDouble();
    }
};

// A fixture data folder with one workstation on it.
struct DocumentFixture {
    testsupport::TempDir dir;
    // Every date the store writes (e.g. DUSCARICO) is taken from this fixed clock, so the expected
    // dates do not depend on when the tests run.
    platform::FixedClock clock{QDate(2024, 3, 15)};
    std::unique_ptr<Workstation> ws;

    // The clock is installed before the folder and the workstation exist. The seed rows go in
    // after the workstation has opened the folder, through that workstation's own connection.
    DocumentFixture()
    {
        platform::setClock(&clock);
        engine::Database::createDataFolder(schema::catalogue(), dataFolder());
        ws = std::make_unique<Workstation>(dataFolder(), dir.file("Tmp1"));
        seedDataFolder(ws->db);
    }
    // The workstation is dropped while the fixed clock is still installed; the clock is
    // uninstalled only after that.
    ~DocumentFixture()
    {
        ws.reset();
        platform::setClock(nullptr);
    }
    // Child processes started by the store tests are handed this same path, so every workstation
    // shares one data folder.
    QString dataFolder() const { return dir.file("Doc"); }
};

} // namespace docfixture
