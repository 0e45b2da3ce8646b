#include "platform/RawPrinter.h"

#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

using platform::TRAWPrinter;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(RawPrinterTest, AJobClimbsAndComesDownOneStepAtATime)
{
    testsupport::TempDir dir;
    TRAWPrinter printer;
    printer.PrinterName = dir.file("lpt.prn");
    printer.DocumentTitle = "Stampa documento";
    EXPECT_EQ(printer.WriteBuffer("x", 1), 0); // nothing before the page starts
    EXPECT_TRUE(printer.BeginDoc());
    EXPECT_TRUE(printer.BeginDoc()); // a second call starts nothing new
    EXPECT_EQ(printer.state(), TRAWPrinter::PageStarted);
    EXPECT_TRUE(printer.Write(QString(QChar(15))));
    EXPECT_TRUE(printer.WriteLn(""));
    EXPECT_TRUE(printer.WriteLn("Però 1.234,50 €"));
    EXPECT_TRUE(printer.Write("\f"));
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_EQ(printer.state(), TRAWPrinter::Closed);
    EXPECT_EQ(contents(dir.file("lpt.prn")), QByteArray("\x0f\n\rPer\xf2 1.234,50 \x80\n\r\f"));

    // A second job is appended, as a printer receives jobs one after another.
    ASSERT_TRUE(printer.BeginDoc());
    printer.WriteLn("2");
    ASSERT_TRUE(printer.EndDoc());
    EXPECT_TRUE(contents(dir.file("lpt.prn")).endsWith("\f2\n\r"));
}

TEST(RawPrinterTest, APrinterThatCannotBeOpenedIsReported)
{
    TRAWPrinter printer;
    printer.PrinterName = "/cartella/che/non/esiste/lpt";
    EXPECT_FALSE(printer.BeginDoc());
    EXPECT_FALSE(printer.lastError().isEmpty());
    EXPECT_EQ(printer.WriteBuffer("x", 1), 0);
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_EQ(printer.state(), TRAWPrinter::Closed);

    TRAWPrinter closed;
    EXPECT_TRUE(closed.EndDoc()); // nothing to undo
    EXPECT_TRUE(closed.Abort());
}

TEST(RawPrinterTest, AbortDropsTheJob)
{
    testsupport::TempDir dir;
    {
        TRAWPrinter printer;
        printer.PrinterName = dir.file("lpt.prn");
        ASSERT_TRUE(printer.BeginDoc());
        printer.WriteLn("a");
        EXPECT_TRUE(printer.Abort());
        EXPECT_EQ(printer.state(), TRAWPrinter::Closed);
        ASSERT_TRUE(printer.BeginDoc()); // destroyed while open: aborted, no crash
    }
    SUCCEED();
}
