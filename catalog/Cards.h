#pragma once

#include "shell/LookupDialog.h"

namespace catalog {

struct CatalogHost;

// The look-ups of master records that the cards and the document forms
// share, each with its record card, so that a record can also be added or
// changed from the list.
shell::Lookup PaymentTermsLookup(const CatalogHost &host, const QVariant &key);
shell::Lookup BanksLookup(const CatalogHost &host, const QVariant &key);
shell::Lookup AgentsLookup(const CatalogHost &host, const QVariant &key);
shell::Lookup PriceListTypesLookup(const CatalogHost &host, const QVariant &key);

// Runs a look-up through the host; the chosen row's values or none.
std::optional<QVariantList> RunCardLookup(const CatalogHost &host, const shell::Lookup &lookup, QWidget *parent);

} // namespace catalog
