#include "SiteFixture.h"

#include "engine/Field.h"
#include "worksites/SitePrintouts.h"

#include <QFileInfo>

using worksites::SitePrintouts;

namespace {

// An unreadable file gives an empty array, which expectGolden treats as missing output.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Compares a document with its reference file; TARVELLO_REGENERATE rewrites
// the reference instead.
void expectGolden(const QString &output, const char *goldenName)
{
    const QString golden = QStringLiteral(WORKSITES_GOLDEN "/") + QLatin1String(goldenName);
    const QByteArray actual = readFile(output);
    ASSERT_FALSE(actual.isEmpty()) << output.toStdString();
    // With the variable set, the reference is overwritten and nothing is compared, so the test
    // passes whatever was printed.
    if (qEnvironmentVariableIsSet("TARVELLO_REGENERATE")) {
        QDir().mkpath(QStringLiteral(WORKSITES_GOLDEN));
        QFile f(golden);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual);
        return;
    }
    // Compared as std::string, so a mismatch prints both documents in full.
    EXPECT_EQ(actual.toStdString(), readFile(golden).toStdString()) << goldenName;
}

// One expected row of the merged printout; only amount is looked for in the RTF.
struct Line {
    QString code, description;
    double qta, price, amount;
};

} // namespace

class SitePrintoutsTest : public SiteFixture {
protected:
    // A new printer for each call, so every print starts from fresh printer state.
    SitePrintouts printouts() { return SitePrintouts(*dati, answers, opener, workstation, programFolder); }
    // The range covers all of 2024, so both CANT01 reports fall inside it. costs switches the
    // merged values from sale prices to costs.
    SitePrintouts::ReportOptions options(bool costs = false)
    {
        SitePrintouts::ReportOptions o;
        o.costs = costs;
        o.fromText = QStringLiteral("01/01/2024");
        o.toText = QStringLiteral("31/12/2024");
        return o;
    }
};

TEST_F(SitePrintoutsTest, DetailedPrintoutMatchesItsReference)
{
    loadReports(QStringLiteral("CANT01"));
    auto p = printouts();
    ASSERT_TRUE(p.printDetailed(*sites, *reportList, options()));
    // The output takes the template's base name between ~~ markers and is written to the
    // workstation folder, not the program folder.
    const QString out = workstation + QStringLiteral("/~~Template verbali collegati dettagliata~~.Rtf");
    EXPECT_EQ(p.lastOutput(), out);
    // The recording opener keeps each path it was asked to open; exactly one open is expected
    // here.
    EXPECT_EQ(opener.opened, QStringList{out});
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    expectGolden(out, "dettagliata.rtf");
}

TEST_F(SitePrintoutsTest, MergedPrintoutSubtractsWhatCameBack)
{
    loadReports(QStringLiteral("CANT01"));
    auto p = printouts();
    ASSERT_TRUE(p.printMerged(*sites, *reportList, options()));
    expectGolden(workstation + QStringLiteral("/~~Template verbali collegati accorpata~~.Rtf"), "accorpata.rtf");
}

TEST_F(SitePrintoutsTest, SearchPrintoutMatchesItsReference)
{
    auto p = printouts();
    SitePrintouts::SearchOptions o;
    o.from = QDate(2024, 3, 1);
    o.to = QDate(2024, 4, 30);
    ASSERT_TRUE(p.printSearch(o));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    expectGolden(workstation + QStringLiteral("/~~Template ricerca articoli~~.Rtf"), "ricerca.rtf");
}

