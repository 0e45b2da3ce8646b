// Generated invoices and credit notes, in euro (2024) and lire (2001), with
// VAT rates and exemptions, line and payment discounts, collection charges,
// stamps, document expenses and one to four instalments, are calculated by the
// documents' own calculation, taken into the due-date register, collected by
// a bank-receipt batch per currency (some due dates merged first) and its CBI
// file, booked by the accounting imports of documents and batches, listed in
// the VAT registers and taken into the cash book; whatever the figures, the
// money must agree everywhere. The seed is printed; TARVELLO_MONEY_SEED runs
// another or replays a failing one.

#include "ImportFixture.h"
#include "../duedates/CbiFileReader.h"

#include "accounting/DocumentImport.h"
#include "accounting/PaymentImport.h"
#include "accounting/TextReport.h"
#include "accounting/VatRegisters.h"
#include "cashbook/DocumentImport.h"
#include "core/Recalc.h"
#include "core/Rounding.h"
#include "duedates/CbiRibaFlow.h"
#include "duedates/DueDateImport.h"
#include "duedates/TDMTabelleScad.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <iostream>

#include <gtest/gtest.h>

using namespace acctfixture;
namespace DI = accounting::DocumentImport;

namespace {

qint64 moneyCents(double v)
{
    return core::ToUnits(v, 2, core::RoundRule::HalfAway);
}

struct Generated {
    qint64 numero = 0;
    QString tipo; // "FT" invoice (causal 01), "NC" credit note (causal 04)
    QString valuta;
    QString codCli; // C1 has its partitario, C7 gets one from the import
    core::RecalcResult result;
    core::DocumentHeader header;
};

// The VAT codes on offer: three rates and two exemptions.
const QHash<QString, core::VatRate> &moneyRates()
{
    static const QHash<QString, core::VatRate> rates = {
        {"22", {22, "22%", true}}, {"10", {10, "10%", true}}, {"4", {4, "4%", true}},
        {"E15", {0, "Es.art.15", true}}, {"N8", {0, "N.I.art.8", true}}};
    return rates;
}

Generated generate(QRandomGenerator &rng, qint64 numero)
{
    Generated g;
    g.numero = numero;
    g.tipo = rng.bounded(5) == 0 ? "NC" : "FT";
    g.valuta = rng.bounded(4) == 0 ? "LIT" : "EUR";
    g.codCli = rng.bounded(3) == 0 ? "C7" : "C1";
    const bool lire = g.valuta == "LIT";
    core::RecalcInput in;
    in.header.valuta = g.valuta;
    // Lire belong to the years before the euro.
    in.header.data = QDate(lire ? 2001 : 2024, 1, 1).addDays(rng.bounded(360));
    in.header.codPag = "RB";
    // A payment discount on a quarter of the documents, stamps and document
    // expenses on some.
    const double payDiscounts[] = {2, 3, 5};
    if (rng.bounded(4) == 0)
        in.header.scpag = payDiscounts[rng.bounded(3)];
    if (rng.bounded(4) == 0)
        in.header.bolli = lire ? 2500 : 2;
    if (rng.bounded(5) == 0)
        in.header.speseDoc = lire ? 15000 : 10.33;
    // Collection charges on half the documents, taxable or exempt.
    if (rng.bounded(2) == 0) {
        const double charges[] = {2.5, 3, 5.16};
        in.header.speseBanca = lire ? 5000.0 * (1 + rng.bounded(3)) : charges[rng.bounded(3)];
        in.header.ivaSpBanca = rng.bounded(2) == 0 ? "22" : "E15";
    }
    core::PaymentTerms terms;
    terms.inizio = 30;
    terms.periodo = 30;
    terms.nrate = 1 + int(rng.bounded(4));
    terms.fineMese = rng.bounded(2) == 0;
    terms.conIva = rng.bounded(3) == 0;
    in.terms = terms;
    in.vatRates = moneyRates();
    // Up to three VAT codes a document.
    const QStringList codes = moneyRates().keys();
    QStringList used;
    const int nCodes = 1 + int(rng.bounded(3));
    while (used.size() < nCodes) {
        const QString c = codes[int(rng.bounded(codes.size()))];
        if (!used.contains(c))
            used << c;
    }
    const int nLines = 1 + int(rng.bounded(5));
    const double discounts[] = {0, 5, 10, 12.5, 33};
    for (int i = 0; i < nLines; ++i) {
        core::DocumentLine l;
        l.riga = 100 * (i + 1);
        l.listino = "Fuori listino";
        l.iva = used[i % used.size()];
        l.qta = 1 + rng.bounded(12);
        l.prezzo = lire ? double(100 * (1 + rng.bounded(5000))) : double(1 + rng.bounded(99999)) / 100.0;
        l.prezzo1 = l.prezzo;
        l.sconto1 = discounts[rng.bounded(5)];
        const double gross = l.qta * l.prezzo1 * (1 - l.sconto1 / 100);
        l.prezzo2 = lire ? double(qRound64(gross)) : double(moneyCents(gross)) / 100.0;
        in.lines.push_back(l);
    }
    in.articles.resize(in.lines.size());
    in.options.fromRiga = 0;
    in.options.toRiga = -1; // no line repriced: their prices are as generated
    in.today = QDate(lire ? 2001 : 2024, 12, 31);
    g.header = in.header;
    g.result = core::CalculateDocument(in);
    return g;
}

void storeMoneyDocument(engine::Database &db, const Generated &g)
{
    const core::DocumentTotals &t = g.result.totals;
    QVariantList p{g.numero, g.tipo, storedNumber(QString::number(g.numero)), g.header.data, g.valuta,
                   t.totale, t.totPriRit, t.totSpDoc, t.imponibile, t.iva, g.header.speseBanca, g.header.ivaSpBanca,
                   QString::number(g.header.data.year()), g.codCli, g.header.scpag, g.header.bolli, g.header.speseDoc};
    QString cols = "NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, VALUTA, TOTALE, TOTPRIRIT, TOTSPDOC, "
                   "IMPONIBILE, IVA, SPESEBANCA, IVASPBANCA, SCPAG, BOLLI, SPESEDOC, CODPAG, DESPAG, CODBANCA, CALCOLATO";
    QString vals = "?1, ?13, ?2, ?3, ?4, ?14, (SELECT RAGIONE FROM CLI00 WHERE CODICE = ?14), "
                   "(SELECT PIVA FROM CLI00 WHERE CODICE = ?14), ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?15, ?16, ?17, "
                   "'RB', 'Ricevuta bancaria', 'B1', 1";
    int n = 17;
    for (int i = 0; i < 3; ++i) {
        cols += QString(", IMPONIB%1, ALIVA%1, IVA%1").arg(i + 1);
        vals += QString(", ?%1, ?%2, ?%3").arg(n + 1).arg(n + 2).arg(n + 3);
        n += 3;
        p << t.slots[size_t(i)].taxable << t.slots[size_t(i)].shortName << t.slots[size_t(i)].vat;
    }
    for (int k = 0; k < 6; ++k) {
        cols += QString(", IMP%1, SCAD%1").arg(k + 1);
        vals += QString(", ?%1, ?%2").arg(n + 1).arg(n + 2);
        n += 2;
        p << t.instalments->amounts[size_t(k)]
          << (t.instalments->dates[size_t(k)].isValid() ? QVariant(t.instalments->dates[size_t(k)]) : QVariant());
    }
    db.exec("INSERT INTO doct00 (" + cols + ") VALUES (" + vals + ")", p);
    for (const core::DocumentLine &l : g.result.lines)
        db.exec("INSERT INTO docd00 (NUMERO, RIGA, CSP, PREZZO2, QTA, RAEE, IVA) VALUES (?1, ?2, '40-1', ?3, ?4, 0, ?5)",
                {g.numero, l.riga, l.prezzo2, l.qta, l.iva});
}

// An amount in whole units of its currency: lire, or euro cents.
qint64 moneyUnits(double v, bool lire)
{
    return core::ToUnits(v, lire ? 0 : 2, core::RoundRule::HalfAway);
}

// An amount as the text reports print it ("1.234,56", "-12", blank for none).
qint64 moneyPrintedCents(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return qRound64(t.toDouble() * 100);
}

// One operation of a printed VAT register: its total and the sum of its VAT
// lines (taxable amount and VAT), in cents.
struct MoneyRegisterOperation {
    QString line;
    qint64 total = 0, lines = 0;
};

QList<MoneyRegisterOperation> moneyRegisterOperations(const QStringList &printed)
{
    static const QRegularExpression document(QStringLiteral("^[ 0-9]{10} \\d\\d/\\d\\d/\\d{4} "));
    // A VAT line belongs to the operation above it, also across a page break.
    QList<MoneyRegisterOperation> out;
    for (const QString &l : printed) {
        if (document.match(l).hasMatch()) {
            out << MoneyRegisterOperation{l.trimmed(), moneyPrintedCents(l.right(21)), 0};
            continue;
        }
        const QString valuta = l.mid(53, 6).trimmed();
        if (!out.isEmpty() && l.left(12).trimmed().isEmpty() && (valuta == "EUR" || valuta == "LIT"))
            out.last().lines += moneyPrintedCents(l.mid(60, 14)) + moneyPrintedCents(l.mid(81, 14));
    }
    return out;
}

} // namespace

