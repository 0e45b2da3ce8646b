/*
 * Maps causal numbers to the VAT register they feed, to that register's title, to captions for the
 * causal chooser and to the sign of their VAT amounts, all through fixed tables.
 */
#include "accounting/Causals.h"

namespace accounting::Causals {

int LibroIVAForCausale(int causale)
{
    // 1, 5, 6 and 8 feed the sales register, 2 the receipts and 3, 4 and 9 the purchases. Anything
    // else, such as 7 or a template 20–80, gives 0.
    switch (causale) {
    case 1: case 5: case 6: case 8:
        return SalesRegister;
    case 2:
        return ReceiptsRegister;
    case 3: case 4: case 9:
        return PurchasesRegister;
    default:
        return 0;
    }
}

QString RegisterTitle(int libroIva)
{
    switch (libroIva) {
    case SalesRegister:
        return QStringLiteral("IVA Vendite");
    case ReceiptsRegister:
        return QStringLiteral("Corrispettivi");
    case PurchasesRegister:
        return QStringLiteral("IVA Acquisti");
    default:
        return {};
    }
}

const QList<Caption> &FixedCaptions()
{
    // The list is built once, on first use; its order is the order the chooser shows.
    static const QList<Caption> captions = {
        {0, "00) Nessuna"},
        {1, "01) Fattura di VENDITA"},
        {2, "02) Corrispettivi"},
        {3, "03) Fattura di ACQUISTO"},
        {4, "04) Nota di CREDITO"},
        {5, "05) Nota di ADDEBITO"},
        {6, "06) Fattura IVA DIFFERITA"},
        {7, "07) Storno IVA DIFFERITA"},
        {8, "08) Ricavo CONT. SEMPL."},
        {9, "09) Costo CONT. SEMPL."},
        {95, "95) Risultato ECONOMICO"},
        {96, "96) Scrittura di APERTURA"},
        {97, "97) Scrittura di ASSESTAMENTO"},
        {98, "98) Scrittura di EPILOGO"},
        {99, "99) Scrittura di CHIUSURA"},
    };
    return captions;
}

QString CaptionOf(int causale)
{
    // The first entry with that number wins.
    for (const Caption &c : FixedCaptions())
        if (c.causale == causale)
            return QString::fromUtf8(c.text);
    return {};
}

QString TemplateCaption(int causale, const QString &descr)
{
    // For example 25 with "Rimborso" gives "25) Rimborso", without the zero-padding of the fixed
    // captions.
    return QString::number(causale) + QStringLiteral(") ") + descr;
}

int VatSign(int causale)
{
    switch (causale) {
    // 1, 2, 3, 6, 8 and 9 give +1; every other number, including 4, 5, 7 and the templates, gives
    // −1.
    case 1: case 2: case 3: case 6: case 8: case 9:
        return 1;
    default:
        return -1;
    }
}

} // namespace accounting::Causals
