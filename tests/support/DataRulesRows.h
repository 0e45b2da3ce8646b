#pragma once

// Reading rows for the data rules, and the checker's own rounding of money:
// every figure a rule expects is computed here, never by the programs.

#include "engine/Database.h"
#include "engine/Statement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <cmath>

namespace testsupport::datarows {

using Row = QVariantMap;

inline QList<Row> select(engine::Database &db, const QString &sql, const QVariantList &params = {})
{
    QList<Row> out;
    engine::Statement st = db.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    while (st.next()) {
        Row r;
        for (int c = 0; c < st.columnCount(); ++c)
            r.insert(st.columnName(c).toUpper(), st.value(c));
        out << r;
    }
    return out;
}

inline QString text(const Row &r, const char *field)
{
    return r.value(QString::fromLatin1(field)).toString();
}
inline QString trimmed(const Row &r, const char *field)
{
    return text(r, field).trimmed();
}
inline double number(const Row &r, const char *field)
{
    return r.value(QString::fromLatin1(field)).toDouble();
}
inline bool flag(const Row &r, const char *field)
{
    return r.value(QString::fromLatin1(field)).toInt() != 0;
}
inline QDate date(const Row &r, const char *field)
{
    return QDate::fromString(text(r, field).left(10), Qt::ISODate);
}
inline QString dayText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("(no date)");
}
inline qint64 cents(double v)
{
    return qint64(std::llround(v * 100));
}
inline QString money(double v)
{
    return QString::number(v, 'f', 2);
}

// "8 del 31/12/2026": a registration by its number and date.
inline QString registrationKey(qint64 number, const QDate &date)
{
    return QStringLiteral("%1 del %2").arg(number).arg(dayText(date));
}

// "FA 4/2026 (NUMERO 12)": a document as the messages name it.
inline QString named(const Row &doc)
{
    return QStringLiteral("%1 %2/%3 (NUMERO %4)")
        .arg(trimmed(doc, "TIPODOC"), trimmed(doc, "NUMDOC"), trimmed(doc, "ANNO"))
        .arg(qint64(number(doc, "NUMERO")));
}

// Rounding of an amount to `decimals`: to the nearest (halves away from
// zero), up (away from zero) or down (towards zero). A value a hair's breadth
// from a step (binary noise of the arithmetic before) counts as on it.
enum class Round { Nearest, Up, Down };
inline double rounded(double v, int decimals, Round mode)
{
    const double scale = std::pow(10.0, decimals);
    const double x = std::fabs(v) * scale;
    const double noise = 1e-6;
    double units = 0;
    switch (mode) {
    case Round::Nearest:
        units = std::floor(x + 0.5 + noise);
        break;
    case Round::Up:
        units = std::ceil(x - noise);
        break;
    case Round::Down:
        units = std::floor(x + noise);
        break;
    }
    return std::copysign(units / scale, v);
}

// The decimals of a currency's amounts: lire have none, euro two.
inline int currencyDecimals(const QString &currency)
{
    return currency.trimmed().compare(QLatin1String("LIT"), Qt::CaseInsensitive) == 0 ? 0 : 2;
}

// An amount of one currency in another, rounded to the nearest unit of the
// target (euro and lire at the fixed rate).
inline double converted(double v, const QString &from, const QString &to)
{
    const bool fromLire = currencyDecimals(from) == 0, toLire = currencyDecimals(to) == 0;
    double x = v;
    if (fromLire && !toLire)
        x = v / 1936.27;
    else if (!fromLire && toLire)
        x = v * 1936.27;
    return rounded(x, currencyDecimals(to), Round::Nearest);
}

} // namespace testsupport::datarows
