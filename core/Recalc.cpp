#include "core/Recalc.h"

#include "core/ArticleCost.h"
#include "core/Currency.h"
#include "core/Dati.h"
#include "core/DocumentTypeRules.h"
#include "core/DocumentVatCodes.h"
#include "core/PriceSettings.h"
#include "core/RowLookup.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "core/FieldReading.h"
#include "platform/UserInteraction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

namespace core {

using engine::Dataset;

namespace {


const QString kMissingRate = QStringLiteral("Tasso di conversione non trovato.");
const QString kMagazzino = QStringLiteral("Magazzino");




// A key text as an index compares it: cut to the field's size and right-trimmed.
QString keyText(const QString &s, int size)
{
    QString t = s.left(size);
    while (!t.isEmpty() && t.back().isSpace())
        t.chop(1);
    return t;
}

// A supplier price list names neither a warehouse article, a free line nor a comment.
bool isSupplierList(const QString &list)
{
    return !list.isEmpty() && list != kMagazzino && list != QLatin1String("Fuori listino")
        && list != QLatin1String("Commento");
}

// Pieces of 0 are stored as 1 when the line is posted; so they count here.
int pieces(int npezzi)
{
    return npezzi == 0 ? 1 : npezzi;
}

// Sums that should agree: the same amounts added in another order differ only
// by the last bits of the larger one.
bool differ(double a, double b)
{
    return std::fabs(a - b) > 1e-10 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// The stored identity of the current row (0 when none).
qint64 currentRowid(const Dataset &d)
{
    const engine::Record *r = d.currentRecord();
    return r ? r->rowid : 0;
}

// The conversions of one calculation; a missing currency pair gives 0 and
// tells the user once.
class Money {
public:
    Money(const QString &currency, bool precisione, bool dueDecimali, QStringList &warnings)
        : m_currency(currency), m_precisione(precisione), m_dueDecimali(dueDecimali),
          m_warnings(warnings)
    {
    }

    double convert(const QString &from, const QString &to, double x, RoundMode mode, double step,
                   int extraDecimals = 0) const
    {
        if (const std::optional<double> v = Currency::convert(from, to, x, mode, step, extraDecimals))
            return *v;
        if (!m_warnings.contains(kMissingRate))
            m_warnings << kMissingRate;
        return 0.0;
    }
    // An amount in the document's currency.
    double amount(double x, RoundMode mode) const { return convert(m_currency, m_currency, x, mode, 1); }
    // The price rounding: to the nearest unit of the last decimal with
    // precision, up to 100 units without.
    double price(double p, const QString &from) const
    {
        const int extra = m_dueDecimali ? 2 : 0;
        return m_precisione ? convert(from, m_currency, p, RoundMode::Nearest, 1, extra)
                            : convert(from, m_currency, p, RoundMode::Up, 100, extra);
    }
    double price(double p) const { return price(p, m_currency); }
    bool lire() const { return m_currency == QLatin1String("LIT"); }
    const QString &currency() const { return m_currency; }

private:
    QString m_currency;
    bool m_precisione;
    bool m_dueDecimali;
    QStringList &m_warnings;
};

// A line's unit price and amount from its price (PREZZO), the customer's
// discounts and the line's mark-ups and discounts: the one rule of the
// calculation and of the line editor.
void priceFigures(DocumentLine &line, const ExtraDiscounts &c, const Money &money)
{
    line.prezzo1 = money.price(line.prezzo * (1 + c.markup / 100) * (1 - c.discount1 / 100) * (1 - c.discount2 / 100)
                               * (1 - c.discount3 / 100) * (1 + line.ricext / 100) * (1 - line.scoext / 100)
                               * (1 + line.ricarico / 100));
    line.prezzo2 = money.amount(line.qta * line.prezzo1 * (1 - line.sconto1 / 100) / pieces(line.npezzi),
                                RoundMode::Nearest);
}

VatRate rateOf(const RecalcInput &in, const QString &code)
{
    return in.vatRates.value(code, VatRate{});
}

// One VAT column of the header while the document is totalled.
struct Slot {
    bool used = false;
    QString code;
    double rate = -1;
    QString shortName;
    double gross = 0;
    double raee = 0;
    double taxable = 0;
    double vat = 0;
};

// The slot of a VAT code: the one holding it, else the first free one (which
// takes the code); none when all three hold other codes. An empty code is a
// code of its own.
Slot *slotFor(std::array<Slot, 3> &slots, const QString &code, const RecalcInput &in)
{
    for (Slot &s : slots)
        if (s.used && s.code == code)
            return &s;
    for (Slot &s : slots) {
        if (!s.used) {
            const VatRate r = rateOf(in, code);
            s.used = true;
            s.code = code;
            s.rate = r.rate;
            s.shortName = r.shortName;
            return &s;
        }
    }
    return nullptr;
}

} // namespace

// --- Reading the datasets --------------------------------------------------------

DocumentHeader DocumentHeader::read(const Dataset &d)
{
    DocumentHeader h;
    h.valuta = fieldText(d, "VALUTA");
    h.scpag = fieldNumber(d, "SCPAG");
    h.speseBanca = fieldNumber(d, "SPESEBANCA");
    h.ivaSpBanca = fieldText(d, "IVASPBANCA");
    h.fixRit = fieldFlag(d, "FIX_RIT");
    h.alRit = fieldNumber(d, "AL_RIT");
    h.impRit = fieldNumber(d, "IMP_RIT");
    h.fixPag = fieldFlag(d, "FIXPAG");
    h.codPag = fieldText(d, "CODPAG");
    if (const engine::Field *f = d.findField(QStringLiteral("DATA")))
        h.data = f->asDate();
    h.acconto = fieldNumber(d, "ACCONTO");
    h.bolli = fieldNumber(d, "BOLLI");
    h.speseDoc = fieldNumber(d, "SPESEDOC");
    h.listino = fieldText(d, "LISTINO");
    return h;
}

namespace {

// The fields of CalculationLineFields (and STATO), found once for a walk over
// many lines (a field the dataset lacks reads as empty, 0 or false).
class RecalcLineReader {
public:
    explicit RecalcLineReader(const Dataset &d)
    {
        m_stato = d.findField(QStringLiteral("STATO"));
        for (size_t i = 0; i < std::size(CalculationLineFields); ++i)
            m_fields[i] = d.findField(QString::fromLatin1(CalculationLineFields[i]));
    }

