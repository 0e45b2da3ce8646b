/*
 * Tests DocumentImport in three layers: LastCodePart splits an account code, and PostingAccounts
 * picks a party's account. Build turns one document header and its lines into a registration for a
 * given causal. Run.Execute imports the fixture's documents for a year. ScriptedRun wires a Run to
 * the workstation's books, its registration service and the fixture's posting accounts. Its
 * confirm, ask, edit and beforeCommit callbacks stand in for the user, and it records which
 * documents were confirmed. Tests check the returned Summary and the rows then found in
 * Registrazioni, Fatt and PDC, including that a second run adds nothing.
 */
#include "ImportFixture.h"

#include "accounting/DocumentImport.h"

#include <gtest/gtest.h>

using namespace acctfixture;
namespace DI = accounting::DocumentImport;
using accounting::rowNumber;
using accounting::rowText;

namespace {

// A run that confirms every document on a fixed registration date.
struct ScriptedRun {
    ImportFixture &f;
    DI::Run run;
    // Each confirmed document as type, trimmed number, a slash and the causal, for example
    // "FT1/1"; tests compare the order too.
    QStringList confirmed;
    // Answers handed to ask in order; once they run out, ask answers false.
    QList<bool> answers;

    // Builds the run on the workstation's books and registration service and on the fixture's
    // posting accounts; tests may replace the callbacks set here.
    explicit ScriptedRun(ImportFixture &fixture)
        : f(fixture), run(fixture.ws->dm->books(), fixture.ws->dm->registrations(), fixture.conti)
    {
        run.confirm = [this](const DI::Header &h, int causale) -> std::optional<DI::Confirmation> {
            confirmed << h.tipoDoc + h.numDoc.trimmed() + QString("/%1").arg(causale);
            // Every document is confirmed on 31 May 2024 in EUR, so the stored dates do not depend
            // on the document dates.
            return DI::Confirmation{QDate(2024, 5, 31), QString(), "EUR"};
        };
        run.ask = [this](const QString &) { return answers.isEmpty() ? false : answers.takeFirst(); };
    }
};

} // namespace

// Returns what follows the last dash; with no dash it returns the whole code, and with a trailing
// dash nothing.
TEST(DocumentImport, TheLastCodePartIsAfterTheLastDash)
{
    EXPECT_EQ(DI::LastCodePart("10-1-C7"), "C7");
    EXPECT_EQ(DI::LastCodePart("C7"), "C7");
    EXPECT_EQ(DI::LastCodePart("10-"), "");
}

// A party is booked on the account its card names, else on its ledger below
// the configured customers' or suppliers' sottoconto.
TEST(DocumentImport, APartyIsBookedOnItsCardsAccountElseOnItsLedger)
{
    accounting::PostingAccounts conti;
    conti.setAccount("Crediti_Clienti", "10-1");
    conti.setAccount("Debiti_Fornitori", "30-1");
    // The flag picks the customers' (true) or the suppliers' (false) sottoconto, and the trimmed
    // code is appended to it. A non-empty own account wins, trimmed.
    EXPECT_EQ(conti.partyAccount(true, "", " C7 "), "10-1-C7");
    EXPECT_EQ(conti.partyAccount(false, "", "F2"), "30-1-F2");
    EXPECT_EQ(conti.partyAccount(true, " 12-5-X9 ", "C7"), "12-5-X9") << "the customer's own account";
}

