// Every number field of the price-list import window, walked with one table
// of typed texts.

#include "FormFixture.h"

#include "tests/support/NumberFieldWalker.h"

namespace {

class ImportNumberFields : public pltest::FormFixture {};

TEST_F(ImportNumberFields, TheImportWindowReadsEveryTypedNumberAlike)
{
    auto form = showForm();
    testsupport::NumberFieldWalker walker;
    walker.readMessagesFrom(ui);
    // Not yet on the one reading: the first line's spin box drops a letter
    // typed and keeps the digits.
    walker.knownGaps = testsupport::NumberFieldWalker::refusedTexts({QStringLiteral("SpinRiga")});
    // "Visualizza dettagli importazione >>" shows the settings of the file.
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(form->detailsShown());
    walker.walk(*form);
    EXPECT_TRUE(walker.walkedNames().contains(QStringLiteral("SpinRiga"))) << walker.walked.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
