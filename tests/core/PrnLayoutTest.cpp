/*
 * Checks the line-printer layouts: reading one from INI text or a file, cutting numbers to a
 * width, rendering a header record and its lines into fixed-size pages of text, and writing those
 * pages raw to a device file. PrnFixture gives each test a temporary data folder with a one-record
 * header table and a lines table, whose fields are the ones the layouts name. layout() parses INI
 * text held in memory. The render tests set a page size and item positions, then compare whole
 * output lines, counting columns from 1. When NewPage is set, a "\f" line follows each page.
 */
#include "core/PrnLayout.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "platform/IniFile.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>
#include "tests/support/QtPrinters.h"

using core::PrnLayout;
using engine::FieldType;

namespace {

// A data folder in a temporary directory, plus two in-memory tables on its database. The header
// table gets one record per test and the lines table gets as many as addLines asks for.
struct PrnFixture {
    testsupport::TempDir dir;
    engine::Database db{schema::catalogue()};
    engine::MemTable header{db};
    engine::MemTable lines{db};

    PrnFixture()
    {
        // The folder is created and opened before the tables are defined. Each table's fields are
        // declared in the order that appendRecord's values follow below.
        engine::Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
        header.addFieldDef("RAGSOC", FieldType::Char, 40);
        header.addFieldDef("IMPONIBILE", FieldType::Float, 0, 2);
        header.addFieldDef("IVA", FieldType::Float, 0, 2);
        header.createTable();
        header.open();
        lines.addFieldDef("CODART", FieldType::Char, 20);
        lines.addFieldDef("QTA", FieldType::Float);
        lines.addFieldDef("PREZZO", FieldType::Float, 0, 2);
        lines.createTable();
        lines.open();
    }

    // Values go in field order RAGSOC, IMPONIBILE, IVA. The VAT defaults to 0, so a layout item on
    // IVA still has a value to print.
    void setHeader(const QString &name, double taxable, double vat = 0)
    {
        header.appendRecord({name, taxable, vat});
    }
    void addLines(int count)
    {
        for (int i = 1; i <= count; ++i)
            lines.appendRecord({QString("ART%1").arg(i), double(i), 1.5 * i});
    }
};

// Parses the layout from INI text with no file on disk, the way readFile does for a file's
// contents.
PrnLayout layout(const QByteArray &text)
{
    return PrnLayout::read(platform::IniFile::fromData(text));
}

} // namespace