TEST(DocumentImport, EachCausalPostsItsLinesAndVatRows)
{
    ImportFixture f;
    DI::Header h;
    h.anno = "2024";
    h.tipoDoc = "FT";
    // storedNumber gives the number in the form the documents table keeps it; Build trims it for
    // NFATT but keeps it as stored in CODICEINT.
    h.numDoc = storedNumber("7");
    h.data = QDate(2024, 5, 2);
    h.codCli = "C7";
    h.valuta = "EUR";
    // 1770 = 1000 + 220 + 500 + 50: the two VAT slots with their tax.
    h.totale = 1770;
    h.imponib[0] = 1000;
    h.aliva[0] = "22%";
    h.iva[0] = 220;
    h.imponib[1] = 500;
    h.aliva[1] = "10%";
    h.iva[1] = 50;
    // Maps each rate alias to a VAT code. The 10% code has 50 as its third field, which the checks
    // below read back as NONDED_PERC 50.
    auto vatOf = [](const QString &alias) {
        return alias == "22%" ? DI::VatCode{"22", 22, 0} : (alias == "10%" ? DI::VatCode{"10", 10, 50} : DI::VatCode{});
    };
    // Two revenue lines on 40-1, and a third with no account but its flag set. The result has
    // three lines with the revenue at 1500, so the two 40-1 lines become one, and the third adds
    // no line and leaves the registration complete.
    const QList<DI::Line> lines = {{"40-1", false, 1000, 1, 0}, {"40-1", false, 500, 1, 0}, {"", true, 99, 1, 0}};
    // Per causal: the party's account and side, the VAT account and side, and the side of the
    // revenue line. Causals 3 and 4 put the party under 30-1 with VAT on 20-3; causals 1 and 5 put
    // it under 10-1 with VAT on 20-1.
    struct Case {
        int causale, sign;
        const char *first;
        bool firstDare;
        const char *second;
        bool secondDare;
        bool linesDare;
        double lineAmount;
    } cases[] = {
        {1, 1, "10-1-C7", true, "20-1", false, false, 1500},  {3, 1, "30-1-C7", false, "20-3", true, true, 1500},
        {4, 1, "30-1-C7", true, "20-3", false, false, 1500},  {5, -1, "10-1-C7", false, "20-1", true, true, 1500},
        {5, 1, "10-1-C7", false, "20-1", true, true, 1500},
    };
    for (const Case &c : cases) {
        // Sign -1 turns the party, VAT and Fatt amounts negative; the last argument is passed
        // through and is not read by these checks.
        const DI::Built b = DI::Build(h, lines, vatOf, f.conti, c.causale, c.sign, QDate(2024, 5, 31), "EUR", "00004");
        ASSERT_EQ(b.reg.lines.size(), 3) << c.causale;
        const double s = c.sign;
        auto amount = [](const accounting::Row &r, bool dare) { return rowNumber(r, dare ? "DARE" : "AVERE"); };
        EXPECT_EQ(rowText(b.reg.lines[0], "CONTOSOTTOCONTO"), c.first);
        EXPECT_DOUBLE_EQ(amount(b.reg.lines[0], c.firstDare), 1770 * s);
        EXPECT_DOUBLE_EQ(rowNumber(b.reg.lines[0], "TFATT"), 1770 * s);
        EXPECT_EQ(rowText(b.reg.lines[0], "CODICEINT"), "2024FT              7");
        EXPECT_EQ(rowText(b.reg.lines[0], "NFATT"), "7");
        EXPECT_EQ(rowText(b.reg.lines[1], "CONTOSOTTOCONTO"), c.second);
        // 245 = 220 + 25: of the 10% slot's 50 VAT, only the deductible half reaches the VAT line,
        // and the slot's Fatt row carries 25 as well.
        EXPECT_DOUBLE_EQ(amount(b.reg.lines[1], c.secondDare), 245 * s) << "half of the 10% VAT is not deductible";
        // Only causal 5 carries the sign onto the revenue line; every other case has sign 1, so
        // the factor changes only the causal 5 case with -1.
        EXPECT_DOUBLE_EQ(amount(b.reg.lines[2], c.linesDare), c.lineAmount * (c.causale == 5 ? s : 1));
        // Only the party's line carries the document's identity.
        EXPECT_EQ(rowText(b.reg.lines[2], "CODICEINT"), "");
        ASSERT_EQ(b.reg.vat.size(), 2);
        EXPECT_DOUBLE_EQ(rowNumber(b.reg.vat[1], "IMPONIBILE"), 500 * s);
        EXPECT_DOUBLE_EQ(rowNumber(b.reg.vat[1], "IVA"), 25 * s);
        EXPECT_DOUBLE_EQ(rowNumber(b.reg.vat[1], "NONDED_PERC"), 50);
        EXPECT_TRUE(b.complete);
    }
    // A line without an account leaves the registration incomplete.
    const DI::Built open = DI::Build(h, {{"", false, 1500, 1, 0}}, vatOf, f.conti, 1, 1, QDate(2024, 5, 31), "EUR", "");
    EXPECT_FALSE(open.complete);
    EXPECT_EQ(open.reg.lines.size(), 2);
    // A VAT slot with no taxable amount writes no row but its VAT counts.
    h.imponib[1] = 0;
    // The 10% slot keeps its 50 VAT while its taxable amount is 0: no Fatt row is written for it,
    // yet the VAT total is still 245.
    const DI::Built slot = DI::Build(h, lines, vatOf, f.conti, 1, 1, QDate(2024, 5, 31), "EUR", "");
    EXPECT_EQ(slot.reg.vat.size(), 1);
    EXPECT_DOUBLE_EQ(slot.vat, 245);
}

