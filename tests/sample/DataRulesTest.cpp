// The data rules' checker on the sample company after a year's work done by
// the programs' own routines (invoices calculated, their due dates, a cash
// payment and a RiBa batch, everything booked, the year closed and reopened):
// it finds nothing there, and each break of a copy of that folder, one row of
// the table, is named by the rule it breaks.

#include "accounting/DocumentImport.h"
#include "accounting/PaymentImport.h"
#include "accounting/PostingAccounts.h"
#include "accounting/TDM.h"
#include "accounting/YearEnd.h"
#include "cashbook/DocumentImport.h"
#include "core/Recalc.h"
#include "core/VatInclusion.h"
#include "documents/SampleAccounts.h"
#include "documents/SampleData.h"
#include "duedates/DueDateImport.h"
#include "duedates/TDMTabelleScad.h"
#include "engine/Database.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/DataRules.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QElapsedTimer>

#include <iostream>
#include <span>

#include <gtest/gtest.h>

namespace {

namespace DI = accounting::DocumentImport;
namespace PI = accounting::PaymentImport;

// One invoice line as given: description, quantity, unit price, line discount in percent (stored
// as SCONTO1) and VAT code.
struct Line {
    const char *description;
    double qta, prezzo, sconto;
    const char *iva;
};

// A sales invoice of "Fuori listino" lines, calculated by the documents'
// own calculation and stored with its figures.
qint64 storeInvoice(engine::Database &db, const QString &number, const QDate &day, const QString &customer,
                    const QList<Line> &lines, double collectionCharge = 0)
{
    // The next NUMERO after the highest in doct00, 1 on an empty table.
    const qint64 numero = db.scalar(QStringLiteral("SELECT COALESCE(MAX(NUMERO), 0) + 1 FROM doct00")).toLongLong();
    // The header takes name, VAT number, fiscal code, payment term and bank from the customer's
    // CLI00 row; the number is right-justified to 15 characters, so "1" is stored as 14 spaces and
    // "1", the form the tests' NUMDOC literals and CodiceInt strings use.
    db.exec(QStringLiteral("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, CF, CODPAG, "
                           "VALUTA, CODBANCA, CALCOLATO) SELECT ?1, ?2, 'FA', ?3, ?4, CODICE, RAGIONE, PIVA, CF, COD_PAG, "
                           "'EUR', CODBANCA, 1 FROM CLI00 WHERE CODICE = ?5"),
            {numero, QString::number(day.year()), number.rightJustified(15, QLatin1Char(' ')), day, customer});
    core::RecalcInput in;
    in.header.valuta = QStringLiteral("EUR");
    in.header.data = day;
    // Read back from the row just written, so the terms are the customer's COD_PAG.
    in.header.codPag = db.scalar(QStringLiteral("SELECT CODPAG FROM doct00 WHERE NUMERO = ?1"), {numero}).toString();
    // A collection charge outside VAT.
    in.header.speseBanca = collectionCharge;
    in.header.ivaSpBanca = QStringLiteral("E15");
    // The charge and its VAT code are written to the header too, so the stored row carries what
    // the calculation was given.
    db.exec(QStringLiteral("UPDATE doct00 SET SPESEBANCA = ?2, IVASPBANCA = ?3 WHERE NUMERO = ?1"),
            {numero, in.header.speseBanca, in.header.ivaSpBanca});
    // vatRates must hold every code the calculation meets: the charge's code first, then each
    // line's code once.
    in.vatRates.insert(in.header.ivaSpBanca, core::GetVatRate(db, in.header.ivaSpBanca));
    in.terms = core::ReadPaymentTerms(db, in.header.codPag);
    int riga = 0;
    for (const Line &l : lines) {
        core::DocumentLine d;
        d.riga = riga += 100;
        // Lines with no article: listino, listest and codartf are all "Fuori listino".
        d.listino = d.listest = d.codartf = QStringLiteral("Fuori listino");
        d.iva = QString::fromLatin1(l.iva);
        d.qta = l.qta;
        d.prezzo = l.prezzo;
        d.sconto1 = l.sconto;
        in.lines.push_back(d);
        if (!in.vatRates.contains(d.iva))
            in.vatRates.insert(d.iva, core::GetVatRate(db, d.iva));
    }
    // One empty article per line, so articles and lines have the same size.
    in.articles.resize(in.lines.size());
    in.options.precisione = true;
    // The range 0 to 1000000 takes in every riga the loop gives.
    in.options.fromRiga = 0;
    in.options.toRiga = 1000000;
    in.today = day;
    const core::RecalcResult r = core::CalculateDocument(in);
    // Each calculated line is stored with the next AUTOINC, UM "NR", NPEZZI 1 and account
    // 4000-0001; its description comes from the given line of the same index.
    for (size_t i = 0; i < r.lines.size(); ++i) {
        const core::DocumentLine &d = r.lines[i];
        const qint64 autoinc = db.scalar(QStringLiteral("SELECT COALESCE(MAX(AUTOINC), 0) + 1 FROM docd00")).toLongLong();
        db.exec(QStringLiteral("INSERT INTO docd00 (NUMERO, AUTOINC, RIGA, LISTINO, LISTEST, CODARTF, DESCRIZION, UM, QTA, "
                               "NPEZZI, PREZZO, PREZZO1, SCONTO1, PREZZO2, IVA, CSP) VALUES (?1, ?2, ?3, ?4, ?4, ?4, ?5, 'NR', "
                               "?6, 1, ?7, ?8, ?9, ?10, ?11, '4000-0001')"),
                {numero, autoinc, d.riga, d.listino, QString::fromLatin1(lines[int(i)].description), d.qta, d.prezzo,
                 d.prezzo1, d.sconto1, d.prezzo2, d.iva});
    }
    const core::DocumentTotals &t = r.totals;
    // Placeholders ?2 to ?11 follow the order of p, after NUMERO as ?1.
    QStringList set{QStringLiteral("TOTMERCE = ?2"), QStringLiteral("NETTOMERCE = ?3"), QStringLiteral("IMPONIBILE = ?4"),
                    QStringLiteral("IVA = ?5"), QStringLiteral("IMP_RIT = ?6"), QStringLiteral("TOTSPDOC = ?7"),
                    QStringLiteral("TOTPRIRIT = ?8"), QStringLiteral("TOTALE = ?9"), QStringLiteral("TOTALEEURO = ?10"),
                    QStringLiteral("TOTIPO = ?11")};
    QVariantList p{numero, t.totMerce, t.nettoMerce, t.imponibile, t.iva, t.withholding, t.totSpDoc, t.totPriRit, t.totale,
                   t.totaleEuro, t.totIpo};
    // Slot placeholders are numbered from the size of p: p holds 11 values, so slot 1 takes ?12,
    // ?13 and ?14, and slot 3 ends at ?20.
    for (int n = 0; n < 3; ++n) {
        set << QStringLiteral("IMPONIB%1 = ?%2, IVA%1 = ?%3, ALIVA%1 = ?%4").arg(n + 1).arg(p.size() + 1).arg(p.size() + 2).arg(p.size() + 3);
        p << t.slots[size_t(n)].taxable << t.slots[size_t(n)].vat << t.slots[size_t(n)].shortName;
    }
    // The six instalments then take ?21 to ?32; an instalment without a valid date is stored as
    // NULL.
    for (int n = 0; n < 6; ++n) {
        set << QStringLiteral("IMP%1 = ?%2, SCAD%1 = ?%3").arg(n + 1).arg(p.size() + 1).arg(p.size() + 2);
        const QDate due = t.instalments->dates[size_t(n)];
        p << t.instalments->amounts[size_t(n)] << (due.isValid() ? QVariant(due) : QVariant());
    }
    // One UPDATE writes every figure at once.
    db.exec(QStringLiteral("UPDATE doct00 SET %1 WHERE NUMERO = ?1").arg(set.join(QStringLiteral(", "))), p);
    return numero;
}

// The sample company's 2026: two invoices to a customer paying by RiBa (one
// with a collection charge) and one in cash on the year's last day; their
// due dates, the cash one paid, the RiBa ones in a batch; every document, the
// payment and the batch booked; the year closed and 2027 opened; the
// invoices taken into the cash book.
void makeConsistentFolder(const QString &folder, const QString &programFolder)
{
    ASSERT_TRUE(documents::MakeSampleDataFolder(folder, QStringLiteral("2026"), true));
    ASSERT_TRUE(documents::WriteSamplePostingAccounts(programFolder));
    const accounting::PostingAccounts conti =
        accounting::PostingAccounts::read(QDir(programFolder).filePath(QStringLiteral("Tarvello.ini")));
    engine::Database db(schema::catalogue());
    // The temporary folder "Tmp" sits beside the data folder.
    db.openDataFolder(folder, QDir(folder).filePath(QStringLiteral("../Tmp")));
    // Invoice 1: 2 × 99.5 less 10% = 179.10 at "22" and 3 × 12.34 = 37.02 at "10", goods 216.12,
    // plus a charge of 3; these are the figures the breaks quote.
    storeInvoice(db, QStringLiteral("1"), QDate(2026, 3, 10), QStringLiteral("C0001"),
                 {{"Quadro elettrico", 2, 99.5, 10, "22"}, {"Posa in opera", 3, 12.34, 0, "10"}}, 3);
    storeInvoice(db, QStringLiteral("2"), QDate(2026, 5, 4), QStringLiteral("C0001"), {{"Collaudo", 1, 180, 0, "22"}});
    // Invoice 3, on 31/12/2026: 75.4 less 5% is 71.63, and with 22% VAT 87.39, the amount its cash
    // payment makes.
    storeInvoice(db, QStringLiteral("3"), QDate(2026, 12, 31), QStringLiteral("C0003"), {{"Riparazione", 1, 75.4, 5, "22"}});

    duedates::TDMTabelleScad store(db, [] { return QStringLiteral("2026"); });
    // Due dates are made from the stored invoices; the import must report ok.
    ASSERT_TRUE(duedates::DueDateImport(store, nullptr, nullptr).ImportDueDates().ok);
    QStringList cash, riba;
    // Collects due-date keys by channel, "CONTANTI" into cash and waiting for RiBa into riba, each
    // in key order.
    for (const auto &[list, channel] : {std::pair{&cash, QStringLiteral("CONTANTI")}, std::pair{&riba, duedates::RibaWaiting}}) {
        engine::Statement st = db.prepare(QStringLiteral("SELECT CHIAVE FROM SCADENZE WHERE PAGCONRIBA = ?1 ORDER BY CHIAVE"));
        st.bind(1, channel);
        while (st.next())
            *list << st.value(0).toString();
    }
    // The year must give exactly one cash due date and six for RiBa, or the folder is not the one
    // the breaks' figures describe.
    ASSERT_EQ(cash.size(), 1);
    ASSERT_EQ(riba.size(), 6);
    // Only the cash due date is paid here; the RiBa ones go into the batch.
    store.SetPaid(cash);
    duedates::Row batch;
    batch.insert(QStringLiteral("CCINTERESS"), QStringLiteral("B01"));
    batch.insert(QStringLiteral("VALUTAEI"), QStringLiteral("E"));
    batch.insert(QStringLiteral("DATAPRES"), QDate(2026, 12, 20));
    const QString code = store.InsertBatch(batch);
    // IncludeAll returns how many due dates it put in the batch, which must be all six.
    ASSERT_EQ(store.IncludeAll(riba, code, QStringLiteral("B01")), riba.size());

    platform::ScriptedUserInteraction ui;
    accounting::TDM dm(db, &ui, nullptr);
    DI::Run run(dm.books(), dm.registrations(), conti);
    int protocol = 0;
    // Each document is confirmed on its own date with the next protocol, 1, 2, 3, in euro.
    run.confirm = [&](const DI::Header &h, int) -> std::optional<DI::Confirmation> {
        return DI::Confirmation{h.data, QString::number(++protocol), QStringLiteral("EUR")};
    };
    QStringList edited;
    // Records the numbers of documents the import offers to edit and declines each; none may be
    // offered.
    run.edit = [&](accounting::Registration &, const DI::Header &h, int, const DI::Confirmation &) -> std::optional<int> {
        edited << h.numDoc.trimmed();
        return std::nullopt;
    };
    // Every question is answered yes.
    run.ask = [](const QString &) { return true; };
    const DI::Summary summary = run.Execute(QStringLiteral("2026"));
    ASSERT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    // All three invoices must be booked; the skipped list explains any shortfall.
    ASSERT_EQ(summary.documents, 3) << summary.skipped.join(QStringLiteral("; ")).toStdString();
    ASSERT_TRUE(edited.isEmpty()) << edited.join(QStringLiteral(", ")).toStdString();
    // The one cash payment and the one batch of 2026 are loaded, and each is booked with at least
    // one registration.
    QList<PI::Payment> payments = PI::LoadPayments(dm.books(), 2026);
    ASSERT_EQ(payments.size(), 1);
    ASSERT_GT(PI::RegisterPayments(dm.books(), dm.registrations(), payments, conti), 0);
    QList<PI::Batch> batches = PI::LoadBatches(dm.books(), 2026);
    ASSERT_EQ(batches.size(), 1);
    ASSERT_GT(PI::RegisterBatch(dm.books(), dm.registrations(), batches.first(), conti), 0);
    // Epilogue then Close, each returning an empty string when it succeeds, close 2026 and open
    // 2027.
    accounting::YearEnd end(dm, conti, 2026);
    ASSERT_EQ(end.Epilogue(), QString());
    ASSERT_EQ(end.Close(true), QString());
    // All three invoices must be taken into the cash book.
    ASSERT_EQ(cashbook::ImportDocumentsToCashBook(db, QStringLiteral("FA"), 1, QStringLiteral("Fattura"), QDate(2002, 1, 1)).imported, 3);
    db.close();
}

struct Break {
    const char *name;
    QStringList sql;
    QString expected; // a part of the line the checker prints
    bool remembered = false; // the checker saw the consistent folder first
};

class DataRulesTest : public ::testing::Test {
protected:
    // The consistent folder is built once for the whole suite, with the clock on 20/01/2027; each
    // test works only on copies of it.
    static void SetUpTestSuite()
    {
        // Static and on the heap, so it outlives each test; it is deleted after the suite.
        dir = new testsupport::TempDir;
        platform::setClock(&today);
        makeConsistentFolder(consistent(), dir->file(QStringLiteral("Prg")));
        platform::setClock(nullptr);
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    // Each test runs on the same fixed day the folder was built on.
    void SetUp() override { platform::setClock(&today); }
    void TearDown() override { platform::setClock(nullptr); }

    static QString consistent() { return dir->file(QStringLiteral("Doc")); }
    // A copy of the consistent folder with the statements run on it.
    QString broken(const QString &name, const QStringList &statements)
    {
        // Only the data file is copied, by copyConsistent, into a folder of the given name; the
        // statements run in one session that is closed before the folder is returned.
        const QString folder = dir->file(name);
        QDir().mkpath(folder);
        const QString file = QString::fromLatin1(engine::Database::DataFileName);
        engine::Database::copyConsistent(QDir(consistent()).filePath(file), QDir(folder).filePath(file));
        engine::Database db(schema::catalogue());
        db.openDataFolder(folder, dir->file(QStringLiteral("Tmp")));
        for (const QString &sql : statements)
            db.exec(sql);
        db.close();
        return folder;
    }

    // Each break on a copy of its own of the consistent folder, after the
    // statements of `setUp`, is named by a checker of its own; a remembered
    // break after the checker saw `seen` whole first.
    void expectEachNamed(std::span<const Break> breaks, const QStringList &setUp = {}, const QString &seen = {})
    {
        // For each break: a fresh checker; if remembered, it first checks seen, or the consistent
        // folder when seen is empty, and must find nothing; then it checks a new copy, break1,
        // break2 and so on, with setUp and then the break's statements run on it.
        for (const Break &b : breaks) {
            SCOPED_TRACE(b.name);
            testsupport::DataRules rules;
            if (b.remembered) {
                ASSERT_EQ(rules.check(seen.isEmpty() ? consistent() : seen).join(QLatin1Char('\n')).toStdString(), "");
            }
            const QStringList found = rules.check(broken(QStringLiteral("break%1").arg(++made), setUp + b.sql));
            EXPECT_TRUE(found.join(QLatin1Char('\n')).contains(b.expected))
                << "expected a line with: " << b.expected.toStdString() << "\nfound:\n" << found.join(QLatin1Char('\n')).toStdString();
        }
    }
    // Shared by every test of the suite, so no two copies get one folder name.
    static inline int made = 0;

    static inline testsupport::TempDir *dir = nullptr;
    // 20/01/2027 falls after 2026 was closed and 2027 opened.
    static inline platform::FixedClock today{QDate(2027, 1, 20)};
};

TEST_F(DataRulesTest, TheConsistentFolderBreaksNoRule)
{
    // Skipped when the suite's set-up failed or left no folder.
    if (HasFatalFailure() || !dir)
        GTEST_SKIP();
    testsupport::DataRules rules;
    EXPECT_EQ(rules.check(consistent()).join(QLatin1Char('\n')).toStdString(), "");
    // It runs after every step of the walks: one check of the sample's folder.
    QElapsedTimer timer;
    timer.start();
    rules.check(consistent());
    std::cout << "[ DataRules ] one check of the sample folder: " << timer.elapsed() << " ms" << std::endl;
}

// The registrations by what they book.
const QString invoice1Reg = QStringLiteral("(SELECT NReg FROM Registrazioni WHERE RTRIM(CodiceInt) = '2026FA              1' LIMIT 1)");
const QString invoice2Reg = QStringLiteral("(SELECT NReg FROM Registrazioni WHERE RTRIM(CodiceInt) = '2026FA              2' LIMIT 1)");
const QString invoice1 = QStringLiteral("(SELECT NUMERO FROM doct00 WHERE TIPODOC = 'FA' AND TRIM(NUMDOC) = '1')");

TEST_F(DataRulesTest, EachBreakIsNamedByItsRule)
{
    const Break breaks[] = {
        {"line discount", {"UPDATE docd00 SET SCONTO1 = 20 WHERE RIGA = 100 AND NUMERO = " + invoice1},
         "holds figures its lines do not give: line 100 PREZZO2 179.10 where QTA 2 x PREZZO1 99.5 less SCONTO1 20% over NPEZZI 1 give 159.20"},
        {"line price", {"UPDATE docd00 SET PREZZO1 = 100 WHERE RIGA = 200 AND NUMERO = " + invoice1}, "line 200 PREZZO2 37.02 where QTA 3 x PREZZO1 100 less SCONTO1 0% over NPEZZI 1 give 300.00"},
        {"goods total", {"UPDATE doct00 SET TOTMERCE = TOTMERCE + 1 WHERE NUMERO = " + invoice1}, "TOTMERCE 217.12 where its lines give 216.12"},
        {"net goods", {"UPDATE doct00 SET NETTOMERCE = 0 WHERE NUMERO = " + invoice1}, "NETTOMERCE 0.00 where its lines give 216.12"},
        {"total in euro", {"UPDATE doct00 SET TOTALEEURO = 1 WHERE NUMERO = " + invoice1}, "TOTALEEURO 1.00 where its lines give"},
        {"VAT slot name", {"UPDATE doct00 SET ALIVA2 = 'X' WHERE NUMERO = " + invoice1}, "ALIVA2 \"X\" where its lines give"},
        {"stamps not in the totals", {"UPDATE doct00 SET BOLLI = 2 WHERE NUMERO = " + invoice1}, "TOTSPDOC 3.00 where its lines give 5.00"},
        {"instalment", {"UPDATE doct00 SET IMP2 = IMP2 + 1 WHERE NUMERO = " + invoice1}, "IMP2 "},
        {"due day", {"UPDATE doct00 SET SCAD2 = '2026-05-20' WHERE NUMERO = " + invoice1}, "SCAD2 20/05/2026 where its terms give 31/05/2026"},
        {"document number twice", {"UPDATE doct00 SET NUMDOC = '              1' WHERE TIPODOC = 'FA' AND TRIM(NUMDOC) = '2'"},
         "document number FA 1/2026 is given to more than one document"},
        {"booked invoice's customer changed",
         {"UPDATE doct00 SET CODCLI = 'C0002', RAGSOC = 'BIANCHI COSTRUZIONI SPA', PIVA = '02345670166' WHERE NUMERO = " + invoice1},
         "where the document's customer is C0002"},
        {"booked document no longer calculated", {"UPDATE doct00 SET CALCOLATO = 0 WHERE NUMERO = " + invoice1}, "the document is not calculated"},
        {"customer line", {"UPDATE Registrazioni SET Dare = Dare + 1 WHERE NRiga = 1 AND NReg = " + invoice1Reg + " AND Data = '2026-03-10'"},
         "line 1 holds 263.22 where the document's total gives 262.22"},
        {"customer line's VAT number",
         {"UPDATE Registrazioni SET PartitaIVA = '09876540152' WHERE NRiga = 1 AND NReg = " + invoice1Reg + " AND Data = '2026-03-10'"},
         "line 1 has VAT number \"09876540152\" where the document has \""},
        {"VAT rows", {"UPDATE Fatt SET IVA = IVA + 1 WHERE IVA_Perc = 22 AND AnnoReg = '2026' AND NReg = " + invoice1Reg},
         "its VAT rows at 22% hold"},
        {"booked twice",
         {"INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Conto, SottoConto, Partitario, Descrizione, "
          "Causale, LibroIVA, Fattura, CodiceInt, Dare, Avere) SELECT Codice + 100000, 900, NRiga, Data, ContoSottoconto, Conto, "
          "SottoConto, Partitario, Descrizione, Causale, LibroIVA, Fattura, CodiceInt, Dare, Avere FROM Registrazioni "
          "WHERE Data = '2026-05-04'"},
         "is booked by 2 registrations: 2 del 04/05/2026, 900 del 04/05/2026"},
        {"document's date", {"UPDATE Registrazioni SET DFatt = '2027-01-31' WHERE RTRIM(CodiceInt) = '2026FA              3'"},
         "names document n. 3 del 31/01/2027 where it is n. 3 del 31/12/2026"},
        {"receipt described with the due date",
         {"UPDATE Registrazioni SET Descrizione = 'Risc. fatt. C0003 n. 3 del 31/01/2027' WHERE Descrizione LIKE 'Risc. fatt.%'"},
         "has no line \"Risc. fatt. C0003 n. 3 del 31/12/2026\", but \"Risc. fatt. C0003 n. 3 del 31/01/2027\""},
        {"payment amount", {"UPDATE Registrazioni SET Avere = Avere - 1 WHERE Descrizione LIKE 'Risc. fatt.%'"},
         "holds -86.39 on \"Risc. fatt. C0003 n. 3 del 31/12/2026\" where they make -87.39"},
        {"batch receipt", {"UPDATE Registrazioni SET Avere = Avere + 1 WHERE Descrizione = 'Pres. RIBA C0001 fatt. n. 2'"},
         "on \"Pres. RIBA C0001 fatt. n. 2\" where they make"},
        {"VAT rows without registration",
         {"INSERT INTO Fatt (NReg, AnnoReg, CodIva, Valuta, IVA_Perc, Imponibile, IVA, NonDed_Perc) VALUES (777, '2026', '22', 'EUR', 22, 10, 2.2, 0)"},
         "VAT rows of registration 777/2026 (10.00 + 2.20) belong to no registration of a VAT register"},
        {"registration number twice", {"UPDATE Registrazioni SET NReg = " + invoice1Reg + " WHERE Descrizione LIKE 'Risc. fatt.%' OR Descrizione = 'Versamento'"},
         "registration number 1 of 2026 is given to registrations of"},
        {"protocol twice", {"UPDATE Registrazioni SET NProt = '1' WHERE RTRIM(CodiceInt) = '2026FA              2'"},
         "protocol 1 of VAT register"},
        {"unbalanced", {"UPDATE Registrazioni SET Dare = Dare + 1 WHERE Descrizione = 'Versamento'"}, "does not balance: Dare"},
        {"account outside the chart", {"UPDATE Registrazioni SET ContoSottoconto = '9999-0009' WHERE NRiga = 3 AND Data = '2026-05-04'"},
         "line 3 of registration 2 del 04/05/2026 is on \"9999-0009\", not an account of the chart"},
        {"closed year's registration re-dated", {"UPDATE Registrazioni SET Data = '2027-05-04' WHERE Data = '2026-05-04'"},
         "2026 is closed but its accounts are not at zero"},
        {"closed year's registration moved within it", {"UPDATE Registrazioni SET Data = '2026-06-04' WHERE Data = '2026-05-04'"},
         "2026 is closed but its registrations changed", true},
        {"opening", {"UPDATE Registrazioni SET Dare = Dare + 1, Avere = Avere + 1 WHERE Causale = 96 AND NRiga IN (1, 2)"}, "2027 opens with"},
        {"ledger and due dates", {"UPDATE SCADENZE SET IMPORTO = IMPORTO + 1 WHERE PAGCONRIBA = 'CONTANTI'"},
         "customer C0003's ledger stands at 0.00 where his due dates leave 1.00 open"},
        {"due date's state", {"UPDATE SCADENZE SET STATOPAG = 'T' WHERE PAGCONRIBA <> 'CONTANTI'"}, "is \"T\" with payments of 0.00"},
        {"connection", {"INSERT INTO Conness (CODICE, LISTINO, CODICEINT) VALUES ('NESSUNO', 'ELNORD', 'NIENTE')"},
         "connection of NESSUNO to ELNORD NIENTE names warehouse article NESSUNO, which does not exist"},
        {"price-list row", {"INSERT INTO mag00 (LISTINO, CODICE, DESCRIZION) VALUES ('ZZZ', 'A1', 'x')"}, "price-list rows of \"ZZZ\""},
        {"document year", {"UPDATE doct00 SET DATA = '2025-12-31' WHERE NUMERO = " + invoice1}, "dated 31/12/2025, outside its year's series"},
        {"company", {"DELETE FROM Parametri", "INSERT INTO Parametri (RAGSOC, PIVA) VALUES ('ELETTRICA', '01234560158')"},
         "VAT number \"01234560158\", whose check digit is wrong"},
        {"stock", {"UPDATE Listino SET QUANT = QUANT + 1 WHERE CODICE = 'PRESA16'"}, "PRESA16"},
        {"booked line's description", {"UPDATE docd00 SET DESCRIZION = 'Altro' WHERE RIGA = 100 AND NUMERO = " + invoice1},
         "DESCRIZION=Quadro elettrico -> Altro", true},
    };
    // Each break runs on a copy of its own with no set-up statements; the two remembered ones, the
    // registration moved within its closed year and the booked line's new description, need the
    // checker to have seen the consistent folder first.
    expectEachNamed(breaks);
}

// "Check partitari CF" gives the lines of invoices the VAT number of their
// account, which the customer's card gave it: the line then agrees with its
// account, not with the document.
TEST_F(DataRulesTest, ALineGivenItsAccountsVatNumberIsNotNamed)
{
    const QString line = "WHERE NRiga = 1 AND NReg = " + invoice1Reg + " AND Data = '2026-03-10'";
    // The account the line is on and the line itself get the same new VAT number, so the line
    // agrees with its account and nothing at all may be named.
    const QStringList found = testsupport::DataRules().check(
        broken(QStringLiteral("realigned"),
               {"UPDATE PDC SET PartitaIVA = '09876540152' WHERE TRIM(CSP) = (SELECT TRIM(ContoSottoconto) FROM Registrazioni " + line + ")",
                "UPDATE Registrazioni SET PartitaIVA = '09876540152' " + line}));
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), "");
}

