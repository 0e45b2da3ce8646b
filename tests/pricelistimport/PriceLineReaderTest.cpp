/*
 * Tests reading METEL price lines into articles and reading data files into lines.
 * PriceLineReader, built from the template's field definitions, fills an Article from a line made
 * by metelLine and maps the state code. It refuses with a reason any line it cannot read, and
 * check gives the same verdict without filling an article. DataFileReader splits a file into
 * lines, keeping its byte position and line count.
 */
#include "ImportFixture.h"
#include "pricelistimport/PriceLineReader.h"

#include <gtest/gtest.h>

using namespace pricelistimport;
using namespace pltest;

namespace {

// siglaPlusDescription puts the sigla in front of the description, as the second read in the first
// test shows.
PriceLineReader metelReader(bool siglaPlusDescription = false)
{
    PriceLineReader::Options o;
    o.siglaPlusDescription = siglaPlusDescription;
    return PriceLineReader(metelFields(), o);
}

} // namespace

TEST(PriceLineReader, BuildsTheArticleOfAMetelLine)
{
    MetelArticle m;
    m.code = QStringLiteral("12-34/A");
    m.description = QStringLiteral("Presa 10A");
    m.trade = 6000;
    m.list = 10000;
    m.multiplier = 10;
    m.minimum = 5;
    Article a;
    QString reason;
    // Prices carry two implied decimals, so trade 6000 reads as 60.00 and list 10000 as 100.00,
    // giving a discount of (100 - 60) / 100 * 100 = 40. The code gets the sigla in front, and
    // codfss also drops the dash and slash, giving ABC1234A.
    ASSERT_EQ(metelReader().read(metelLine(m), a, &reason), PriceLineReader::Result::Article) << reason.toStdString();
    EXPECT_EQ(a.codice.trimmed(), "ABC12-34/A");
    EXPECT_EQ(a.codfss, "ABC1234A");
    EXPECT_EQ(a.codice2.trimmed(), "Presa 10A");
    EXPECT_EQ(a.sigf, "ABC");
    EXPECT_EQ(a.categoria, "ABC");
    EXPECT_EQ(a.barcode, "8001234567890");
    EXPECT_DOUBLE_EQ(a.prezzol, 100.0);
    EXPECT_DOUBLE_EQ(a.prezzo, 60.0);
    EXPECT_DOUBLE_EQ(a.sconto1, 40.0);
    EXPECT_EQ(a.npezzi, 10);
    EXPECT_DOUBLE_EQ(a.confmin, 5.0);
    EXPECT_EQ(a.valuta, "EUR");
    EXPECT_EQ(a.um.trimmed(), "PZ");
    EXPECT_EQ(a.famiglia.trimmed(), "FAM1");
    EXPECT_EQ(a.stato, 2);

    ASSERT_EQ(metelReader(true).read(metelLine(m), a), PriceLineReader::Result::Article);
    EXPECT_EQ(a.codice2.trimmed(), "ABCPresa 10A");
}

TEST(PriceLineReader, MapsTheProductStateAndAZeroListPrice)
{
    const struct {
        QChar state;
        int stato;
    } states[] = {{'1', 2}, {'3', 1}, {'6', 3}, {'2', 0}, {'X', 0}, {' ', 0}};
    for (const auto &c : states) {
        MetelArticle m;
        m.state = c.state;
        Article a;
        ASSERT_EQ(metelReader().read(metelLine(m), a), PriceLineReader::Result::Article);
        EXPECT_EQ(a.stato, c.stato) << QString(c.state).toStdString();
    }
    MetelArticle m;
    m.list = 0;
    Article a;
    ASSERT_EQ(metelReader().read(metelLine(m), a), PriceLineReader::Result::Article);
    // With no list price the discount reads 0.
    EXPECT_EQ(a.sconto1, 0.0);
}

