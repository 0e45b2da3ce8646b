/*
 * Computes the warehouse figures behind the stock tool windows over the data module's database.
 * The selections bind what the user typed and hand the statement to load, which refills
 * QSottoScorta, QInventario or QStorico on its first row. ComputeInventory rewrites every
 * article's QI and VI in five steps within one transaction, so SelectInventory shows its result
 * only after it has run. FillAvailability fills the working copy's Esistenze and KeepShortfall
 * trims it. addLines appends QSottoScorta's or QInventario's rows to the open document.
 */
#include "warehouse/StockTools.h"

#include "core/ArticleCost.h"
#include "core/Dati.h"
#include "core/DeferredWarnings.h"
#include "core/DocumentSession.h"
#include "core/Stock.h"
#include "core/StockCount.h"
#include "core/VatInclusion.h"
#include "core/WorkingCopy.h"
#include "engine/Database.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/RowWriter.h"
#include "engine/Statement.h"
#include "engine/Table.h"
#include "platform/Progress.h"
#include "warehouse/StockTables.h"

#include <QHash>

#include <optional>
#include <vector>

namespace warehouse {

namespace {

// What an article can give: on hand, less committed, plus on order (an empty figure counts as 0).
const QString Availability = QStringLiteral("(IFNULL(QUANT, 0) - IFNULL(IMPEGNATO, 0) + IFNULL(ORDINATO, 0))");

double floatOf(const engine::Dataset &d, const char *name)
{
    return d.fieldByName(QString::fromLatin1(name)).asFloat();
}
QString textOf(const engine::Dataset &d, const char *name)
{
    return d.fieldByName(QString::fromLatin1(name)).asString();
}

// Loads a statement's result into a memory table, opened on its first row.
void load(engine::MemTable &table, engine::Statement &st, bool withStructure)
{
    // Closing before the load and moving to the first row after it make a table already open on an
    // earlier result start over on the new rows; withStructure is passed through unchanged and is
    // true only for the stock history.
    table.close();
    table.loadFromStatement(st, withStructure);
    table.open();
    table.first();
}

} // namespace

StockTools::StockTools(core::TDati &dati, core::TDatiTmp *tmp, platform::IProgress *progress)
    : m_dati(dati), m_tmp(tmp), m_db(dati.database()), m_progress(progress)
{
}

// ---- under-stock ------------------------------------------------------------------

bool StockTools::SelectUnderStock()
{
    // An article is listed when its availability is below SCORTA (an empty minimum counts as 0) or
    // below 0: QUANT 5, IMPEGNATO 8, ORDINATO 2 gives -1 and is listed even with no minimum, while
    // QUANT 10, IMPEGNATO 2, SCORTA 6 gives 8 and is not.
    engine::Statement st = m_db.prepare(
        QStringLiteral("SELECT * FROM %1 WHERE (INVENTARIO <> 0) AND ((%2 < IFNULL(SCORTA, 0)) OR (%2 < 0)) "
                       "ORDER BY CATEGORIA, CODICE")
            .arg(m_db.qualifiedName(m_db.table(ArticleTable)), Availability));
    load(*m_dati.QSottoScorta, st, false);
    return true;
}

// ---- inventory -----------------------------------------------------------------------

void StockTools::ComputeInventory(const QString &year)
{
    const QString articles = m_db.qualifiedName(m_db.table(ArticleTable));
    const QString headers = m_db.qualifiedName(m_db.table(HeaderTable));
    const QString lines = m_db.qualifiedName(m_db.table(LineTable));
    const QString causals = m_db.qualifiedName(m_db.table(CausalTable));
    core::DeferredWarnings deferred(m_dati.ui());
    // End is declared after deferred, so it is destroyed first and flushes while deferred still
    // exists; its destructor runs on a normal return and when a step throws, so the progress is
    // hidden either way and the stock warnings of step 4 are shown together.
    struct End {
        platform::IProgress *progress;
        core::DeferredWarnings &deferred;
        ~End()
        {
            if (progress)
                progress->hideProgress();
            deferred.flush();
        }
    } end{m_progress, deferred};
    auto show = [&](const char *caption, const char *text, int steps) {
        if (m_progress)
            m_progress->showProgress(QString::fromUtf8(caption), QString::fromUtf8(text), steps);
    };
    auto stepProgress = [&] {
        if (m_progress)
            m_progress->stepProgress();
    };

    // All five steps write inside this one transaction, and commit is called only after step 5.
    engine::Transaction tx(m_db, engine::Database::TransactionMode::Immediate);

    // 1. The previous inventory cleared.
    show("Inventari precedenti", "Cancellazione", 1);
    // Every article is cleared, not only the inventoried ones, so articles no purchase touches
    // stay at 0 through step 2.
    m_db.exec(QStringLiteral("UPDATE %1 SET QI = 0.0, VI = 0.0").arg(articles));
    stepProgress();

    // The warehouse articles by stored code: row and currency.
    struct Article {
        qint64 rowid;
        QString currency;
        double qi = 0, vi = 0;
    };
    // When two articles share a code, ORDER BY rowid and the contains check keep the first one,
    // and only that row receives the year's purchases.
    QHash<QString, Article> byCode;
    {
        engine::Statement st = m_db.prepare(QStringLiteral("SELECT rowid, CODICE, VALUTA FROM %1 ORDER BY rowid").arg(articles));
        while (st.next()) {
            const QString code = st.textValue(1);
            if (!byCode.contains(code))
                byCode.insert(code, Article{st.intValue(0), st.textValue(2)});
        }
    }

    // 2. The purchases of the year (documents whose causal moves the value
    // received): every line counts, equal lines of one document too.
    {
        // A document counts as a purchase when its causal has VC above 0; lines whose code matches
        // no article are skipped in the loop.
        engine::Statement st = m_db.prepare(
            QStringLiteral("SELECT T.VALUTA, D.CODART, D.QTA, D.PREZZO2 FROM %1 T, %2 D WHERE T.ANNO = ?1 "
                           "AND T.NUMERO = D.NUMERO AND T.COD_CAUS IN (SELECT CODICE FROM %3 WHERE VC > 0) "
                           "ORDER BY T.DATA, D.CODART, T.NUMERO, D.RIGA, D.rowid")
                .arg(headers, lines, causals));
        st.bind(1, year);
        int rows = 0;
        while (st.next()) {
            auto a = byCode.find(st.textValue(1));
            if (a == byCode.end())
                continue;
            // QI sums the purchased quantities and VI the line totals PREZZO2, converted from the
            // document's currency into the article's; without a working copy the amount is added
            // unconverted.
            a->qi += st.doubleValue(2);
            const double amount = st.doubleValue(3);
            a->vi += m_tmp ? m_tmp->ConvertAmount(st.textValue(0), a->currency, amount, QStringLiteral("V"), 1) : amount;
            ++rows;
        }
        show("Costo medio unitario", "Calcolo", 1);
        engine::RowWriter writer(m_db, m_db.table(ArticleTable), {QStringLiteral("QI"), QStringLiteral("VI")});
        for (const Article &a : std::as_const(byCode)) {
            if (a.qi == 0 && a.vi == 0)
                continue;
            writer.set(0, a.qi);
            writer.set(1, a.vi);
            writer.update(a.rowid);
        }
        stepProgress();
    }

    // 3. The average purchase cost, or the article's cost when it was not bought.
    show("Costo medio unitario", "Assegnazione", 2);
    // The summed value becomes a unit cost: 10 pieces for 50 plus 30 pieces for 110 give QI 40 and
    // VI 160, so VI becomes 4; rows with QI 0 are left out, so nothing divides by zero.
    m_db.exec(QStringLiteral("UPDATE %1 SET VI = VI / QI WHERE QI <> 0.0").arg(articles));
    stepProgress();
    {
        // The article's cost is for its price unit: the inventory values one piece.
        struct Fallback {
            qint64 rowid;
            double value;
        };
        std::vector<Fallback> fallbacks;
        // Articles still without a cost take COSTO turned into the cost of one piece with NPEZZI;
        // all rows are read before the first write, so no update runs while this select is still
        // stepping over the same table.
        engine::Statement st = m_db.prepare(
            QStringLiteral("SELECT rowid, COSTO, NPEZZI FROM %1 WHERE IFNULL(VI, 0.0) = 0.0").arg(articles));
        while (st.next())
            fallbacks.push_back({st.intValue(0), core::PieceCost(st.doubleValue(1), st.doubleValue(2))});
        engine::RowWriter writer(m_db, m_db.table(ArticleTable), {QStringLiteral("VI")});
        for (const Fallback &f : fallbacks) {
            writer.set(0, f.value);
            writer.update(f.rowid);
        }
    }
    stepProgress();

    // 4. The quantities of the year's stock, by their causal's ES.
    m_db.exec(QStringLiteral("UPDATE %1 SET QI = 0.0").arg(articles));
    {
        // The year's stock as every command counts it: from its opening
        // document, or on what the years before left when it has none.
        const QString from = core::FirstCountedYear(m_db, year);
        // The count repeats the select's filter (documents from the first counted year to this
        // one, warehouse lines with a code), giving the progress one step per row read.
        const int count = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 T, %2 D WHERE T.ANNO <= ?1 "
                                                     "AND T.ANNO >= ?2 AND D.LISTINO = 'Magazzino' AND D.CODART <> '' "
                                                     "AND T.NUMERO = D.NUMERO").arg(headers, lines),
                                      {year, from}).toInt();
        show("Quantità movimentate", "Calcolo", count);
        engine::Statement st = m_db.prepare(
            QStringLiteral("SELECT T.COD_CAUS, D.CODART, D.QTA FROM %1 T, %2 D WHERE T.ANNO <= ?1 AND T.ANNO >= ?2 "
                           "AND D.LISTINO = 'Magazzino' AND D.CODART <> '' AND D.CODART IS NOT NULL "
                           "AND T.NUMERO = D.NUMERO ORDER BY T.DATA, T.NUMERO, D.RIGA, D.rowid")
                .arg(headers, lines));
        st.bind(1, year);
        st.bind(2, from);
        core::Stock stock(m_db, {}, &deferred);
        if (core::DocumentSession *s = m_tmp ? &m_tmp->session() : nullptr)
            stock.SetNoWarning(s->cNoWarningMagazzino());
        QString previous;
        bool first = true, known = false;
        while (st.next()) {
            const QString code = st.textValue(0);
            // The causal is looked up only when it differs from the previous row's; rows are
            // ordered by date, so causals A, A, B, A cost three lookups. Rows whose causal
            // FindCausal does not know are skipped.
            if (first || code != previous) {
                const std::optional<core::StockCausal> c = core::Stock::FindCausal(m_db, code);
                known = c.has_value();
                if (known)
                    stock.SetCausal(*c);
                previous = code;
                first = false;
            }
            if (known)
                stock.AddInventoryQty(1, st.textValue(1), st.doubleValue(2));
            stepProgress();
        }
    }

    // 5. The value of the inventory.
    show("Inventario", "Calcolo", 1);
    // QI now holds the counted quantity and VI the unit cost from step 3: QI 12 at VI 4 gives 48,
    // and a negative quantity gives a negative value.
    m_db.exec(QStringLiteral("UPDATE %1 SET VI = QI * VI").arg(articles));
    stepProgress();
    tx.commit();
}