TEST(DocumentImport, DocumentsBecomeRegistrationsOnceAndCustomersGetTheirAccounts)
{
    ImportFixture f;
    engine::Database &db = f.ws->db;
    f.document(1, "FT", "1", QDate(2024, 5, 2), "C1", 1000, 500);
    f.document(2, "FT", "2", QDate(2024, 5, 3), "C7", 200, 0);
    f.document(3, "FF", "A/9", QDate(2024, 5, 4), "F1", 100, 0, "50-1");
    f.document(4, "NC", "A/10", QDate(2024, 5, 5), "F1", 50, 0, "50-1");
    // Document 5 is skipped without being counted, while document 6 is excluded and named in the
    // summary text.
    f.document(5, "DD", "8", QDate(2024, 5, 5), "C1", 10, 0) ; // no accounting causal
    f.document(6, "FT", "3", QDate(2024, 5, 6), "C9", 10, 0);   // no VAT number or fiscal code
    ScriptedRun r(f);
    const DI::Summary s = r.run.Execute("2024");
    EXPECT_EQ(s.error, "");
    EXPECT_EQ(s.customers, 1) << "Bianchi; Rossi has one, the customer without fiscal codes gets none";
    EXPECT_EQ(s.suppliers, 1);
    EXPECT_EQ(s.documents, 4);
    // Documents are confirmed in order; in this data FT takes causal 1, FF takes 3 and NC takes 4.
    EXPECT_EQ(r.confirmed, (QStringList{"FT1/1", "FT2/1", "FFA/9/3", "NCA/10/4"}));
    // The one left out is named, with why.
    EXPECT_EQ(s.text(), "Totale CLIENTI aggiunti : 1\rTotale FORNITORI aggiunti : 1\rTotale DOCUMENTI aggiunti : 4\r"
                        "Totale DOCUMENTI esclusi : 1\rDocumento FT 3 del 06/05/2024 non importato: non ha né partita IVA "
                        "né codice fiscale.");
    // C7 gets a ledger account under 10-1 named after its card, and F1 gets one under 30-1
    // carrying its VAT number.
    EXPECT_EQ(db.scalar("SELECT Descr FROM PDC WHERE CSP = '10-1-C7'").toString(), "Bianchi srl");
    EXPECT_EQ(db.scalar("SELECT PartitaIVA FROM PDC WHERE CSP = '30-1-F1'").toString(), "09876543210");
    EXPECT_EQ(db.scalar("SELECT Eccedenza FROM PDC WHERE CSP = '30-1-F1'").toString(), "V");

    // The first invoice: customer, VAT, revenue; its VAT rows; the document's identity.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1"), 3);
    // The customer's line holds the document total, 1770, in debit on partitario C1; its CODICEINT
    // is year, type and stored number.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE NReg = 1 AND NRiga = 1").toDouble(), 1770);
    EXPECT_EQ(db.scalar("SELECT Partitario FROM Registrazioni WHERE NReg = 1 AND NRiga = 1").toString(), "C1");
    EXPECT_EQ(db.scalar("SELECT CodiceInt FROM Registrazioni WHERE NReg = 1 AND NRiga = 1").toString(),
              "2024FT" + storedNumber("1"));
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Avere FROM Registrazioni WHERE NReg = 1 AND ContoSottoconto = '40-1'").toDouble(), 1500);
    // The protocol number is stored on the third line of the first registration.
    EXPECT_EQ(db.scalar("SELECT NProt FROM Registrazioni WHERE NReg = 1 AND NRiga = 3").toString(), "00001");
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt WHERE NReg = 1 AND AnnoReg = '2024'"), 2);
    EXPECT_EQ(db.scalar("SELECT CodIva FROM Fatt WHERE NReg = 1 AND Imponibile = 500").toString(), "10");
    // The supplier's credit note.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT Dare FROM Registrazioni WHERE NReg = 4 AND NRiga = 1").toDouble(), 61);
    EXPECT_EQ(db.scalar("SELECT ContoSottoconto FROM Registrazioni WHERE NReg = 4 AND NRiga = 1").toString(), "30-1-F1");
    EXPECT_EQ(db.scalar("SELECT LibroIVA FROM Registrazioni WHERE NReg = 4 AND NRiga = 2").toInt(), 30);

    // The pair the main program reads to keep an imported document read-only.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni R, doct00 D WHERE D.NUMERO = 2 AND R.PARTITARIO = D.CODCLI "
                        "AND R.CODICEINT = D.ANNO || D.TIPODOC || D.NUMDOC"), 1)
        << "the customer's line";

    // A second run imports nothing.
    ScriptedRun again(f);
    // A second run over the same documents confirms none and adds no customers, and the
    // registration numbers stay at four.
    const DI::Summary s2 = again.run.Execute("2024");
    EXPECT_TRUE(again.confirmed.isEmpty());
    EXPECT_EQ(s2.documents, 0);
    EXPECT_EQ(s2.customers, 0);
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni"), 4);
}

