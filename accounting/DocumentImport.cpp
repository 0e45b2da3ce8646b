/*
 * Turns the year's sales and purchase documents (DOCT00 headers with DOCD00 lines) into accounting
 * registrations, and decides whether a document is already booked. Run::Execute first adds missing
 * customer and supplier sub-accounts, collects the documents it cannot import, then for each
 * document checks BookingOf. It builds a registration with Build, and saves it through
 * saveDocument when complete and balanced, or hands it to the edit callback otherwise. After the
 * loop, check compares each saved registration's VAT rows with its document and, on confirmation,
 * deletes those that do not match. attribute finds which registration carrying a document's
 * identity belongs to it, and FillReferences writes the reference wherever that is sure. vatByCode
 * stores an alias in m_lastAlias that documents reads right after the call.
 */
#include "accounting/DocumentImport.h"

#include "accounting/AccountKey.h"
#include "accounting/Causals.h"
#include "accounting/VatDocument.h"
#include "accounting/YearEnd.h"
#include "core/Currency.h"
#include "core/DocumentFigures.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"

#include <QMap>

#include <algorithm>

#include <cmath>

namespace accounting::DocumentImport {

using engine::SqlStatement;

// Returns the text after the last dash, or the whole text when there is none. For example,
// "12-3-ROSSI" gives "ROSSI" and "ROSSI" gives "ROSSI".
QString LastCodePart(const QString &text)
{
    const int dash = int(text.lastIndexOf(QLatin1Char('-')));
    return dash < 0 ? text : text.mid(dash + 1);
}

// Year, type and number joined with no separator and untrimmed. This is the CODICEINT value
// written on lines, and FillReferences builds the same value in SQL from the raw columns.
QString Identity(const Header &h)
{
    return h.anno + h.tipoDoc + h.numDoc;
}

// Splits the collection charge. A zero charge gives nothing, and a zero-rate code makes it all
// exempt. For a rated code, the charge is taxable only when one of the three VAT slots holds the
// same alias as the charge code; otherwise both parts stay zero.
Charges ChargesOf(const Header &h)
{
    Charges c;
    if (h.speseBanca == 0)
        return c;
    if (h.chargeRate == 0) {
        c.exempt = h.speseBanca;
        return c;
    }
    // A taxable charge is in the total only when a slot took its code.
    const QString alias = h.chargeAlias.trimmed();
    for (const QString &slot : h.aliva)
        if (!alias.isEmpty() && slot.trimmed() == alias) {
            c.taxable = h.speseBanca;
            break;
        }
    return c;
}

namespace {

// A registration of a document's identity: its key, its lines, and the
// document its lines name as the one it books (0 when none does).
struct Candidate {
    // The registration's NREG and DATA, which together tell registrations apart.
    RegistrationKey key;
    // Its lines in query order: DATA, NREG, NRIGA.
    QList<Row> lines;
    // The largest document reference found on any of its lines, so one referenced line marks the
    // whole registration.
    qint64 reference = 0;
};

// Which registration books a document, and whether that is known for sure:
// by the registration's own reference, or by the identity when no other
// document left shares it, or by the one customer its lines name.
struct Attribution {
    Booked booked = Booked::No;
    // Meaningful only when booked is Yes.
    RegistrationKey key;
    // True only when no other document could own the registration; FillReferences writes
    // references only in that case.
    bool sure = false;
    bool referenced = false; // the registration found names its document already
};

// Groups the identity's registrations and tries, in order: a registration referencing this
// document; registrations that reference other documents, which are set aside; uniqueness of the
// identity among unclaimed documents; and finally the customer the lines name.
Attribution attribute(Books &books, const Header &h)
{
    Attribution out;
    // Every field: a data folder whose upgrade failed has no reference field.
    SqlStatement st(QStringLiteral("SELECT * FROM REGISTRAZIONI "));
    // The ordering keeps each registration's lines contiguous, which the grouping below relies on.
    st.line(QStringLiteral("WHERE CODICEINT = ")).value(Identity(h)).line(QStringLiteral("ORDER BY DATA, NREG, NRIGA"));
    QList<Candidate> regs;
    for (const Row &l : books.select(st)) {
        const RegistrationKey k{int(rowWhole(l, QStringLiteral("NREG"))), rowDate(l, QStringLiteral("DATA"))};
        // A new candidate starts whenever NREG or DATA differs from the previous line.
        if (regs.isEmpty() || regs.last().key.nReg != k.nReg || regs.last().key.data != k.data)
            regs.append(Candidate{k, {}, 0});
        regs.last().lines << l;
        regs.last().reference = std::max(regs.last().reference, rowWhole(l, RegistrationService::DocumentField()));
    }
    // No registration carries the identity: not booked.
    if (regs.isEmpty())
        return out;
    // The registration that names the document it books: that document's
    // whatever its lines hold since, and no other's.
    QSet<qint64> referenced;
    for (const Candidate &c : regs) {
        // A document number of 0 never matches a reference. A match is attributed for sure and
        // marked as already referenced.
        if (h.numero != 0 && c.reference == h.numero) {
            out = {Booked::Yes, c.key, true, true};
            return out;
        }
        // Documents claimed by other registrations are excluded from the sharers below.
        if (c.reference > 0)
            referenced.insert(c.reference);
    }
    QList<Candidate> unreferenced;
    for (const Candidate &c : regs)
        if (c.reference <= 0)
            unreferenced << c;
    // Every registration of the identity names another document, so this one is not booked.
    if (unreferenced.isEmpty())
        return out;
    // The documents of the year that share the identity and that no
    // registration names yet, with the codes their customer is known by.
    SqlStatement sh(QStringLiteral("SELECT D.NUMERO, D.CODCLI, D.PIVA, D.CF, C.CONTO FROM DOCT00 D "
                                   "LEFT JOIN CLI00 C ON C.CODICE = D.CODCLI WHERE D.ANNO = "));
    // Same year, type and number. The LEFT JOIN keeps documents whose customer has no card; their
    // ledger list stays empty.
    sh.value(h.anno).add(QStringLiteral(" AND D.TIPODOC = ")).value(h.tipoDoc).add(QStringLiteral(" AND D.NUMDOC = ")).value(h.numDoc);
    struct Party {
        QString code;       // CODCLI
        QStringList ledger; // the last part of its card's account
        QString piva, cf;
    };
    QMap<qint64, Party> sharers;
    for (const Row &r : books.select(sh)) {
        const qint64 numero = rowWhole(r, QStringLiteral("NUMERO"));
        if (referenced.contains(numero))
            continue;
        // Several cards with one code give one row each for the same document, so the ledger list
        // gathers each card's account part.
        Party &p = sharers[numero];
        p.code = rowText(r, QStringLiteral("CODCLI")).trimmed();
        if (const QString ledger = LastCodePart(rowText(r, QStringLiteral("CONTO"))).trimmed(); !ledger.isEmpty())
            p.ledger << ledger;
        p.piva = rowText(r, QStringLiteral("PIVA")).trimmed();
        p.cf = rowText(r, QStringLiteral("CF")).trimmed();
    }
    // Number 0 is not a document and would never be referenced.
    sharers.remove(0);
    // At most one unclaimed document shares the identity, or this document is not among them, so
    // the first unreferenced registration is attributed. It is sure only when the single sharer is
    // this document.
    if (sharers.size() <= 1 || (h.numero != 0 && !sharers.contains(h.numero))) {
        // The identity is the document's alone.
        out = {Booked::Yes, unreferenced.first().key, sharers.size() == 1 && sharers.contains(h.numero), false};
        return out;
    }
    bool unclear = false;
    QSet<qint64> attributed;
    for (const Candidate &reg : unreferenced) {
        // The documents its lines name: by the document's customer code
        // first, else by the ledger its card names today, else by VAT number
        // or fiscal code (a card may name another's ledger since).
        QSet<qint64> byCode, byLedger, byTax;
        // Each sharer is compared with every line of the registration, collecting matches by three
        // criteria.
        for (auto it = sharers.constBegin(); it != sharers.constEnd(); ++it)
            for (const Row &l : reg.lines) {
                const QString code = rowText(l, QStringLiteral("PARTITARIO")).trimmed();
                const QString piva = rowText(l, QStringLiteral("PARTITAIVA")).trimmed();
                const QString cf = rowText(l, QStringLiteral("CODICEFISCALE")).trimmed();
                if (!code.isEmpty() && code == it->code)
                    byCode.insert(it.key());
                if (!code.isEmpty() && it->ledger.contains(code))
                    byLedger.insert(it.key());
                if ((!piva.isEmpty() && piva == it->piva) || (!cf.isEmpty() && cf == it->cf))
                    byTax.insert(it.key());
            }
        // Criteria are used in order of precedence: customer code, then ledger account, then tax
        // identity.
        QSet<qint64> named = !byCode.isEmpty() ? byCode : !byLedger.isEmpty() ? byLedger : byTax;
        // Two cards naming one ledger account: the VAT number or fiscal code
        // tells their documents apart.
        if (named.size() > 1 && named.intersects(byTax))
            named.intersect(byTax);
        // For example, named {5} with byTax {5, 8} gives Yes, but not sure, because the VAT number
        // also matches document 8.
        if (named.contains(h.numero)) {
            // Sure when it names this document alone and its VAT number no other.
            out = {Booked::Yes, reg.key, named.size() == 1 && QSet<qint64>(byTax).subtract(named).isEmpty(), false};
            return out;
        }
        // A registration that names none of the sharers leaves the attribution unclear.
        unclear = unclear || named.isEmpty();
        attributed.unite(named);
    }
    // More registrations than documents they name: one was changed so that it
    // names another's customer; it may be this document's, so nothing is booked.
    if (unreferenced.size() > attributed.size())
        unclear = true;
    // Otherwise every registration belongs to another document, and this one is not booked.
    out.booked = unclear ? Booked::Unclear : Booked::No;
    return out;
}

} // namespace

Booked BookingOf(Books &books, const Header &h, RegistrationKey *key)
{
    const Attribution a = attribute(books, h);
    // The key is written only when booked is Yes; otherwise the caller's value is left untouched.
    if (key && a.booked == Booked::Yes)
        *key = a.key;
    return a.booked;
}

// Looks at every document whose identity appears on a registration line with no reference, and
// writes its number on the registration that attribute finds for sure. Returns the count of
// documents whose reference was written.
int FillReferences(Books &books)
{
    // The documents whose identity a registration without reference carries.
    SqlStatement st(QStringLiteral("SELECT D.NUMERO, D.ANNO, D.TIPODOC, D.NUMDOC FROM DOCT00 D "));
    st.line(QStringLiteral("WHERE EXISTS (SELECT 1 FROM REGISTRAZIONI R WHERE R.CODICEINT = D.ANNO || D.TIPODOC || D.NUMDOC "));
    st.line(QStringLiteral("AND R.") + RegistrationService::DocumentField() + QStringLiteral(" IS NULL) ORDER BY D.NUMERO"));
    int filled = 0;
    for (const Row &r : books.select(st)) {
        Header h;
        h.numero = rowWhole(r, QStringLiteral("NUMERO"));
        h.anno = rowText(r, QStringLiteral("ANNO"));
        h.tipoDoc = rowText(r, QStringLiteral("TIPODOC"));
        h.numDoc = rowText(r, QStringLiteral("NUMDOC"));
        // A document without a positive number cannot be referenced.
        if (h.numero <= 0)
            continue;
        // Only what is known for sure: the rest keeps being told apart by its lines.
        const Attribution a = attribute(books, h);
        // Unsure attributions and registrations that already reference a document are left to
        // attribute's line matching.
        if (a.booked != Booked::Yes || !a.sure || a.referenced)
            continue;
        SqlStatement up(QStringLiteral("UPDATE REGISTRAZIONI SET ") + RegistrationService::DocumentField() + QStringLiteral(" = "));
        // Restricting the update to the key, the identity and null references keeps lines that
        // already hold a reference as they are.
        up.value(h.numero).line(QStringLiteral("WHERE NREG = ")).value(a.key.nReg).add(QStringLiteral(" AND DATA = ")).value(a.key.data);
        up.add(QStringLiteral(" AND CODICEINT = ")).value(Identity(h));
        up.add(QStringLiteral(" AND ") + RegistrationService::DocumentField() + QStringLiteral(" IS NULL"));
        books.exec(up);
        ++filled;
    }
    return filled;
}

namespace {

double convert(const QString &from, const QString &to, double value)
{
    // An empty source currency is taken as the target, so the value is converted to itself.
    const QString f = from.trimmed().isEmpty() ? to : from.trimmed();
    const auto v = core::Currency::convert(f, to, value, core::RoundMode::Nearest, 1);
    if (!v)
        throw BooksError(QStringLiteral("Tasso di conversione non trovato."));
    return *v;
}

// Only the account, the description and one side's amount are set; common adds the other fields.
Row makeLine(const QString &csp, const QString &descr, bool dare, double amount)
{
    Row l;
    l.insert(QStringLiteral("CONTOSOTTOCONTO"), csp);
    l.insert(QStringLiteral("DESCRIZIONE"), descr);
    l.insert(dare ? QStringLiteral("DARE") : QStringLiteral("AVERE"), amount);
    return l;
}

} // namespace

// Assembles the registration: the party line, the VAT line when there is VAT, one line per
// line-account group, then collection charges, stamp duty and document expenses. It also builds
// the VAT rows, clears complete when any line lacks a usable account, and sets balanced by
// comparing the Dare and Avere sums.
Built Build(const Header &h, const QList<Line> &lines, const std::function<VatCode(const QString &)> &vatOf,
            const PostingAccounts &conti, int causale, int sign, const QDate &regDate, const QString &currency,
            const QString &nProt)
{
    Built b;
    b.reg.data = regDate;
    b.reg.replaceVat = true;
    const double s = sign;
    // TOTPRIRIT is used when it is non-zero, otherwise TOTALE; the sign is applied before
    // converting to the registration currency.
    b.total = convert(h.valuta, currency, (h.totPriRit != 0 ? h.totPriRit : h.totale) * s);
    double vatTotal = 0;
    // For example, VAT 22 with nonDed 40 gives 22 × 60 / 100 = 13.2 deductible. Every slot's VAT
    // is counted, but a VAT row is added only for slots with a taxable amount.
    for (int i = 0; i < 3; ++i) {
        const VatCode code = vatOf(h.aliva[i].trimmed());
        const double deductible = h.iva[i] * (100.0 - code.nonDed) / 100.0;
        vatTotal += deductible;
        if (h.imponib[i] == 0)
            continue;
        Row v;
        v.insert(QStringLiteral("CODIVA"), code.code);
        v.insert(QStringLiteral("VALUTA"), currency);
        v.insert(QStringLiteral("IVA_PERC"), code.rate);
        v.insert(QStringLiteral("IMPONIBILE"), h.imponib[i] * s);
        v.insert(QStringLiteral("IVA"), deductible * s);
        v.insert(QStringLiteral("NONDED_PERC"), code.nonDed);
        b.reg.vat << v;
    }
    b.vat = convert(h.valuta, currency, vatTotal * s);

    const QString customer = conti.partyAccount(true, h.cliConto, h.codCli);
    const QString supplier = conti.partyAccount(false, h.cliConto, h.codCli);
    auto account = [&conti](const char *key) { return conti.account(QString::fromLatin1(key)).trimmed(); };
    const QString descr = VatDocument::Description(causale);
    // T and V are the converted total and VAT that the first two lines carry.
    const double T = b.total, V = b.vat;
    Row first, second;
    bool linesInDare = false;
    double lineSign = 1;
    // Each causal chooses the sides of the two first lines. linesInDare puts the line accounts,
    // charges and expenses in Dare for causals 3 and 5, and in Avere otherwise. Only causal 5
    // applies the sign to those amounts.
    switch (causale) {
    case 1:
        first = makeLine(customer, descr, true, T);
        second = makeLine(account("Iva_Vendite"), descr, false, V);
        break;
    case 2:
        first = makeLine(account("Corrispettivi"), descr, false, T - V);
        second = makeLine(account("Iva_Vendite"), descr, false, V);
        break;
    case 3:
        first = makeLine(supplier, descr, false, T);
        second = makeLine(account("Iva_Acquisti"), descr, true, V);
        linesInDare = true;
        break;
    case 4:
        first = makeLine(supplier, descr, true, T);
        second = makeLine(account("Iva_Acquisti"), descr, false, V);
        break;
    case 5:
        first = makeLine(customer, descr, false, T);
        second = makeLine(account("Iva_Vendite"), descr, true, V);
        linesInDare = true;
        lineSign = s;
        break;
    case 6:
        // The deferred-VAT invoice posts as the VAT document entry does.
        first = makeLine(customer, descr, true, T);
        second = makeLine(account("Iva_Differita"), descr, false, V);
        break;
    default:
        // The code is shown with two digits, for example causal 9 gives "Causale 09 non
        // importabile.".
        throw BooksError(QStringLiteral("Causale %1 non importabile.").arg(causale, 2, 10, QLatin1Char('0')));
    }
    const int libroIva = Causals::LibroIVAForCausale(causale);
    // These fields go on every line, so lines of one registration share date, causal, VAT book,
    // invoice data and currency.
    auto common = [&](Row &l, int nRiga) {
        l.insert(QStringLiteral("NRIGA"), nRiga);
        l.insert(QStringLiteral("DATA"), regDate);
        l.insert(QStringLiteral("CAUSALE"), causale);
        l.insert(QStringLiteral("LIBROIVA"), libroIva);
        l.insert(QStringLiteral("DFATT"), h.data);
        l.insert(QStringLiteral("NFATT"), h.numDoc.trimmed());
        l.insert(QStringLiteral("NPROT"), nProt);
        l.insert(QStringLiteral("VALUTA"), currency);
    };
    // Only the party line carries the tax identity, the invoice total and the party name.
    common(first, 1);
    first.insert(QStringLiteral("PARTITAIVA"), h.piva.trimmed());
    first.insert(QStringLiteral("CODICEFISCALE"), h.cf.trimmed());
    first.insert(QStringLiteral("RAGSOC"), h.ragSoc.trimmed());
    first.insert(QStringLiteral("TFATT"), T);
    first.insert(QStringLiteral("FATTURA"), true);
    first.insert(QStringLiteral("CODICEINT"), Identity(h));
    // The reference written here is what attribute later reads to recognise the registration as
    // this document's.
    if (h.numero > 0)
        first.insert(RegistrationService::DocumentField(), h.numero);
    b.reg.lines << first;
    // With no VAT the second line is dropped, so the following lines are numbered from 2 instead
    // of 3.
    if (V != 0) {
        common(second, 2);
        second.insert(QStringLiteral("FATTURA"), true);
        second.insert(QStringLiteral("CODICEINT"), Identity(h));
        if (h.numero > 0)
            second.insert(RegistrationService::DocumentField(), h.numero);
        b.reg.lines << second;
    }
    // The lines' amounts grouped by their account, in key order. The payment
    // discount lowers the goods (not the RAEE fee), as it lowered the slots.
    const Charges charges = ChargesOf(h);
    // For example, scPag 2 gives 0.98, applied to the price only; the quantity × RAEE fee is added
    // undiscounted.
    const double discount = 1.0 - h.scPag / 100.0;
    QMap<QString, double> groups;
    for (const Line &l : lines) {
        // Lines marked not to calculate, and lines with neither price nor fee, contribute nothing.
        if (l.noCalc || (l.prezzo2 == 0 && l.raee == 0))
            continue;
        // Keys are trimmed and upper-cased, so "ab " and "AB" make one group. An empty key
        // collects the lines that have no account.
        groups[l.csp.trimmed().toUpper()] += l.prezzo2 * discount + l.qta * l.raee;
    }
    // Reconciliation runs only with a payment discount and when every group has an account,
    // because an incomplete registration goes to the editor anyway.
    if (h.scPag != 0 && !groups.isEmpty() && !groups.contains(QString())) {
        // Discounted amounts are rounded as the slots were; the cents the
        // roundings leave between the groups and the slots' taxable amounts
        // go to the largest group, so the registration balances.
        const int decimals = h.valuta.trimmed().toUpper() == QLatin1String("LIT") ? 0 : 2;
        // The target is the slots' taxable total less the taxable collection charge, which is
        // booked on its own account.
        double target = -charges.taxable, sum = 0;
        for (double taxable : h.imponib)
            target += taxable;
        QString largest = groups.firstKey();
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            it.value() = core::RoundTo(it.value(), decimals, core::RoundRule::HalfAway);
            sum += it.value();
            // The largest group is chosen by absolute value; on ties, the first in key order is
            // kept.
            if (std::fabs(it.value()) > std::fabs(groups.value(largest)))
                largest = it.key();
        }
        const double unit = decimals == 0 ? 1.0 : 0.01;
        const double gap = core::RoundTo(target - sum, decimals, core::RoundRule::HalfAway);
        // Only small gaps are moved. For example, with 4 groups and 2 decimals the limit is 0.01 ×
        // 7 + 0.005 = 0.075, and larger gaps are left for the balance check.
        if (gap != 0 && std::fabs(gap) <= unit * double(groups.size() + 3) + unit / 2)
            groups[largest] = core::RoundTo(groups.value(largest) + gap, decimals, core::RoundRule::HalfAway);
    }
    // Numbering continues after the party line and, when present, the VAT line.
    int nRiga = int(b.reg.lines.size());
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        if (it.key().isEmpty()) {
            // Lines without an account produce no line here; the registration is marked
            // incomplete.
            b.complete = false;
            continue;
        }
        Row l = makeLine(it.key(), descr, linesInDare, it.value() * lineSign);
        common(l, ++nRiga);
        b.reg.lines << l;
    }
    // Collection charges: in the total but on no document line. The exempt
    // part is listed among the VAT rows as an excluded amount, so that the
    // rows add up to the total; the whole charge is booked on the charges
    // account with the line accounts (none set: the registration stays open
    // for the editor).
    if (charges.exempt != 0) {
        Row v;
        v.insert(QStringLiteral("CODIVA"), h.chargeCode.trimmed());
        v.insert(QStringLiteral("VALUTA"), currency);
        v.insert(QStringLiteral("IVA_PERC"), 0.0);
        v.insert(QStringLiteral("IMPONIBILE"), charges.exempt * s);
        v.insert(QStringLiteral("IVA"), 0.0);
        v.insert(QStringLiteral("NONDED_PERC"), 0.0);
        b.reg.vat << v;
    }
    const QString chargesAccount = account("Spese_Incasso");
    // Causal 2 books no charge line. The line is also skipped when no charges account is
    // configured or the charge is zero.
    if (causale != 2 && !chargesAccount.isEmpty() && charges.taxable + charges.exempt != 0) {
        Row l = makeLine(chargesAccount, descr, linesInDare, (charges.taxable + charges.exempt) * lineSign);
        common(l, ++nRiga);
        b.reg.lines << l;
    }
    // Stamp duty and document expenses: in the total, outside the taxable
    // amount. Listed among the VAT rows as excluded amounts and booked on the
    // reimbursed-expenses and documented-expenses accounts of sales or of
    // purchases (none set: the registration stays open for the editor).
    const bool purchase = causale == 3 || causale == 4;
    const struct {
        double amount;
        const char *account;
    } extras[] = {{h.bolli, purchase ? "Rimborsi_Spese_Acquisti" : "Rimborsi_Spese_Vendita"},
                  {h.speseDoc, purchase ? "Spese_Documentate_Acquisti" : "Spese_Documentate_Vendita"}};
    for (const auto &extra : extras) {
        if (extra.amount == 0)
            continue;
        Row v;
        v.insert(QStringLiteral("CODIVA"), QString());
        v.insert(QStringLiteral("VALUTA"), currency);
        v.insert(QStringLiteral("IVA_PERC"), 0.0);
        v.insert(QStringLiteral("IMPONIBILE"), extra.amount * s);
        v.insert(QStringLiteral("IVA"), 0.0);
        v.insert(QStringLiteral("NONDED_PERC"), 0.0);
        b.reg.vat << v;
        // For causal 2 the amount appears only among the VAT rows.
        if (causale == 2)
            continue;
        // An unconfigured account gives an empty key here, which the check below turns into an
        // incomplete registration.
        Row l = makeLine(account(extra.account), descr, linesInDare, extra.amount * lineSign);
        common(l, ++nRiga);
        b.reg.lines << l;
    }
    // A key that is empty, or has an empty part at either end such as "12-", cannot be posted, so
    // the registration is left to the editor.
    for (const Row &l : b.reg.lines)
        if (rowText(l, QStringLiteral("CONTOSOTTOCONTO")).trimmed().isEmpty()
            || rowText(l, QStringLiteral("CONTOSOTTOCONTO")).trimmed().endsWith(QLatin1Char('-'))
            || rowText(l, QStringLiteral("CONTOSOTTOCONTO")).trimmed().startsWith(QLatin1Char('-')))
            b.complete = false;
    core::AmountSum dare, avere;
    for (const Row &l : b.reg.lines) {
        dare.add(rowNumber(l, QStringLiteral("DARE")));
        avere.add(rowNumber(l, QStringLiteral("AVERE")));
    }
    // The two AmountSum objects are compared by their units() values rather than by raw double
    // sums.
    b.balanced = dare.units() == avere.units();
    return b;
}

