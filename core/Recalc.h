#pragma once

#include "core/Pricing.h"
#include "core/VatInclusion.h"
#include "engine/Dataset.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace engine {
class Dataset;
}

namespace core {

class Currency;
class PriceSettings;
class TDati;

// The choices of the recalculation dialog.
struct RecalcOptions {
    // Off: no line is repriced; the totals come from the lines as stored
    // (the save's calculation).
    bool repriceLines = true;
    // With no line repriced: a line of an article still takes the article's
    // codes (CODARTF, CODFORN), as a line of fixed price does, so that what
    // the print shows as the article's code is there; prices stay.
    bool refreshLinks = false;
    bool scontiBase = false;
    bool scontiExtra = false;
    bool ricarichiExtra = false;
    bool promozioni = false;
    bool scontiCliente = false;
    bool precisione = false;
    int fromRiga = 0; // lines from this RIGA ...
    int toRiga = 0;   // ... to this one are repriced
    double ricaricoGenerale = 0;
    double scontoGenerale = 0;
};

// The header fields that the calculation reads (doct00.DBF). A document whose
// stored header changes any of them is no longer calculated.
struct DocumentHeader {
    QString valuta;          // VALUTA, the document's currency
    double scpag = 0;        // SCPAG, payment discount %
    double speseBanca = 0;   // SPESEBANCA, bank charges
    QString ivaSpBanca;      // IVASPBANCA, VAT code of the bank charges
    bool fixRit = false;     // FIX_RIT, withholding fixed by the user
    double alRit = 0;        // AL_RIT, withholding rate %
    double impRit = 0;       // IMP_RIT, withholding amount
    bool fixPag = false;     // FIXPAG, instalments fixed by the user
    QString codPag;          // CODPAG, payment terms
    QDate data;              // DATA
    double acconto = 0;      // ACCONTO, advance paid
    double bolli = 0;        // BOLLI, stamp duty
    double speseDoc = 0;     // SPESEDOC, document expenses
    QString listino;         // LISTINO, the customer's price list the articles are priced by

    static DocumentHeader read(const engine::Dataset &header);
    bool operator==(const DocumentHeader &) const = default;
};

// The fields of a working line (dett00.DBF) that pricing and totals read,
// in DocumentLine's order: the one list of them. A line written with a
// change to none of them leaves a calculated document calculated.
inline constexpr const char *CalculationLineFields[] = {
    "RIGA",    "LISTINO", "LISTEST",  "CODART",  "CODARTF", "CODFORN", "IVA",  "QTA",     "NPEZZI",  "PREZZO", "RICEXT",
    "SCOEXT",  "PREZZO1", "SCONTO1",  "RICARICO", "PREZZO2", "FIX",     "RAEE", "COSTUNI", "NOPRINT", "NOCALC"};

// A working line: the fields of dett00.DBF that pricing and totals use
// (CalculationLineFields).
struct DocumentLine {
    double riga = 0;
    QString listino, listest, codart, codartf, codforn, iva;
    double qta = 0;
    int npezzi = 1;
    double prezzo = 0, ricext = 0, scoext = 0, prezzo1 = 0, sconto1 = 0, ricarico = 0, prezzo2 = 0;
    bool fix = false;
    double raee = 0;
    double costuni = 0;
    bool noprint = false;
    bool nocalc = false;

