/*
 * Builds a fresh data folder with three warehouse causals and offers helpers to add articles and
 * store documents. Storing a document writes rows only; save() then replays its lines through
 * core::Stock::UpdateStock, the routine a document save runs. figures() dumps every article's
 * stock columns as one string, and field() reads one Listino column. sample() combines these into
 * two years of documents in euro and lire, including an order, an out-of-list line and a causal
 * the table lacks.
 */
#pragma once

#include "core/Stock.h"
#include "engine/Counters.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <string>

namespace warehousetest {

// A data folder with articles, warehouse causals (sale, purchase, order, and
// one that the causal table lacks) and documents of two years in euro and lire.
struct WarehouseFixture {
    testsupport::TempDir dir;
    engine::Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;

    // Equal or empty currencies pass the value through. LIT to EUR rounds to cents, so 40000
    // becomes 20.66. EUR to LIT rounds to whole lire, so 100 becomes 193627. Any other pair gives
    // 0. The trailing arguments are ignored.
    static double convert(const QString &from, const QString &to, double value, const QString &, double)
    {
        if (from == to || from.isEmpty() || to.isEmpty())
            return value;
        if (from == "LIT" && to == "EUR")
            return std::round(value / 1936.27 * 100) / 100;
        if (from == "EUR" && to == "LIT")
            return std::round(value * 1936.27);
        return 0.0;
    }
    // Stock takes a plain function pointer, which is why convert is static.
    core::Stock::ConvertAmountFn converter() const { return &WarehouseFixture::convert; }

    WarehouseFixture()
    {
        // The folder is created under the temporary directory and then opened by the database
        // built on the same catalogue.
        engine::Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        db.openDataFolder(dir.file("Doc"), {});
        // Only VE, AC and OF exist. The ZZ used by sample() is missing on purpose, so save() moves
        // nothing for that document.
        db.exec("INSERT INTO CAUSMAG (CODICE, ES, SV, VS, CF, VC, UCA, DUC, DUS, QO) VALUES "
                "('VE', -1, 1, 1, 0, 0, 0, 0, 1, 0), ('AC', 1, 0, 0, 1, 1, 1, 1, 0, 0), "
                "('OF', 0, 0, 0, 0, 0, 0, 0, 0, 1)");
    }

    // Every stock counter and the cost start at 0. The description is "Articolo " + code.
    void article(const QString &code, const QString &currency, int pieces = 1, bool inventario = true,
                 double scorta = 0, const QString &categoria = QString())
    {
        db.exec("INSERT INTO Listino (CODICE, DESCRIZION, UM, VALUTA, NPEZZI, INVENTARIO, SCORTA, IVA, CATEGORIA, "
                "QUANT, ORDINATO, IMPEGNATO, COSTO) VALUES (?1, ?2, 'PZ', ?3, ?4, ?5, ?6, '22', ?7, 0, 0, 0, 0)",
                {code, QString("Articolo " + code), currency, pieces, inventario, scorta, categoria});
    }

