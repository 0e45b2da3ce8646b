/*
 * Builds test inputs for the price-list import. MetelArticle holds one article's values, and
 * metelLine lays them out as one fixed-width line, with metelHeader as a first line ahead of the
 * articles. metelFields reads the field positions from the METEL template, and writeLines puts
 * lines on disk. DataFolder makes an empty data folder from the catalogue, opens it, and lets
 * tests query it.
 */
#pragma once

#include "engine/Database.h"
#include "pricelistimport/LisSettings.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <QString>

namespace pltest {

// One line of a METEL price list: 172 columns, prices with two implied decimals.
struct MetelArticle {
    QString sigla = QStringLiteral("ABC");
    QString code = QStringLiteral("1000");
    QString description = QStringLiteral("Interruttore");
    // Prices are whole cents; metelLine writes each as eleven zero-filled digits, so 6000 becomes
    // 00000006000.
    qint64 trade = 6000;   // cents
    qint64 list = 10000;   // cents
    int multiplier = 1;
    int minimum = 1;
    QChar state = QLatin1Char('1');
    QString family = QStringLiteral("FAM1");
    QString ean = QStringLiteral("8001234567890");
};

// Left-aligns and fills with blanks; with truncation on, a longer text is cut, so pad("ABCD", 3)
// gives "ABC" and every field keeps its width.
inline QString pad(const QString &text, int width)
{
    return text.leftJustified(width, QLatin1Char(' '), true);
}

inline QString zeros(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// The field order fixes the columns: sigla at 0, code at 3, trade price at 92, list price at 103,
// multiplier at 114, state at 127, date at 128, for 172 characters in all.
inline QString metelLine(const MetelArticle &a)
{
    return pad(a.sigla, 3) + pad(a.code, 16) + pad(a.ean, 13) + pad(a.description, 43) + zeros(10, 5)
           + zeros(a.minimum, 5) + zeros(0, 5) + QStringLiteral("05") + zeros(a.trade, 11)
           + zeros(a.list, 11) + zeros(a.multiplier, 6) + QStringLiteral("EUR") + pad(QStringLiteral("PZ"), 3)
           + QStringLiteral("0") + a.state + QStringLiteral("20240115") + pad(a.family, 18) + pad(QString(), 18);
}

inline QString metelHeader()
{
    return QStringLiteral("LSP FORNITORE DI PROVA 20240115");
}

// The METEL template shipped with the programs.
inline QByteArray metelTemplate()
{
    QFile f(QStringLiteral(METEL_TEMPLATE));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline QList<pricelistimport::FieldDefinition> metelFields()
{
    return pricelistimport::LisSettingsFile::fromData(metelTemplate()).fields();
}

inline void writeLines(const QString &path, const QStringList &lines, const QByteArray &eol = "\r\n")
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString &l : lines)
        f.write(l.toLatin1() + eol);
}

// A data folder made from the catalogue.
struct DataFolder {
    // Declared before data and db because members initialize in declaration order, and data's
    // initializer already calls dir.file.
    testsupport::TempDir dir;
    QString data = dir.file(QStringLiteral("Doc"));
    engine::Database db{schema::catalogue()};

    DataFolder()
    {
        engine::Database::createDataFolder(schema::catalogue(), data);
        db.openDataFolder(data, QString());
    }

    qint64 count(const QString &sql, const QVariantList &params = {})
    {
        return db.scalar(sql, params).toLongLong();
    }
    QVariant value(const QString &sql, const QVariantList &params = {})
    {
        return db.scalar(sql, params);
    }
};

} // namespace pltest
