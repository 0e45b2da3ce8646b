#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace accounting {

// The posting accounts: the fixed accounts the program posts on by itself,
// kept in [Conti] of the program folder's Tarvello.ini with the switch of
// automatic VAT protocols. Read once into this structure; the dialog edits it
// and writes every key back.
struct PostingAccounts {
    // The account keys in the order they are written.
    static const QStringList &Keys();
    // The dialog's group and caption of a key.
    struct KeyInfo {
        const char *key;
        const char *group;
        const char *caption;
    };
    static const QList<KeyInfo> &Layout();

    QMap<QString, QString> accounts; // key -> CSP (empty: none)
    bool protocolloAutomatico = false;

    QString account(const QString &key) const { return accounts.value(key); }
    void setAccount(const QString &key, const QString &csp) { accounts[key] = csp; }

    // The account a customer's (or supplier's) lines are posted on: the
    // card's own account ("Contropartita", CLI00 CONTO) as it stands, else
    // the code's ledger account under the customers' (suppliers') posting
    // account. The one reading of it for the document import, the payment
    // import and the RiBa batches; the writer refuses it when it takes no postings.
    QString partyAccount(bool customer, const QString &cardAccount, const QString &code) const;

    // Reads [Conti] of a settings file; missing keys are empty, the switch off.
    static PostingAccounts read(const QString &settingsFile);
    // Writes every key and the switch ("S"/"N"); false when the file could not be saved.
    bool write(const QString &settingsFile) const;
};

} // namespace accounting
