// Generated invoices and credit notes, in euro and lire, with VAT rates and
// exemptions, line discounts, collection charges and one to four instalments,
// are calculated by the documents' own calculation, booked by the accounting
// import and taken into the cash book; whatever the figures, the money must
// agree everywhere. The seed is printed; TARVELLO_MONEY_SEED runs another
// or replays a failing one.

#include "ImportFixture.h"

#include "accounting/DocumentImport.h"
#include "cashbook/DocumentImport.h"
#include "core/Recalc.h"
#include "core/Rounding.h"

#include <QRandomGenerator>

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
    const bool lire = g.valuta == "LIT";
    core::RecalcInput in;
    in.header.valuta = g.valuta;
    in.header.data = QDate(2024, 1, 1).addDays(rng.bounded(360));
    in.header.codPag = "RB";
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
    in.today = QDate(2024, 12, 31);
    g.header = in.header;
    g.result = core::CalculateDocument(in);
    return g;
}

void storeMoneyDocument(engine::Database &db, const Generated &g)
{
    const core::DocumentTotals &t = g.result.totals;
    QVariantList p{g.numero, g.tipo, storedNumber(QString::number(g.numero)), g.header.data, g.valuta,
                   t.totale, t.totPriRit, t.totSpDoc, t.imponibile, t.iva, g.header.speseBanca, g.header.ivaSpBanca};
    QString cols = "NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, VALUTA, TOTALE, TOTPRIRIT, TOTSPDOC, "
                   "IMPONIBILE, IVA, SPESEBANCA, IVASPBANCA";
    QString vals = "?1, '2024', ?2, ?3, ?4, 'C1', 'Rossi', '01234567890', ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12";
    int n = 12;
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

} // namespace

TEST(MoneyRandom, InvoicesAgreeFromTheirInstalmentsToTheBooksAndTheCashBook)
{
    const QByteArray fixed = qgetenv("TARVELLO_MONEY_SEED");
    const quint32 seed = fixed.isEmpty() ? 3600036u : fixed.toUInt();
    std::cout << "[ MoneyRandom ] seed " << seed << " (replay with TARVELLO_MONEY_SEED=" << seed << ")" << std::endl;
    SCOPED_TRACE(QString("seed %1").arg(seed).toStdString());
    QRandomGenerator rng(seed);

    ImportFixture f;
    engine::Database &db = f.ws->db;
    db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA, DEDUZIONE) VALUES ('4', 'Iva 4', '4%', 4, 0), "
            "('E15', 'Escluso art. 15', 'Es.art.15', 0, 0), ('N8', 'Non imponibile art. 8', 'N.I.art.8', 0, 0)");
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
            "('40', '2', NULL, '40-2', 'E', 'Rimborso spese incasso'), ('30', '1', 'C1', '30-1-C1', 'P', 'Rossi')");
    db.exec("UPDATE DOC00 SET SCADENZE = '1' WHERE DOC = 'FT'");
    db.exec("UPDATE DOC00 SET DESCRIZION = 'Nota di credito', CAUS_CONT = '04', SCADENZE = '-1' WHERE DOC = 'NC'");
    f.conti.setAccount("Spese_Incasso", "40-2");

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

    // The accounting import, every document confirmed in its own currency.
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
    const DI::Summary summary = run.Execute("2024");
    EXPECT_TRUE(summary.error.isEmpty()) << summary.error.toStdString();
    EXPECT_EQ(summary.documents, documents);
    EXPECT_TRUE(unbalanced.isEmpty()) << "unbalanced: " << unbalanced.join(", ").toStdString();
    EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();

    // Every registration balances, and its VAT rows add up to the operation's total.
    engine::Statement regs = db.prepare(
        "SELECT r.NReg, SUM(r.Dare), SUM(r.Avere), MAX(r.TFatt), MAX(r.NFatt), "
        "(SELECT SUM(v.Imponibile + v.IVA) FROM Fatt v WHERE v.NReg = r.NReg AND v.AnnoReg = '2024') "
        "FROM Registrazioni r GROUP BY r.NReg");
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