    struct Line {
        QString kind, code;
        double qty, amount;
    };
    // Stores a document and gives its internal number.
    qint64 document(const QString &year, const QString &type, const QDate &date, const QString &causal,
                    const QString &currency, const QList<Line> &lines)
    {
        engine::Counters counters(db, nullptr);
        const qint64 numero = counters.next("doct00.DBF", "NUMERO");
        db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, COD_CAUS, VALUTA) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                {double(numero), year, type, QString::number(numero).rightJustified(15, ' '), date, causal, currency});
        int riga = 0;
        for (const Line &l : lines)
            db.exec("INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO2) "
                    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                    {counters.next("docd00.DBF", "AUTOINC"), double(numero), riga += 10, l.kind, l.code, l.qty, l.amount});
        return numero;
    }

    // What saving the document moves: its lines through the stock routine.
    void save(qint64 numero)
    {
        // A fresh Stock per save, with the euro/lire converter and the scripted interaction for
        // any question it asks.
        core::Stock stock(db, converter(), &ui);
        const QString causal = db.scalar("SELECT COD_CAUS FROM doct00 WHERE NUMERO = ?1", {double(numero)}).toString();
        const auto c = core::Stock::FindCausal(db, causal);
        // A causal missing from CAUSMAG leaves the stock untouched.
        if (!c)
            return;
        stock.SetCausal(*c);
        stock.SetDocumentCurrency(db.scalar("SELECT VALUTA FROM doct00 WHERE NUMERO = ?1", {double(numero)}).toString());
        const QDate date = db.scalar("SELECT DATA FROM doct00 WHERE NUMERO = ?1", {double(numero)}).toDate();
        // The lines are replayed in RIGA order, one UpdateStock call each.
        engine::Statement st = db.prepare("SELECT LISTINO, CODART, QTA, PREZZO2 FROM docd00 WHERE NUMERO = ?1 ORDER BY RIGA");
        st.bind(1, double(numero));
        while (st.next())
            stock.UpdateStock(1, st.textValue(0), date, st.doubleValue(3), st.doubleValue(2), st.textValue(1));
    }

    // Every article's stock figures and dates, one line per article.
    std::string figures()
    {
        QStringList out;
        engine::Statement st = db.prepare(
            "SELECT CODICE, QUANT, ORDINATO, IMPEGNATO, GIACENZA, CARICO, CARICO_VA, CALTRI, SVENDITA, SALTRI, "
            "SCARICO_VA, VALORE, COSTO, DUSCARICO, DUCARICO FROM Listino ORDER BY CODICE");
        while (st.next()) {
            QStringList row;
            row << st.textValue(0);
            for (int i = 1; i < st.columnCount(); ++i)
                row << (i < 13 ? QString::number(st.doubleValue(i)) : st.textValue(i));
            out << row.join('|');
        }
        // One '|'-joined line per article, sorted by code, lines separated by newlines.
        return out.join('\n').toStdString();
    }
    double field(const char *name, const QString &code)
    {
        return db.scalar(QString("SELECT %1 FROM Listino WHERE CODICE = ?1").arg(name), {code}).toDouble();
    }

    // The usual sample: two years, two currencies, every kind of causal.
    void sample()
    {
        article("A1", "EUR");
        article("A2", "LIT");
        // B1 has 0 pieces.
        article("B1", "EUR", 0);
        // N1 is not kept in inventory.
        article("N1", "EUR", 1, false);
        const QString M = "Magazzino";
        save(document("2023", "FA", {2023, 2, 1}, "AC", "EUR", {{M, "A1", 10, 100}, {M, "A2", 5, 50}, {M, "B1", 4, 40}}));
        // The "Fuori listino" line lies outside the "Magazzino" list.
        save(document("2023", "FT", {2023, 3, 1}, "VE", "EUR", {{M, "A1", 3, 45}, {M, "N1", 2, 10}, {"Fuori listino", "A1", 9, 9}}));
        // A lire purchase: 40000 and 20000 reach Stock along with the document currency LIT.
        save(document("2023", "FA", {2023, 6, 1}, "AC", "LIT", {{M, "A1", 2, 40000}, {M, "A2", 1, 20000}}));
        // An order at amount 0 through OF, the one causal with QO set.
        save(document("2023", "OF", {2023, 7, 1}, "OF", "EUR", {{M, "A1", 7, 0}}));
        save(document("2023", "XX", {2023, 8, 1}, "ZZ", "EUR", {{M, "A1", 100, 100}}));
        save(document("2024", "FT", {2024, 1, 15}, "VE", "LIT", {{M, "A2", 2, 30000}, {M, "B1", 1, 15000}}));
        save(document("2024", "FA", {2024, 2, 1}, "AC", "EUR", {{M, "A1", 4, 100}}));
        save(document("2024", "FT", {2024, 2, 1}, "VE", "EUR", {{M, "A1", 1, 30}}));
    }
};

} // namespace warehousetest
