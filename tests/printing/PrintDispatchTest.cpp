/*
 * Checks how a document is sent to print output. A rule in the customer's notes can name a module
 * for a document type; without one, the type's own module from DOC00 applies, and the module
 * file's extension decides which kind of output runs. It also checks where a document's PDF goes,
 * how print copies of the detail lines are built into the QUIRATMP tables, and how module and
 * template names are resolved against the program and shipped folders. The parameterised and plain
 * tests call the free functions directly. The PrintDispatchTest cases run over the fixture's data
 * folder and workstation.
 */
#include "PrintingFixture.h"

#include "engine/Query.h"
#include "printing/PrintDispatch.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace printing;
using namespace printfixture;

// One customer-note case: the note text, the document type asked for, and the module name
// CustomerPrintRule should return.
struct RuleCase {
    const char *note;
    const char *type;
    const char *expected; // nullptr: no rule applies
};

class CustomerRuleTest : public ::testing::TestWithParam<RuleCase> {};

// Traced from the cases: a '*REPORT*' line with nothing after the second asterisk matches any
// type. A later matching line replaces an earlier one. A rule with no comma, or with no name after
// it, gives nothing. Lower case, surrounding spaces and a quoted name holding a comma are all
// accepted.
TEST_P(CustomerRuleTest, PicksTheLastRuleThatApplies)
{
    const RuleCase &c = GetParam();
    const auto rule = CustomerPrintRule(QString::fromUtf8(c.note), QString::fromUtf8(c.type));
    if (!c.expected)
        EXPECT_FALSE(rule.has_value()) << c.note;
    else
        EXPECT_EQ(rule.value_or(QStringLiteral("<none>")), QString::fromUtf8(c.expected)) << c.note;
}

// The second case breaks lines with CRLF and the sixth with a bare LF after ordinary note text, so
// both line endings and rules placed below other notes are covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomerRuleTest,
    ::testing::Values(RuleCase{"*REPORT**,Cliente.rtm", "FA", "Cliente.rtm"},
                      RuleCase{"*REPORT*FA,Fattura.rtm\r\n*REPORT*FA,Altra.rtm", "FA", "Altra.rtm"},
                      RuleCase{"*REPORT*BO,Bolla.rtm", "FA", nullptr},
                      RuleCase{"*REPORT*FA", "FA", nullptr},
                      RuleCase{"*REPORT*FA,", "FA", nullptr},
                      RuleCase{"note varie\n  *report*fa,\"Con, virgola.rtm\"  ", "FA", "Con, virgola.rtm"},
                      RuleCase{"*REPORT*FA,Stampa.DLL\n*REPORT*BO,Bolla.rtm", "FA", "Stampa.DLL"}));

// As the cases show, a known extension decides the kind. With an empty extension, a non-blank file
// name counts as a library and a blank one as a template. An extension other than DLL, RTM or PRN
// gives None.
TEST(OutputKindTest, ByExtension)
{
    EXPECT_EQ(OutputKindOf({true, true, ".DLL", "Stampa.dll"}), OutputKind::Library);
    EXPECT_EQ(OutputKindOf({true, true, "", "STAMPA"}), OutputKind::Library);
    EXPECT_EQ(OutputKindOf({true, true, ".RTM", "Fattura.rtm"}), OutputKind::Template);
    EXPECT_EQ(OutputKindOf({true, true, "", ""}), OutputKind::Template);
    EXPECT_EQ(OutputKindOf({true, true, ".PRN", "Bolla.prn"}), OutputKind::TextLayout);
    EXPECT_EQ(OutputKindOf({true, true, ".TXT", "x.txt"}), OutputKind::None);
}