    static DocumentLine read(const engine::Dataset &line);
    bool operator==(const DocumentLine &) const = default;
};

// The article a line is priced from, as found for the repricing.
struct LineArticle {
    enum class Kind { None, Supplier, Warehouse };
    Kind kind = Kind::None;                // None: a free line or a comment
    std::optional<ArticleRow> article;     // none: the article is missing
    double prz = 0;                        // its calculated price
    double cost = 0;                       // its calculated (supplier) or stored (warehouse) cost, for its price unit
    std::optional<PromotionRow> promotion; // the promotion that decides for it, when one applies
};

// Payment terms (PAG00.DBF).
struct PaymentTerms {
    int inizio = 0;          // days to the first instalment; 0 = one payment at the document date
    int periodo = 0;         // days between instalments
    int nrate = 0;           // number of instalments
    bool fineMese = false;   // TIPOSCAD "FINE MESE": counted to month ends
    bool conIva = false;     // TEST1RATA "CON IVA": the first instalment carries the whole VAT
};

// A customer discount row (sco00.dbf) of the document's customer.
struct CustomerDiscount {
    QString sigla;  // SIGF
    QString family; // FAMIGLIA
    double sconto1 = 0, sconto2 = 0, sconto3 = 0, ricarico = 0;
    QDate until;    // DATA: the row applies while today is before it; empty: no end
};

// The six instalments of the header; amounts 0 and dates invalid beyond the last.
struct Instalments {
    std::array<double, 6> amounts{};
    std::array<QDate, 6> dates{};
    int count = 0;
    // The terms have more than six instalments: those from the sixth on are
    // added together into the sixth, due at the sixth's date.
    bool folded = false;
};

// What the header's VAT column n shows.
struct VatSlotTotals {
    QString shortName; // ALIVAn
    double taxable = 0; // IMPONIBn
    double vat = 0;     // IVAn
};

// The header fields that the calculation writes.
struct DocumentTotals {
    double totMerce = 0, nettoMerce = 0, imponibile = 0, iva = 0;
    double withholding = 0;           // IMP_RIT
    bool clearWithholdingRate = false; // AL_RIT := 0 (withholding fixed by the user)
    double totSpDoc = 0, totPriRit = 0, totale = 0, totaleEuro = 0;
    double totIpo = 0;                // TOTIPO and the running total
    std::array<VatSlotTotals, 3> slots;
    std::optional<Instalments> instalments; // none when fixed by the user
    bool clearCollectionCharge = false; // SPESEBANCA := 0 (a document whose due dates are payable)
};

// Everything the calculation of a document depends on.
struct RecalcInput {
    DocumentHeader header;
    std::vector<DocumentLine> lines;     // the visible lines in RIGA order
    std::vector<LineArticle> articles;   // one per line; read for the lines in range
    RecalcOptions options;
    bool scorporoIVA = false;            // the line prices include VAT
    bool dueDecimali = false;
    bool alertPrezzoSup = false;
    QHash<QString, VatRate> vatRates;    // by code; a code not here has rate 0, "F.C.I."
    std::optional<PaymentTerms> terms;   // none: the payment code is missing
    std::vector<CustomerDiscount> customerDiscounts; // in key order
    QDate today;
    // The document's due dates are payable (a credit note): it takes no
    // collection charge.
    bool payableDueDates = false;
};

struct RecalcResult {
    std::vector<DocumentLine> lines; // the lines after repricing
    std::vector<bool> repriced;      // which lines were in the range
    DocumentTotals totals;
    QStringList warnings;            // in the order the user is told them
    // Why the document cannot be calculated (an unknown VAT code, payment
    // code or currency, a fourth VAT rate): when any, nothing is stored.
    QStringList refusals;
};

// What repricing a line found out: the supplier prefix, family and list price
// (-1: none) that the customer discounts and the price alert use.
struct LinePricing {
    QString sigla;
    QString family;
    double listPrice = -1;
    bool changed = false; // the article was found and the line took its values
};

// The calculation of a document, without reading or writing anything.
RecalcResult CalculateDocument(const RecalcInput &input);
// The same into a result whose room (its lines) is reused.
void CalculateDocument(const RecalcInput &input, RecalcResult &result);
// Reprices one line from its article (the price of a fixed line stays).
LinePricing PriceLine(DocumentLine &line, const LineArticle &article, const RecalcInput &context,
                      QStringList &warnings);
// The first customer discount row of (sigla, family), (sigla, ""), ("", ""):
// its values while today is before its date (a row without a date has no
// end), else zeros.
ExtraDiscounts FindCustomerDiscount(const std::vector<CustomerDiscount> &rows, const QString &sigla,
                                    const QString &family, const QDate &today);
// Splits an amount due by payment terms into at most six instalments (due
// dates not yet moved off closing days); a missing currency pair adds its
// warning.
Instalments SplitInstalments(const std::optional<PaymentTerms> &terms, const QString &currency,
                             const QDate &date, double amountDue, double vat,
                             QStringList *warnings = nullptr);

// The payment terms of a code (PAG00.DBF); none when the code is missing.
std::optional<PaymentTerms> ReadPaymentTerms(engine::Database &db, const QString &code);

// The recalculation of the open document and the routines around it: the
// tables are read, CalculateDocument computes, the working lines are written
// in one transaction and the header's new values are kept in TDati's working
// totals, for the document's save to store with the lines. Warnings and
// questions go through TDati's user interaction; without one, closing due
// dates are kept.
class Recalc {
public:
    Recalc(TDati &dati, Pricing &pricing, PriceSettings &settings, const Currency &currency);