// A type not numbered progressively takes a number already given: two of its
// documents with one number are not named, as they are for a progressive type.
TEST_F(DataRulesTest, ANumberTwiceIsNamedOnlyForATypeNumberedProgressively)
{
    // Invoice 2 is given invoice 1's number.
    const QStringList twice = {"UPDATE doct00 SET NUMDOC = '              1' WHERE TIPODOC = 'FA' AND TRIM(NUMDOC) = '2'"};
    // Runs once with FA numbered progressively and once not; only the first names the two
    // documents, listing their NUMERO.
    for (const bool progressive : {true, false}) {
        SCOPED_TRACE(progressive ? "progressive" : "not progressive");
        QStringList sql = twice;
        sql << QStringLiteral("UPDATE DOC00 SET PROGRESSIV = %1 WHERE DOC = 'FA'").arg(progressive ? 1 : 0);
        // Only lines of the document-number rule are compared.
        const QStringList found =
            testsupport::DataRules().check(broken(progressive ? QStringLiteral("progressive") : QStringLiteral("free"), sql))
                .filter(QStringLiteral("document number"));
        EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(),
                  progressive ? "document number FA 1/2026 is given to more than one document (NUMERO 6, 7)" : "");
    }
}

TEST_F(DataRulesTest, OnlyTheRegistrationKeptUnbalancedIsExemptAndOnlyAsItWasKept)
{
    // The registration of the deposit ("Versamento") is unbalanced by 1 on Dare.
    const QString folder = broken(QStringLiteral("kept"), {"UPDATE Registrazioni SET Dare = Dare + 1 WHERE Descrizione = 'Versamento'"});
    // That registration, as unbalancedRegistrations reports it, is the only one found, and the
    // checker is told to keep it; it is then not named.
    const QList<testsupport::DataRules::Registration> unbalanced = testsupport::DataRules::unbalancedRegistrations(folder);
    ASSERT_EQ(unbalanced.size(), 1);
    testsupport::DataRules rules;
    rules.keepUnbalanced(unbalanced.first());
    EXPECT_EQ(rules.check(folder).filter(QStringLiteral("does not balance")).join(QLatin1Char('\n')).toStdString(), "");

    // Made worse later, it is named; so is another one.
    engine::Database db(schema::catalogue());
    db.openDataFolder(folder, dir->file(QStringLiteral("Tmp")));
    db.exec(QStringLiteral("UPDATE Registrazioni SET Dare = Dare + 1 WHERE Descrizione = 'Versamento'"));
    db.exec(QStringLiteral("UPDATE Registrazioni SET Avere = COALESCE(Avere, 0) + 3 WHERE NRiga = 1 AND Data = '2026-05-04'"));
    db.close();
    const QStringList found = rules.check(folder).filter(QStringLiteral("does not balance"));
    EXPECT_EQ(found.size(), 2) << found.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(found.join(QLatin1Char('\n')).contains(QStringLiteral("(kept unbalanced with Dare ")))
        << found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DataRulesTest, ARegistrationChangedByHandIsThePersonsOnlyAsTheyLeftIt)
{
    // A plain copy of the consistent folder.
    const QString folder = broken(QStringLiteral("hand"), {});
    const auto change = [&](const QString &sql) {
        engine::Database db(schema::catalogue());
        db.openDataFolder(folder, dir->file(QStringLiteral("Tmp")));
        db.exec(sql);
        db.close();
    };
    const auto disagreeing = [&](testsupport::DataRules &rules) {
        return rules.check(folder).filter(QStringLiteral("disagrees with it")).join(QLatin1Char('\n'));
    };
    // Raises invoice 1's customer line by 1 each time it runs: 263.22 after the first, 264.22
    // after the second, against the total 262.22.
    const QString customerLine = "UPDATE Registrazioni SET Dare = Dare + 1 WHERE NRiga = 1 AND Data = '2026-03-10' AND NReg = " + invoice1Reg;
    testsupport::DataRules rules;
    ASSERT_EQ(disagreeing(rules).toStdString(), "");

    // Changed in the registration editor: the person's, and named as such.
    change(customerLine);
    // Marking after the change exempts that registration as it now stands.
    rules.registrationChangedByHand(1, QDate(2026, 3, 10));
    EXPECT_EQ(disagreeing(rules).toStdString(), "");
    // Asked twice, it lists the same registration and leaves the exemption in place.
    EXPECT_EQ(rules.registrationsTakenByHand(), QStringList{QStringLiteral("1 del 10/03/2026")});
    EXPECT_EQ(disagreeing(rules).toStdString(), "");

    // Changed again by any other step, it is held against its document.
    change(customerLine);
    // Changed again after the marking, it is held against its document with the new 264.22.
    EXPECT_TRUE(disagreeing(rules).contains(QStringLiteral("line 1 holds 264.22 where the document's total gives 262.22")))
        << disagreeing(rules).toStdString();

    // Only the registration the editor worked on, and only what changed in
    // that step: one changed before, or beside it, stays named.
    testsupport::DataRules fresh;
    // A new checker, never told of the hand change, names FA 1 at once.
    ASSERT_TRUE(disagreeing(fresh).contains(QStringLiteral("FA 1/2026")));
    // FA 2's VAT rows and FA 3's customer line change before registrations 1 and 2 are marked: FA
    // 1 stays named, its change coming before this checker saw it; FA 2 is exempt; FA 3 was never
    // marked.
    change("UPDATE Fatt SET IVA = IVA + 1 WHERE IVA_Perc = 22 AND AnnoReg = '2026' AND NReg = " + invoice2Reg);
    change("UPDATE Registrazioni SET Dare = Dare + 1 WHERE NRiga = 1 AND RTRIM(CodiceInt) = '2026FA              3'");
    fresh.registrationChangedByHand(1, QDate(2026, 3, 10));
    fresh.registrationChangedByHand(2, QDate(2026, 5, 4));
    const QString found = disagreeing(fresh);
    EXPECT_TRUE(found.contains(QStringLiteral("FA 1/2026"))) << found.toStdString();
    EXPECT_FALSE(found.contains(QStringLiteral("FA 2/2026"))) << found.toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("FA 3/2026"))) << found.toStdString();
}

