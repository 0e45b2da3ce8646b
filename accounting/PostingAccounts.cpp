/*
 * Loads and stores the program's fixed posting accounts and the automatic-protocol switch as one
 * INI section, and describes how the editing dialog groups them. Keys() fixes which keys read and
 * write touch and in what order, while Layout() holds the same 25 keys ordered by dialog group.
 * read fills the map, the dialog changes it through setAccount, and write puts every key back
 * before saving. partyAccount then picks the account a customer's or supplier's lines go to.
 */
#include "accounting/PostingAccounts.h"

#include "platform/IniFile.h"

namespace accounting {

namespace {
// Section and switch key are shared by read and write, so both address the same entries.
const QString kSection = QStringLiteral("Conti");
const QString kSwitch = QStringLiteral("Protocollo_Automatico");
} // namespace

const QStringList &PostingAccounts::Keys()
{
    // Twenty-five keys. read and write walk only this list, so a map entry under any other key is
    // neither loaded nor saved.
    static const QStringList keys = {
        "Erario_IVA", "Iva_Vendite", "Iva_Acquisti", "Iva_Differita", "Crediti_Clienti",
        "Debiti_Fornitori", "Corrispettivi", "Stato_Patrimoniale_Iniziale", "Stato_Patrimoniale_Finale",
        "Profitti_Perdite", "Utile", "Perdita", "Cassa", "Effetti_Attivi", "Banca_Default",
        "Rimborsi_Spese_Vendita", "Rimborsi_Spese_Acquisti", "Spese_Documentate_Vendita",
        "Spese_Documentate_Acquisti", "Ritenuta_Subita", "Ritenuta_Da_Versare", "Effetti_Insoluti",
        "Spese_Per_Insoluti", "Rimborso_Spese_Insoluti", "Spese_Incasso"};
    return keys;
}

const QList<PostingAccounts::KeyInfo> &PostingAccounts::Layout()
{
    // Each group text is one static pointer reused by every entry of its group, so those entries
    // carry identical text, surrounding blanks included.
    static const char *sales = " Conti di VENDITA ";
    static const char *purchases = " Conti di ACQUISTO ";
    static const char *closing = " Conti di CHIUSURA E APERTURA ";
    static const char *payments = " Conti di pagamento  ";
    static const char *tax = " Erario ";
    static const char *unpaid = " Insoluti ";
    static const QList<KeyInfo> layout = {
        {"Crediti_Clienti", sales, "Crediti V/CLIENTI"},
        {"Iva_Vendite", sales, "IVA C/VENDITA"},
        {"Corrispettivi", sales, "CORRISPETTIVI"},
        {"Iva_Differita", sales, "IVA ESIG. DIFF."},
        {"Rimborsi_Spese_Vendita", sales, "RIMBORSI SPESE VENDITA"},
        {"Spese_Documentate_Vendita", sales, "SPESE DOC. VENDITA"},
        {"Spese_Incasso", sales, "SPESE INCASSO"},
        {"Debiti_Fornitori", purchases, "Debiti V/FORNITORI"},
        {"Iva_Acquisti", purchases, "IVA C/ACQUISTO"},
        {"Rimborsi_Spese_Acquisti", purchases, "RIMBORSI SPESE ACQUISTI"},
        {"Spese_Documentate_Acquisti", purchases, "SPESE DOC. ACQUISTI"},
        {"Stato_Patrimoniale_Iniziale", closing, "STATO PATRIMONIALE INIZIALE"},
        {"Stato_Patrimoniale_Finale", closing, "STATO PATRIMONIALE FINALE"},
        {"Profitti_Perdite", closing, "PROFITTI E PERDITE"},
        {"Utile", closing, "UTILE D'ESERCIZIO"},
        {"Perdita", closing, "PERDITA D'ESERCIZIO"},
        {"Cassa", payments, "CASSA"},
        {"Effetti_Attivi", payments, "EFFETTI ATTIVI"},
        {"Banca_Default", payments, "BANCA DEFAULT"},
        {"Erario_IVA", tax, "ERARIO C/IVA"},
        {"Ritenuta_Subita", tax, "RITENUTA SUBITA"},
        {"Ritenuta_Da_Versare", tax, "RITENUTA DA VERSARE"},
        {"Effetti_Insoluti", unpaid, "EFFETTI INSOLUTI"},
        {"Spese_Per_Insoluti", unpaid, "SPESE PER INSOLUTI"},
        {"Rimborso_Spese_Insoluti", unpaid, "RIMBORSO SPESE INSOLUTI"},
    };
    return layout;
}

QString PostingAccounts::partyAccount(bool customer, const QString &cardAccount, const QString &code) const
{
    // A card account counts only when it holds more than blanks, and is returned trimmed.
    // Otherwise the ledger account is built: a customers' account "A" with code " 7 " gives "A-7".
    if (!cardAccount.trimmed().isEmpty())
        return cardAccount.trimmed();
    return account(customer ? QStringLiteral("Crediti_Clienti") : QStringLiteral("Debiti_Fornitori")).trimmed()
           + QStringLiteral("-") + code.trimmed();
}

PostingAccounts PostingAccounts::read(const QString &settingsFile)
{
    PostingAccounts p;
    platform::IniFile ini(settingsFile);
    for (const QString &key : Keys())
        p.accounts.insert(key, ini.readString(kSection, key, QString()));
    // Only the exact text "S" turns the switch on; "s", "Si" or anything else leaves it off.
    p.protocolloAutomatico = ini.readString(kSection, kSwitch, QStringLiteral("N")) == QLatin1String("S");
    return p;
}

bool PostingAccounts::write(const QString &settingsFile) const
{
    platform::IniFile ini(settingsFile);
    // Every listed key is written, an absent one as empty text, so the section always ends up with
    // the full set.
    for (const QString &key : Keys())
        ini.writeString(kSection, key, accounts.value(key));
    ini.writeString(kSection, kSwitch, protocolloAutomatico ? QStringLiteral("S") : QStringLiteral("N"));
    // Nothing reaches the file before save(), and its result is what the caller gets back.
    return ini.save();
}

} // namespace accounting