// The number is trimmed and left-padded with zeros to fifteen digits, so 123 becomes
// 000000000000123, under the data folder's Documenti/type/year. A blank number falls back to a
// plain Documento.pdf in the last folder argument.
TEST(DocumentPdfPathTest, NumberPaddedUnderTypeAndYear)
{
    EXPECT_EQ(DocumentPdfPath("2024", "FA", "123", "/dati", "/post"),
              QStringLiteral("/dati/Documenti/FA/2024/Documento 000000000000123.pdf"));
    EXPECT_EQ(DocumentPdfPath("2024", "FA", "             42", "/dati", "/post"),
              QStringLiteral("/dati/Documenti/FA/2024/Documento 000000000000042.pdf"));
    EXPECT_EQ(DocumentPdfPath("2024", "FA", "  ", "/dati", "/post"), QStringLiteral("/post/Documento.pdf"));
}

class PrintDispatchTest : public PrintingFixture, public ::testing::Test {};

// The type's module from DOC00 is found first, with fromType set. Then a rule in customer C1's
// notes, after an ordinary note line, takes over, and its .prn file selects text-layout output.
TEST_F(PrintDispatchTest, CustomerRuleWinsOverTheTypesModule)
{
    setModule("FA", "Fattura.rtm");
    PrintModule m = FindPrintModule(*ws->dati, "C1", "FA");
    EXPECT_TRUE(m.found);
    EXPECT_TRUE(m.fromType);
    EXPECT_EQ(m.file, QStringLiteral("Fattura.rtm"));
    EXPECT_EQ(m.extension, QStringLiteral(".RTM"));

    ws->db.exec("UPDATE CLI00 SET NOTE = ?1 WHERE CODICE = 'C1'",
                {QStringLiteral("Consegna al mattino\r\n*REPORT**,Rossi.prn")});
    m = FindPrintModule(*ws->dati, "C1", "FA");
    EXPECT_FALSE(m.fromType);
    EXPECT_EQ(m.file, QStringLiteral("Rossi.prn"));
    EXPECT_EQ(OutputKindOf(m), OutputKind::TextLayout);

    // A blank module: report printing without a template. An unknown type: nothing found.
    setModule("BO", "");
    // The BO lookup succeeds with a blank module, so found follows the type's row in DOC00 rather
    // than the presence of a file name.
    m = FindPrintModule(*ws->dati, "C9", "BO");
    EXPECT_TRUE(m.found);
    EXPECT_EQ(OutputKindOf(m), OutputKind::Template);
    EXPECT_FALSE(FindPrintModule(*ws->dati, "C9", "ZZ").found);
}

