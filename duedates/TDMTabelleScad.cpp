/*
 * Keeps the due-date register (SCADENZE.DB), its payments (PAGRISC.DB), the bank-receipt batches
 * (RIBAT.DB) and the creditor parameters. Each public change runs in one engine::Transaction that
 * is committed only at its end. Refusal builders return an Italian message, or an empty string
 * when the change is allowed, and refuseWhen throws a non-empty one before anything is committed.
 * Every written or changed payment goes through followUp, which rewrites the due date's STATOPAG
 * from the summed payments and prepares a withholding due date. A batch whose bank file is
 * recorded (DATAFLUSSO, IMPFLUSSO) is guarded by touchWrittenBatches, and a batch with a
 * registration number (NREG) refuses changes to what the bank reads.
 */
#include "duedates/TDMTabelleScad.h"

#include "core/CompanyData.h"
#include "platform/DecimalRounding.h"

#include "core/Rounding.h"
#include "core/Util.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TableStore.h"
#include "platform/Clock.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace duedates {

namespace {

using engine::EngineError;

QString fieldText(const Row &row, const char *field)
{
    return row.value(QString::fromLatin1(field)).toString();
}

double number(const Row &row, const char *field)
{
    return row.value(QString::fromLatin1(field)).toDouble();
}

// Two amounts equal to the cent (the sums of payments are sums of doubles).
int compareAmounts(double a, double b)
{
    // Example: paid 99.999 against 100 gives d = -0.001, under half a cent, so 0 (equal); paid
    // 99.99 gives -0.01, so -1.
    const double d = a - b;
    if (std::fabs(d) < 0.005)
        return 0;
    return d < 0 ? -1 : 1;
}

// Refuses a change that the one check on registered batches refuses.
void refuseWhen(const QString &refusal)
{
    // An empty refusal lets the change go on; any other text aborts it as a Constraint error
    // carrying that message.
    if (!refusal.isEmpty())
        throw EngineError(refusal, EngineError::Kind::Constraint);
}

// What the bank file, the batch printout and the accounting program's
// registration of the batch read of each receipt, besides its amount and
// currency (judged as the batch carries them, below) and its batch code: the
// due date, the debtor (code, name and bank), the descriptions of record 50
// and of the printout, the invoice number of the journal's line, and the type
// that makes it money to collect. On a registered batch none of them changes.
const char *const ReceiptFieldsRead[] = {"DATA",  "RIFSOGG", "CLIENTE", "BANCACLI",
                                         "DESC1", "DESC2",   "CODDOC",  "TIPOSCAD"};
// What they read of the batch row: the presentation date (the file's header
// and trailer, the printout), the account it is presented on (the creditor's
// bank of the file, the printout's heading) and its currency.
const char *const BatchFieldsRead[] = {"DATAPRES", "CCINTERESS", "VALUTAEI"};

// Whether `after` holds a value of `field` other than the stored one, as the
// table would store it (a date as a date, a text without its outer blanks; a
// currency letter in either case, as the bank file writes it upper case).
bool storedValueChanges(const TableRows &table, const Row &before, const Row &after, const char *field)
{
    // A field absent from `after` is not being changed. The new value goes through
    // table.normalized and both sides are trimmed, so a date given as text or a value with
    // trailing blanks does not count as a change. For VALUTA and VALUTAEI, "e" against "E" is no
    // change either.
    const QString name = QString::fromLatin1(field);
    if (!after.contains(name))
        return false;
    QString typed = table.normalized(name, after.value(name)).toString().trimmed();
    QString stored = before.value(name).toString().trimmed();
    if (name == QLatin1String("VALUTA") || name == QLatin1String("VALUTAEI")) {
        typed = typed.toUpper();
        stored = stored.toUpper();
    }
    return typed != stored;
}

// A null or invalid date gives empty text, not an ill-formed one.
QString dateText(const QVariant &date)
{
    const QDate d = date.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace

// Callers pass 0 decimals for lire amounts and 2 otherwise.
QString FormatAmount(double amount, int decimals)
{
    return platform::DecimalText(core::italianLocale(), amount, decimals);
}

// --- What may go to the bank ----------------------------------------------------------

void IncludeAllSkipped::count(BankFault fault)
{
    // Each refusal fault raises its own counter. None and Passive add nothing.
    switch (fault) {
    case BankFault::Paid: ++paid; break;
    case BankFault::PaidInPart: ++partlyPaid; break;
    case BankFault::Merged: ++merged; break;
    case BankFault::NoName: ++unnamed; break;
    case BankFault::NoBank: ++noBank; break;
    case BankFault::NotPositive: ++notPositive; break;
    case BankFault::None:
    case BankFault::Passive: break;
    }
}

// The working year is kept as a function and is asked again each time a new due-date key is made.
TDMTabelleScad::TDMTabelleScad(engine::Database &db, std::function<QString()> workingYear)
    : m_db(db), m_workingYear(std::move(workingYear)), m_scadenze(db, QStringLiteral("SCADENZE.DB")),
      m_pagrisc(db, QStringLiteral("PAGRISC.DB")), m_ribat(db, QStringLiteral("RIBAT.DB")),
      m_parametri(db, QStringLiteral("Parametri.db"))
{
}

// --- Keys -------------------------------------------------------------------------

int TDMTabelleScad::LastDueDateProgr(const QString &year) const
{
    // Due-date keys read "<PROGR>-<year>", so for year Y the pattern is "%-Y". With no due date of
    // that year, MAX gives NULL, read as 0, and the first key becomes 1-Y. lround copes with a
    // PROGR stored as a floating number.
    const QVariant max = m_db.scalar(QStringLiteral("SELECT MAX(PROGR) FROM %1 WHERE CHIAVE LIKE ?")
                                         .arg(m_scadenze.sqlName()),
                                     {QVariant(QStringLiteral("%-") + year)});
    return max.isNull() ? 0 : int(std::lround(max.toDouble()));
}

QString TDMTabelleScad::NewRibaBatchCode() const
{
    return takeBatchCode();
}

// Candidate codes are today in ISO form, a slash and 1 to 8, and the first one not in RIBAT is
// returned. With "<day>/1" and "<day>/2" taken, the result is "<day>/3". When all eight are taken
// the code is empty, which InsertBatch refuses.
QString TDMTabelleScad::takeBatchCode() const
{
    const QString day = platform::clock().today().toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 1; i <= 8; ++i) {
        const QString candidate = day + QLatin1Char('/') + QString::number(i);
        if (!m_ribat.first(QStringLiteral("CODICEUNIC = ?"), m_ribat.keyParams(QStringLiteral("CODICEUNIC"), candidate)))
            return candidate;
    }
    return {};
}

// Payment keys read "<due-date key>/<NRIGA>", and the next row is this maximum plus one; a due
// date with no payments gives 0. With rows 1 and 3, the next is 4.
int TDMTabelleScad::LastPaymentRow(const QString &dueDateKey) const
{
    const QVariant max = m_db.scalar(QStringLiteral("SELECT MAX(NRIGA) FROM %1 WHERE RIFSCADENZ = ?")
                                         .arg(m_pagrisc.sqlName()),
                                     m_pagrisc.keyParams(QStringLiteral("RIFSCADENZ"), dueDateKey));
    return max.isNull() ? 0 : int(std::lround(max.toDouble()));
}

// --- Reading ------------------------------------------------------------------------

std::optional<Row> TDMTabelleScad::DueDate(const QString &key) const
{
    return m_scadenze.first(QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), key));
}

std::optional<Row> TDMTabelleScad::Payment(const QString &key) const
{
    return m_pagrisc.first(QStringLiteral("CHIAVE = ?"), m_pagrisc.keyParams(QStringLiteral("CHIAVE"), key));
}

std::optional<Row> TDMTabelleScad::Batch(const QString &code) const
{
    return m_ribat.first(QStringLiteral("CODICEUNIC = ?"), m_ribat.keyParams(QStringLiteral("CODICEUNIC"), code));
}

QList<Row> TDMTabelleScad::Payments(const QString &dueDateKey) const
{
    return m_pagrisc.select(QStringLiteral("RIFSCADENZ = ?"),
                            m_pagrisc.keyParams(QStringLiteral("RIFSCADENZ"), dueDateKey), QStringLiteral("NRIGA"));
}