TEST_F(SitePrintoutsTest, ReturnLinesAreNegatedInTheDetailedLines)
{
    // The return alone in the list.
    ASSERT_TRUE(dati->OpenSql(QStringLiteral("SELECT T.*, D.DESCRIZION, D.COMMESSE, D.DESCRIZION AS DOC FROM DOCT00 T, "
                                             "DOC00 D WHERE T.NUMERO=2 AND D.DOC=T.TIPODOC"),
                              reportList.get(), true));
    // The list holds only the return, so any line printed comes from header 2 alone.
    ASSERT_TRUE(sites->locate(QStringLiteral("CCOMMESSA"), {QStringLiteral("CANT01")}));
    auto p = printouts();
    ASSERT_TRUE(p.printDetailed(*sites, *reportList, options()));
    const QByteArray rtf = readFile(p.lastOutput());
    // 2 pieces at 10.00 brought back: QTA -2, PREZZO 10.00, PREZZOQTA -20.00.
    EXPECT_TRUE(rtf.contains("\\qr -2\\cell\\qr 10,00\\cell\\qr -20,00\\cell")) << rtf.toStdString();
}

// Tube by prices: 5 m sent less 2 back gives 3 m, and 50 - 20 = 30 divided by 3 gives 10. By
// costs: 30 - 12 = 18, or 6 a metre. Labour is 62.5 / 2.5 = 25 by price and 50 / 2.5 = 20 by cost.
TEST_F(SitePrintoutsTest, MergedLinesByPricesAndByCosts)
{
    loadReports(QStringLiteral("CANT01"));
    struct Case {
        bool costs;
        QList<Line> expected;
    };
    const QList<Case> cases{
        {false,
         {{QString(), QStringLiteral("Lavori eseguiti al piano terra"), 0, 0, 0},
          {QStringLiteral("F-ART1"), QStringLiteral("Tubo rame Ø 16 {al metro}"), 3, 10, 30},
          // 3 pieces sent, 3 back: nothing left, price 0.
          {QString(), QStringLiteral("Raccordo a T 1\\2\""), 0, 0, 0},
          {QStringLiteral("MO"), QStringLiteral("Manodopera specializzata"), 2.5, 25, 62.5}}},
        {true,
         {{QString(), QStringLiteral("Lavori eseguiti al piano terra"), 0, 0, 0},
          {QStringLiteral("F-ART1"), QStringLiteral("Tubo rame Ø 16 {al metro}"), 3, 6, 18},
          // No quantity left: the unit cost is the cost left.
          {QString(), QStringLiteral("Raccordo a T 1\\2\""), 0, 0, 0},
          {QStringLiteral("MO"), QStringLiteral("Manodopera specializzata"), 2.5, 20, 50}}},
    };
    for (const Case &c : cases) {
        auto p = printouts();
        SitePrintouts::ReportOptions o = options(c.costs);
        o.showCodes = false; // the merged printout keeps the codes all the same
        ASSERT_TRUE(p.printMerged(*sites, *reportList, o));
        const QByteArray rtf = readFile(p.lastOutput());
        for (const Line &l : c.expected) {
            // Written with two decimals and a decimal comma, as in 62,50.
            const QByteArray amount = QByteArray::number(l.amount, 'f', 2).replace('.', ',');
            // The amount must close a table row, which ties it to the last cell of a line rather
            // than to any number in the text.
            EXPECT_TRUE(rtf.contains(QByteArray("\\qr " + amount + "\\cell\\row"))) << "costs " << c.costs << " " << amount.data();
        }
        // F-ART1 is expected even though showCodes was turned off.
        EXPECT_TRUE(rtf.contains("F-ART1"));
    }
}

