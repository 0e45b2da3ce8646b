/*
 * Tests TRAWPrinter's job cycle with PrinterName set to a plain file path, so the bytes of each
 * job can be read back. Each test walks BeginDoc, writes and EndDoc, Abort or destruction,
 * checking state() and the exact file contents after each step.
 */
#include "platform/RawPrinter.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using platform::TRAWPrinter;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare the same.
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
    // WriteBuffer reports the bytes written, and it is 0 while no page is started.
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
    // Each WriteLn ends with LF then CR, so the empty WriteLn yields just that pair, and each
    // non-ASCII character is expected as a single byte.
    EXPECT_EQ(contents(dir.file("lpt.prn")), QByteArray("\x0f\n\rPer\xf2 1.234,50 \x80\n\r\f"));

    // A second job to the same file replaces it whole.
    ASSERT_TRUE(printer.BeginDoc());
    printer.WriteLn("2");
    ASSERT_TRUE(printer.EndDoc());
    // Only the second job remains, so BeginDoc truncates the file rather than appending.
    EXPECT_EQ(contents(dir.file("lpt.prn")), QByteArray("2\n\r"));
}

TEST(RawPrinterTest, APrinterThatCannotBeOpenedIsReported)
{
    TRAWPrinter printer;
    printer.PrinterName = "/cartella/che/non/esiste/lpt";
    EXPECT_FALSE(printer.BeginDoc());
    EXPECT_FALSE(printer.lastError().isEmpty());
    EXPECT_EQ(printer.WriteBuffer("x", 1), 0);
    // EndDoc after a failed BeginDoc still succeeds and leaves the printer Closed.
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_EQ(printer.state(), TRAWPrinter::Closed);

    TRAWPrinter closed;
    EXPECT_TRUE(closed.EndDoc()); // nothing to undo
    EXPECT_TRUE(closed.Abort());
}

TEST(RawPrinterTest, AbortDropsTheJob)
{
    testsupport::TempDir dir;
    const QString file = dir.file("lpt.prn");
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("lavoro precedente");
    }
    {
        TRAWPrinter printer;
        printer.PrinterName = file;
        ASSERT_TRUE(printer.BeginDoc());
        EXPECT_TRUE(printer.WriteLn("a"));
        EXPECT_TRUE(printer.Abort());
        EXPECT_EQ(printer.state(), TRAWPrinter::Closed);
        // Nothing of the aborted job reaches the file.
        EXPECT_EQ(contents(file), QByteArray("lavoro precedente"));
        // This job is still open when printer leaves scope; the checks after the block show
        // destruction discards it as Abort does.
        ASSERT_TRUE(printer.BeginDoc()); // destroyed while open: aborted, no crash
        EXPECT_TRUE(printer.WriteLn("b"));
    }
    EXPECT_EQ(contents(file), QByteArray("lavoro precedente"));
    // Nothing is left beside it either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lpt.prn"});
}