// Lines are separated by '\r': the three counts, then the skipped count with each message, then
// the deleted count with each message.
QString Summary::text() const
{
    QString t = QStringLiteral("Totale CLIENTI aggiunti : ") + QString::number(customers) + QLatin1Char('\r')
                + QStringLiteral("Totale FORNITORI aggiunti : ") + QString::number(suppliers) + QLatin1Char('\r')
                + QStringLiteral("Totale DOCUMENTI aggiunti : ") + QString::number(documents);
    if (!skipped.isEmpty())
        t += QLatin1Char('\r') + QStringLiteral("Totale DOCUMENTI esclusi : ") + QString::number(skipped.size());
    for (const QString &s : skipped)
        t += QLatin1Char('\r') + s;
    if (!deleted.isEmpty())
        t += QLatin1Char('\r') + QStringLiteral("Totale REGISTRAZIONI cancellate : ") + QString::number(deleted.size());
    for (const QString &d : deleted)
        t += QLatin1Char('\r') + d;
    return t;
}

Run::Run(Books &books, RegistrationService &service, const PostingAccounts &conti)
    : m_books(books), m_service(service), m_conti(conti)
{
}

// Adds one ledger account under the customers' or suppliers' posting account for each card of that
// kind that has a VAT number or fiscal code and no CONTO. A card is skipped when its code is
// already a partitario under that key. When codes is given, only those codes are used, and an
// empty list adds nothing. Returns how many were added.
int CreateSubAccounts(Books &books, const PostingAccounts &conti, bool customers, const std::optional<QStringList> &codes)
{
    if (codes && codes->isEmpty())
        return 0;
    const QString key = conti.account(customers ? QStringLiteral("Crediti_Clienti") : QStringLiteral("Debiti_Fornitori")).trimmed();
    if (key.isEmpty())
        return 0;
    SqlStatement own(QStringLiteral("select * from PDC where CSP = "));
    own.value(key);
    const QList<Row> found = books.select(own);
    // Without the posting account's own row no sub-account can be placed.
    if (found.isEmpty())
        return 0;
    // The new rows take conto and sottoconto from the posting account's own chart row, and use the
    // card code as partitario.
    const QString conto = rowText(found.first(), QStringLiteral("CONTO")).trimmed();
    const QString sottoconto = rowText(found.first(), QStringLiteral("SOTTOCONTO")).trimmed();
    SqlStatement st(QStringLiteral("select CODICE, RAGIONE, PIVA, CF from CLI00 "));
    st.line(QStringLiteral("where TIPO = ")).value(customers ? QStringLiteral("C") : QStringLiteral("F"));
    st.line(QStringLiteral("and ((PIVA is not null and PIVA <> '') or (CF is not null and CF <> '')) "));
    st.line(QStringLiteral("and (CONTO is null or CONTO = '') "));
    if (codes) {
        st.line(QStringLiteral("and TRIM(CODICE) in ("));
        // Each code is bound as its own value in the IN list.
        for (qsizetype i = 0; i < codes->size(); ++i)
            st.add(i == 0 ? QString() : QStringLiteral(", ")).value(codes->at(i).trimmed());
        st.add(QStringLiteral(") "));
    }
    st.line(QStringLiteral("and CODICE is not null and TRIM(CODICE) not in "));
    st.line(QStringLiteral("(select PARTITARIO from PDC where PARTITARIO is not null and "));
    AccountKey::AddUnderCondition(st, QStringLiteral("CSP"), key);
    st.add(QStringLiteral(") order by CODICE"));
    int added = 0;
    QStringList done;
    // All inserts run in one transaction; any failure rolls back every insert and rethrows.
    books.begin();
    try {
        for (const Row &r : books.select(st)) {
            const QString code = rowText(r, QStringLiteral("CODICE")).trimmed();
            // A code held by two cards gets one sub-account.
            if (code.isEmpty() || done.contains(code))
                continue;
            done << code;
            SqlStatement ins(QStringLiteral("insert into PDC (CONTO, SOTTOCONTO, PARTITARIO, CSP, DESCR, PARTITAIVA, "
                                            "CODICEFISCALE, ECCEDENZA) values ("));
            ins.value(conto).add(QStringLiteral(", ")).value(sottoconto).add(QStringLiteral(", ")).value(code);
            ins.add(QStringLiteral(", ")).value(AccountKey::Make(conto, sottoconto, code));
            ins.add(QStringLiteral(", ")).value(rowText(r, QStringLiteral("RAGIONE")).trimmed());
            ins.add(QStringLiteral(", ")).value(rowText(r, QStringLiteral("PIVA")).trimmed());
            ins.add(QStringLiteral(", ")).value(rowText(r, QStringLiteral("CF")).trimmed());
            ins.add(QStringLiteral(", 'V')"));
            books.exec(ins);
            ++added;
        }
        books.commit();
    } catch (...) {
        books.rollback();
        throw;
    }
    return added;
}