TEST(PriceLineReader, RefusesLinesItCannotReadWithAReason)
{
    const QString good = metelLine(MetelArticle{});
    struct Case {
        QString line;
        const char *reasonPart;
    } cases[] = {
        {good.left(100), "troppo corta"},                                      // cut inside the prices
        {QString(good).replace(92, 11, QStringLiteral("0000000ab00")), "PRZGROS"}, // letters in a price
        {QString(good).replace(103, 11, QStringLiteral("-0000010000")), "PRZPUB"}, // a sign
        {QString(good).replace(114, 6, QStringLiteral("040000")), "MOLTPRZ"},      // too large for NPEZZI
        {QString(good).replace(0, 19, QString(19, QLatin1Char(' '))), "codice vuoto"},
    };
    for (const Case &c : cases) {
        QString reason;
        EXPECT_EQ(metelReader().check(c.line, &reason), PriceLineReader::Result::Bad) << c.reasonPart;
        EXPECT_TRUE(reason.contains(QLatin1String(c.reasonPart))) << reason.toStdString();
    }
    // Blank lines and a final end-of-file mark are nothing to report.
    EXPECT_EQ(metelReader().check(QString()), PriceLineReader::Result::Blank);
    EXPECT_EQ(metelReader().check(QStringLiteral("   \t")), PriceLineReader::Result::Blank);
    EXPECT_EQ(metelReader().check(QString(QChar(0x1A))), PriceLineReader::Result::Blank);
    // A line whose trailing blanks were cut is still whole.
    EXPECT_EQ(metelReader().check(good.left(130)), PriceLineReader::Result::Article);
}

TEST(PriceLineReader, ChecksDatesOnlyOfFieldsItReads)
{
    QList<FieldDefinition> fields = metelFields();
    for (FieldDefinition &f : fields)
        if (f.name == QLatin1String("FAMSCO")) {
            // Columns 129 to 136 hold the date of the metelLine layout, 20240115, here read as
            // type D with the month first.
            f.from = 129;
            f.to = 136;
            f.type = QStringLiteral("D");
        }
    const PriceLineReader reader(fields, {});
    QString line = metelLine(MetelArticle{});
    Article a;
    ASSERT_EQ(reader.read(line, a), PriceLineReader::Result::Article);
    EXPECT_EQ(a.famiglia, "01/15/2024");
    // Index 128 is column 129, so the month becomes 13 and the date can no longer be read.
    line.replace(128, 8, QStringLiteral("20241315"));
    QString reason;
    EXPECT_EQ(reader.check(line, &reason), PriceLineReader::Result::Bad);
    EXPECT_TRUE(reason.contains(QLatin1String("data non valida"))) << reason.toStdString();
    // The template's own date field is read by nothing, so it is not checked.
    EXPECT_EQ(metelReader().check(line), PriceLineReader::Result::Article);
}

TEST(DataFileReader, SplitsLinesAndDecodesWindows1252)
{
    testsupport::TempDir dir;
    const QString path = dir.file("l.txt");
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},                   // the last line without a line end
        {"a\n\n", {"a", ""}},
        {"", {}},
        {"caff\xe8 \x80\n", {QStringLiteral("caffè €")}},
    };
    for (const auto &c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        DataFileReader r;
        ASSERT_TRUE(r.open(path));
        QStringList got;
        QString line;
        while (r.next(line))
            got << line;
        EXPECT_EQ(got, c.lines) << c.bytes.toStdString();
        EXPECT_EQ(r.position(), c.bytes.size());
    }
}

TEST(DataFileReader, ReadsLinesAcrossBlocks)
{
    testsupport::TempDir dir;
    const QString path = dir.file("big.txt");
    QStringList lines;
    // Twenty thousand lines whose lengths vary with i % 97 make the line ends fall at many places
    // within the reader's blocks.
    for (int i = 0; i < 20000; ++i)
        lines << QStringLiteral("riga %1 ").arg(i) + QString(i % 97, QLatin1Char('x'));
    writeLines(path, lines);
    DataFileReader r;
    ASSERT_TRUE(r.open(path));
    QString line;
    int n = 0;
    while (r.next(line)) {
        ASSERT_EQ(line, lines[n]);
        ++n;
    }
    EXPECT_EQ(n, lines.size());
    // lineNumber counts the lines handed out, equal to the number read once next returns false.
    EXPECT_EQ(r.lineNumber(), lines.size());
}
