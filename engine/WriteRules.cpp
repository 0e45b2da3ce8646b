/*
 * Converts values between what the program hands over and what SQLite stores for each field type.
 * `toStorage` normalises on write: it trims and truncates text, rounds numbers, checks integer
 * ranges, and turns dates and times into fixed ISO strings. Blank input becomes NULL, and bad
 * input raises a Constraint error. `fromStorage` turns stored values back into program types.
 * `fromColumn` reads a statement column directly when its storage class matches the field and
 * otherwise goes through `fromStorage`. `isoDate` and `parseIsoDate` carry the date format both
 * ways.
 */
#include "engine/WriteRules.h"

#include "engine/EngineError.h"
#include "engine/Statement.h"
#include "platform/DecimalRounding.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>
#include <string>
#include <limits>

namespace engine::WriteRules {

namespace {

[[noreturn]] void invalid(const FieldDef &field, const QVariant &value)
{
    // The message carries the field name and the rejected value. The Constraint kind groups it
    // with the range errors below.
    throw EngineError(QStringLiteral("Valore non valido per il campo %1: %2")
                          .arg(field.name, value.toString()),
                      EngineError::Kind::Constraint);
}

double toNumber(const FieldDef &field, const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {
        // Text is trimmed and a decimal comma is taken as a point, so " 12,5 " reads as 12.5. Text
        // that still does not parse is rejected.
        const QString text = value.toString().trimmed();
        bool ok = false;
        const double d = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            invalid(field, value);
        return d;
    }
    // A Bool would otherwise go through the general conversion below; here it maps plainly to 1 or
    // 0.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        invalid(field, value);
    return d;
}

QString rightTrimmed(const QString &s)
{
    qsizetype end = s.size();
    // Only trailing whitespace is removed; leading spaces stay part of the value.
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    return s.left(end);
}

QDate toDate(const FieldDef &field, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default: {
        const QString text = value.toString().trimmed();
        // Blank text is not an error: it yields an invalid date, which the caller stores as NULL.
        if (text.isEmpty())
            return {};
        const QDate d = parseIsoDate(text);
        if (!d.isValid())
            invalid(field, value);
        return d;
    }
    }
}

} // namespace

double roundDecimals(double value, int decimals)
{
    // The one rounding of amounts: halves away from zero on the decimal the
    // value stands for (2.675 and 1.7 * 0.85 are halves).
    return platform::RoundDecimal(value, decimals, platform::RoundRule::HalfAway);
}

QString isoDate(const QDate &date)
{
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    // Years outside four digits, and invalid dates, go to Qt's formatter, which the fixed
    // ten-character layout below cannot express.
    if (!date.isValid() || y < 1000 || y > 9999)
        return date.toString(Qt::ISODate);
    // Written by hand: the general formatter costs more than the write it serves.
    const char16_t text[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),   u'-',
                               char16_t(u'0' + m / 10),   char16_t(u'0' + m % 10), u'-',
                               char16_t(u'0' + d / 10),   char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QDate parseIsoDate(const QString &text)
{
    // The usual case, "YYYY-MM-DD" as the engine writes it, read without a format parser.
    if (text.size() >= 10 && (text.size() == 10 || text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' '))
        && !text.at(0).isSpace()) {
        const QChar *c = text.constData();
        const auto digit = [c](int i) { return c[i] >= QLatin1Char('0') && c[i] <= QLatin1Char('9'); };
        if (digit(0) && digit(1) && digit(2) && digit(3) && c[4] == QLatin1Char('-') && digit(5) && digit(6)
            && c[7] == QLatin1Char('-') && digit(8) && digit(9)) {
            const auto n = [c](int i) { return c[i].unicode() - '0'; };
            const QDate d(n(0) * 1000 + n(1) * 100 + n(2) * 10 + n(3), n(5) * 10 + n(6), n(8) * 10 + n(9));
            // Well-formed digits with an impossible month or day fall through to the slower path,
            // which also returns an invalid date for them.
            if (d.isValid())
                return d;
        }
    }
    const QString t = text.trimmed();
    if (t.size() >= 10) {
        // Only the first ten characters are parsed, so any time part after the date is ignored.
        const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return d;
    }
    return {};
}