// A blank code gives nothing without a query, so due dates with no channel never count as a batch.
// Due dates merged into another (CHIAVEACC set) stay out. The order by date, debtor and then rowid
// is the bank file's order, and it is repeatable.
QList<Row> TDMTabelleScad::BatchDueDates(const QString &code) const
{
    if (code.trimmed().isEmpty())
        return {};
    return m_scadenze.select(QStringLiteral("PAGCONRIBA = ? AND (CHIAVEACC IS NULL OR TRIM(CHIAVEACC) = '')"),
                             m_scadenze.keyParams(QStringLiteral("PAGCONRIBA"), code),
                             QStringLiteral("DATA, RIFSOGG, rowid"));
}

core::RibaStanding TDMTabelleScad::Standing(const Row &dueDate) const
{
    // A row without a key counts as nothing paid. Whether the channel names an existing batch is
    // asked through the lambda, only when RibaStandingOf needs it.
    const QString key = fieldText(dueDate, "CHIAVE");
    const bool paid =
        core::IsPaidAtAll(fieldText(dueDate, "STATOPAG"), key.isEmpty() ? 0.0 : PaidAmount(key));
    return core::RibaStandingOf(fieldText(dueDate, "PAGCONRIBA"), fieldText(dueDate, "TIPOSCAD"), paid,
                                [this](const QString &code) { return Batch(code).has_value(); });
}

bool TDMTabelleScad::IsInBatch(const Row &dueDate) const
{
    return Standing(dueDate) == core::RibaStanding::InBatch;
}

// Any sum at least half a cent away from zero, of either sign, counts as paid.
bool TDMTabelleScad::HasPaid(double paid)
{
    return compareAmounts(paid, 0) != 0;
}

// SUM over no payments is NULL, which reads as 0.
double TDMTabelleScad::PaidAmount(const QString &dueDateKey) const
{
    return m_db
        .scalar(QStringLiteral("SELECT SUM(IMPORTO) FROM %1 WHERE RIFSCADENZ = ?").arg(m_pagrisc.sqlName()),
                m_pagrisc.keyParams(QStringLiteral("RIFSCADENZ"), dueDateKey))
        .toDouble();
}

// Works on the payments already stored, including one just written. Example: IMPORTO 1000, IMP_RIT
// 200 and a first payment of 500 give paid 500, below 1000, so "P" with w = 500/1000*200 = 100. A
// second payment of 500 gives paid 1000, so "T" with w = 200 minus what the payments already
// withheld. An active ("A") due date never withholds. A missing due date gives the default
// PaymentState.
PaymentState TDMTabelleScad::ComputePaymentState(const QString &dueDateKey, double amount) const
{
    PaymentState result;
    const std::optional<Row> due = DueDate(dueDateKey);
    if (!due)
        return result;
    result.tipoDoc = fieldText(*due, "TIPODOC");
    const double importo = number(*due, "IMPORTO");
    const double impRit = number(*due, "IMP_RIT");
    const QVariantList key = m_pagrisc.keyParams(QStringLiteral("RIFSCADENZ"), dueDateKey);
    const double paid = m_db
                            .scalar(QStringLiteral("SELECT SUM(IMPORTO) FROM %1 WHERE RIFSCADENZ = ?")
                                        .arg(m_pagrisc.sqlName()),
                                    key)
                            .toDouble();
    const double withheld = m_db
                                .scalar(QStringLiteral("SELECT SUM(IMP_RIT) FROM %1 WHERE RIFSCADENZ = ?")
                                            .arg(m_pagrisc.sqlName()),
                                        key)
                                .toDouble();
    double w = 0;
    if (compareAmounts(paid, 0) == 0) {
        result.state = QStringLiteral("N");
    } else if (compareAmounts(paid, importo) < 0) {
        result.state = QStringLiteral("P");
        w = importo != 0 ? amount / importo * impRit : 0;
    } else {
        result.state = QStringLiteral("T");
        w = impRit - withheld;
    }
    result.withholding = core::RoundPrice(2, QStringLiteral("V"), 0, w);
    if (fieldText(*due, "TIPOSCAD") == QLatin1String("A"))
        result.withholding = 0;
    return result;
}

// The 16th of the month after payment. addMonths clamps a 31st to the next month's last day, but
// only the month and year are kept.
QDate TDMTabelleScad::WithholdingDate(const QDate &paid)
{
    const QDate next = paid.addMonths(1);
    return QDate(next.year(), next.month(), 16);
}

// --- Due dates ----------------------------------------------------------------------

QString TDMTabelleScad::insertDueDateRow(Row &row)
{
    // Without a key, the row gets PROGR = last of the working year + 1, the key "<PROGR>-<year>"
    // and today as DATACREAZI. With the last one 41 in year Y, it becomes 42 and "42-Y". A row
    // that already has a key keeps it and its own PROGR.
    if (fieldText(row, "CHIAVE").trimmed().isEmpty()) {
        const QString year = workingYear();
        const int progr = LastDueDateProgr(year) + 1;
        row.insert(QStringLiteral("DATACREAZI"), platform::clock().today());
        row.insert(QStringLiteral("PROGR"), progr);
        row.insert(QStringLiteral("CHIAVE"), QString(QString::number(progr) + QLatin1Char('-') + year));
    }
    m_scadenze.insert(row);
    return fieldText(row, "CHIAVE");
}

// Only a change of STATOPAG is judged; a new row counts as "N" before. Going to "T" is never
// refused here. Going to "N" is refused while a payment is booked or has a withholding due date
// born of it. Going to "P" needs payments that are not zero and are below the amount.
QString TDMTabelleScad::PaidStateRefusal(const std::optional<Row> &before, const Row &after) const
{
    const QString name = QStringLiteral("STATOPAG");
    if (!after.contains(name))
        return {};
    const QString wanted = fieldText(after, "STATOPAG").trimmed();
    const QString was = before ? fieldText(*before, "STATOPAG").trimmed() : QStringLiteral("N");
    if (wanted == was)
        return {};
    const QString key = before ? fieldText(*before, "CHIAVE").trimmed() : QString();
    const QString who = key.isEmpty() ? QStringLiteral("La nuova scadenza") : QStringLiteral("La scadenza ") + key;
    if (wanted == QLatin1String("N")) {
        // Set back to not paid: its payments go, unless the accounts booked
        // one or a withholding due date was made from one.
        for (const Row &p : Payments(key)) {
            const QString paymentKey = fieldText(p, "CHIAVE").trimmed();
            const Booking booking = BookingOf(p);
            if (booking.booked())
                return QStringLiteral("%1 ha il pagamento %2 registrato in contabilità (%3): non può tornare non "
                                      "pagata. Per cambiarla, cancellare prima la registrazione in contabilità.")
                    .arg(who, paymentKey, RegistrationText(booking));
            if (std::optional<Row> linked = m_scadenze.first(
                    QStringLiteral("CHIAVEPAG = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVEPAG"), paymentKey)))
                return QStringLiteral("%1 ha il pagamento %2 da cui è nata la scadenza %3 della ritenuta: non può "
                                      "tornare non pagata. Per cambiarla, cancellare prima la scadenza %3.")
                    .arg(who, paymentKey, fieldText(*linked, "CHIAVE").trimmed());
        }
        return {};
    }
    if (wanted != QLatin1String("P"))
        return {};
    // Partly paid is what its payments say, not a mark of its own.
    const double amount = after.contains(QStringLiteral("IMPORTO")) ? number(after, "IMPORTO")
                                                                     : (before ? number(*before, "IMPORTO") : 0.0);
    const double paid = key.isEmpty() ? 0.0 : PaidAmount(key);
    if (!HasPaid(paid))
        return QStringLiteral("%1 non ha pagamenti: è parzialmente pagata solo con un pagamento minore del suo "
                              "importo. Registrare il pagamento in \"Dettaglio pagamenti e Ricevute bancarie\".")
            .arg(who);
    // Example: IMPORTO 100 with payments of 100 is refused; with payments of 60 it is allowed. A
    // lire due date shows the sum without decimals.
    if (compareAmounts(paid, amount) >= 0)
        return QStringLiteral("%1 ha pagamenti per %2, tutto il suo importo: è parzialmente pagata solo con pagamenti "
                              "minori del suo importo. Cambiare i pagamenti in \"Dettaglio pagamenti e Ricevute "
                              "bancarie\", o l'importo.")
            .arg(who, FormatAmount(paid, IsLireLetter(fieldText(before ? *before : after, "VALUTA")) ? 0 : 2));
    return {};
}