// Each case gives the text of a value, the width and the decimals. The result uses '.' for
// thousands and ',' for decimals and drops extra decimals without rounding, so "2,345" at one
// decimal gives "2,3" and "2,5" at none gives "2". A value too long for its width keeps only its
// first width-1 characters: at width 6, "1.234.567" becomes "1.234".
TEST(PrnLayoutTest, NumbersInTheLocaleCutNeverRounded)
{
    struct Case {
        QString value;
        int width, decimals;
        QString expected;
    };
    const Case cases[] = {
        {"-1234,5", 10, 2, "-1.234,50"},
        {"-123", 10, 2, "-123,00"},
        {"-123", 10, 0, "-123"},
        {"2,345", 10, 1, "2,3"},
        {"2,5", 10, 0, "2"},
        {"1234567,891", 14, 2, "1.234.567,89"},
        {"1234567", 6, 0, "1.234"}, // too long: its first width-1 characters
        {"0", 8, 2, "0,00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(core::PrnNumberText(c.value, c.width, c.decimals), c.expected)
            << c.value.toStdString() << " " << c.width << "," << c.decimals;
}

// PageSize 24 with a 2-line header, a 3-line footer and no top margin leaves 24 - 2 - 3 = 19
// detail lines. The 45 lines therefore fill pages of 19, 19 and 7. Header items sit on rows 1-2,
// details start on row 3, and the footer is on rows 1-3 of its own block.
TEST(PrnLayoutTest, PagesItemsAndConstantsLandWhereTheLayoutSays)
{
    PrnFixture f;
    f.setHeader("Rossi & figli – Però", 12345.5);
    f.addLines(45);
    const PrnLayout l = layout("[Options]\r\nPageSize=24\r\nHeaderLine=2\r\nFooterLine=3\r\nMarginTop=0\r\n"
                               "NewPage=12\r\nPrintStyle=15\r\n"
                               "[Header]\r\nRAGSOC=1,1,C,20\r\n_COSTANTE1=2,70,Pag. NUMPAGES,12\r\n"
                               "_COSTANTE2=2,100,NUMPAGES,3,0,R\r\n_COSTANTE3=2,104,%di,3\r\n"
                               "_COSTANTE4=2,108,TOTALPAGES,3,0,R\r\n_COSTANTE5=1,30,,1\r\n"
                               "[Detail]\r\nQTA=1,10,N,6,0,R\r\nCODART=1,1,C,8\r\nPREZZO=1,17,N,8,2,R,Y,N\r\n"
                               "[Footer]\r\nIMPONIBILE=3,60,N,12,2,R,N,N\r\n");
    EXPECT_EQ(l.detailLines(), 19);
    EXPECT_EQ(l.printStyle, QChar(15));
    const QStringList out = core::RenderPrnLayout(l, f.header, f.lines);

    // 45 lines at 19 a page: 3 pages of 24 lines each, plus the form feed line.
    ASSERT_EQ(out.size(), 3 * 25);
    // RAGSOC fills columns 1-20 exactly, since the name is 20 characters. The one-character
    // constant at column 30 ends the line, and trailing blanks are not kept.
    EXPECT_EQ(out[0], "Rossi & figli – Però         C");
    // Constants are printed in upper case and cut to their width: "Pag. NUMPAGES" at width 12
    // becomes "PAG. NUMPAGE" in columns 70-81, with the word left as text. A constant that is
    // exactly NUMPAGES or TOTALPAGES becomes the page number or page count, right-aligned in 3
    // columns at 100 and 108. "%di" shows as "DI" at 104.
    EXPECT_EQ(out[1], QString(69, ' ') + "PAG. NUMPAGE" + QString(18, ' ') + "  1 DI    3");
    // CODART takes columns 1-8, QTA is right-aligned in 10-15 and PREZZO in 17-24, so the
    // quantity's "1" lands in column 15 and "1,50" ends in column 24.
    EXPECT_EQ(out[2], "ART1          1     1,50"); // items side by side whatever their order
    EXPECT_EQ(out[20], "ART19        19    28,50");
    // The footer's taxable prints on the last page only, in columns 60-71 of row 3.
    EXPECT_EQ(out[23], "");
    EXPECT_EQ(out[24], "\f");
    // The second page starts at index 25. Its header row 2 carries page number 2 in the same
    // columns as on the first page.
    EXPECT_EQ(out[25 + 1].mid(99), "  2 DI    3");
    // Last page: 7 lines, then 12 empty ones, then the footer.
    EXPECT_EQ(out[50 + 2 + 6], "ART45        45    67,50");
    EXPECT_EQ(out[50 + 2 + 7], "");
    // IMPONIBILE is right-aligned in columns 60-71 with thousands marks: 12345.5 becomes "
    // 12.345,50", twelve characters after 59 blanks.
    EXPECT_EQ(out[50 + 23], QString(59, ' ') + "   12.345,50");
    EXPECT_EQ(out[74], "\f");
}

// PageSize 5 with MarginTop 1 makes room for one margin line, one header line, two detail lines
// and one footer line. No NewPage is set, so no "\f" line is added and the output is exactly 5
// lines.
TEST(PrnLayoutTest, ZerosMarginsAndEmptyDocuments)
{
    PrnFixture f;
    f.setHeader("X", 0);
    const PrnLayout l = layout("[Options]\r\nPageSize=5\r\nMarginLeft=5\r\nMarginTop=1\r\n"
                               "[Header]\r\nRAGSOC=1,130,C,10\r\n"
                               "[Footer]\r\nIMPONIBILE=1,1,N,12,2,R,Y,N\r\nIVA=1,20,N,6,2,R,Y,Y\r\n");
    const QStringList out = core::RenderPrnLayout(l, f.header, f.lines);
    // No lines: one page, L = 2 empty detail lines.
    ASSERT_EQ(out.size(), 5);
    // The top margin is a blank line before the header.
    EXPECT_EQ(out[0], "");
    // MarginLeft 5 shifts column 130 to position 135, so the header line is 134 blanks and then
    // the value.
    EXPECT_EQ(out[1], QString(134, ' ') + "X"); // what falls past column 138 is lost
    // Both footer items have a zero value. IMPONIBILE, flagged Y,N, prints nothing, while IVA,
    // flagged Y,Y, prints "0,00" right-aligned in columns 20-25, shifted by the margin to 24
    // blanks and then "  0,00".
    EXPECT_EQ(out[4], QString(24, ' ') + "  0,00"); // taxable blanked, VAT printed
}

TEST(PrnLayoutTest, ALayoutWithoutRoomOrWithBadCodesIsRefused)
{
    PrnFixture f;
    f.setHeader("X", 0);
    // With PageSize 2 nothing is left for the detail lines, and the render throws PrnLayoutError.
    EXPECT_THROW(core::RenderPrnLayout(layout("[Options]\r\nPageSize=2\r\n"), f.header, f.lines),
                 core::PrnLayoutError);
    // A NewPage value that is not a list of numbers is refused while the layout is read, before
    // any render.
    EXPECT_THROW(layout("[Options]\r\nNewPage=12,x\r\n"), core::PrnLayoutError);
    // An item naming a field the header table lacks fails only at render time, with some
    // std::exception.
    EXPECT_THROW(core::RenderPrnLayout(layout("[Header]\r\nNONESISTE=1,1,C,5\r\n"), f.header, f.lines),
                 std::exception);
    // A missing layout reads as empty: pages of empty lines.
    const PrnLayout empty = PrnLayout::readFile(f.dir.file("manca.prn"));
    // The default page size is 66. With no items and no NewPage, the one page is 66 empty lines.
    EXPECT_EQ(empty.pageSize, 66);
    EXPECT_EQ(core::RenderPrnLayout(empty, f.header, f.lines).size(), 66);
}

TEST(PrnLayoutTest, EachCopyIsOneRawJobInWindows1252)
{
    PrnFixture f;
    f.setHeader("Però", 0);
    const PrnLayout l = layout("[Options]\r\nPageSize=3\r\nPrintStyle=15\r\nNewPage=12\r\n"
                               "[Header]\r\nRAGSOC=1,2,C,4\r\n");
    const QStringList out = core::RenderPrnLayout(l, f.header, f.lines);
    QString error;
    ASSERT_TRUE(core::PrintPrnLines(l, out, f.dir.file("lpt"), 2, &error)) << error.toStdString();
    QFile printed(f.dir.file("lpt"));
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    // One copy is the print-style character, then each of the three lines followed by "\n\r", with
    // "\f" as a line of its own. The accented letter of the name is written as a single
    // Windows-1252 byte. Two copies produce the job twice in the same file.
    const QByteArray one("\x0f Per\xf2\n\r\n\r\n\r\f\n\r");
    EXPECT_EQ(printed.readAll(), one + one);
    // A device path inside a missing folder makes the print return false and fills the error text.
    EXPECT_FALSE(core::PrintPrnLines(l, out, f.dir.file("manca/lpt"), 1, &error));
    EXPECT_FALSE(error.isEmpty());
}