TEST_F(DataRulesTest, APaymentsRegistrationChangedByHandIsThePersonsToo)
{
    // The receipt's line renamed and lowered, or taken away with the
    // customer's account it was on, and the registration kept so.
    const struct {
        const char *change, *sql;
    } changes[] = {
        {"renamed and lowered", "UPDATE Registrazioni SET Descrizione = 'Incasso', Avere = Avere - 1 WHERE Descrizione LIKE 'Risc. fatt.%'"},
        {"the customer's line deleted", "DELETE FROM Registrazioni WHERE Descrizione LIKE 'Risc. fatt.%'"},
    };
    int n = 0;
    for (const auto &c : changes) {
        SCOPED_TRACE(c.change);
        const QString folder = broken(QStringLiteral("handPayment%1").arg(++n), {});
        engine::Database db(schema::catalogue());
        db.openDataFolder(folder, dir->file(QStringLiteral("Tmp")));
        // The receipt registration's number and date, read before it is changed.
        engine::Statement st = db.prepare(QStringLiteral("SELECT NReg, Data FROM Registrazioni WHERE Descrizione LIKE 'Risc. fatt.%' LIMIT 1"));
        ASSERT_TRUE(st.next());
        const qint64 number = st.value(0).toLongLong();
        const QDate day = st.value(1).toDate();
        // The statement is released before the folder is changed and closed.
        st = engine::Statement();
        const auto rulesFound = [&](testsupport::DataRules &rules) {
            const QStringList found = rules.check(folder);
            // Only lines of the payment and ledger rules count.
            return (found.filter(QStringLiteral("of payment")) + found.filter(QStringLiteral("ledger"))).join(QLatin1Char('\n'));
        };
        // Two checkers see the same clean folder; only rules is told of the hand change, so other
        // names it.
        testsupport::DataRules rules, other;
        ASSERT_EQ(rulesFound(rules).toStdString(), "");
        ASSERT_EQ(rulesFound(other).toStdString(), "");
        db.exec(QString::fromLatin1(c.sql));
        db.close();
        rules.registrationChangedByHand(number, day);
        EXPECT_EQ(rulesFound(rules).toStdString(), "");
        const QString named = rulesFound(other);
        EXPECT_TRUE(named.contains(QStringLiteral("has no line \"Risc. fatt. C0003 n. 3 del 31/12/2026\""))) << named.toStdString();
        EXPECT_TRUE(named.contains(QStringLiteral("customer C0003's ledger"))) << named.toStdString();
    }
}