    QString stato() const { return m_stato ? m_stato->asString() : QString(); }

    DocumentLine read() const
    {
        DocumentLine l;
        l.riga = number(Riga);
        l.listino = text(Listino);
        l.listest = text(Listest);
        l.codart = text(Codart);
        l.codartf = text(Codartf);
        l.codforn = text(Codforn);
        l.iva = text(Iva);
        l.qta = number(Qta);
        l.npezzi = int(number(Npezzi));
        l.prezzo = number(Prezzo);
        l.ricext = number(Ricext);
        l.scoext = number(Scoext);
        l.prezzo1 = number(Prezzo1);
        l.sconto1 = number(Sconto1);
        l.ricarico = number(Ricarico);
        l.prezzo2 = number(Prezzo2);
        l.fix = flag(Fix);
        l.raee = number(Raee);
        l.costuni = number(Costuni);
        l.noprint = flag(Noprint);
        l.nocalc = flag(Nocalc);
        return l;
    }

private:
    // In CalculationLineFields' order.
    enum Name { Riga, Listino, Listest, Codart, Codartf, Codforn, Iva, Qta, Npezzi, Prezzo, Ricext,
                Scoext, Prezzo1, Sconto1, Ricarico, Prezzo2, Fix, Raee, Costuni, Noprint, Nocalc, Count };
    static_assert(Count == std::size(CalculationLineFields));

    QString text(Name n) const { return m_fields[n] ? m_fields[n]->asString() : QString(); }
    double number(Name n) const { return m_fields[n] ? m_fields[n]->asFloat() : 0.0; }
    bool flag(Name n) const { return m_fields[n] && m_fields[n]->asBoolean(); }