// Looks at every card of the kind, with no code filter.
int Run::CreateSubAccounts(bool customers)
{
    return DocumentImport::CreateSubAccounts(m_books, m_conti, customers);
}

QList<Header> Run::documents(const QString &year)
{
    // The inner join with CLI00 drops documents without a card, and the VAT-number or fiscal-code
    // filter drops unidentified ones; leftOut reports both.
    SqlStatement st(QStringLiteral("select A.*, B.CAUS_CONT, C.CONTO AS CLICONTO from DOCT00 A, DOC00 B, CLI00 C "));
    st.line(QStringLiteral("where (B.CAUS_CONT IS NOT NULL AND B.CAUS_CONT <> '') "));
    st.line(QStringLiteral("and A.TIPODOC = B.DOC and A.CODCLI = C.CODICE "));
    st.line(QStringLiteral("and A.ANNO = ")).value(year);
    st.line(QStringLiteral("and ((A.PIVA is not null and A.PIVA <> '') or (A.CF is not null and A.CF <> '')) "));
    st.line(QStringLiteral("ORDER BY A.DATA, A.TIPODOC, A.NUMERO"));
    QList<Header> out;
    for (const Row &r : m_books.select(st)) {
        Header h;
        h.numero = rowWhole(r, QStringLiteral("NUMERO"));
        h.anno = rowText(r, QStringLiteral("ANNO"));
        h.tipoDoc = rowText(r, QStringLiteral("TIPODOC"));
        h.numDoc = rowText(r, QStringLiteral("NUMDOC"));
        h.data = rowDate(r, QStringLiteral("DATA"));
        h.codCli = rowText(r, QStringLiteral("CODCLI"));
        h.ragSoc = rowText(r, QStringLiteral("RAGSOC"));
        h.piva = rowText(r, QStringLiteral("PIVA"));
        h.cf = rowText(r, QStringLiteral("CF"));
        h.valuta = rowText(r, QStringLiteral("VALUTA"));
        h.totale = rowNumber(r, QStringLiteral("TOTALE"));
        h.totPriRit = rowNumber(r, QStringLiteral("TOTPRIRIT"));
        for (int i = 0; i < 3; ++i) {
            h.imponib[i] = rowNumber(r, QStringLiteral("IMPONIB%1").arg(i + 1));
            h.aliva[i] = rowText(r, QStringLiteral("ALIVA%1").arg(i + 1));
            h.iva[i] = rowNumber(r, QStringLiteral("IVA%1").arg(i + 1));
        }
        h.speseBanca = rowNumber(r, QStringLiteral("SPESEBANCA"));
        h.bolli = rowNumber(r, QStringLiteral("BOLLI"));
        h.speseDoc = rowNumber(r, QStringLiteral("SPESEDOC"));
        h.scPag = rowNumber(r, QStringLiteral("SCPAG"));
        // vatByCode sets m_lastAlias, and it must be read right after the call, before another
        // lookup overwrites it.
        if (h.speseBanca != 0) {
            const VatCode charge = vatByCode(rowText(r, QStringLiteral("IVASPBANCA")).trimmed());
            h.chargeCode = charge.code;
            h.chargeRate = charge.rate;
            h.chargeAlias = m_lastAlias;
        }
        h.calcolato = rowValue(r, QStringLiteral("CALCOLATO"));
        h.causCont = rowText(r, QStringLiteral("CAUS_CONT")).trimmed();
        h.cliConto = rowText(r, QStringLiteral("CLICONTO"));
        out << h;
    }
    return out;
}