bool StockTools::SelectInventory(bool nulls, bool negatives)
{
    QString filter;
    // Both boxes ticked leave the filter empty and list every inventoried article; each filter
    // ends in a space because it is spliced straight before ORDER BY.
    if (negatives && !nulls)
        filter = QStringLiteral("AND (QI <> 0.0) ");
    else if (nulls && !negatives)
        filter = QStringLiteral("AND (QI >= 0.0) ");
    else if (!nulls && !negatives)
        filter = QStringLiteral("AND (QI > 0.0) ");
    engine::Statement st = m_db.prepare(QStringLiteral("SELECT * FROM %1 WHERE (INVENTARIO <> 0) %2ORDER BY CODICE")
                                            .arg(m_db.qualifiedName(m_db.table(ArticleTable)), filter));
    load(*m_dati.QInventario, st, false);
    return true;
}

// ---- stock history -------------------------------------------------------------------------

bool StockTools::SelectHistory(const QString &code, const QDate &from, const QDate &to)
{
    // The code is trimmed for both the check and the binding; an empty code, or one with no
    // article row, returns false with QStorico left as it was.
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty()
        || !m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODICE = ?1")
                            .arg(m_db.qualifiedName(m_db.table(ArticleTable))),
                        {trimmed})
                .toInt())
        return false;
    const QDate low = std::min(from, to), high = std::max(from, to);
    // Only documents whose causal moves at least one figure.
    QStringList moves;
    // A document is kept when its causal has any of these figures non-zero and non-null; AS is
    // quoted because it is an SQL keyword.
    for (const char *f : {"ES", "GI", "VG", "CF", "AC", "VC", "SV", "\"AS\"", "VS", "NGM", "QO", "VO", "QI", "VI",
                          "DUS", "DUC", "UCA"})
        moves << QStringLiteral("((C.%1 <> 0) AND NOT (C.%1 IS NULL))").arg(QString::fromLatin1(f));
    engine::Statement st = m_db.prepare(
        QStringLiteral("SELECT T.ANNO, T.TIPODOC, T.NUMDOC, T.COD_CAUS, T.DATA, T.RAGSOC, T.VALUTA, D.CODART, "
                       "D.DESCRIZION, D.QTA, D.PREZZO2, D1.DESCRIZION AS DESCRIZI_1, C.DESCRIZION AS DESCRIZI_2 "
                       "FROM %1 D, %2 T, %3 D1, %4 C WHERE (T.DATA >= ?1) AND (T.DATA <= ?2) "
                       "AND (T.NUMERO = D.NUMERO) AND (T.TIPODOC = D1.DOC) AND (T.COD_CAUS = C.CODICE) "
                       "AND (D.CODART = ?3) AND (%5) ORDER BY T.ANNO ASC, T.DATA ASC, D.CODART ASC, D.DESCRIZION ASC")
            .arg(m_db.qualifiedName(m_db.table(LineTable)), m_db.qualifiedName(m_db.table(HeaderTable)),
                 m_db.qualifiedName(m_db.table(TypeTable)), m_db.qualifiedName(m_db.table(CausalTable)),
                 moves.join(QStringLiteral(" OR "))));
    // Both bounds are inclusive and bound as ISO yyyy-MM-dd text.
    st.bind(1, low.toString(Qt::ISODate));
    st.bind(2, high.toString(Qt::ISODate));
    st.bind(3, trimmed);
    load(*m_dati.QStorico, st, true);
    return true;
}

