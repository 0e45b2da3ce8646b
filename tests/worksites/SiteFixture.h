/*
 * Sets up, for each test, a temporary data folder created from the schema catalogue and seeded
 * with document types, VAT codes, price-list articles, two work sites, four document headers and
 * their lines. It then opens a data layer, a table on the sites and an in-memory report list over
 * that folder. A fixed clock is installed before anything else and removed last, so dates come out
 * the same on every run. Tests call loadReports to fill the list and position the sites table,
 * then read back the warnings the scripted interaction recorded.
 */
#pragma once

// A data folder with one work site and two intervention reports on it: a
// "Buono di lavoro" of 5 March 2024 and a "Buono di rientro" of 10 March 2024
// that brings back part of the material. Descriptions hold the characters
// RTF gives meaning to and letters beyond ASCII.

#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "reports/RtfOpener.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace sitefixture {

// Runs one insert per table into the freshly created tables; the results are not checked, so a
// failing insert only shows in the tests that read its data. NUMERO ties each DOCT00 header to its
// DOCD00 lines.
inline void seed(engine::Database &db)
{
    // COMMESSE is what loadReports filters on with LIKE "Buono%", so BL and BR count as reports
    // and FA does not.
    db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, SCADENZE, COMMESSE) VALUES "
            "('BL', 'Buono di lavoro', '0', 'Buono di lavoro'), "
            "('BR', 'Buono di rientro', '0', 'Buono di rientro'), "
            "('FA', 'Fattura', '+1', 'Fattura')");
    // Six VAT codes, one more than a tally keeps, so the tally test can overflow it with E15.
    db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA) VALUES ('22', 'Aliquota 22%', 22), "
            "('10', 'Aliquota 10%', 10), ('4', 'Aliquota 4%', 4), ('5', 'Aliquota 5%', 5), "
            "('0', 'Esente', 0), ('E15', 'Escluso art. 15', 0)");
    db.exec("INSERT INTO LISTINO (CODICE, DESCRIZION, CATEGORIA) VALUES "
            "('ART1', 'Tubo rame', 'IDRAULICA'), ('ART2', 'Raccordo', 'IDRAULICA'), "
            "('MO', 'Manodopera', 'LAVORO')");
    // Two sites, both open; CANT01's description holds braces and its name an ampersand, which the
    // RTF output must carry through unbroken.
    db.exec("INSERT INTO CANTIERI (NUMERO, CCOMMESSA, DCOMMESSA, DATAAPE, STATO, FILIDESTDOC, FILIDESTMERCE, "
            "RAGSOC1, INDIRIZZO1, CAP1, CITTA1, PROV1, RAGSOC2, INDIRIZZO2, CAP2, CITTA2, PROV2) VALUES "
            "(1, 'CANT01', 'BAGNO {PIANO} TERRA', '2024-03-01', 'A', 'C0001', 'C0001', "
            "'ROSSI & FIGLI SRL', 'VIA ROMA 1', '20100', 'MILANO', 'MI', "
            "'CONDOMINIO ROSSI', 'VIA VERDI 2', '20100', 'MILANO', 'MI'), "
            "(2, 'CANT02', 'CUCINA', '2024-03-02', 'A', 'C0002', 'C0002', "
            "'BIANCHI MARIO', 'VIA LAGO 3', '10100', 'TORINO', 'TO', "
            "'BIANCHI MARIO', 'VIA LAGO 3', '10100', 'TORINO', 'TO')");
    // Headers 1 and 2 are CANT01's reports, header 3 is on CANT02, and header 4 is an invoice on
    // CANT01. TOTALE matches the PREZZO2 of the lines: header 1 has 50 + 10 + 62.5 = 122.5, and
    // header 2 has 20 + 10 = 30.
    db.exec("INSERT INTO DOCT00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, VALUTA, TOTALE, CCOMMESSA) "
            "VALUES (1, '2024', 'BL', '1', '2024-03-05', 'C0001', 'ROSSI & FIGLI SRL', 'EUR', 122.5, 'CANT01'), "
            "(2, '2024', 'BR', '2', '2024-03-10', 'C0001', 'ROSSI & FIGLI SRL', 'EUR', 30, 'CANT01'), "
            "(3, '2024', 'BL', '3', '2024-04-02', 'C0002', 'BIANCHI MARIO', 'EUR', 10, 'CANT02'), "
            "(4, '2024', 'FA', '9', '2024-03-20', 'C0001', 'ROSSI & FIGLI SRL', 'EUR', 99, 'CANT01')");
    // Header 2 brings back 2 of the 5 m of tube and all 3 fittings of header 1, so merged they net
    // to 3 m and 0 pieces. The header 1 line at 400 is a comment: it has no code, a zero quantity
    // and no VAT code.
    db.exec("INSERT INTO DOCD00 (NUMERO, RIGA, CODART, CODFORN, DESCRIZION, UM, QTA, PREZZO2, COSTUNI, COSTTOT, IVA) "
            "VALUES "
            "(1, 100, 'ART1', 'F-ART1', 'Tubo rame \xc3\x98 16 {al metro}', 'MT', 5, 50, 6, 30, '22'), "
            "(1, 200, 'ART2', NULL, 'Raccordo a T 1\\2\"', 'PZ', 3, 10, 2.5, 7.5, '22'), "
            "(1, 300, 'MO', 'MO', 'Manodopera specializzata', 'OR', 2.5, 62.5, 20, 50, '10'), "
            "(1, 400, NULL, NULL, 'Lavori eseguiti al piano terra', NULL, 0, 0, 0, 0, NULL), "
            "(2, 100, 'ART1', 'F-ART1', 'Tubo rame \xc3\x98 16 {al metro}', 'MT', 2, 20, 6, 12, '22'), "
            "(2, 200, 'ART2', NULL, 'Raccordo a T 1\\2\"', 'PZ', 3, 10, 2.5, 7.5, '22'), "
            "(3, 100, 'ART1', 'F-ART1', 'Tubo rame \xc3\x98 16 {al metro}', 'MT', 8, 1, 0.1, 0.8, '22'), "
            "(4, 100, 'ART1', 'F-ART1', 'Fatturato', 'MT', 99, 99, 1, 99, '22')");
}

} // namespace sitefixture