// Lists, with a message each, the year's documents of accounting types whose card is missing or
// that carry neither a VAT number nor a fiscal code. Documents already booked, or unclearly
// booked, are not listed. One card count is queried per document.
QStringList Run::leftOut(const QString &year)
{
    SqlStatement st(QStringLiteral("select A.NUMERO, A.TIPODOC, A.NUMDOC, A.DATA, A.ANNO, A.CODCLI, A.PIVA, A.CF from DOCT00 A, DOC00 B "));
    st.line(QStringLiteral("where (B.CAUS_CONT IS NOT NULL AND B.CAUS_CONT <> '') "));
    st.line(QStringLiteral("and A.TIPODOC = B.DOC "));
    st.line(QStringLiteral("and A.ANNO = ")).value(year);
    st.line(QStringLiteral("ORDER BY A.DATA, A.TIPODOC, A.NUMERO"));
    QStringList out;
    for (const Row &r : m_books.select(st)) {
        const QString code = rowText(r, QStringLiteral("CODCLI")).trimmed();
        SqlStatement card(QStringLiteral("select COUNT(*) from CLI00 where CODICE = "));
        card.value(code);
        const bool known = !code.isEmpty() && m_books.scalar(card).toInt() > 0;
        const bool identified = !rowText(r, QStringLiteral("PIVA")).trimmed().isEmpty()
                             || !rowText(r, QStringLiteral("CF")).trimmed().isEmpty();
        if (known && identified)
            continue;
        // A document booked before its card went is not left out now.
        Header booked;
        booked.numero = rowWhole(r, QStringLiteral("NUMERO"));
        booked.anno = rowText(r, QStringLiteral("ANNO"));
        booked.tipoDoc = rowText(r, QStringLiteral("TIPODOC"));
        booked.numDoc = rowText(r, QStringLiteral("NUMDOC"));
        // Unclear counts as booked here, so such a document is reported only once, by Execute.
        if (BookingOf(m_books, booked) != Booked::No)
            continue;
        const QString name = QStringLiteral("Documento %1 %2 del %3 non importato: ")
                                 .arg(rowText(r, QStringLiteral("TIPODOC")).trimmed(),
                                      rowText(r, QStringLiteral("NUMDOC")).trimmed(),
                                      rowDate(r, QStringLiteral("DATA")).toString(QStringLiteral("dd/MM/yyyy")));
        // A known card means the tax identity is missing; an empty code means there is no party;
        // otherwise the card is absent from the registry.
        out << name
                   + (known ? QStringLiteral("non ha né partita IVA né codice fiscale.")
                      : code.isEmpty() ? QStringLiteral("non ha cliente o fornitore.")
                                       : QStringLiteral("il cliente o fornitore \"%1\" non è in anagrafica.").arg(code));
    }
    return out;
}

