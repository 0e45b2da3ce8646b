/*
 * Connects supplier price-list articles (mag00.dbf) to warehouse articles (Listino.dbf) through
 * rows of Conness.dbf, and makes a missing warehouse article on request. Both public look-ups run
 * through find, which skips the non-supplier lists, then follows an existing connection, and only
 * when creating is allowed builds a new code from the prefix file's warehouse prefix plus the
 * supplier's own code. Prices are computed before the transaction opens, and the connection,
 * category and article rows are written inside it. Every read opens its own private table.
 */
#include "catalog/Connections.h"

#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "platform/IniFile.h"

namespace catalog {

namespace {

QString text(const engine::Dataset &d, const char *field)
{
    // A field the dataset lacks reads as an empty string, so fromDataset also works on datasets
    // without some of these columns.
    const engine::Field *f = d.findField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

// A private table object of the data folder, apart from the shared ones
// that the windows show.
std::unique_ptr<engine::Table> privateTable(core::TDati &dati, const char *name, const char *index)
{
    // Each call opens a fresh table owned by the returned pointer, so its cursor moves
    // independently of any other caller's.
    auto t = std::make_unique<engine::Table>(dati.database());
    t->setTableName(QString::fromLatin1(name));
    t->setIndexName(QString::fromLatin1(index));
    t->open();
    return t;
}

void set(engine::Dataset &d, const char *field, const QVariant &value)
{
    // Unlike text(), this goes through fieldByName, so the field is expected to exist.
    d.fieldByName(QString::fromLatin1(field)).setValue(value);
}

} // namespace

QString TrimTrailingNonAlnum(const QString &text)
{
    // Only ASCII digits and letters stop the trim: "AB-12.-" becomes "AB-12", an accented final
    // letter is removed, and "--" becomes empty.
    int end = int(text.size());
    const auto alnum = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    };
    while (end > 0 && !alnum(text.at(end - 1)))
        --end;
    return text.left(end);
}

SupplierArticle SupplierArticle::fromDataset(const engine::Dataset &d)
{
    SupplierArticle a;
    a.list = text(d, "LISTINO").trimmed();
    a.code = text(d, "CODICE").trimmed();
    a.sigf = text(d, "SIGF").trimmed();
    a.codf = text(d, "CODF").trimmed();
    a.description = text(d, "DESCRIZION");
    a.barcode = text(d, "BARCODE");
    a.unit = text(d, "UM");
    a.currency = text(d, "VALUTA");
    a.vat = text(d, "IVA");
    if (const engine::Field *f = d.findField(QStringLiteral("NPEZZI")))
        a.pieces = f->isNull() ? 1 : f->asInteger();
    if (const engine::Field *f = d.findField(QStringLiteral("RAEE")))
        a.raee = f->asFloat();
    a.row = core::ArticleRow::fromSupplier(d);
    return a;
}

Connections::Connections(core::TDati &dati, core::Pricing *pricing, const platform::IniFile *assArt)
    : m_dati(dati), m_pricing(pricing), m_assArt(assArt)
{
}

QString Connections::GetArticlePrefix(const QString &list, const QString &sigf) const
{
    // Without a prefix file the supplier prefix is used as given, untrimmed.
    if (!m_assArt)
        return sigf;
    // The list names the section and the trimmed supplier prefix the key; the untrimmed prefix is
    // the default.
    return m_assArt->readString(list.trimmed(), sigf.trimmed(), sigf);
}

std::optional<SupplierArticle> Connections::ReadSupplierArticle(const QString &list, const QString &code)
{
    auto t = privateTable(m_dati, "mag00.dbf", "CODICE");
    // The CODICE index of mag00.dbf is keyed by list, then code.
    if (!t->findKey({list, code}))
        return std::nullopt;
    return SupplierArticle::fromDataset(*t);
}

bool Connections::WarehouseArticleExists(const QString &code)
{
    auto t = privateTable(m_dati, "Listino.dbf", "CODICE");
    // A blank code gives false whatever the table holds.
    return !code.trimmed().isEmpty() && t->findKey({code.trimmed()});
}

double Connections::priceUnder(const SupplierArticle &article, const QString &list)
{
    if (!m_pricing)
        return article.row.listPrice;
    // The price list in force is saved here and restored both after success and before rethrowing
    // a failure.
    const QString saved = m_dati.LisCli();
    double price = 0;
    try {
        m_dati.SetLisCli(list);
        // When the list made current reads back empty, the session's switches and price type 1 are
        // used instead of the list's own.
        const bool current = !m_dati.LisCli().trimmed().isEmpty();
        price = m_pricing->ArticlePrice(article.row, 0, current ? m_pricing->ListSwitches() : m_pricing->SessionSwitches(),
                                        current ? m_dati.PriceType() : 1, m_dati.LisCli());
    } catch (...) {
        m_dati.SetLisCli(saved);
        throw;
    }
    m_dati.SetLisCli(saved);
    return price;
}

double Connections::SalePrice(const SupplierArticle &article, const QString &saleList)
{
    return priceUnder(article, saleList.trimmed());
}

double Connections::CostPrice(const SupplierArticle &article)
{
    if (!m_pricing)
        return article.row.listPrice;
    return m_pricing->BuyingCost(article.row);
}

void Connections::AddConnection(const QString &warehouseCode, const SupplierArticle &article)
{
    // CODICEINT receives the supplier article's code, the key the look-up later searches with its
    // list.
    auto links = privateTable(m_dati, "Conness.dbf", "CODICE");
    links->append();
    set(*links, "CODICE", warehouseCode);
    set(*links, "LISTINO", article.list);
    set(*links, "CODICEINT", article.code);
    set(*links, "SIGF", article.sigf);
    set(*links, "CODF", article.codf);
    set(*links, "DESCRIZION", article.description);
    links->post();
}

bool Connections::FindConnectedArticle(const QString &list, const QString &supplierCode,
                                       const ConnectionSettings &settings, QString &counterAccount, QString &vatCode,
                                       QString &warehouseCode)
{
    return find(list, supplierCode, settings, counterAccount, vatCode, warehouseCode, true, nullptr);
}

bool Connections::LookUpConnectedArticle(const QString &list, const QString &supplierCode,
                                         const ConnectionSettings &settings, QString &counterAccount,
                                         QString &vatCode, QString &warehouseCode, bool *toWrite)
{
    return find(list, supplierCode, settings, counterAccount, vatCode, warehouseCode, false, toWrite);
}

bool Connections::find(const QString &list, const QString &supplierCode, const ConnectionSettings &settings,
                       QString &counterAccount, QString &vatCode, QString &warehouseCode, bool write, bool *toWrite)
{
    // Cleared first, so only the would-write path below reports true.
    if (toWrite)
        *toWrite = false;
    const QString l = list.trimmed();
    // The comparison is on the trimmed name and ignores case.
    if (l.compare(QLatin1String("Magazzino"), Qt::CaseInsensitive) == 0
        || l.compare(QLatin1String("Fuori listino"), Qt::CaseInsensitive) == 0
        || l.compare(QLatin1String("Commento"), Qt::CaseInsensitive) == 0)
        return false;
    // This default stays unless a connected warehouse article supplies its own CSP.
    counterAccount = settings.counterAccount;

    auto articles = privateTable(m_dati, "Listino.dbf", "CODICE");
    auto links = privateTable(m_dati, "Conness.dbf", "CODICEINT");
    if (links->findKey({l, supplierCode})) {
        warehouseCode = links->fieldByName(QStringLiteral("CODICE")).asString().trimmed();
        // A connection whose warehouse article is gone still returns true, with the settings'
        // counter account.
        if (articles->findKey({warehouseCode}))
            counterAccount = articles->fieldByName(QStringLiteral("CSP")).asString();
        const auto supplier = ReadSupplierArticle(l, supplierCode);
        // The VAT comes from the supplier article, empty when that article no longer exists.
        vatCode = supplier ? supplier->vat : QString();
        return true;
    }
    // Unlike the non-supplier lists, this path clears the codes; the counter account stays the
    // settings' one.
    if (!settings.createArticle) {
        warehouseCode.clear();
        vatCode.clear();
        return false;
    }
    const auto supplier = ReadSupplierArticle(l, supplierCode);
    if (!supplier) {
        warehouseCode.clear();
        vatCode.clear();
        counterAccount = settings.counterAccount;
        return false;
    }
    const QString prefix = GetArticlePrefix(supplier->list, supplier->sigf);
    // For example prefix "AB" and supplier code "123/" give "AB123".
    const QString newCode = TrimTrailingNonAlnum(prefix + supplier->codf);

    const bool exists = articles->findKey({newCode});
    // The look-up-only path: at least a connection row would be written, so toWrite is true
    // whether or not the article exists.
    if (!write) {
        if (toWrite)
            *toWrite = true;
        warehouseCode = exists ? articles->fieldByName(QStringLiteral("CODICE")).asString().trimmed() : newCode;
        vatCode = exists ? articles->fieldByName(QStringLiteral("IVA")).asString() : supplier->vat;
        counterAccount = exists ? articles->fieldByName(QStringLiteral("CSP")).asString() : settings.counterAccount;
        return true;
    }
    // The prices first: they read other tables and make price lists current.
    double sale = 0, cost = 0;
    // Prices are needed only for an article still to be made.
    if (!exists) {
        sale = SalePrice(*supplier, settings.saleList);
        cost = CostPrice(*supplier);
    }

    // The connection, the category and the article: all or none.
    engine::Transaction tx(m_dati.database());
    // An existing article with that code only gains a connection row; its values are not changed.
    if (exists) {
        warehouseCode = articles->fieldByName(QStringLiteral("CODICE")).asString().trimmed();
        vatCode = articles->fieldByName(QStringLiteral("IVA")).asString();
        counterAccount = articles->fieldByName(QStringLiteral("CSP")).asString();
        AddConnection(warehouseCode, *supplier);
        tx.commit();
        return true;
    }
    warehouseCode = newCode;
    vatCode = supplier->vat;
    counterAccount = settings.counterAccount;
    AddConnection(newCode, *supplier);
    auto categories = privateTable(m_dati, "Categ.DBF", "ESISTE");
    const QString category = prefix.trimmed();
    // The nearest key may be a later category or the end, so an exact match of the trimmed name is
    // checked.
    categories->findNearest({category});
    const bool found =
        !categories->eof() && categories->fieldByName(QStringLiteral("CATEGORIA")).asString().trimmed() == category;
    if (!found) {
        categories->append();
        set(*categories, "CATEGORIA", category);
        set(*categories, "CODICE", category);
        set(*categories, "IMP", false);
        categories->post();
    }
    articles->append();
    set(*articles, "CODICE", newCode);
    set(*articles, "CARSIGLA", int(prefix.size()));
    set(*articles, "CATEGORIA", prefix);
    set(*articles, "BARCODE", supplier->barcode);
    set(*articles, "DESCRIZION", supplier->description);
    set(*articles, "UM", supplier->unit);
    set(*articles, "VALUTA", supplier->currency);
    set(*articles, "NPEZZI", supplier->pieces);
    set(*articles, "IVA", supplier->vat);
    set(*articles, "RAEE", supplier->raee);
    set(*articles, "PR_LISTINO", sale);
    set(*articles, "SCONTO", 0);
    set(*articles, "PREZZO", sale);
    // The buying price is for the supplier's price unit, the pieces copied
    // above: the article's cost is for the same unit, as its price is.
    set(*articles, "COSTO", cost);
    set(*articles, "INVENTARIO", true);
    set(*articles, "STATO", 1);
    articles->post();
    // Committed only once the article row has been posted, after the connection and any category.
    tx.commit();
    return true;
}

} // namespace catalog
