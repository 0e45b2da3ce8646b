/*
 * Converts loosely typed QVariant values into text, bool, int, double or date by fixed rules, and
 * reads typed properties from a TPropertyList by key. Dates and numbers convert into each other as
 * days since a fixed day zero, and text is accepted with ',' or '.' as the decimal point. Any
 * value that cannot be converted throws VariantConversionError. The typed getters of TPropertyList
 * pass the value stored under their key through these conversions, and they rethrow a failure with
 * a message naming the key.
 */
#include "core/PropertyList.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>

namespace core {

namespace {

// Day 0 of the old date arithmetic: dates travelled as days since 30 December 1899.
const QDate kDayZero(1899, 12, 30);

// Throws with the value's text and the target type name; it never returns, so callers need no
// return statement after it.
[[noreturn]] void conversionError(const QVariant &value, const char *target)
{
    throw VariantConversionError(
        QStringLiteral("Impossibile convertire il valore \"%1\" in %2")
            .arg(value.toString(), QString::fromLatin1(target))
            .toStdString());
}

bool isText(const QVariant &value)
{
    const int id = value.typeId();
    return id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isFloat(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// A decimal number written with "." or "," as decimal point, optional exponent.
bool textToDouble(const QString &text, double *out)
{
    // Commas become points before parsing with the C locale, so "1,5" and "1.5" both give 1.5,
    // while "1.234,5" fails. Empty text, infinities and NaN also fail, and *out is then left
    // unchanged.
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

double dateToDays(const QDate &date)
{
    return double(kDayZero.daysTo(date));
}

double dateTimeToDays(const QDateTime &dt)
{
    // The time of day is added as a fraction of a day, so noon adds 0.5.
    return dateToDays(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDate daysToDate(double days, const QVariant &original)
{
    // Values more than three million days from day zero are refused before addDays. Fractions are
    // floored, so -0.5 gives the day before day zero.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        conversionError(original, "data");
    return kDayZero.addDays(qint64(std::floor(days)));
}

int roundToInt(double v, const QVariant &original)
{
    // The old library rounded half to even.
    const double r = std::nearbyint(v);
    if (!std::isfinite(r) || r < double(std::numeric_limits<int>::min())
        || r > double(std::numeric_limits<int>::max()))
        conversionError(original, "intero");
    return int(r);
}

} // namespace

// An invalid value gives empty text, and doubles use the C locale's shortest form with a point. A
// date-time at exactly midnight prints as a date only.
QString variantToString(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale::c().toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    default:
        return value.toString();
    }
}

// An invalid value is false, and numbers are true when non-zero. Text accepts true or false in any
// case, or a number read by textToDouble; any other text, and any other type, throws.
bool variantToBool(const QVariant &value)
{
    if (!value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isInteger(value))
        return value.toLongLong() != 0;
    if (isFloat(value))
        return value.toDouble() != 0.0;
    if (isText(value)) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (textToDouble(t, &d))
            return d != 0.0;
    }
    conversionError(value, "booleano");
}

// Integer values outside the int range throw, and floats, dates and date-times are rounded half to
// even. Text is first read as a base-10 integer and only when that fails as a decimal, so "2,5"
// gives 2, while "99999999999" parses but lies beyond int and throws.
int variantToInt(const QVariant &value)
{
    if (!value.isValid())
        return 0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (isInteger(value)) {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        conversionError(value, "intero");
    }
    if (isFloat(value))
        return roundToInt(value.toDouble(), value);
    if (value.typeId() == QMetaType::QDate)
        return roundToInt(dateToDays(value.toDate()), value);
    if (value.typeId() == QMetaType::QDateTime)
        return roundToInt(dateTimeToDays(value.toDateTime()), value);
    if (isText(value)) {
        const QString t = value.toString().trimmed();
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok, 10);
        if (ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            return int(v);
        double d = 0;
        if (!ok && textToDouble(t, &d))
            return roundToInt(d, value);
    }
    conversionError(value, "intero");
}

// Dates become days since day zero, so 31 December 1899 gives 1.0; text that textToDouble rejects
// throws.
double variantToDouble(const QVariant &value)
{
    if (!value.isValid())
        return 0.0;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    if (isInteger(value) || isFloat(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::QDate)
        return dateToDays(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeToDays(value.toDateTime());
    if (isText(value)) {
        double d = 0;
        if (textToDouble(value.toString(), &d))
            return d;
    }
    conversionError(value, "numero");
}

// Numbers are read as days since day zero. Text tries d/M/yyyy, then the ISO date, then the same
// two forms with a time, and the first valid parse wins. An invalid QDate or QDateTime, and any
// other type, throws.
QDate variantToDate(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        if (value.toDate().isValid())
            return value.toDate();
        break;
    case QMetaType::QDateTime:
        if (value.toDateTime().isValid())
            return value.toDateTime().date();
        break;
    default:
        if (isInteger(value) || isFloat(value))
            return daysToDate(value.toDouble(), value);
        if (isText(value)) {
            const QString t = value.toString().trimmed();
            for (const char *format : {"d/M/yyyy", "yyyy-MM-dd"}) {
                const QDate d = QDate::fromString(t, QString::fromLatin1(format));
                if (d.isValid())
                    return d;
            }
            for (const char *format : {"d/M/yyyy H:mm:ss", "yyyy-MM-ddTHH:mm:ss"}) {
                const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(format));
                if (dt.isValid())
                    return dt.date();
            }
        }
        break;
    }
    conversionError(value, "data");
}

namespace {

// Reads a property with `convert`; a value it cannot read is said naming the key.
template <class T, class Convert>
T readProperty(TPropertyList &list, const QString &key, Convert convert, const char *what)
{
    // The value is fetched through GetVarObject, which is handed a factory for names it does not
    // yet hold, so every key yields a value to convert.
    const QVariant value = list.GetVarObject(key)->GetValue();
    try {
        return convert(value);
    } catch (const VariantConversionError &) {
        const QString text = value.toString();
        // An invalid or blank value is reported as not set; otherwise the message quotes the value
        // and the kind that was expected.
        const QString why = !value.isValid() || text.trimmed().isEmpty()
                                ? QStringLiteral("il valore non è stato impostato.")
                                : QStringLiteral("«%1» non è %2.").arg(text, QString::fromUtf8(what));
        throw VariantConversionError(QStringLiteral("Impossibile leggere «%1»: %2").arg(key, why).toStdString());
    }
}

} // namespace

bool TPropertyList::getBool(const QString &key)
{
    return readProperty<bool>(*this, key, variantToBool, "un valore logico");
}

int TPropertyList::getInt(const QString &key)
{
    return readProperty<int>(*this, key, variantToInt, "un numero intero");
}

double TPropertyList::getDouble(const QString &key)
{
    return readProperty<double>(*this, key, variantToDouble, "un numero");
}

QDate TPropertyList::getDate(const QString &key)
{
    return readProperty<QDate>(*this, key, variantToDate, "una data");
}

// For a name not yet present, findOrAdd is given a factory that builds a TVarObject from an empty
// string.
TVarObject *TPropertyList::GetVarObject(const QString &name)
{
    return findOrAdd(name, [] { return std::make_unique<TVarObject>(QString()); });
}

void TPropertyList::SetValue(const QString &name, const QVariant &value)
{
    GetVarObject(name)->SetValue(value);
}

TDataSetNotifyEvent TDataSetNotifyEventList::GetEvent(const QString &name)
{
    // GetEvent and SetEvent use the same lookup-or-create as GetVarObject, with a new
    // TDataSetNotifyEventObject as the factory's product.
    return findOrAdd(name, [] { return std::make_unique<TDataSetNotifyEventObject>(); })->GetEvent();
}

void TDataSetNotifyEventList::SetEvent(const QString &name, const TDataSetNotifyEvent &event)
{
    findOrAdd(name, [] { return std::make_unique<TDataSetNotifyEventObject>(); })->SetEvent(event);
}

} // namespace core
