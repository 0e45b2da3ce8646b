/*
 * Tests the RTF reader and writer against QTextDocument. A written document must read back with
 * the same paragraphs and character runs, and RTF in the style other programs produce must read to
 * the expected plain text. Table rows must become tab-separated paragraphs whose cells line up
 * with their columns, and non-RTF or broken input must be refused or read without running past the
 * data. paragraphs and runOf reduce each block to its text, alignment, indents, bullet and a short
 * string per run, so expectSame can compare two documents field by field.
 */
#include "reports/RtfReader.h"
#include "reports/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using reports::RtfReader;
using reports::WriteRtf;

namespace {

// A paragraph as a test sees it: its text, alignment, indents and bullet,
// and the runs' formats in a short form ("b" bold, "i" italic, "u"
// underline, size, family, colour).
struct Paragraph {
    QString text;
    Qt::Alignment align = Qt::AlignLeft;
    // first is the first-line indent, and left and right are the block margins, taken straight
    // from QTextBlockFormat.
    double first = 0, left = 0, right = 0;
    bool bullet = false;
    QStringList runs;
};

// Builds a string of the form "text:flags size family colour" for one fragment, for example
// "x:biu15 Courier #0000ff". A run with no family of its own gets the document default, so an
// inherited font and an explicit one compare equal.
QString runOf(const QTextFragment &f, const QString &defaultFamily)
{
    const QTextCharFormat c = f.charFormat();
    QString s = f.text() + u':';
    if (c.fontWeight() >= QFont::Bold)
        s += u'b';
    if (c.fontItalic())
        s += u'i';
    if (c.fontUnderline())
        s += u'u';
    // A point size of 14.5 prints as "14.5" and 15 as "15", so sizes must match exactly.
    s += QString::number(c.fontPointSize());
    const QStringList families = c.fontFamilies().toStringList();
    s += u' ' + (families.isEmpty() ? defaultFamily : families.first());
    // The colour is added only when the format sets one, so an unset colour and explicit black
    // give different strings.
    if (c.hasProperty(QTextFormat::ForegroundBrush))
        s += u' ' + c.foreground().color().name();
    return s;
}

QList<Paragraph> paragraphs(const QTextDocument &doc)
{
    QList<Paragraph> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        Paragraph p;
        p.text = b.text();
        // Only the horizontal part of the alignment is kept, so vertical flags never affect
        // comparisons.
        p.align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        p.first = b.blockFormat().textIndent();
        p.left = b.blockFormat().leftMargin();
        p.right = b.blockFormat().rightMargin();
        // A block counts as a bullet whenever it belongs to any QTextList.
        p.bullet = b.textList() != nullptr;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            p.runs << runOf(it.fragment(), doc.defaultFont().family());
        out << p;
    }
    return out;
}

// Reads RTF into a fresh document, showing the reader's error text if reading fails, and reduces
// the result to paragraphs.
QList<Paragraph> read(const QByteArray &rtf)
{
    QTextDocument doc;
    RtfReader reader;
    EXPECT_TRUE(reader.read(rtf, doc)) << reader.error().toStdString();
    return paragraphs(doc);
}

void expectSame(const QList<Paragraph> &a, const QList<Paragraph> &b)
{
    // ASSERT stops the test before b is indexed past its end when the counts differ.
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].align, b[i].align);
        EXPECT_DOUBLE_EQ(a[i].first, b[i].first);
        EXPECT_DOUBLE_EQ(a[i].left, b[i].left);
        EXPECT_DOUBLE_EQ(a[i].right, b[i].right);
        EXPECT_EQ(a[i].bullet, b[i].bullet);
        EXPECT_EQ(a[i].runs, b[i].runs);
    }
}

} // namespace

TEST(RtfDocumentTest, WrittenDocumentsReadBackTheSame)
{
    QTextDocument doc;
    // Both documents get this default font, so runs without a family resolve to Sans on either
    // side.
    QFont base(QStringLiteral("Sans"));
    base.setPointSize(10);
    doc.setDefaultFont(base);
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontPointSize(10);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat fancy;
    fancy.setFontFamilies({QStringLiteral("Serif")});
    fancy.setFontPointSize(14.5);
    fancy.setFontItalic(true);
    fancy.setFontUnderline(true);
    fancy.setForeground(QColor(200, 0, 30));

    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    // Braces, a backslash and characters outside ASCII in the title all have to be escaped by the
    // writer.
    c.insertText(QStringLiteral("Titolo {1} \\ Ø €"), bold);
    QTextBlockFormat indented;
    indented.setAlignment(Qt::AlignRight);
    indented.setLeftMargin(30);
    // A negative text indent gives a hanging first line: it starts 12 to the left of the 30
    // margin.
    indented.setTextIndent(-12);
    indented.setRightMargin(24);
    c.insertBlock(indented);
    c.insertText(QStringLiteral("riga con "), plain);
    c.insertText(QStringLiteral("stile"), fancy);
    // A tab and a line separator inside one paragraph must survive without starting a new block.
    c.insertText(QStringLiteral("\ta capo") + QChar(QChar::LineSeparator) + QStringLiteral("qui"), plain);
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("voce uno"), plain);
    // createList puts "voce uno" into a disc list, and the next block joins that list. The block
    // for "fine" is inserted with an empty format and so stays outside it.
    c.createList(QTextListFormat::ListDisc);
    c.insertBlock();
    c.insertText(QStringLiteral("voce due"), plain);
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("fine"), plain);

    const QByteArray rtf = WriteRtf(doc);
    // Every byte of the output must be 7-bit ASCII.
    for (char ch : rtf)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
    const QList<Paragraph> back = read(rtf);
    expectSame(back, paragraphs(doc));
    // And once more: what was read writes the same RTF.
    QTextDocument again;
    // Reading the output and writing it again must reproduce identical RTF. The default font is
    // set to match the original before that second write.
    RtfReader().read(rtf, again);
    again.setDefaultFont(base);
    EXPECT_EQ(WriteRtf(again).toStdString(), rtf.toStdString());
}