// A line moved onto a conto, or onto a sottoconto that has ledger accounts
// (the customer's line onto the customers' sottoconto): named, whatever else
// the line keeps of its registration.
TEST_F(DataRulesTest, ALineOnAnAccountThatTakesNoPostingsIsNamed)
{
    // The bank break points bank B01 at a customer's account and puts the payment on B01, so its
    // money line is no longer on the bank's account; the due-date breaks move the due date of
    // lowest key among those tied to a document.
    const Break breaks[] = {
        {"line on a conto",
         {"UPDATE Registrazioni SET ContoSottoconto = Conto, SottoConto = NULL, Partitario = NULL WHERE NRiga = 3 AND Data = '2026-05-04'"},
         ", a conto, which takes no postings"},
        {"line on a sottoconto with ledger accounts",
         {"UPDATE Registrazioni SET ContoSottoconto = Conto || '-' || SottoConto, Partitario = NULL "
          "WHERE NRiga = 1 AND Data = '2026-05-04'"},
         "ledger accounts, which takes no postings"},
        {"payment gone", {"DELETE FROM PAGRISC WHERE COALESCE(NREG, 0) > 0"}, "books a payment or a batch, whose payments are gone"},
        {"batch gone", {"DELETE FROM RIBAT WHERE COALESCE(NREG, 0) > 0"}, "books a payment or a batch, whose payments are gone"},
        {"payment's customer line on another customer",
         {"UPDATE Registrazioni SET ContoSottoconto = (SELECT CSP FROM PDC WHERE Partitario = 'C0001' LIMIT 1) "
          "WHERE Descrizione LIKE 'Risc. fatt.%'"},
         "not on an account of C0003"},
        {"batch's customer line on another customer",
         {"UPDATE Registrazioni SET ContoSottoconto = (SELECT CSP FROM PDC WHERE Partitario = 'C0003' LIMIT 1) "
          "WHERE Descrizione = 'Pres. RIBA C0001 fatt. n. 2'"},
         "not on an account of C0001"},
        {"payment's money on another bank",
         {"UPDATE BANCA SET CSP = (SELECT CSP FROM PDC WHERE Partitario = 'C0001' LIMIT 1) WHERE CODBANCA = 'B01'",
          "UPDATE PAGRISC SET CCINTERESS = 'B01' WHERE COALESCE(NREG, 0) > 0"},
         "not on the bank's account"},
        {"due date before its document",
         {"UPDATE SCADENZE SET DATA = '2025-12-01' WHERE CHIAVE = (SELECT MIN(CHIAVE) FROM SCADENZE WHERE COALESCE(NUMERO, 0) <> 0)"},
         ", before its document"},
        {"due date years after its terms",
         {"UPDATE SCADENZE SET DATA = '2029-06-30' WHERE CHIAVE = (SELECT MIN(CHIAVE) FROM SCADENZE WHERE COALESCE(NUMERO, 0) <> 0)"},
         "more than a year after its terms"},
        {"closing day's due date moved years on",
         {"UPDATE doct00 SET SCAD1 = '2028-06-30' WHERE TIPODOC = 'FA' AND DATA = '2026-12-31'"},
         "SCAD1 30/06/2028 where its terms give 31/12/2026"},
    };
    expectEachNamed(breaks);
}

