#include "documents/WorkingLines.h"

#include "catalog/Connections.h"
#include "core/Dati.h"
#include "core/Recalc.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "documents/Host.h"
#include "documents/Rows.h"
#include "documents/TFRiga.h"
#include "engine/SqlStatement.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"

namespace documents {

QString FieldText(const engine::Dataset &d, const char *field)
{
    const engine::Field *f = d.findField(QLatin1String(field));
    // A field the dataset lacks reads as empty text, and in FieldNumber as 0.
    return f ? f->asString() : QString();
}

double FieldNumber(const engine::Dataset &d, const char *field)
{
    const engine::Field *f = d.findField(QLatin1String(field));
    return f ? f->asFloat() : 0.0;
}

void SetField(engine::Dataset &d, const char *field, const QVariant &value)
{
    // A field the dataset lacks is passed over without error.
    if (engine::Field *f = d.findField(QLatin1String(field)))
        f->setValue(value);
}

double NextLineNumber(core::TDatiTmp &tmp)
{
    // Example: with lines numbered 100, 200 and 300 the next one is 400.
    return tmp.MaxRiga() + 100;
}

double AppendWorkingLine(core::TDatiTmp &tmp, core::DocumentSession &session,
                         const std::function<void(engine::Dataset &)> &fill)
{
    engine::Table &d = *tmp.Documento;
    // The working table is opened on demand so the first line of a document can be appended.
    if (!d.isActive())
        d.open();
    d.checkBrowseMode();
    // Taken before append, so the new empty row cannot take part in the maximum.
    const double riga = NextLineNumber(tmp);
    d.disableControls();
    try {
        d.append();
        SetField(d, "RIGA", riga);
        if (fill)
            fill(d);
        d.post();
    } catch (...) {
        if (d.isEditing())
            d.cancel();
        d.enableControls();
        throw;
    }
    d.enableControls();
    // Reached only after a successful post, so a failed append leaves the session's flags as they
    // were.
    session.SetModificato(true);
    session.SetCalcolato(false);
    return riga;
}

void ComputeLineTotals(Host &host, engine::Dataset &line)
{
    engine::Table &header = *host.dati().DocT00;
    // Without an active, non-empty header there is nothing to price against, and the line is left
    // as it is.
    if (!header.isActive() || header.isEmpty())
        return;
    host.recalc().PriceLineAsCalculated(line, header);
}

std::optional<ConnectedArticle> FindConnectedArticle(Host &host, const QString &priceList, const QString &supplierCode,
                                                     bool write)
{
    // The catalogue's look-up (it may make the warehouse article when the
    // option CreaArticolo is on).
    shell::Session &session = host.main.session();
    catalog::ConnectionSettings settings;
    // The settings come from the session: the document's counter-account and the options for
    // creating articles and for the warehouse sale list.
    settings.counterAccount = host.session().ControPartita();
    settings.createArticle = session.cCreateArt();
    settings.saleList = session.ListinoVenditaMagazzino();
    catalog::Connections connections(host.dati(), host.main.Pricing(), &host.main.AssArt());
    ConnectedArticle a;
    // write picks the catalogue call. With it on, the connection can be written; with it off,
    // LookUpConnectedArticle only reports, through toWrite, what would be written. The price list
    // is trimmed, the supplier code passed as it is.
    const bool found = write ? connections.FindConnectedArticle(priceList.trimmed(), supplierCode, settings,
                                                                a.counterAccount, a.vatCode, a.warehouseCode)
                             : connections.LookUpConnectedArticle(priceList.trimmed(), supplierCode, settings,
                                                                  a.counterAccount, a.vatCode, a.warehouseCode,
                                                                  &a.toWrite);
    if (!found)
        return std::nullopt;
    return a;
}

void ApplyConnection(Host &host, engine::Dataset &line, const ConnectedArticle &article)
{
    // A line that is already being edited is left in edit for its caller; a browsed line is edited
    // and posted here.
    const bool editing = line.isEditing();
    if (!editing)
        line.edit();
    // Read before CODART is overwritten, since CODARTF may need the supplier's code.
    const QString supplierCode = FieldText(line, "CODART");
    SetField(line, "LISTINO", QStringLiteral("Magazzino"));
    SetField(line, "CODART", article.warehouseCode);
    // With cSaveArt on, CODARTF keeps the supplier's code; otherwise it takes the warehouse code
    // and LISTEST becomes "Magazzino" too.
    if (host.main.session().cSaveArt()) {
        SetField(line, "CODARTF", supplierCode);
    } else {
        SetField(line, "CODARTF", article.warehouseCode);
        SetField(line, "LISTEST", QStringLiteral("Magazzino"));
    }
    SetField(line, "IVA", article.vatCode);
    SetField(line, "CSP", article.counterAccount);
    if (!editing)
        line.post();
}

bool OfferConnection(Host &host, const QString &priceList, const QString &supplierCode,
                     const std::function<bool()> &editLine)
{
    // Asked before anything is written: the answer No makes no article.
    const std::optional<ConnectedArticle> article = FindConnectedArticle(host, priceList, supplierCode, false);
    // The question is asked only when an article was found and cAssArt is off; with cAssArt on the
    // connection is applied without asking.
    const bool connect = article
        && (host.main.session().cAssArt()
            || host.ui()->askYesNo(QStringLiteral("Trovata CONNESSIONE associata al codice articolo.\n"
                                                  " Vuoi modificare il seguente inserimento con la CONNESSIONE?")));
    engine::Table &line = *host.tmp().Documento;
    // The RIGA and the four article fields are saved before ApplyConnection, so a failed write can
    // find the line again and put them back.
    const double riga = line.fieldByName(QStringLiteral("RIGA")).asFloat();
    const char *const kept[] = {"LISTINO", "CODART", "CODARTF", "LISTEST"};
    QVariantList before;
    for (const char *f : kept)
        before << line.fieldByName(QLatin1String(f)).value();
    if (connect)
        ApplyConnection(host, line, *article);
    // editLine returning false means the line is gone, so nothing is written for it.
    if (editLine && !editLine())
        return connect; // the line is gone: nothing is made for it
    // Nothing is written when the person said No or the look-up found nothing to make.
    if (!connect || !article->toWrite)
        return connect;
    try {
        FindConnectedArticle(host, priceList, supplierCode, true);
    } catch (...) {
        // Not made: the line goes back to the supplier's article.
        if (line.locate(QStringLiteral("RIGA"), {riga})) {
            line.edit();
            for (int i = 0; i < int(std::size(kept)); ++i)
                line.fieldByName(QLatin1String(kept[i])).setValue(before.at(i));
            line.post();
        }
        throw;
    }
    return connect;
}

} // namespace documents
