// The data rules of the main program's documents: a calculated document's
// lines and totals as its own figures give them, document numbers, work-site
// reports, and the links between articles.

#include "tests/support/DataRules.h"

#include "core/DocumentTypeRules.h"
#include "tests/support/DataRulesRows.h"

#include <array>
#include <map>

namespace testsupport {

using namespace datarows;

namespace {

// A line's amount: its quantity at its unit price less its discount, over
// its pieces (none counts as one), to the currency's last decimal.
double lineAmount(const Row &l, int decimals)
{
    // No pieces, stored as zero, count as one, so the division cannot be by zero: QTA 3 at PREZZO1
    // 10 less SCONTO1 10 with NPEZZI 0 gives 3 x 10 x 0.9 / 1 = 27.
    const double pieces = number(l, "NPEZZI") == 0 ? 1 : number(l, "NPEZZI");
    return rounded(number(l, "QTA") * number(l, "PREZZO1") * (1 - number(l, "SCONTO1") / 100) / pieces, decimals,
                   Round::Nearest);
}

// A due date of a payment term counted from the document's date: plain days,
// or with end-of-month counting whole months of 30 days after the document's
// month, to that month's end (a multiple of 30) or to the day of the rest.
QDate dueDay(int days, bool endOfMonth, const QDate &from)
{
    // Without end-of-month the days are added as they are; for an invalid document date Qt's
    // addDays gives an invalid date again.
    if (!endOfMonth || !from.isValid())
        return from.addDays(days);
    // Days are rounded up to whole months and the rest is the day: 45 days give 2 months and day
    // 15, and 60 days give 2 months and rest 0, which means that month's last day.
    const int months = (days + 29) / 30;
    const int rest = days % 30;
    const QDate month = QDate(from.year(), from.month(), 1).addMonths(months);
    // The rest day is capped at the month's length, so 31 in a 30-day month falls on the 30th; 0
    // days land on the end of the document's own month.
    return QDate(month.year(), month.month(), rest == 0 ? month.daysInMonth() : std::min(rest, month.daysInMonth()));
}

} // namespace

// Not const: it replaces m_calculated, the rates and terms read per document, so a later call
// reuses them while a document's header and lines are unchanged.
QStringList DataRules::calculatedDocuments(engine::Database &db)
{
    QStringList out;
    QHash<qint64, Calculation> seen;
    // Read once per document type in a call, since each read goes to the database.
    QHash<QString, bool> payable; // by type: its due dates are paid, not collected
    // What a document's header and lines are, to tell when the tables its
    // calculation read may be read again.
    const auto print = [&](const Row &doc, const QList<Row> &lines) {
        QStringList p;
        for (auto it = doc.cbegin(); it != doc.cend(); ++it)
            p << it.key() + QLatin1Char('=') + it.value().toString();
        for (const Row &l : lines)
            for (auto it = l.cbegin(); it != l.cend(); ++it)
                p << it.key() + QLatin1Char('=') + it.value().toString();
        return p.join(QLatin1Char('|'));
    };
    // Only documents marked CALCOLATO are checked; each is checked against its lines in RIGA
    // order.
    for (const Row &doc : select(db, QStringLiteral("SELECT * FROM doct00 WHERE CALCOLATO = 1 ORDER BY NUMERO"))) {
        const qint64 numero = qint64(number(doc, "NUMERO"));
        const QList<Row> lines = select(db, QStringLiteral("SELECT * FROM docd00 WHERE NUMERO = ?1 ORDER BY RIGA, AUTOINC"),
                                        {double(numero)});
        // An empty VALUTA counts as EUR; zero decimals mark the lire case, which changes the
        // rounding modes below.
        const QString currency = trimmed(doc, "VALUTA").isEmpty() ? QStringLiteral("EUR") : trimmed(doc, "VALUTA");
        const int decimals = currencyDecimals(currency);
        const bool lire = decimals == 0;
        const auto amount = [&](double x, Round mode) { return rounded(x, decimals, mode); };

        // The VAT rates and payment terms as the calculation read them.
        Calculation c;
        c.document = print(doc, lines);
        // The cached rates and terms are taken only when the printed header and lines match
        // exactly; any changed field makes both be read again.
        if (const auto was = m_calculated.constFind(numero); was != m_calculated.cend() && was->document == c.document) {
            c = *was;
        } else {
            // Each code is read at most once; a code not in IVA counts as rate 0 with short name
            // "F.C.I.".
            const auto rateOf = [&](const QString &code) {
                if (c.vatRates.contains(code))
                    return;
                Rate r{0, QStringLiteral("F.C.I.")};
                const QList<Row> found =
                    select(db, QStringLiteral("SELECT IVA, DESCBREVE FROM IVA WHERE TRIM(CODICEIVA) = ?1 LIMIT 1"), {code});
                if (!found.isEmpty())
                    r = Rate{number(found.first(), "IVA"), text(found.first(), "DESCBREVE")};
                c.vatRates.insert(code, r);
            };
            for (const Row &l : lines)
                rateOf(trimmed(l, "IVA"));
            // The collection-charge code is read too, since the charge may go into a VAT slot
            // below.
            rateOf(trimmed(doc, "IVASPBANCA"));
            const QList<Row> terms = select(
                db, QStringLiteral("SELECT INIZIO, PERIODO, NRATE, TIPOSCAD, TEST1RATA FROM PAG00 WHERE CODICE = ?1 LIMIT 1"),
                {text(doc, "CODPAG")});
            if (!terms.isEmpty()) {
                const Row &t = terms.first();
                c.terms = Terms{true, int(number(t, "INIZIO")), int(number(t, "PERIODO")), int(number(t, "NRATE")),
                                text(t, "TIPOSCAD") == QLatin1String("FINE MESE"),
                                text(t, "TEST1RATA") == QLatin1String("CON IVA")};
            }
        }
        // Only documents seen in this call go into the new cache, so documents gone or no longer
        // calculated drop out.
        seen.insert(numero, c);

        QStringList wrong;
        // Each line's amount from its quantity, price, pieces and discount.
        for (const Row &l : lines) {
            const double want = lineAmount(l, decimals);
            // Compared through cents, so differences beyond the last printed decimal do not count.
            if (cents(number(l, "PREZZO2")) != cents(want))
                wrong << QStringLiteral("line %1 PREZZO2 %2 where QTA %3 x PREZZO1 %4 less SCONTO1 %5% over NPEZZI %6 give %7")
                             .arg(text(l, "RIGA"), money(number(l, "PREZZO2")), text(l, "QTA"), text(l, "PREZZO1"),
                                  text(l, "SCONTO1"), text(l, "NPEZZI"), money(want));
        }

        // The VAT slots: the first three codes met, in line order.
        struct Slot {
            QString code;
            double rate = 0;
            QString shortName;
            double gross = 0, raee = 0, taxable = 0, vat = 0;
        };
        std::vector<Slot> slots;
        // A code already in a slot returns that slot; a fourth new code returns null, and its
        // amounts are left out of every total.
        const auto slotOf = [&](const QString &code) -> Slot * {
            for (Slot &s : slots)
                if (s.code == code)
                    return &s;
            if (slots.size() == 3)
                return nullptr;
            const Rate r = c.vatRates.value(code, Rate{0, QStringLiteral("F.C.I.")});
            slots.push_back(Slot{code, r.rate, r.shortName});
            return &slots.back();
        };
        for (const Row &l : lines) {
            // Lines marked NOCALC, or with neither amount nor RAEE, are skipped and so never take
            // a slot.
            if (flag(l, "NOCALC") || (number(l, "PREZZO2") == 0 && number(l, "RAEE") == 0))
                continue;
            if (Slot *s = slotOf(trimmed(l, "IVA"))) {
                s->gross += number(l, "PREZZO2");
                // RAEE is per unit, so it is multiplied by the quantity; it is not discounted or
                // split out of VAT below.
                s->raee += number(l, "QTA") * number(l, "RAEE");
            }
        }
        const bool inclusive = m_settings.scorporoIVA;
        const Round netMode = inclusive && lire ? Round::Down : Round::Nearest;
        const Round vatMode = lire ? Round::Up : Round::Nearest;
        const double scpag = number(doc, "SCPAG");
        double totMerce = 0, nettoMerce = 0;
        for (Slot &s : slots) {
            // With prices including VAT the net is taken out of the gross: 122 at rate 22 gives
            // 122 / 122 x 100 = 100.
            const double net = inclusive ? s.gross / (s.rate + 100) * 100 : s.gross;
            totMerce += amount(net + s.raee, netMode);
            // NETTOMERCE is after the payment discount SCPAG: a net of 100 with SCPAG 2 gives 98,
            // while TOTMERCE keeps 100.
            nettoMerce += amount((1 - scpag / 100) * net + s.raee, netMode);
            // The slot's gross is discounted here so the taxable below already carries SCPAG.
            s.gross = (1 - scpag / 100) * s.gross;
        }
        // Collection charges: taxable in the slot of their code, or exempt;
        // a document whose due dates are paid takes none.
        const QString type = trimmed(doc, "TIPODOC");
        if (!payable.contains(type))
            payable.insert(type, core::DocumentTypeRules::read(db, type).payableDueDates());
        // A type whose due dates are paid takes no collection charge, whatever SPESEBANCA holds.
        const double charge = payable.value(type) ? 0 : number(doc, "SPESEBANCA");
        const QString chargeCode = trimmed(doc, "IVASPBANCA");
        double exempt = 0;
        // A charge code with a nonzero rate adds the charge to that code's slot, which may open a
        // new one; a rate of 0 makes it exempt and it goes into TOTSPDOC instead.
        if (c.vatRates.value(chargeCode).rate != 0) {
            if (charge != 0)
                if (Slot *s = slotOf(chargeCode))
                    s->gross += charge;
        } else {
            exempt = charge;
        }
        double imponibile = 0, iva = 0;
        for (Slot &s : slots) {
            const double taxable = inclusive ? s.gross / (s.rate + 100) * 100 + s.raee : s.gross + s.raee;
            // IMPONIBILE is the sum of each slot's rounded taxable, not the rounded sum.
            imponibile += amount(taxable, netMode);
            // In lire VAT is rounded up; a zero rate gives no VAT at all.
            s.vat = s.rate > 0 ? amount(s.rate / 100 * taxable, vatMode) : 0;
            s.taxable = amount(taxable, netMode);
            iva += s.vat;
        }
        // A fixed withholding is taken as stored; otherwise AL_RIT 20 on an IMPONIBILE of 1000
        // gives 200.
        const double withholding =
            flag(doc, "FIX_RIT") ? number(doc, "IMP_RIT") : amount(number(doc, "AL_RIT") / 100 * imponibile, vatMode);
        const double totSpDoc = number(doc, "SPESEDOC") + number(doc, "BOLLI") + exempt;
        const double totPriRit = totSpDoc + imponibile + iva;
        // With IMPONIBILE 1000, IVA 220 and no expenses, TOTPRIRIT is 1220 and a withholding of
        // 200 leaves a TOTALE of 1020.
        const double totale = totPriRit - withholding;

        // Each mismatch is gathered, so one document reports all its wrong fields at once.
        const auto compare = [&](const char *field, double want) {
            if (cents(number(doc, field)) != cents(want))
                wrong << QStringLiteral("%1 %2 where its lines give %3").arg(QLatin1String(field), money(number(doc, field)), money(want));
        };
        compare("TOTMERCE", totMerce);
        compare("NETTOMERCE", nettoMerce);
        compare("IMPONIBILE", imponibile);
        compare("IVA", iva);
        compare("IMP_RIT", withholding);
        compare("TOTSPDOC", totSpDoc);
        compare("TOTPRIRIT", totPriRit);
        compare("TOTALE", totale);
        compare("TOTALEEURO", converted(totale, currency, QStringLiteral("EUR")));
        for (int n = 0; n < 3; ++n) {
            const QByteArray i = QByteArray::number(n + 1);
            // Slots not used compare against an empty slot, so their stored taxable and VAT must
            // be zero and their ALIVA empty.
            const Slot s = size_t(n) < slots.size() ? slots[size_t(n)] : Slot{};
            compare(QByteArray("IMPONIB" + i).constData(), s.taxable);
            compare(QByteArray("IVA" + i).constData(), s.vat);
            if (text(doc, QByteArray("ALIVA" + i).constData()).trimmed() != s.shortName.trimmed())
                wrong << QStringLiteral("ALIVA%1 \"%2\" where its lines give \"%3\"")
                             .arg(n + 1)
                             .arg(trimmed(doc, QByteArray("ALIVA" + i).constData()), s.shortName.trimmed());
        }

        // The instalments of its payment terms, unless the person fixed them.
        if (!flag(doc, "FIXPAG")) {
            // What the instalments share: the total after withholding, less any advance ACCONTO,
            // plus stamps, exempt charges and document expenses.
            const double due = imponibile + iva - withholding - number(doc, "ACCONTO") + number(doc, "BOLLI") + exempt
                               + number(doc, "SPESEDOC");
            std::array<double, 6> amounts{};
            std::array<QDate, 6> dates{};
            const QDate day = date(doc, "DATA");
            // No terms, or terms starting at day zero or before, mean one instalment of the whole
            // due on the document's day, or its month's end with end-of-month terms.
            if (!c.terms.found || c.terms.inizio <= 0) {
                amounts[0] = amount(due, Round::Nearest);
                dates[0] = dueDay(0, c.terms.found && c.terms.fineMese, day);
            } else {
                const int n = std::max(c.terms.nrate, 1);
                double base = due;
                // With VAT in the first instalment, the first carries all the VAT and the shares
                // split only the rest.
                if (c.terms.conIva) {
                    amounts[0] = iva;
                    base = due - iva;
                }
                const double share = amount(base / n, Round::Nearest);
                // Instalments past the sixth are gathered in the sixth.
                for (int k = 1; k <= n; ++k) {
                    // The last instalment takes the remainder: 100 over 3 gives 33.33, 33.33 and
                    // 33.34; with 8 instalments the 6th, 7th and 8th all add into the sixth.
                    amounts[size_t(std::min(k, 6) - 1)] += k < n ? share : base - (n - 1) * share;
                    // Only the first six dates are kept, the k-th at INIZIO plus (k - 1) PERIODO
                    // days.
                    if (k <= 6)
                        dates[size_t(k - 1)] = dueDay((k - 1) * c.terms.periodo + c.terms.inizio, c.terms.fineMese, day);
                }
            }
            for (int n = 0; n < 6; ++n) {
                const QByteArray i = QByteArray::number(n + 1);
                // All six amounts are compared, so a slot past the instalments must hold zero.
                compare(QByteArray("IMP" + i).constData(), amounts[size_t(n)]);
                const QDate want = dates[size_t(n)];
                const QDate got = date(doc, QByteArray("SCAD" + i).constData());
                // A due date on 31 August or 31 December is moved as the person
                // says: not before the document, nor a year past that day.
                const bool closingDay = want.isValid() && want.day() == 31 && (want.month() == 8 || want.month() == 12)
                                        && got >= day && got <= want.addYears(1);
                // A date is checked only where an amount is due.
                if (amounts[size_t(n)] != 0 && got != want && !closingDay)
                    wrong << QStringLiteral("SCAD%1 %2 where its terms give %3").arg(n + 1).arg(dayText(got), dayText(want));
            }
        }
        // One report per document, naming it and listing every field that differs.
        if (!wrong.isEmpty())
            out << QStringLiteral("calculated document %1 holds figures its lines do not give: %2")
                       .arg(named(doc), wrong.join(QStringLiteral(", ")));
    }
    m_calculated = seen;
    return out;
}

// Grouped by trimmed type, year and number, so spacing differences do not hide a duplicate; empty
// numbers are not counted.
QStringList DataRules::documentNumbers(engine::Database &db) const
{
    QStringList out;
    // Only a type numbered progressively refuses a number it has; any other
    // takes the number the person types, one already given too.
    for (const Row &r : select(db, QStringLiteral("SELECT TRIM(TIPODOC) AS T, TRIM(ANNO) AS Y, TRIM(NUMDOC) AS N, "
                                                  "GROUP_CONCAT(CAST(NUMERO AS INTEGER), ', ') AS DOCS FROM doct00 D "
                                                  "WHERE TRIM(COALESCE(NUMDOC, '')) <> '' AND EXISTS (SELECT 1 FROM DOC00 T "
                                                  "WHERE TRIM(T.DOC) = TRIM(D.TIPODOC) AND COALESCE(T.PROGRESSIV, 0) <> 0) "
                                                  "GROUP BY 1, 2, 3 HAVING COUNT(*) > 1 ORDER BY 1, 2, 3")))
        out << QStringLiteral("document number %1 %2/%3 is given to more than one document (NUMERO %4)")
                   .arg(text(r, "T"), text(r, "N"), text(r, "Y"), text(r, "DOCS"));
    return out;
}

QStringList DataRules::articleReferences(engine::Database &db) const
{
    QStringList out;
    // Each connection is checked both ways, its warehouse article by CODICE and its supplier
    // article by price list and CODICEINT, so one row can give two reports.
    for (const Row &r : select(db, QStringLiteral("SELECT C.CODICE, C.LISTINO, C.CODICEINT, "
                                                  "EXISTS (SELECT 1 FROM Listino L WHERE TRIM(L.CODICE) = TRIM(C.CODICE)) AS W, "
                                                  "EXISTS (SELECT 1 FROM mag00 M WHERE TRIM(M.LISTINO) = TRIM(C.LISTINO) "
                                                  "AND TRIM(M.CODICE) = TRIM(C.CODICEINT)) AS S FROM Conness C "
                                                  "ORDER BY C.CODICE, C.LISTINO, C.CODICEINT"))) {
        if (!flag(r, "W"))
            out << QStringLiteral("connection of %1 to %2 %3 names warehouse article %1, which does not exist")
                       .arg(trimmed(r, "CODICE"), trimmed(r, "LISTINO"), trimmed(r, "CODICEINT"));
        if (!flag(r, "S"))
            out << QStringLiteral("connection of %1 to %2 %3 names supplier article %2 %3, which does not exist")
                       .arg(trimmed(r, "CODICE"), trimmed(r, "LISTINO"), trimmed(r, "CODICEINT"));
    }
    // A supplier article belongs to a price list that exists.
    for (const Row &r : select(db, QStringLiteral("SELECT LISTINO, COUNT(*) AS N FROM mag00 M WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM lis00 P WHERE TRIM(P.DESCRIZION) = TRIM(M.LISTINO)) "
                                                  "GROUP BY LISTINO ORDER BY LISTINO")))
        out << QStringLiteral("price-list rows of \"%1\" (%2 articles) belong to no supplier price list")
                   .arg(trimmed(r, "LISTINO"), text(r, "N"));
    return out;
}

} // namespace testsupport
