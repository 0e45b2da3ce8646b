// Every number field of the price-list import window, walked with one table
// of typed texts.

#include "NumberFieldsWindows.h"

namespace {

TEST_F(ImportNumberFields, TheImportWindowReadsEveryTypedNumberAlike)
{
    walker.readMessagesFrom(ui);
    walkTheImportWindow();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
