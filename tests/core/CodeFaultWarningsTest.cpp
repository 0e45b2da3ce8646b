// Qt's warnings that only a fault in the code gives fail the test that meets
// them, whichever path led there; other warnings do not.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

TEST(CodeFaultWarnings, FailTheTestThatMeetsThem)
{
    // A message with fewer places than its figures.
    EXPECT_NONFATAL_FAILURE(static_cast<void>(QStringLiteral("Nulle: %1, orfane: %1.").arg(1).arg(2)),
                            "QString::arg: Argument missing");
    EXPECT_NONFATAL_FAILURE(qWarning("QObject::connect: No such signal QObject::nessuno()"), "QObject::connect");
    qWarning("Il file non esiste."); // a warning of the data, not of the code
}
