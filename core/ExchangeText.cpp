/*
 * Reads and writes the comma-separated exchange files as decoded Windows-1252 text, and turns
 * their items into field values and back. Quote and Line build output lines. Parse splits a whole
 * file into records, each tagged with the line it starts on. Assign stores one parsed item into a
 * field according to the field's type, using the local helpers for numbers and dates, and Text
 * formats values back the same way. Parse clears the output list first, so records read before an
 * unclosed quote are left in the list when it fails.
 */
#include "core/ExchangeText.h"

#include "engine/Field.h"
#include "platform/Windows1252.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace core::ExchangeText {

// Example: the value 5" tube is written as "5'' tube".
QString Quote(const QString &value)
{
    QString v = value;
    // Other programs read these files without undoubling quotes: a quote
    // inside a value becomes two apostrophes, so no value holds one.
    v.replace(QLatin1Char('"'), QStringLiteral("''"));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Items are quoted one by one and joined with commas, with no line end: {a, b} gives "a","b".
QString Line(const QStringList &items)
{
    QStringList quoted;
    quoted.reserve(items.size());
    for (const QString &item : items)
        quoted << Quote(item);
    return quoted.join(QLatin1Char(','));
}

bool Parse(const QByteArray &windows1252, QList<Record> *records, QString *error)
{
    const QString text = platform::Windows1252::decode(windows1252);
    records->clear();
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    // Blanks are every character up to the space, control characters included, except CR and LF,
    // which end records.
    auto isBlank = [&](QChar c) { return c.unicode() <= ' ' && !isBreak(c); };
    // Each pass reads one line of text, or more when a quoted item spans breaks; a line that is
    // empty or only blanks yields no record.
    while (i < n) {
        Record record;
        record.line = line;
        bool any = false;
        // One record: items until a line break outside quotes.
        while (i < n && !isBreak(text.at(i))) {
            while (i < n && isBlank(text.at(i)))
                ++i;
            if (i >= n || isBreak(text.at(i)))
                break;
            QString item;
            // Quoted item: a doubled quote yields one quote and line breaks are kept, so "a ""b"""
            // reads as a "b".
            if (text.at(i) == QLatin1Char('"')) {
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar c = text.at(i);
                    if (c == QLatin1Char('"')) {
                        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                            item += c;
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    // Only LF advances the counter, so a CR LF inside a quoted item counts once.
                    if (c == QLatin1Char('\n'))
                        ++line;
                    item += c;
                    ++i;
                }
                if (!closed) {
                    if (error)
                        *error = QStringLiteral("Virgolette non chiuse alla riga %1.").arg(opened);
                    return false;
                }
                // Text glued after the closing quote, up to a separator, belongs to the item.
                while (i < n && text.at(i) != QLatin1Char(',') && !isBlank(text.at(i)) && !isBreak(text.at(i)))
                    item += text.at(i++);
            } else {
                // Unquoted item; a comma right away gives an empty item, so "a",,b reads as a,
                // empty, b.
                while (i < n && text.at(i) != QLatin1Char(',') && !isBlank(text.at(i)) && !isBreak(text.at(i)))
                    item += text.at(i++);
            }
            record.items << item;
            any = true;
            while (i < n && isBlank(text.at(i)))
                ++i;
            // The comma is consumed here so the next pass starts at the following item; a,<end>
            // yields a and one empty item.
            if (i < n && text.at(i) == QLatin1Char(',')) {
                ++i;
                // A trailing comma means one more, empty item.
                qsizetype j = i;
                while (j < n && isBlank(text.at(j)))
                    ++j;
                if (j >= n || isBreak(text.at(j)))
                    record.items << QString();
            }
        }
        if (any)
            records->append(record);
        // The line end: CR LF, LF or CR.
        if (i < n && text.at(i) == QLatin1Char('\r'))
            ++i;
        if (i < n && text.at(i) == QLatin1Char('\n'))
            ++i;
        ++line;
    }
    return true;
}

namespace {

// Tries the text with "." as decimal point, then with a single decimal comma: "12,50" gives 12.5,
// while "1.234,5" and "1,2,3" are refused.
bool toNumber(const QString &text, double *value)
{
    QString t = text.trimmed();
    bool ok = false;
    *value = t.toDouble(&ok);
    if (ok)
        return true;
    // The older files wrote the workstation's decimal comma.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.'))) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        *value = t.toDouble(&ok);
    }
    return ok;
}

QDate toDate(const QString &text)
{
    const QString t = text.trimmed();
    // Formats are tried in order and the first valid date wins; Qt reads two-digit years as 19yy,
    // so years before 1950 move a century on: "05/03/45" becomes 2045, "05/03/72" stays 1972.
    for (const char *format : {"dd/MM/yyyy", "yyyy-MM-dd", "d/M/yyyy", "dd/MM/yy"}) {
        QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) {
            if (QLatin1String(format) == QLatin1String("dd/MM/yy") && d.year() < 1950)
                d = d.addYears(100);
            return d;
        }
    }
    return {};
}

} // namespace

bool Assign(engine::Field &field, const QString &text)
{
    using engine::FieldType;
    // Blank text empties every non-text field; text fields go on, so only exactly empty text
    // clears them and blanks alone are stored as given.
    if (text.trimmed().isEmpty() && field.type() != FieldType::Char && field.type() != FieldType::Memo) {
        field.setValue(QVariant());
        return true;
    }
    try {
        switch (field.type()) {
        case FieldType::Char:
        case FieldType::Memo:
            field.setValue(text.isEmpty() ? QVariant() : QVariant(text));
            return true;
        case FieldType::Numeric:
        case FieldType::Float: {
            double v = 0;
            if (!toNumber(text, &v))
                return false;
            field.setValue(v);
            return true;
        }
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::AutoInc: {
            double v = 0;
            // Whole numbers must have no fraction: "3,0" stores 3, "2.5" is refused.
            if (!toNumber(text, &v) || v != qint64(v))
                return false;
            field.setValue(qint64(v));
            return true;
        }
        case FieldType::Boolean: {
            const QString t = text.trimmed();
            // Only True or False, in any case of letters, are taken; "1" or "S" are refused.
            if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                field.setValue(true);
            else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                field.setValue(false);
            else
                return false;
            return true;
        }
        case FieldType::Date: {
            const QDate d = toDate(text);
            if (!d.isValid())
                return false;
            field.setValue(d);
            return true;
        }
        case FieldType::Time: {
            const QTime t = QTime::fromString(text.trimmed(), QStringLiteral("HH:mm:ss"));
            if (!t.isValid())
                return false;
            field.setValue(t);
            return true;
        }
        case FieldType::Timestamp: {
            const QString t = text.trimmed();
            // Timestamps are tried as dd/MM/yyyy HH:mm:ss first, then in ISO form.
            QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            if (!dt.isValid())
                dt = QDateTime::fromString(t, Qt::ISODate);
            if (!dt.isValid())
                return false;
            field.setValue(dt);
            return true;
        }
        case FieldType::Blob:
            return false;
        }
    } catch (const std::exception &) {
        return false;
    }
    return false;
}

QString Text(const engine::Field &field)
{
    return field.asString();
}

QString Text(const engine::Field &field, const QVariant &value)
{
    // A null value is written as an empty field; any other value first passes through the field's
    // normalisation, so it is written the way the field would hold it.
    return engine::Field::text(value.isNull() ? QVariant() : field.normalized(value));
}

} // namespace core::ExchangeText
