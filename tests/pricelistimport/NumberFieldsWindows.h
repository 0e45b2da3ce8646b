#pragma once

// The price-list import window opened for the field walker, its settings of
// the file shown. Shared by the walk of the program's own calls and the walk
// by hand through the window system.

#include "FormFixture.h"

#include "tests/support/FieldWalker.h"

class ImportNumberFields : public pltest::FormFixture {
protected:
    // Shows the form with "Visualizza dettagli importazione >>" and walks it,
    // the positions of each field in the supplier's line typed in its grid.
    std::unique_ptr<pricelistimport::TFImpList> walkTheImportWindow()
    {
        auto form = showForm();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(form->detailsShown());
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
        return form;
    }

    testsupport::FieldWalker walker;
};