TEST(RtfDocumentTest, ReadsWhatOtherProgramsWrite)
{
    struct Case {
        const char *name;
        QByteArray rtf;
        QString text;
    };
    const QList<Case> cases{
        {"font table, colours, unicode with fallback",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman{\\*\\panose 0}Times;}}"
         "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Writer}\\viewkind4\\uc1\\pard\\f0\\fs20 Citt\\'e0 "
         "\\u8364\\'80 e \\u937?\\par}",
         QStringLiteral("Città € e Ω")},
        {"hidden destinations",
         "{\\rtf1{\\info{\\title Nascosto}}{\\stylesheet{\\s0 Normal;}}{\\header intestazione}"
         "{\\*\\unknowndest segreto}{\\pict 0123abcd}visibile{\\footnote nota}}",
         QStringLiteral("visibile")},
        {"fields show their result",
         "{\\rtf1 vai a {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt il sito}}.}",
         QStringLiteral("vai a il sito.")},
        {"symbols",
         "{\\rtf1 a\\tab b\\line c\\~d\\emdash e\\{\\}\\\\\\lquote x\\rquote\\par seconda}",
         // (plain text shows the line break and the fixed blank as "\n" and " ")
         QStringLiteral("a\tb\nc d\u2014e{}\\\u2018x\u2019\nseconda")},
        {"table cells become tabs",
         "{\\rtf1\\trowd\\cellx1000\\cellx2000\\pard\\intbl uno\\cell due\\cell\\row dopo}",
         QStringLiteral("uno\tdue\t\ndopo")},
        {"\\uc0 skips nothing, \\uc2 skips two",
         "{\\rtf1{\\uc0\\u252}{\\uc2\\u246 xxy}}", QStringLiteral("üöy")},
        {"cut short", "{\\rtf1 testo {\\b grassetto", QStringLiteral("testo grassetto")},
        {"text after the document is ignored", "{\\rtf1 dentro}fuori", QStringLiteral("dentro")},
    };
    // Each case reads into a new document and reader, so no font table or error carries over from
    // one case to the next.
    for (const Case &c : cases) {
        QTextDocument doc;
        RtfReader reader;
        ASSERT_TRUE(reader.read(c.rtf, doc)) << c.name;
        EXPECT_EQ(doc.toPlainText(), c.text) << c.name;
    }
    // Indents in twips are divided by 15: -200 gives -13.33, 400 gives 26.67 and 300 gives 20. \fs
    // counts half-points, so 30 is size 15. The \listtext group holds the bullet another program
    // prints; it is dropped, leaving only "punto", and the block is marked as a list item.
    const QList<Paragraph> p = read("{\\rtf1{\\fonttbl{\\f1 Courier;}}{\\colortbl;\\red0\\green0\\blue255;}"
                                    "\\pard\\qj\\fi-200\\li400\\ri300 {\\f1\\fs30\\b\\i\\ul\\cf1 x}\\par "
                                    "\\pard\\ls1 {\\listtext\\'95\\tab}punto\\par}");
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].align, Qt::AlignJustify);
    EXPECT_DOUBLE_EQ(p[0].first, -200 / 15.0);
    EXPECT_DOUBLE_EQ(p[0].left, 400 / 15.0);
    EXPECT_DOUBLE_EQ(p[0].right, 20);
    EXPECT_EQ(p[0].runs, QStringList{QStringLiteral("x:biu15 Courier #0000ff")});
    EXPECT_TRUE(p[1].bullet);
    EXPECT_EQ(p[1].text, QStringLiteral("punto"));
}

