#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace engine {
class Database;
class RowWriter;
struct FieldDef;
} // namespace engine

namespace platform {
class IUserInteraction;
}

namespace core {

// A warehouse causal (CAUSMAG.DBF): one whole-number multiplier per stock
// figure, and three flags (1 = yes) for the last cost and the dates of the
// last issue and receipt. An empty multiplier counts as 0.
struct StockCausal {
    QString code;
    int ES = 0, GI = 0, VG = 0, CF = 0, AC = 0, VC = 0, SV = 0, AS = 0, VS = 0;
    int NGM = 0, QO = 0, VO = 0, QI = 0, VI = 0, DUS = 0, DUC = 0, UCA = 0;
};

// The stock figures of the warehouse articles (Listino.dbf), moved by the
// lines of stored documents under their document's warehouse causal: sign +1
// applies a line, -1 takes it back. The figures are written straight to the
// article rows on the caller's connection, so a document's save or delete
// moves its stock inside its own transaction.
class Stock {
public:
    // The amount conversion between currencies (from, to, value, mode, step).
    using ConvertAmountFn = std::function<double(const QString &, const QString &, double,
                                                 const QString &, double)>;

    Stock(engine::Database &db, ConvertAmountFn convertAmount, platform::IUserInteraction *ui);
    ~Stock();
    Stock(const Stock &) = delete;
    Stock &operator=(const Stock &) = delete;

    // The causal with that code; none for an empty or unknown code.
    static std::optional<StockCausal> FindCausal(engine::Database &db, const QString &code);

    // The causal whose multipliers apply, and the currency of the document's amounts.
    void SetCausal(const StockCausal &causal) { m_causal = causal; }
    const StockCausal &Causal() const { return m_causal; }
    void SetDocumentCurrency(const QString &currency) { m_currency = currency; }
    // Missing articles are not reported (the session's cNoWarningMagazzino).
    void SetNoWarning(bool on) { m_noWarning = on; }
    // The count of the stock sets the costs by date afterwards: its replay
    // leaves COSTO alone.
    void SetCostsLeft(bool on) { m_costsLeft = on; }

    // Moves one line. Only "Magazzino" lines with an article code move stock,
    // and only articles kept in stock (INVENTARIO). True when the article is
    // kept in stock and ends under its minimum: QUANT - IMPEGNATO + ORDINATO < SCORTA.
    bool UpdateStock(int sign, const QString &lineKind, const QDate &date, double amount,
                     double quantity, const QString &articleCode);
    // Adds sign × ES × quantity to the article's inventory quantity QI.
    void AddInventoryQty(int sign, const QString &articleCode, double quantity);

private:
    struct Article;
    std::optional<Article> findArticle(const QString &code);
    void warnMissing(const QString &text);

    engine::Database &m_db;
    ConvertAmountFn m_convert;
    platform::IUserInteraction *m_ui;
    StockCausal m_causal;
    QString m_currency;
    bool m_noWarning = false;
    bool m_costsLeft = false;
    QString m_findSql;
    const engine::FieldDef *m_codeField = nullptr;
    std::unique_ptr<engine::RowWriter> m_figures;
    std::unique_ptr<engine::RowWriter> m_inventory;
};

} // namespace core