// The company's record: a nameless one, an 11-digit fiscal code other than
// the VAT number, a 16-character one whose check character is wrong. A
// company's own 11-digit code and a person's right one are not named.
TEST_F(DataRulesTest, TheCompanyRecordNamesItsCompanyAndCarriesItsHoldersFiscalCode)
{
    // A null expected text marks a case that must give no company-record line.
    const struct {
        const char *name, *sql, *expected;
    } cases[] = {
        {"nameless", "UPDATE Parametri SET RAGSOC = NULL", "names no company"},
        {"another's 11 digits", "UPDATE Parametri SET PIVA = '02468135799', CF = '03123450136'",
         "has fiscal code \"03123450136\" of 11 digits, not its VAT number \"02468135799\""},
        {"check character", "UPDATE Parametri SET CF = 'RSSMRA80A01F205Y'",
         "has fiscal code \"RSSMRA80A01F205Y\", whose check character is wrong"},
        {"its own 11 digits", "UPDATE Parametri SET PIVA = '02468135799', CF = '02468135799'", nullptr},
        {"a person's code", "UPDATE Parametri SET CF = 'RSSMRA80A01F205X'", nullptr},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only lines of the company-record rule are looked at.
        const QStringList found =
            testsupport::DataRules().check(broken(QStringLiteral("company%1").arg(++n), {QString::fromLatin1(c.sql)}))
                .filter(QStringLiteral("company record"));
        if (c.expected)
            EXPECT_TRUE(found.join(QLatin1Char('\n')).contains(QString::fromLatin1(c.expected)))
                << found.join(QLatin1Char('\n')).toStdString();
        else
            EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
    }
}


