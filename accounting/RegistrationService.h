#pragma once

#include "accounting/Books.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>

namespace core {
class Currency;
}

namespace accounting {

// A registration: its lines (rows of Registrazioni.DB without Codice) and,
// when it carries a VAT document, the document's VAT rows (rows of Fatt.DB
// without NReg and AnnoReg).
struct Registration {
    int nReg = 0;     // 0 while not yet numbered
    QDate data;
    QList<Row> lines;
    // The VAT rows; with replaceVat false the stored rows are kept (and moved
    // with the registration when its number or year changes).
    QList<Row> vat;
    bool replaceVat = false;
    // The stored lines (Codice included, in NRiga order) as the caller read
    // them when it loaded the registration that this one replaces. When
    // given, the save is refused unless they are still what is stored, so
    // that numbers a final print gave meanwhile, or another workstation's
    // change, are never written over. When given (empty for a new
    // registration), after a save they are the lines as stored.
    std::optional<QList<Row>> read;
};

// The identity of a stored registration.
struct RegistrationKey {
    int nReg = 0;
    QDate data;
};

// A registration changed by another since it was read: printed on the
// official books (the journal or a VAT register), or saved again.
class ChangedMeanwhileError : public BooksError {
public:
    ChangedMeanwhileError(const QString &text, bool printed) : BooksError(text), m_printed(printed) {}
    bool printed() const { return m_printed; }

private:
    bool m_printed;
};

// A registration line on an account the chart of accounts lacks: refused by
// the one writer of registration lines, whoever calls it.
class UnknownAccountError : public BooksError {
public:
    explicit UnknownAccountError(const QString &account)
        : BooksError(QStringLiteral("Il conto \"%1\" non è nel piano dei conti.").arg(account)), m_account(account)
    {
    }
    const QString &account() const { return m_account; }

private:
    QString m_account;
};

// A registration line on an account of the chart that takes no postings (a
// conto, or a sottoconto that has ledger accounts): refused by the one writer
// of registration lines, whoever calls it.
class NotPostingAccountError : public BooksError {
public:
    NotPostingAccountError(const QString &account, const QString &text) : BooksError(text), m_account(account) {}
    const QString &account() const { return m_account; }

private:
    QString m_account;
};

// Loads, checks and saves registrations. A save is one change of the books:
// the stored lines of the registration are deleted and its lines stored again
// with new row numbers, its VAT rows replaced or moved, and every number it
// needs (NReg, Codice, NProt) taken inside the same write transaction, so two
// workstations never get the same one. A failure anywhere leaves the books as
// they were.
class RegistrationService {
public:
    // The fields of a registration line, as stored (Codice first).
    static const QStringList &LineFields();
    // The field of a line naming the document the registration books (its
    // internal number), written beside LineFields where the stored table has
    // it: a data folder whose upgrade failed lacks it and is written without.
    static const QString &DocumentField();
    static const QStringList &VatFields();

    RegistrationService(Books &books, core::Currency &currency);

    // Protocol numbers (NProt) are given on save to VAT documents that lack one.
    void setAutomaticProtocol(bool on) { m_autoProtocol = on; }
    bool automaticProtocol() const { return m_autoProtocol; }

    // The stored registration of a number and date; lines ordered by NRiga.
    Registration load(int nReg, const QDate &data);

    // The registration's problems, in the order the editor reports them
    // (empty when it can be saved). With requireBalance the debit and credit
    // totals, each line rounded to cents, must agree.
    QStringList validate(const Registration &reg, bool requireBalance = false) const;

    // Stores a registration. `original` names the stored registration that
    // this one replaces (none for a new one). A new registration, or one moved
    // into another year, takes the next number of its own year; otherwise the
    // number stays. What the replaced registration booked (RiBa batches,
    // payments) follows it to its number and year. On success reg.nReg and
    // the lines' NReg, NProt and the account parts are as stored. Throws
    // BooksError on failure.
    void save(Registration &reg, const std::optional<RegistrationKey> &original);

