/*
 * Tests the accounting data module TDM against the fixture's books: how account keys are built and
 * nested, the VAT register and sign of each fixed causal, chart totals over a period, protocol
 * renumbering, later-numbering checks, saving the edited registration from its TUnaReg buffer, the
 * currency table and causal templates. Each test builds a fresh Fixture, so it starts from the
 * fixture's eleven-row chart and no registrations. Data goes in either through the registrations
 * service (saveLines) or typed line by line into TUnaReg (typeNewRegistration). Results are then
 * checked with direct SQL on PDC and Registrazioni.
 */
#include "AccountingFixture.h"

#include "accounting/AccountKey.h"
#include "accounting/Causals.h"
#include "engine/Table.h"
#include "engine/TableStore.h"
#include "platform/Progress.h"

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::Registration;
using accounting::TDM;

namespace {

// Saves one registration through the registrations service and stamps the same CAUSALE on every
// line, so the whole registration is of one causal. The default 0 is an ordinary entry; the totals
// test passes 96 for an opening and 98 for a closing.
void saveLines(TDM &dm, const QDate &date, const QList<accounting::Row> &lines, int causale = 0)
{
    Registration reg;
    reg.data = date;
    reg.lines = lines;
    for (auto &l : reg.lines)
        l.insert("CAUSALE", causale);
    dm.registrations().save(reg, std::nullopt);
}

// A new registration of a date in the edited one (TUnaReg): its lines
// (row, account, Dare, Avere) posted one by one.
void typeNewRegistration(TDM &dm, const QDate &date, std::initializer_list<std::tuple<int, const char *, double, double>> lines)
{
    dm.NewRegistration();
    engine::MemTable &r = *dm.TUnaReg;
    for (auto [riga, csp, dare, avere] : lines) {
        r.append();
        // Recomputed for each line, but nothing is stored until SaveRegistration, so every line
        // gets the same number: 1 in the fixture's empty books, as the later query on NReg = 1
        // expects.
        r.fieldByName("NReg").setValue(dm.LastRegistrationNumber(QString::number(date.year())) + 1);
        r.fieldByName("NRiga").setValue(riga);
        r.fieldByName("Data").setValue(date);
        r.fieldByName("ContoSottoconto").setValue(csp);
        r.fieldByName("Dare").setValue(dare);
        r.fieldByName("Avere").setValue(avere);
        // Each post runs the buffer's posting logic, which the next test shows filling the
        // account's parts, description and currency.
        r.post();
    }
}

// TotDare and TotAvere of one chart row, as TotalizzaPDC left them.
struct Totals {
    double dare, avere;
};

Totals totals(engine::Database &db, const QString &csp)
{
    engine::Statement st = db.prepare("SELECT TotDare, TotAvere FROM PDC WHERE CSP = ?1");
    st.bind(1, csp);
    // -1 on both sides marks a key with no chart row, so a missing account fails every expected
    // total, the zero ones included.
    if (!st.next())
        return {-1, -1};
    return {st.value(0).toDouble(), st.value(1).toDouble()};
}

} // namespace

TEST(TDM, TheAccountKeyJoinsThePartsThatAreNotBlank)
{
    Fixture f;
    engine::Table &pdc = *f.ws->dm->TPDC;
    pdc.open();
    struct Case {
        const char *conto, *sotto, *part, *csp;
    } cases[] = {{"60", "2", "X7", "60-2-X7"}, {"61", "3", "", "61-3"}, {"62", "", "", "62"}, {"63", "", "P1", "63--P1"}};
    for (const Case &c : cases) {
        pdc.append();
        pdc.fieldByName("Conto").setValue(c.conto);
        pdc.fieldByName("Sottoconto").setValue(c.sotto);
        pdc.fieldByName("Partitario").setValue(c.part);
        pdc.post();
        // The lookup by Conto alone works because each case uses a conto the fixture's chart does
        // not have.
        EXPECT_EQ(f.ws->db.scalar("SELECT CSP FROM PDC WHERE Conto = ?1", {c.conto}).toString(), c.csp);
    }
}