// The books printed final on a copy of the consistent folder: every line
// numbered on the journal, year by year in the order of its rows, and each
// VAT document's registration numbered on its register.
const QStringList printedFinal = {
    QStringLiteral("UPDATE Registrazioni SET NRegBol = (SELECT COUNT(*) FROM Registrazioni r WHERE substr(r.Data, 1, 4) = "
                   "substr(Registrazioni.Data, 1, 4) AND r.Codice <= Registrazioni.Codice)"),
    QStringLiteral("UPDATE Registrazioni SET IVAReg = NReg WHERE EXISTS (SELECT 1 FROM Registrazioni f WHERE f.Fattura = 1 "
                   "AND f.NReg = Registrazioni.NReg AND f.Data = Registrazioni.Data)"),
};

TEST_F(DataRulesTest, WhatTheOfficialBooksPrintedIsNamedWhenItChanges)
{
    // The printed copy alone breaks no rule, which the remembered breaks rely on.
    const QString printedFolder = broken(QStringLiteral("printed"), printedFinal);
    {
        testsupport::DataRules rules;
        ASSERT_EQ(rules.check(printedFolder).join(QLatin1Char('\n')).toStdString(), "");
    }
    // lastLine is the second line with the highest Codice; vatLine the same among lines carrying a
    // VAT-register number.
    const QString lastLine = QStringLiteral("(SELECT MAX(Codice) FROM Registrazioni WHERE NRiga = 2)");
    const QString vatLine = QStringLiteral("(SELECT MAX(Codice) FROM Registrazioni WHERE IVAReg IS NOT NULL AND NRiga = 2)");
    // Lowering the last line's journal number by 1 gives it the number of the line before; the
    // late registration of 02/01/2026 has no journal number while the one of 30/12/2026 is
    // numbered after the year's highest, so the first is on no page.
    const Break breaks[] = {
        {"a line of a printed registration without its journal number",
         {"UPDATE Registrazioni SET NRegBol = NULL WHERE Codice = " + lastLine}, "of its"},
        {"a line of a registration on the VAT register without its number",
         {"UPDATE Registrazioni SET IVAReg = NULL WHERE Codice = " + vatLine}, "VAT-register numbers none, "},
        {"a journal number given twice",
         {"UPDATE Registrazioni SET NRegBol = NRegBol - 1 WHERE Codice = " + lastLine}, "lines: "},
        {"a printed registration deleted, its numbers missing from the journal",
         {"DELETE FROM Registrazioni WHERE Data = '2026-05-04'"}, "has no line numbered"},
        {"a printed line's amount changed", {"UPDATE Registrazioni SET Dare = Dare + 1 WHERE Codice = " + lastLine + " AND Dare <> 0",
                                              "UPDATE Registrazioni SET Avere = Avere + 1 WHERE Codice = " + lastLine + " AND Avere <> 0"},
         "which now reads", true},
        {"a printed line numbered again after its number was cleared",
         {"UPDATE Registrazioni SET NRegBol = NRegBol + 1000 WHERE NRegBol = 1"}, "which is no longer there", true},
        {"a late registration left off the journal's next final print",
         {"INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Dare, Avere) VALUES "
          "(900001, 901, 1, '2026-01-02', '5105-0001', 5, NULL), (900002, 901, 2, '2026-01-02', '5105-0001', NULL, 5)",
          "INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Dare, Avere, NRegBol) SELECT 900003, 902, 1, "
          "'2026-12-30', '5105-0001', 5, NULL, MAX(NRegBol) + 1 FROM Registrazioni WHERE Data LIKE '2026%'",
          "INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Dare, Avere, NRegBol) SELECT 900004, 902, 2, "
          "'2026-12-30', '5105-0001', NULL, 5, MAX(NRegBol) + 1 FROM Registrazioni WHERE Data LIKE '2026%'"},
         "is on no page", true},
        {"a registration on the VAT register deleted",
         {"DELETE FROM Registrazioni WHERE IVAReg = " + invoice2Reg, "DELETE FROM Fatt WHERE AnnoReg = '2026' AND NReg = " + invoice2Reg},
         "which is no longer there", true},
    };
    // Each copy runs printedFinal again before its break, so it starts as printedFolder did, and
    // the remembered breaks' checker sees printedFolder first.
    expectEachNamed(breaks, printedFinal, printedFolder);
}