    const engine::Field *m_stato = nullptr;
    std::array<const engine::Field *, std::size(CalculationLineFields)> m_fields{};
};

} // namespace

DocumentLine DocumentLine::read(const Dataset &d)
{
    return RecalcLineReader(d).read();
}

// --- The pure calculation ---------------------------------------------------------

ExtraDiscounts FindCustomerDiscount(const std::vector<CustomerDiscount> &rows, const QString &sigla,
                                    const QString &family, const QDate &today)
{
    const QString s = keyText(sigla, 10);
    const QString f = keyText(family, 20);
    for (const auto &[ks, kf] : {std::pair{s, f}, std::pair{s, QString()}, std::pair{QString(), QString()}}) {
        for (const CustomerDiscount &row : rows) {
            if (keyText(row.sigla, 10) != ks || keyText(row.family, 20) != kf)
                continue;
            // The first row found decides, also when it has expired; a row
            // without an end date applies until one is set.
            if (row.until.isValid() && today >= row.until)
                return {};
            return {row.sconto1, row.sconto2, row.sconto3, row.ricarico};
        }
    }
    return {};
}

namespace {

// The codes a line of an article shows: the article's own, and for a supplier
// article its sigla and supplier code.
void takeArticleCodes(DocumentLine &line, const ArticleRow &a)
{
    line.codartf = a.code;
    line.codforn = a.warehouse ? a.code : a.sigla + QLatin1Char(' ') + a.supplierCode;
}

} // namespace

LinePricing PriceLine(DocumentLine &line, const LineArticle &found, const RecalcInput &in,
                      QStringList &warnings)
{
    const Money money(in.header.valuta, in.options.precisione, in.dueDecimali, warnings);
    LinePricing out;
    if (found.kind == LineArticle::Kind::None)
        return out;
    if (!found.article) {
        if (found.kind == LineArticle::Kind::Warehouse)
            warnings << QStringLiteral("Articolo non trovato");
        return out;
    }
    const ArticleRow &a = *found.article;
    out.changed = true;
    takeArticleCodes(line, a);
    if (line.fix)
        return out; // the price stays; only the links are refreshed

    out.sigla = a.sigla;
    if (!a.warehouse) {
        out.family = a.family;
        out.listPrice = a.listPrice;
    }
    // The article's price in the document's currency and VAT form.
    const auto articlePrice = [&] {
        return ConvertVatInclusion(rateOf(in, a.vatCode).rate, false, in.scorporoIVA,
                                   money.price(found.prz, a.currency));
    };
    if (found.promotion) {
        const PromotionRow &row = *found.promotion;
        Promotion p;
        if (line.qta >= row.quantity) {
            p.discount = row.discount;
            if (row.price != 0) {
                p.pieces = a.pieces;
                p.price = ConvertVatInclusion(rateOf(in, line.iva).rate, false, in.scorporoIVA,
                                              money.convert(row.currency, money.currency(), row.price,
                                                            RoundMode::Nearest, 1));
            }
        }
        line.prezzo = p.price != -1 ? money.price(p.price) : articlePrice();
        if (p.pieces != 0)
            line.npezzi = p.pieces;
        if (p.discount != 0)
            line.prezzo = money.price(line.prezzo * (1 - p.discount / 100));
    } else {
        line.prezzo = articlePrice();
        line.npezzi = a.pieces;
    }
    // The article's cost is for its price unit; the line's is for one piece,
    // whatever pieces a promotion names.
    line.costuni = PieceCost(found.cost, a.pieces);
    line.raee = a.raee;
    return out;
}

Instalments SplitInstalments(const std::optional<PaymentTerms> &terms, const QString &currency,
                             const QDate &date, double amountDue, double vat, QStringList *warnings)
{
    Instalments r;
    const Currency::Pair *pair = Currency::findPair(currency, currency);
    if (!pair && warnings && !warnings->contains(kMissingRate))
        *warnings << kMissingRate;
    const auto round = [&](double x) {
        return pair ? *Currency::convert(currency, currency, x, RoundMode::Nearest, 1) : 0.0;
    };
    const bool endOfMonth = terms && terms->fineMese;
    if (!terms || terms->inizio <= 0) {
        r.amounts[0] = round(amountDue);
        r.dates[0] = AddDueDays(0, endOfMonth, date);
        r.count = 1;
        return r;
    }
    const int n = std::max(terms->nrate, 1);
    double base = amountDue;
    if (terms->conIva) {
        r.amounts[0] = vat;
        base = amountDue - vat;
    }
    const double share = round(base / n);
    for (int k = 1; k <= n; ++k) {
        const size_t slot = size_t(std::min(k, 6) - 1);
        r.amounts[slot] += k < n ? share : base - (n - 1) * share;
        if (k <= 6)
            r.dates[slot] = AddDueDays((k - 1) * terms->periodo + terms->inizio, endOfMonth, date);
    }
    // The sums of rounded shares carry binary noise only; take it off.
    if (pair)
        for (double &a : r.amounts)
            a = RoundPrice(pair->precision, QStringLiteral("V"), 0, a);
    r.count = std::min(n, 6);
    r.folded = n > 6;
    return r;
}

namespace {

// What a calculation cannot take as nothing: a VAT code, payment code or
// currency that is not in its table, and a fourth VAT rate.
void refuseUnknownCodes(const RecalcInput &in, RecalcResult &result)
{
    const DocumentHeader &h = in.header;
    const bool missingRate = result.warnings.removeAll(kMissingRate) > 0;
    if (!Currency::findPair(h.valuta, h.valuta))
        result.refusals << QStringLiteral("La valuta \"%1\" del documento non è nella tabella delle valute.")
                               .arg(h.valuta.trimmed());
    else if (missingRate)
        result.refusals << QStringLiteral("Tasso di conversione non trovato verso la valuta \"%1\" del documento.")
                               .arg(h.valuta.trimmed());
    std::vector<VatCodeUse> uses;
    for (const DocumentLine &line : result.lines)
        if (!line.nocalc && (line.prezzo2 != 0 || line.raee != 0))
            uses.push_back({line.riga, line.iva, false});
    if (!in.payableDueDates && h.speseBanca != 0 && !h.ivaSpBanca.trimmed().isEmpty())
        uses.push_back({0, h.ivaSpBanca, true});
    if (const QString refusal = VatCodesRefusal(uses, in.vatRates); !refusal.isEmpty())
        result.refusals << refusal;
    if (!h.fixPag && !h.codPag.trimmed().isEmpty() && !in.terms)
        result.refusals << QStringLiteral("Il codice di pagamento \"%1\" non esiste nella tabella dei pagamenti.")
                               .arg(h.codPag.trimmed());
}

} // namespace

RecalcResult CalculateDocument(const RecalcInput &in)
{
    RecalcResult result;
    CalculateDocument(in, result);
    return result;
}

void CalculateDocument(const RecalcInput &in, RecalcResult &result)
{
    // The lines are copied into the room the result already has.
    result.lines = in.lines;
    result.repriced.assign(in.lines.size(), false);
    result.totals = DocumentTotals{};
    result.warnings.clear();
    result.refusals.clear();
    const RecalcOptions &o = in.options;
    const Money money(in.header.valuta, o.precisione, in.dueDecimali, result.warnings);
    const bool lire = money.lire();

    std::array<Slot, 3> slots;
    double printed = 0;
    double printedRaee = 0;
    for (size_t i = 0; i < result.lines.size(); ++i) {
        DocumentLine &line = result.lines[i];
        if (o.repriceLines && o.fromRiga <= line.riga && line.riga <= o.toRiga) {
            result.repriced[i] = true;
            const LineArticle none;
            const LinePricing lp =
                PriceLine(line, i < in.articles.size() ? in.articles[i] : none, in, result.warnings);
            const ExtraDiscounts c = o.scontiCliente
                ? FindCustomerDiscount(in.customerDiscounts, lp.sigla, lp.family, in.today)
                : ExtraDiscounts{};
            line.ricext = o.ricaricoGenerale;
            line.scoext = o.scontoGenerale;
            priceFigures(line, c, money);
            if (lp.listPrice > -1 && line.prezzo1 * (1 - line.sconto1 / 100) > lp.listPrice
                && in.alertPrezzoSup)
                result.warnings << QStringLiteral("Attenzione. Alla riga ") + FloatToTrimmedStr(line.riga)
                        + QStringLiteral(" il prezzo imposto è superiore a quello di listino...");
        } else if (o.refreshLinks && i < in.articles.size() && in.articles[i].article) {
            takeArticleCodes(line, *in.articles[i].article);
            result.repriced[i] = line.codartf != in.lines[i].codartf || line.codforn != in.lines[i].codforn;
        }
        if (line.nocalc || (line.prezzo2 == 0 && line.raee == 0))
            continue;
        if (Slot *s = slotFor(slots, line.iva, in)) {
            s->gross += line.prezzo2;
            s->raee += line.qta * line.raee;
        }
        if (!line.noprint) {
            printed += line.prezzo2;
            printedRaee += line.qta * line.raee;
        }
    }

    const DocumentHeader &h = in.header;
    DocumentTotals &t = result.totals;
    // Net goods per VAT column, VAT taken out when the prices include it.
    const RoundMode netMode = in.scorporoIVA && lire ? RoundMode::Down : RoundMode::Nearest;
    double slotsGross = 0;
    double slotsRaee = 0;
    for (const Slot &s : slots) {
        slotsGross += s.gross;
        slotsRaee += s.raee;
    }
    if (differ(slotsRaee, printedRaee))
        result.warnings << QStringLiteral("Il Raee calcolato del documento è diverso da quello che verrà stampato.");
    if (differ(slotsGross, printed))
        result.warnings << QStringLiteral("Il Totale documento calcolato è diverso da quello che verrà stampato.");
    for (Slot &s : slots) {
        if (!s.used)
            continue;
        const double net = in.scorporoIVA ? s.gross / (s.rate + 100) * 100 : s.gross;
        t.totMerce += money.amount(net + s.raee, netMode);
        t.nettoMerce += money.amount((1 - h.scpag / 100) * net + s.raee, netMode);
        s.gross = (1 - h.scpag / 100) * s.gross;
    }

    // Bank charges: taxable at the rate of their VAT code, exempt at rate 0.
    // A document whose due dates are payable (a credit note) is collected
    // by nobody: it takes none, and its header says so.
    const double collectionCharge = in.payableDueDates ? 0.0 : h.speseBanca;
    t.clearCollectionCharge = in.payableDueDates && h.speseBanca != 0;
    double exemptCharges = 0;
    const VatRate chargeRate = rateOf(in, h.ivaSpBanca);
    if (chargeRate.rate != 0) {
        if (collectionCharge != 0)
            if (Slot *s = slotFor(slots, h.ivaSpBanca, in))
                s->gross += collectionCharge;
    } else {
        exemptCharges = collectionCharge;
    }

    const RoundMode taxableMode = netMode;
    const RoundMode vatMode = lire ? RoundMode::Up : RoundMode::Nearest;
    for (Slot &s : slots) {
        if (!s.used)
            continue;
        const double taxable = in.scorporoIVA ? s.gross / (s.rate + 100) * 100 + s.raee : s.gross + s.raee;
        t.imponibile += money.amount(taxable, taxableMode);
        s.vat = s.rate > 0 ? money.amount(s.rate / 100 * taxable, vatMode) : 0.0;
        s.taxable = money.amount(taxable, taxableMode);
        t.iva += s.vat;
    }

    if (h.fixRit) {
        t.withholding = h.impRit;
        t.clearWithholdingRate = true;
    } else {
        t.withholding = money.amount(h.alRit / 100 * t.imponibile, vatMode);
    }
    if (!h.fixPag) {
        const double due = t.imponibile + t.iva - t.withholding - h.acconto + h.bolli + exemptCharges
                         + h.speseDoc;
        t.instalments = SplitInstalments(in.terms, h.valuta, h.data, due, t.iva, &result.warnings);
    }
    t.totIpo = t.totMerce + (in.scorporoIVA ? t.iva : 0.0);
    t.totSpDoc = h.speseDoc + h.bolli + exemptCharges;
    t.totPriRit = t.totSpDoc + t.imponibile + t.iva;
    t.totale = t.totPriRit - t.withholding;
    t.totaleEuro = money.convert(h.valuta, QStringLiteral("EUR"), t.totale, RoundMode::Nearest, 1);
    for (size_t n = 0; n < slots.size(); ++n)
        if (slots[n].used)
            t.slots[n] = {slots[n].shortName, slots[n].taxable, slots[n].vat};
    refuseUnknownCodes(in, result);
}

// --- Reading the tables, asking and writing -----------------------------------------

Recalc::Recalc(TDati &dati, Pricing &pricing, PriceSettings &settings, const Currency &currency)
    : m_dati(dati), m_pricing(pricing), m_settings(settings), m_currency(currency)
{
}

void Recalc::showWarnings(const QStringList &warnings)
{
    if (platform::IUserInteraction *ui = m_dati.ui())
        for (const QString &w : warnings)
            ui->showWarning(w);
}

void Recalc::reportFolded(const Instalments &instalments, const QString &paymentCode)
{
    if (instalments.folded)
        showWarnings({QStringLiteral("Il pagamento %1 prevede più di 6 rate: le rate dalla sesta in "
                                     "poi sono riunite nella sesta.")
                          .arg(paymentCode.trimmed())});
}

double Recalc::GetVatRate(const QString &code, QString *shortName)
{
    const VatRate r = core::GetVatRate(m_dati.database(), code);
    if (shortName)
        *shortName = r.shortName;
    return r.rate;
}

void Recalc::addVatRate(QHash<QString, VatRate> &rates, const QString &code)
{
    if (!rates.contains(code))
        rates.insert(code, core::GetVatRate(m_dati.database(), code));
}

std::optional<PaymentTerms> Recalc::ReadPaymentTerms(const QString &code)
{
    return core::ReadPaymentTerms(m_dati.database(), code);
}

std::optional<PaymentTerms> ReadPaymentTerms(engine::Database &db, const QString &code)
{
    const RowLookup lookup(db, QStringLiteral("PAG00.DBF"), {QStringLiteral("CODICE")},
                           {QStringLiteral("INIZIO"), QStringLiteral("PERIODO"), QStringLiteral("NRATE"),
                            QStringLiteral("TIPOSCAD"), QStringLiteral("TEST1RATA")});
    const std::optional<QVariantList> row = lookup.find({code});
    if (!row)
        return std::nullopt;
    PaymentTerms t;
    t.inizio = row->at(0).toInt();
    t.periodo = row->at(1).toInt();
    t.nrate = row->at(2).toInt();
    t.fineMese = row->at(3).toString() == QLatin1String("FINE MESE");
    t.conIva = row->at(4).toString() == QLatin1String("CON IVA");
    return t;
}

std::vector<CustomerDiscount> Recalc::ReadCustomerDiscounts(const QString &customer)
{
    const RowLookup lookup(m_dati.database(), QStringLiteral("sco00.dbf"), {QStringLiteral("CODCLI")},
                           {QStringLiteral("SIGF"), QStringLiteral("FAMIGLIA"), QStringLiteral("SCONTO1"),
                            QStringLiteral("SCONTO2"), QStringLiteral("SCONTO3"), QStringLiteral("RICARICO"),
                            QStringLiteral("DATA")});
    std::vector<CustomerDiscount> rows;
    for (const QVariantList &r : lookup.findAll({customer}))
        rows.push_back({r[0].toString(), r[1].toString(), r[2].toDouble(), r[3].toDouble(),
                        r[4].toDouble(), r[5].toDouble(), r[6].toDate()});
    return rows;
}

ExtraDiscounts Recalc::GetCustomerDiscounts(const QString &customer, const QString &sigla,
                                            const QString &family)
{
    return FindCustomerDiscount(ReadCustomerDiscounts(customer), sigla, family,
                                platform::clock().today());
}

LineArticle Recalc::FindLineArticle(const DocumentLine &line, bool promotions)
{
    LineArticle found;
    if (isSupplierList(line.listino)) {
        found.kind = LineArticle::Kind::Supplier;
        found.article = m_pricing.FindSupplierArticle(line.listino, line.codart);
    } else if (line.listino == kMagazzino && isSupplierList(line.listest)) {
        found.kind = LineArticle::Kind::Supplier;
        found.article = m_pricing.FindSupplierArticle(line.listest, line.codartf);
    } else if (line.listino == kMagazzino) {
        found.kind = LineArticle::Kind::Warehouse;
        found.article = m_pricing.FindWarehouseArticle(line.codart);
    }
    if (!found.article || line.fix)
        return found;
    const ArticlePrices prices = m_pricing.ArticleCalcFields(*found.article);
    found.prz = prices.prz;
    found.cost = prices.cost;
    // Supplier articles take their promotions whatever the switch says;
    // warehouse articles only with it.
    if (found.kind == LineArticle::Kind::Supplier)
        found.promotion = m_pricing.FindPromotion(found.article->list, found.article->code);
    else if (promotions)
        found.promotion = m_pricing.FindPromotion(QStringLiteral("MAGAZZINO"), found.article->code);
    return found;
}

namespace {

// The last day of August or December: a due date the user may move.
bool isClosingDueDate(const QDate &date)
{
    return date.isValid() && date.day() == 31 && (date.month() == 8 || date.month() == 12);
}

} // namespace

QDate Recalc::FixClosingDueDate(const QDate &date)
{
    if (!isClosingDueDate(date))
        return date;
    if (m_dati.host().fixDueDate)
        return m_dati.host().fixDueDate(date).value_or(date);
    platform::IUserInteraction *ui = m_dati.ui();
    if (!ui)
        return date;
    const std::optional<QString> answer = ui->askInput(QStringLiteral("Fissa scadenza"),
                                                       QStringLiteral("Data scadenza"),
                                                       date.toString(QStringLiteral("dd/MM/yyyy")));
    if (!answer)
        return date;
    const QDate chosen = QDate::fromString(answer->trimmed(), QStringLiteral("d/M/yyyy"));
    if (!chosen.isValid()) {
        ui->showWarning(QStringLiteral("'%1' non è una data valida.").arg(answer->trimmed()));
        return date;
    }
    return chosen;
}

Instalments Recalc::ComputeInstalments(const QString &paymentCode, const QString &currency,
                                       const QDate &date, double amountDue, double vat)
{
    QStringList warnings;
    Instalments r = SplitInstalments(ReadPaymentTerms(paymentCode), currency, date, amountDue, vat,
                                     &warnings);
    showWarnings(warnings);
    reportFolded(r, paymentCode);
    for (int k = 0; k < r.count; ++k)
        r.dates[size_t(k)] = FixClosingDueDate(r.dates[size_t(k)]);
    return r;
}

namespace {

// The priced fields of a working line, in the order writeLine() gives them.
constexpr const char *RecalcPricedFields[] = {"CODARTF", "CODFORN", "PREZZO",  "NPEZZI",  "RICEXT",
                                              "SCOEXT",  "PREZZO1", "PREZZO2", "COSTUNI", "RAEE"};
using RecalcPricedFieldSet = std::array<engine::Field *, std::size(RecalcPricedFields)>;

// The priced fields of the lines' dataset (null where it has none), found once per recalculation.
RecalcPricedFieldSet recalcPricedFields(Dataset &d)
{
    RecalcPricedFieldSet out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = d.findField(QString::fromLatin1(RecalcPricedFields[i]));
    return out;
}

// Writes a line's priced fields into the current working line and posts it,
// when any of them differs from what is stored; true when it was posted.
bool writeLine(Dataset &d, const RecalcPricedFieldSet &fields, const DocumentLine &l)
{
    const QVariant values[] = {l.codartf, l.codforn, l.prezzo,  l.npezzi,  l.ricext,
                               l.scoext,  l.prezzo1, l.prezzo2, l.costuni, l.raee};
    static_assert(std::size(values) == std::tuple_size_v<RecalcPricedFieldSet>);
    bool differs = false;
    for (size_t i = 0; i < fields.size() && !differs; ++i)
        differs = fields[i] && fields[i]->normalized(values[i]) != fields[i]->value();
    if (!differs)
        return false;
    d.edit();
    // The calculated fields follow the line once, when its last field is set,
    // not once for every field.
    int last = -1;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i])
            last = int(i);
    const bool autoCalc = d.autoCalcFields();
    d.setAutoCalcFields(false);
    try {
        for (int i = 0; i < last; ++i)
            if (fields[size_t(i)])
                fields[size_t(i)]->setValue(values[i]);
    } catch (...) {
        d.setAutoCalcFields(autoCalc);
        throw;
    }
    d.setAutoCalcFields(autoCalc);
    if (last >= 0)
        fields[size_t(last)]->setValue(values[last]);
    d.post();
    return true;
}

// The header fields a calculation computed, with their values: AL_RIT only
// when the withholding is fixed (then IMP_RIT is the user's own and stays),
// the instalments only when they are not fixed.
WorkingTotals::Values headerValues(const DocumentTotals &t)
{
    WorkingTotals::Values v;
    if (t.clearWithholdingRate)
        v.append({QStringLiteral("AL_RIT"), 0.0});
    if (t.clearCollectionCharge)
        v.append({QStringLiteral("SPESEBANCA"), 0.0});
    if (t.instalments) {
        for (int n = 0; n < 6; ++n) {
            const QDate date = t.instalments->dates[size_t(n)];
            v.append({QStringLiteral("SCAD%1").arg(n + 1), date.isValid() ? QVariant(date) : QVariant()});
            v.append({QStringLiteral("IMP%1").arg(n + 1), t.instalments->amounts[size_t(n)]});
        }
    }
    v.append({QStringLiteral("TOTIPO"), t.totIpo});
    v.append({QStringLiteral("TOTMERCE"), t.totMerce});
    v.append({QStringLiteral("NETTOMERCE"), t.nettoMerce});
    v.append({QStringLiteral("IMPONIBILE"), t.imponibile});
    v.append({QStringLiteral("IVA"), t.iva});
    if (!t.clearWithholdingRate)
        v.append({QStringLiteral("IMP_RIT"), t.withholding});
    v.append({QStringLiteral("TOTSPDOC"), t.totSpDoc});
    v.append({QStringLiteral("TOTPRIRIT"), t.totPriRit});
    v.append({QStringLiteral("TOTALE"), t.totale});
    v.append({QStringLiteral("TOTALEEURO"), t.totaleEuro});
    for (int n = 0; n < 3; ++n) {
        const VatSlotTotals &s = t.slots[size_t(n)];
        v.append({QStringLiteral("IMPONIB%1").arg(n + 1), s.taxable});
        v.append({QStringLiteral("IVA%1").arg(n + 1), s.vat});
        v.append({QStringLiteral("ALIVA%1").arg(n + 1), s.shortName});
    }
    return v;
}

} // namespace

