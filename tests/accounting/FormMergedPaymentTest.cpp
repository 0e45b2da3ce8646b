// A payment on merged due dates, recorded in the register, reaches the books:
// "Importazione pagamenti" lists it and books it on the customer.

#include "ImportWindowFixture.h"

#include "accounting/TFPagReg.h"
#include "accounting/TWPrincipale.h"
#include "duedates/TDMTabelleScad.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

// Checks that two customer due dates of 263.08 each, merged into one and marked paid, reach the
// books as a single payment of 526.16. The setup stores both due dates before the fixture starts,
// merges them, and marks only the merged key as paid. The import dialog's scripted run then
// records each listed amount and, when exactly one row is listed, selects it and registers it with
// BitBtn1. The test then expects one PAGRISC row for registration 1 and 526.16 in Avere on a 10-1
// account. The parameter varies only the second due date's document type.
struct MergedCase {
    const char *name;
    const char *secondType; // the document type of the second due date merged
};

class FormMergedPayment : public ::testing::TestWithParam<MergedCase> {};

TEST_P(FormMergedPayment, IsListedAndBookedOnTheCustomer)
{
    const MergedCase c = GetParam();
    ImportWindowOptions options;
    options.dueDates = false;
    options.beforeStart = [&](engine::Database &db) {
        duedates::TDMTabelleScad store(db, [] { return QStringLiteral("2024"); });
        QStringList keys;
        for (const auto &[type, number, date] : {std::tuple{"FT", "4", QDate(2024, 5, 31)},
                                                 std::tuple{c.secondType, "6", QDate(2024, 6, 30)}}) {
            duedates::Row r;
            r.insert("TIPOSCAD", "A");
            r.insert("DATA", date);
            r.insert("RIFSOGG", "C1");
            r.insert("CLIENTE", "Rossi");
            r.insert("TIPODOC", QString::fromLatin1(type));
            r.insert("CODDOC", QString::fromLatin1(number));
            r.insert("VALUTA", "E");
            r.insert("IMPORTO", 263.08);
            r.insert("STATOPAG", "N");
            r.insert("PAGCONRIBA", "N");
            keys << store.InsertDueDate(r);
        }
        // MergePresets builds its result from the same keys that MergeDueDates merges, and
        // MergeDueDates returns the merged due date's key.
        const QString merged = store.MergeDueDates(store.MergePresets(keys), keys);
        store.SetPaid({merged});
    };
    ImportWindowFixture f(options);
    QStringList listed;
    // Stands in for the modal run of the dialog, and its return value is the dialog's own result
    // after BChiudi.
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFPagReg *>(&d);
        EXPECT_TRUE(w);
        if (!w)
            return 0;
        d.show();
        for (int r = 0; r < w->Grid->rowCount(); ++r)
            listed << w->Grid->item(r, accounting::TFPagReg::ColImporto)->text();
        // Registers only when the merge shows as one row, so two rows are listed but left
        // unbooked.
        if (w->Grid->rowCount() == 1) {
            w->selectRows({0});
            QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        }
        QTest::mouseClick(w->BChiudi, Qt::LeftButton);
        return d.result();
    };
    f.window->Importazionepagamenti1->trigger();
    // The merged amount is 263.08 + 263.08 = 526.16, shown with a comma decimal separator.
    EXPECT_EQ(listed, QStringList{"526,16"});
    engine::Database &db = f.ws->db;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM PAGRISC WHERE NREG = 1").toInt(), 1);
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE ContoSottoconto LIKE '10-1-%'").toDouble(), 526.16);
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(Merged, FormMergedPayment,
                         ::testing::Values(MergedCase{"OfOneDocumentType", "FT"},
                                           // Types that differ: no document type, booked as collected.
                                           MergedCase{"OfTwoDocumentTypes", "DD"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
