#pragma once

#include "accounting/PostingAccounts.h"
#include "accounting/RegistrationService.h"

#include <QDate>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace accounting {

// The import of the main program's documents into the accounts: every issued
// or received document of the working year whose type carries an accounting
// causal becomes one VAT registration with its VAT rows, and every customer
// and supplier without one first gets its sub-account in the chart. A document
// is known as imported by the registration that names it (its NUMERO, beside
// its identity ANNO + TIPODOC + NUMDOC, as stored), or for registrations of
// older versions by its identity told apart from another document with the
// same identity by the customer or supplier the registration's lines name
// (BookingOf); the main program reads the same to keep an imported document
// read-only.
namespace DocumentImport {

// The text after the last "-" (the whole text without one).
QString LastCodePart(const QString &text);

struct VatCode {
    QString code;
    double rate = 0;
    double nonDed = 0;
};

struct Header {
    qint64 numero = 0;
    QString anno, tipoDoc, numDoc; // as stored (NUMDOC right-aligned in 15)
    QDate data;
    QString codCli, ragSoc, piva, cf, valuta;
    double totale = 0, totPriRit = 0;
    double imponib[3] = {0, 0, 0};
    QString aliva[3];
    double iva[3] = {0, 0, 0};
    // Collection charges (SPESEBANCA) and their VAT code (IVASPBANCA): a
    // taxable charge sits in the VAT slot of its code, an exempt one only in
    // the total.
    double speseBanca = 0;
    QString chargeCode;       // CODICEIVA of IVASPBANCA
    QString chargeAlias;      // its short name, as the slots name it
    double chargeRate = 0;    // its rate; 0 = exempt (also for a missing code)
    // Stamp duty (BOLLI) and document expenses (SPESEDOC): in the total,
    // outside the taxable amount and on no line.
    double bolli = 0, speseDoc = 0;
    // The payment discount % (SCPAG): the slots' taxable amounts carry it,
    // the lines' amounts do not.
    double scPag = 0;
    QVariant calcolato; // CALCOLATO: its figures are those of its lines now
    QString causCont;  // the type's accounting causal ("01".."06")
    QString cliConto;  // the customer's own account key (Cli00 CONTO)
};

struct Line {
    QString csp;
    bool noCalc = false;
    double prezzo2 = 0, qta = 0, raee = 0;
};

// The collection charges the document's total holds, split by VAT treatment:
// the taxable part (already in a VAT slot) and the exempt part (only in the
// total). A taxable charge left out of every slot is in neither.
struct Charges {
    double taxable = 0, exempt = 0;
};
Charges ChargesOf(const Header &h);

// The document's identity as the registrations keep it.
QString Identity(const Header &h);

// How the books hold a document.
enum class Booked {
    No,      // no registration books it
    Yes,     // a registration books it
    Unclear, // a registration carries its identity but names none of the documents sharing it
};
// Whether the books hold a registration of a document, known by the document
// itself: a registration carrying its identity (ANNO + TIPODOC + NUMDOC) and
// naming the document it books (its NUMERO, in DocumentField), whatever
// account its customer has today or its lines hold since; one naming another
// document is that document's. A registration without that reference (stored
// by an older version) carrying the identity books the document when no
// other document left unnamed shares the identity; when some do (two
// suppliers' invoices with one number), it is the document's when its lines
// name the document's customer or supplier: by the ledger code of the
// document's CODCLI or of its card's own account, else by the document's VAT
// number or fiscal code. The registration found goes to *key.
Booked BookingOf(Books &books, const Header &h, RegistrationKey *key = nullptr);

// Gives the registrations stored without a document reference the document
// they book, where that is known for sure (the identity is one document's,
// or the lines name one document alone). Runs inside the caller's change.
// The number of registrations given one.
int FillReferences(Books &books);

struct Built {
    Registration reg;     // lines numbered from 1, VAT rows to replace
    bool complete = true; // every line has an account
    bool balanced = true;
    double total = 0, vat = 0;
};

// The registration of one document. `vatOf` gives a VAT code by its short
// name; `sign` is -1 for a debit note imported as negative, else 1. Throws
// BooksError when a currency cannot be converted.
Built Build(const Header &h, const QList<Line> &lines, const std::function<VatCode(const QString &)> &vatOf,
            const PostingAccounts &conti, int causale, int sign, const QDate &regDate, const QString &currency,
            const QString &nProt);

// Gives a sub-account (partitario) under the customers' (or suppliers')
// posting account to each customer (supplier) that has none: a card of its
// type with a VAT number or a fiscal code, no account of its own and no
// partitario under the posting account yet. All such cards, or only those of
// `codes` (compared trimmed). Nothing without the posting account's own row.
// The number added, in one change of the books.
int CreateSubAccounts(Books &books, const PostingAccounts &conti, bool customers,
                      const std::optional<QStringList> &codes = std::nullopt);

// Whether the causal has a rule here (01 to 06).
inline bool IsImportable(int causale) { return causale >= 1 && causale <= 6; }

// What the user is asked for each document; filled by the caller.
struct Confirmation {
    QDate regDate;
    QString nProt;
    QString currency; // "EUR" or "LIT"
};

struct Summary {
    int customers = 0, suppliers = 0, documents = 0;
    QStringList skipped; // documents left out, with the reason
    QStringList deleted; // registrations the check deleted, named (not among the documents added)
    QString error;       // the failure that ended the run, if any
    QString text() const;
};

// The run. Reads through `books`, stores through `service` (each document in
// one change: its lines, its VAT rows, and the check that no one imported it
// meanwhile), asks through the callbacks.
class Run {
public:
    Run(Books &books, RegistrationService &service, const PostingAccounts &conti);

    // The dialog of one document (the causal choice with the document fixed);
    // none when the user cancels.
    std::function<std::optional<Confirmation>(const Header &, int causale)> confirm;
    // A Yes/No question.
    std::function<bool(const QString &)> ask;
    // Shows an incomplete or unbalanced registration in the editor, which
    // stores it; the stored number, or none when nothing was stored.
    std::function<std::optional<int>(Registration &reg, const Header &h, int causale, const Confirmation &c)> edit;
    // The debit-note setting: -1 negative, 1 positive, 0 ask.
    int notaAddebito = 0;
    QDate euroDate = QDate(2002, 1, 1);

    // Sub-accounts for customers (or suppliers) without one; their number.
    int CreateSubAccounts(bool customers);
    // The documents of a year, imported one by one; the counts.
    Summary Execute(const QString &year);

    // Test hook: called before each document's change is committed.
    std::function<void(const Header &)> beforeCommit;

private:
    QList<Header> documents(const QString &year);
    // The documents of a year to book that documents() leaves out (their
    // customer or supplier gone, or without VAT number and fiscal code), each
    // named with why; those booked already are not.
    QStringList leftOut(const QString &year);
    QList<Line> lines(qint64 numero);
    VatCode vatOf(const QString &alias);
    // A VAT code by its code; the short name found goes to m_lastAlias.
    VatCode vatByCode(const QString &code);
    QString m_lastAlias;
    int saveDocument(Registration &reg, const Header &h);
    // Compares a registration just stored with its own document's figures;
    // offers to delete one that differs. Whether it was deleted.
    bool check(int nReg, const QDate &regDate, const Header &h, int sign);

    Books &m_books;
    RegistrationService &m_service;
    const PostingAccounts &m_conti;
};

} // namespace DocumentImport

} // namespace accounting
