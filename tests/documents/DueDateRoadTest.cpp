// The money road from a document made in the main window: an invoice to a
// customer paying by RiBa in three instalments, calculated and saved, gives
// its three due dates to the register once.

#include "DocumentsFixture.h"

#include "duedates/DueDateImport.h"
#include "duedates/TDMTabelleScad.h"
#include "platform/Progress.h"

namespace {

class DueDateRoadTest : public DocumentsFixture {};

TEST_F(DueDateRoadTest, AnInvoiceMadeInTheProgramGivesItsDueDatesOnce)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    answers.clear();
    newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001")); // RiBa 30/60/90 end of month
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 3));
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    ASSERT_FALSE(session().Modificato());
    const int numero = session().NrInt();
    const double total = scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {numero}).toDouble();
    ASSERT_GT(total, 0);

    duedates::TDMTabelleScad store(db(), [this] { return window->GetWorkingYear(); });
    platform::ScriptedUserInteraction ui;
    platform::NullProgress progress;
    const auto run = [&] { return duedates::DueDateImport(store, &ui, &progress).ImportDueDates(); };
    const duedates::DueDateImport::Result first = run();
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.written, 3);
    EXPECT_NEAR(scalar(QStringLiteral("SELECT SUM(IMPORTO) FROM SCADENZE WHERE NUMERO = ?1"), {numero}).toDouble(),
                total, 0.005);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE NUMERO = ?1 AND PAGCONRIBA = 'RI. BA.'"),
                     {numero})
                  .toInt(),
              3);
    EXPECT_EQ(run().written, 0);
}

} // namespace