bool Recalc::RecalcDocument(const RecalcOptions &options, Dataset &lines)
{
    return RecalcDocument(options, lines, *m_dati.DocT00);
}

namespace {

QString notSavedMessage(const std::exception &e)
{
    return QStringLiteral("Il ricalcolo del documento non è stato salvato: ") + QString::fromStdString(e.what());
}

} // namespace

bool Recalc::RecalcDocument(const RecalcOptions &options, Dataset &lines, Dataset &header)
{
    // The dialog's switches govern the calculated article prices from now on.
    if (options.repriceLines) {
        m_settings.SetScontiBase(options.scontiBase);
        m_settings.SetScontiExtra(options.scontiExtra);
        m_settings.SetRicarichiExtra(options.ricarichiExtra);
        m_settings.SetPromozioni(options.promozioni);
        m_settings.SetPrecisione(options.precisione);
        if (m_dati.host().refreshArticleGrids)
            m_dati.host().refreshArticleGrids();
    }

    if (!header.isActive() || header.isEmpty() || !lines.isActive()) {
        showWarnings({QStringLiteral("Nessun documento da ricalcolare.")});
        return false;
    }
    header.checkBrowseMode();
    lines.checkBrowseMode();

    RecalcInput in;
    in.header = DocumentHeader::read(header);
    in.options = options;
    in.scorporoIVA = m_settings.ScorporoIVA();
    in.dueDecimali = m_settings.DueDecimali();
    in.alertPrezzoSup = m_settings.cAlertPrezzoSup();
    in.today = platform::clock().today();

    // The lines, their articles, rates and terms are read in the transaction
    // that writes the result (one lock for the whole read instead of one per
    // look-up): the lines read are then written without reading them again.
    // Only the working lines are written, so the data folder is only read:
    // another workstation writing there does not hold the calculation up.
    std::optional<engine::Transaction> tx;
    try {
        tx.emplace(m_dati.database(), engine::Database::TransactionMode::Deferred);
    } catch (const engine::EngineError &e) {
        showWarnings({notSavedMessage(e)});
        return false;
    }
    // The prices' snapshot lasts while the lines are read: end() closes it
    // before the calculation, the destructor when a read throws.
    struct PricingSnapshot {
        Pricing *pricing;
        explicit PricingSnapshot(Pricing &p) : pricing(&p) { pricing->BeginSnapshot(); }
        ~PricingSnapshot() { end(); }
        void end()
        {
            if (pricing)
                pricing->EndSnapshot();
            pricing = nullptr;
        }
    } pricingSnapshot(m_pricing);

    // The visible lines in RIGA order, with their rows and the articles of those in range.
    std::vector<engine::Record> rows;
    RecalcResult r;
    // The vectors take the room kept from the last recalculation and give it
    // back, emptied, however this one ends.
    struct RecalcRoom {
        Recalc &owner;
        RecalcInput &in;
        std::vector<engine::Record> &rows;
        RecalcResult &r;
        RecalcRoom(Recalc &o, RecalcInput &i, std::vector<engine::Record> &m, RecalcResult &res)
            : owner(o), in(i), rows(m), r(res)
        {
            swapAll();
        }
        ~RecalcRoom()
        {
            in.lines.clear();
            in.articles.clear();
            rows.clear();
            r.lines.clear();
            swapAll();
        }
        void swapAll()
        {
            in.lines.swap(owner.m_roomLines);
            in.articles.swap(owner.m_roomArticles);
            rows.swap(owner.m_roomRows);
            r.lines.swap(owner.m_roomResultLines);
        }
    } room(*this, in, rows, r);
    const engine::Bookmark current = lines.bookmark();
    lines.disableControls();
    try {
        // Room for every line at once. A filtered table is not counted through
        // its filter (that reads every row): its stored rows are an upper bound.
        size_t expected = 0;
        if (!lines.isFiltered())
            expected = size_t(lines.recordCount());
        else if (auto *table = dynamic_cast<engine::Table *>(&lines))
            expected = size_t(std::clamp<qlonglong>(
                m_dati.database()
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + m_dati.database().qualifiedName(table->tableDef()))
                    .toLongLong(),
                0, 1 << 16));
        in.lines.reserve(expected);
        in.articles.reserve(expected);
        rows.reserve(expected);
        const RecalcLineReader reader(lines);
        for (lines.first(); !lines.eof(); lines.next()) {
            if (reader.stato() == QLatin1String("C"))
                continue; // deleted, also when the dataset shows them
            DocumentLine line = reader.read();
            const bool inRange =
                options.repriceLines && options.fromRiga <= line.riga && line.riga <= options.toRiga;
            in.articles.push_back(inRange || options.refreshLinks ? FindLineArticle(line, options.promozioni)
                                                                  : LineArticle{});
            in.lines.push_back(std::move(line));
            rows.push_back(lines.currentRow());
        }
    } catch (...) {
        lines.enableControls();
        throw;
    }
    if (lines.bookmarkValid(current))
        lines.gotoBookmark(current);
    lines.enableControls();

    addVatRate(in.vatRates, in.header.ivaSpBanca);
    for (size_t i = 0; i < in.lines.size(); ++i) {
        addVatRate(in.vatRates, in.lines[i].iva);
        if (in.articles[i].article)
            addVatRate(in.vatRates, in.articles[i].article->vatCode);
    }
    if (!in.header.fixPag)
        in.terms = ReadPaymentTerms(in.header.codPag);
    in.payableDueDates = DocumentTypeRules::read(m_dati.database(), fieldText(header, "TIPODOC")).payableDueDates();
    if (options.scontiCliente)
        in.customerDiscounts = ReadCustomerDiscounts(m_settings.CliDoc());

    pricingSnapshot.end();
    CalculateDocument(in, r);
    if (!r.refusals.isEmpty()) {
        tx.reset();
        showWarnings({r.refusals.join(QLatin1Char('\n')) + QStringLiteral("\nIl documento non è stato calcolato.")});
        return false;
    }

    // The user hears of everything, and moves closing due dates, before
    // anything is written; the data folder is not held while they answer.
    bool asksUser = !r.warnings.isEmpty();
    if (r.totals.instalments) {
        asksUser = asksUser || r.totals.instalments->folded;
        for (int k = 0; k < r.totals.instalments->count; ++k)
            asksUser = asksUser || isClosingDueDate(r.totals.instalments->dates[size_t(k)]);
    }
    if (asksUser) {
        tx->commit();
        tx.reset();
        showWarnings(r.warnings);
        if (r.totals.instalments) {
            reportFolded(*r.totals.instalments, in.header.codPag);
            for (int k = 0; k < r.totals.instalments->count; ++k)
                r.totals.instalments->dates[size_t(k)] =
                    FixClosingDueDate(r.totals.instalments->dates[size_t(k)]);
        }
    }

    const double totalBefore = m_settings.TotIpo();
    try {
        if (!tx)
            tx.emplace(m_dati.database(), engine::Database::TransactionMode::Deferred);
        lines.disableControls();
        const RecalcPricedFieldSet priced = recalcPricedFields(lines);
        for (size_t i = 0; i < r.lines.size(); ++i) {
            if (!r.repriced[i] || r.lines[i] == in.lines[i])
                continue;
            lines.gotoRow(std::move(rows[i]));
            writeLine(lines, priced, r.lines[i]);
        }
        if (lines.bookmarkValid(current))
            lines.gotoBookmark(current);
        lines.enableControls();
        tx->commit();
    } catch (const std::exception &e) {
        // The transaction is rolled back: show the stored rows again.
        tx.reset();
        while (lines.controlsDisabled())
            lines.enableControls();
        if (lines.isEditing())
            lines.cancel();
        lines.refresh();
        m_settings.SetTotIpo(totalBefore);
        if (!dynamic_cast<const engine::AbortException *>(&e))
            showWarnings({notSavedMessage(e)});
        return false;
    }

    // The header's new values wait for the document's save, which stores them
    // with the lines.
    m_dati.workingTotals().Set(qint64(fieldNumber(header, "NUMERO")), headerValues(r.totals));
    m_settings.SetTotIpo(r.totals.totIpo);
    m_settings.ShowEffectiveTotal();
    m_settings.SetModificato(true);
    m_settings.SetCalcolato(true);
    // Every line in the range counts as posted, changed or not: the idle
    // recomputation then shows the lines' running total.
    if (std::find(r.repriced.begin(), r.repriced.end(), true) != r.repriced.end())
        m_settings.LinesPosted();
    return true;
}