QString TDMTabelleScad::InsertDueDate(Row row, PaymentResult *paid)
{
    engine::Transaction tx(m_db);
    refuseWhen(DueDateChangeRefusal(std::nullopt, row));
    refuseWhen(PaidStateRefusal(std::nullopt, row));
    const QString key = insertDueDateRow(row);
    if (fieldText(row, "STATOPAG") == QLatin1String("T")) {
        // Entered as totally paid: one payment of the whole amount.
        const bool active = fieldText(row, "TIPOSCAD") == QLatin1String("A");
        Row payment;
        payment.insert(QStringLiteral("PRP"), active ? QStringLiteral("R") : QStringLiteral("P"));
        payment.insert(QStringLiteral("DESCROP"), active ? QStringLiteral("RISCOSSIONE") : QStringLiteral("PAGAMENTO"));
        payment.insert(QStringLiteral("DATAPAGRIS"), row.value(QStringLiteral("DATA")));
        payment.insert(QStringLiteral("IMPORTO"), row.value(QStringLiteral("IMPORTO")));
        payment.insert(QStringLiteral("NRIGA"), 1);
        payment.insert(QStringLiteral("RIFSCADENZ"), key);
        payment.insert(QStringLiteral("VALUTA"), row.value(QStringLiteral("VALUTA")));
        payment.insert(QStringLiteral("CHIAVE"), QString(key + QStringLiteral("/1")));
        m_pagrisc.insert(payment);
        const PaymentResult result = followUp(payment);
        if (paid)
            *paid = result;
    }
    tx.commit();
    return key;
}

void TDMTabelleScad::UpdateDueDate(const QString &key, Row row, PaymentResult *paid, bool rewriteAccepted)
{
    // The key, its PROGR and its creation date never change here, whatever the caller passes.
    row.remove(QStringLiteral("CHIAVE"));
    row.remove(QStringLiteral("PROGR"));
    row.remove(QStringLiteral("DATACREAZI"));
    engine::Transaction tx(m_db);
    const std::optional<Row> before = DueDate(key);
    // Refusals apply only to a stored due date; a missing one reaches the update, which changes 0
    // rows and throws NotFound. touchWrittenBatches comes last, because it may clear a batch's
    // file record and must not run for a change that is then refused.
    if (before) {
        refuseWhen(DueDateChangeRefusal(before, row));
        refuseWhen(MergedTypeRefusal(MergedInto(key), before, row));
        refuseWhen(BookedDueDateRefusal(*before, row));
        refuseWhen(PaidStateRefusal(before, row));
        refuseWhen(InstalmentAmountRefusal(before, row));
        touchWrittenBatches(WrittenBatchesChanged(before, row), rewriteAccepted);
    }
    if (m_scadenze.update(row, QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), key)) == 0)
        throw EngineError(QStringLiteral("La scadenza %1 non esiste più.").arg(key), EngineError::Kind::NotFound);
    const QString wanted = fieldText(row, "STATOPAG").trimmed();
    const QString was = before ? fieldText(*before, "STATOPAG").trimmed() : QString();
    // Set as totally paid: the payment of what is left, as "Imposta come
    // pagata" records it, so that the books have a receipt to book.
    if (before && wanted == QLatin1String("T") && was != QLatin1String("T"))
        if (std::optional<PaymentResult> result = payRemainder(key); result && paid)
            *paid = *result;
    // Set back to not paid: the payments that made it paid go with the state.
    if (before && row.contains(QStringLiteral("STATOPAG")) && wanted == QLatin1String("N") && was != QLatin1String("N"))
        m_pagrisc.remove(QStringLiteral("RIFSCADENZ = ?"), m_pagrisc.keyParams(QStringLiteral("RIFSCADENZ"), key));
    // The state follows the payments and the amount, whichever was changed.
    const bool stateSet = row.contains(QStringLiteral("STATOPAG")) && wanted != was;
    const bool amountSet = row.contains(QStringLiteral("IMPORTO"))
                           && compareAmounts(number(row, "IMPORTO"), before ? number(*before, "IMPORTO") : 0.0) != 0;
    // writeState reads the payments as they now stand. "T" follows the remainder payment. "N"
    // follows the deleted payments. "P" was allowed only under the amount. With 100 paid, raising
    // the amount from 100 to 150 turns "T" into "P".
    if (before && (stateSet || amountSet))
        writeState(key);
    tx.commit();
}

QStringList TDMTabelleScad::DeletedWith(const QString &key) const
{
    // A due date of a document (NUMERO not 0) takes every due date of that document with it, in
    // key order. One without NUMERO, or one not found, goes alone.
    const std::optional<Row> due = DueDate(key);
    const double numero = due ? number(*due, "NUMERO") : 0.0;
    if (numero == 0)
        return {key};
    QStringList keys;
    for (const Row &r : m_scadenze.select(QStringLiteral("NUMERO = ?"), {numero}))
        keys << fieldText(r, "CHIAVE");
    if (!keys.contains(key))
        keys << key;
    keys.sort();
    return keys;
}

bool TDMTabelleScad::DeleteDueDate(const QString &key, bool rewriteAccepted)
{
    // Returns false, and writes nothing, when any due date to delete has payments. A due date in a
    // registered batch aborts the whole delete. Due dates that were merged into a deleted one get
    // CHIAVEACC cleared, so they stand on their own again.
    engine::Transaction tx(m_db);
    const QStringList keys = DeletedWith(key);
    QStringList batches;
    for (const QString &k : keys) {
        if (!Payments(k).isEmpty())
            return false;
        if (const std::optional<Row> due = DueDate(k)) {
            refuseWhen(RegisteredBatchRefusal(fieldText(*due, "PAGCONRIBA")));
            batches << fieldText(*due, "PAGCONRIBA").trimmed();
        }
    }
    touchWrittenBatches(batches, rewriteAccepted);
    for (const QString &k : keys) {
        m_scadenze.remove(QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), k));
        Row unmerge;
        unmerge.insert(QStringLiteral("CHIAVEACC"), QVariant());
        m_scadenze.update(unmerge, QStringLiteral("CHIAVEACC = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVEACC"), k));
    }
    tx.commit();
    return true;
}

QString TDMTabelleScad::MergeRefusal(const QStringList &keys) const
{
    // Keys not found are ignored. The checks run in order, and the first that fails gives the
    // message. Subject and currency are compared with the first row found, and currency only as
    // lire or not.
    QList<Row> rows;
    for (const QString &k : keys)
        if (std::optional<Row> r = DueDate(k))
            rows << *r;
    if (rows.isEmpty())
        return QStringLiteral("Nessuna scadenza selezionata.");
    for (const Row &r : rows)
        if (!fieldText(r, "CHIAVEACC").isEmpty())
            return QStringLiteral("Tra i selezionati sono presenti scadenze già accorpate.");
    for (const Row &r : rows)
        if (fieldText(r, "RIFSOGG") != fieldText(rows.first(), "RIFSOGG"))
            return QStringLiteral("Tra i selezionati sono presenti scadenze con soggetti diversi.");
    for (const Row &r : rows)
        if (!Payments(fieldText(r, "CHIAVE")).isEmpty())
            return QStringLiteral("Tra i selezionati sono presenti scadenze con pagamenti.");
    // A due date already in a batch would be asked of the bank twice: once
    // alone and once inside the merged one.
    for (const Row &r : rows)
        if (IsInBatch(r))
            return QStringLiteral("Tra i selezionati sono presenti scadenze incluse nella distinta Ri.Ba. «%1»: "
                                  "escluderle dalla distinta prima di accorparle.")
                .arg(fieldText(r, "PAGCONRIBA").trimmed());
    // Lire and euro are not summed together.
    for (const Row &r : rows)
        if (IsLireLetter(fieldText(r, "VALUTA")) != IsLireLetter(fieldText(rows.first(), "VALUTA")))
            return QStringLiteral("Tra i selezionati sono presenti scadenze in valute diverse.");
    return {};
}

QString TDMTabelleScad::MergedDocumentType(const QStringList &keys) const
{
    // Types are trimmed. One distinct type gives that type; none or several give an empty text.
    QSet<QString> types;
    for (const QString &k : keys)
        if (const std::optional<Row> r = DueDate(k))
            types.insert(fieldText(*r, "TIPODOC").trimmed());
    return types.size() == 1 ? *types.cbegin() : QString();
}

