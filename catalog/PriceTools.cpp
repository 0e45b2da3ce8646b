/*
 * Implements two list-price tools over the Listini table. walkArticles opens the table if needed,
 * moves it to the CODICE index and visits every row in one transaction, reporting progress.
 * However the walk ends, it restores the index, the open state and the controls. VaryListPrices
 * scales PR_LISTINO by a percentage for codes in a range. RecalcListPrices derives each non-fixed
 * article's price and RAEE from its Conness supplier links, priced by core::Pricing and converted
 * by core::Currency. Both return the number of rows they changed.
 */
#include "catalog/PriceTools.h"

#include "core/Currency.h"
#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/UserInteraction.h"

#include <QList>

namespace catalog {

namespace {

const QString kCode = QStringLiteral("CODICE");

// Walks the warehouse articles in code order inside one transaction; the
// table's index and the grids are given back however it ends.
template <typename Visit> int walkArticles(core::TDati &dati, const std::function<void(int, int)> &step, Visit visit)
{
    engine::Table &t = *dati.Listini;
    const bool wasOpen = t.isActive();
    const QString index = t.indexName();
    int changed = 0;
    t.disableControls();
    // The cleanup cancels any edit a failed visit left unposted. An open table gets its index back
    // and is refreshed; a table opened here is closed.
    const auto restore = [&] {
        if (t.isEditing())
            t.cancel();
        if (wasOpen) {
            if (t.indexName() != index)
                t.setIndexName(index);
            t.refresh();
        } else {
            t.close();
        }
        t.enableControls();
    };
    try {
        // The commit happens only after every row has been visited, and an exception skips it.
        engine::Transaction tx(dati.database());
        if (!t.isActive())
            t.open();
        t.setIndexName(kCode);
        // The count is read before the loop, so the step callback always gets the same total;
        // position counts every row visited.
        const int count = t.recordCount();
        int position = 0;
        for (t.first(); !t.eof(); t.next()) {
            // Only rows for which the visit returns true are counted.
            if (visit(t))
                ++changed;
            if (step)
                step(++position, count);
        }
        tx.commit();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return changed;
}

} // namespace

bool InCodeRange(const QString &code, const QString &from, const QString &to)
{
    // Both ends are inclusive and the comparison is by character after trimming and upper-casing.
    // With from "A10" and to "A20", the code "a15" is inside, and "A2" is too, since "A2" sorts
    // after "A10" and before "A20". An empty to-bound admits only empty codes.
    const QString c = code.trimmed().toUpper();
    return c.compare(from.trimmed().toUpper()) >= 0 && c.compare(to.trimmed().toUpper()) <= 0;
}

int VaryListPrices(core::TDati &dati, const QString &from, const QString &to, double percent,
                   const std::function<void(int, int)> &step)
{
    return walkArticles(dati, step, [&](engine::Table &t) {
        if (!InCodeRange(t.fieldByName(kCode).asString(), from, to))
            return false;
        t.edit();
        engine::Field &price = t.fieldByName(QStringLiteral("PR_LISTINO"));
        // The percentage is relative: 10 turns 200 into 220, and -5 multiplies by 0.95.
        price.setValue(price.asFloat() * (1 + percent / 100));
        t.post();
        return true;
    });
}

int RecalcListPrices(core::TDati &dati, core::Pricing &pricing, const core::Currency &currency,
                     const PriceRecalcOptions &o, platform::IUserInteraction *ui,
                     const std::function<void(int, int)> &step)
{
    engine::Database &db = dati.database();
    bool missingRate = false;
    const int written = walkArticles(dati, step, [&](engine::Table &t) {
        // Articles flagged FIX are never rewritten or counted.
        if (t.fieldByName(QStringLiteral("FIX")).asBoolean())
            return false;
        const QString code = t.fieldByName(kCode).asString();
        const QString articleCurrency = t.fieldByName(QStringLiteral("VALUTA")).asString().trimmed();
        // Every connection's price per piece and RAEE, in the article's currency.
        double lowest = 0, highest = 0, raeeLow = 0, raeeHigh = 0;
        engine::Statement links =
            db.prepare(QStringLiteral("SELECT LISTINO, CODICEINT FROM Conness WHERE CODICE = ? ORDER BY rowid"));
        links.bind(1, code);
        while (links.next()) {
            // A link whose supplier article cannot be found adds nothing.
            const std::optional<core::ArticleRow> a = pricing.FindSupplierArticle(links.textValue(0), links.textValue(1));
            if (!a)
                continue;
            // Each supplier article is priced with the dialog's switches and then divided per
            // piece, with 0 pieces taken as 1: a price of 12 with 4 pieces gives 3.
            const double price = pricing.ArticlePrice(*a, 0, o.switches, 1, dati.LisCli());
            double unit = a->pieces != 0 ? price / a->pieces : price;
            double raee = a->raee;
            // Conversion happens only when the currencies differ. If either the price or the RAEE
            // cannot be converted, the link is dropped and a single warning is raised at the end.
            if (a->currency.trimmed() != articleCurrency) {
                const auto u = currency.TryConvert(a->currency.trimmed(), articleCurrency, unit,
                                                   core::RoundMode::Nearest, 1, 4);
                const auto r = currency.TryConvert(a->currency.trimmed(), articleCurrency, raee,
                                                   core::RoundMode::Nearest, 1, 4);
                if (!u || !r) {
                    missingRate = true;
                    continue;
                }
                unit = *u;
                raee = *r;
            }
            // A connection without a price gives none.
            if (unit != 0) {
                // A value of 0 means no price has been found yet, so the first nonzero unit sets
                // both lowest and highest.
                if (lowest == 0 || unit < lowest)
                    lowest = unit;
                if (highest == 0 || unit > highest)
                    highest = unit;
            }
            // raeeLow ignores zero RAEE but raeeHigh does not: links with RAEE 0 and 2 give 2 for
            // both.
            if (raee != 0 && (raeeLow == 0 || raee < raeeLow))
                raeeLow = raee;
            if (raeeHigh == 0 || raee > raeeHigh)
                raeeHigh = raee;
        }
        bool changed = false;
        // The price is written only when at least one link gave a nonzero unit price.
        if (lowest != 0 && highest != 0) {
            double price = o.highest ? highest : lowest;
            // The markup is applied before the discount: 10 with a 20 markup and a 10 discount
            // gives 12, then 10.8.
            price = price * (1 + o.markup / 100);
            price = price * (1 - o.discount / 100);
            // Rounded in the article's currency: to its last decimal with the
            // precision switch, else small prices to the last decimal and the
            // others up in steps of 100 of it.
            const double threshold = articleCurrency == QLatin1String("EUR") ? 1 : 100;
            const bool fine = o.switches.precision || price <= threshold;
            // Converting a currency to itself serves only to apply that rounding.
            const std::optional<double> rounded =
                currency.TryConvert(articleCurrency, articleCurrency, price,
                                    fine ? core::RoundMode::Nearest : core::RoundMode::Up, fine ? 1 : 100);
            if (!rounded) {
                missingRate = true;
            } else {
                // The per-piece price is multiplied back by the article's NPEZZI, with 0 taken as
                // 1: a unit of 2.5 with 10 pieces gives 25. SCONTO is cleared with it.
                const qint64 pieces = t.fieldByName(QStringLiteral("NPEZZI")).asInteger();
                t.edit();
                t.fieldByName(QStringLiteral("PR_LISTINO")).setValue(*rounded * double(pieces == 0 ? 1 : pieces));
                t.fieldByName(QStringLiteral("SCONTO")).setValue(0);
                changed = true;
            }
        }
        // With RAEE calculation on, the field is written and the row counted even when no link
        // gave a price; RAEE is then 0.
        if (o.calcRaee) {
            if (!t.isEditing())
                t.edit();
            t.fieldByName(QStringLiteral("RAEE")).setValue(o.highest ? raeeHigh : raeeLow);
            changed = true;
        }
        // A single post saves both the price and the RAEE.
        if (t.isEditing())
            t.post();
        return changed;
    });
    // One warning is shown after the whole walk, not one per article, and only when a user
    // interface exists.
    if (missingRate && ui)
        ui->showWarning(QStringLiteral("Tasso di conversione non trovato."));
    return written;
}

} // namespace catalog