QList<Recalc::PriceChange> Recalc::PriceChanges(const RecalcOptions &options, Dataset &lines, Dataset &header)
{
    QList<PriceChange> changed;
    if (!options.repriceLines || !lines.isActive() || !header.isActive() || header.isEmpty())
        return changed;
    // The article prices under the dialog's switches, as the recalculation
    // sets them (the dialog puts the session's back when it closes).
    m_settings.SetScontiBase(options.scontiBase);
    m_settings.SetScontiExtra(options.scontiExtra);
    m_settings.SetRicarichiExtra(options.ricarichiExtra);
    m_settings.SetPromozioni(options.promozioni);
    m_settings.SetPrecisione(options.precisione);
    RecalcInput in;
    in.header = DocumentHeader::read(header);
    in.options = options;
    in.scorporoIVA = m_settings.ScorporoIVA();
    in.dueDecimali = m_settings.DueDecimali();
    const engine::Bookmark current = lines.bookmark();
    lines.disableControls();
    try {
        const RecalcLineReader reader(lines);
        for (lines.first(); !lines.eof(); lines.next()) {
            if (reader.stato() == QLatin1String("C"))
                continue;
            DocumentLine line = reader.read();
            if (line.fix || line.riga < options.fromRiga || line.riga > options.toRiga)
                continue;
            const LineArticle found = FindLineArticle(line, options.promozioni);
            if (!found.article)
                continue;
            addVatRate(in.vatRates, line.iva);
            addVatRate(in.vatRates, found.article->vatCode);
            const DocumentLine before = line;
            QStringList warnings; // said by the recalculation itself
            PriceLine(line, found, in, warnings);
            if (differ(line.prezzo, before.prezzo) || differ(line.costuni, before.costuni))
                changed.push_back({currentRowid(lines), line.riga, before.prezzo, line.prezzo, before.costuni,
                                   line.costuni});
        }
    } catch (...) {
        lines.enableControls();
        throw;
    }
    if (lines.bookmarkValid(current))
        lines.gotoBookmark(current);
    lines.enableControls();
    return changed;
}