QStringList TDMTabelleScad::MergedInto(const QString &key) const
{
    QStringList keys;
    for (const Row &r : m_scadenze.select(QStringLiteral("CHIAVEACC = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVEACC"), key)))
        keys << fieldText(r, "CHIAVE");
    return keys;
}

QString TDMTabelleScad::MergedTypeRefusal(const QStringList &keys, const std::optional<Row> &before, const Row &after) const
{
    // Judged only for a due date that merges others and is given a TIPODOC different from its
    // stored one. The type must equal the merged due dates' shared type. When they differ, that
    // shared type is empty, so only an empty type passes.
    if (keys.isEmpty() || !after.contains(QStringLiteral("TIPODOC")))
        return {};
    const QString type = fieldText(after, "TIPODOC").trimmed();
    if (before && type == fieldText(*before, "TIPODOC").trimmed())
        return {};
    const QString shared = MergedDocumentType(keys);
    if (type == shared)
        return {};
    if (shared.isEmpty())
        return QStringLiteral("Le scadenze accorpate sono di documenti di tipi diversi: la scadenza che le accorpa "
                              "resta senza tipo documento.");
    return QStringLiteral("Le scadenze accorpate sono di documenti di tipo «%1»: la scadenza che le accorpa "
                          "resta di quel tipo documento.")
        .arg(shared);
}

Row TDMTabelleScad::MergePresets(const QStringList &keys) const
{
    QList<Row> rows;
    for (const QString &k : keys)
        if (std::optional<Row> r = DueDate(k))
            rows << *r;
    // stable_sort keeps the keys' order among due dates of the same date, so "earliest" is the
    // first of them.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.value(QStringLiteral("DATA")).toDate() < b.value(QStringLiteral("DATA")).toDate();
    });
    Row presets;
    if (rows.isEmpty())
        return presets;
    const Row &earliest = rows.first();
    presets.insert(QStringLiteral("DATA"), platform::clock().today());
    for (const char *f : {"RIFSOGG", "CLIENTE", "BANCACLI", "DESC2", "RATA", "VALUTA", "MODOPAG", "PAGCONRIBA"})
        presets.insert(QString::fromLatin1(f), earliest.value(QString::fromLatin1(f)));
    presets.insert(QStringLiteral("STATOPAG"), QStringLiteral("N"));
    QStringList docs;
    double sum = 0;
    // Active due dates add and passive ones subtract. A 300 and P 100 give 200, so "A" 200; A 100
    // and P 300 give -200, so "P" 200; a zero sum gives "A" 0. DESC1 lists the trimmed document
    // numbers, for example "Doc. 12,15".
    for (const Row &r : rows) {
        docs << fieldText(r, "CODDOC").trimmed();
        sum += fieldText(r, "TIPOSCAD") == QLatin1String("A") ? number(r, "IMPORTO") : -number(r, "IMPORTO");
    }
    presets.insert(QStringLiteral("DESC1"), QString(QStringLiteral("Doc. ") + docs.join(QLatin1Char(','))));
    // The document type and number its due dates share: the payment import
    // books a due date by its document's type.
    for (const char *f : {"TIPODOC", "CODDOC"}) {
        const QString shared = fieldText(earliest, f);
        if (std::all_of(rows.begin(), rows.end(), [&](const Row &r) { return fieldText(r, f) == shared; })
            && !shared.trimmed().isEmpty())
            presets.insert(QString::fromLatin1(f), shared);
    }
    presets.insert(QStringLiteral("TIPOSCAD"), sum < 0 ? QStringLiteral("P") : QStringLiteral("A"));
    presets.insert(QStringLiteral("IMPORTO"), std::fabs(sum));
    return presets;
}

QString TDMTabelleScad::MergeDueDates(Row merged, const QStringList &keys)
{
    engine::Transaction tx(m_db);
    // The merge refusal is thrown as a plain EngineError. Changes to a single due date use
    // Constraint instead.
    const QString refusal = MergeRefusal(keys);
    if (!refusal.isEmpty())
        throw EngineError(refusal);
    // The key is removed so that a new one is always made.
    merged.remove(QStringLiteral("CHIAVE"));
    refuseWhen(DueDateChangeRefusal(std::nullopt, merged));
    refuseWhen(MergedTypeRefusal(keys, std::nullopt, merged));
    const QString key = insertDueDateRow(merged);
    // Setting CHIAVEACC to the new key makes each merged due date count as merged for
    // BatchDueDates and MergeRefusal.
    Row link;
    link.insert(QStringLiteral("CHIAVEACC"), key);
    for (const QString &k : keys)
        m_scadenze.update(link, QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), k));
    tx.commit();
    return key;
}

// --- Payments -----------------------------------------------------------------------

TDMTabelleScad::Booking TDMTabelleScad::BookingOf(const Row &row)
{
    // An NREG of 0 or less, or none, means not booked. Only a booked row gets its year from
    // ANNOREG.
    Booking b;
    const qint64 number = row.value(QStringLiteral("NREG")).toLongLong();
    if (number <= 0)
        return b;
    b.number = number;
    b.year = row.value(QStringLiteral("ANNOREG")).toInt();
    return b;
}

QString TDMTabelleScad::RegistrationText(const Booking &booking)
{
    // The year is appended only when it is above 0, for example "registrazione n. 15" or
    // "registrazione n. 15 del Y".
    QString text = QStringLiteral("registrazione n. %1").arg(booking.number);
    if (booking.year > 0)
        text += QStringLiteral(" del %1").arg(booking.year);
    return text;
}

QString TDMTabelleScad::BookedPaymentRefusal(const QString &paymentKey) const
{
    // A payment that is not found counts as not booked, so nothing is refused.
    const std::optional<Row> payment = Payment(paymentKey);
    const Booking booking = payment ? BookingOf(*payment) : Booking();
    if (!booking.booked())
        return {};
    return QStringLiteral("Il pagamento %1 è registrato in contabilità (%2): non può essere cambiato né cancellato. "
                          "Per cambiarlo, cancellare prima la registrazione in contabilità.")
        .arg(paymentKey.trimmed(), RegistrationText(booking));
}

QString TDMTabelleScad::BookedDueDateRefusal(const Row &before, const Row &after) const
{
    // Only the date, subject, document, document type and kind are locked by a booked payment. The
    // amount, the descriptions and the bank stay free here. The first booked payment found is
    // named.
    bool changes = false;
    for (const char *field : {"DATA", "RIFSOGG", "CODDOC", "TIPODOC", "TIPOSCAD"})
        changes = changes || storedValueChanges(m_scadenze, before, after, field);
    if (!changes)
        return {};
    for (const Row &p : Payments(fieldText(before, "CHIAVE"))) {
        const Booking booking = BookingOf(p);
        if (booking.booked())
            return QStringLiteral("La scadenza %1 ha il pagamento %2 registrato in contabilità (%3): la data, il "
                                  "cliente o fornitore, il documento e il tipo della scadenza non possono più "
                                  "cambiare. Per cambiarli, cancellare prima la registrazione in contabilità.")
                .arg(fieldText(before, "CHIAVE").trimmed(), fieldText(p, "CHIAVE").trimmed(),
                     RegistrationText(booking));
    }
    return {};
}

void TDMTabelleScad::writeState(const QString &dueDateKey)
{
    Row state;
    // The amount passed is 0 because only the state is used; the withholding is discarded.
    state.insert(QStringLiteral("STATOPAG"), ComputePaymentState(dueDateKey, 0).state);
    m_scadenze.update(state, QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), dueDateKey));
}