TEST_F(SitePrintoutsTest, DataCannotBreakTheDocument)
{
    loadReports(QStringLiteral("CANT01"));
    auto p = printouts();
    ASSERT_TRUE(p.printDetailed(*sites, *reportList, options()));
    const QByteArray rtf = readFile(p.lastOutput());
    EXPECT_TRUE(rtf.contains("Tubo rame \\u216\\'d8 16 \\{al metro\\}"));
    EXPECT_TRUE(rtf.contains("Raccordo a T 1\\\\2\""));
    EXPECT_TRUE(rtf.contains("BAGNO \\{PIANO\\} TERRA"));
    // The groups still balance: the document's group closes with its last brace.
    int depth = 0;
    qsizetype closedAt = -1;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
        } else if (rtf[i] == '{') {
            ++depth;
        } else if (rtf[i] == '}' && --depth == 0 && closedAt < 0) {
            closedAt = i;
        }
    }
    EXPECT_EQ(depth, 0);
    // The first return to depth zero has to be the last byte of the trimmed file, so no data
    // closed the document's group early.
    EXPECT_EQ(closedAt, rtf.trimmed().size() - 1);
    // Every byte has to be below 0x80, so letters beyond ASCII must have been written as escapes.
    for (char c : rtf)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST_F(SitePrintoutsTest, OptionsOfTheDetailedPrintout)
{
    loadReports(QStringLiteral("CANT01"));
    struct Case {
        bool includeReferences, showCodes;
        bool hasReference, hasCode;
    };
    // References on or off with codes shown, then codes hidden with references on; each option
    // controls only its own text.
    for (const Case &c : {Case{true, true, true, true}, Case{false, true, false, true}, Case{true, false, true, false}}) {
        auto p = printouts();
        SitePrintouts::ReportOptions o = options();
        o.includeReferences = c.includeReferences;
        o.showCodes = c.showCodes;
        ASSERT_TRUE(p.printDetailed(*sites, *reportList, o));
        const QByteArray rtf = readFile(p.lastOutput());
        EXPECT_EQ(rtf.contains("Buono di rientro N. 2 del 10/03/2024"), c.hasReference);
        EXPECT_EQ(rtf.contains("F-ART1"), c.hasCode);
    }
}

TEST_F(SitePrintoutsTest, OutputGoesToTheWorkstationFolderAndIsOpened)
{
    loadReports(QStringLiteral("CANT01"));
    auto p = printouts();
    ASSERT_TRUE(p.printMerged(*sites, *reportList, options()));
    EXPECT_TRUE(QFileInfo::exists(workstation + QStringLiteral("/~~Template verbali collegati accorpata~~.Rtf")));
    EXPECT_FALSE(QFileInfo::exists(programFolder + QStringLiteral("/~~Template verbali collegati accorpata~~.Rtf")));
    ASSERT_EQ(opener.opened.size(), 1);

    // No program for RTF: said, with the place of the document.
    opener.result = false;
    // A failed open returns false and raises one warning that names the workstation folder where
    // the file was left.
    EXPECT_FALSE(p.printMerged(*sites, *reportList, options()));
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().contains(workstation));
}

