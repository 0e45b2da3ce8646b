/*
 * Fixture for due-date tests: each test gets a fresh data folder, built from the schema catalogue
 * inside a temporary directory and opened with its own temp folder. The folder is seeded with
 * document types, payment terms, two banks and three customers or suppliers. A due-date store is
 * then built over the database. SetUp installs a fixed clock and TearDown removes it, after
 * dropping the store and closing the database. The store reads the working year through a lambda
 * over `year`, so a test can change `year` between runs. `due` builds a due-date row and `field`
 * reads one column of a stored row.
 */
#pragma once

// A data folder made from the catalogue with a few customers, banks, payment
// terms and document types, and the due-date store of one workstation on it.

#include "duedates/TDMTabelleScad.h"
#include "engine/Database.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include "tests/support/QtPrinters.h"

namespace duefixture {

inline void seed(engine::Database &db)
{
    // The SCADENZE flag decides the kind of due date in the import tests. 'FA' ('+1') and 'NC'
    // ('1') give active due dates and 'FF' ('-1') passive ones. 'BO' ('0') and 'PR' (NULL) give
    // none.
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, SCADENZE) VALUES ('FA', 'Fattura', '+1'), "
            "('FF', 'Fattura fornitore', '-1'), ('BO', 'Bolla', '0'), ('PR', 'Preventivo', NULL), "
            "('NC', 'Nota credito', '1')");
    // TIPO is what the import copies into PAGCONRIBA, for example "RI. BA." for R1 and "BONIFICO"
    // for BB.
    db.exec("INSERT INTO PAG00 (CODICE, DESCRIZION, TIPO) VALUES ('R1', 'Ricevuta bancaria', 'RI. BA.'), "
            "('BB', 'Bonifico', 'BONIFICO')");
    // B2 is the bank named by both customers and by every row from `due`.
    db.exec("INSERT INTO Banca (CODBANCA, DESCRIZION, AGENZIA, INDIRIZZO, CAP, LOCALITA, PROVINCIA, ABI, CAB, CC) "
            "VALUES ('B1', 'Banca Nostra', 'Ag. 1', 'Corso Italia 3', '20121', 'Milano', 'MI', '03069', '09400', "
            "'000012345678'), ('B2', 'Banca del Cliente', 'Ag. 7', 'Via Verdi 2', '10100', 'Torino', 'TO', '05034', "
            "'11701', '99')");
    // TIPO 'C' is a customer and 'F' a supplier; F0001 has no bank.
    db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, INDIRIZZO, CAP, CITTA, PROVINCIA, PIVA, CF, TEL1, CODBANCA) VALUES "
            "('C0001', 'C', 'BIANCHI MARIO', 'VIA ROMA 1', '20100', 'MILANO', 'MI', '09876543210', NULL, '02 123', 'B2'), "
            "('C0002', 'C', 'VERDI ANNA', 'PIAZZA DUOMO 4', '10100', 'TORINO', 'TO', NULL, 'VRDNNA80A41L219X', NULL, 'B2'), "
            "('F0001', 'F', 'FORNITORE SPA', 'VIA LAGO 9', '00100', 'ROMA', 'RM', '11111111111', NULL, NULL, NULL)");
}

} // namespace duefixture

// Every test gets its own directory, database, store and clock, built by member initialisers and
// SetUp.
class DueDateFixture : public ::testing::Test {
protected:
    // The bank file's save dialog remembers its folder in the user's settings.
    testsupport::UserSettingsGuard settingsGuard;

    void SetUp() override
    {
        // The clock is global, so it is set before the store exists and cleared in TearDown to
        // keep other tests off the fixed time.
        platform::setClock(&clock);
        data = dir.file(QStringLiteral("data"));
        tmp = dir.file(QStringLiteral("tmp"));
        QDir().mkpath(data);
        QDir().mkpath(tmp);
        // The tables are created from the catalogue first, and only then is the folder opened with
        // the tmp folder as its temporary area.
        engine::Database::createDataFolder(schema::catalogue(), data);
        db.openDataFolder(data, tmp);
        duefixture::seed(db);
        // Capturing `this` makes the store read `year` anew at every call, so WorkingYearChecked
        // can change it between imports.
        store = std::make_unique<duedates::TDMTabelleScad>(db, [this] { return year; });
    }
    void TearDown() override
    {
        // The store is dropped before the database it was built over is closed.
        store.reset();
        db.close();
        platform::setClock(nullptr);
    }

    // A due date with the fields that matter to a test.
    duedates::Row due(const char *type, double amount, const QDate &date, const char *customer = "C0001",
                      const char *channel = "RI. BA.")
    {
        // Only "C0002" gives the customer name "VERDI ANNA"; any other code gives "BIANCHI MARIO".
        // Bank B2, currency "E", state "N", document "FA" 15 and the descriptions are the same for
        // every row.
        duedates::Row r;
        r.insert("TIPOSCAD", QString::fromLatin1(type));
        r.insert("IMPORTO", amount);
        r.insert("DATA", date);
        r.insert("RIFSOGG", QString::fromLatin1(customer));
        r.insert("CLIENTE", customer == QLatin1String("C0002") ? QStringLiteral("VERDI ANNA") : QStringLiteral("BIANCHI MARIO"));
        r.insert("BANCACLI", QStringLiteral("B2"));
        r.insert("VALUTA", QStringLiteral("E"));
        r.insert("STATOPAG", QStringLiteral("N"));
        r.insert("PAGCONRIBA", QString::fromLatin1(channel));
        r.insert("CODDOC", QStringLiteral("15"));
        r.insert("TIPODOC", QStringLiteral("FA"));
        r.insert("DESC1", QStringLiteral("Fattura n. 15 del 01/03/2004"));
        r.insert("DESC2", QStringLiteral("Cliente/Fornitore: BIANCHI MARIO"));
        return r;
    }

    QVariant field(const QString &table, const QString &key, const char *fieldName)
    {
        // The key column is CODICEUNIC for RIBAT and CHIAVE for any other table. For example,
        // field("SCADENZE", "1-2004", "IMPORTO") runs "SELECT IMPORTO FROM SCADENZE WHERE CHIAVE =
        // ?". Table and field names are spliced into the text; only the key is bound.
        return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(QString::fromLatin1(fieldName), table,
                                  table == QLatin1String("RIBAT") ? QStringLiteral("CODICEUNIC") : QStringLiteral("CHIAVE")),
                         {key});
    }

    platform::FixedClock clock{QDateTime(QDate(2004, 3, 5), QTime(10, 0))};
    testsupport::TempDir dir;
    QString data, tmp;
    QString year = QStringLiteral("2004");
    // Built from the catalogue when the fixture is constructed; SetUp opens it on the new folder.
    engine::Database db{schema::catalogue()};
    std::unique_ptr<duedates::TDMTabelleScad> store;
};
