/*
 * Tests the VAT document rules: a row's VAT rounded to its currency, totals with each row's
 * deductible share, the two posting lines a causal produces and how they change when the document
 * changes, and the stored VAT rows. They also cover the deferred VAT transfer and its amount
 * prompt, and protocol numbering when two workstations save into one register at once. Most tests
 * call the VatDocument and DeferredVat functions directly on values. Those that need the chart use
 * a Fixture, and the last runs this test binary twice as child processes over one data folder.
 */
#include "AccountingFixture.h"

#include "accounting/DeferredVat.h"
#include "accounting/PostingAccounts.h"
#include "accounting/VatDocument.h"
#include "tests/support/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <gtest/gtest.h>

using namespace acctfixture;
using accounting::Row;
using accounting::rowNumber;
using accounting::rowText;
using accounting::rowWhole;
namespace VD = accounting::VatDocument;

TEST(VatDocument, TheVatOfARowIsRoundedToItsCurrency)
{
    struct Case {
        double imponibile, perc;
        const char *valuta;
        double expected;
    } cases[] = {
        {1000, 20, "EUR", 200},     {1000, 22, "EUR", 220},   {33.33, 22, "EUR", 7.33},
        {10.05, 10, "EUR", 1.01},   {1001, 20, "LIT", 201},   {12345, 10, "LIT", 1235},
        {0, 22, "EUR", 0},          {-100, 22, "EUR", -22},   {1000, 0, "EUR", 0},
    };
    // RowVat is taxable × rate / 100 rounded to the currency: 33.33 at 22% is 7.3326, giving 7.33,
    // and 10.05 at 10% is 1.005, giving 1.01. In lire 1001 at 20% (200.2) gives 201, so a fraction
    // below a half goes up too.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(VD::RowVat(c.imponibile, c.perc, c.valuta), c.expected)
            << c.imponibile << " at " << c.perc << " in " << c.valuta;
}

TEST(VatDocument, TotalsTakeTheDeductibleShareOfEachRow)
{
    struct Case {
        int causale;
        const char *valuta;
        QList<VD::VatRow> rows;
        double total, deductible;
    } cases[] = {
        // A sales invoice at 20%.
        {1, "EUR", {{"20", 20, 1000, 200, 0}}, 1200, 200},
        // A purchase with 40% not deductible: the supplier owes all the VAT.
        {3, "EUR", {{"20", 20, 1000, 200, 40}}, 1200, 120},
        // In lire a deductible share of 33.3 becomes 34.
        {3, "LIT", {{"20", 20, 555, 111, 70}}, 666, 34},
        // Receipts: the total is the taxable amount.
        {2, "EUR", {{"20", 20, 1000, 200, 0}}, 1000, 200},
        // Two rates.
        {1, "EUR", {{"22", 22, 1000, 220, 0}, {"10", 10, 500, 50, 0}}, 1770, 270},
        // Each row's share is rounded before the sum: 0.005 twice is 0.02, not 0.01.
        {3, "EUR", {{"22", 22, 0, 0.01, 50}, {"22", 22, 0, 0.01, 50}}, 0.02, 0.02},
    };
    // Each VatRow is code, rate, taxable, VAT and percent not deductible. The deductible part is
    // the VAT less that percent, rounded per row: 200 less 40% is 120.
    for (const Case &c : cases) {
        const VD::Totals t = VD::Compute(c.causale, c.valuta, c.rows);
        EXPECT_DOUBLE_EQ(t.total, c.total) << "causal " << c.causale;
        EXPECT_DOUBLE_EQ(t.deductible, c.deductible) << "causal " << c.causale;
    }
}

namespace {

// A fixed header for a causal: registration 7 dated in 2024, protocol 00003, and the register TDM
// assigns to the causal.
VD::Header header(int causale)
{
    VD::Header h;
    h.causale = causale;
    h.libroIva = accounting::TDM::LibroIVAForCausale(causale);
    h.nReg = 7;
    h.data = QDate(2024, 5, 20);
    h.valuta = "EUR";
    h.ragSoc = "Rossi";
    h.partitaIva = "01234567890";
    h.dFatt = QDate(2024, 5, 18);
    h.nFatt = "12";
    h.nProt = "00003";
    return h;
}

double dare(const Row &r) { return rowNumber(r, "DARE"); }
double avere(const Row &r) { return rowNumber(r, "AVERE"); }

} // namespace

