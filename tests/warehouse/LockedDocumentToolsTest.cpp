// "Gestione sottoscorte" and "Inventario" from the main window's "Magazzino"
// menu, with "Documento corrente", on an invoice that takes no change (set
// read-only, or taken over by the due dates): the tool refuses before it
// starts, saying why; the invoice keeps its lines and is not marked changed,
// and no row of the data folder moves (the inventory is not even computed).

#include "tests/documents/DocumentsFixture.h"

#include "duedates/DueDateImport.h"
#include "duedates/TDMTabelleScad.h"
#include "platform/Progress.h"
#include "tests/support/DatabaseDump.h"
#include "warehouse/StockToolForms.h"
#include "warehouse/WarehouseCommands.h"

#include <QPushButton>
#include <QRadioButton>

namespace {

class LockedDocumentToolsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        auto *warehouse = new warehouse::WarehouseCommands(*window);
        warehouse->runModal = [this](QDialog &d) { return runDialog(d); };
        // An article under its minimum stock, so that the under-stock tool has a line to add.
        db().exec(QStringLiteral("UPDATE Listino SET SCORTA = 100 WHERE CODICE = 'LED18'"));
        answers.clear();
        // Invoice n. 1 to Rossi (RiBa in three instalments), calculated and saved; it stays open.
        newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 3));
        drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        ASSERT_FALSE(session().Modificato());
        answers.clear();
    }
    // The tool's window: "Documento corrente", then OK.
    static void toTheDocument(QDialog &d)
    {
        auto &form = dynamic_cast<warehouse::ResultDialog &>(d);
        EXPECT_TRUE(form.Secondo->isEnabled());
        QTest::mouseClick(form.Secondo, Qt::LeftButton);
        EXPECT_TRUE(form.Secondo->isChecked());
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    }
};

TEST_F(LockedDocumentToolsTest, TheStockToolsRefuseALockedDocumentBeforeTheyStart)
{
    struct Lock {
        const char *name;
        std::function<void()> set;
        QString reason;
    };
    const Lock locks[] = {
        {"sola lettura", [&] { trigger("FileSolaLettura"); },
         QStringLiteral("Documento impostato a sola lettura.\rPer continuare togliere tale impostazione.")},
        {"scadenziario",
         [&] {
             duedates::TDMTabelleScad store(db(), [this] { return window->GetWorkingYear(); });
             platform::ScriptedUserInteraction ui;
             platform::NullProgress progress;
             ASSERT_EQ(duedates::DueDateImport(store, &ui, &progress).ImportDueDates().written, 3);
         },
         QStringLiteral("Documento già importato in scadenziario o in contabilità.\rPer continuare cancellare le "
                        "scadenze relative al documento e/o la\rscrittura contabile.")},
    };
    const QString folder = db().dataFolder();
    for (const Lock &lock : locks) {
        SCOPED_TRACE(lock.name);
        lock.set();
        const QStringList linesBefore = lines();
        const testsupport::DatabaseDump before = testsupport::dumpDatabase(folder);
        for (const char *tool : {"MagazzinoGestioneSottoscorte", "MagazzinoCalcoloInventario"}) {
            SCOPED_TRACE(tool);
            answers.clear();
            drivers.push_back(toTheDocument);
            trigger(tool);
            EXPECT_TRUE(drivers.empty());
            EXPECT_TRUE(warnings().contains(lock.reason)) << warnings().join(" | ").toStdString();
            EXPECT_FALSE(session().Modificato());
            EXPECT_EQ(lines(), linesBefore);
            EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(folder)), QString());
        }
        // Free again: the read-only mark taken away by its command, the due dates by hand.
        if (std::string(lock.name) == "sola lettura")
            trigger("FileSolaLettura");
        else
            db().exec(QStringLiteral("DELETE FROM SCADENZE"));
    }

    // On the free invoice the under-stock tool adds its line.
    drivers.push_back(toTheDocument);
    trigger("MagazzinoGestioneSottoscorte");
    EXPECT_GT(lines().size(), 1);
    EXPECT_TRUE(session().Modificato());
}

} // namespace