    // Deletes a stored registration (only its lines of one causal, when
    // given) and its VAT rows in one change. Once no line of it is left, the
    // RiBa batches and payments it booked are free to be booked again, so
    // that none points at a number that a later registration may take.
    // Refused in a closed year, except for the closing itself (causal 99 on
    // 31 December) while the next year is open: deleting it reopens the year.
    // A registration with any line printed on the journal or on a VAT
    // register is not deleted, whichever causal is named.
    void remove(const RegistrationKey &key, std::optional<qint64> causale = std::nullopt);

    // What the official books printed of a stored registration, whichever of
    // its lines carries it: a journal number (NRegBol) or a VAT-register
    // number (IVAReg).
    struct Printed {
        bool journal = false, vatRegister = false;
        bool any() const { return journal || vatRegister; }
    };
    Printed printed(const RegistrationKey &key);
    // The stored lines of a registration, Codice included, in NRiga order.
    QList<Row> storedLines(const RegistrationKey &key);

    // A year whose closing stands keeps the balances the closing carried into
    // the next one: no registration dated in it is added, changed, deleted or
    // numbered. Throws ClosedYearError, naming the closing and how to reopen
    // the year, when `day` lies in such a year. Every writer of registration
    // rows calls it inside its change, before it writes.
    void requireOpenYear(const QDate &day);

    // A stored registration exactly as it is (row numbers included), or
    // nothing stored under a key.
    struct Stored {
        std::optional<RegistrationKey> key;
        QList<Row> lines, vat;
    };
    Stored stored(const std::optional<RegistrationKey> &key);
    // Puts back a registration as `before` holds it, in one change: what is
    // stored under `current` and under the key of `before` is replaced by it,
    // and what `current` booked goes back with it (or is freed when nothing
    // comes back).
    // With `read`, refused (ChangedMeanwhileError) unless what is stored
    // under `current` is still those lines.
    void restore(const Stored &before, const std::optional<RegistrationKey> &current,
                 const std::optional<QList<Row>> &read = std::nullopt);

    // The highest registration number of a year (0 when none).
    int lastRegistrationNumber(int year);
    // The highest protocol number of a year and VAT register (0 when none).
    int lastProtocol(int year, int libroIva);
    // Whether a protocol is held by a stored registration of the year and register.
    bool protocolTaken(int year, int libroIva, const QString &nProt);
    // The next value of a whole-number key field: MAX + 1 (1 on an empty table).
    qint64 nextKeyValue(const QString &table, const QString &field);

    // Test hook: called with the name of each step of a save ("delete",
    // "number", "protocol", "line", "vat", "commit"); throwing fails the save there.
    std::function<void(const QString &step)> faultInjection;

private:
    // What a registration booked (RiBa batches of RIBAT.DB, payments of
    // PAGRISC.DB) carries its number and its year (NREG, ANNOREG), since
    // numbers start again every year. Moves those bookings to another
    // registration, or frees them (no target) to be booked again.
    void rebook(const RegistrationKey &from, const std::optional<RegistrationKey> &to);
    // Whether a line numbered as the registration is stored in its year.
    bool numberStored(const RegistrationKey &key);
    void step(const QString &name);
    // A line as stored: the account in the chart's own form with its parts,
    // amounts rounded to the currency, empty values as nulls. A line whose
    // account the chart lacks throws UnknownAccountError.
    void normalizeLine(Row &line);
    // Throws NotPostingAccountError when a line's account takes no postings.
    void requirePostingAccount(const Row &account, const Row &line);
    // Whether the lines a removal takes are those of the year's closing.
    bool isClosing(const RegistrationKey &key, std::optional<qint64> causale);
    // Throws ChangedMeanwhileError when the stored lines of `key` are no
    // longer `read`; call inside the change that writes.
    void requireUnchanged(const RegistrationKey &key, const QList<Row> &read);
    // The lines of a registration share one journal-number state and one
    // VAT-register number: a line without them takes the registration's
    // (journal numbers following its highest one).
    static void shareBookNumbers(QList<Row> &lines);
    void storeLines(Registration &reg, const std::optional<RegistrationKey> &original, bool renumbered);
    // LineFields, with DocumentField when the stored table has it.
    QStringList storedFields();
    void insertLine(const Row &line, const QStringList &fields);

    Books &m_books;
    core::Currency &m_currency;
    bool m_autoProtocol = true;
};

} // namespace accounting
