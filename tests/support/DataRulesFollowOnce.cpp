// What is made from a document follows it once: a due date is asked of the
// bank by one written file, a payment the register said would be proposed
// is one the payment import can book, and the material of a work report is
// moved by the report or by the document made from it, not by both. Each
// counted here from the stored rows with the checker's own arithmetic.

#include "tests/support/DataRules.h"

#include "engine/Database.h"
#include "tests/support/DataRulesRows.h"

#include <QMap>

#include <cmath>

namespace testsupport {

namespace {

using namespace datarows;

bool isLire(const QString &letter)
{
    static const QStringList lire{QStringLiteral("I"), QStringLiteral("L"), QStringLiteral("LIT"), QStringLiteral("\u00A3")};
    return lire.contains(letter.trimmed().toUpper());
}

// A due date's amount as a batch of that currency asks it: euro cents, or whole lire.
double askedAmount(const Row &due, const QString &batchLetter)
{
    const double amount = converted(number(due, "IMPORTO"), isLire(text(due, "VALUTA")) ? QStringLiteral("LIT") : QStringLiteral("EUR"),
                                    isLire(batchLetter) ? QStringLiteral("LIT") : QStringLiteral("EUR"));
    return isLire(batchLetter) ? std::round(amount) : std::round(amount * 100) / 100;
}

} // namespace

QStringList DataRules::writtenBatchFiles(engine::Database &db)
{
    QStringList out;
    QHash<QString, WrittenFile> now;
    for (const Row &b : select(db, QStringLiteral("SELECT CODICEUNIC, VALUTAEI, DATAFLUSSO, IMPFLUSSO FROM RIBAT "
                                                  "WHERE DATAFLUSSO IS NOT NULL ORDER BY CODICEUNIC"))) {
        const QString code = trimmed(b, "CODICEUNIC");
        // Its receipts: the due dates it holds but those merged into another.
        double holds = 0;
        QSet<QString> keys;
        for (const Row &d : select(db, QStringLiteral("SELECT CHIAVE, IMPORTO, VALUTA FROM SCADENZE WHERE TRIM(PAGCONRIBA) = ?1 "
                                                      "AND TRIM(COALESCE(CHIAVEACC, '')) = ''"),
                                   {code})) {
            holds += askedAmount(d, text(b, "VALUTAEI"));
            keys.insert(trimmed(d, "CHIAVE"));
        }
        if (cents(holds) != cents(number(b, "IMPFLUSSO")))
            out << QStringLiteral("batch %1: its file, written on %2, asked the bank %3, but the batch holds %4")
                       .arg(code, dayText(date(b, "DATAFLUSSO")), money(number(b, "IMPFLUSSO")), money(holds));
        // What the file asked, as first seen written: kept while it stands.
        const QString stamp = text(b, "DATAFLUSSO") + QLatin1Char('|') + text(b, "IMPFLUSSO");
        const auto was = m_writtenFiles.constFind(code);
        now.insert(code, was != m_writtenFiles.cend() && was->stamp == stamp ? *was : WrittenFile{stamp, keys});
    }
    m_writtenFiles = now;
    QMap<QString, QStringList> askedBy;
    for (auto it = m_writtenFiles.cbegin(); it != m_writtenFiles.cend(); ++it)
        for (const QString &key : it->dueDates)
            askedBy[key] << it.key();
    for (auto it = askedBy.cbegin(); it != askedBy.cend(); ++it)
        if (it->size() > 1) {
            QStringList batches = *it;
            batches.sort();
            out << QStringLiteral("due date %1 is asked of the bank by the written files of batches %2")
                       .arg(it.key(), batches.join(QStringLiteral(", ")));
        }
    return out;
}

QStringList DataRules::offeredPayments(engine::Database &db) const
{
    QStringList out;
    // The document types whose payments the payment import books.
    QSet<QString> booking;
    for (const Row &t : select(db, QStringLiteral("SELECT DOC FROM DOC00 WHERE TRIM(COALESCE(CAUS_CONT, '')) IN "
                                                  "('01', '03', '04', '05', '06')")))
        booking.insert(trimmed(t, "DOC"));
    // A merged due date with a payment to book: the import takes it by the
    // type its due dates share, or on its customer when they share none.
    for (const Row &m : select(db, QStringLiteral("SELECT S.CHIAVE, S.TIPODOC, S.RIFSOGG FROM SCADENZE S WHERE EXISTS "
                                                  "(SELECT 1 FROM SCADENZE O WHERE TRIM(O.CHIAVEACC) = TRIM(S.CHIAVE)) "
                                                  "AND EXISTS (SELECT 1 FROM PAGRISC P WHERE P.RIFSCADENZ = S.CHIAVE "
                                                  "AND COALESCE(P.NREG, 0) = 0) ORDER BY S.CHIAVE"))) {
        QSet<QString> types, customers;
        for (const Row &o : select(db, QStringLiteral("SELECT TIPODOC, RIFSOGG FROM SCADENZE WHERE TRIM(CHIAVEACC) = ?1"),
                                   {trimmed(m, "CHIAVE")})) {
            types.insert(trimmed(o, "TIPODOC"));
            customers.insert(trimmed(o, "RIFSOGG"));
        }
        const QString type = trimmed(m, "TIPODOC");
        const QString shared = types.size() == 1 ? *types.cbegin() : QString();
        if (customers.size() == 1 && *customers.cbegin() != trimmed(m, "RIFSOGG"))
            out << QStringLiteral("merged due date %1 is on customer \"%2\" where its due dates are on \"%3\"")
                       .arg(trimmed(m, "CHIAVE"), trimmed(m, "RIFSOGG"), *customers.cbegin());
        if (!shared.isEmpty() && booking.contains(shared) && type != shared)
            out << QStringLiteral("merged due date %1 has document type \"%2\" where its due dates share \"%3\": "
                                  "its payment is never offered for booking")
                       .arg(trimmed(m, "CHIAVE"), type, shared);
        else if (!type.isEmpty() && !booking.contains(type) && booking.intersects(types))
            out << QStringLiteral("merged due date %1 has document type \"%2\", whose payments are never booked")
                       .arg(trimmed(m, "CHIAVE"), type);
    }
    return out;
}

QStringList DataRules::reportMaterialOnce(engine::Database &db) const
{
    QStringList out;
    // The causals that move the stock (any figure of the quantity).
    QSet<QString> moving;
    for (const Row &c : select(db, QStringLiteral("SELECT CODICE FROM CAUSMAG WHERE COALESCE(ES, 0) <> 0 OR COALESCE(SV, 0) <> 0 "
                                                  "OR COALESCE(\"AS\", 0) <> 0 OR COALESCE(CF, 0) <> 0 OR COALESCE(AC, 0) <> 0")))
        moving.insert(trimmed(c, "CODICE"));
    // The work reports, by their reference line "RIF. <TYPE> N° <number> DEL <date>".
    QHash<QString, Row> reports;
    for (const Row &r : select(db, QStringLiteral("SELECT T.NUMERO, T.NUMDOC, T.DATA, T.COD_CAUS, D.DESCRIZION AS TYPE FROM doct00 T "
                                                  "JOIN DOC00 D ON D.DOC = T.TIPODOC WHERE TRIM(COALESCE(D.COMMESSE, '')) IN "
                                                  "('Buono di lavoro', 'Buono di rientro')")))
        reports.insert(QStringLiteral("RIF. %1 N° %2 DEL %3")
                           .arg(trimmed(r, "TYPE").toUpper(), trimmed(r, "NUMDOC"), dayText(date(r, "DATA"))),
                       r);
    if (reports.isEmpty())
        return out;
    QSet<double> reportNumbers;
    for (const Row &r : reports)
        reportNumbers.insert(number(r, "NUMERO"));
    // The invoices and delivery notes, the kinds reports are exported into.
    for (const Row &doc : select(db, QStringLiteral("SELECT T.NUMERO, T.TIPODOC, T.NUMDOC, T.DATA, T.COD_CAUS FROM doct00 T "
                                                    "JOIN DOC00 D ON D.DOC = T.TIPODOC WHERE TRIM(COALESCE(D.COMMESSE, '')) "
                                                    "IN ('Fattura', 'DDT') ORDER BY T.NUMERO"))) {
        if (reportNumbers.contains(number(doc, "NUMERO")) || !moving.contains(trimmed(doc, "COD_CAUS")))
            continue;
        const Row *from = nullptr;
        QMap<QString, double> twice;
        QStringList sources;
        for (const Row &l : select(db, QStringLiteral("SELECT LISTINO, CODART, DESCRIZION, QTA FROM docd00 WHERE NUMERO = ?1 "
                                                      "ORDER BY RIGA, rowid"),
                                   {number(doc, "NUMERO")})) {
            const QString kind = trimmed(l, "LISTINO");
            if (kind == QLatin1String("Commento")) {
                const auto r = reports.constFind(trimmed(l, "DESCRIZION"));
                if (r != reports.cend()) {
                    from = moving.contains(trimmed(*r, "COD_CAUS")) ? &*r : nullptr;
                    if (from)
                        sources << trimmed(l, "DESCRIZION");
                }
                continue;
            }
            if (from && kind == QLatin1String("Magazzino") && !trimmed(l, "CODART").isEmpty())
                twice[trimmed(l, "CODART")] += number(l, "QTA");
        }
        QStringList moved;
        for (auto it = twice.cbegin(); it != twice.cend(); ++it)
            if (it.value() != 0)
                moved << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        if (!moved.isEmpty())
            out << QStringLiteral("document %1 n. %2 del %3 (causal %4) moves again the material its work reports moved "
                                  "(%5): %6")
                       .arg(trimmed(doc, "TIPODOC"), trimmed(doc, "NUMDOC"), dayText(date(doc, "DATA")),
                            trimmed(doc, "COD_CAUS"), sources.join(QStringLiteral("; ")), moved.join(QStringLiteral(", ")));
    }
    return out;
}

} // namespace testsupport
