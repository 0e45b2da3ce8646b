// Every number field of the price-list import window, walked with one table
// of typed texts.

#include "FormFixture.h"

#include "tests/support/FieldWalker.h"

namespace {

class ImportNumberFields : public pltest::FormFixture {};

TEST_F(ImportNumberFields, TheImportWindowReadsEveryTypedNumberAlike)
{
    auto form = showForm();
    testsupport::FieldWalker walker;
    walker.readMessagesFrom(ui);
    // "Visualizza dettagli importazione >>" shows the settings of the file.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(form->detailsShown());
    // The positions of each field in the supplier's line, typed in the grid.
    walker.tableColumns[QStringLiteral("DBGrid1")] = QStringList{QStringLiteral("Dal"), QStringLiteral("Al")};
    for (const char *column : {"DBGrid1.Dal", "DBGrid1.Al"}) {
        walker.limits[QLatin1String(column)].decimals = 0;
        walker.limits[QLatin1String(column)].min = 0;
        walker.limits[QLatin1String(column)].max = 999999;
    }
    walker.walk(*form);
    for (const char *name : {"SpinRiga", "DBGrid1.Dal", "DBGrid1.Al"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name << "\n"
                                                                       << walker.walked.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