PaymentResult TDMTabelleScad::followUp(const Row &payment)
{
    // The due date's STATOPAG is always rewritten. The payment's IMP_RIT is written only when the
    // withholding is not zero. The withholding due date is built but not inserted: it is passive,
    // in euro, on no channel ("N"), due on WithholdingDate, and linked back by CHIAVEPAG.
    // DeletePayment and PaidStateRefusal rely on that link.
    PaymentResult result;
    result.key = fieldText(payment, "CHIAVE");
    const QString dueKey = fieldText(payment, "RIFSCADENZ");
    const PaymentState state = ComputePaymentState(dueKey, number(payment, "IMPORTO"));
    result.state = state.state;
    result.withholding = state.withholding;
    Row s;
    s.insert(QStringLiteral("STATOPAG"), state.state);
    m_scadenze.update(s, QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), dueKey));
    if (state.withholding != 0) {
        Row w;
        w.insert(QStringLiteral("IMP_RIT"), state.withholding);
        m_pagrisc.update(w, QStringLiteral("CHIAVE = ?"), m_pagrisc.keyParams(QStringLiteral("CHIAVE"), result.key));
        Row tax;
        tax.insert(QStringLiteral("DATA"), WithholdingDate(payment.value(QStringLiteral("DATAPAGRIS")).toDate()));
        tax.insert(QStringLiteral("DESC1"), QStringLiteral("Ritenuta di acconto"));
        tax.insert(QStringLiteral("RATA"), QStringLiteral("1"));
        tax.insert(QStringLiteral("VALUTA"), QStringLiteral("E"));
        tax.insert(QStringLiteral("STATOPAG"), QStringLiteral("N"));
        tax.insert(QStringLiteral("PAGCONRIBA"), QStringLiteral("N"));
        tax.insert(QStringLiteral("IMPORTO"), state.withholding);
        tax.insert(QStringLiteral("TIPOSCAD"), QStringLiteral("P"));
        tax.insert(QStringLiteral("IFRIT"), true);
        tax.insert(QStringLiteral("CHIAVEPAG"), result.key);
        tax.insert(QStringLiteral("TIPODOC"), state.tipoDoc);
        result.withholdingDueDate = tax;
    }
    return result;
}

PaymentResult TDMTabelleScad::InsertPayment(Row payment)
{
    // The row and key are always made here, whatever the caller passes. With rows 1 and 2 on due
    // date "42-Y", the payment becomes row 3 with key "42-Y/3".
    engine::Transaction tx(m_db);
    const QString dueKey = fieldText(payment, "RIFSCADENZ");
    if (!DueDate(dueKey))
        throw EngineError(QStringLiteral("La scadenza %1 non esiste più.").arg(dueKey), EngineError::Kind::NotFound);
    const int row = LastPaymentRow(dueKey) + 1;
    payment.insert(QStringLiteral("NRIGA"), row);
    payment.insert(QStringLiteral("CHIAVE"), QString(dueKey + QLatin1Char('/') + QString::number(row)));
    m_pagrisc.insert(payment);
    PaymentResult result = followUp(payment);
    tx.commit();
    return result;
}

PaymentResult TDMTabelleScad::UpdatePayment(const QString &key, Row payment)
{
    // The payment's identity, due date, row, kind and currency cannot be changed through an
    // update.
    for (const char *f : {"CHIAVE", "RIFSCADENZ", "NRIGA", "PRP", "VALUTA"})
        payment.remove(QString::fromLatin1(f));
    engine::Transaction tx(m_db);
    refuseWhen(BookedPaymentRefusal(key));
    // An update of 0 rows may only mean that nothing changed, so the payment is looked up again
    // before NotFound is thrown. followUp then reads the stored row, not the partial one passed
    // in.
    if (m_pagrisc.update(payment, QStringLiteral("CHIAVE = ?"), m_pagrisc.keyParams(QStringLiteral("CHIAVE"), key)) == 0
        && !Payment(key))
        throw EngineError(QStringLiteral("Il pagamento %1 non esiste più.").arg(key), EngineError::Kind::NotFound);
    PaymentResult result = followUp(*Payment(key));
    tx.commit();
    return result;
}

std::optional<QString> TDMTabelleScad::DeletePayment(const QString &key)
{
    engine::Transaction tx(m_db);
    // A payment with a withholding due date born of it is not deleted. The key of that due date is
    // returned instead, so the caller can name it. Nothing is returned both when the payment is
    // deleted and when it does not exist.
    if (std::optional<Row> linked = m_scadenze.first(QStringLiteral("CHIAVEPAG = ?"),
                                                     m_scadenze.keyParams(QStringLiteral("CHIAVEPAG"), key)))
        return fieldText(*linked, "CHIAVE");
    const std::optional<Row> payment = Payment(key);
    if (!payment)
        return std::nullopt;
    refuseWhen(BookedPaymentRefusal(key));
    m_pagrisc.remove(QStringLiteral("CHIAVE = ?"), m_pagrisc.keyParams(QStringLiteral("CHIAVE"), key));
    writeState(fieldText(*payment, "RIFSCADENZ"));
    tx.commit();
    return std::nullopt;
}

std::optional<Row> TDMTabelleScad::RemainderPayment(const QString &dueDateKey) const
{
    const std::optional<Row> due = DueDate(dueDateKey);
    if (!due)
        return std::nullopt;
    // Example: IMPORTO 100 with 60 paid gives a payment of 40, dated on the due date's DATA and
    // with its account and currency. A rest within half a cent of 0 gives nothing.
    const double rest = number(*due, "IMPORTO") - PaidAmount(dueDateKey);
    if (compareAmounts(rest, 0) == 0)
        return std::nullopt;
    const bool active = fieldText(*due, "TIPOSCAD") == QLatin1String("A");
    Row payment;
    payment.insert(QStringLiteral("PRP"), active ? QStringLiteral("R") : QStringLiteral("P"));
    payment.insert(QStringLiteral("DESCROP"), active ? QStringLiteral("RISCOSSIONE") : QStringLiteral("PAGAMENTO"));
    payment.insert(QStringLiteral("DATAPAGRIS"), due->value(QStringLiteral("DATA")));
    payment.insert(QStringLiteral("CCINTERESS"), due->value(QStringLiteral("CCINTERESS")));
    payment.insert(QStringLiteral("IMPORTO"), rest);
    payment.insert(QStringLiteral("RIFSCADENZ"), dueDateKey);
    payment.insert(QStringLiteral("VALUTA"), due->value(QStringLiteral("VALUTA")));
    return payment;
}

std::optional<PaymentResult> TDMTabelleScad::payRemainder(const QString &dueDateKey)
{
    std::optional<Row> payment = RemainderPayment(dueDateKey);
    if (!payment)
        return std::nullopt;
    // The remainder is numbered like any payment, "<key>/<next row>", before followUp recomputes
    // the state.
    const int row = LastPaymentRow(dueDateKey) + 1;
    payment->insert(QStringLiteral("NRIGA"), row);
    payment->insert(QStringLiteral("CHIAVE"), QString(dueDateKey + QLatin1Char('/') + QString::number(row)));
    m_pagrisc.insert(*payment);
    return followUp(*payment);
}

QList<PaymentResult> TDMTabelleScad::SetPaid(const QStringList &dueDateKeys)
{
    // All in one transaction. Due dates that are missing or already fully paid give no result, so
    // the list can be shorter than the keys.
    QList<PaymentResult> results;
    engine::Transaction tx(m_db);
    for (const QString &key : dueDateKeys)
        if (std::optional<PaymentResult> result = payRemainder(key))
            results << *result;
    tx.commit();
    return results;
}

// --- Batches ------------------------------------------------------------------------

QString TDMTabelleScad::InsertBatch(Row batch)
{
    engine::Transaction tx(m_db);
    // A code passed in must be new. Without one, the day's next code is taken. Creation and
    // presentation dates default to today, and the currency letter to "E".
    QString code = fieldText(batch, "CODICEUNIC").trimmed();
    if (code.isEmpty()) {
        code = takeBatchCode();
        if (code.isEmpty())
            throw EngineError(QStringLiteral("Sono già state create otto distinte oggi: non è possibile crearne altre."));
        batch.insert(QStringLiteral("CODICEUNIC"), code);
    } else if (Batch(code)) {
        throw EngineError(QStringLiteral("La distinta %1 esiste già.").arg(code), EngineError::Kind::Constraint);
    }
    const QDate today = platform::clock().today();
    if (!batch.value(QStringLiteral("DATACREAZ")).toDate().isValid())
        batch.insert(QStringLiteral("DATACREAZ"), today);
    if (!batch.value(QStringLiteral("DATAPRES")).toDate().isValid())
        batch.insert(QStringLiteral("DATAPRES"), today);
    if (fieldText(batch, "VALUTAEI").trimmed().isEmpty())
        batch.insert(QStringLiteral("VALUTAEI"), QStringLiteral("E"));
    m_ribat.insert(batch);
    tx.commit();
    return code;
}

