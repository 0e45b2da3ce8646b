/*
 * Field gives typed, formatted access to one column of its Dataset's active record, found by
 * index. Every read goes through the dataset's activeValue and every write through setActiveValue,
 * so the dataset decides which row is active and whether a write is allowed. The as* methods
 * convert the stored QVariant to the asked type. displayText picks its format from the FieldDef's
 * declared type and the display format, not from the variant's own type, and writes numbers in the
 * Italian locale. normalized runs a value through the WriteRules storage round trip without
 * touching the dataset.
 */
#include "engine/Field.h"
#include "platform/DecimalRounding.h"

#include "engine/Dataset.h"
#include "engine/WriteRules.h"

#include <QLocale>

#include <cmath>

namespace engine {

Field::Field(Dataset &dataset, int index, const FieldDef &def, FieldKind kind)
    : m_dataset(dataset), m_index(index), m_def(def), m_kind(kind)
{
}

bool Field::isNull() const
{
    // An invalid variant, as for a cleared field, and a typed null both count as null.
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QVariant Field::value() const
{
    return m_dataset.activeValue(m_index);
}

QString Field::asString() const
{
    return text(value());
}

// Static, so it can format any value the way asString does. A null of any type gives an empty
// text.
QString Field::text(const QVariant &v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double: {
        // Numbers read as text without exponent or trailing zeros, "." as point.
        QString s = QString::number(v.toDouble(), 'f', 10);
        if (s.contains(QLatin1Char('.'))) {
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
        }
        // A negative value too small for ten decimals, such as -0.00000000001, formats as
        // "-0.0000000000" and is chopped to "-0". That text is replaced by "0", as is negative
        // zero.
        return s == QLatin1String("-0") ? QStringLiteral("0") : s;
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0.0;
    // Stored text is parsed with a comma accepted as the decimal point, so " 4,90 " reads as 4.9.
    // Empty or blank text fails the parse but is not refused, and gives 0.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok && !v.toString().trimmed().isEmpty())
            throw EngineError(QStringLiteral("'%1' non è un valore numerico valido.").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull())
        return 0;
    // llround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        // Text must be a whole number: "12.0" or "12,5" throws, while blank text reads as 0.
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (!ok && !v.toString().trimmed().isEmpty())
            throw EngineError(QStringLiteral("'%1' non è un valore intero valido.").arg(v.toString()));
        return i;
    }
    return v.toLongLong();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        // Only TRUE, T, S and 1 read as true, in any case after trimming. Any other text, such as
        // "YES", reads as false without an error.
        return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("S")
            || s == QLatin1String("1");
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // A null, a number or any other type gives an invalid QDate. Text is parsed by WriteRules as
    // an ISO date.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return WriteRules::parseIsoDate(v.toString());
    return {};
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A plain date becomes midnight of that day; anything asDate cannot read gives a null
    // QDateTime.
    const QDate d = asDate();
    return d.isValid() ? d.startOfDay() : QDateTime();
}

namespace {

// Formats a number with a "#,##0.00"-style pattern in the Italian locale.
// Decimals written "#" after the "0" ones ("#,##0.00##") show only when
// they are not zero: a unit price reads "4,90" and "0,1234".
QString formatNumber(double value, const QString &pattern)
{
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    int decimals = 0;
    int required = 0;
    // Decimals are all the characters after the point, and the required ones are the '0's among
    // them. For "#,##0.00##" that is 4 decimals, 2 of them required.
    const int dot = pattern.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        decimals = int(pattern.size() - dot - 1);
        required = int(pattern.mid(dot + 1).count(QLatin1Char('0')));
    }
    const bool grouping = pattern.contains(QLatin1Char(','));
    QLocale loc = it;
    if (!grouping)
        loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = platform::DecimalText(loc, value, decimals);
    // Trailing zeros are chopped only up to the count of optional places. With "#,##0.00##", a
    // text ending "4,9000" loses two zeros and becomes "4,90", while "0,1234" keeps all its
    // digits.
    for (int optional = decimals - required; optional > 0 && text.endsWith(QLatin1Char('0')); --optional)
        text.chop(1);
    // With no required decimals, for example "#,##0.##", 5 gives "5,00", then "5,", and the lone
    // decimal comma is dropped too, giving "5".
    if (decimals > 0 && required == 0 && text.endsWith(loc.decimalPoint()))
        text.chop(loc.decimalPoint().size());
    return text;
}

} // namespace

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull())
        return {};
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    switch (m_def.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        // A set display format wins. Otherwise a field with declared decimals gets a grouped
        // pattern with that many required places, so 1234.5 with 2 decimals reads "1.234,50".
        if (!m_displayFormat.isEmpty())
            return formatNumber(v.toDouble(), m_displayFormat);
        if (m_def.decimals > 0)
            return formatNumber(v.toDouble(), QStringLiteral("#,##0.") + QString(m_def.decimals, QLatin1Char('0')));
        {
            // Without decimals or a format the number keeps up to 15 significant digits with a
            // comma point and no grouping: 1234.5 reads "1234,5".
            QLocale loc = it;
            loc.setNumberOptions(QLocale::OmitGroupSeparator);
            return loc.toString(v.toDouble(), 'g', 15);
        }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        // Without a format, integers are written as plain digits with no thousands separator.
        return m_displayFormat.isEmpty() ? QString::number(v.toLongLong())
                                         : formatNumber(double(v.toLongLong()), m_displayFormat);
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case FieldType::Date:
        // Goes through asDate, so a date stored as ISO text is shown in the same way as a QDate.
        return asDate().toString(m_displayFormat.isEmpty() ? QStringLiteral("dd/MM/yyyy") : m_displayFormat);
    case FieldType::Timestamp:
        return asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return asString();
    }
}

QVariant Field::normalized(const QVariant &value) const
{
    // Converting to the storage form and back gives the value exactly as a later read of the
    // stored value would return it.
    return WriteRules::fromStorage(m_def, WriteRules::toStorage(m_def, value));
}

void Field::setValue(const QVariant &value)
{
    m_dataset.setActiveValue(m_index, value);
}

} // namespace engine