QString Recalc::PriceChangesQuestion(const QList<PriceChange> &changes)
{
    const QLocale it(QLocale::Italian);
    const auto figure = [&](double v) {
        // As many decimals as the figure has, at least two.
        QString t = it.toString(v, 'f', 6);
        while (t.endsWith(QLatin1Char('0')) && t.indexOf(it.decimalPoint()) < t.size() - 3)
            t.chop(1);
        return t;
    };
    QStringList rows;
    for (const PriceChange &c : changes) {
        QStringList parts;
        if (differ(c.oldPrice, c.newPrice))
            parts << QStringLiteral("prezzo %1 → %2").arg(figure(c.oldPrice), figure(c.newPrice));
        if (differ(c.oldCost, c.newCost))
            parts << QStringLiteral("costo %1 → %2").arg(figure(c.oldCost), figure(c.newCost));
        rows << QStringLiteral("Riga %1: %2").arg(FloatToTrimmedStr(c.riga), parts.join(QStringLiteral(", ")));
    }
    if (changes.size() == 1)
        return QStringLiteral("Il ricalcolo cambia il prezzo di questa riga con quello dell'articolo:\n%1\n\n"
                              "Sì: ricalcola il prezzo di questa riga.\n"
                              "No: questa riga resta com'è, con \"Prezzo fisso\".")
            .arg(rows.first());
    return QStringLiteral("Il ricalcolo cambia il prezzo di queste righe con quello dell'articolo:\n%1\n\n"
                          "Sì: ricalcola i prezzi di queste righe.\n"
                          "No: queste righe restano come sono, con \"Prezzo fisso\".")
        .arg(rows.join(QLatin1Char('\n')));
}

