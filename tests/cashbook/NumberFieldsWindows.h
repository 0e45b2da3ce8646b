#pragma once

// The cash book opened for the field walker: a movement with two
// instalments, its detail opened with a double click on the movements grid
// and run modally as the program runs it, then its instalments ("&Scadenze").
// Shared by the walk of the program's own calls and the walk by hand
// through the window system.

#include "cashbook/Dati.h"
#include "cashbook/TFContab.h"
#include "cashbook/TFDettMov.h"
#include "cashbook/TFScad.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/cashbook/CashFixture.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/ModalScripts.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace cashtest {

struct CashWindow {
    CashData d;
    testsupport::TempDir prg;
    platform::ScriptedUserInteraction ui;
    // What the window asks and tells through: the scripted answers, or the
    // program's own message boxes.
    platform::IUserInteraction *asks = &ui;
    std::unique_ptr<cashbook::TFContab> w;
    testsupport::FieldWalker walker;

    CashWindow() { walker.readMessagesFrom(ui); }
    void start()
    {
        w = std::make_unique<cashbook::TFContab>(d.db, cashbook::CassolvaFolders{prg.path(), "Cassolva", {}}, *asks);
        w->show();
    }
    void expectNoFailures() { testsupport::expectEveryFieldReadsAlike(walker); }

    // Starts the window on a movement with two instalments and walks the
    // movement's detail and its instalments, each run by `modal`.
    void walkTheMovementAndItsInstalments(testsupport::ModalScripts &modal)
    {
        d.db.exec("INSERT INTO " + d.table("MOVIMENT.DBF")
                  + " (DTEM, CIFR, SPEC, TIPODOC, ANNO, NMRO, RATA) VALUES ('2024-03-15', 1000, 'Fattura', 'FA', "
                    "'2024', '         5', ' 0')");
        for (const char *rata : {" 1", " 2"})
            d.db.exec("INSERT INTO " + d.table("scadenze.DBF")
                          + " (TIPODOC, ANNO, NMRO, RATA, IMPORTO, IMPPAG) VALUES ('FA', '2024', '         5', ?, 500, 0)",
                      {rata});
        start();
        modal.scripts.push_back([this](QDialog &dialog) {
            auto &detail = static_cast<cashbook::TFDettMov &>(dialog);
            walker.walk(dialog);
            detail.BitBtn3->click(); // "&Scadenze", walked by the next script
            detail.BitBtn2->click();
        });
        modal.scripts.push_back([this](QDialog &dialog) {
            walker.walk(dialog);
            static_cast<cashbook::TFScad &>(dialog).BitBtn1->click();
        });
        w->RxDBGrid1DblClick();
    }
};

} // namespace cashtest