TEST(MoneyRandom, InvoicesAgreeFromTheirInstalmentsToTheBankTheBooksAndTheCashBook)
{
    const QByteArray fixed = qgetenv("TARVELLO_MONEY_SEED");
    const quint32 seed = fixed.isEmpty() ? 3600036u : fixed.toUInt();
    std::cout << "[ MoneyRandom ] seed " << seed << " (replay with TARVELLO_MONEY_SEED=" << seed << ")" << std::endl;
    SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
    QRandomGenerator rng(seed);

    ImportFixture f;
    engine::Database &db = f.ws->db;
    // Hundreds of small transactions: the disk need not be flushed after each.
    db.exec("PRAGMA synchronous=OFF");
    db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA, DEDUZIONE) VALUES ('4', 'Iva 4', '4%', 4, 0), "
            "('E15', 'Escluso art. 15', 'Es.art.15', 0, 0), ('N8', 'Non imponibile art. 8', 'N.I.art.8', 0, 0)");
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
            "('40', '2', NULL, '40-2', 'E', 'Rimborso spese incasso'), ('40', '3', NULL, '40-3', 'E', 'Rimborso bolli'), "
            "('40', '4', NULL, '40-4', 'E', 'Spese documentate vendita'), ('50', '3', NULL, '50-3', 'C', 'Rimborso bolli'), "
            "('50', '4', NULL, '50-4', 'C', 'Spese documentate acquisti'), ('30', '1', 'C1', '30-1-C1', 'P', 'Rossi'), "
            "('30', '1', 'C7', '30-1-C7', 'P', 'Bianchi srl')");
    db.exec("UPDATE DOC00 SET SCADENZE = '1' WHERE DOC = 'FT'");
    db.exec("UPDATE DOC00 SET DESCRIZION = 'Nota di credito', CAUS_CONT = '04', SCADENZE = '-1' WHERE DOC = 'NC'");
    // Paid by bank receipt, the customers' bank known to the file.
    db.exec("INSERT INTO PAG00 (CODICE, DESCRIZION, TIPO) VALUES ('RB', 'Ricevuta bancaria', ?1)", {duedates::RibaWaiting});
    db.exec("UPDATE Banca SET ABI = '05034', CAB = '11701' WHERE CODBANCA = 'B1'");
    f.conti.setAccount("Spese_Incasso", "40-2");
    f.conti.setAccount("Rimborsi_Spese_Vendita", "40-3");
    f.conti.setAccount("Spese_Documentate_Vendita", "40-4");
    f.conti.setAccount("Rimborsi_Spese_Acquisti", "50-3");
    f.conti.setAccount("Spese_Documentate_Acquisti", "50-4");

    const int documents = 300;
    QHash<qint64, Generated> byNumber;
    for (int i = 1; i <= documents; ++i) {
        Generated g = generate(rng, i);
        ASSERT_TRUE(g.result.totals.instalments.has_value());
        // The instalments add up to the total.
        qint64 sum = 0;
        for (double a : g.result.totals.instalments->amounts)
            sum += moneyCents(a);
        EXPECT_EQ(sum, moneyCents(g.result.totals.totale)) << "document " << i << " " << g.valuta.toStdString();
        storeMoneyDocument(db, g);
        byNumber.insert(i, g);
    }

    // The accounting import of each year, every document confirmed in its own currency.
    DI::Run run(f.ws->dm->books(), f.ws->dm->registrations(), f.conti);
    QStringList unbalanced, questions;
    run.confirm = [&](const DI::Header &h, int) -> std::optional<DI::Confirmation> {
        return DI::Confirmation{h.data, QString(), h.valuta.trimmed()};
    };
    run.edit = [&](accounting::Registration &, const DI::Header &h, int, const DI::Confirmation &) -> std::optional<int> {
        unbalanced << h.numDoc.trimmed();
        return std::nullopt;
    };
    run.ask = [&](const QString &q) {
        questions << q;
        return false;
    };
    int imported = 0;
    for (const char *year : {"2001", "2024"}) {
        const DI::Summary summary = run.Execute(QString::fromLatin1(year));
        EXPECT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
        imported += summary.documents;
    }
    EXPECT_EQ(imported, documents);
    EXPECT_TRUE(unbalanced.isEmpty()) << "unbalanced: " << unbalanced.join(", ").toStdString();
    EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();

    // Every registration balances, and its VAT rows add up to the operation's total.
    engine::Statement regs = db.prepare(
        "SELECT r.NReg, SUM(r.Dare), SUM(r.Avere), MAX(r.TFatt), MAX(r.NFatt), "
        "(SELECT SUM(v.Imponibile + v.IVA) FROM Fatt v WHERE v.NReg = r.NReg AND v.AnnoReg = substr(r.Data, 1, 4)) "
        "FROM Registrazioni r GROUP BY r.NReg, substr(r.Data, 1, 4)");
    int registrations = 0;
    while (regs.next()) {
        ++registrations;
        const QString doc = regs.value(4).toString();
        EXPECT_EQ(moneyCents(regs.value(1).toDouble()), moneyCents(regs.value(2).toDouble()))
            << "registration of document " << doc.toStdString() << " does not balance";
        EXPECT_EQ(moneyCents(regs.value(5).toDouble()), moneyCents(regs.value(3).toDouble()))
            << "VAT rows of document " << doc.toStdString() << " do not add up to its total";
    }
    EXPECT_EQ(registrations, documents);

    // The printed VAT registers of sales and purchases, month by month: each
    // operation's VAT lines add up to its total.
    int listed = 0;
    for (const char *year : {"2001", "2024"}) {
        accounting::VatRegisters vat{*f.ws->dm, accounting::Period(QString::fromLatin1(year), "01", "12"), QDate(2002, 1, 1)};
        for (int libro : {10, 30})
            for (int month = 1; month <= 12; ++month) {
                accounting::TextReport report;
                vat.PrintVatRegister(report, libro, 'M', month, false, false);
                for (const MoneyRegisterOperation &op : moneyRegisterOperations(report.lines())) {
                    ++listed;
                    EXPECT_EQ(op.lines, op.total) << "VAT register " << year << " " << libro << ": " << op.line.toStdString();
                }
            }
    }
    EXPECT_EQ(listed, documents);

    // The due dates of each year, one per instalment: a document's add up to its total.
    QString workingYear;
    duedates::TDMTabelleScad store(db, [&workingYear] { return workingYear; });
    for (const char *year : {"2001", "2024"}) {
        workingYear = QString::fromLatin1(year);
        EXPECT_TRUE(duedates::DueDateImport(store, nullptr, nullptr).ImportDueDates().ok) << year;
    }
    for (auto it = byNumber.constBegin(); it != byNumber.constEnd(); ++it) {
        const Generated &g = it.value();
        const double due = db.scalar("SELECT SUM(IMPORTO) FROM SCADENZE WHERE NUMERO = ?1 AND TIPOSCAD = ?2",
                                     {g.numero, g.tipo == "NC" ? "P" : "A"})
                               .toDouble();
        EXPECT_EQ(moneyCents(due), moneyCents(g.result.totals.totale)) << "due dates of document " << g.numero;
    }

    // A bank-receipt batch per currency. Some due dates of one customer are
    // merged first; a few merged ones carry the batch's code as registers
    // before the batch fix left them. The file asks each amount once, the
    // receipts add up to the trailer's total and to the invoices' totals, and
    // the batch's registration books the same amount.
    const duedates::CbiCreditor creditor{"A1B2C", "05034", "11701", "000000012345", "ELETTRICA ROSSI SRL", "01234567890"};
    struct BatchYear {
        const char *year, *letter, *dueLetter;
        QDate presentation;
    };
    for (const BatchYear &by : {BatchYear{"2001", "I", "L", QDate(2001, 12, 20)}, BatchYear{"2024", "E", "E", QDate(2024, 12, 20)}}) {
        SCOPED_TRACE(by.year);
        const bool lire = QString::fromLatin1(by.letter) == QLatin1String("I");
        workingYear = QString::fromLatin1(by.year);
        QHash<QString, QStringList> waiting; // by customer
        engine::Statement w = db.prepare("SELECT CHIAVE, RIFSOGG FROM SCADENZE WHERE TIPOSCAD = 'A' AND VALUTA = ?1 "
                                         "ORDER BY DATA, CHIAVE");
        w.bind(1, QString::fromLatin1(by.dueLetter));
        while (w.next())
            waiting[w.value(1).toString()] << w.value(0).toString();
        int merges = 0;
        for (const QString &customer : {QStringLiteral("C1"), QStringLiteral("C7")}) {
            const QStringList keys = waiting.value(customer);
            for (qsizetype k = 0; k + 1 < keys.size() && merges < 6; k += 2)
                if (rng.bounded(6) == 0) {
                    const QStringList pair{keys[k], keys[k + 1]};
                    ASSERT_EQ(store.MergeRefusal(pair), QString());
                    store.MergeDueDates(store.MergePresets(pair), pair);
                    ++merges;
                }
        }
        duedates::Row batchRow;
        batchRow.insert("CCINTERESS", "B1");
        batchRow.insert("VALUTAEI", QString::fromLatin1(by.letter));
        batchRow.insert("DATAPRES", by.presentation);
        const QString code = store.InsertBatch(batchRow);
        QStringList all;
        engine::Statement a = db.prepare("SELECT CHIAVE FROM SCADENZE WHERE VALUTA = ?1 AND PAGCONRIBA = ?2");
        a.bind(1, QString::fromLatin1(by.dueLetter));
        a.bind(2, duedates::RibaWaiting);
        while (a.next())
            all << a.value(0).toString();
        store.IncludeAll(all, code, "B1");
        db.exec("UPDATE SCADENZE SET PAGCONRIBA = ?1 WHERE VALUTA = ?2 AND CHIAVEACC IS NOT NULL AND rowid % 2 = 0",
                {code, QString::fromLatin1(by.dueLetter)});

        qint64 invoiced = 0;
        for (const Generated &g : byNumber)
            if (g.tipo == "FT" && (g.valuta == "LIT") == lire)
                invoiced += moneyUnits(g.result.totals.totale, lire);

        const QString path = f.dir.file(QString("riba-%1.txt").arg(by.year));
        const duedates::CbiResult written = duedates::CbiRibaFlow::WriteRibaFlow(store, creditor, code, path, by.presentation);
        ASSERT_EQ(written.code, 0) << written.message.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const cbireader::File read = cbireader::readCbiFile(file.readAll());
        EXPECT_TRUE(read.errors.isEmpty()) << read.errors.join('\n').toStdString();
        EXPECT_EQ(read.headerCurrency, by.letter);
        EXPECT_EQ(read.trailerCurrency, by.letter);
        for (const cbireader::Receipt &r : read.receipts)
            EXPECT_EQ(r.currency, by.letter) << "receipt " << r.progressive;
        // The batch as the register lists it: the due dates it collects.
        qint64 collected = 0;
        for (const duedates::Row &d : store.BatchDueDates(code))
            collected += moneyUnits(d.value("IMPORTO").toDouble(), lire);
        EXPECT_EQ(read.receiptsTotal(), read.trailerTotal);
        EXPECT_EQ(read.trailerTotal, collected);
        EXPECT_EQ(read.trailerTotal, invoiced);
        EXPECT_EQ(read.trailerCount, read.receipts.size());

        const QList<accounting::PaymentImport::Batch> batches =
            accounting::PaymentImport::LoadBatches(f.ws->dm->books(), by.presentation.year());
        ASSERT_EQ(batches.size(), 1);
        accounting::PaymentImport::Batch batch = batches.first();
        const int nReg = accounting::PaymentImport::RegisterBatch(f.ws->dm->books(), f.ws->dm->registrations(), batch, f.conti);
        ASSERT_GT(nReg, 0);
        const QVariantList booked = {nReg, by.presentation};
        const double dare = db.scalar("SELECT SUM(Dare) FROM Registrazioni WHERE NReg = ?1 AND Data = ?2", booked).toDouble();
        const double avere = db.scalar("SELECT SUM(Avere) FROM Registrazioni WHERE NReg = ?1 AND Data = ?2", booked).toDouble();
        EXPECT_EQ(moneyUnits(dare, lire), invoiced) << "batch registration " << nReg;
        EXPECT_EQ(moneyUnits(avere, lire), invoiced) << "batch registration " << nReg;
    }

    // The cash book: each document's movements add up to its total, as its instalments do.
    cashbook::ImportDocumentsToCashBook(db, "FT", 1, "Fattura", QDate(2002, 1, 1));
    cashbook::ImportDocumentsToCashBook(db, "NC", -1, "Nota di credito", QDate(2002, 1, 1));
    const QString moviment = db.qualifiedName(db.table("MOVIMENT.DBF"));
    const QString scadenze = db.qualifiedName(db.table("scadenze.DBF"));
    for (auto it = byNumber.constBegin(); it != byNumber.constEnd(); ++it) {
        const Generated &g = it.value();
        const int sign = g.tipo == "NC" ? -1 : 1;
        const QString nmro = QString::number(g.numero).rightJustified(10, ' ');
        const double moved = db.scalar("SELECT SUM(CIFR) FROM " + moviment + " WHERE NMRO = ?1", {nmro}).toDouble();
        const double instalments = db.scalar("SELECT SUM(IMPORTO) FROM " + scadenze + " WHERE NMRO = ?1", {nmro}).toDouble();
        EXPECT_EQ(moneyCents(moved), moneyCents(sign * g.result.totals.totale))
            << "cash-book movements of document " << g.numero;
        // The cash book takes the first four instalments only.
        double firstFour = 0;
        for (int k = 0; k < 4; ++k)
            firstFour += g.result.totals.instalments->amounts[size_t(k)];
        EXPECT_EQ(moneyCents(instalments), moneyCents(sign * firstFour)) << "cash-book instalments of document " << g.numero;
    }
}
