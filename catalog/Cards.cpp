/*
 * Builds the shell::Lookup descriptions of four master tables: payment terms, banks, agents and
 * price-list types. Each gives the table taken from the host's data, the key field and an optional
 * second search field, the columns shown with their titles, the fields returned on a choice, and a
 * factory for the record card. RunCardLookup hands a lookup to shell::RunLookup together with the
 * host's interaction object, modal runner and data. The card factories capture the host by
 * reference, so the host must outlive every Lookup built here.
 */
#include "catalog/Cards.h"

#include "catalog/CatalogHost.h"
#include "catalog/MasterCards.h"
#include "core/Dati.h"

namespace catalog {

namespace {
// Latin-1 conversion, which is enough for these ASCII field names.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}
} // namespace

shell::Lookup PaymentTermsLookup(const CatalogHost &host, const QVariant &key)
{
    shell::Lookup l;
    l.caption = QStringLiteral("Lista pagamenti");
    l.table = host.dati->Pagamenti;
    // The key index and the key field share one name, and the lookup starts from the given key
    // value.
    l.keyIndex = l.keyField = QStringLiteral("CODICE");
    l.keyValue = key;
    l.columns = names({"CODICE", "DESCRIZION"});
    l.titles = {QStringLiteral("Codice"), QStringLiteral("Descrizione")};
    // The payment-terms lookup sets no second index, so it searches by code only.
    l.results = names({"CODICE", "DESCRIZION"});
    l.card = [&host](QWidget *parent) { return new TFScPag00(host, parent); };
    return l;
}

shell::Lookup BanksLookup(const CatalogHost &host, const QVariant &key)
{
    shell::Lookup l;
    l.caption = QStringLiteral("Lista banche");
    l.table = host.dati->Banca;
    l.keyIndex = l.keyField = QStringLiteral("CODBANCA");
    l.keyValue = key;
    l.secondIndex = l.secondField = QStringLiteral("DESCRIZION");
    l.columns = names({"CODBANCA", "ABI", "CAB", "DESCRIZION", "AGENZIA"});
    l.titles = {QStringLiteral("Codice"), QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("Banca"),
                QStringLiteral("Agenzia")};
    // Results come back in this order, not the column order. For example, ABI and CAB are second
    // and third on screen but fourth and fifth here, and IBAN is returned without being shown.
    l.results = names({"CODBANCA", "DESCRIZION", "AGENZIA", "ABI", "CAB", "IBAN"});
    l.card = [&host](QWidget *parent) { return new TFScBanca(host, parent); };
    return l;
}

shell::Lookup AgentsLookup(const CatalogHost &host, const QVariant &key)
{
    shell::Lookup l;
    l.caption = QStringLiteral("Lista agenti");
    l.table = host.dati->Agenti;
    l.keyIndex = l.keyField = QStringLiteral("CODAGENTE");
    l.keyValue = key;
    l.secondIndex = l.secondField = QStringLiteral("NOME");
    l.columns = names({"CODAGENTE", "NOME", "PROVV"});
    l.titles = {QStringLiteral("Codice"), QStringLiteral("Nome"), QStringLiteral("% Provv")};
    l.results = names({"CODAGENTE", "NOME", "PROVV"});
    l.card = [&host](QWidget *parent) { return new TFScAgenti(host, parent); };
    return l;
}

shell::Lookup PriceListTypesLookup(const CatalogHost &host, const QVariant &key)
{
    shell::Lookup l;
    l.caption = QStringLiteral("Listini");
    l.table = host.dati->TipoListini;
    l.keyIndex = l.keyField = QStringLiteral("LISTINO");
    l.keyValue = key;
    l.secondIndex = l.secondField = QStringLiteral("DESCRIZION");
    l.columns = names({"LISTINO", "DESCRIZION"});
    l.titles = {QStringLiteral("Listino"), QStringLiteral("Descrizione")};
    // Only the price-list code comes back, although the description is shown.
    l.results = names({"LISTINO"});
    l.card = [&host](QWidget *parent) { return new TFScListini(host, parent); };
    return l;
}

std::optional<QVariantList> RunCardLookup(const CatalogHost &host, const shell::Lookup &lookup, QWidget *parent)
{
    return shell::RunLookup(lookup, host.ui, parent, host.runModal, host.dati);
}

} // namespace catalog
