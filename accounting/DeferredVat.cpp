/*
 * Builds the two registration lines that move deferred VAT to the sales-VAT account, and asks the
 * user for the amount to move. BuildLines looks up both accounts in the chart before building
 * anything, so a missing account throws BooksError and no line is returned. AskAmount loops on the
 * input dialog until the text reads as a number, or the user cancels.
 */
#include "accounting/DeferredVat.h"
#include "platform/DecimalRounding.h"

#include "accounting/ChartOfAccounts.h"
#include "accounting/PostingAccounts.h"
#include "accounting/VatDocument.h"
#include "core/Util.h"
#include "engine/SqlStatement.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"

namespace accounting::DeferredVat {

namespace {

// Resolves the key through accountRow, which ignores surrounding blanks and letter case. An unset
// setting gives an empty key, which reaches the same throw as a key the chart lacks.
Row account(Books &books, const QString &csp, const QString &missing)
{
    const std::optional<Row> found = ChartOfAccounts(books).accountRow(csp);
    if (!found)
        throw BooksError(missing);
    return *found;
}

} // namespace

QList<Row> BuildLines(Books &books, const PostingAccounts &conti, const Document &doc, double amount)
{
    const Row deferred = account(books, conti.account(QStringLiteral("Iva_Differita")),
                                 QStringLiteral("Conto IVA a esigibilità differita non configurato."));
    const Row sales = account(books, conti.account(QStringLiteral("Iva_Vendite")),
                              QStringLiteral("Conto IVA vendite non configurato."));
    // Both lines share every document field; only the row number, the account and the side of the
    // amount differ.
    auto line = [&](int nRiga, const Row &acc, bool dare) {
        Row l;
        l.insert(QStringLiteral("CAUSALE"), Causale);
        l.insert(QStringLiteral("LIBROIVA"), 0);
        l.insert(QStringLiteral("DATA"), doc.data);
        // A date that is invalid or equal to 30 December 1899 is written as null rather than as a
        // date.
        l.insert(QStringLiteral("DFATT"), doc.dFatt.isValid() && doc.dFatt != QDate(1899, 12, 30) ? QVariant(doc.dFatt) : QVariant());
        l.insert(QStringLiteral("NFATT"), doc.nFatt);
        l.insert(QStringLiteral("NPROT"), doc.nProt);
        l.insert(QStringLiteral("VALUTA"), doc.valuta);
        l.insert(QStringLiteral("NREG"), doc.nReg);
        l.insert(QStringLiteral("NRIGA"), nRiga);
        for (const char *f : {"CONTO", "SOTTOCONTO", "PARTITARIO"})
            l.insert(QString::fromLatin1(f), rowValue(acc, QString::fromLatin1(f)));
        // The key stored is the chart's own CSP, trimmed, so it matches the chart even when the
        // setting was typed with other blanks or case.
        l.insert(QStringLiteral("CONTOSOTTOCONTO"), rowText(acc, QStringLiteral("CSP")).trimmed());
        l.insert(QStringLiteral("PARTITAIVA"), QString());
        l.insert(QStringLiteral("CODICEFISCALE"), QString());
        l.insert(QStringLiteral("RAGSOC"), QString());
        l.insert(dare ? QStringLiteral("DARE") : QStringLiteral("AVERE"), amount);
        l.insert(QStringLiteral("DESCRIZIONE"), QStringLiteral("Storno a IVA ns debito"));
        l.insert(QStringLiteral("FATTURA"), false);
        return l;
    };
    // Row 1 debits the deferred-VAT account and row 2 credits sales VAT with the same amount, so
    // the pair always balances.
    return {line(1, deferred, true), line(2, sales, false)};
}

std::optional<double> AskAmount(platform::IUserInteraction &ui, double proposed)
{
    // The proposal is shown with two decimals in the Italian locale. It stays the default on every
    // retry, even after a rejected entry.
    const QString start = platform::DecimalText(core::italianLocale(), proposed, 2);
    for (;;) {
        const auto text = ui.askInput(QStringLiteral("IVA Sospesa"), QStringLiteral("Importo"), start);
        if (!text)
            return std::nullopt;
        // Blank text is treated like cancel: no amount.
        if (text->trimmed().isEmpty())
            return std::nullopt;
        // A non-empty refusal means the text is not a number. The warning is shown and the
        // question is asked again.
        const QString refusal = platform::TypedNumberRefusal(QStringLiteral("Importo"), *text);
        if (!refusal.isEmpty()) {
            ui.showWarning(refusal);
            continue;
        }
        const std::optional<double> v = platform::ReadTypedNumber(*text);
        // An amount of zero means nothing to transfer, so the caller gets none, as on cancel.
        if (*v == 0)
            return std::nullopt;
        return v;
    }
}

} // namespace accounting::DeferredVat
