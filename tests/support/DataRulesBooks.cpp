// The data rules that tie the books to what they book: each registration of a
// document, payment or RiBa batch agrees with it (unless the person changed
// it by hand), the VAT rows with their
// registrations, numbers are given once, a customer's ledger with his open due
// dates, the cash book with its documents.

#include "tests/support/DataRules.h"

#include "tests/support/DataRulesRows.h"

#include <algorithm>
#include <map>
#include <set>

namespace testsupport {

using namespace datarows;

namespace {

// "8 del 31/12/2026".
QString registrationName(const Row &r)
{
    return QStringLiteral("%1 del %2").arg(text(r, "NREG"), dayText(date(r, "DATA")));
}

QString yearOf(const Row &r, const char *field)
{
    return QString::number(date(r, field).year());
}

// The document a registration books, by its identity (ANNO, TIPODOC and
// NUMDOC joined as stored).
QList<Row> documentsOf(engine::Database &db, const QString &identity)
{
    return select(db, QStringLiteral("SELECT * FROM doct00 WHERE RTRIM(ANNO || TIPODOC || COALESCE(NUMDOC, '')) = RTRIM(?1)"),
                  {identity});
}

// The customer's code on his sub-account: the last part of his own account
// when he has one, else the document's customer code.
QString customerCode(engine::Database &db, const Row &doc)
{
    const QList<Row> c = select(db, QStringLiteral("SELECT CONTO FROM CLI00 WHERE CODICE = ?1 LIMIT 1"), {text(doc, "CODCLI")});
    const QString own = c.isEmpty() ? QString() : trimmed(c.first(), "CONTO");
    if (own.isEmpty())
        return trimmed(doc, "CODCLI");
    return own.section(QLatin1Char('-'), -1).trimmed();
}

// Whether registration lines name a document's customer or supplier: a line
// on the ledger of its code, of its card's account, or with its VAT number
// or fiscal code.
// How strongly lines name a document's customer or supplier: by the
// document's customer code on a line's ledger (6), by the ledger its card
// names today (4), each one more with the document's VAT number (its fiscal
// code when it has none) on a line, which alone gives 1; 0 not at all. Two
// cards naming one ledger account are told apart by the VAT number.
int namesParty(engine::Database &db, const QList<Row> &lines, const Row &doc)
{
    const QString own = customerCode(db, doc), code = trimmed(doc, "CODCLI");
    int best = 0;
    bool tax = false;
    for (const Row &l : lines) {
        if (trimmed(l, "CODICEINT").isEmpty())
            continue;
        const QString p = trimmed(l, "PARTITARIO");
        if (!p.isEmpty() && p == code)
            best = std::max(best, 6);
        else if (!p.isEmpty() && p == own)
            best = std::max(best, 4);
        if (!trimmed(doc, "PIVA").isEmpty() ? trimmed(l, "PARTITAIVA") == trimmed(doc, "PIVA")
                                            : !trimmed(doc, "CF").isEmpty() && trimmed(l, "CODICEFISCALE") == trimmed(doc, "CF"))
            tax = true;
    }
    return best + (tax ? 1 : 0);
}

// A registration line's amount, Dare positive.
double signedAmount(const Row &l)
{
    return number(l, "DARE") - number(l, "AVERE");
}

QString printKey(const QVariant &nreg, const QVariant &data)
{
    return registrationKey(qint64(nreg.toDouble()), QDate::fromString(data.toString().left(10), Qt::ISODate));
}

} // namespace

// Each registration, what the rules that hold it against what it books read
// of its lines and VAT rows (not what a print marks on them).
QHash<QString, QString> DataRules::registrationPrints(engine::Database &db)
{
    QHash<QString, QStringList> lines;
    QHash<QString, QString> keyOfYear; // "N/Y" -> "N del date", for the VAT rows
    // (The line's VAT number is left out: "Check partitari CF" gives it the
    // account's, which changes nothing the registration books.)
    for (const Row &l : select(db, QStringLiteral("SELECT NReg, Data, NRiga, Causale, ContoSottoconto, Partitario, DFatt, "
                                                  "NFatt, TFatt, CodiceInt, Descrizione, Dare, Avere FROM Registrazioni "
                                                  "ORDER BY NReg, Data, NRiga, Codice"))) {
        const QString key = printKey(l.value(QStringLiteral("NREG")), l.value(QStringLiteral("DATA")));
        keyOfYear.insert(QStringLiteral("%1/%2").arg(qint64(number(l, "NREG"))).arg(date(l, "DATA").year()), key);
        QStringList fields;
        for (const QVariant &v : l)
            fields << v.toString();
        lines[key] << fields.join(QLatin1Char('|'));
    }
    for (const Row &v : select(db, QStringLiteral("SELECT NReg, TRIM(AnnoReg) AS Y, IVA_Perc, Imponibile, IVA FROM Fatt "
                                                  "ORDER BY NReg, Y, IVA_Perc, Imponibile, IVA"))) {
        const auto key = keyOfYear.constFind(QStringLiteral("%1/%2").arg(qint64(number(v, "NREG"))).arg(text(v, "Y")));
        if (key != keyOfYear.cend())
            lines[*key] << QStringLiteral("VAT %1|%2|%3").arg(text(v, "IVA_PERC"), text(v, "IMPONIBILE"), text(v, "IVA"));
    }
    QHash<QString, QString> out;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        out.insert(it.key(), it.value().join(QLatin1Char('\n')));
    return out;
}

bool DataRules::byHand(const QVariant &nreg, const QVariant &data) const
{
    const auto hand = m_changedByHand.constFind(printKey(nreg, data));
    return hand != m_changedByHand.cend() && m_lastPrints.value(hand.key()) == hand.value();
}

bool DataRules::byHandInYear(qint64 number, int year) const
{
    for (auto it = m_changedByHand.cbegin(); it != m_changedByHand.cend(); ++it)
        if (it.key().startsWith(QStringLiteral("%1 del ").arg(number)) && it.key().endsWith(QStringLiteral("/%1").arg(year))
            && m_lastPrints.value(it.key()) == it.value())
            return true;
    return false;
}

QStringList DataRules::documentRegistrations(engine::Database &db) const
{
    QStringList out;
    std::map<qint64, QStringList> byDocument; // NUMERO -> the registrations that book it
    std::map<qint64, Row> documents;
    for (const Row &r : select(db, QStringLiteral("SELECT NReg, Data, MIN(CodiceInt) AS CODICEINT FROM Registrazioni "
                                                  "WHERE TRIM(COALESCE(CodiceInt, '')) <> '' GROUP BY NReg, Data "
                                                  "ORDER BY Data, NReg"))) {
        const QString name = registrationName(r);
        const QList<Row> docs = documentsOf(db, text(r, "CODICEINT"));
        if (docs.isEmpty()) {
            out << QStringLiteral("registration %1 books document \"%2\", which does not exist").arg(name, trimmed(r, "CODICEINT"));
            continue;
        }
        const QList<Row> lines = select(db, QStringLiteral("SELECT * FROM Registrazioni WHERE NReg = ?1 AND Data = ?2 ORDER BY NRiga"),
                                        {r.value(QStringLiteral("NREG")), r.value(QStringLiteral("DATA"))});
        // Two suppliers' invoices may share type, number and year: the
        // registration books the one it names (NumeroDoc), else the one whose
        // customer or supplier its lines name. One naming a document of
        // another identity is named by the rule of the references.
        qint64 reference = 0;
        for (const Row &l : lines)
            reference = std::max(reference, qint64(number(l, "NUMERODOC")));
        const auto referenced = std::find_if(docs.begin(), docs.end(), [reference](const Row &d) {
            return reference > 0 && qint64(number(d, "NUMERO")) == reference;
        });
        if (reference > 0 && referenced == docs.end())
            continue;
        const Row &doc = referenced != docs.end() ? *referenced
                                                  : *std::max_element(docs.begin(), docs.end(), [&](const Row &a, const Row &b) {
                                                        return namesParty(db, lines, a) < namesParty(db, lines, b);
                                                    });
        const qint64 numero = qint64(number(doc, "NUMERO"));
        // A registration the person changed by hand to name another's
        // customer is theirs: it does not count as a second booking.
        if (!byHand(r.value(QStringLiteral("NREG")), r.value(QStringLiteral("DATA"))) || byDocument[numero].isEmpty())
            byDocument[numero] << name;
        documents[numero] = doc;
        Row first, vatLine;
        for (const Row &l : lines) {
            if (trimmed(l, "CODICEINT").isEmpty())
                continue;
            if (first.isEmpty())
                first = l;
            else if (vatLine.isEmpty())
                vatLine = l;
        }
        const int causal = int(number(first, "CAUSALE"));
        // Changed by the person in the registration editor: theirs while as
        // they left it.
        if (byHand(r.value(QStringLiteral("NREG")), r.value(QStringLiteral("DATA"))))
            continue;
        QStringList wrong;
        if (!flag(doc, "CALCOLATO"))
            wrong << QStringLiteral("the document is not calculated");
        if (date(r, "DATA") < date(doc, "DATA"))
            wrong << QStringLiteral("it is dated before the document (%1)").arg(dayText(date(doc, "DATA")));
        // Its number and date on each line that names the document.
        for (const Row &l : lines) {
            if (trimmed(l, "CODICEINT").isEmpty())
                continue;
            if (trimmed(l, "NFATT") != trimmed(doc, "NUMDOC") || date(l, "DFATT") != date(doc, "DATA"))
                wrong << QStringLiteral("line %1 names document n. %2 del %3 where it is n. %4 del %5")
                             .arg(text(l, "NRIGA"), trimmed(l, "NFATT"), dayText(date(l, "DFATT")), trimmed(doc, "NUMDOC"),
                                  dayText(date(doc, "DATA")));
        }
        if (causal >= 1 && causal <= 6) {
            const QString currency = trimmed(first, "VALUTA").isEmpty() ? QStringLiteral("EUR") : trimmed(first, "VALUTA");
            const QString docCurrency = trimmed(doc, "VALUTA").isEmpty() ? QStringLiteral("EUR") : trimmed(doc, "VALUTA");
            // A debit note may be booked negative.
            const int sign = causal == 5 && number(first, "TFATT") < 0 ? -1 : 1;
            const double total =
                converted((number(doc, "TOTPRIRIT") != 0 ? number(doc, "TOTPRIRIT") : number(doc, "TOTALE")) * sign,
                          docCurrency, currency);
            // The VAT by rate, the deductible part of each slot's VAT.
            std::map<QString, std::pair<double, double>> wantVat; // rate -> taxable, VAT
            double vat = 0;
            for (int n = 1; n <= 3; ++n) {
                const QByteArray i = QByteArray::number(n);
                const QList<Row> code = select(db, QStringLiteral("SELECT IVA, DEDUZIONE FROM IVA WHERE TRIM(DESCBREVE) = ?1 LIMIT 1"),
                                               {trimmed(doc, QByteArray("ALIVA" + i).constData())});
                const double rate = code.isEmpty() ? 0 : number(code.first(), "IVA");
                const double deductible =
                    number(doc, QByteArray("IVA" + i).constData()) * (100 - (code.isEmpty() ? 0 : number(code.first(), "DEDUZIONE"))) / 100;
                vat += deductible;
                const double taxable = number(doc, QByteArray("IMPONIB" + i).constData());
                if (taxable != 0) {
                    auto &w = wantVat[QString::number(rate)];
                    w.first += taxable * sign;
                    w.second += deductible * sign;
                }
            }
            // What the total holds outside the taxable amount (stamps,
            // document expenses, exempt collection charges) is listed among
            // the VAT rows as excluded, so that they add up to the total.
            if (const double excluded = number(doc, "TOTSPDOC"); cents(excluded) != 0)
                wantVat[QString::number(0)].first += excluded * sign;
            vat = converted(vat * sign, docCurrency, currency);
            // The first line: the customer's or supplier's, or the receipts'.
            const double firstWant = causal == 2 ? -(total - vat) : (causal == 3 || causal == 5) ? -total : total;
            if (cents(signedAmount(first)) != cents(firstWant))
                wrong << QStringLiteral("line %1 holds %2 where the document's total gives %3")
                             .arg(text(first, "NRIGA"), money(signedAmount(first)), money(firstWant));
            if (causal != 2 && causal != 6) {
                const QString code = customerCode(db, doc);
                // Its card's account may have changed since booking: the
                // document's own code, or its VAT number, still names it.
                if (trimmed(first, "PARTITARIO") != code && namesParty(db, {first}, doc) == 0)
                    wrong << QStringLiteral("line %1 is on %2 where the document's customer is %3")
                                 .arg(text(first, "NRIGA"), trimmed(first, "CONTOSOTTOCONTO"), code);
                // The document's VAT number, or its account's: "Check partitari
                // CF" gives the lines of invoices their account's.
                const QString lineVat = trimmed(first, "PARTITAIVA");
                if (lineVat != trimmed(doc, "PIVA")) {
                    const QList<Row> account = select(db, QStringLiteral("SELECT PartitaIVA FROM PDC WHERE TRIM(CSP) = ?1 LIMIT 1"),
                                                      {trimmed(first, "CONTOSOTTOCONTO")});
                    if (account.isEmpty() || lineVat != trimmed(account.first(), "PARTITAIVA"))
                        wrong << QStringLiteral("line %1 has VAT number \"%2\" where the document has \"%3\" and its account \"%4\"")
                                     .arg(text(first, "NRIGA"), lineVat, trimmed(doc, "PIVA"),
                                          account.isEmpty() ? QString() : trimmed(account.first(), "PARTITAIVA"));
                }
            }
            // The VAT line.
            const double vatWant = (causal == 3 || causal == 5) ? vat : -vat;
            const double vatGot = vatLine.isEmpty() ? 0 : signedAmount(vatLine);
            if (cents(vatWant) != 0 && cents(vatGot) != cents(vatWant))
                wrong << QStringLiteral("its VAT line holds %1 where the document's VAT gives %2").arg(money(vatGot), money(vatWant));
            // Its VAT rows by rate.
            std::map<QString, std::pair<double, double>> gotVat;
            for (const Row &v : select(db, QStringLiteral("SELECT IVA_Perc, Imponibile, IVA FROM Fatt WHERE NReg = ?1 AND TRIM(AnnoReg) = ?2"),
                                       {r.value(QStringLiteral("NREG")), yearOf(r, "DATA")})) {
                auto &g = gotVat[QString::number(number(v, "IVA_PERC"))];
                g.first += number(v, "IMPONIBILE");
                g.second += number(v, "IVA");
            }
            std::set<QString> rates;
            for (const auto &[rate, _] : wantVat)
                rates.insert(rate);
            for (const auto &[rate, _] : gotVat)
                rates.insert(rate);
            for (const QString &rate : rates) {
                const auto w = wantVat.count(rate) ? wantVat[rate] : std::pair{0.0, 0.0};
                const auto g = gotVat.count(rate) ? gotVat[rate] : std::pair{0.0, 0.0};
                if (cents(w.first) != cents(g.first) || cents(w.second) != cents(g.second))
                    wrong << QStringLiteral("its VAT rows at %1% hold %2 + %3 where the document has %4 + %5")
                                 .arg(rate, money(g.first), money(g.second), money(w.first), money(w.second));
            }
        }
        if (!wrong.isEmpty())
            out << QStringLiteral("registration %1 of %2 disagrees with it: %3").arg(name, named(doc), wrong.join(QStringLiteral("; ")));
    }
    for (const auto &[numero, regs] : byDocument)
        if (regs.size() > 1)
            out << QStringLiteral("%1 is booked by %2 registrations: %3")
                       .arg(named(documents[numero]))
                       .arg(regs.size())
                       .arg(regs.join(QStringLiteral(", ")));
    return out;
}

QStringList DataRules::paymentRegistrations(engine::Database &db) const
{
    QStringList out;
    // Registration "N/Y" -> the lines its payments or batch ask for, by
    // description: the amount (Dare positive) and what asks for it.
    struct Want {
        double amount = 0;
        double slack = 0; // halves of a cent the rounding may take either way
        QStringList by;
        QString like; // the start of the description, for naming a line that differs
    };
    std::map<QString, std::map<QString, Want>> wanted;
    for (const Row &p : select(db, QStringLiteral("SELECT P.CHIAVE, P.IMPORTO, P.IMP_RIT, P.NREG, P.ANNOREG, S.RIFSOGG, S.CODDOC, "
                                                  "S.IFRIT, S.NUMERO, D.CAUS_CONT, T.DATA AS DOCDATA, S.DATA AS DUEDATE FROM PAGRISC P "
                                                  "JOIN SCADENZE S ON S.CHIAVE = P.RIFSCADENZ "
                                                  "LEFT JOIN DOC00 D ON D.DOC = S.TIPODOC "
                                                  "LEFT JOIN doct00 T ON T.NUMERO = S.NUMERO AND COALESCE(S.NUMERO, 0) <> 0 "
                                                  "WHERE COALESCE(P.NREG, 0) > 0 ORDER BY P.CHIAVE"))) {
        const int causal = trimmed(p, "CAUS_CONT").toInt();
        static const std::map<int, const char *> prefixes = {
            {1, "Risc. fatt. "}, {3, "Pag. fatt. "}, {4, "Risc. NC. "}, {5, "Pag. NA. "}};
        if (!prefixes.count(causal))
            continue;
        const double amount = rounded(std::fabs(number(p, "IMPORTO")), 2, Round::Nearest)
                              + (causal == 3 ? number(p, "IMP_RIT") : 0);
        // A collection below zero gives money back: the other side.
        const bool givenBack = (causal == 1 || causal == 4) && number(p, "IMPORTO") < 0;
        const double signedWant = ((causal == 3 || causal == 5) ? amount : -amount) * (givenBack ? -1 : 1);
        QString description, like;
        if (flag(p, "IFRIT")) {
            description = like = QStringLiteral("Pag. ritenuta d'acconto");
        } else {
            like = QString::fromLatin1(prefixes.at(causal)) + trimmed(p, "RIFSOGG") + QStringLiteral(" n. ") + trimmed(p, "CODDOC");
            // The invoice's own date; a due date without a document (made by
            // hand, or merged) is named by its own date, as the import names it.
            const QDate named = date(p, "DOCDATA").isValid() ? date(p, "DOCDATA") : date(p, "DUEDATE");
            description = named.isValid() ? like + QStringLiteral(" del ") + dayText(named) : like;
        }
        Want &w = wanted[QStringLiteral("%1/%2").arg(text(p, "NREG"), text(p, "ANNOREG"))][description];
        w.amount += signedWant;
        w.by << QStringLiteral("payment ") + trimmed(p, "CHIAVE");
        w.like = like;
    }
    for (const Row &b : select(db, QStringLiteral("SELECT CODICEUNIC, NREG, ANNOREG, VALUTAEI FROM RIBAT WHERE COALESCE(NREG, 0) > 0 ORDER BY CODICEUNIC"))) {
        auto &lines = wanted[QStringLiteral("%1/%2").arg(text(b, "NREG"), text(b, "ANNOREG"))];
        // Each receipt in the batch's currency (lire or euro, by letter).
        const auto currencyOf = [](const QString &letter) {
            static const QStringList lire{QStringLiteral("I"), QStringLiteral("L"), QStringLiteral("LIT"), QStringLiteral("\u00A3")};
            return lire.contains(letter.trimmed().toUpper()) ? QStringLiteral("LIT") : QStringLiteral("EUR");
        };
        const QString currency = currencyOf(text(b, "VALUTAEI"));
        double sum = 0;
        int receipts = 0;
        for (const Row &d : select(db, QStringLiteral("SELECT CHIAVE, RIFSOGG, CODDOC, IMPORTO, VALUTA FROM SCADENZE WHERE PAGCONRIBA = ?1 ORDER BY CHIAVE"),
                                   {text(b, "CODICEUNIC")})) {
            const QString description = QStringLiteral("Pres. RIBA %1 fatt. n. %2").arg(trimmed(d, "RIFSOGG"), trimmed(d, "CODDOC"));
            const double amount = converted(number(d, "IMPORTO"), currencyOf(text(d, "VALUTA")), currency);
            Want &w = lines[description];
            w.amount -= amount;
            w.slack += 0.005;
            w.by << QStringLiteral("receipt ") + trimmed(d, "CHIAVE");
            w.like = description;
            sum += amount;
            ++receipts;
        }
        Want &counter = lines[QStringLiteral("Pres. RIBA ") + trimmed(b, "CODICEUNIC")];
        counter.amount += sum;
        counter.slack += 0.005 * receipts;
        counter.by << QStringLiteral("batch ") + trimmed(b, "CODICEUNIC");
        counter.like = QStringLiteral("Pres. RIBA ") + trimmed(b, "CODICEUNIC");
    }
    for (const auto &[key, lines] : wanted) {
        const QList<Row> got = select(db, QStringLiteral("SELECT * FROM Registrazioni WHERE NReg = ?1 AND strftime('%Y', Data) = ?2 ORDER BY NRiga"),
                                      {key.section(QLatin1Char('/'), 0, 0).toLongLong(), key.section(QLatin1Char('/'), 1)});
        if (got.isEmpty())
            continue; // named by the rule of the registrations
        if (byHand(got.first().value(QStringLiteral("NREG")), got.first().value(QStringLiteral("DATA"))))
            continue;
        std::map<QString, double> byDescription;
        for (const Row &l : got)
            byDescription[trimmed(l, "DESCRIZIONE")] += signedAmount(l);
        for (const auto &[description, w] : lines) {
            if (!byDescription.count(description)) {
                QStringList near;
                for (const auto &[d, _] : byDescription)
                    if (d.startsWith(w.like))
                        near << QStringLiteral("\"%1\"").arg(d);
                out << QStringLiteral("registration %1 of %2 has no line \"%3\"%4")
                           .arg(key, w.by.join(QStringLiteral(", ")), description,
                                near.isEmpty() ? QString() : QStringLiteral(", but %1").arg(near.join(QStringLiteral(", "))));
                continue;
            }
            const double g = byDescription.at(description);
            if (std::fabs(g - w.amount) > w.slack + 0.004)
                out << QStringLiteral("registration %1 of %2 holds %3 on \"%4\" where they make %5")
                           .arg(key, w.by.join(QStringLiteral(", ")), money(g), description, money(w.amount));
        }
    }
    return out;
}

QStringList DataRules::vatRegisters(engine::Database &db) const
{
    QStringList out;
    // VAT rows belong to a registration of that year in a VAT register.
    for (const Row &v : select(db, QStringLiteral("SELECT F.NReg, TRIM(F.AnnoReg) AS Y, SUM(F.Imponibile) AS I, SUM(F.IVA) AS V FROM Fatt F "
                                                  "WHERE NOT EXISTS (SELECT 1 FROM Registrazioni R WHERE R.NReg = F.NReg "
                                                  "AND strftime('%Y', R.Data) = TRIM(F.AnnoReg) AND COALESCE(R.LibroIVA, 0) <> 0) "
                                                  "GROUP BY F.NReg, TRIM(F.AnnoReg) ORDER BY 2, 1")))
        out << QStringLiteral("VAT rows of registration %1/%2 (%3 + %4) belong to no registration of a VAT register")
                   .arg(text(v, "NREG"), text(v, "Y"), money(number(v, "I")), money(number(v, "V")));
    // A registration is in one VAT register, with one protocol number.
    for (const Row &r : select(db, QStringLiteral("SELECT NReg, Data, GROUP_CONCAT(DISTINCT LibroIVA) AS L, "
                                                  "GROUP_CONCAT(DISTINCT TRIM(COALESCE(NProt, ''))) AS P FROM Registrazioni "
                                                  "WHERE COALESCE(LibroIVA, 0) <> 0 GROUP BY NReg, Data "
                                                  "HAVING COUNT(DISTINCT LibroIVA) > 1 OR COUNT(DISTINCT TRIM(COALESCE(NProt, ''))) > 1 "
                                                  "ORDER BY Data, NReg")))
        out << QStringLiteral("registration %1 is in VAT registers %2 with protocols \"%3\"")
                   .arg(registrationName(r), text(r, "L"), text(r, "P"));
    return out;
}

QStringList DataRules::registrationNumbers(engine::Database &db) const
{
    QStringList out;
    for (const Row &r : select(db, QStringLiteral("SELECT NReg, strftime('%Y', Data) AS Y, GROUP_CONCAT(DISTINCT Data) AS DAYS "
                                                  "FROM Registrazioni GROUP BY NReg, strftime('%Y', Data) "
                                                  "HAVING COUNT(DISTINCT Data) > 1 ORDER BY 2, 1")))
        out << QStringLiteral("registration number %1 of %2 is given to registrations of %3")
                   .arg(text(r, "NREG"), text(r, "Y"), text(r, "DAYS"));
    for (const Row &r : select(db, QStringLiteral("SELECT strftime('%Y', Data) AS Y, LibroIVA, TRIM(NProt) AS P, "
                                                  "GROUP_CONCAT(DISTINCT NReg) AS REGS FROM Registrazioni "
                                                  "WHERE COALESCE(LibroIVA, 0) <> 0 AND TRIM(COALESCE(NProt, '')) NOT IN ('', '0') "
                                                  "GROUP BY 1, 2, 3 HAVING COUNT(DISTINCT NReg) > 1 ORDER BY 1, 2, 3")))
        out << QStringLiteral("protocol %1 of VAT register %2 in %3 is given to registrations %4")
                   .arg(text(r, "P"), text(r, "LIBROIVA"), text(r, "Y"), text(r, "REGS"));
    return out;
}

QStringList DataRules::customerLedgers(engine::Database &db) const
{
    // Compared where the books hold the whole story of a customer's due
    // dates: every due date of his comes from a sales invoice booked once,
    // every payment of them is booked, every batch holding them is booked,
    // and his sub-account holds nothing but those registrations (no closing,
    // no hand entry, none changed by hand). Then his balance is what his due dates still ask:
    // their amounts, plus what his invoices hold outside them (the advance
    // paid and the withholding), less the payments and the batches.
    QStringList out;
    for (const Row &c : select(db, QStringLiteral("SELECT DISTINCT RIFSOGG FROM SCADENZE WHERE TIPOSCAD = 'A' "
                                                  "AND TRIM(COALESCE(RIFSOGG, '')) <> '' ORDER BY 1"))) {
        const QString code = trimmed(c, "RIFSOGG");
        const QList<Row> dues = select(db, QStringLiteral("SELECT S.*, D.CAUS_CONT FROM SCADENZE S LEFT JOIN DOC00 D ON D.DOC = S.TIPODOC "
                                                          "WHERE TRIM(S.RIFSOGG) = ?1"),
                                       {code});
        bool comparable = true;
        double open = 0;
        std::set<qint64> invoices;
        std::set<QString> registrations; // "NReg|Data" of what books them
        for (const Row &d : dues) {
            if (trimmed(d, "TIPOSCAD") != QLatin1String("A") || trimmed(d, "CAUS_CONT").toInt() != 1 || number(d, "NUMERO") == 0
                || flag(d, "IFRIT")) {
                comparable = false;
                break;
            }
            invoices.insert(qint64(number(d, "NUMERO")));
            open += number(d, "IMPORTO");
            for (const Row &p : select(db, QStringLiteral("SELECT P.IMPORTO, P.NREG, P.ANNOREG FROM PAGRISC P WHERE P.RIFSCADENZ = ?1"),
                                       {text(d, "CHIAVE")})) {
                if (number(p, "NREG") <= 0) {
                    comparable = false;
                    break;
                }
                open -= number(p, "IMPORTO");
                registrations.insert(QStringLiteral("%1|%2").arg(text(p, "NREG"), text(p, "ANNOREG")));
            }
            const QString batch = trimmed(d, "PAGCONRIBA");
            const QList<Row> b = select(db, QStringLiteral("SELECT NREG, ANNOREG FROM RIBAT WHERE CODICEUNIC = ?1"), {batch});
            if (!b.isEmpty()) {
                if (number(b.first(), "NREG") <= 0) {
                    comparable = false;
                    break;
                }
                open -= number(d, "IMPORTO");
                registrations.insert(QStringLiteral("%1|%2").arg(text(b.first(), "NREG"), text(b.first(), "ANNOREG")));
            }
            if (!comparable)
                break;
        }
        if (!comparable)
            continue;
        for (qint64 numero : invoices) {
            const QList<Row> doc = select(db, QStringLiteral("SELECT * FROM doct00 WHERE NUMERO = ?1"), {double(numero)});
            if (doc.isEmpty()) {
                comparable = false;
                break;
            }
            const QList<Row> regs = select(db, QStringLiteral("SELECT DISTINCT NReg, Data FROM Registrazioni "
                                                              "WHERE RTRIM(CodiceInt) = RTRIM(?1)"),
                                           {QString(text(doc.first(), "ANNO") + text(doc.first(), "TIPODOC") + text(doc.first(), "NUMDOC"))});
            if (regs.size() != 1 || trimmed(doc.first(), "VALUTA") == QLatin1String("LIT")) {
                comparable = false;
                break;
            }
            registrations.insert(QStringLiteral("%1|%2").arg(text(regs.first(), "NREG"), yearOf(regs.first(), "DATA")));
            open += number(doc.first(), "ACCONTO") + number(doc.first(), "IMP_RIT");
        }
        if (!comparable || invoices.empty())
            continue;
        // A registration of them the person changed by hand may have lost the
        // very line on his account: the ledger is his then.
        for (const QString &r : registrations)
            if (byHandInYear(r.section(QLatin1Char('|'), 0, 0).toLongLong(), r.section(QLatin1Char('|'), 1, 1).toInt())) {
                comparable = false;
                break;
            }
        if (!comparable)
            continue;
        double balance = 0;
        QStringList story; // what the balance is made of, for the message
        // His ledger: the one of his code, and the one his card names now
        // (a card given a new ledger of his books what comes after there).
        const QList<Row> card = select(db, QStringLiteral("SELECT CONTO FROM CLI00 WHERE CODICE = ?1 LIMIT 1"), {code});
        QString cardLedger = card.isEmpty() ? QString() : trimmed(card.first(), "CONTO").section(QLatin1Char('-'), -1).trimmed();
        if (cardLedger.isEmpty())
            cardLedger = code;
        // A year's closing and the next year's opening cancel out.
        for (const Row &l : select(db, QStringLiteral("SELECT NReg, Data, Dare, Avere, Descrizione FROM Registrazioni WHERE TRIM(Partitario) IN (?1, ?2) "
                                                      "AND COALESCE(Causale, 0) NOT IN (96, 99)"),
                                   {code, cardLedger})) {
            story << QStringLiteral("%1 \"%2\" %3").arg(registrationName(l), trimmed(l, "DESCRIZIONE"), money(signedAmount(l)));
            if (!registrations.count(QStringLiteral("%1|%2").arg(text(l, "NREG"), yearOf(l, "DATA")))) {
                comparable = false;
                break;
            }
            balance += signedAmount(l);
        }
        if (comparable && cents(balance) != cents(open)) {
            QStringList asked;
            for (const Row &d : dues) {
                QStringList paid;
                for (const Row &p : select(db, QStringLiteral("SELECT CHIAVE, IMPORTO, NREG, ANNOREG FROM PAGRISC WHERE RIFSCADENZ = ?1"),
                                           {text(d, "CHIAVE")}))
                    paid << QStringLiteral("%1 %2 in %3/%4").arg(trimmed(p, "CHIAVE"), money(number(p, "IMPORTO")), text(p, "NREG"), text(p, "ANNOREG"));
                asked << QStringLiteral("%1 %2%3%4").arg(trimmed(d, "CHIAVE"), money(number(d, "IMPORTO")),
                                                         trimmed(d, "PAGCONRIBA").isEmpty() ? QString() : QStringLiteral(" ") + trimmed(d, "PAGCONRIBA"),
                                                         paid.isEmpty() ? QString() : QStringLiteral(" paid ") + paid.join(QStringLiteral(", ")));
            }
            out << QStringLiteral("customer %1's ledger stands at %2 where his due dates leave %3 open (ledger: %4; due dates: %5)")
                       .arg(code, money(balance), money(open), story.join(QStringLiteral(", ")), asked.join(QStringLiteral(", ")));
        }
    }
    return out;
}

} // namespace testsupport
