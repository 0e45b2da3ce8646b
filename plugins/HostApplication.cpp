/*
 * Serves the host side of the plug-in interface. Plug-ins reach it through QueryInterface and send
 * named commands whose QVariant parameter is either a single value or a list; a command may
 * rewrite that list in place and answers through result. ExecuteHostCommand turns value-conversion
 * errors into HostCommandError. run() dispatches on the upper-cased name to the window, the
 * document commands or the catalogue. The helpers at the top read parameters strictly, throwing on
 * a missing position or on a list where a single value is expected, so a malformed call fails
 * before it acts.
 */
#include "plugins/HostApplication.h"

#include "catalog/CatalogCommands.h"
#include "catalog/MasterCards.h"
#include "catalog/TFDClienti.h"
#include "core/Dati.h"
#include "core/PropertyList.h"
#include "core/Recalc.h"
#include "core/Util.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "documents/DocumentFiles.h"
#include "documents/Host.h"
#include "documents/TFormTipi.h"
#include "engine/Table.h"
#include "shell/TFListaTab.h"
#include "shell/TFTarvello.h"

#include <QDialog>

#include <cmath>

namespace plugins {

namespace {

// A free slot of the VAT table.
constexpr double kFreeRate = -10000;
// The number of rate and amount pairs that plug-ins pass in for the VAT table.
constexpr int kVatSlots = 3;
// The number of instalment amounts and dates that CALCOLASCADENZE always writes back.
constexpr int kInstalments = 6;

// A QStringList counts as a list too, so plug-ins may send either kind.
bool isList(const QVariant &value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

// Copies the list into caller-owned storage and returns a reference to it, so a command can edit
// positions and then assign the whole list back to params.
QVariantList &asList(QVariant &params, QVariantList &storage)
{
    if (!isList(params))
        throw HostCommandError("Parametri del comando non validi: serve un elenco di valori.");
    storage = params.toList();
    return storage;
}

// The error names the zero-based position that is missing.
const QVariant &at(const QVariantList &list, int index)
{
    if (index < 0 || index >= list.size())
        throw HostCommandError(QStringLiteral("Manca il parametro %1 del comando.").arg(index).toStdString());
    return list.at(index);
}

// A list is refused instead of being handed to the conversion.
QString text(const QVariant &value)
{
    if (isList(value))
        throw HostCommandError("Un elenco di valori non si può leggere come testo.");
    return core::variantToString(value);
}

double number(const QVariant &value)
{
    if (isList(value))
        throw HostCommandError("Un elenco di valori non si può leggere come numero.");
    return core::variantToDouble(value);
}

// Each element goes through text(), so a nested list fails.
QStringList texts(const QVariant &value)
{
    if (!isList(value))
        throw HostCommandError("Il parametro deve essere un elenco di valori.");
    QStringList out;
    for (const QVariant &v : value.toList())
        out << text(v);
    return out;
}

// A list element that is itself a list of at least `size` slots.
QVariantList slotList(const QVariant &value, int size)
{
    if (!isList(value))
        throw HostCommandError("Il parametro deve essere un elenco di valori.");
    QVariantList list = value.toList();
    // Elements beyond size are kept and come back unchanged.
    if (list.size() < size)
        throw HostCommandError(QStringLiteral("L'elenco deve avere %1 elementi.").arg(size).toStdString());
    return list;
}

// A line number as plug-ins keep it: a whole number when it is one.
QVariant lineNumber(double line)
{
    // Example: 3.0 comes back as the int 3, while 2.5 stays a double; magnitudes of 2e9 or more
    // stay doubles so the int conversion cannot overflow.
    if (line == std::floor(line) && std::abs(line) < 2e9)
        return int(line);
    return line;
}

// Two rates are the same slot when they are the same number (or the same
// value of another kind).
bool sameRate(const QVariant &a, const QVariant &b)
{
    // Example: the string "22" and the double 22.0 both convert and match; a non-numeric value
    // falls back to QVariant equality.
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (okA && okB)
        return x == y;
    return a == b;
}

// A date given as its day number (days from 30 December 1899, the fraction
// being the time of day) or as a date.
QDate dateOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // The fraction is floored away, so any time of day is dropped; negative numbers give days
    // before the base date.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(number(value))));
}

// The session value CFDoc, put back however the look-up ends.
class KindGuard {
public:
    KindGuard(shell::Session &session, int kind) : m_session(session), m_old(session.CFDoc())
    {
        m_session.SetCFDoc(kind);
    }
    ~KindGuard() { m_session.SetCFDoc(m_old); }
    KindGuard(const KindGuard &) = delete;
    KindGuard &operator=(const KindGuard &) = delete;

private:
    shell::Session &m_session;
    int m_old;
};

} // namespace

HostApplication::HostApplication(shell::TFTarvello &window, documents::DocumentCommands &documents,
                                 catalog::CatalogCommands &catalogue)
    : m_window(window), m_documents(documents), m_catalogue(catalogue)
{
}

// The id is compared without regard to case; any other interface gets nullptr.
void *HostApplication::QueryInterface(const QString &interfaceId)
{
    if (interfaceId.compare(QLatin1String(IHostApplication::InterfaceId), Qt::CaseInsensitive) == 0)
        return static_cast<IHostApplication *>(this);
    return nullptr;
}

core::TPropertyList *HostApplication::GetProperties()
{
    return &m_window.GetProperties();
}

// Only conversion errors are translated; a HostCommandError thrown by the helpers passes through
// unchanged.
void HostApplication::ExecuteHostCommand(const QString &name, QVariant &params, QVariant &result)
{
    try {
        run(name, params, result);
    } catch (const core::VariantConversionError &e) {
        throw HostCommandError(e.what());
    }
}

bool HostApplication::mayAddLines()
{
    // A document that takes no change gets no line: refused aloud, "not inserted" to the plug-in.
    return m_documents.host().tmp().MayChangeLines();
}

void HostApplication::run(const QString &name, QVariant &params, QVariant &result)
{
    // Upper-casing once makes every command name match without regard to case.
    const QString command = core::UpCaseText(name);
    // Backing store for asList; it lives through the whole dispatch, so every reference p stays
    // valid.
    QVariantList storage;
    if (command == QLatin1String("MYSHOWMESSAGE")) {
        m_window.ShowWarning(text(params));
    } else if (command == QLatin1String("MOSTRASTATUS")) {
        QVariantList &p = asList(params, storage);
        const QString caption = text(at(p, 0)), message = text(at(p, 1));
        const int maximum = core::variantToInt(at(p, 2));
        m_window.progress()->showProgress(caption, message, maximum);
    } else if (command == QLatin1String("INCREMENTASTATUS")) {
        m_window.progress()->stepProgress();
    } else if (command == QLatin1String("NASCONDISTATUS")) {
        m_window.progress()->hideProgress();
    } else if (command == QLatin1String("EXTRACTANNO")) {
        result = m_window.GetWorkingYear();
    } else if (command == QLatin1String("INSERISCIRIGACOMMENTO")) {
        QVariantList &p = asList(params, storage);
        const QString comment = text(at(p, 0));
        double line = number(at(p, 1));
        // Short-circuit: when the document takes no change, no insert is tried and result is
        // false.
        const bool inserted = mayAddLines() && m_documents.InsertCommentLine(comment, line);
        // The line value after the call goes back in position 1, and the edited copy replaces
        // params because p is a copy, not params itself.
        p[1] = lineNumber(line);
        params = p;
        result = inserted;
    } else if (command == QLatin1String("INSERISCIRIGALISTINO")) {
        QVariantList &p = asList(params, storage);
        const QString priceList = text(at(p, 0)), code = text(at(p, 1));
        double line = number(at(p, 2));
        const bool inserted = mayAddLines() && m_documents.InsertPriceListLine(priceList, code, line);
        p[2] = lineNumber(line);
        params = p;
        result = inserted;
    } else if (command == QLatin1String("INSERISCIRIGAMAGAZZINO")) {
        QVariantList &p = asList(params, storage);
        const QString code = text(at(p, 0));
        double line = number(at(p, 1));
        // The quantity is optional: a two-element list means 1.
        const double quantity = p.size() < 3 ? 1.0 : number(p.at(2));
        const bool inserted = mayAddLines() && m_documents.InsertWarehouseLine(code, line, quantity);
        p[1] = lineNumber(line);
        params = p;
        result = inserted;
    } else if (command == QLatin1String("IMPORTADOCUMENTOESTERNO")) {
        QString prefix, type;
        bool copyCustomer = false;
        // Takes a list of prefix, type and an optional copy flag, or a single value read as the
        // prefix with an empty type.
        if (isList(params)) {
            QVariantList &p = asList(params, storage);
            prefix = text(at(p, 0));
            type = text(at(p, 1));
            copyCustomer = p.size() >= 3 && core::variantToBool(p.at(2));
        } else {
            prefix = text(params);
        }
        auto *files = m_documents.findChild<documents::DocumentFiles *>();
        // -1 tells the plug-in that no DocumentFiles child was found.
        result = files ? int(files->ImportDocumentFiles(prefix, type, copyCustomer)) : -1;
    } else if (command == QLatin1String("SCELTATIPODOCUMENTO")) {
        const std::optional<documents::DocumentType> type =
            m_documents.chooseType(QStringLiteral("Scelta documento"), {}, {}, true);
        // An empty string when no type is chosen.
        result = type ? type->code : QString();
    } else if (command == QLatin1String("CLIENTEFORNITORE") || command == QLatin1String("PAGAMENTI")) {
        QVariantList &p = asList(params, storage);
        const bool selected = lookup(command == QLatin1String("CLIENTEFORNITORE"), p);
        params = p;
        result = selected;
    } else if (command == QLatin1String("AZZERATABELLAIVA")) {
        QVariantList &p = asList(params, storage);
        resetVatTable(p);
        params = p;
    } else if (command == QLatin1String("INSERISCITABELLAIVA")) {
        QVariantList &p = asList(params, storage);
        addToVatTable(p);
        params = p;
    } else if (command == QLatin1String("CALCOLASCADENZE")) {
        QVariantList &p = asList(params, storage);
        computeInstalments(p);
        params = p;
    } else {
        m_window.ShowWarning(QStringLiteral("Procedura/Funzione ") + name + QStringLiteral(" non implementata."));
    }
}

// Shows a selection list over the customer and supplier table or the payment table, set up from
// the parameters. When the user accepts, it writes the selected values into position 9.
bool HostApplication::lookup(bool customers, QVariantList &p)
{
    // Every position is read before any window opens.
    at(p, 9);
    // The filter in position 0 is read only for customers; payments ignore it.
    const QString filter = customers ? text(at(p, 0)) : QString();
    const QStringList columns = texts(at(p, 1)), titles = texts(at(p, 2));
    const QString keyIndex = text(at(p, 3)), keyField = text(at(p, 4));
    const QVariant keyValue = at(p, 5);
    const QString secondIndex = text(at(p, 6)), secondField = text(at(p, 7));
    const QStringList resultFields = texts(at(p, 8));
    const int kind = customers ? core::variantToInt(at(p, 10)) : 0;

    catalog::CatalogHost &host = m_catalogue.host();
    std::optional<KindGuard> guard;
    if (customers)
        guard.emplace(m_window.session(), kind);
    // Declared before list, which keeps a raw pointer to the card, so the card is destroyed after
    // the list.
    std::unique_ptr<QDialog> card;
    if (customers) {
        auto customerCard = std::make_unique<catalog::TFDClienti>(host);
        // A record added from the list is of the kind being looked up.
        customerCard->DefaultTipo = kind == 1 ? QStringLiteral("F") : QStringLiteral("C");
        card = std::move(customerCard);
    } else {
        card = std::make_unique<catalog::TFScPag00>(host);
    }
    shell::TFListaTab list(host.ui);
    list.ListCaption = customers ? QStringLiteral("Lista clienti/fornitori") : QStringLiteral("Lista pagamenti");
    list.Table = customers ? host.dati->Cli00 : host.dati->Pagamenti;
    list.FilterText = filter;
    list.ColumnFields = columns;
    list.ColumnTitles = titles;
    list.KeyIndexName = keyIndex;
    list.KeyFieldName = keyField;
    list.KeyValue = keyValue;
    list.SecondIndexName = secondIndex;
    list.SecondFieldName = secondField;
    list.ResultFields = resultFields;
    list.DetailForm = card.get();
    list.SelectMode = true;
    list.Dati = host.dati;
    if (host.runModal)
        list.RunModal = host.runModal;
    const bool selected = host.run(list) == QDialog::Accepted;
    list.hide();
    if (selected)
        p[9] = list.ResultValues;
    return selected;
}

// Every one of the three slots gets amount 0 and the free-rate marker; elements past the third are
// kept as given.
void HostApplication::resetVatTable(QVariantList &p)
{
    QVariantList amounts = slotList(at(p, 0), kVatSlots), rates = slotList(at(p, 1), kVatSlots);
    for (int i = 0; i < kVatSlots; ++i) {
        amounts[i] = 0.0;
        rates[i] = kFreeRate;
    }
    p[0] = amounts;
    p[1] = rates;
}

// Adds parameter 3 times parameter 4 to the slot already holding the rate, or else to the first
// free slot, which then takes the rate. Example: with rates 22, 10 and free, adding rate 4 with 2
// × 50 puts 4 in the third slot and adds 100 to its amount. With no match and no free slot, both
// lists come back unchanged after a warning.
void HostApplication::addToVatTable(QVariantList &p)
{
    QVariantList amounts = slotList(at(p, 0), kVatSlots), rates = slotList(at(p, 1), kVatSlots);
    const QVariant rate = at(p, 2);
    const double product = number(at(p, 3)) * number(at(p, 4));
    int slot = -1;
    for (int i = 0; i < kVatSlots && slot < 0; ++i)
        if (sameRate(rates.at(i), rate))
            slot = i;
    if (slot < 0) {
        for (int i = 0; i < kVatSlots && slot < 0; ++i)
            if (sameRate(rates.at(i), kFreeRate))
                slot = i;
        if (slot >= 0)
            rates[slot] = rate;
    }
    if (slot >= 0)
        amounts[slot] = number(amounts.at(slot)) + product;
    else
        m_window.ShowWarning(QStringLiteral("Troppe aliquote IVA."));
    p[0] = amounts;
    p[1] = rates;
}

void HostApplication::computeInstalments(QVariantList &p)
{
    const QDate date = dateOf(at(p, 0));
    const QString payment = text(at(p, 1)), currency = text(at(p, 2));
    const double due = number(at(p, 3)), vat = number(at(p, 4));
    // A size of 0 accepts short or empty lists; they are padded with null values to six, and any
    // extra elements are kept.
    QVariantList amounts = slotList(at(p, 5), 0), dates = slotList(at(p, 6), 0);
    while (amounts.size() < kInstalments)
        amounts << QVariant();
    while (dates.size() < kInstalments)
        dates << QVariant();
    const core::Instalments instalments = m_window.Recalc()->ComputeInstalments(payment, currency, date, due, vat);
    for (int i = 0; i < kInstalments; ++i) {
        amounts[i] = instalments.amounts.at(size_t(i));
        const QDate d = instalments.dates.at(size_t(i));
        // An invalid date becomes an empty string; valid ones are written as dd/MM/yyyy text, not
        // as dates.
        dates[i] = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    p[5] = amounts;
    p[6] = dates;
}

} // namespace plugins
