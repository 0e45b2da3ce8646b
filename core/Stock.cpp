/*
 * Applies one document line to an article's stock figures under the causal set on the object, or
 * adds to its inventory quantity. Both paths look the article up by its stored code, change the
 * figures in memory and write them back by rowid. The lookup statement is built once per object,
 * and each write goes through a row writer made on first use. SetCausal and SetDocumentCurrency
 * must therefore be called before a document's lines are applied. FindCausal reads a causal's
 * multipliers without needing an object.
 */
#include "core/Stock.h"

#include "core/ArticleCost.h"

#include "engine/Database.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/WriteRules.h"
#include "platform/UserInteraction.h"

namespace core {

namespace {

// Names passed to Database::table; the SQL uses the qualified name that the database gives for
// each.
const QString ArticleTable = QStringLiteral("Listino.dbf");
const QString CausalTable = QStringLiteral("CAUSMAG.DBF");

// The figures a line moves, in the order they are applied.
enum Figure { QUANT, ORDINATO, IMPEGNATO, GIACENZA, CARICO, CARICO_VA, CALTRI, SVENDITA, SALTRI,
              SCARICO_VA, VALORE, COSTO, FigureCount };
// Must list the columns in the enum's order. findArticle reads the figures from SELECT column 3
// onward, and UpdateStock writes field i from figures[i], so a name out of place would swap two
// figures.
const char *const FigureNames[FigureCount] = {"QUANT", "ORDINATO", "IMPEGNATO", "GIACENZA", "CARICO",
                                              "CARICO_VA", "CALTRI", "SVENDITA", "SALTRI",
                                              "SCARICO_VA", "VALORE", "COSTO"};

// The row writer's fields are the twelve figures at indexes 0 to 11, then DUSCARICO at FigureCount
// (12) and DUCARICO at 13, the indexes UpdateStock sets.
QStringList figureFields()
{
    QStringList out;
    for (const char *n : FigureNames)
        out << QString::fromLatin1(n);
    return out << QStringLiteral("DUSCARICO") << QStringLiteral("DUCARICO");
}

// The key as the table stores it (cut to size and right-trimmed).
QVariant storedKey(engine::Database &db, const QString &table, const QString &field, const QString &value)
{
    // Without a definition for the field, the value is bound as given. A value the storage rules
    // turn to null makes callers report no row.
    const engine::FieldDef *def = db.table(table).field(field);
    return def ? engine::WriteRules::toStorage(*def, value) : QVariant(value);
}

} // namespace

// One article row as findArticle reads it; rowid is where UpdateStock and AddInventoryQty write
// back. pieces starts at 1 but always takes NPEZZI's stored value.
struct Stock::Article {
    qint64 rowid = 0;
    bool inventario = false;
    QString currency;
    double figures[FigureCount] = {};
    QDate lastIssue;   // DUSCARICO
    QDate lastReceipt; // DUCARICO
    double minimum = 0; // SCORTA
    double inventoryQty = 0; // QI
    double pieces = 1; // NPEZZI: the pieces of its price unit, the unit of COSTO
};

Stock::Stock(engine::Database &db, ConvertAmountFn convertAmount, platform::IUserInteraction *ui)
    : m_db(db), m_convert(std::move(convertAmount)), m_ui(ui)
{
}

Stock::~Stock() = default;

std::optional<StockCausal> Stock::FindCausal(engine::Database &db, const QString &code)
{
    const QVariant key = storedKey(db, CausalTable, QStringLiteral("CODICE"), code);
    if (key.isNull())
        return std::nullopt;
    // The statement is cached by its text, so it is reset on both paths before the next use. The
    // first row by rowid wins when a code repeats. AS is quoted because it is an SQL keyword.
    engine::Statement &st = db.cached(
        QStringLiteral("SELECT CODICE, ES, GI, VG, CF, AC, VC, SV, \"AS\", VS, NGM, QO, VO, QI, VI, DUS, DUC, UCA "
                       "FROM %1 WHERE CODICE = ?1 ORDER BY rowid LIMIT 1")
            .arg(db.qualifiedName(db.table(CausalTable))));
    st.bind(1, key);
    if (!st.next()) {
        st.reset();
        return std::nullopt;
    }
    StockCausal c;
    c.code = st.textValue(0);
    // Pointers in the same order as the SELECT's columns 1 to 17, so the loop fills each
    // multiplier from column i + 1.
    int *const multipliers[] = {&c.ES, &c.GI, &c.VG, &c.CF, &c.AC, &c.VC, &c.SV, &c.AS, &c.VS,
                                &c.NGM, &c.QO, &c.VO, &c.QI, &c.VI, &c.DUS, &c.DUC, &c.UCA};
    for (int i = 0; i < int(std::size(multipliers)); ++i)
        *multipliers[i] = int(st.intValue(i + 1)); // an empty multiplier reads as 0
    st.reset();
    return c;
}

std::optional<Stock::Article> Stock::findArticle(const QString &code)
{
    if (m_findSql.isEmpty()) {
        // Made once per object: a document's save looks up an article per line.
        const engine::TableDef &articles = m_db.table(ArticleTable);
        // Kept so that each lookup converts the code to its stored form with the table's own rule.
        m_codeField = articles.field(QStringLiteral("CODICE"));
        QString columns;
        for (const char *n : FigureNames)
            columns += QStringLiteral(", ") + QString::fromLatin1(n);
        // Columns are 0 rowid, 1 INVENTARIO, 2 VALUTA, 3–14 the figures, 15 DUSCARICO, 16
        // DUCARICO, 17 SCORTA, 18 QI and 19 NPEZZI; the reads below walk them in that order.
        m_findSql = QStringLiteral("SELECT rowid, INVENTARIO, VALUTA%1, DUSCARICO, DUCARICO, SCORTA, QI, NPEZZI FROM %2 "
                                   "WHERE CODICE = ?1 ORDER BY rowid LIMIT 1")
                        .arg(columns, m_db.qualifiedName(articles));
    }
    const QVariant key = m_codeField ? engine::WriteRules::toStorage(*m_codeField, code) : QVariant(code);
    if (key.isNull())
        return std::nullopt;
    engine::Statement &st = m_db.cached(m_findSql);
    st.bind(1, key);
    if (!st.next()) {
        st.reset();
        return std::nullopt;
    }
    Article a;
    a.rowid = st.intValue(0);
    // A null INVENTARIO counts as not kept in stock.
    a.inventario = !st.isNull(1) && st.intValue(1) != 0;
    a.currency = st.textValue(2);
    int col = 3;
    for (double &f : a.figures)
        f = st.doubleValue(col++);
    a.lastIssue = engine::WriteRules::parseIsoDate(st.textValue(col++));
    a.lastReceipt = engine::WriteRules::parseIsoDate(st.textValue(col++));
    a.minimum = st.doubleValue(col++);
    a.inventoryQty = st.doubleValue(col++);
    a.pieces = st.doubleValue(col++);
    st.reset();
    return a;
}

void Stock::warnMissing(const QString &text)
{
    // Either the session switch or a missing interface silences the warning.
    if (!m_noWarning && m_ui)
        m_ui->showWarning(text);
}

bool Stock::UpdateStock(int sign, const QString &lineKind, const QDate &date, double amount,
                        double quantity, const QString &articleCode)
{
    // Every early return gives false, so callers cannot tell a skipped line from one that moved
    // stock and stayed above its minimum.
    if (articleCode.trimmed().isEmpty())
        return false;
    if (lineKind.trimmed() != QLatin1String("Magazzino"))
        return false; // supplier articles, free lines and comments move no stock
    std::optional<Article> a = findArticle(articleCode);
    if (!a) {
        warnMissing(QStringLiteral("Impossibile aggiornare il magazzino.\rListino:") + lineKind
                    + QStringLiteral(" CodArt:") + articleCode);
        return false;
    }
    // An article not kept in stock is found but never written.
    if (!a->inventario)
        return false;

    const StockCausal &c = m_causal;
    const double s = sign;
    const double q = quantity;
    // The amount in the article's currency, converted afresh for each value figure.
    auto v = [&] { return m_convert ? m_convert(m_currency, a->currency, amount, QStringLiteral("V"), 1) : amount; };
    double *f = a->figures;
    // Each figure moves by sign × multiplier × quantity (or value). Example: a sale with ES = -1
    // of 5 pieces, taken back with sign -1, adds 5 to QUANT.
    f[QUANT] += s * c.ES * q;
    f[ORDINATO] += s * c.QO * q;
    f[IMPEGNATO] += s * c.QI * q;
    f[GIACENZA] += s * c.GI * q;
    f[CARICO] += s * c.CF * q;
    f[CARICO_VA] += s * c.VC * v();
    f[CALTRI] += s * c.AC * q;
    f[SVENDITA] += s * c.SV * q;
    f[SALTRI] += s * c.AS * q;
    f[SCARICO_VA] += s * c.VS * v();
    // Below, COSTO is set only by a causal with UCA = 1 that opens no year, and never while
    // m_costsLeft is on. Example without conversion: an amount of 100 for 4 pieces gives
    // ArticleCost(25, pieces); a zero quantity gives 0.
    f[VALORE] += s * c.VG * v();
    // An opening restates the stock at the cost it had: it sets no purchase cost.
    if (c.UCA == 1 && c.GI == 0 && !m_costsLeft)
        // The line's cost of one piece, whatever the sign, for the article's price unit.
        f[COSTO] = q != 0 ? ArticleCost(v() / q, a->pieces) : 0;
    // Dates only move forward. Taking a line back with sign -1 leaves a later date as it is, and
    // an invalid date changes nothing.
    if (c.DUS == 1 && date.isValid() && (!a->lastIssue.isValid() || date > a->lastIssue))
        a->lastIssue = date;
    if (c.DUC == 1 && date.isValid() && (!a->lastReceipt.isValid() || date > a->lastReceipt))
        a->lastReceipt = date;

    // Created on first use and reused for every later line of this object.
    if (!m_figures)
        m_figures = std::make_unique<engine::RowWriter>(m_db, m_db.table(ArticleTable), figureFields());
    // Every figure is written back, changed or not; an invalid date is stored as null.
    for (int i = 0; i < FigureCount; ++i)
        m_figures->set(i, f[i]);
    m_figures->set(FigureCount, a->lastIssue.isValid() ? QVariant(a->lastIssue) : QVariant());
    m_figures->set(FigureCount + 1, a->lastReceipt.isValid() ? QVariant(a->lastReceipt) : QVariant());
    m_figures->update(a->rowid);

    // Example: QUANT 10, IMPEGNATO 4 and ORDINATO 1 give 7, which returns true when SCORTA is 8.
    return f[QUANT] - f[IMPEGNATO] + f[ORDINATO] < a->minimum;
}

void Stock::AddInventoryQty(int sign, const QString &articleCode, double quantity)
{
    // Unlike UpdateStock, there is no line-kind or INVENTARIO check: any article that is found
    // gets the change.
    std::optional<Article> a = findArticle(articleCode);
    if (!a) {
        warnMissing(QStringLiteral("Impossibile aggiornare il magazzino.\rCodArt:") + articleCode);
        return;
    }
    if (!m_inventory)
        m_inventory = std::make_unique<engine::RowWriter>(m_db, m_db.table(ArticleTable),
                                                          QStringList{QStringLiteral("QI")});
    // ES comes from the causal set last. Example: QI 3, ES 1, quantity 2 and sign -1 store 1.
    m_inventory->set(0, a->inventoryQty + m_causal.ES * quantity * sign);
    m_inventory->update(a->rowid);
}

} // namespace core