bool Recalc::CalculateTotals(Dataset &lines, Dataset &header)
{
    RecalcOptions o;
    o.repriceLines = false;
    o.refreshLinks = true;
    o.precisione = m_settings.Precisione();
    return RecalcDocument(o, lines, header);
}

RecalcOptions Recalc::DocumentOptions(Dataset &header)
{
    RecalcOptions o;
    o.scontiBase = m_settings.ScontiBase();
    o.scontiExtra = m_settings.ScontiExtra();
    o.ricarichiExtra = m_settings.RicarichiExtra();
    o.promozioni = m_settings.Promozioni();
    o.precisione = m_settings.Precisione();
    const QString list = fieldText(header, "LISTINO");
    if (list.trimmed().isEmpty())
        return o;
    const RowLookup lookup(m_dati.database(), QStringLiteral("Listini.DBF"), {QStringLiteral("LISTINO")},
                           {QStringLiteral("SCBASE"), QStringLiteral("SCEXTRA"), QStringLiteral("RICEXTRA"),
                            QStringLiteral("PROMOZIONI"), QStringLiteral("SCCLIENTE"), QStringLiteral("PRECISIONE"),
                            QStringLiteral("RICGEN"), QStringLiteral("SCGEN")});
    const std::optional<QVariantList> row = lookup.find({list});
    if (!row)
        return o;
    o.scontiBase = row->at(0).toBool();
    o.scontiExtra = row->at(1).toBool();
    o.ricarichiExtra = row->at(2).toBool();
    o.promozioni = row->at(3).toBool();
    o.scontiCliente = row->at(4).toBool();
    o.precisione = row->at(5).toBool();
    o.ricaricoGenerale = row->at(6).toDouble();
    o.scontoGenerale = row->at(7).toDouble();
    return o;
}