// A code deleted from under the rows that name it is named by the codes' rule.
TEST_F(DataRulesTest, ACodeDeletedFromUnderItsRowsIsNamed)
{
    // Each break deletes a code still named by rows of the consistent folder.
    const Break breaks[] = {
        {"VAT code of lines", {"DELETE FROM IVA WHERE CODICEIVA = '10'"},
         "line 200 names VAT code \"10\", which is not in IVA"},
        {"customer of documents", {"DELETE FROM CLI00 WHERE CODICE = 'C0003'"},
         "document FA 3/2026 names customer \"C0003\", which is not in CLI00"},
        {"payment term of a customer", {"DELETE FROM PAG00 WHERE CODICE = 'R39'"},
         "customer or supplier C0001 names payment term \"R39\", which is not in PAG00"},
        {"bank's VAT code", {"DELETE FROM IVA WHERE CODICEIVA = 'E15'"}, "names VAT code \"E15\", which is not in IVA"},
    };
    expectEachNamed(breaks);
}

// The stock across the year's end: each rule of the openings and of the
// last purchase cost, broken once.
TEST_F(DataRulesTest, EachBreakOfTheYearsOpeningsAndCostsIsNamed)
{
    // %1 is the NUMERO and %2 the year, used both as ANNO and in the date, so each header is an SF
    // opening n. 1 on 1 January of its year.
    const QString sfHeader = QStringLiteral(
        "INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, COD_CAUS, VALUTA) VALUES (%1, '%2', 'SF', "
        "'              1', '%2-01-01', 'CI', 'EUR')");
    // The cost break is a purchase dated 01/06/2026 of 10 PRESA16 with PREZZO2 26, which gives the
    // 2.6000 per piece the line quotes against the stored COSTO 2.1000.
    const Break breaks[] = {
        {"opening filed in another year", {"UPDATE doct00 SET ANNO = '2025' WHERE TIPODOC = 'GI'"},
         "opening GI n. 1 del 01/01/2026 filed in 2025: an opening belongs to the year of its date"},
        {"a second opening beside the written one", {sfHeader.arg(9000).arg(2026)},
         "year 2026 holds 2 openings (GI n. 1 del 01/01/2026, SF n. 1 del 01/01/2026), one of them written by "
         "\"Azzeramenti\""},
        {"written opening that is not the closing stock",
         {sfHeader.arg(9001).arg(2027),
          "INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO2) VALUES (990001, 9001, 10, "
          "'Magazzino', 'PRESA16', 1000, 0)"},
         "PRESA16 1000.000 where the documents close at 100.000 (the closing stock of 2026)"},
        {"cost set back by a count",
         {"INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, COD_CAUS, VALUTA) VALUES (9002, '2026', 'FF', "
          "'             77', '2026-06-01', 'AC', 'EUR')",
          "INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO2, NPEZZI) VALUES (990002, 9002, 10, "
          "'Magazzino', 'PRESA16', 10, 26, 1)"},
         "article PRESA16 cost: COSTO 2.1000 where its last purchase by date (FF n. 77 del 01/06/2026) costs 2.6000"},
    };
    expectEachNamed(breaks);
}