void TDMTabelleScad::UpdateBatch(const QString &code, Row batch)
{
    // The batch code cannot be changed. On a registered batch only a change to the presentation
    // date, the account or the currency is refused. Other fields still update.
    batch.remove(QStringLiteral("CODICEUNIC"));
    engine::Transaction tx(m_db);
    const std::optional<Row> stored = Batch(code);
    if (!stored)
        throw EngineError(QStringLiteral("La distinta %1 non esiste più.").arg(code), EngineError::Kind::NotFound);
    for (const char *field : BatchFieldsRead)
        if (storedValueChanges(m_ribat, *stored, batch, field))
            refuseWhen(RegisteredBatchRefusal(code));
    m_ribat.update(batch, QStringLiteral("CODICEUNIC = ?"), m_ribat.keyParams(QStringLiteral("CODICEUNIC"), code));
    // The batch's due dates follow its account.
    if (batch.contains(QStringLiteral("CCINTERESS"))) {
        Row account;
        account.insert(QStringLiteral("CCINTERESS"), batch.value(QStringLiteral("CCINTERESS")));
        m_scadenze.update(account, QStringLiteral("PAGCONRIBA = ?"),
                          m_scadenze.keyParams(QStringLiteral("PAGCONRIBA"), code));
    }
    tx.commit();
}

int TDMTabelleScad::DeleteBatch(const QString &code, bool rewriteAccepted)
{
    engine::Transaction tx(m_db);
    const std::optional<Row> batch = Batch(code);
    // A missing batch gives 0 freed. Its due dates go back to waiting through ExcludeAll, which
    // also asks about a written file, before the batch row is removed.
    if (!batch)
        return 0;
    refuseWhen(RegisteredBatchRefusal(code));
    const int freed = ExcludeAll(code, rewriteAccepted);
    m_ribat.remove(QStringLiteral("CODICEUNIC = ?"), m_ribat.keyParams(QStringLiteral("CODICEUNIC"), code));
    tx.commit();
    return freed;
}

QString TDMTabelleScad::BatchCurrency(const QString &code) const
{
    // A blank code, a missing batch or an empty letter all give "E".
    const std::optional<Row> batch = code.trimmed().isEmpty() ? std::nullopt : Batch(code.trimmed());
    const QString letter = batch ? fieldText(*batch, "VALUTAEI").trimmed() : QString();
    return letter.isEmpty() ? QStringLiteral("E") : letter;
}

double TDMTabelleScad::BatchAmount(const Row &dueDate, const QString &code) const
{
    return core::ReceiptAmount(fieldText(dueDate, "VALUTA"), BatchCurrency(code), number(dueDate, "IMPORTO"));
}

QList<BankRefusal> TDMTabelleScad::RibaFaults(const Row &dueDate, const QString &code) const
{
    core::ReceiptFacts facts;
    facts.key = fieldText(dueDate, "CHIAVE").trimmed();
    facts.type = fieldText(dueDate, "TIPOSCAD");
    facts.mergedInto = fieldText(dueDate, "CHIAVEACC");
    facts.state = fieldText(dueDate, "STATOPAG");
    facts.currency = fieldText(dueDate, "VALUTA");
    facts.amount = number(dueDate, "IMPORTO");
    // A due date without a key counts as nothing paid. A debtor bank not found in Banca.DBF gives
    // empty ABI and CAB.
    facts.paid = facts.key.isEmpty() ? 0 : PaidAmount(facts.key);
    facts.debtorName = fieldText(dueDate, "CLIENTE");
    TableRows banks(m_db, QStringLiteral("Banca.DBF"));
    const Row bank = banks.first(QStringLiteral("CODBANCA = ?"),
                                 banks.keyParams(QStringLiteral("CODBANCA"), fieldText(dueDate, "BANCACLI")))
                         .value_or(Row());
    facts.debtorAbi = fieldText(bank, "ABI");
    facts.debtorCab = fieldText(bank, "CAB");
    // The batch the due date goes into, or the one it is in; outside any
    // batch its amount is judged in its own currency.
    QString batchCode = code.trimmed();
    if (batchCode.isEmpty() && IsInBatch(dueDate))
        batchCode = fieldText(dueDate, "PAGCONRIBA").trimmed();
    const QString letter = batchCode.isEmpty() ? facts.currency : BatchCurrency(batchCode);
    return core::ReceiptFaults(facts, letter);
}

BankRefusal TDMTabelleScad::RibaRefusal(const Row &dueDate, const QString &code) const
{
    const QList<BankRefusal> faults = RibaFaults(dueDate, code);
    // Only the first fault is returned; with none, an empty BankRefusal.
    return faults.isEmpty() ? BankRefusal() : faults.first();
}

qint64 TDMTabelleScad::BatchRegistration(const QString &code) const
{
    const QString c = code.trimmed();
    // A blank or waiting channel is no batch. A batch that is missing, or has an NREG of 0 or
    // less, is not registered.
    if (c.isEmpty() || c == RibaWaiting)
        return 0;
    const std::optional<Row> batch = Batch(c);
    const qint64 nreg = batch ? batch->value(QStringLiteral("NREG")).toLongLong() : 0;
    return nreg > 0 ? nreg : 0;
}

QString TDMTabelleScad::BatchRegistrationText(const QString &code) const
{
    const std::optional<Row> batch = code.trimmed().isEmpty() ? std::nullopt : Batch(code.trimmed());
    return RegistrationText(batch ? BookingOf(*batch) : Booking());
}

QString TDMTabelleScad::RegisteredBatchRefusal(const QString &code) const
{
    const QString c = code.trimmed();
    // Empty for anything not registered, so callers may pass any channel, including a blank or
    // waiting one.
    if (BatchRegistration(c) == 0)
        return {};
    return QStringLiteral("La distinta %1 è registrata in contabilità (%2): ciò che chiede alla "
                          "banca (le sue scadenze con importi, clienti, banche, date e descrizioni, la data di "
                          "presentazione e il conto) non può più cambiare, né la distinta essere cancellata.")
        .arg(c, BatchRegistrationText(c));
}

bool TDMTabelleScad::ChangesWhatTheBankReads(const Row &before, const Row &after) const
{
    for (const char *field : ReceiptFieldsRead)
        if (storedValueChanges(m_scadenze, before, after, field))
            return true;
    if (storedValueChanges(m_scadenze, before, after, "VALUTA"))
        return true;
    // The amount as the batch asks it of the bank.
    if (!after.contains(QStringLiteral("IMPORTO")))
        return false;
    // The amount is compared in the units the batch asks of the bank, in the batch's currency. A
    // change that leaves those units the same does not count.
    const QString letter = BatchCurrency(fieldText(before, "PAGCONRIBA").trimmed());
    return core::ReceiptUnits(fieldText(before, "VALUTA"), letter, number(after, "IMPORTO"))
           != core::ReceiptUnits(fieldText(before, "VALUTA"), letter, number(before, "IMPORTO"));
}

QString TDMTabelleScad::InstalmentAmountRefusal(const std::optional<Row> &before, const Row &after) const
{
    // Judged only for an instalment of a document (NUMERO not 0) given an IMPORTO at least half a
    // cent away from the stored one.
    if (!before || number(*before, "NUMERO") == 0 || !after.contains(QStringLiteral("IMPORTO"))
        || compareAmounts(number(after, "IMPORTO"), number(*before, "IMPORTO")) == 0)
        return {};
    return QStringLiteral("La scadenza %1 è una rata di un documento: il suo importo (%2) è quello del documento e non "
                          "si cambia qui. Per cambiarlo cancellare le scadenze del documento, correggerlo, ricalcolarlo "
                          "e importarle di nuovo.")
        .arg(fieldText(*before, "CHIAVE").trimmed(), FormatAmount(number(*before, "IMPORTO"), 2));
}