// ---- availability ----------------------------------------------------------------------

void StockTools::FillAvailability()
{
    // Esistenze is emptied before anything else, so with no active document it is left empty
    // rather than holding an earlier result.
    engine::MemTable &rows = *m_tmp->Esistenze;
    if (!rows.isActive())
        rows.open();
    rows.emptyTable();
    engine::Table &lines = *m_tmp->Documento;
    if (!lines.isActive())
        return;
    // The statement is cached and reused for every line; with duplicate codes it reads the first
    // article by rowid.
    engine::Statement &available = m_db.cached(
        QStringLiteral("SELECT %2 FROM %1 WHERE CODICE = ?1 ORDER BY rowid LIMIT 1")
            .arg(m_db.qualifiedName(m_db.table(ArticleTable)), Availability));
    // Controls stay disabled while the cursor walks the lines; the bookmark puts the document back
    // on its line both after the loop and, before rethrowing, in the catch.
    lines.disableControls();
    const engine::Bookmark place = lines.bookmark();
    try {
        for (lines.first(); !lines.eof(); lines.next()) {
            if (textOf(lines, "LISTINO").trimmed() != QLatin1String("Magazzino"))
                continue;
            // Values are copied by field name, skipping calculated fields on either side; a field
            // the document lacks is left as append made it.
            rows.append();
            for (int i = 0; i < rows.fieldCount(); ++i) {
                engine::Field &f = rows.field(i);
                if (f.isCalculated())
                    continue;
                if (const engine::Field *src = lines.findField(f.name()); src && !src->isCalculated())
                    f.setValue(src->value());
            }
            available.bind(1, textOf(lines, "CODART"));
            // A code with no article counts as 0 available; reset lets the cached statement bind
            // again for the next line.
            const double dispo = available.next() ? available.doubleValue(0) : 0.0;
            available.reset();
            const double qta = floatOf(lines, "QTA");
            rows.fieldByName(QStringLiteral("DISPO")).setValue(dispo);
            // ORDINE is what the line asks beyond what is available: QTA 10 with DISPO 4 gives 6,
            // QTA 3 with DISPO 4 gives 0, QTA 2 with DISPO -3 gives 5.
            rows.fieldByName(QStringLiteral("ORDINE")).setValue(qta >= dispo ? qta - dispo : 0.0);
            rows.post();
        }
    } catch (...) {
        if (place.valid && lines.bookmarkValid(place))
            lines.gotoBookmark(place);
        lines.enableControls();
        throw;
    }
    if (place.valid && lines.bookmarkValid(place))
        lines.gotoBookmark(place);
    lines.enableControls();
    rows.first();
}