// Each test gets its own temporary folder and database, so no state carries from one test to the
// next.
class SiteFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the folder is created or seeded, so every date read from then on comes from
        // the fixed clock.
        platform::setClock(&clock);
        data = dir.file(QStringLiteral("data"));
        workstation = dir.file(QStringLiteral("postazione"));
        programFolder = dir.file(QStringLiteral("programma"));
        QDir().mkpath(data);
        // The Tmp subfolder is handed to openDataFolder as the temporary location, so it has to
        // exist before the open.
        QDir().mkpath(workstation + QStringLiteral("/Tmp"));
        QDir().mkpath(programFolder);
        // The shipped templates, as the program folder would hold them.
        for (const char *name : {"Template verbali collegati dettagliata.Rtf", "Template verbali collegati accorpata.Rtf",
                                 "Template ricerca articoli.Rtf"})
            QFile::copy(QStringLiteral(SHIPPED_TEMPLATES "/") + QLatin1String(name),
                        programFolder + u'/' + QLatin1String(name));
        // Creates the catalogue's tables in the data folder; the seeding below needs them to
        // exist.
        engine::Database::createDataFolder(schema::catalogue(), data);
        db.openDataFolder(data, workstation + QStringLiteral("/Tmp"));
        sitefixture::seed(db);
        // The data layer reports through the scripted answers, so its messages are recorded where
        // warnings() reads them.
        dati = std::make_unique<core::TDati>(db, &answers);

        sites = std::make_unique<engine::Table>(db);
        sites->setTableName(QStringLiteral("Cantieri.DB"));
        sites->open();

        // The in-memory table that loadReports fills with the query result.
        reportList = std::make_unique<engine::MemTable>(db);
        reportList->setObjectName(QStringLiteral("VerbaliFixture"));
    }
    // Releases the objects in the reverse order of their creation, so nothing that uses the
    // database outlives its close.
    void TearDown() override
    {
        reportList.reset();
        sites.reset();
        dati.reset();
        db.close();
        platform::setClock(nullptr);
    }

    // The reports of a site, loaded as the report page loads its list.
    void loadReports(const QString &siteCode)
    {
        // Joins each header to its document type and keeps only report types, ordered by date. For
        // CANT01 that gives header 1 (05/03) and then header 2 (10/03).
        const QString sql = QStringLiteral(
                                "SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, DOC00 D "
                                "WHERE T.CCOMMESSA=\"%1\" AND D.DOC=T.TIPODOC AND D.COMMESSE LIKE \"Buono%\" "
                                "ORDER BY T.DATA")
                                .arg(siteCode);
        ASSERT_TRUE(dati->OpenSql(sql, reportList.get(), true));
        // Puts the sites table on the same site, since the printouts read the site's fields from
        // its current record.
        ASSERT_TRUE(sites->locate(QStringLiteral("CCOMMESSA"), {siteCode}));
    }

    // Only the messages shown as warnings, in the order they appeared.
    QStringList warnings() const { return answers.texts(platform::ScriptedUserInteraction::Shown::Warning); }

    // 15 March 2024 at 09:00.
    platform::FixedClock clock{QDateTime(QDate(2024, 3, 15), QTime(9, 0))};
    testsupport::TempDir dir;
    QString data, workstation, programFolder;
    engine::Database db{schema::catalogue()};
    platform::ScriptedUserInteraction answers;
    reports::RecordingRtfOpener opener;
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<engine::Table> sites;
    std::unique_ptr<engine::MemTable> reportList;
};
