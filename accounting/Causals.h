#pragma once

#include <QList>
#include <QString>

namespace accounting {

// Causal numbers of registrations and the VAT registers they feed.
namespace Causals {

// VAT registers.
constexpr int SalesRegister = 10;    // "IVA Vendite"
constexpr int ReceiptsRegister = 20; // "Corrispettivi"
constexpr int PurchasesRegister = 30; // "IVA Acquisti"

constexpr int FirstTemplate = 20;
constexpr int LastTemplate = 80;
constexpr int Result = 95;
constexpr int Opening = 96;
constexpr int Adjustment = 97;
constexpr int IncomeClosing = 98;
constexpr int BalanceClosing = 99;

// The register of a causal: 10, 20, 30, or 0 outside the VAT registers.
int LibroIVAForCausale(int causale);
// The register's title.
QString RegisterTitle(int libroIva);
// The fixed causals as the causal chooser lists them ("01) Fattura di VENDITA").
struct Caption {
    int causale;
    const char *text;
};
const QList<Caption> &FixedCaptions();
// The caption of a fixed causal; empty for any other number.
QString CaptionOf(int causale);
// The caption of a user template: the number, ") " and its description.
QString TemplateCaption(int causale, const QString &descr);
// The sign with which a document's VAT amounts enter registers and settlements.
int VatSign(int causale);
// Whether a number is a user template's.
inline bool IsTemplate(int causale)
{
    return causale >= FirstTemplate && causale <= LastTemplate;
}

} // namespace Causals

} // namespace accounting