QList<Line> Run::lines(qint64 numero)
{
    // Only the fields Build groups on: account, the not-to-calculate flag, price, quantity and
    // RAEE fee.
    SqlStatement st(QStringLiteral("select CSP, NOCALC, PREZZO2, QTA, RAEE from DOCD00 where NUMERO = "));
    st.value(numero);
    QList<Line> out;
    for (const Row &r : m_books.select(st))
        out << Line{rowText(r, QStringLiteral("CSP")), rowFlag(r, QStringLiteral("NOCALC")),
                    rowNumber(r, QStringLiteral("PREZZO2")), rowNumber(r, QStringLiteral("QTA")),
                    rowNumber(r, QStringLiteral("RAEE"))};
    return out;
}

VatCode Run::vatOf(const QString &alias)
{
    // An empty or unknown alias gives the default VatCode.
    if (alias.isEmpty())
        return {};
    SqlStatement st(QStringLiteral("select CODICEIVA, IVA, DEDUZIONE from IVA where DESCBREVE = "));
    st.value(alias);
    const QList<Row> found = m_books.select(st);
    if (found.isEmpty())
        return {};
    return {rowText(found.first(), QStringLiteral("CODICEIVA")).trimmed(), rowNumber(found.first(), QStringLiteral("IVA")),
            rowNumber(found.first(), QStringLiteral("DEDUZIONE"))};
}