    // Recalculates the document of the header row (TDati::DocT00 when none is
    // named) over its working lines. Stores the five price switches in the
    // session first. The stored document is not written. False when the
    // working lines could not be written (the user has been told; they are as
    // they were).
    bool RecalcDocument(const RecalcOptions &options, engine::Dataset &lines);
    bool RecalcDocument(const RecalcOptions &options, engine::Dataset &lines, engine::Dataset &header);

    // A line whose stored price or cost a recalculation would change.
    struct PriceChange {
        qint64 rowid = 0;
        double riga = 0;
        double oldPrice = 0, newPrice = 0; // PREZZO
        double oldCost = 0, newCost = 0;   // COSTUNI
    };
    // The lines in the options' range, not fixed, whose price (PREZZO) or
    // cost a recalculation with these options would change, in RIGA order.
    QList<PriceChange> PriceChanges(const RecalcOptions &options, engine::Dataset &lines, engine::Dataset &header);
    // The question that names those lines with their old and new figures:
    // "Sì" reprices them, "No" keeps them as fixed prices.
    static QString PriceChangesQuestion(const QList<PriceChange> &changes);

    // The calculation of the save: the totals, VAT, charges, withholding and
    // instalments of the header's document from its lines as they stand; no
    // line is changed.
    bool CalculateTotals(engine::Dataset &lines, engine::Dataset &header);

    // The options the document's calculation takes by default: the switches
    // of the header's customer price list when it names one, else the
    // session's (no customer discounts); the general mark-up and discount of
    // the list, else none.
    RecalcOptions DocumentOptions(engine::Dataset &header);
    // Prices the current working line, in edit or insert, from its price as
    // it stands (PREZZO is not taken from the article) as the document's
    // calculation would: the customer's discounts, the list's general
    // mark-up and discount and the line's own give PREZZO1 and PREZZO2.
    // The line is not posted.
    void PriceLineAsCalculated(engine::Dataset &line, engine::Dataset &header);

    // Reprices the current working line from its article and posts it.
    LinePricing PriceCurrentLine(engine::Dataset &lines);
    LinePricing PriceCurrentLine(engine::Dataset &lines, const QString &documentCurrency);

    ExtraDiscounts GetCustomerDiscounts(const QString &customer, const QString &sigla,
                                        const QString &family);
    // The rate of a VAT code; shortName receives its short name ("F.C.I." when missing).
    double GetVatRate(const QString &code, QString *shortName = nullptr);
    // Up to six instalments of an amount due by payment code, closing due dates asked about.
    Instalments ComputeInstalments(const QString &paymentCode, const QString &currency,
                                   const QDate &date, double amountDue, double vat);
    // A due date on 31 August or 31 December may be moved: the user is asked
    // for the date (keeping it when cancelled or without a user to ask).
    QDate FixClosingDueDate(const QDate &date);

    // The look-ups, for callers that build a RecalcInput themselves.
    LineArticle FindLineArticle(const DocumentLine &line, bool promotions);
    std::optional<PaymentTerms> ReadPaymentTerms(const QString &code);
    std::vector<CustomerDiscount> ReadCustomerDiscounts(const QString &customer);

private:
    void showWarnings(const QStringList &warnings);
    void reportFolded(const Instalments &instalments, const QString &paymentCode);
    void addVatRate(QHash<QString, VatRate> &rates, const QString &code);

    TDati &m_dati;
    Pricing &m_pricing;
    PriceSettings &m_settings;
    const Currency &m_currency;
    // Room kept between recalculations of a document (its lines, their
    // articles and rows, the repriced lines), so that each one does not take
    // and fault in about 150 KB of fresh memory. Emptied after each use.
    std::vector<DocumentLine> m_roomLines;
    std::vector<LineArticle> m_roomArticles;
    std::vector<engine::Record> m_roomRows;
    std::vector<DocumentLine> m_roomResultLines;
};

} // namespace core