void StockTools::KeepShortfall()
{
    engine::MemTable &rows = *m_tmp->Esistenze;
    rows.first();
    // After remove the loop does not call next, relying on remove to leave the cursor on the
    // following row; a kept row's QTA becomes its shortfall, so QTA 10 with ORDINE 6 becomes 6.
    while (!rows.eof()) {
        const double order = floatOf(rows, "ORDINE");
        if (order == 0) {
            rows.remove();
            continue;
        }
        rows.edit();
        rows.fieldByName(QStringLiteral("QTA")).setValue(order);
        rows.post();
        rows.next();
    }
    rows.first();
}

// ---- lines for the open document ---------------------------------------------------------

int StockTools::AddUnderStockLines()
{
    return addLines(*m_dati.QSottoScorta, LineKind::UnderStock);
}

int StockTools::AddInventoryLines()
{
    return addLines(*m_dati.QInventario, LineKind::Inventory);
}

int StockTools::addLines(engine::Dataset &rows, LineKind kind)
{
    // Nothing is changed and 0 is returned with no working copy, no document number above 0, or a
    // document that refuses new lines.
    if (!m_tmp)
        return 0;
    core::DocumentSession &session = m_tmp->session();
    const int nrInt = session.NrInt();
    if (nrInt <= 0)
        return 0;
    // A document that takes no change is left as it is, unmarked; the refusal says why.
    if (!m_tmp->MayChangeLines())
        return 0;
    engine::Table &lines = *m_tmp->Documento;
    if (!lines.isActive())
        lines.open();
    const QString docCurrency =
        m_db.scalar(QStringLiteral("SELECT VALUTA FROM %1 WHERE NUMERO = ?1 ORDER BY rowid LIMIT 1")
                        .arg(m_db.qualifiedName(m_db.table(HeaderTable))),
                    {double(nrInt)})
            .toString();
    const bool vatInclusive = session.ScorporoIVA();
    // Marking before the loop as well as after it leaves lines posted before a throwing row in a
    // document marked changed and not calculated.
    session.SetModificato(true);
    session.SetCalcolato(false);

    // New lines number on from the highest RIGA in steps of 100: with MaxRiga 300 the first two
    // get 400 and 500.
    double riga = m_tmp->MaxRiga();
    int added = 0;
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString currency = textOf(rows, "VALUTA");
        const QString vat = textOf(rows, "IVA");
        double qty, unit, amount, pieces;
        // An under-stock row takes its quantity from ordinare and its total from the cost of one
        // piece; an inventory row copies QI, UI and VI with NPEZZI 1.
        if (kind == LineKind::UnderStock) {
            qty = floatOf(rows, "ordinare");
            unit = floatOf(rows, "COSTO"); // the price of the article's price unit
            pieces = floatOf(rows, "NPEZZI");
            amount = qty * core::PieceCost(unit, pieces);
        } else {
            qty = floatOf(rows, "QI");
            unit = floatOf(rows, "UI");
            amount = floatOf(rows, "VI");
            pieces = 1;
        }
        // Into the document's currency, then VAT added for a VAT-inclusive document.
        double price = m_tmp->ConvertPrice(currency, docCurrency, unit, QStringLiteral("V"), 1);
        double total = m_tmp->ConvertAmount(currency, docCurrency, amount, QStringLiteral("V"), 1);
        if (vatInclusive) {
            price = core::ConvertVatInclusion(m_db, vat, false, true, price);
            total = core::ConvertVatInclusion(m_db, vat, false, true, total);
        }
        riga += 100;
        lines.append();
        lines.fieldByName(QStringLiteral("NUMERO")).setValue(nrInt);
        lines.fieldByName(QStringLiteral("RIGA")).setValue(riga);
        lines.fieldByName(QStringLiteral("LISTEST")).setValue(QStringLiteral("Magazzino"));
        lines.fieldByName(QStringLiteral("LISTINO")).setValue(QStringLiteral("Magazzino"));
        lines.fieldByName(QStringLiteral("CODART")).setValue(textOf(rows, "CODICE"));
        lines.fieldByName(QStringLiteral("CODARTF")).setValue(QStringLiteral("Magazzino"));
        lines.fieldByName(QStringLiteral("DESCRIZION")).setValue(textOf(rows, "DESCRIZION"));
        lines.fieldByName(QStringLiteral("UM")).setValue(textOf(rows, "UM"));
        lines.fieldByName(QStringLiteral("IVA")).setValue(vat);
        lines.fieldByName(QStringLiteral("QTA")).setValue(qty);
        lines.fieldByName(QStringLiteral("NPEZZI")).setValue(pieces);
        lines.fieldByName(QStringLiteral("PREZZO")).setValue(price);
        lines.fieldByName(QStringLiteral("PREZZO1")).setValue(price);
        lines.fieldByName(QStringLiteral("PREZZO2")).setValue(total);
        lines.fieldByName(QStringLiteral("FIX")).setValue(unit != 0); // a priced line keeps its price
        // Under-stock lines carry no unit cost and inventory lines the converted price; RAEE is
        // set to 0 only on inventory lines.
        lines.fieldByName(QStringLiteral("COSTUNI")).setValue(kind == LineKind::UnderStock ? 0.0 : price);
        if (kind == LineKind::Inventory)
            lines.fieldByName(QStringLiteral("RAEE")).setValue(0.0);
        lines.post();
        ++added;
    }
    session.SetModificato(true);
    session.SetCalcolato(false);
    return added;
}

} // namespace warehouse
