// Every number and date field of the cash book, walked with one table of
// typed texts: the movement's detail ("Importo", its dates), its instalments
// and the movements grid, opened as a person opens them and run modally as
// the program runs them; the detail and the instalments are then opened
// again and left each way with a refused text in a field.

#include "cashbook/Dati.h"
#include "cashbook/TFContab.h"
#include "cashbook/TFDettMov.h"
#include "cashbook/TFScad.h"
#include "platform/ScriptedUserInteraction.h"
#include "tests/cashbook/CashFixture.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/FieldWalker.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace cashbook;
using namespace cashtest;

namespace {

struct CashWindow {
    CashData d;
    testsupport::TempDir prg;
    platform::ScriptedUserInteraction ui;
    std::unique_ptr<TFContab> w;
    testsupport::FieldWalker walker;

    CashWindow() { walker.readMessagesFrom(ui); }
    void start()
    {
        w = std::make_unique<TFContab>(d.db, CassolvaFolders{prg.path(), "Cassolva", {}}, ui);
        w->show();
    }
    void expectNoFailures()
    {
        testsupport::expectEveryFieldReadsAlike(walker);
    }
};

TEST(CashNumberFields, TheMovementAndItsInstalmentsReadEveryTypedNumberAndDateAlike)
{
    CashWindow t;
    t.d.db.exec("INSERT INTO " + t.d.table("MOVIMENT.DBF")
                + " (DTEM, CIFR, SPEC, TIPODOC, ANNO, NMRO, RATA) VALUES ('2024-03-15', 1000, 'Fattura', 'FA', '2024', '         5', ' 0')");
    for (const char *rata : {" 1", " 2"})
        t.d.db.exec("INSERT INTO " + t.d.table("scadenze.DBF")
                        + " (TIPODOC, ANNO, NMRO, RATA, IMPORTO, IMPPAG) VALUES ('FA', '2024', '         5', ?, 500, 0)",
                    {rata});
    t.start();
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &dialog) {
        auto &detail = static_cast<TFDettMov &>(dialog);
        t.walker.walk(dialog);
        detail.BitBtn3->click(); // "&Scadenze", walked by the next script
        detail.BitBtn2->click();
    });
    modal.scripts.push_back([&](QDialog &dialog) {
        t.walker.walk(dialog);
        static_cast<TFScad &>(dialog).BitBtn1->click();
    });
    t.w->RxDBGrid1DblClick();
    for (const auto exit : testsupport::FieldWalker::exits) {
        modal.scripts.push_back([&t, exit](QDialog &dialog) { t.walker.leave(dialog, exit); });
        t.w->RxDBGrid1DblClick();
        modal.scripts.push_back([](QDialog &dialog) {
            auto &detail = static_cast<TFDettMov &>(dialog);
            detail.BitBtn3->click();
            detail.BitBtn2->click();
        });
        modal.scripts.push_back([&t, exit](QDialog &dialog) { t.walker.leave(dialog, exit); });
        t.w->RxDBGrid1DblClick();
    }
    EXPECT_EQ(modal.seen, QStringList({"FDettMov", "FScad", "FDettMov", "FDettMov", "FScad", "FDettMov", "FDettMov",
                                       "FScad", "FDettMov", "FDettMov", "FScad"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    t.walker.walk(*t.w);
    EXPECT_TRUE(t.walker.walkedNames().contains("RxDBCalcEdit1")) << t.walker.walked.join(u'\n').toStdString();
    t.expectNoFailures();
}

} // namespace
