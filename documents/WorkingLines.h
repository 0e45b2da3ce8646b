#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace core {
class DocumentSession;
class TDatiTmp;
} // namespace core
namespace engine {
class Dataset;
}

namespace documents {

struct Host;

// Field access by name that tolerates a field the dataset lacks.
QString FieldText(const engine::Dataset &d, const char *field);
double FieldNumber(const engine::Dataset &d, const char *field);
void SetField(engine::Dataset &d, const char *field, const QVariant &value);

// The number a line appended now gets: 100 after the last working line,
// hidden (cancelled) ones included, so two lines never share a number.
double NextLineNumber(core::TDatiTmp &tmp);

// Appends a working line after the last one: its new-line defaults apply,
// RIGA is NextLineNumber, `fill` sets the rest, and it is posted with the
// display held still; a failure cancels the line. The document is marked
// modified and not calculated. Gives the line's RIGA.
double AppendWorkingLine(core::TDatiTmp &tmp, core::DocumentSession &session,
                         const std::function<void(engine::Dataset &)> &fill);

// Sets the unit selling price PREZZO1 and the line total PREZZO2 of a line
// being edited from its price (as it stands), quantity and pieces, as the
// document's calculation prices it: the customer's discounts, the price
// list's general mark-up and discount and the line's own.
void ComputeLineTotals(Host &host, engine::Dataset &line);

// The warehouse article connected to a supplier article (price list, supplier
// article code), through the catalogue's connections: its code, VAT code and
// counter-account. None for the kinds that are no supplier list
// ("Magazzino", "Fuori listino", "Commento") and for an article without
// connection.
struct ConnectedArticle {
    QString warehouseCode;
    QString vatCode;
    QString counterAccount;
    bool toWrite = false; // the connection (maybe the article too) is still to be written
};
// With write off nothing is written: the connection or article that the
// look-up would make is only announced (toWrite).
std::optional<ConnectedArticle> FindConnectedArticle(Host &host, const QString &priceList, const QString &supplierCode,
                                                     bool write = true);

// The connection prompt: when the supplier article has a connected warehouse
// article and either the option AssociaArticolo is on or the user answers
// Yes to "Trovata CONNESSIONE ...", the current working line becomes the
// warehouse article's (CODART, LISTINO "Magazzino", CODARTF and LISTEST by
// the option SalvaRiferimento, IVA and CSP of the connection) and is posted.
// True when the line was changed. editLine, when given, then edits the line
// whatever the answer and returns whether the line is kept. A connection or
// warehouse article still to be made is written only after the Yes and once
// the line is kept: an answer No or a cancelled line makes nothing.
bool OfferConnection(Host &host, const QString &priceList, const QString &supplierCode,
                     const std::function<bool()> &editLine = {});

// Rewrites the current working line as the connected warehouse article's.
void ApplyConnection(Host &host, engine::Dataset &line, const ConnectedArticle &article);

} // namespace documents