QVariant toStorage(const FieldDef &field, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type) {
    case FieldType::Char: {
        // A QDate given to a text field is written as YYYY-MM-DD rather than in Qt's default text
        // form.
        QString s = value.typeId() == QMetaType::QDate ? isoDate(value.toDate())
                                                        : value.toString();
        // Truncation comes before trimming. With size 5, "abc   xyz" is cut to "abc  " and stored
        // as "abc". All-blank text becomes NULL.
        if (field.size > 0 && s.size() > field.size)
            s.truncate(field.size);
        s = rightTrimmed(s);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Memo: {
        const QString s = value.toString();
        // A memo keeps its trailing spaces; only a wholly blank memo becomes NULL.
        return rightTrimmed(s).isEmpty() ? QVariant() : QVariant(s);
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        double d = toNumber(field, value);
        // Numeric always rounds, to whole numbers when decimals is 0. With 2 decimals, "2,675"
        // reads as 2.675 and is stored as 2.68. Float with 0 decimals keeps full precision.
        if (field.decimals > 0 || field.type == FieldType::Numeric)
            d = roundDecimals(d, field.decimals);
        return d;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        // Rounding halves away from zero happens before the range check, so 2.5 gives 3, -2.5
        // gives -3, and 32767.4 still fits a SmallInt.
        const double d = platform::RoundDecimal(toNumber(field, value), 0, platform::RoundRule::HalfAway);
        const double lo = field.type == FieldType::SmallInt ? -32768.0 : -2147483648.0;
        const double hi = field.type == FieldType::SmallInt ? 32767.0 : 2147483647.0;
        if (d < lo || d > hi)
            throw EngineError(QStringLiteral("Valore fuori dai limiti per il campo %1: %2")
                                  .arg(field.name, value.toString()),
                              EngineError::Kind::Constraint);
        return qint64(d);
    }
    case FieldType::Boolean:
        if (value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toUpper();
            if (s.isEmpty())
                return {};
            // Only S, T, Y, TRUE and 1, in any case, count as true. Any other non-blank text, such
            // as "N" or "X", is stored as 0.
            return (s == QLatin1String("S") || s == QLatin1String("T") || s == QLatin1String("Y")
                    || s == QLatin1String("TRUE") || s == QLatin1String("1"))
                       ? 1
                       : 0;
        }
        return value.toBool() ? 1 : 0;
    case FieldType::Date: {
        const QDate d = toDate(field, value);
        return d.isValid() ? QVariant(isoDate(d)) : QVariant();
    }
    case FieldType::Time: {
        // A QDateTime gives its time of day. Other types use the plain time conversion, and only
        // text falls back to parsing.
        QTime t = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time()
                                                           : value.toTime();
        if (!t.isValid() && value.typeId() == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            t = QTime::fromString(s, Qt::ISODate);
            if (!t.isValid())
                invalid(field, value);
        }
        // Seconds are kept and milliseconds dropped, so every stored time has the same HH:MM:SS
        // form.
        return t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm:ss"))) : QVariant();
    }
    case FieldType::Timestamp: {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else {
            const QString s = value.toString().trimmed();
            if (s.isEmpty())
                return {};
            dt = QDateTime::fromString(s, Qt::ISODate);
            if (!dt.isValid())
                invalid(field, value);
        }
        // Stored without milliseconds or time zone, matching the layout the Timestamp type
        // documents.
        return dt.isValid() ? QVariant(dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")))
                            : QVariant();
    }
    case FieldType::Blob:
        return value.toByteArray();
    }
    return value;
}

QVariant fromStorage(const FieldDef &field, const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (field.type) {
    case FieldType::Char:
    case FieldType::Memo:
        return stored.toString();
    case FieldType::Numeric:
    case FieldType::Float:
        return stored.toDouble();
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return stored.toLongLong();
    case FieldType::Boolean:
        // Any non-zero integer reads back as true.
        return stored.toLongLong() != 0;
    case FieldType::Date: {
        // A stored value that does not parse reads back as NULL instead of raising an error, here
        // and for times and timestamps below.
        const QDate d = parseIsoDate(stored.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QTime t = QTime::fromString(stored.toString(), Qt::ISODate);
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::Timestamp: {
        const QDateTime dt = QDateTime::fromString(stored.toString(), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Blob:
        return stored.toByteArray();
    }
    return stored;
}

QVariant fromColumn(const FieldDef &field, const Statement &statement, int column)
{
    const int type = statement.columnType(column);
    if (type == Statement::Null)
        return {};
    switch (field.type) {
    case FieldType::Char:
    case FieldType::Memo:
        // The fast path is taken only when SQLite's storage class fits the field, for example an
        // INTEGER value in an Integer field. A text "12" stored in an Integer column falls through
        // to `fromStorage`, which converts it.
        if (type == Statement::Text)
            return statement.textValue(column);
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        if (type == Statement::Float || type == Statement::Integer)
            return statement.doubleValue(column);
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        if (type == Statement::Integer)
            return statement.intValue(column);
        break;
    case FieldType::Boolean:
        if (type == Statement::Integer)
            return statement.intValue(column) != 0;
        break;
    default:
        break;
    }
    // Fields with no fast path (dates, times, timestamps, blobs) and mismatched storage classes
    // all go through the generic value and `fromStorage`.
    return fromStorage(field, statement.value(column));
}

} // namespace engine::WriteRules