TEST(DocumentImport, AFailureInOneDocumentLeavesItWholeAndUnimported)
{
    ImportFixture f;
    engine::Database &db = f.ws->db;
    f.document(1, "FT", "1", QDate(2024, 5, 2), "C1", 1000, 500);
    f.document(2, "FT", "2", QDate(2024, 5, 3), "C7", 200, 0);
    f.document(3, "FT", "3", QDate(2024, 5, 4), "C1", 300, 0);
    ScriptedRun r(f);
    // Throwing before the commit of document 2 makes Execute stop and report the text, after
    // document 1 was stored.
    r.run.beforeCommit = [](const DI::Header &h) {
        if (h.numDoc.trimmed() == "2")
            throw accounting::BooksError("Disco pieno.");
    };
    const DI::Summary s = r.run.Execute("2024");
    EXPECT_EQ(s.error, "Disco pieno.");
    EXPECT_EQ(s.documents, 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '2'"), 0);
    // Neither lines nor VAT rows of document 2 remain, and document 3 is never reached.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt WHERE NReg <> 1"), 0) << "no VAT rows of the failed document";
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '3'"), 0) << "the run stopped there";

    // A fresh run offers documents 2 and 3 again, and document 2 now stores its three lines.
    ScriptedRun next(f);
    next.run.Execute("2024");
    EXPECT_EQ(next.confirmed, (QStringList{"FT2/1", "FT3/1"})) << "offered again";
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NFatt = '2'"), 3);
}

TEST(DocumentImport, ACancelAsksWhetherToGoOnAndIncompleteOnesGoToTheEditor)
{
    ImportFixture f;
    f.document(1, "FT", "1", QDate(2024, 5, 2), "C1", 100, 0);
    // The empty last argument gives document 2 a line without an account, so it goes to the
    // editor.
    f.document(2, "FT", "2", QDate(2024, 5, 3), "C1", 100, 0, "");
    f.document(3, "FT", "3", QDate(2024, 5, 4), "C1", 100, 0);
    ScriptedRun r(f);
    int shown = 0;
    // Cancels the first confirmation and confirms every later one.
    r.run.confirm = [&](const DI::Header &, int) -> std::optional<DI::Confirmation> {
        if (++shown == 1)
            return std::nullopt;
        return DI::Confirmation{QDate(2024, 5, 31), QString(), "EUR"};
    };
    QStringList edited;
    // Receives the incomplete registration and returns nothing, as if the user left the editor
    // without storing.
    r.run.edit = [&](accounting::Registration &reg, const DI::Header &h, int, const DI::Confirmation &) -> std::optional<int> {
        edited << h.numDoc.trimmed();
        EXPECT_EQ(reg.lines.size(), 2) << "the customer and the VAT; the line without an account is left to the user";
        return std::nullopt; // the user left the editor without storing
    };
    // The first answer, after the cancel, goes on; the second, false, stops the run before
    // document 3 is offered.
    r.answers = {true, false};
    const DI::Summary s = r.run.Execute("2024");
    EXPECT_EQ(edited, QStringList{"2"});
    EXPECT_EQ(s.documents, 0);
    EXPECT_EQ(shown, 2) << "the second answer stopped the run before the third document";
    // Nothing is stored: the first document was cancelled and the second was left in the editor.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 0);
}
