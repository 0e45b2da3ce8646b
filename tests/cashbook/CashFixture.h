/*
 * Each CashData builds a fresh data folder in its own temporary directory from the schema
 * catalogue, opens it, and lets tests write rows with plain SQL. Members are initialised in
 * declaration order, so dir exists before data is taken from it, and db is built before the
 * constructor creates and opens the folder. table() turns a DBF file name into the name the
 * database's queries use, and addMovement, count and addDocument all go through it. addDocument
 * writes one doct00.DBF header from a DocHeader and adds optional columns only when they carry a
 * value.
 */
#pragma once

// A small data folder for the cash-book tests, made by code, with helpers
// that add movements and document headers.

#include "cashbook/Dati.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDate>
#include <QVariant>

#include <ostream>
#include "tests/support/QtPrinters.h"

namespace cashtest {

struct CashData {
    testsupport::TempDir dir;
    QString data = dir.file("Doc");
    engine::Database db{schema::catalogue()};

    CashData()
    {
        // The folder is created from the same catalogue db was built with, and must exist before
        // openDataFolder is called on it.
        engine::Database::createDataFolder(schema::catalogue(), data);
        db.openDataFolder(data, QString());
    }

    QString table(const char *fileName)
    {
        return db.qualifiedName(db.table(QLatin1String(fileName)));
    }

    // A movement typed by hand.
    void addMovement(const QDate &dtem, double cifr, const QString &spec = QString(),
                     const QString &area = QString(), const QString &ogge = QString(),
                     bool sospeso = false, const QString &rife = QString())
    {
        // VALUTA is always written as 'EUR', the date as ISO text, SOSPESO as 1 or 0, and empty
        // texts as NULL. Example: addMovement({2024, 5, 2}, -40, "Benzina", "Auto") stores DTEM
        // '2024-05-02', CIFR -40, SPEC 'Benzina', AREA 'Auto', with OGGE and RIFE NULL and SOSPESO
        // 0.
        db.exec("INSERT INTO " + table("MOVIMENT.DBF")
                    + " (DTEM, CIFR, SPEC, AREA, OGGE, SOSPESO, RIFE, VALUTA) VALUES (?, ?, ?, ?, ?, ?, ?, 'EUR')",
                {dtem.toString(Qt::ISODate), cifr, nullIfEmpty(spec), nullIfEmpty(area), nullIfEmpty(ogge),
                 sospeso ? 1 : 0, nullIfEmpty(rife)});
    }

    int count(const char *fileName, const QString &where = QString(), const QVariantList &params = {})
    {
        // The WHERE clause is added only when where is non-empty, and params fill its ? marks in
        // order, as in count("scadenze.DBF", "IMPPAG = 40 AND RATA = ' 1'").
        return db.scalar("SELECT COUNT(*) FROM " + table(fileName) + (where.isEmpty() ? QString() : " WHERE " + where),
                         params)
            .toInt();
    }

    // A null QVariant makes the column NULL rather than an empty string.
    static QVariant nullIfEmpty(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }
};

// A document header of the main program.
struct DocHeader {
    double numero = 1;
    QString anno = "2024";
    QString tipodoc = "FA";
    // The leading blanks are kept in the header; the import's descriptions show the number as
    // "12".
    QString numdoc = "   12";
    QDate data{2024, 3, 15};
    double imponibile = 1000;
    double iva = 220;
    // Each pair is an amount and its due date, written as IMPn and SCADn with n counted from 1.
    std::vector<std::pair<double, QDate>> instalments; // up to six
    QString valuta = "EUR";
    QString ragsoc = "Rossi Impianti";
    double totspdoc = 0; // charges outside the taxable amount
    bool calcolato = true; // its figures are those of its lines
};

inline void addDocument(CashData &d, const DocHeader &h)
{
    // CODCLI, CITTA and ABI are fixed literals in marks; every ? in marks must line up with the
    // entry at the same place in params.
    QString cols = "NUMERO, ANNO, TIPODOC, NUMDOC, DATA, IMPONIBILE, IVA, VALUTA, RAGSOC, CODCLI, CITTA, ABI, CALCOLATO";
    QString marks = "?, ?, ?, ?, ?, ?, ?, ?, ?, 'C1', 'Pavia', '03069', ?";
    QVariantList params{h.numero, h.anno, h.tipodoc, h.numdoc, h.data.toString(Qt::ISODate), h.imponibile,
                        h.iva, CashData::nullIfEmpty(h.valuta), h.ragsoc, h.calcolato ? 1 : 0};
    // TOTSPDOC is named only when non-zero, so otherwise the column keeps whatever the table gives
    // it.
    if (h.totspdoc != 0) {
        cols += ", TOTSPDOC";
        marks += ", ?";
        params << h.totspdoc;
    }
    for (size_t k = 0; k < h.instalments.size(); ++k) {
        // With k = 0 this adds "IMP1, SCAD1", with k = 1 "IMP2, SCAD2", so the pairs fill the
        // columns in the order given.
        cols += QString(", IMP%1, SCAD%1").arg(k + 1);
        marks += ", ?, ?";
        params << h.instalments[k].first << h.instalments[k].second.toString(Qt::ISODate);
    }
    d.db.exec("INSERT INTO " + d.table("doct00.DBF") + " (" + cols + ") VALUES (" + marks + ")", params);
}

} // namespace cashtest