TEST(TDM, PartitariAreFoundBelowTheirOwnSottocontoOnly)
{
    Fixture f;
    TDM &dm = *f.ws->dm;
    // 10-1 has the partitari C1 and C2 in the fixture's chart; 10-10 gains one only once a 10-10-Z
    // row exists.
    EXPECT_TRUE(dm.HasPartitari("10-1"));
    EXPECT_FALSE(dm.HasPartitari("10-10")) << "10-10 is not below 10-1";
    f.ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP) VALUES ('10', '10', 'Z', '10-10-Z')");
    EXPECT_TRUE(dm.HasPartitari("10-10"));
    EXPECT_FALSE(dm.HasPartitari("10-1-C1")) << "a partitario key never has partitari";
    // 40 is an economic conto in the chart, so its sottoconto 40-1 counts as economic; a
    // partitario of the patrimonial 10 does not.
    EXPECT_TRUE(dm.IsContoEconomico("40-1"));
    EXPECT_FALSE(dm.IsContoEconomico("10-1-C1"));
    // Nesting goes by whole key parts: 10-10 starts with the text 10-1 but is not below it, and a
    // key counts as under itself.
    EXPECT_TRUE(accounting::AccountKey::IsUnder("10-1-C1", "10-1"));
    EXPECT_FALSE(accounting::AccountKey::IsUnder("10-10", "10-1"));
    EXPECT_TRUE(accounting::AccountKey::IsUnder("10-1", "10-1"));
}

