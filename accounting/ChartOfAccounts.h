#pragma once

#include "accounting/Books.h"

#include <QList>
#include <QString>

#include <optional>

namespace accounting {

class TextReport;
struct PostingAccounts;

// One row of the chart of accounts (PDC.DB).
struct Account {
    QString conto, sottoconto, partitario;
    QString descr, cepp, eccedenza, partitaIva, codiceFiscale;

    // 1 conto, 2 sottoconto, 3 partitario.
    int level() const;
    QString csp() const;
    static Account fromRow(const Row &row);
};

// The chart of accounts as the tree window and the pickers use it: children
// of a branch, search, and the changes that keep registrations consistent.
// Every statement goes through the books (locally in one transaction per
// change, or through the data server), values always bound.
class ChartOfAccounts {
public:
    explicit ChartOfAccounts(Books &books) : m_books(books) {}

    // The conti of a kind ("P" or "E"), by code.
    QList<Account> conti(const QString &cepp);
    QList<Account> sottoconti(const QString &conto);
    QList<Account> partitari(const QString &conto, const QString &sottoconto);
    // Rows whose key or description contains the text (upper-cased as typed).
    QList<Account> search(const QString &text);
    // The account a key names, as accountRow finds it.
    std::optional<Account> find(const QString &csp);
    // The chart's row (CSP, CONTO, SOTTOCONTO, PARTITARIO...) of the account
    // a key names: blanks around the key and the case of its letters aside,
    // the key as the chart writes it first. None when the chart lacks it.
    std::optional<Row> accountRow(const QString &csp);
    // Whether registration lines may be posted on a chart row: a ledger
    // account (partitario), or a sottoconto that has none; never a conto.
    bool takesPostings(const Row &account);
    // The account a key names when it takes postings; none when the chart
    // lacks it or it takes none (`refusal` then says which, naming `field`).
    std::optional<Row> postingAccount(const QString &csp, const QString &field, QString *refusal = nullptr);
    // Every row in the order of the printed chart: balance-sheet conti first,
    // each followed by its sottoconti and partitari.
    QList<Account> all();

    // Whether registration lines are posted on the account or below it.
    bool isUsed(const Account &account);
    // Where the account, or one below it, is used, as a message naming the
    // use; empty when it is used nowhere: in registrations, as a posting
    // account of `conti` (when given), on a customer's, supplier's, bank's or
    // article's card, on a document type or a causal's template, on a line
    // of a document not yet registered.
    QString useOf(const Account &account, const PostingAccounts *conti = nullptr);
    // Deletes the account with everything below it. Refused (false, with the
    // message of useOf in *error) when it is used; throws BooksError on failure.
    bool remove(const Account &account, QString *error, const PostingAccounts *conti = nullptr);
    // Gives a conto or sottoconto a new code; the rows below follow and every
    // key is recomputed. Refused when the code is taken or the account, or
    // one below it, is used anywhere deleting it is refused (useOf): the
    // registrations, cards and settings naming it keep the key they hold.
    bool rename(const Account &account, const QString &newCode, QString *error, const PostingAccounts *conti = nullptr);

    // The tree's node text: "[" + codes + "] " + Descr, conto and sottoconto
    // right-aligned in four characters.
    static QString nodeText(const Account &account);

    // The printed chart.
    void print(TextReport &report, const QString &title = QStringLiteral("PIANO DEI CONTI"));

    static const QString &UsedMessage();

private:
    QList<Account> select(const engine::SqlStatement &st);
    Books &m_books;
};

} // namespace accounting