TEST_F(SitePrintoutsTest, AMissingTemplateIsReported)
{
    QFile::remove(programFolder + QStringLiteral("/Template verbali collegati accorpata.Rtf"));
    loadReports(QStringLiteral("CANT01"));
    auto p = printouts();
    // Without its template the merged print fails before opening anything, with one warning.
    EXPECT_FALSE(p.printMerged(*sites, *reportList, options()));
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().startsWith(QStringLiteral("Impossibile aprire il modello")));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(SitePrintoutsTest, SearchGroupsByOrderAndFilters)
{
    struct Case {
        const char *name;
        SitePrintouts::SearchOrder order;
        bool onlySite;
        bool byCategory;
        QString category, article;
        QStringList groups;
        int details;
    };
    using O = SitePrintouts::SearchOrder;
    // Detail counts, traced from the seed: header 1 has 3 article lines (its comment line left
    // out), header 2 has 2 and header 3 has 1, giving 6; one site gives 3 + 2 = 5; ART1 appears
    // once in each of the three, giving 3; LAVORO matches only MO, giving 1. Header 4's invoice
    // line is not among them.
    const QList<Case> cases{
        {"by site", O::SiteReport, false, false, {}, {},
         {QStringLiteral("Cantiere: CANT02 BIANCHI MARIO"), QStringLiteral("Cantiere: CANT01 ROSSI & FIGLI SRL")}, 6},
        {"by date", O::ReportDate, false, false, {}, {},
         {QStringLiteral("Data: 05/03/2024"), QStringLiteral("Data: 10/03/2024"), QStringLiteral("Data: 02/04/2024")},
         6},
        // The comment line has no article: left out, and no group of its own.
        {"by article", O::ArticleReport, false, false, {}, {},
         {QStringLiteral("Articolo: ART1"), QStringLiteral("Articolo: ART2"), QStringLiteral("Articolo: MO")}, 6},
        {"one site", O::SiteReport, true, false, {}, {}, {QStringLiteral("Cantiere: CANT01 ROSSI & FIGLI SRL")}, 5},
        {"one article", O::SiteReport, false, false, {}, QStringLiteral("ART1 "),
         {QStringLiteral("Cantiere: CANT02 BIANCHI MARIO"), QStringLiteral("Cantiere: CANT01 ROSSI & FIGLI SRL")}, 3},
        {"one category", O::SiteReport, false, true, QStringLiteral("LAVORO"), {},
         {QStringLiteral("Cantiere: CANT01 ROSSI & FIGLI SRL")}, 1},
        {"every category", O::SiteReport, false, true, QStringLiteral("Tutte"), {},
         {QStringLiteral("Cantiere: CANT02 BIANCHI MARIO"), QStringLiteral("Cantiere: CANT01 ROSSI & FIGLI SRL")}, 6},
        // A code with a quote is a value, never SQL.
        {"quoted code", O::SiteReport, false, false, {}, QStringLiteral("X\" OR \"\"=\""), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = printouts();
        SitePrintouts::SearchOptions o;
        o.from = QDate(2024, 3, 1);
        o.to = QDate(2024, 4, 30);
        o.order = c.order;
        o.onlySite = c.onlySite;
        o.siteNumber = 1;
        o.siteCode = QStringLiteral("CANT01");
        o.siteName = QStringLiteral("ROSSI & FIGLI SRL");
        o.byCategory = c.byCategory;
        o.category = c.category;
        o.articleCode = c.article;
        ASSERT_TRUE(p.printSearch(o));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
        const QByteArray rtf = readFile(p.lastOutput());
        QStringList groups;
        qsizetype at = 0;
        // Group headings are bold in colour 2; the report title uses the same mark and is skipped.
        const QByteArray mark = "\\b\\cf2 ";
        while ((at = rtf.indexOf(mark, at)) >= 0) {
            at += mark.size();
            // A heading's text runs up to the next \par.
            const QString g = QString::fromLatin1(rtf.mid(at, rtf.indexOf("\\par", at) - at));
            if (g != u"RICERCA ARTICOLI E MANODOPERA")
                groups << g;
        }
        EXPECT_EQ(groups, c.groups);
        // Headings and detail lines are both table rows, so the details are the rows left after
        // taking out one per heading.
        EXPECT_EQ(rtf.count("\\trowd") - groups.size(), c.details);
        EXPECT_EQ(rtf.contains("RAPPORTO SU CANTIERE: \"CANT01-ROSSI & FIGLI SRL\""), c.onlySite);
        EXPECT_EQ(rtf.contains("Articolo: Tutti"), c.article.isEmpty());
    }
}

TEST_F(SitePrintoutsTest, SearchSignsReturnsAndRoundsTheNetPrice)
{
    auto p = printouts();
    SitePrintouts::SearchOptions o;
    o.from = QDate(2024, 3, 1);
    o.to = QDate(2024, 4, 30);
    // Ordered by date, so the return of 10/03 gets its own group and its lines print with a minus
    // sign.
    o.order = SitePrintouts::SearchOrder::ReportDate;
    ASSERT_TRUE(p.printSearch(o));
    const QByteArray rtf = readFile(p.lastOutput());
    // Return of 10/03: 2 m of tube at 10.00 count -2 and -20.00.
    EXPECT_TRUE(rtf.contains("10/03/2024\\cell ART1\\cell Tubo rame \\u216\\'d8 16 \\{al metro\\}\\cell MT\\cell\\qr "
                             "-2\\cell\\qr 10,00\\cell\\qr -20,00\\cell"))
        << rtf.toStdString();
    // 8 m for 1.00: 0.125 a metre, rounded half up to 0.13.
    EXPECT_TRUE(rtf.contains("\\qr 8\\cell\\qr 0,13\\cell\\qr 1,00\\cell"));
    // 3 pieces for 10.00: 3.33.
    EXPECT_TRUE(rtf.contains("\\qr 3\\cell\\qr 3,33\\cell\\qr 10,00\\cell"));
}

TEST_F(SitePrintoutsTest, TheVatTallyKeepsFiveCodes)
{
    worksites::VatTally tally(*dati, answers);
    tally.add(QStringLiteral("22"), 10);
    tally.add(QStringLiteral("  "), 99); // blank: ignored
    // Added to the 10 already under 22, so the first entry is expected to read 10.01.
    tally.add(QStringLiteral("22"), 0.005);
    for (const char *code : {"10", "4", "5", "0"})
        tally.add(QLatin1String(code), 1);
    EXPECT_TRUE(warnings().isEmpty());
    // The sixth distinct code is refused with one warning, and the five codes already kept stay as
    // they were.
    tally.add(QStringLiteral("E15"), 1);
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Totali sballati. Troppe aliq. I.V.A. differenti.")});
    ASSERT_EQ(tally.entries().size(), 5);
    EXPECT_EQ(tally.entries()[0].code, QStringLiteral("22"));
    EXPECT_DOUBLE_EQ(tally.entries()[0].amount, 10.01);
    EXPECT_DOUBLE_EQ(tally.entries()[0].rate, 22);
    EXPECT_EQ(tally.entries()[0].description, QStringLiteral("Aliquota 22%"));
}

TEST_F(SitePrintoutsTest, EachPrintoutStartsWithAnEmptyVatTally)
{
    loadReports(QStringLiteral("CANT01"));
    auto p = printouts();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(p.printMerged(*sites, *reportList, options()));
    // CANT01's lines carry two VAT codes, 22 and 10; after three prints the tally still has those
    // two and raised no overflow warning.
    EXPECT_EQ(p.vatTally().entries().size(), 2);
    EXPECT_TRUE(warnings().isEmpty());
}

TEST(SitePrintoutsNames, OutputNamesAndSigns)
{
    EXPECT_EQ(SitePrintouts::outputName(QStringLiteral("Template ricerca articoli.Rtf")),
              QStringLiteral("~~Template ricerca articoli~~.Rtf"));
    // Of the three names shown, only the lavoro type gives 1; the rientro type and even the bare
    // prefix give -1.
    EXPECT_EQ(SitePrintouts::signOf(QStringLiteral("Buono di lavoro")), 1);
    EXPECT_EQ(SitePrintouts::signOf(QStringLiteral("Buono di rientro")), -1);
    EXPECT_EQ(SitePrintouts::signOf(QStringLiteral("Buono")), -1);
}

TEST_F(SitePrintoutsTest, ASearchThatCannotRunPrintsNothing)
{
    // With the price list gone, the search query cannot run.
    db.exec(QStringLiteral("DROP TABLE LISTINO"));
    auto p = printouts();
    SitePrintouts::SearchOptions o;
    o.from = QDate(2024, 3, 1);
    o.to = QDate(2024, 4, 30);
    EXPECT_FALSE(p.printSearch(o));
    ASSERT_FALSE(warnings().isEmpty());
    // The failure ends with this warning, and neither an output file nor an open follows it.
    EXPECT_EQ(warnings().last(), QStringLiteral("Esportazione fallita!!!"));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(workstation + QStringLiteral("/~~Template ricerca articoli~~.Rtf")));
}