VatCode Run::vatByCode(const QString &code)
{
    // Cleared first, so an empty or unknown code leaves no alias behind from the previous call.
    m_lastAlias.clear();
    if (code.isEmpty())
        return {};
    SqlStatement st(QStringLiteral("select CODICEIVA, IVA, DEDUZIONE, DESCBREVE from IVA where CODICEIVA = "));
    st.value(code);
    const QList<Row> found = m_books.select(st);
    // A code missing from the table counts as exempt, as the recalculation does.
    if (found.isEmpty())
        return {code, 0, 0};
    // The alias matched against the three slots by ChargesOf.
    m_lastAlias = rowText(found.first(), QStringLiteral("DESCBREVE")).trimmed();
    return {code, rowNumber(found.first(), QStringLiteral("IVA")), rowNumber(found.first(), QStringLiteral("DEDUZIONE"))};
}

// Saves in one transaction after checking booking again inside it. Returns 0 when the document is
// already booked, otherwise the number reg holds after save.
int Run::saveDocument(Registration &reg, const Header &h)
{
    m_books.begin();
    try {
        // Another workstation may have imported it since the list was read.
        if (BookingOf(m_books, h) != Booked::No) {
            m_books.rollback();
            return 0;
        }
        m_service.save(reg, std::nullopt);
        // The hook runs inside the transaction, so a throw from it rolls back the save.
        if (beforeCommit)
            beforeCommit(h);
        m_books.commit();
    } catch (...) {
        m_books.rollback();
        throw;
    }
    return reg.nReg;
}