// The document a registration names as the one it books: gone, of another
// identity than its lines carry, one of two it names, or named by two.
TEST_F(DataRulesTest, ARegistrationsDocumentThatItNoLongerBooksIsNamed)
{
    // Invoice 2's NUMERO, looked up by its trimmed number.
    const QString invoice2 = QStringLiteral("(SELECT NUMERO FROM doct00 WHERE TIPODOC = 'FA' AND TRIM(NUMDOC) = '2')");
    const Break breaks[] = {
        {"document gone", {"UPDATE Registrazioni SET NumeroDoc = 999 WHERE NumeroDoc = " + invoice1},
         "books document NUMERO 999, which is gone"},
        {"identity changed", {"UPDATE Registrazioni SET CodiceInt = '2026FA              9' WHERE NumeroDoc = " + invoice1},
         "(FA 1/2026) but no longer books it: a line of it carries \"2026FA              9\""},
        {"two documents", {"UPDATE Registrazioni SET NumeroDoc = " + invoice2 + " WHERE NRiga = 2 AND NumeroDoc = " + invoice1},
         "names more than one document it books"},
        {"one document named twice", {"UPDATE Registrazioni SET NumeroDoc = " + invoice1 + " WHERE NumeroDoc = " + invoice2},
         "is named by 2 registrations"},
    };
    expectEachNamed(breaks);
}

} // namespace