// Of the three lines, the NOPRINT one is dropped along with its charge. The NOCALC one is kept
// with its prices zeroed and no charge. The plain one is copied and followed by a charge row
// numbered one after it, 300 becoming 301.
TEST_F(PrintDispatchTest, PrintCopiesFollowNoPrintNoCalcAndRecyclingCharges)
{
    ws->newDocument("FA");
    engine::Table &d = *ws->tmp->Documento;
    auto line = [&](double riga, double qta, double prezzo2, double raee, bool noPrint, bool noCalc) {
        d.append();
        d.fieldByName("RIGA").setValue(riga);
        d.fieldByName("LISTINO").setValue("Magazzino");
        d.fieldByName("DESCRIZION").setValue(QStringLiteral("Riga %1").arg(riga));
        d.fieldByName("QTA").setValue(qta);
        d.fieldByName("PREZZO").setValue(5.0);
        d.fieldByName("PREZZO1").setValue(5.0);
        d.fieldByName("PREZZO2").setValue(prezzo2);
        d.fieldByName("RAEE").setValue(raee);
        d.fieldByName("NOPRINT").setValue(noPrint);
        d.fieldByName("NOCALC").setValue(noCalc);
        d.fieldByName("IVA").setValue("22");
        d.post();
    };
    line(100, 1, 5, 3, true, false);  // not printed, nor its charge
    line(200, 2, 10, 1, false, true); // printed without prices, no charge
    line(300, 4, 20, 2.5, false, false);
    // BuildPrintCopies fills the QUIRATMP Dett01 and Test01 tables queried below from the header
    // table and these lines.
    BuildPrintCopies(*ws->tmp, *ws->dati->DocT00, d);

    engine::Query q(ws->db);
    q.setSqliteSql("SELECT RIGA, AUTOINC, DESCRIZION, QTA, PREZZO, PREZZO1, PREZZO2, COSTUNI, IVA, LISTINO "
                   "FROM QUIRATMP.Dett01 ORDER BY RIGA");
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName("RIGA").asFloat(), 200);
    EXPECT_EQ(q.fieldByName("PREZZO1").asFloat(), 0);
    EXPECT_EQ(q.fieldByName("PREZZO2").asFloat(), 0);
    q.next();
    EXPECT_EQ(q.fieldByName("RIGA").asFloat(), 300);
    EXPECT_EQ(q.fieldByName("PREZZO2").asFloat(), 20);
    q.next();
    EXPECT_EQ(q.fieldByName("RIGA").asFloat(), 301);
    // AUTOINC -1 marks the added charge row. Its unit values are the line's RAEE of 2.5, and its
    // total is that times the line's quantity of 4.
    EXPECT_EQ(q.fieldByName("AUTOINC").asInteger(), -1);
    EXPECT_EQ(q.fieldByName("DESCRIZION").asString(), QStringLiteral("Eco contributo RAEE"));
    EXPECT_EQ(q.fieldByName("LISTINO").asString(), QStringLiteral("Fuori listino"));
    EXPECT_EQ(q.fieldByName("PREZZO").asFloat(), 2.5);
    EXPECT_EQ(q.fieldByName("PREZZO1").asFloat(), 2.5); // 4 x 2,50 = 10,00 as printed
    EXPECT_EQ(q.fieldByName("PREZZO2").asFloat(), 10);
    EXPECT_EQ(q.fieldByName("COSTUNI").asFloat(), 2.5);
    EXPECT_EQ(q.fieldByName("IVA").asString(), QStringLiteral("22"));
    // One header row.
    EXPECT_EQ(ws->db.scalar("SELECT COUNT(*) FROM QUIRATMP.Test01").toInt(), 1);
    EXPECT_EQ(ws->db.scalar("SELECT RAGSOC FROM QUIRATMP.Test01").toString(), QStringLiteral("Rossi"));
}

// Both a bare name missing from the program folder and an absolute library path fail, each with
// the same warning, so the path given is not loaded as it stands.
TEST_F(PrintDispatchTest, ModulesLoadByBareNameOnlyAndUnknownOnesWarn)
{
    EXPECT_FALSE(RunPrintModule("Manca.DLL", programFolder(), &ws->ui));
    EXPECT_FALSE(RunPrintModule("/usr/lib/x86_64-linux-gnu/libc", programFolder(), &ws->ui));
    EXPECT_EQ(ws->warnings(), (QStringList{QStringLiteral("Modulo stampa non trovato."),
                                           QStringLiteral("Modulo stampa non trovato.")}));
}

// A bare template name missing from the program folder is copied there from the shipped folder,
// and the copy's path is returned. A blank name gives an empty string. An absolute path whose name
// is not found is returned unchanged.
TEST_F(PrintDispatchTest, ABareTemplateNameIsCopiedFromTheShippedOnesOnFirstUse)
{
    QFile shipped(QDir(shippedFolder()).filePath("Documento.rtm"));
    ASSERT_TRUE(shipped.open(QIODevice::WriteOnly));
    shipped.write("{}");
    shipped.close();
    const QString path = ResolveOutputFile("Documento.rtm", programFolder(), shippedFolder());
    EXPECT_EQ(path, QDir(programFolder()).filePath("Documento.rtm"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(ResolveOutputFile("  ", programFolder(), shippedFolder()), QString());
    EXPECT_EQ(ResolveOutputFile("/altrove/x.rtm", programFolder(), shippedFolder()), QStringLiteral("/altrove/x.rtm"));
    // A stored path of a folder that is gone (a build tree moved or deleted) finds the template by its name.
    for (const char *gone : {"/vecchia/build/shell/Documento.rtm", "C:\\Tarvello\\Documento.rtm"})
        EXPECT_EQ(ResolveOutputFile(QString::fromLatin1(gone), programFolder(), shippedFolder()), path) << gone;
}
