/*
 * Turns the VAT rows typed for a document of causal 1 to 6 into totals, into stored FATT rows and
 * back, and into the document's two registration lines. Compute sums the rows into a Totals.
 * ApplyToLines then takes those totals with the header and rewrites, adds or drops the counterpart
 * line and the VAT-account line among the registration's existing lines, leaving every other line
 * as it was. The per-causal switches pick the accounts, the Dare or Avere side and the texts. A
 * trimmed currency code of LIT means lire; anything else, an empty code included, is treated as
 * euro.
 */
#include "accounting/VatDocument.h"

#include "core/Currency.h"
#include "core/Util.h"

namespace accounting::VatDocument {

namespace {

// The comparison is case-sensitive, so "lit" counts as euro.
bool isLire(const QString &valuta)
{
    return valuta.trimmed() == QLatin1String("LIT");
}

QString currencyCode(const QString &valuta)
{
    return isLire(valuta) ? QStringLiteral("LIT") : QStringLiteral("EUR");
}

} // namespace

// Computes imponibile / 100 × perc and rounds it through a same-currency conversion with step 1:
// upward in lire, to nearest otherwise. For 1550 lire at 10% the raw value is 155.0 and stays 155.
// An empty conversion result gives 0.
double RowVat(double imponibile, double perc, const QString &valuta)
{
    const QString c = currencyCode(valuta);
    const auto v = core::Currency::convert(c, c, imponibile / 100.0 * perc,
                                           isLire(valuta) ? core::RoundMode::Up : core::RoundMode::Nearest, 1);
    return v ? *v : 0.0;
}

// Each row's deductible share is iva × (100 − nonDedPerc) / 100, so iva 22 with nonDedPerc 40
// gives 13.2. All three sums are rounded again at the end, to 0 decimals in lire and 2 in euro.
// With no rows, all three totals are 0.
Totals Compute(int causale, const QString &valuta, const QList<VatRow> &rows)
{
    Totals t;
    const bool lire = isLire(valuta);
    for (const VatRow &r : rows) {
        t.gross += r.imponibile + r.iva;
        t.total += causale == 2 ? r.imponibile : r.imponibile + r.iva;
        // Per-row rounding uses mode E in lire and V in euro, while the final pass below uses V in
        // both currencies.
        t.deductible += core::RoundPrice(lire ? 0 : 2, lire ? QStringLiteral("E") : QStringLiteral("V"), 0,
                                         r.iva * (100.0 - r.nonDedPerc) / 100.0);
    }
    const int decimals = lire ? 0 : 2;
    t.total = core::RoundPrice(decimals, QStringLiteral("V"), 0, t.total);
    t.gross = core::RoundPrice(decimals, QStringLiteral("V"), 0, t.gross);
    t.deductible = core::RoundPrice(decimals, QStringLiteral("V"), 0, t.deductible);
    return t;
}

// Causals 1, 2 and 5 share the sales VAT account, and 3 and 4 share the purchases one. Any causal
// outside 1 to 6 gives an empty key.
QString VatAccountKey(int causale)
{
    switch (causale) {
    case 1: case 2: case 5:
        return QStringLiteral("Iva_Vendite");
    case 3: case 4:
        return QStringLiteral("Iva_Acquisti");
    case 6:
        return QStringLiteral("Iva_Differita");
    default:
        return {};
    }
}

QString CounterpartGroupKey(int causale)
{
    switch (causale) {
    case 1: case 2: case 5: case 6:
        return QStringLiteral("Crediti_Clienti");
    case 3: case 4:
        return QStringLiteral("Debiti_Fornitori");
    default:
        return {};
    }
}

QString Description(int causale)
{
    switch (causale) {
    case 1: return QStringLiteral("Fattura di vendita");
    case 2: return QStringLiteral("Corrispettivi");
    case 3: return QStringLiteral("Fattura di acquisto");
    case 4: return QStringLiteral("Nota di credito");
    case 5: return QStringLiteral("Nota di addebito");
    case 6: return QStringLiteral("Fattura IVA differita");
    default: return {};
    }
}

QString Label(int causale)
{
    switch (causale) {
    case 1: return QStringLiteral("Fattura di VENDITA");
    case 2: return QStringLiteral("Corrispettivi");
    case 3: return QStringLiteral("Fattura di ACQUISTO");
    case 4: return QStringLiteral("Nota di CREDITO");
    case 5: return QStringLiteral("Nota di ADDEBITO");
    case 6: return QStringLiteral("Fattura IVA differita");
    default: return {};
    }
}

// Unlike Description and Label, an unknown causal still gets a generic caption.
QString Caption(int causale)
{
    switch (causale) {
    case 1: return QStringLiteral("Inserimento / modifica FATTURA DI VENDITA");
    case 2: return QStringLiteral("Inserimento / modifica CORRISPETTIVI");
    case 3: return QStringLiteral("Inserimento / modifica FATTURA DI ACQUISTO");
    case 4: return QStringLiteral("Inserimento / modifica NOTA DI CREDITO");
    case 5: return QStringLiteral("Inserimento / modifica NOTA DI ADDEBITO");
    case 6: return QStringLiteral("Inserimento / modifica FATTURA IVA DIFFERITA");
    default: return QStringLiteral("Inserimento / Modifica DOCUMENTO IVA");
    }
}

// Every causal other than 1, 4 and 6, receipts included, puts its counterpart in Avere.
bool CounterpartInDare(int causale)
{
    return causale == 1 || causale == 4 || causale == 6;
}

bool VatInDare(int causale)
{
    return causale == 3 || causale == 5;
}

namespace {

// Both columns are written every time, with a null on the unused side, so a rewritten line that
// changes side keeps no old amount in the other column.
void putAmount(Row &line, bool dare, double amount)
{
    line.insert(QStringLiteral("DARE"), dare ? QVariant(amount) : QVariant());
    line.insert(QStringLiteral("AVERE"), dare ? QVariant() : QVariant(amount));
}

// Overwrites the line's header fields. An invalid document date is stored as null, and the
// currency is reduced to LIT or EUR.
void putHeader(Row &line, const Header &h)
{
    line.insert(QStringLiteral("NREG"), h.nReg);
    line.insert(QStringLiteral("DATA"), h.data);
    line.insert(QStringLiteral("CAUSALE"), h.causale);
    line.insert(QStringLiteral("LIBROIVA"), h.libroIva);
    line.insert(QStringLiteral("FATTURA"), true);
    line.insert(QStringLiteral("VALUTA"), currencyCode(h.valuta));
    line.insert(QStringLiteral("DFATT"), h.dFatt.isValid() ? QVariant(h.dFatt) : QVariant());
    line.insert(QStringLiteral("NFATT"), h.nFatt);
    line.insert(QStringLiteral("NPROT"), h.nProt);
    line.insert(QStringLiteral("DESCRIZIONE"), Description(h.causale));
}

} // namespace

// Every line is scanned and the last match wins. The result is empty when no line has a nonzero
// TFATT.
QString CounterpartOf(const QList<Row> &lines)
{
    QString key;
    for (const Row &l : lines)
        if (rowNumber(l, QStringLiteral("TFATT")) != 0)
            key = rowText(l, QStringLiteral("CONTOSOTTOCONTO")).trimmed();
    return key;
}

// Each special line is matched at most once, on its first occurrence by trimmed CONTOSOTTOCONTO;
// later lines with the same key are copied unchanged. A matched line keeps its other fields, such
// as NRIGA, and is dropped when its amount is zero. The counterpart is found by oldCounterpart,
// which is compared untrimmed, so a changed customer rewrites the old line instead of adding a
// second one.
QList<Row> ApplyToLines(QList<Row> lines, const Header &header, const QString &oldCounterpart,
                        const QString &counterpart, const QString &vatAccount, const Totals &totals)
{
    const int c = header.causale;
    auto counterpartLine = [&](Row line) {
        putHeader(line, header);
        line.insert(QStringLiteral("CONTOSOTTOCONTO"), counterpart);
        line.insert(QStringLiteral("PARTITAIVA"), header.partitaIva);
        line.insert(QStringLiteral("CODICEFISCALE"), header.codiceFiscale);
        line.insert(QStringLiteral("RAGSOC"), header.ragSoc);
        // For receipts, TFATT holds the taxable total plus the deductible VAT, while the posted
        // amount stays the taxable total.
        line.insert(QStringLiteral("TFATT"), c == 2 ? totals.total + totals.deductible : totals.total);
        putAmount(line, CounterpartInDare(c), totals.total);
        return line;
    };
    auto vatLine = [&](Row line) {
        putHeader(line, header);
        line.insert(QStringLiteral("CONTOSOTTOCONTO"), vatAccount);
        line.insert(QStringLiteral("TFATT"), QVariant());
        putAmount(line, VatInDare(c), totals.deductible);
        return line;
    };
    QList<Row> out;
    bool counterpartDone = false, vatDone = false;
    for (const Row &line : lines) {
        const QString key = rowText(line, QStringLiteral("CONTOSOTTOCONTO")).trimmed();
        // The counterpart test runs first, so if the old counterpart and the VAT account share a
        // key, the first such line becomes the counterpart.
        if (!counterpartDone && !oldCounterpart.isEmpty() && key == oldCounterpart) {
            counterpartDone = true;
            if (totals.total != 0)
                out << counterpartLine(line);
            continue;
        }
        if (!vatDone && key == vatAccount.trimmed()) {
            vatDone = true;
            if (totals.deductible != 0)
                out << vatLine(line);
            continue;
        }
        out << line;
    }
    auto nextRiga = [&out]() {
        qint64 last = 0;
        for (const Row &l : out)
            last = std::max(last, rowWhole(l, QStringLiteral("NRIGA")));
        return last + 1;
    };
    if (!counterpartDone && totals.total != 0) {
        Row line;
        line.insert(QStringLiteral("NRIGA"), nextRiga());
        // A new counterpart line goes first, as the document's first line.
        out.prepend(counterpartLine(line));
        // If the kept lines are numbered 3 and 5, the new line first gets 6, and then the list
        // becomes 1, 2, 3 in list order, which also closes earlier gaps.
        if (out.size() > 1) {
            // Keep the line numbers in order: the counterpart takes 1, the others follow.
            qint64 n = 1;
            for (Row &l : out)
                l.insert(QStringLiteral("NRIGA"), n++);
        }
    }
    // The number is computed after any renumbering: in the example above, the VAT line would get
    // 4.
    if (!vatDone && totals.deductible != 0) {
        Row line;
        line.insert(QStringLiteral("NRIGA"), nextRiga());
        out << vatLine(line);
    }
    return out;
}

// A row with only one of the two amounts nonzero is still kept.
QList<Row> FattRows(const QList<VatRow> &rows, const QString &valuta)
{
    QList<Row> out;
    for (const VatRow &r : rows) {
        if (r.imponibile == 0 && r.iva == 0)
            continue;
        Row f;
        f.insert(QStringLiteral("CODIVA"), r.codIva);
        f.insert(QStringLiteral("VALUTA"), currencyCode(valuta));
        f.insert(QStringLiteral("IVA_PERC"), r.perc);
        f.insert(QStringLiteral("IMPONIBILE"), r.imponibile);
        f.insert(QStringLiteral("IVA"), r.iva);
        f.insert(QStringLiteral("NONDED_PERC"), r.nonDedPerc);
        out << f;
    }
    return out;
}

// Every row is converted, zero rows included, and VALUTA is not read back.
QList<VatRow> FromFattRows(const QList<Row> &rows)
{
    QList<VatRow> out;
    for (const Row &f : rows) {
        VatRow r;
        r.codIva = rowText(f, QStringLiteral("CODIVA")).trimmed();
        r.perc = rowNumber(f, QStringLiteral("IVA_PERC"));
        r.imponibile = rowNumber(f, QStringLiteral("IMPONIBILE"));
        r.iva = rowNumber(f, QStringLiteral("IVA"));
        r.nonDedPerc = rowNumber(f, QStringLiteral("NONDED_PERC"));
        out << r;
    }
    return out;
}

} // namespace accounting::VatDocument