QString TDMTabelleScad::DueDateChangeRefusal(const std::optional<Row> &before, const Row &after) const
{
    // `left` is the batch the due date is in, and `joined` the one it will be in; a change without
    // PAGCONRIBA stays where it is. Leaving a registered batch, or changing what it reads, is
    // refused. So is joining one, and a new due date placed straight into one. Example: going from
    // registered "B1" to waiting is refused by the first check; going from waiting into registered
    // "B2" is refused by the last.
    const auto channel = [](const Row &r) { return fieldText(r, "PAGCONRIBA").trimmed(); };
    const QString left = before ? channel(*before) : QString();
    const QString joined = after.contains(QStringLiteral("PAGCONRIBA")) ? channel(after) : left;
    if (before && (joined != left || ChangesWhatTheBankReads(*before, after))) {
        const QString refused = RegisteredBatchRefusal(left);
        if (!refused.isEmpty())
            return refused;
    }
    return joined == left && before ? QString() : RegisteredBatchRefusal(joined);
}

QString TDMTabelleScad::BatchAccount(const QString &code) const
{
    // Empty when the batch is not found.
    const std::optional<Row> batch = Batch(code);
    return batch ? fieldText(*batch, "CCINTERESS") : QString();
}

bool TDMTabelleScad::IncludeInBatch(const QString &key, const QString &code, const QString &account,
                                    bool rewriteAccepted)
{
    Row values;
    values.insert(QStringLiteral("PAGCONRIBA"), code);
    values.insert(QStringLiteral("CCINTERESS"), account);
    engine::Transaction tx(m_db);
    // A missing due date returns false. The batch it leaves and the one it joins are both checked
    // for registration. It is judged in the target batch's currency, and both batches' written
    // files are asked about before the update.
    const std::optional<Row> due = DueDate(key);
    if (!due)
        return false;
    // Out of the batch it was in, into this one.
    refuseWhen(RegisteredBatchRefusal(fieldText(*due, "PAGCONRIBA")));
    refuseWhen(RegisteredBatchRefusal(code));
    const BankRefusal refused = RibaRefusal(*due, code);
    if (refused.refused())
        throw EngineError(refused.reason, EngineError::Kind::Constraint);
    touchWrittenBatches({fieldText(*due, "PAGCONRIBA").trimmed(), code.trimmed()}, rewriteAccepted);
    const bool done = m_scadenze.update(values, QStringLiteral("CHIAVE = ?"),
                                        m_scadenze.keyParams(QStringLiteral("CHIAVE"), key)) > 0;
    tx.commit();
    return done;
}

int TDMTabelleScad::IncludeAll(const QStringList &keys, const QString &code, const QString &account,
                               IncludeAllSkipped *skipped, bool rewriteAccepted)
{
    // Only active due dates that still carry the waiting mark are taken. Refused ones are counted
    // in `skipped`, which is always written, even when all counts are zero. The target batch's
    // written file is asked about once, and only when at least one due date would join it. The
    // return value counts the rows updated.
    int included = 0;
    IncludeAllSkipped left;
    engine::Transaction tx(m_db);
    refuseWhen(RegisteredBatchRefusal(code));
    bool touched = false;
    for (const QString &key : keys) {
        const std::optional<Row> due = DueDate(key);
        if (!due || fieldText(*due, "TIPOSCAD") != QLatin1String("A"))
            continue;
        // One marked as waiting but paid meanwhile is counted below as paid.
        if (!core::HasWaitingMark(Standing(*due)))
            continue;
        // A receipt waiting for a batch that may not join it is counted, so
        // that the user hears of it.
        const BankRefusal refused = RibaRefusal(*due, code);
        if (refused.refused()) {
            left.count(refused.fault);
            continue;
        }
        if (!touched) {
            touchWrittenBatches({code.trimmed()}, rewriteAccepted);
            touched = true;
        }
        Row values;
        values.insert(QStringLiteral("PAGCONRIBA"), code);
        values.insert(QStringLiteral("CCINTERESS"), account);
        included += m_scadenze.update(values, QStringLiteral("CHIAVE = ?"),
                                      m_scadenze.keyParams(QStringLiteral("CHIAVE"), key));
    }
    tx.commit();
    if (skipped)
        *skipped = left;
    return included;
}

BankRefusal TDMTabelleScad::BatchRefusal(const QString &code) const
{
    // The first due date of the batch that would be refused, with a message naming the batch; an
    // empty BankRefusal when none is.
    for (const Row &d : BatchDueDates(code)) {
        BankRefusal refused = RibaRefusal(d, code);
        if (refused.refused()) {
            refused.message = BatchRefusalText(code, refused.dueDateKey, refused.reason);
            return refused;
        }
    }
    return {};
}

QString TDMTabelleScad::EmptyBatchRefusal(const QString &code) const
{
    return BatchDueDates(code).isEmpty() ? EmptyBatchText(code) : QString();
}

QString TDMTabelleScad::EmptyBatchText(const QString &code)
{
    return QStringLiteral("La distinta %1 non contiene scadenze: non c'è nulla da chiedere alla banca e il flusso non "
                          "viene creato. Includere prima nella distinta le scadenze da presentare.")
        .arg(code.trimmed());
}

bool TDMTabelleScad::ExcludeFromBatch(const QString &key, bool rewriteAccepted)
{
    // A due date already waiting, or not found, gives false. Any other channel goes back to
    // waiting and loses its account.
    engine::Transaction tx(m_db);
    const std::optional<Row> due = DueDate(key);
    if (!due || fieldText(*due, "PAGCONRIBA") == RibaWaiting)
        return false;
    refuseWhen(RegisteredBatchRefusal(fieldText(*due, "PAGCONRIBA")));
    touchWrittenBatches({fieldText(*due, "PAGCONRIBA").trimmed()}, rewriteAccepted);
    Row values;
    values.insert(QStringLiteral("PAGCONRIBA"), RibaWaiting);
    values.insert(QStringLiteral("CCINTERESS"), QVariant());
    const bool done =
        m_scadenze.update(values, QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), key)) > 0;
    tx.commit();
    return done;
}

int TDMTabelleScad::ExcludeAll(const QString &code, bool rewriteAccepted)
{
    // A blank code frees nothing. Otherwise the batch must not be registered and its written file
    // is asked about before every due date on that channel goes back to waiting.
    if (code.trimmed().isEmpty())
        return 0;
    engine::Transaction tx(m_db);
    refuseWhen(RegisteredBatchRefusal(code));
    touchWrittenBatches({code.trimmed()}, rewriteAccepted);
    Row values;
    values.insert(QStringLiteral("PAGCONRIBA"), RibaWaiting);
    values.insert(QStringLiteral("CCINTERESS"), QVariant());
    const int freed = m_scadenze.update(values, QStringLiteral("PAGCONRIBA = ?"),
                                        m_scadenze.keyParams(QStringLiteral("PAGCONRIBA"), code));
    tx.commit();
    return freed;
}

bool TDMTabelleScad::MarkNotRiba(const QString &key, bool rewriteAccepted)
{
    // A due date not found, or whose standing carries the waiting mark, gives false. Otherwise,
    // after the registration and written-file checks, PAGCONRIBA is cleared.
    engine::Transaction tx(m_db);
    const std::optional<Row> due = DueDate(key);
    if (!due || core::HasWaitingMark(Standing(*due)))
        return false;
    refuseWhen(RegisteredBatchRefusal(fieldText(*due, "PAGCONRIBA")));
    touchWrittenBatches({fieldText(*due, "PAGCONRIBA").trimmed()}, rewriteAccepted);
    Row values;
    values.insert(QStringLiteral("PAGCONRIBA"), QVariant());
    const bool done =
        m_scadenze.update(values, QStringLiteral("CHIAVE = ?"), m_scadenze.keyParams(QStringLiteral("CHIAVE"), key)) > 0;
    tx.commit();
    return done;
}

// --- Bank files written -------------------------------------------------------------

TDMTabelleScad::BatchFile TDMTabelleScad::WrittenBatchFile(const QString &code) const
{
    // A blank or waiting channel, or a missing batch, gives a default BatchFile.
    BatchFile file;
    const QString c = code.trimmed();
    if (c.isEmpty() || c == RibaWaiting)
        return file;
    if (const std::optional<Row> batch = Batch(c)) {
        file.date = batch->value(QStringLiteral("DATAFLUSSO")).toDate();
        file.amount = number(*batch, "IMPFLUSSO");
    }
    return file;
}