TEST(TDM, RegisterCaptionAndSignOfEveryFixedCausal)
{
    struct Case {
        int causale, libro, sign;
    } cases[] = {{0, 0, -1},  {1, 10, 1},  {2, 20, 1},  {3, 30, 1},  {4, 30, -1}, {5, 10, -1}, {6, 10, 1},
                 {7, 0, -1},  {8, 10, 1},  {9, 30, 1},  {20, 0, -1}, {80, 0, -1}, {95, 0, -1}, {99, 0, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(TDM::LibroIVAForCausale(c.causale), c.libro) << c.causale;
        EXPECT_EQ(accounting::Causals::VatSign(c.causale), c.sign) << c.causale;
    }
    // Fixed captions put the causal as two digits before ')'; TemplateCaption does the same with
    // the template's own description.
    EXPECT_EQ(accounting::Causals::CaptionOf(6), "06) Fattura IVA DIFFERITA");
    EXPECT_EQ(accounting::Causals::CaptionOf(96), "96) Scrittura di APERTURA");
    EXPECT_EQ(accounting::Causals::TemplateCaption(21, "Pagamento"), "21) Pagamento");
}

TEST(TDM, TotalsOfTheChartFollowTheAccountLevels)
{
    Fixture f;
    // Adds 99-9 to the chart, together with its conto 99, as the expected totals below show.
    chartHolds(f.ws->db, {"99-9"});
    TDM &dm = *f.ws->dm;
    // The extra 0.004 vanishes: the dare expected on 10-1-C1 is exactly 100.
    saveLines(dm, QDate(2024, 2, 1), {line(1, "10-1-C1", 100.004, 0), line(2, "40-1", 0, 100)});
    saveLines(dm, QDate(2024, 2, 2), {line(1, "10-1-C2", 50, 0), line(2, "40-1", 0, 50)});
    // Lines of older data on a sottoconto that has partitari, and on a bare
    // conto (the writer refuses both now), count there too.
    storeAsFound(f.ws->db, 3, QDate(2024, 2, 3), {line(1, "10-1", 7, 0), line(2, "10", 0, 7)});
    saveLines(dm, QDate(2024, 2, 4), {line(1, "10-10", 3, 0), line(2, "99-9", 0, 3)});
    // The closing (98) on the last day and the opening (96) on the first day are inside the
    // period; the 2025 entry is outside it and must not count.
    saveLines(dm, QDate(2024, 12, 31), {line(1, "40-1", 150, 0), line(2, "10-10", 0, 150)}, 98);
    saveLines(dm, QDate(2024, 1, 1), {line(1, "10-10", 20, 0), line(2, "20-1", 0, 20)}, 96);
    saveLines(dm, QDate(2025, 1, 1), {line(1, "10-10", 999, 0), line(2, "20-1", 0, 999)});

    // Mode 0 includes closings. 10-1 dare 157 is 100 + 50 from its partitari plus the 7 posted on
    // 10-1 itself. 10 dare 180 adds 10-10's 23 (3 + the opening's 20). 10 avere 157 is the 150
    // closing on 10-10 plus the 7 posted on bare 10.
    ASSERT_TRUE(dm.TotalizzaPDC(0, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    struct Case {
        const char *csp;
        double dare, avere;
    } all[] = {{"10-1-C1", 100, 0}, {"10-1-C2", 50, 0}, {"10-1", 157, 0}, {"10-10", 23, 150},
               {"10", 180, 157},    {"40-1", 150, 150}, {"40", 150, 150}, {"20-1", 0, 20}, {"20", 0, 20},
               {"50-1", 0, 0},      {"99-9", 0, 3},     {"99", 0, 3}};
    for (const Case &c : all) {
        const Totals t = totals(f.ws->db, c.csp);
        EXPECT_DOUBLE_EQ(t.dare, c.dare) << c.csp;
        EXPECT_DOUBLE_EQ(t.avere, c.avere) << c.csp;
    }
    // Totalling also stamps each row's currency from the period: 13 is the fixture's 11 rows plus
    // the 99 and 99-9 added here.
    EXPECT_EQ(f.ws->db.scalar("SELECT COUNT(*) FROM PDC WHERE Valuta = 'EUR'").toInt(), 13) << "every row of the chart";

    // Without closing: causal 98 stays out, the opening (96) stays in.
    ASSERT_TRUE(dm.TotalizzaPDC(1, QDate(2024, 1, 1), QDate(2024, 12, 31)));
    // In mode 1, 10-10 keeps only 3 + 20 in dare and loses the 150 closing avere, and 40-1 loses
    // its closing dare. The earlier totals are replaced, not added to, or the dare would be 46.
    EXPECT_DOUBLE_EQ(totals(f.ws->db, "10-10").dare, 23);
    EXPECT_DOUBLE_EQ(totals(f.ws->db, "10-10").avere, 0);
    EXPECT_DOUBLE_EQ(totals(f.ws->db, "40-1").dare, 0);
}

TEST(TDM, TotalsBeforeTheEuroAreInWholeLire)
{
    Fixture f;
    TDM &dm = *f.ws->dm;
    saveLines(dm, QDate(2001, 5, 1), {line(1, "40-1", 10.4, 0), line(2, "50-1", 0, 10.6)});
    saveLines(dm, QDate(2001, 5, 2), {line(1, "40-1", 10.4, 0)});
    ASSERT_TRUE(dm.TotalizzaPDC(0, QDate(2001, 1, 1), QDate(2001, 12, 31)));
    // Dates in 2001 are in lire, so each line is rounded to whole lire before summing: 10.4 + 10.4
    // gives 10 + 10 = 20, where summing first would give 21. 10.6 gives 11.
    EXPECT_DOUBLE_EQ(totals(f.ws->db, "40-1").dare, 20);
    EXPECT_DOUBLE_EQ(totals(f.ws->db, "50-1").avere, 11);
    EXPECT_EQ(f.ws->db.scalar("SELECT Valuta FROM PDC WHERE CSP = '40-1'").toString(), "LIT");
}

TEST(TDM, ProtocolsAreGivenAgainRegisterByRegister)
{
    Fixture f;
    TDM &dm = *f.ws->dm;
    // With automatic protocols off, the saves below leave NProt empty, which the count after the
    // declined renumbering confirms.
    dm.setProtocolloAutomatico(false);
    dm.period = accounting::Period("2024", "1", "12");
    dm.DateFrom = QDate(2024, 1, 1);
    dm.DateTo = QDate(2024, 12, 31);
    auto &svc = dm.registrations();
    // Sales of one day typed out of order: document 10 before document 9.
    Registration s10 = salesInvoice(QDate(2024, 3, 1), "10", 100, 22);
    svc.save(s10, std::nullopt);
    Registration s9 = salesInvoice(QDate(2024, 3, 1), "9", 100, 22);
    svc.save(s9, std::nullopt);
    Registration s2 = salesInvoice(QDate(2024, 2, 1), "2", 100, 22);
    svc.save(s2, std::nullopt);
    // A document already in the printed register keeps its number.
    Registration printed = salesInvoice(QDate(2024, 4, 1), "P", 100, 22);
    printed.lines[0].insert("IVAREG", 5);
    svc.save(printed, std::nullopt);
    // A purchase.
    Registration purchase = salesInvoice(QDate(2024, 1, 15), "F1", 100, 22);
    // salesInvoice builds a sales document. Setting every line to causal 3 and register 30 makes
    // it a purchase, numbered apart from the sales.
    for (auto &l : purchase.lines) {
        l.insert("CAUSALE", 3);
        l.insert("LIBROIVA", 30);
    }
    svc.save(purchase, std::nullopt);

    // Yes/no prompts take these answers in order. Declining the first makes RenumberProtocols
    // return false and write nothing.
    f.ws->ui.yesNoAnswers = {false};
    EXPECT_FALSE(dm.RenumberProtocols());
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NProt IS NOT NULL"), 0);

    f.ws->ui.yesNoAnswers = {true};
    ASSERT_TRUE(dm.RenumberProtocols());
    auto prot = [&](int nReg) {
        return f.ws->db.scalar("SELECT MAX(NProt) FROM Registrazioni WHERE NReg = ?1", {nReg}).toString();
    };
    // Sales after the printed 00005 continue from 00006 in date order, and within one day by
    // document number. The purchase register starts again at 00001 on its own.
    EXPECT_EQ(prot(s2.nReg), "00006");
    EXPECT_EQ(prot(s9.nReg), "00007");
    EXPECT_EQ(prot(s10.nReg), "00008") << "9 before 10, compared right-aligned";
    EXPECT_EQ(prot(printed.nReg), "00005");
    EXPECT_EQ(prot(purchase.nReg), "00001");
    // All lines of the five registrations are counted, not one per registration.
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NProt IS NOT NULL"), 15)
        << "every line of a registration carries its protocol";
    // NFattTemp holds the document number right-aligned in 20 characters, the form in which 9
    // sorts before 10.
    EXPECT_EQ(f.ws->db.scalar("SELECT NFattTemp FROM Registrazioni WHERE NFatt = '9'").toString(),
              QString(19, ' ') + "9");
}

TEST(TDM, NumberingAfterADateLooksAtLaterPrintsAndProtocols)
{
    Fixture f;
    TDM &dm = *f.ws->dm;
    auto &svc = dm.registrations();
    Registration later = salesInvoice(QDate(2024, 6, 1), "1", 100, 22); // gets a protocol
    svc.save(later, std::nullopt);
    // With automatic protocols on, a later protocolled row of register 1 gives 3. The date itself,
    // register 3 and register 0 give 0.
    EXPECT_EQ(dm.CheckNumberingAfter(1, QDate(2024, 5, 1)), 3);
    EXPECT_EQ(dm.CheckNumberingAfter(1, QDate(2024, 6, 1)), 0) << "only rows after the date";
    EXPECT_EQ(dm.CheckNumberingAfter(3, QDate(2024, 5, 1)), 0) << "another register";
    EXPECT_EQ(dm.CheckNumberingAfter(0, QDate(2024, 5, 1)), 0);
    dm.setProtocolloAutomatico(false);
    // Once protocols are no longer automatic they stop counting, even though the row still has
    // one.
    EXPECT_EQ(dm.CheckNumberingAfter(1, QDate(2024, 5, 1)), 0);
    // A later row in the printed register gives 1.
    f.ws->db.exec("UPDATE Registrazioni SET IVAReg = 1");
    EXPECT_EQ(dm.CheckNumberingAfter(1, QDate(2024, 5, 1)), 1);
    // A later row with NRegBol set gives 2, which wins over the IVAReg that gave 1. It holds for
    // register 97 too, so this check does not look at the register.
    f.ws->db.exec("UPDATE Registrazioni SET NRegBol = 4");
    EXPECT_EQ(dm.CheckNumberingAfter(1, QDate(2024, 5, 1)), 2);
    EXPECT_EQ(dm.CheckNumberingAfter(97, QDate(2024, 5, 1)), 2);
    EXPECT_EQ(dm.CheckNumberingAfter(1, QDate(2023, 5, 1)), 0) << "up to the end of the date's year";
}

TEST(TDM, TheEditedRegistrationSavesFromItsBufferAndMovesWithItsDate)
{
    Fixture f;
    TDM &dm = *f.ws->dm;
    typeNewRegistration(dm, QDate(2024, 7, 1), {{1, "10-1-C1", 122.0, 0.0}, {2, "40-1", 0.0, 100.0}, {3, "20-1", 0.0, 22.0}});
    engine::MemTable &r = *dm.TUnaReg;
    r.first();
    // Posting looked the account up: LookConto is its description, Conto its first part and Valuta
    // the currency of the date.
    EXPECT_EQ(r.fieldByName("LookConto").asString(), "Rossi");
    EXPECT_EQ(r.fieldByName("Conto").asString(), "10") << "the line takes the account's parts on post";
    EXPECT_EQ(r.fieldByName("Valuta").asString(), "EUR");
    ASSERT_TRUE(dm.SaveRegistration(std::nullopt, true));
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-07-01'"), 3);

    // Refills TUnaReg with the stored lines of registration 1 on that date.
    ASSERT_TRUE(dm.LoadRegistration(1, QDate(2024, 7, 1)));
    EXPECT_EQ(r.recordCount(), 3);
    for (r.first(); !r.eof(); r.next()) {
        r.edit();
        r.fieldByName("Data").setValue(QDate(2024, 7, 9));
        r.post();
    }
    // The total stays 3, so the lines under the old date are replaced rather than left beside the
    // moved ones.
    ASSERT_TRUE(dm.SaveRegistration());
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni"), 3);
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = 1 AND Data = '2024-07-09'"), 3);

    // An unbalanced one is refused and what was typed stays.
    r.first();
    r.edit();
    // Dare 1 against Avere 100 + 22 leaves the lines unbalanced.
    r.fieldByName("Dare").setValue(1.0);
    r.post();
    // The snapshot covers the whole database, so a refused save must not write even part of the
    // lines.
    const QString before = snapshot(f.ws->db);
    EXPECT_FALSE(dm.SaveRegistration(std::nullopt, true));
    EXPECT_EQ(f.ws->warnings().last(), "Attenzione. Scritture non a pareggio.");
    EXPECT_EQ(snapshot(f.ws->db), before);
    r.first();
    // The buffer keeps the typed 1 so the user can correct it and save again.
    EXPECT_DOUBLE_EQ(r.fieldByName("Dare").asFloat(), 1.0);
}

namespace {

// A progress window that says whether it is on the screen.
struct ShownProgress : platform::IProgress {
    // visible is true from showProgress until hideProgress; shown counts the showings.
    bool visible = false;
    int shown = 0;
    void showProgress(const QString &, const QString &, int) override
    {
        visible = true;
        ++shown;
    }
    void setText(const QString &) override {}
    void setPosition(int) override {}
    void stepProgress() override {}
    void hideProgress() override { visible = false; }
};

// The warnings shown while the progress window was on the screen over them.
struct WarningsUnderProgress : platform::ScriptedUserInteraction {
    // The window to watch; with none, no warning counts as covered.
    const ShownProgress *progress = nullptr;
    QStringList covered;
    void showWarning(const QString &text) override
    {
        if (progress && progress->visible)
            covered << text;
        // Forwarding to the scripted base keeps every warning, covered or not, in texts().
        ScriptedUserInteraction::showWarning(text);
    }
};

} // namespace

// A save the books refuse (here, into a closed year) shows why with no
// progress window over the message, and stores nothing.
TEST(TDM, ARefusedSaveIsShownWithNoProgressWindowOverIt)
{
    Fixture f;
    // The causal 99 entry on the year's last day closes 2024, so the later save dated in 2024 is
    // refused.
    saveLines(*f.ws->dm, QDate(2024, 12, 31), {line(1, "20-1", 0, 10, "Chiusura"), line(2, "10-10", 10, 0, "Chiusura")}, 99);
    ShownProgress progress;
    WarningsUnderProgress ui;
    ui.progress = &progress;
    // A second TDM on the same database, built with the watching ui and progress, so these are the
    // windows this save uses.
    TDM dm(f.ws->db, &ui, &progress);
    typeNewRegistration(dm, QDate(2024, 12, 20), {{1, "10-10", 5.98, 0.0}, {2, "10-1-C1", 0.0, 5.98}});
    const QString before = snapshot(f.ws->db);
    EXPECT_FALSE(dm.SaveRegistration(std::nullopt, true));
    const QStringList warned = ui.texts(platform::ScriptedUserInteraction::Shown::Warning);
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned.first().startsWith("L'esercizio 2024 è chiuso")) << warned.first().toStdString();
    EXPECT_EQ(progress.shown, 1) << "the save showed its progress";
    // Joining the covered warnings into one string makes a failure print them. Empty means the
    // progress was hidden before the warning appeared.
    EXPECT_EQ(ui.covered.join(" | ").toStdString(), "");
    // It also stays hidden after the refused save.
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(snapshot(f.ws->db), before);
}

TEST(TDM, TheCurrencyTableRoundsAmountsToTheirUnit)
{
    Fixture f;
    TDM &dm = *f.ws->dm;
    EXPECT_EQ(dm.Valute->recordCount(), 4);
    // Conversion rounds to the target unit. 2.675 EUR comes out 2.68, a half rounded up although
    // the binary double of 2.675 lies just below it. 1500.5 lire become 1501, and 1936.27 lire
    // convert to exactly 1 euro.
    EXPECT_DOUBLE_EQ(dm.ConvertAmount("EUR", "EUR", 1, "V", 2.675), 2.68);
    EXPECT_DOUBLE_EQ(dm.ConvertAmount("LIT", "LIT", 1, "V", 1500.5), 1501);
    EXPECT_DOUBLE_EQ(dm.ConvertAmount("LIT", "EUR", 1, "V", 1936.27), 1);
    // An unknown currency gives 0 and a warning rather than failing.
    EXPECT_DOUBLE_EQ(dm.ConvertAmount("XXX", "EUR", 1, "V", 5), 0);
    EXPECT_EQ(f.ws->warnings().last(), "Tasso di conversione non trovato.");
    // The text form rounds to two decimals, with dots for thousands and a comma for decimals.
    EXPECT_EQ(dm.ConvertAmountText("EUR", "EUR", 1, "V", 1234567.891), "1.234.567,89");
    // A date's currency switches from lire to euro on 1 January 2002.
    EXPECT_EQ(dm.CurrencyOf(QDate(2001, 12, 31)), "LIT");
    EXPECT_EQ(dm.CurrencyOf(QDate(2002, 1, 1)), "EUR");
}

TEST(TDM, CausalTemplatesKeepTheirRangeAndTheirLines)
{
    Fixture f;
    TDM &dm = *f.ws->dm;
    dm.OpenTables();
    engine::Table &t = *dm.TTutteCausali;
    t.append();
    t.fieldByName("Causale").setValue(81);
    // Templates must be numbered 20 to 80. Post throws AbortException and warns, and the record
    // stays in insert, so the number can be corrected and posted again.
    EXPECT_THROW(t.post(), engine::AbortException);
    EXPECT_EQ(f.ws->warnings().last(), "La CAUSALE deve essere un numero compreso tra 20 e 80.");
    t.fieldByName("Causale").setValue(21);
    t.fieldByName("Descr").setValue("Pagamento fornitore");
    t.post();
    engine::Table &lines = *dm.TCausali;
    // Two lines of template 21 go into TCausali; they land in the Causale table with IDs 1 and 2.
    for (int i = 0; i < 2; ++i) {
        lines.append();
        lines.fieldByName("Causale").setValue(21);
        lines.fieldByName("Dare").setValue("20-1");
        lines.post();
    }
    EXPECT_EQ(f.ws->db.scalar("SELECT GROUP_CONCAT(ID) FROM Causale").toString(), "1,2");
    // Removing the template from TTutteCausali removes its lines too.
    t.remove();
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM Causale"), 0);
}

TEST(TDM, UpgradeAddsTheFiscalCodeWhereItIsMissing)
{
    Fixture f;
    // Dropping the column stands for an older database. UpgradeTables must add it back and keep
    // all 11 chart rows.
    f.ws->db.exec("ALTER TABLE PDC DROP COLUMN CodiceFiscale");
    f.ws->dm->UpgradeTables();
    EXPECT_TRUE(f.ws->db.tables().hasField("PDC.DB", "CodiceFiscale"));
    EXPECT_EQ(count(f.ws->db, "SELECT COUNT(*) FROM PDC"), 11);
}