// Returns true only when the registration's VAT rows do not match its document and the user agreed
// to delete it.
bool Run::check(int nReg, const QDate &regDate, const Header &h, int sign)
{
    // The registration's own document, by its number: another customer's or
    // supplier's document with the same type, number and year is not it.
    SqlStatement doc(QStringLiteral("select * from DOCT00 where NUMERO = "));
    doc.value(h.numero);
    const QList<Row> found = m_books.select(doc);
    if (found.isEmpty())
        return false;
    const Row &d = found.first();
    // FATT is keyed by the registration year as four zero-padded digits together with NREG.
    const QString annoReg = QStringLiteral("%1").arg(regDate.year(), 4, 10, QLatin1Char('0'));
    SqlStatement fatt(QStringLiteral("select SUM(IMPONIBILE) AS SIMP, SUM(IVA) AS SIVA from FATT where ANNOREG = "));
    fatt.value(annoReg).add(QStringLiteral(" and NREG = ")).value(nReg);
    // value(0) gives an empty row when nothing is returned, so both sums read as zero.
    const Row sums = m_books.select(fatt).value(0);
    const double sImp = rowNumber(sums, QStringLiteral("SIMP"));
    const double sIva = rowNumber(sums, QStringLiteral("SIVA"));
    double imp = 0, iva = 0;
    // An exempt collection charge is among the VAT rows as an excluded amount.
    if (rowNumber(d, QStringLiteral("SPESEBANCA")) != 0
        && vatByCode(rowText(d, QStringLiteral("IVASPBANCA")).trimmed()).rate == 0)
        imp += rowNumber(d, QStringLiteral("SPESEBANCA"));
    // So are stamp duty and document expenses.
    imp += rowNumber(d, QStringLiteral("BOLLI")) + rowNumber(d, QStringLiteral("SPESEDOC"));
    for (int i = 1; i <= 3; ++i) {
        imp += rowNumber(d, QStringLiteral("IMPONIB%1").arg(i));
        const VatCode code = vatOf(rowText(d, QStringLiteral("ALIVA%1").arg(i)).trimmed());
        iva += rowNumber(d, QStringLiteral("IVA%1").arg(i)) * (100.0 - code.nonDed) / 100.0;
    }
    // For example, document taxable 100 with sign -1 matches SIMP -100 when the difference is
    // within half a cent.
    if (std::fabs(imp * sign - sImp) <= 0.005 && std::fabs(iva * sign - sIva) <= 0.005)
        return false;
    // The number is shown zero-padded to ten digits.
    const QString number = QStringLiteral("%1").arg(nReg, 10, 10, QLatin1Char('0'));
    if (ask && ask(QStringLiteral("Eseguo la cancellazione della registrazione N. ") + number + QStringLiteral(" in quanto non congrua?"))) {
        m_service.remove({nReg, regDate});
        return true;
    }
    return false;
}