void TDMTabelleScad::RecordBatchFile(const QString &code, const QDate &date, double amount)
{
    // A data folder brought up to date before these fields existed gets them here.
    engine::TableStore store = m_db.tables();
    const engine::TableDef &batches = m_db.table(QStringLiteral("RIBAT.DB"));
    for (const char *name : {"DATAFLUSSO", "IMPFLUSSO"})
        if (const engine::FieldDef *field = batches.field(QString::fromLatin1(name));
            field && !store.hasField(QStringLiteral("RIBAT.DB"), field->name))
            store.addField(QStringLiteral("RIBAT.DB"), *field);
    Row values;
    values.insert(QStringLiteral("DATAFLUSSO"), date);
    values.insert(QStringLiteral("IMPFLUSSO"), amount);
    if (m_ribat.update(values, QStringLiteral("CODICEUNIC = ?"), m_ribat.keyParams(QStringLiteral("CODICEUNIC"), code))
        == 0)
        throw EngineError(QStringLiteral("La distinta %1 non esiste più.").arg(code), EngineError::Kind::NotFound);
}

QStringList TDMTabelleScad::WrittenBatchesChanged(const std::optional<Row> &before, const Row &after) const
{
    // A written batch is named when a stored due date leaves it, or changes what it reads. A
    // written batch is named when the due date joins it, or when a new due date goes into it. Each
    // code appears once.
    const auto channel = [](const Row &r) { return fieldText(r, "PAGCONRIBA").trimmed(); };
    const QString left = before ? channel(*before) : QString();
    const QString joined = after.contains(QStringLiteral("PAGCONRIBA")) ? channel(after) : left;
    QStringList codes;
    if (before && (joined != left || ChangesWhatTheBankReads(*before, after)) && WrittenBatchFile(left).written())
        codes << left;
    if ((joined != left || !before) && WrittenBatchFile(joined).written() && !codes.contains(joined))
        codes << joined;
    return codes;
}

QString TDMTabelleScad::WrittenBatchQuestion(const QStringList &codes) const
{
    // One line per distinct written batch, with its file's date and amount, in Lire without
    // decimals or Euro with two, then the closing question. Empty when no batch named is written.
    QStringList lines;
    QStringList seen;
    for (const QString &code : codes) {
        const QString c = code.trimmed();
        const BatchFile file = WrittenBatchFile(c);
        if (!file.written() || seen.contains(c))
            continue;
        seen << c;
        const bool lire = IsLireLetter(BatchCurrency(c));
        lines << QStringLiteral("Il flusso CBI della distinta «%1» è stato scritto il %2 e chiede alla banca %3 %4.")
                     .arg(c, file.date.toString(QStringLiteral("dd/MM/yyyy")),
                          lire ? QStringLiteral("Lire") : QStringLiteral("Euro"), FormatAmount(file.amount, lire ? 0 : 2));
    }
    if (lines.isEmpty())
        return {};
    lines << QStringLiteral("Se il flusso è già stato presentato, la banca ha già chiesto quelle scadenze: cambiandole, "
                            "una scadenza può esserle chiesta due volte o non essere più nella distinta che la "
                            "contabilità registra. Il flusso della distinta andrà scritto di nuovo. Procedere comunque?");
    return lines.join(QLatin1Char('\n'));
}

void TDMTabelleScad::touchWrittenBatches(const QStringList &codes, bool accepted)
{
    // When the change is not accepted, the question itself becomes the Constraint error's message.
    // When it is accepted, each written batch's file record is cleared, so it no longer counts as
    // written.
    const QString question = WrittenBatchQuestion(codes);
    if (question.isEmpty())
        return;
    if (!accepted)
        throw EngineError(question, EngineError::Kind::Constraint);
    Row forget;
    forget.insert(QStringLiteral("DATAFLUSSO"), QVariant());
    forget.insert(QStringLiteral("IMPFLUSSO"), QVariant());
    for (const QString &code : codes)
        if (WrittenBatchFile(code).written())
            m_ribat.update(forget, QStringLiteral("CODICEUNIC = ?"),
                           m_ribat.keyParams(QStringLiteral("CODICEUNIC"), code.trimmed()));
}

// --- Creditor data ------------------------------------------------------------------

Row TDMTabelleScad::Parametri() const
{
    // The first row of Parametri.db, or an empty Row when there is none.
    const QList<Row> rows = m_parametri.select();
    return rows.isEmpty() ? Row() : rows.first();
}

bool TDMTabelleScad::SaveParametri(const QString &sia, const QString &name, const QString &vat, QString *error)
{
    // The company's one record, through the routine every window uses.
    return core::SaveCreditorData(m_db, sia, name, vat, error);
}

// --- Batch print --------------------------------------------------------------------

BatchPrint TDMTabelleScad::FillRibaBatchPrint(const QString &code) const
{
    BatchPrint print;
    const std::optional<Row> batch = Batch(code);
    // The batch's account (CCINTERESS) is looked up as a bank code for the heading. A missing
    // batch, bank or customer gives empty texts. Header slots 8 and 9 stay empty.
    TableRows banks(m_db, QStringLiteral("Banca.DBF"));
    TableRows customers(m_db, QStringLiteral("CLI00.DBF"));
    const auto bank = [&](const QString &bankCode) {
        return banks.first(QStringLiteral("CODBANCA = ?"), banks.keyParams(QStringLiteral("CODBANCA"), bankCode))
            .value_or(Row());
    };
    const Row batchBank = batch ? bank(fieldText(*batch, "CCINTERESS")) : Row();
    print.header = QStringList(11);
    print.header[0] = QStringLiteral("Spett.le");
    print.header[1] = fieldText(batchBank, "DESCRIZION");
    print.header[2] = fieldText(batchBank, "INDIRIZZO");
    print.header[3] = fieldText(batchBank, "LOCALITA");
    print.header[4] = fieldText(batchBank, "CAP") + QLatin1Char(' ') + fieldText(batchBank, "PROVINCIA");
    print.header[7] = code;
    print.header[6] = batch ? dateText(batch->value(QStringLiteral("DATAPRES"))) : QString();

    // The receipts in the bank file's order, each with the amount the file
    // asks: in the batch's currency, rounded as the file rounds it.
    const QList<Row> dues = BatchDueDates(code);
    const QString batchLetter = BatchCurrency(code);
    const int decimals = core::LetterDecimals(batchLetter);
    // A currency with no decimals is shown as "L", any other as "E".
    const QString shownLetter = decimals == 0 ? QStringLiteral("L") : QStringLiteral("E");
    // The total adds the same units that each row shows, so it always equals the sum of the
    // printed amounts.
    qint64 total = 0;
    for (const Row &d : dues) {
        const Row customer = customers.first(QStringLiteral("CODICE = ?"),
                                             customers.keyParams(QStringLiteral("CODICE"), fieldText(d, "RIFSOGG")))
                                 .value_or(Row());
        const Row debtorBank = bank(fieldText(d, "BANCACLI"));
        const qint64 units = core::ReceiptUnits(fieldText(d, "VALUTA"), batchLetter, number(d, "IMPORTO"));
        QStringList r(9);
        r[0] = shownLetter + QLatin1Char(' ') + FormatAmount(core::FromUnits(units, decimals), decimals);
        r[1] = dateText(d.value(QStringLiteral("DATA")));
        r[2] = fieldText(customer, "PIVA") + QLatin1Char(' ') + fieldText(customer, "CF");
        r[3] = fieldText(d, "CLIENTE");
        r[7] = fieldText(customer, "INDIRIZZO");
        r[5] = fieldText(customer, "TEL1");
        r[4] = fieldText(customer, "CAP") + QLatin1Char(' ') + fieldText(customer, "CITTA") + QStringLiteral(" (")
               + fieldText(customer, "PROVINCIA") + QLatin1Char(')');
        r[6] = fieldText(debtorBank, "ABI") + QLatin1Char('-') + fieldText(debtorBank, "CAB") + QLatin1Char(' ')
               + fieldText(debtorBank, "DESCRIZION");
        r[8] = fieldText(d, "DESC1");
        print.rows << r;
        total += units;
    }
    // Rows are padded with empty ones to whole pages of 9. Ten receipts give 18 rows, 2 pages and
    // "di 2".
    while (print.rows.size() % 9 != 0)
        print.rows << QStringList(9);
    // An empty batch still prints its one page, with the header and the total.
    print.pages = std::max(1, int(print.rows.size() / 9));
    print.header[10] = QStringLiteral("di ") + QString::number(print.pages);
    print.header[5] = shownLetter + QLatin1Char(' ') + FormatAmount(core::FromUnits(total, decimals), decimals);
    return print;
}

} // namespace duedates