TEST(VatDocument, EachCausalPutsTheTwoLinesOnItsSides)
{
    struct Case {
        int causale;
        const char *description;
        bool counterpartDare, vatDare;
        double tFatt;
    } cases[] = {
        {1, "Fattura di vendita", true, false, 1200},  {2, "Corrispettivi", false, false, 1200},
        {3, "Fattura di acquisto", false, true, 1200}, {4, "Nota di credito", true, false, 1200},
        {5, "Nota di addebito", false, true, 1200},    {6, "Fattura IVA differita", true, false, 1200},
    };
    for (const Case &c : cases) {
        const QList<VD::VatRow> rows = {{"20", 20, 1000, 200, 0}};
        const VD::Totals t = VD::Compute(c.causale, "EUR", rows);
        const QList<Row> lines = VD::ApplyToLines({}, header(c.causale), {}, "10-1-C1", "20-1", t);
        ASSERT_EQ(lines.size(), 2) << c.causale;
        const Row &cp = lines[0], &vat = lines[1];
        EXPECT_EQ(rowWhole(cp, "NRIGA"), 1);
        EXPECT_EQ(rowWhole(vat, "NRIGA"), 2);
        EXPECT_EQ(rowText(cp, "DESCRIZIONE"), c.description);
        EXPECT_EQ(rowText(cp, "CONTOSOTTOCONTO"), "10-1-C1");
        EXPECT_EQ(rowText(vat, "CONTOSOTTOCONTO"), "20-1");
        const double total = c.causale == 2 ? 1000 : 1200;
        EXPECT_DOUBLE_EQ(c.counterpartDare ? dare(cp) : avere(cp), total) << c.causale;
        EXPECT_DOUBLE_EQ(c.counterpartDare ? avere(cp) : dare(cp), 0) << c.causale;
        EXPECT_DOUBLE_EQ(c.vatDare ? dare(vat) : avere(vat), 200) << c.causale;
        // TFATT keeps taxable plus VAT, 1200, even for receipts (causal 2), whose counterpart
        // amount is only 1000.
        EXPECT_DOUBLE_EQ(rowNumber(cp, "TFATT"), c.tFatt) << c.causale;
        EXPECT_EQ(rowText(cp, "RAGSOC"), "Rossi");
        EXPECT_TRUE(accounting::rowFlag(cp, "FATTURA"));
        EXPECT_TRUE(accounting::rowFlag(vat, "FATTURA"));
        EXPECT_EQ(rowText(vat, "NPROT"), "00003");
        EXPECT_EQ(rowWhole(vat, "LIBROIVA"), accounting::TDM::LibroIVAForCausale(c.causale));
    }
}

TEST(VatDocument, AChangeRewritesItsLinesAndKeepsTheOthers)
{
    QList<VD::VatRow> rows = {{"20", 20, 1000, 200, 0}};
    QList<Row> lines = VD::ApplyToLines({}, header(1), {}, "10-1-C1", "20-1", VD::Compute(1, "EUR", rows));
    lines << line(3, "40-1", 0, 1000, "Fattura di vendita");
    ASSERT_EQ(VD::CounterpartOf(lines), "10-1-C1");

    // All VAT gone: the VAT line goes, the revenue line stays.
    rows = {{"ES", 0, 1000, 0, 0}};
    // With C1 as the previous counterpart and C2 as the new one, the first line is rewritten in
    // place, and its amount drops to the exempt total of 1000.
    lines = VD::ApplyToLines(lines, header(1), "10-1-C1", "10-1-C2", "20-1", VD::Compute(1, "EUR", rows));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(rowText(lines[0], "CONTOSOTTOCONTO"), "10-1-C2") << "the counterpart changed in place";
    EXPECT_DOUBLE_EQ(dare(lines[0]), 1000);
    EXPECT_EQ(rowText(lines[1], "CONTOSOTTOCONTO"), "40-1");

    // VAT back: appended after the last line.
    rows = {{"20", 20, 1000, 200, 0}};
    // The returning VAT line takes number 4, one past the highest left (3), and the counterpart
    // rises to 1200.
    lines = VD::ApplyToLines(lines, header(1), "10-1-C2", "10-1-C2", "20-1", VD::Compute(1, "EUR", rows));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(rowText(lines[2], "CONTOSOTTOCONTO"), "20-1");
    EXPECT_EQ(rowWhole(lines[2], "NRIGA"), 4);
    EXPECT_DOUBLE_EQ(avere(lines[2]), 200);
    EXPECT_DOUBLE_EQ(dare(lines[0]), 1200);
}

