/*
 * Decides whether a due date may be asked of the bank by a receipt batch, and what amount the
 * batch carries for it. ReceiptFaults collects every refusal (passive, merged, paid, then the
 * debtor checks it shares with DebtorRefusal) and stamps each one with the due date's key;
 * ReceiptRefusal and DebtorRefusal keep only the first. Amounts go through ReceiptUnits, which
 * converts by currency letter and rounds to whole units of the batch's currency, so the same
 * integer drives both the refusal and ReceiptAmount. RibaStandingOf classifies a due date by its
 * channel, apart from these checks.
 */
#include "core/BankReceipt.h"

#include "core/Currency.h"
#include "core/Rounding.h"
#include "core/Util.h"
#include "platform/NumberText.h"

#include <QStringList>

#include <cmath>

namespace core {

namespace {

// Two amounts equal to the cent (sums of payments are sums of doubles).
int compareAmounts(double a, double b)
{
    // The tolerance is half a cent: 10,004 and 10,00 compare equal, while 10,006 is greater.
    const double d = a - b;
    if (std::fabs(d) < 0.005)
        return 0;
    return d < 0 ? -1 : 1;
}

BankRefusal refusal(BankFault fault, const QString &reason)
{
    BankRefusal r;
    r.fault = fault;
    r.reason = reason;
    return r;
}

// The debtor's faults, in the order they are told.
QList<BankRefusal> debtorFaults(const QString &name, const QString &abi, const QString &cab, qint64 units)
{
    QList<BankRefusal> faults;
    // The file names the debtor: a bank rejects a receipt without one.
    QString shown = name;
    // Control characters count as blanks, so a name made only of tabs or line breaks is refused as
    // missing.
    for (QChar &c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    if (shown.trimmed().isEmpty())
        faults << refusal(BankFault::NoName,
                          QStringLiteral("Manca il nome del cliente nella scadenza: indicare il cliente nella scadenza."));
    // ABI and CAB are each trimmed first; either one being empty or holding a non-digit gives the
    // single NoBank refusal.
    if (!IsBankCode(abi.trimmed()) || !IsBankCode(cab.trimmed()))
        faults << refusal(BankFault::NoBank, QStringLiteral("Mancano ABI e CAB della banca del cliente nella scadenza: "
                                                            "indicare la banca del cliente nella scadenza."));
    // units is already in the batch's currency, so an amount that rounds to no unit of it is
    // refused here, as is a negative one.
    if (units <= 0)
        faults << refusal(BankFault::NotPositive, QStringLiteral("L'importo della scadenza deve essere maggiore di zero."));
    return faults;
}

} // namespace

bool IsLireLetter(const QString &letter)
{
    static const QStringList lire = {QStringLiteral("I"), QStringLiteral("L"), QStringLiteral("l"),
                                     QStringLiteral("Lit"), QStringLiteral("\u00A3")};
    return lire.contains(letter.trimmed());
}

QString CurrencyOfLetter(const QString &letter)
{
    return IsLireLetter(letter) ? QStringLiteral("LIT") : QStringLiteral("EUR");
}

int LetterDecimals(const QString &letter)
{
    return IsLireLetter(letter) ? 0 : 2;
}

qint64 ReceiptUnits(const QString &dueLetter, const QString &batchLetter, double amount)
{
    const QString to = CurrencyOfLetter(batchLetter);
    // When the currency table gives no conversion, the amount is carried unconverted instead of
    // failing.
    const double converted =
        Currency::convert(CurrencyOfLetter(dueLetter), to, amount, RoundMode::Nearest, 1).value_or(amount);
    // For a euro batch 2 decimals are used, so 12,50 becomes 1250 units; a lire batch uses 0
    // decimals, so its units are whole lire.
    return ToUnits(converted, LetterDecimals(batchLetter), RoundRule::Commercial);
}

double ReceiptAmount(const QString &dueLetter, const QString &batchLetter, double amount)
{
    return FromUnits(ReceiptUnits(dueLetter, batchLetter, amount), LetterDecimals(batchLetter));
}

int BankRefusal::fileCode() const
{
    // Paid and PaidInPart share one code; the return after the switch covers a value outside the
    // listed enumerators.
    switch (fault) {
    case BankFault::None: return 0;
    case BankFault::NoBank: return 4;
    case BankFault::Paid:
    case BankFault::PaidInPart: return 8;
    case BankFault::NotPositive: return 9;
    case BankFault::NoName: return 10;
    case BankFault::Passive: return 11;
    case BankFault::Merged: return 12;
    }
    return 0;
}

QList<BankRefusal> ReceiptFaults(const ReceiptFacts &facts, const QString &batchLetter)
{
    QList<BankRefusal> faults;
    // Any type but "A", including an empty one, counts as passive.
    if (facts.type.trimmed() != QLatin1String("A"))
        faults << refusal(BankFault::Passive, QStringLiteral("Impossibile eseguire questa operazione su una scadenza passiva!"));
    const QString mergedInto = facts.mergedInto.trimmed();
    if (!mergedInto.isEmpty())
        faults << refusal(BankFault::Merged,
                          QStringLiteral("La scadenza è accorpata nella scadenza %1: includere quella.").arg(mergedInto));
    // Paid by its state or by its payments: the receipt would ask the bank
    // for money already collected.
    const bool hasPaid = compareAmounts(facts.paid, 0) != 0;
    const QString state = facts.state.trimmed();
    // The paid and total amounts are quoted in the message only when there are payments.
    const QString howMuch = hasPaid ? QStringLiteral(" (%1 su %2)").arg(platform::MoneyText(facts.paid),
                                                                       platform::MoneyText(facts.amount))
                                    : QString();
    // Full payment wins over partial. State "T", or payments reaching the amount to within half a
    // cent, gives Paid; otherwise state "P" or any payment gives PaidInPart, so at most one of the
    // two is listed. Example: 100 due, 60 paid and an empty state give PaidInPart.
    if (state == QLatin1String("T") || (hasPaid && compareAmounts(facts.paid, facts.amount) >= 0))
        faults << refusal(BankFault::Paid,
                          QStringLiteral("La scadenza risulta già pagata%1: la banca non deve riscuoterla.").arg(howMuch));
    else if (state == QLatin1String("P") || hasPaid)
        faults << refusal(BankFault::PaidInPart, QStringLiteral("La scadenza risulta già pagata in parte%1: la ricevuta "
                                                                "chiederebbe alla banca l'intero importo.")
                                                     .arg(howMuch));
    // The amount judged is the one the batch carries: lire that round to no
    // cent of a euro batch ask the bank for nothing.
    faults << debtorFaults(facts.debtorName, facts.debtorAbi, facts.debtorCab,
                           ReceiptUnits(facts.currency, batchLetter, facts.amount));
    // Every refusal gets the due date's trimmed key, including the debtor ones, which are built
    // without one.
    for (BankRefusal &f : faults)
        f.dueDateKey = facts.key.trimmed();
    return faults;
}

BankRefusal ReceiptRefusal(const ReceiptFacts &facts, const QString &batchLetter)
{
    const QList<BankRefusal> faults = ReceiptFaults(facts, batchLetter);
    // A default BankRefusal has fault None, so refused() is false when nothing stops the receipt.
    return faults.isEmpty() ? BankRefusal() : faults.first();
}

bool IsBankCode(const QString &code)
{
    // Emptiness is checked here first, whatever HasOnlyDigits says of an empty text.
    return !code.isEmpty() && HasOnlyDigits(code);
}

BankRefusal DebtorRefusal(const QString &name, const QString &abi, const QString &cab, qint64 units)
{
    const QList<BankRefusal> faults = debtorFaults(name, abi, cab, units);
    return faults.isEmpty() ? BankRefusal() : faults.first();
}

QString BatchRefusalText(const QString &code, const QString &dueDate, const QString &reason)
{
    return QStringLiteral("La scadenza %1 non può essere chiesta alla banca con la distinta %2.\n%3\n"
                          "Escluderla dalla distinta, o correggerla, e riprovare.")
        .arg(dueDate.trimmed(), code.trimmed(), reason);
}

bool IsPaidAtAll(const QString &state, double paid)
{
    const QString s = state.trimmed();
    // Either state letter counts, and so does any payment sum more than half a cent from zero,
    // negative sums included.
    return s == QLatin1String("T") || s == QLatin1String("P") || compareAmounts(paid, 0) != 0;
}

RibaStanding RibaStandingOf(const QString &channel, const QString &tipoScad, bool paid,
                            const std::function<bool(const QString &)> &isBatchCode)
{
    const QString c = channel.trimmed();
    // An empty channel is never a receipt, whatever the type or payment.
    if (c.isEmpty())
        return RibaStanding::NotRiba;
    const auto waiting = [paid] { return paid ? RibaStanding::PaidBeforeBatch : RibaStanding::Waiting; };
    // Money to pay (a credit note) is no receipt to collect, whatever mark
    // its payment term gave it: no batch takes it, and its payments are
    // booked as money paid back.
    const bool passive = tipoScad.trimmed().compare(QLatin1String("P"), Qt::CaseInsensitive) == 0;
    // "RI. BA." or "S", in any case, is the waiting mark: on a passive due date it gives NotRiba,
    // otherwise Waiting, or PaidBeforeBatch when paid.
    if (c.compare(RibaWaitingChannel, Qt::CaseInsensitive) == 0 || c.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        return passive ? RibaStanding::NotRiba : waiting();
    // Any other channel is InBatch only when a callback is given and it accepts the channel;
    // without a callback such a channel is NotRiba. The paid flag plays no part here.
    return isBatchCode && isBatchCode(c) ? RibaStanding::InBatch : RibaStanding::NotRiba;
}

} // namespace core