// Imports the year's documents and returns the counts, skipped messages, deleted registrations and
// any error.
Summary Run::Execute(const QString &year)
{
    Summary sum;
    struct Done {
        int nReg;
        QDate date;
        Header h;
        int sign;
    };
    QList<Done> done;
    // Set after a declined confirmation, so the user is asked before every later document whether
    // to go on.
    bool askNext = false;
    try {
        sum.customers = CreateSubAccounts(true);
        sum.suppliers = CreateSubAccounts(false);
        sum.skipped << leftOut(year);
        for (const Header &h : documents(year)) {
            // Known by the document itself, whatever its customer's account is today.
            const Booked booked = BookingOf(m_books, h);
            if (booked == Booked::Yes)
                continue;
            if (booked == Booked::Unclear) {
                sum.skipped << QStringLiteral("Documento %1 %2 del %3 di %4 non importato: una registrazione porta il suo "
                                              "numero senza nominarne il cliente o il fornitore.")
                                   .arg(h.tipoDoc.trimmed(), h.numDoc.trimmed(), h.data.toString(QStringLiteral("dd/MM/yyyy")),
                                        h.codCli.trimmed());
                continue;
            }
            // Totals of an old calculation are never offered as a registration.
            const QString unreadable = core::FiguresRefusal(
                h.calcolato, QStringLiteral("Documento %1 %2").arg(h.tipoDoc.trimmed(), h.numDoc.trimmed()));
            if (!unreadable.isEmpty()) {
                sum.skipped << unreadable;
                continue;
            }
            // The first two characters give the causal, for example "03 ..." gives 3; non-numeric
            // text gives 0.
            const int causale = h.causCont.left(2).toInt();
            if (!IsImportable(causale)) {
                sum.skipped << QStringLiteral("Documento %1 %2: causale %3 non importabile.")
                                   .arg(h.tipoDoc.trimmed(), h.numDoc.trimmed(), h.causCont);
                continue;
            }
            if (askNext && ask && !ask(QStringLiteral("Vuoi processare le prossime fatture?")))
                break;
            const std::optional<Confirmation> c = confirm ? confirm(h, causale) : std::nullopt;
            if (!c) {
                askNext = true;
                continue;
            }
            int sign = 1;
            // A non-zero notaAddebito decides the sign without asking; with no ask callback the
            // sign stays +1.
            if (causale == 5) {
                sign = notaAddebito != 0 ? notaAddebito
                                         : (ask && ask(QStringLiteral("Importo la nota di addebito come negativa?")) ? -1 : 1);
            }
            // With no currency confirmed, registrations dated on or after euroDate use EUR, and
            // earlier ones use LIT.
            const QString currency = c->currency.isEmpty() ? (c->regDate >= euroDate ? QStringLiteral("EUR") : QStringLiteral("LIT"))
                                                            : c->currency;
            Built b = Build(h, lines(h.numero), [this](const QString &a) { return vatOf(a); }, m_conti, causale, sign,
                            c->regDate, currency, c->nProt);
            int nReg = 0;
            // Complete, balanced registrations are saved directly; any other goes to edit, and an
            // edit returning none counts as not imported.
            if (b.complete && b.balanced) {
                try {
                    nReg = saveDocument(b.reg, h);
                } catch (const ClosedYearError &e) {
                    // Left out whole and named; the others of open years still go in.
                    sum.skipped << QStringLiteral("Documento %1 %2: %3").arg(h.tipoDoc.trimmed(), h.numDoc.trimmed(), e.text());
                    continue;
                } catch (const UnknownAccountError &e) {
                    // Nothing of it is booked; the others still go in.
                    sum.skipped << QStringLiteral("Documento %1 %2 del %3 non importato: il conto \"%4\" non è nel "
                                                  "piano dei conti.")
                                       .arg(h.tipoDoc.trimmed(), h.numDoc.trimmed(),
                                            h.data.toString(QStringLiteral("dd/MM/yyyy")), e.account());
                    continue;
                } catch (const NotPostingAccountError &e) {
                    sum.skipped << QStringLiteral("Documento %1 %2 del %3 non importato: il conto \"%4\" non accetta "
                                                  "registrazioni (un conto, o un sottoconto con partitari).")
                                       .arg(h.tipoDoc.trimmed(), h.numDoc.trimmed(),
                                            h.data.toString(QStringLiteral("dd/MM/yyyy")), e.account());
                    continue;
                }
            } else if (edit) {
                nReg = edit(b.reg, h, causale, *c).value_or(0);
            }
            // saveDocument returns 0 when another workstation booked the document first, so it is
            // not counted.
            if (nReg > 0) {
                ++sum.documents;
                done << Done{nReg, b.reg.data, h, sign};
            }
        }
    } catch (const BooksError &e) {
        // The document under way is left as it was; the ones before stay imported.
        sum.error = e.text();
    }
    // Checks run even after an error ended the loop, on every registration saved so far; each
    // deleted one lowers the documents count.
    for (const Done &d : done)
        if (check(d.nReg, d.date, d.h, d.sign)) {
            --sum.documents;
            sum.deleted << QStringLiteral("Registrazione N. %1 del documento %2 %3 cancellata in quanto non congrua.")
                               .arg(QStringLiteral("%1").arg(d.nReg, 10, 10, QLatin1Char('0')), d.h.tipoDoc.trimmed(),
                                    d.h.numDoc.trimmed());
        }
    return sum;
}

} // namespace accounting::DocumentImport