TEST(VatDocument, VatRowsWithoutAmountsAreNotKept)
{
    // The 10% row has neither taxable nor VAT and is dropped. The kept row is stamped with the
    // currency passed, and FromFattRows reads it back as a VatRow.
    const QList<Row> fatt = VD::FattRows({{"22", 22, 100, 22, 0}, {"10", 10, 0, 0, 0}}, "LIT");
    ASSERT_EQ(fatt.size(), 1);
    EXPECT_EQ(rowText(fatt[0], "VALUTA"), "LIT");
    EXPECT_EQ(VD::FromFattRows(fatt).first().codIva, "22");
}

namespace {

// Posting accounts naming only the deferred VAT account and the sales VAT account that BuildLines
// reads.
accounting::PostingAccounts vatAccounts(const QString &deferred, const QString &sales)
{
    accounting::PostingAccounts p;
    p.setAccount("Iva_Differita", deferred);
    p.setAccount("Iva_Vendite", sales);
    return p;
}

} // namespace

TEST(DeferredVat, TheTransferMovesTheAmountBetweenTheTwoVatAccounts)
{
    Fixture f;
    // Adds the deferred VAT account 20-2, which the fixture's chart lacks.
    f.ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, CSP, CEPP, Descr) VALUES ('20', '2', '20-2', 'P', 'IVA differita')");
    accounting::DeferredVat::Document doc{"12", "", "EUR", 9, QDate(2024, 3, 1), QDate(2024, 5, 20)};
    const QList<Row> lines =
        accounting::DeferredVat::BuildLines(f.ws->dm->books(), vatAccounts("20-2", "20-1"), doc, 220);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(rowText(lines[0], "CONTOSOTTOCONTO"), "20-2");
    EXPECT_EQ(rowText(lines[0], "SOTTOCONTO"), "2");
    EXPECT_DOUBLE_EQ(dare(lines[0]), 220);
    EXPECT_EQ(rowText(lines[1], "CONTOSOTTOCONTO"), "20-1");
    EXPECT_DOUBLE_EQ(avere(lines[1]), 220);
    for (const Row &l : lines) {
        EXPECT_EQ(rowWhole(l, "CAUSALE"), 7);
        EXPECT_EQ(rowWhole(l, "NREG"), 9);
        EXPECT_EQ(rowText(l, "DESCRIZIONE"), "Storno a IVA ns debito");
        EXPECT_FALSE(accounting::rowFlag(l, "FATTURA"));
    }

    struct Missing {
        const char *deferred, *sales, *message;
    } missing[] = {{"", "20-1", "Conto IVA a esigibilità differita non configurato."},
                   {"99-9", "20-1", "Conto IVA a esigibilità differita non configurato."},
                   {"20-2", "", "Conto IVA vendite non configurato."},
                   {"20-2", "88", "Conto IVA vendite non configurato."}};
    // A blank key or one not in the chart (99-9, 88) must throw BooksError with that account's
    // message; reaching ADD_FAILURE means nothing was thrown.
    for (const Missing &m : missing) {
        try {
            accounting::DeferredVat::BuildLines(f.ws->dm->books(), vatAccounts(m.deferred, m.sales), doc, 220);
            ADD_FAILURE() << m.deferred << " / " << m.sales;
        } catch (const accounting::BooksError &e) {
            EXPECT_EQ(e.text(), m.message);
        }
    }
}