// A table row reads as one paragraph, its cells separated by tabs: each cell
// must start in its own column whichever cells are empty, the right-aligned
// last column ending at its right edge, and saving keeps the columns.
TEST(RtfDocumentTest, TableCellsKeepTheirColumns)
{
    const QList<QStringList> rows{
        {"Codice", "Descrizione", "UM", "Importo"}, // a full row
        {"", "Raccordo", "PZ", "10,00"},            // first cell empty
        {"MO", "", "OR", "62,50"},                  // one in the middle
        {"A", "B", "C", ""},                        // the last one
        {"", "", "X", ""},                          // several
        {"", "", "", ""},                           // all of them
    };
    // Columns end at 1500, 3000, 4500 and 6000 twips (100 pixels each), with
    // 60 twips inside each side; the last one is right-aligned.
    QByteArray rtf("{\\rtf1\\deff0{\\fonttbl{\\f0 Sans;}}\\fs16\n");
    for (const QStringList &row : rows) {
        // \trgaph60 is the space inside each side of a cell, and each \cellx gives one column's
        // right edge.
        rtf += "\\trowd\\trgaph60\\trleft0\\cellx1500\\cellx3000\\cellx4500\\cellx6000\n\\pard\\intbl ";
        for (qsizetype col = 0; col < row.size(); ++col)
            rtf += (col == 3 ? "\\qr " : "") + row[col].toLatin1() + "\\cell ";
        rtf += "\\row\n";
    }
    rtf += "\\pard dopo\\par}";

    QTextDocument doc;
    ASSERT_TRUE(RtfReader().read(rtf, doc));
    // A fixed width lets the layout place the tabs at known x positions. At 800 the four 100-pixel
    // columns fit on one line.
    doc.setTextWidth(800);
    QTextBlock block = doc.begin();
    for (qsizetype r = 0; r < rows.size(); ++r, block = block.next()) {
        SCOPED_TRACE(r);
        ASSERT_TRUE(block.isValid());
        // The row block itself stays left-aligned, so the last cell's right alignment has to be
        // produced inside the line.
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        const QStringList cells = block.text().split(u'\t');
        ASSERT_EQ(cells.size(), 5); // four cells, each ended by its tab
        // Asking for the bounding rect makes the document lay the block out, so its QTextLayout
        // has lines to query.
        doc.documentLayout()->blockBoundingRect(block);
        const QTextLine line = block.layout()->lineAt(0);
        // at is the character position where the current cell starts. Each cell adds its length
        // plus one for the tab that ends it.
        int at = 0;
        for (qsizetype col = 0; col < 4; ++col) {
            SCOPED_TRACE(col);
            EXPECT_EQ(cells[col], rows[r][col]);
            if (col < 3) // left-aligned: the text starts at the column's left edge
                EXPECT_NEAR(line.cursorToX(at), col * 100.0, 0.5);
            else // right-aligned: it ends at the right edge, less both sides' space
                EXPECT_NEAR(line.cursorToX(at + int(cells[col].size())), 400.0 - 8, 0.5);
            at += int(cells[col].size()) + 1;
        }
    }
    // After the six rows, block is left on the paragraph that follows the table.
    EXPECT_EQ(block.text(), QStringLiteral("dopo"));

    // Saved and read again, the rows keep their tab stops.
    QTextDocument again;
    ASSERT_TRUE(RtfReader().read(WriteRtf(doc), again));
    // Walks both documents in step. The ASSERT on b stops the walk if the reread document has
    // fewer blocks.
    for (QTextBlock a = doc.begin(), b = again.begin(); a.isValid(); a = a.next(), b = b.next()) {
        ASSERT_TRUE(b.isValid());
        EXPECT_EQ(b.text(), a.text());
        // The tab stops carry the column positions, so writing and reading again must keep them
        // unchanged.
        EXPECT_EQ(b.blockFormat().tabPositions(), a.blockFormat().tabPositions()) << a.text().toStdString();
    }
}

TEST(RtfDocumentTest, AnythingElseIsRefusedOrReadSafely)
{
    QTextDocument doc;
    RtfReader reader;
    // Input without the RTF header is refused, and the error text explains why.
    EXPECT_FALSE(reader.read("plain text", doc));
    EXPECT_EQ(reader.error(), QStringLiteral("Il file non è in formato RTF."));
    // Broken input reads without running past the data.
    for (const QByteArray &bad :
         {QByteArray("{\\rtf"), QByteArray("{\\rtf1\\"), QByteArray("{\\rtf1\\'"), QByteArray("{\\rtf1\\'4"),
          QByteArray("{\\rtf1\\u"), QByteArray("{\\rtf1\\u-99999999999999999999 x}"),
          QByteArray("{\\rtf1\\fs999999999999 x}"), QByteArray(QByteArray("{\\rtf1 ") + QByteArray(5000, '{') + "x"),
          QByteArray("{\\rtf1 }}}}}} x"), QByteArray("{\\rtf1{\\colortbl\\red999;;}{\\fonttbl\\f1")}) {
        EXPECT_TRUE(reader.read(bad, doc)) << bad.left(40).toStdString();
    }
}