void Recalc::PriceLineAsCalculated(Dataset &lines, Dataset &header)
{
    const RecalcOptions o = DocumentOptions(header);
    DocumentLine line = DocumentLine::read(lines);
    RecalcInput in;
    in.header = DocumentHeader::read(header);
    in.options = o;
    in.scorporoIVA = m_settings.ScorporoIVA();
    in.dueDecimali = m_settings.DueDecimali();
    in.today = platform::clock().today();
    QStringList warnings;
    ExtraDiscounts c;
    if (o.scontiCliente) {
        // The sigla and family the calculation reads the discounts by, found
        // as it finds them; the line's price stays as it stands.
        const LineArticle found = FindLineArticle(line, o.promozioni);
        addVatRate(in.vatRates, line.iva);
        if (found.article)
            addVatRate(in.vatRates, found.article->vatCode);
        DocumentLine probe = line;
        const LinePricing lp = PriceLine(probe, found, in, warnings);
        c = FindCustomerDiscount(ReadCustomerDiscounts(m_settings.CliDoc()), lp.sigla, lp.family, in.today);
    }
    if (!fieldText(header, "LISTINO").trimmed().isEmpty()) {
        line.ricext = o.ricaricoGenerale;
        line.scoext = o.scontoGenerale;
    }
    QStringList said;
    const Money money(in.header.valuta, o.precisione, in.dueDecimali, said);
    priceFigures(line, c, money);
    showWarnings(said);
    const std::pair<const char *, double> figures[] = {
        {"RICEXT", line.ricext}, {"SCOEXT", line.scoext}, {"PREZZO1", line.prezzo1}, {"PREZZO2", line.prezzo2}};
    for (const auto &[name, value] : figures)
        if (engine::Field *f = lines.findField(QLatin1String(name)); f && f->normalized(value) != f->value())
            f->setValue(value);
}

LinePricing Recalc::PriceCurrentLine(Dataset &lines)
{
    QString currency;
    engine::Table *header = m_dati.DocT00;
    if (header && header->isActive() && !header->isEmpty())
        currency = header->fieldByName(QStringLiteral("VALUTA")).asString();
    return PriceCurrentLine(lines, currency);
}

LinePricing Recalc::PriceCurrentLine(Dataset &lines, const QString &documentCurrency)
{
    if (!lines.isActive() || lines.isEmpty())
        return {};
    const DocumentLine before = DocumentLine::read(lines);
    RecalcInput in;
    in.header.valuta = documentCurrency;
    in.options.precisione = m_settings.Precisione();
    in.scorporoIVA = m_settings.ScorporoIVA();
    in.dueDecimali = m_settings.DueDecimali();
    const LineArticle found = FindLineArticle(before, m_settings.Promozioni());
    addVatRate(in.vatRates, before.iva);
    if (found.article)
        addVatRate(in.vatRates, found.article->vatCode);
    DocumentLine line = before;
    QStringList warnings;
    const LinePricing result = PriceLine(line, found, in, warnings);
    showWarnings(warnings);
    if (result.changed) {
        writeLine(lines, recalcPricedFields(lines), line);
        m_settings.SetModificato(true);
    }
    return result;
}

} // namespace core