TEST(DeferredVat, TheAmountIsAskedUntilItIsANumber)
{
    platform::ScriptedUserInteraction ui;
    // Answers are taken in turn. The two that are not numbers each get a warning and are asked
    // again; then '1.220,50' reads with a dot for thousands and a comma for decimals.
    ui.inputAnswers = {QString("dodici"), QString("1,2,3"), QString("1.220,50")};
    EXPECT_EQ(accounting::DeferredVat::AskAmount(ui, 10), std::optional<double>(1220.5));
    EXPECT_EQ(ui.texts(platform::ScriptedUserInteraction::Shown::Warning),
              (QStringList{"«Importo»: «dodici» non è un numero valido.", "«Importo»: «1,2,3» non è un numero valido."}));
    ui.inputAnswers = {QString("1.000.000")};
    EXPECT_EQ(accounting::DeferredVat::AskAmount(ui, 10), std::optional<double>(1000000));
    // Empty, zero and a cancelled prompt (nullopt) all give nullopt.
    ui.inputAnswers = {QString("")};
    EXPECT_EQ(accounting::DeferredVat::AskAmount(ui, 10), std::nullopt) << "empty: nothing to store";
    ui.inputAnswers = {QString("0")};
    EXPECT_EQ(accounting::DeferredVat::AskAmount(ui, 10), std::nullopt) << "zero: nothing to store";
    ui.inputAnswers = {std::nullopt};
    EXPECT_EQ(accounting::DeferredVat::AskAmount(ui, 10), std::nullopt);
}

// A workstation that registers sales invoices with the protocol proposed
// before the save, as the causal choice proposes it.
// Arguments: data folder, temporary folder, invoices, start file.
TARVELLO_CHILD(saveProposedProtocols)
{
    // Opens the shared data folder with this process's own temporary folder.
    Workstation ws(args.at(0), args.at(1));
    QTextStream out(stdout);
    // 'ready' tells the parent this process is set up. It then polls every 2 ms for the start
    // file, so both workstations begin together.
    out << "ready" << Qt::endl;
    while (!QFile::exists(args.at(3)))
        QThread::msleep(2);
    auto &svc = ws.dm->registrations();
    for (int i = 0; i < args.at(2).toInt(); ++i) {
        accounting::Registration reg = salesInvoice(QDate(2024, 6, 1 + i % 28), QString::number(i), 100, 22);
        // The proposal is register 10's last protocol in 2024 plus one, as five zero-padded
        // digits, read before the save.
        const QString proposed = QString("%1").arg(svc.lastProtocol(2024, 10) + 1, 5, 10, QChar('0'));
        for (Row &l : reg.lines)
            l.insert("NPROT", proposed);
        QThread::msleep(1); // let the other workstation propose the same number
        try {
            svc.save(reg, std::nullopt);
        } catch (const accounting::BooksError &e) {
            // A refused save prints its text on stderr and exits with 3, which the parent reports.
            QTextStream(stderr) << e.text() << Qt::endl;
            return 3;
        }
    }
    return 0;
}

TEST(VatDocument, TwoWorkstationsRegisteringInOneRegisterGetConsecutiveDistinctProtocols)
{
    Fixture f;
    const int each = 12;
    const QString go = f.dir.file("go");
    QProcess a, b;
    // Both children share the data folder but each has its own temporary folder.
    for (auto [p, tmp] : {std::pair{&a, "TmpA"}, {&b, "TmpB"}})
        p->start(testsupport::selfPath(), {"--child", "saveProposedProtocols", f.dataFolder(), f.dir.file(tmp),
                                           QString::number(each), go});
    for (QProcess *p : {&a, &b}) {
        // Waits up to 30 s for each child's 'ready' line before the start file is created.
        ASSERT_TRUE(p->waitForReadyRead(30000)) << p->readAllStandardError().toStdString();
        ASSERT_EQ(p->readLine().trimmed(), "ready");
    }
    // Creating the file releases both children at once.
    QFile(go).open(QIODevice::WriteOnly);
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    engine::Database &db = f.ws->db;
    // Exit code 0 from both means no save was refused. With 24 distinct protocols, one per
    // registration, from 00001 to 00024, the clashing proposals must have been resolved into
    // consecutive numbers without gaps or repeats.
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NProt) FROM Registrazioni"), 2 * each);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM (SELECT DISTINCT NReg, NProt FROM Registrazioni)"), 2 * each)
        << "every line of a registration carries its protocol";
    EXPECT_EQ(db.scalar("SELECT MIN(NProt) FROM Registrazioni").toString(), "00001");
    EXPECT_EQ(db.scalar("SELECT MAX(NProt) FROM Registrazioni").toString(), QString("%1").arg(2 * each, 5, 10, QChar('0')));
}
