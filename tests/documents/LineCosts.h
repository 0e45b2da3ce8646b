#pragma once

// One cable in three price units, as a warehouse article and as an article
// of the supplier list "ORV": priced and costed per metre, per 100 m and per
// 1000 m (NPEZZI 1, 100 and 1000). A metre costs 0,8125 and sells at 1,625
// wherever it comes from: the supplier's trade price is its cost under the
// buying list, and the list "ORV" is marked up 100 % for sale. With them the
// costs and margins of the open document's lines as its lines grid shows
// them, and as the database stores them.

#include "engine/Database.h"
#include "engine/Table.h"
#include "ui/DatasetGrid.h"
#include "ui/DatasetModel.h"

#include <QString>
#include <QStringList>

namespace linecosts {

struct Unit {
    int pieces;
    const char *warehouseCode; // Listino.dbf
    const char *supplierCode;  // mag00's CODICE in the list ORV
    const char *codf;          // the supplier's own code (sigla ORV)
};
inline constexpr Unit kUnits[] = {{1, "CAVO1", "ORV-C1", "C1"},
                                  {100, "CAVO100", "ORV-C100", "C100"},
                                  {1000, "CAVO1000", "ORV-C1000", "C1000"}};

inline void addCables(engine::Database &db)
{
    for (const Unit &u : kUnits) {
        const double n = u.pieces;
        db.exec(QStringLiteral("INSERT INTO Listino (CODICE, DESCRIZION, UM, VALUTA, NPEZZI, PR_LISTINO, PREZZO, "
                               "COSTO, IVA, QUANT, SCORTA, INVENTARIO, CATEGORIA, CARSIGLA, RAEE) "
                               "VALUES (?1, ?2, 'MT', 'EUR', ?3, ?4, ?4, ?5, '22', 50000, 0, 1, 'CAVI', 0, 0)"),
                {QString::fromLatin1(u.warehouseCode), QStringLiteral("CAVO FS17 1X1,5 PER %1 MT").arg(u.pieces),
                 u.pieces, 1.625 * n, 0.8125 * n});
        db.exec(QStringLiteral("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, DESCRIZION, UM, IVA, PREZZOL, PREZZO, "
                               "SCONTO1, VALUTA, NPEZZI, FAMIGLIA, CATEGORIA) "
                               "VALUES ('ORV', ?1, 'ORV', ?2, ?3, 'MT', '22', ?4, ?5, 0, 'EUR', ?6, 'CAVI', 'CAVI')"),
                {QString::fromLatin1(u.supplierCode), QString::fromLatin1(u.codf),
                 QStringLiteral("CAVO FS17 1X1,5 ORV PER %1 MT").arg(u.pieces), 2.0 * n, 0.8125 * n, u.pieces});
    }
    db.exec(QStringLiteral("INSERT INTO lis00 (CODICE, DESCRIZION, DESCEXT) VALUES ('2', 'ORV', 'Orvetta - cavi')"));
    db.exec(QStringLiteral("INSERT INTO categ (LISTINO, CODICE, CATEGORIA) VALUES ('ORV', 'CAVI', 'CAVI ORV')"));
    // Empty text is stored as NULL: the row for the whole list.
    db.exec(QStringLiteral("INSERT INTO scoric (LISTINO, SIGLA, FAMIGLIA, SCONTO1, SCONTO2, SCONTO3, RICARICO, DATA) "
                           "VALUES ('ORV', NULL, NULL, 0, 0, 0, 100, '2099-12-31')"));
}

// The cost figures of a line: per piece, in all, the line's amount and its
// margin in per cent, as texts.
struct Figures {
    QString cost, totalCost, amount, margin;
};

inline QString describe(const QString &pieces, const Figures &f)
{
    return QStringLiteral("N. Pz. %1: costo %2, costo totale %3, totale riga %4, utile % %5")
        .arg(pieces, f.cost, f.totalCost, f.amount, f.margin);
}

// What the lines grid shows of every line of the working lines that is not a
// comment, in its order (the grid shows the working lines row by row).
inline QStringList shownCosts(ui::DBGrid *grid, engine::Table &lines)
{
    QStringList out;
    ui::DatasetModel *model = grid->datasetModel();
    const auto cell = [&](int row, const char *field) {
        const int column = model->columnOf(QLatin1String(field));
        return column < 0 ? QStringLiteral("(no column %1)").arg(QLatin1String(field))
                          : model->data(model->index(row, column), Qt::DisplayRole).toString().trimmed();
    };
    int row = 0;
    for (lines.first(); !lines.eof(); lines.next(), ++row) {
        if (lines.fieldByName(QStringLiteral("LISTINO")).asString().trimmed() == QLatin1String("Commento"))
            continue;
        out << describe(cell(row, "NPEZZI"),
                        {cell(row, "COSTUNI"), cell(row, "COSTTOT"), cell(row, "PREZZO2"), cell(row, "UTILEPERC")});
    }
    if (row != model->rowCount())
        out << QStringLiteral("the grid shows %1 rows for %2 lines").arg(model->rowCount()).arg(row);
    return out;
}

// The price units of the lines: the three of the cable, one line each.
inline QList<int> cableUnits()
{
    QList<int> out;
    for (const Unit &u : kUnits)
        out << u.pieces;
    return out;
}

// The same line for each price unit, as the grid writes it.
inline QStringList expectedShown(const Figures &f, const QList<int> &units = cableUnits())
{
    QStringList out;
    for (int pieces : units)
        out << describe(QString::number(pieces), f);
    return out;
}

// The unit cost and total cost stored for every line of a document that is not a comment.
inline QStringList storedCosts(engine::Database &db, qint64 numero)
{
    QStringList out;
    engine::Statement st = db.prepare(QStringLiteral(
        "SELECT NPEZZI, COSTUNI, COSTTOT FROM docd00 WHERE NUMERO = ?1 AND LISTINO <> 'Commento' ORDER BY RIGA"));
    st.bind(1, double(numero));
    while (st.next())
        out << QStringLiteral("N. Pz. %1: COSTUNI %2, COSTTOT %3")
                   .arg(st.value(0).toString(), QString::number(st.value(1).toDouble(), 'f', 4),
                        QString::number(st.value(2).toDouble(), 'f', 4));
    return out;
}

inline QStringList expectedStored(const QList<int> &units = cableUnits())
{
    QStringList out;
    for (int pieces : units)
        out << QStringLiteral("N. Pz. %1: COSTUNI 0.8125, COSTTOT 97.5000").arg(pieces);
    return out;
}

} // namespace linecosts
