/*
 * Sets up printing tests. It creates three folders and stores the folder paths and two flags in
 * the session values the print code reads. It fills a PrintServices bundle whose pointers lead
 * into the workstation and into this fixture's scripted dialogs. These pointers are borrowed, not
 * owned, so the services are usable only while the fixture lives.
 */
#pragma once

// A data folder with one workstation (tests/core's document fixture), the
// print services over it, scripted dialogs and a program folder.

#include "printing/PrintServices.h"
#include "reports/ReportDialogs.h"
#include "tests/core/DocumentFixture.h"

#include <QDir>

namespace printfixture {

struct PrintingFixture : docfixture::DocumentFixture {
    reports::ScriptedReportDialogs dialogs;
    printing::PrintServices services;

    PrintingFixture()
    {
        // The folders are created before their paths go into the session values, so code resolving
        // DirPrg, DirPrgLoc or the shipped folder finds them already present.
        QDir().mkpath(programFolder());
        QDir().mkpath(workstationFolder());
        QDir().mkpath(shippedFolder());
        ws->values.setString("DirPrg", programFolder());
        ws->values.setString("DirPrgLoc", workstationFolder());
        ws->values.setString("TarvelloDir", dataFolder());
        ws->values.setBool("DueDecimali", false);
        ws->values.setBool("Calcolato", true);
        services.dati = ws->dati.get();
        services.tmp = ws->tmp.get();
        services.store = ws->store.get();
        services.session = &ws->values;
        services.ui = &ws->ui;
        services.dialogs = &dialogs;
        services.shippedFolder = shippedFolder();
        // The working year is fixed at 2024, the year the tests use in document numbers and PDF
        // paths.
        services.workingYear = [] { return QStringLiteral("2024"); };
        // Printer output is sent to a PDF file in the test folder, so a print run writes a file
        // that can be checked.
        dialogs.printerOutput = dir.file(QStringLiteral("stampante.pdf"));
    }
    QString programFolder() const { return dir.file(QStringLiteral("Prg")); }
    QString workstationFolder() const { return dir.file(QStringLiteral("Postazione")); }
    QString shippedFolder() const { return dir.file(QStringLiteral("Spediti")); }

    // Sets a type's print module.
    void setModule(const QString &type, const QString &module)
    {
        // A type's module is one column of its DOC00 row. An empty string is accepted and is found
        // as a template-less report module.
        ws->db.exec(QStringLiteral("UPDATE DOC00 SET DLLSTAMPA = ?1 WHERE DOC = ?2"), {module, type});
    }
    // Adds n warehouse lines to the open document.
    void addLines(int n)
    {
        // Line i gets quantity 2 and amount 10 x i, so three lines carry 10, 20 and 30.
        for (int i = 1; i <= n; ++i)
            ws->addLine(QStringLiteral("Magazzino"), QStringLiteral("A1"), 2, 10.0 * i,
                        QStringLiteral("Articolo %1").arg(i));
    }
};

} // namespace printfixture
