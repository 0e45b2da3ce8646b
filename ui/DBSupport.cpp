/*
 * Turns field values into the Italian-locale text they are edited as, and reads typed text back
 * into values with the same decimals and range checks. textToEdit calls parseInput to decide
 * whether a number may keep the text it is displayed with. Parse failures travel as
 * engine::EngineError. runUserAction catches those errors and aborts, and sends the messages
 * through showError, which a live QuietRefusals silences through a shared counter. Small helpers
 * map a cursor place between two spellings of one number, report alignment and add dataset moves
 * to a menu.
 */
#include "ui/DBSupport.h"

#include "ui/DateTyping.h"
#include "platform/DecimalRounding.h"

#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/WriteRules.h"
#include "platform/NumberText.h"
#include "platform/UserInteraction.h"

#include <QAction>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ui {

using engine::EngineError;
using engine::Field;
using engine::FieldType;

namespace {

Q_LOGGING_CATEGORY(lcData, "tarvello.ui.data")

const QLocale &italian()
{
    // Built once on first use; numberText takes a copy because it changes the number options.
    static const QLocale it(QLocale::Italian, QLocale::Italy);
    return it;
}

QString numberText(double value, int decimals)
{
    QLocale loc = italian();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    if (decimals > 0)
        return platform::DecimalText(loc, value, decimals);
    // Without fixed decimals the value gets up to 15 significant digits in the 'g' format, so 0.1
    // is written "0,1".
    return loc.toString(value, 'g', 15);
}

// Whether a number is more than the field can hold: an integer field its
// range, a number of a given width its whole digits, any number fifteen
// whole digits.
bool tooLargeFor(const Field &field, double value)
{
    // Integer fields are checked against their type's signed range; every other type falls through
    // to a count of whole digits.
    switch (field.type()) {
    case FieldType::SmallInt:
        return value < -32768.0 || value > 32767.0;
    case FieldType::Integer:
    case FieldType::AutoInc:
        return value < -2147483648.0 || value > 2147483647.0;
    default:
        break;
    }
    int wholeDigits = 15;
    if (field.size() > 0) {
        // A fixed-point number counts its digits; a decimal one of a given
        // width keeps a place for its decimal mark.
        const int decimals = std::max(0, field.decimals());
        // Numeric of size 10 with 2 decimals: 10 - 2 - 0 = 8 whole digits. A Float of the same
        // size and decimals also keeps a place for the mark, giving 7. A size of 0 keeps 15.
        const int mark = field.type() == FieldType::Numeric || decimals == 0 ? 0 : 1;
        wholeDigits = std::min(wholeDigits, field.size() - decimals - mark);
    }
    // A magnitude of 10 to the power of the whole digits is refused: with 8, 99999999.99 passes
    // and 100000000 does not. At least one whole digit is always allowed.
    return std::fabs(value) >= std::pow(10.0, std::max(1, wholeDigits));
}

} // namespace

QDate parseDate(const QString &text)
{
    QString t = text;
    // Blanks anywhere are dropped, so spaced input reads like the compact form.
    t.remove(QLatin1Char(' '));
    return typedDate(t);
}

QString editText(const Field &field, const QVariant &value)
{
    // An invalid or null value edits as empty text for every type.
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.type()) {
    case FieldType::Numeric:
    case FieldType::Float:
        return numberText(value.toDouble(), field.decimals());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return QString::number(value.toLongLong());
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("Sì") : QStringLiteral("No");
    case FieldType::Date:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Time:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Timestamp:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString textToEdit(const Field &field, const QVariant &value, const QString &shown, int decimals)
{
    const bool number = engine::isNumericType(field.type());
    const bool empty = !value.isValid() || value.isNull();
    // Numbers are first rounded to the shown decimals, so the comparison is against what the cell
    // displays; negative decimals leave the value as it is.
    const QVariant held = number && !empty && decimals >= 0 ? QVariant(asShown(value.toDouble(), decimals)) : value;
    const QString edited = editText(field, held);
    // Non-numbers, and a shown text already equal to the edit text, need no parsing.
    if (!number || shown == edited)
        return edited;
    // The shown text is read back with the same decimals. If the value it gives has the same edit
    // text, the displayed spelling (grouping dots included) is kept. A parse error falls through
    // to the plain edit text.
    try {
        // Read as the field reads what is typed: the same value, the same text to store.
        if (editText(field, parseInput(field, shown, {}, decimals)) == edited)
            return shown;
    } catch (const EngineError &) {
    }
    return edited;
}

int samePlaceIn(const QString &from, int position, const QString &to)
{
    // Digits and signs are what both spellings share; grouping dots, decimal commas and blanks are
    // not counted.
    const auto counts = [](QChar c) { return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+'); };
    int marks = 0;
    for (int i = 0; i < std::min<int>(position, int(from.size())); ++i)
        if (counts(from[i]))
            ++marks;
    if (marks == 0) {
        // Before the first digit: as far along as in `from`, within the sign
        // and the blanks that lead `to`.
        int lead = 0;
        while (lead < to.size() && !counts(to[lead]))
            ++lead;
        return std::min(position, lead);
    }
    // The result lands just after the counted character in `to` whose rank matches; if `to` has
    // fewer, the place is its end.
    for (int i = 0; i < to.size(); ++i)
        if (counts(to[i]) && --marks == 0)
            return i + 1;
    return int(to.size());
}

int shownDecimals(const Field &field)
{
    switch (field.type()) {
    case FieldType::Numeric:
    case FieldType::Float:
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc:
        return 0;
    default:
        return -1;
    }
    // A display format decides: with no point the field shows no decimals, otherwise as many as
    // there are 0 or # characters right after it.
    const QString format = field.displayFormat();
    if (format.isEmpty())
        return field.decimals() > 0 || field.type() == FieldType::Numeric ? field.decimals() : -1;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int decimals = 0;
    for (qsizetype i = point + 1; i < format.size() && (format[i] == QLatin1Char('0') || format[i] == QLatin1Char('#'));
         ++i)
        ++decimals;
    return decimals;
}

double asShown(double value, int decimals)
{
    return engine::WriteRules::roundDecimals(value, decimals);
}

QVariant parseInput(const Field &field, const QString &text, const QString &caption, std::optional<int> decimals)
{
    const QString t = text.trimmed();
    const QString name = caption.trimmed().isEmpty() ? field.displayLabel() : caption;
    switch (field.type()) {
    case FieldType::Char:
    case FieldType::Memo:
        // Text fields take the input untrimmed, so leading and trailing blanks are stored; a blob
        // stores its UTF-8 bytes.
        return text;
    case FieldType::Blob:
        return text.toUtf8();
    default:
        break;
    }
    // For every other type, text that is blank after trimming is a null value.
    if (t.isEmpty())
        return {};
    switch (field.type()) {
    case FieldType::Numeric:
    case FieldType::Float: {
        const auto d = platform::ReadTypedNumber(t);
        if (!d)
            throw EngineError(platform::NotANumberMessage(name, t));
        // Rounding comes before the range check, so a value that rounds up to the limit is
        // refused.
        const double held = asShown(*d, decimals.value_or(shownDecimals(field)));
        if (tooLargeFor(field, held))
            throw EngineError(platform::TooLargeMessage(name, t));
        return held;
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::AutoInc: {
        const auto d = platform::ReadTypedNumber(t);
        if (!d)
            throw EngineError(platform::NotANumberMessage(name, t));
        // The range is checked before the whole-number test, so a too-large fraction is reported
        // as too large. Passing it also keeps the qint64 conversion within the field's range.
        if (tooLargeFor(field, *d))
            throw EngineError(platform::TooLargeMessage(name, t));
        if (*d != std::floor(*d))
            throw EngineError(QStringLiteral("«%1»: «%2» non è un numero intero.").arg(name, t));
        return qint64(*d);
    }
    case FieldType::Boolean: {
        // The comparison runs on upper-cased text, so "sì", "Si" and "true" all read as true.
        const QString u = t.toUpper();
        if (u == QLatin1String("S") || u == QStringLiteral("SÌ") || u == QLatin1String("SI")
            || u == QLatin1String("T") || u == QLatin1String("TRUE") || u == QLatin1String("1"))
            return true;
        if (u == QLatin1String("N") || u == QLatin1String("NO") || u == QLatin1String("F")
            || u == QLatin1String("FALSE") || u == QLatin1String("0"))
            return false;
        throw EngineError(QStringLiteral("'%1' non è un valore logico valido.").arg(t));
    }
    case FieldType::Date: {
        // Read as every date box reads it: a day, or a day and month, alone
        // take the rest from the date the field holds.
        const DateReading reading = readDate(t, field.isNull() ? QDate() : field.asDate());
        if (reading.kind == DateReading::Blank)
            return {};
        // Any reading other than blank or taken is refused with dateRefusal's message, built from
        // the reading's own text.
        if (reading.kind != DateReading::Taken)
            throw EngineError(dateRefusal(name, reading.text));
        return reading.date;
    }
    case FieldType::Time: {
        // Seconds are optional: H:mm:ss is tried first, then H:mm, and H takes one or two digits.
        QTime tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid())
            throw EngineError(QStringLiteral("'%1' non è un orario valido.").arg(t));
        return tm;
    }
    case FieldType::Timestamp: {
        // Date and time split at the first space; with no space the whole text is the date and the
        // time is midnight.
        const int space = int(t.indexOf(QLatin1Char(' ')));
        const QDate d = parseDate(space < 0 ? t : t.left(space));
        QTime tm(0, 0);
        if (space >= 0) {
            const QString rest = t.mid(space + 1).trimmed();
            tm = QTime::fromString(rest, QStringLiteral("H:mm:ss"));
            if (!tm.isValid())
                tm = QTime::fromString(rest, QStringLiteral("H:mm"));
        }
        if (!d.isValid() || !tm.isValid())
            throw EngineError(QStringLiteral("'%1' non è una data e ora valida.").arg(t));
        return QDateTime(d, tm);
    }
    default:
        return text;
    }
}

bool isRightAligned(const Field &field)
{
    return engine::isNumericType(field.type());
}

namespace {
// A count rather than a flag, so nested QuietRefusals scopes keep refusals silent until the
// outermost one ends.
int quietRefusals = 0;
}

QuietRefusals::QuietRefusals()
{
    ++quietRefusals;
}

QuietRefusals::~QuietRefusals()
{
    --quietRefusals;
}

bool QuietRefusals::active()
{
    return quietRefusals > 0;
}

void showError(platform::IUserInteraction *ui, const QString &text)
{
    // Silence comes first: a refusal dropped while a QuietRefusals lives still goes to the debug
    // log.
    if (QuietRefusals::active())
        qCDebug(lcData).noquote() << "dropped:" << text;
    else if (ui)
        ui->showWarning(text);
    else
        qCWarning(lcData).noquote() << text;
}

bool askDeleteRecord(platform::IUserInteraction &ui)
{
    return ui.askYesNo(QStringLiteral("Cancellare il record?"));
}

bool runUserAction(platform::IUserInteraction *ui, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const engine::AbortException &) {
        return false;
    } catch (const EngineError &e) {
        showError(ui, e.message());
        return false;
    } catch (const std::exception &e) {
        // Handlers may throw other errors; a slot must not let them escape.
        showError(ui, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void addMoveActions(QMenu *menu, engine::Dataset *dataset, const MoveAction (&moves)[4])
{
    using Step = void (engine::Dataset::*)();
    // Pointer-to-member table in the same order as `moves`: index 0 is first and index 3 is last.
    const Step steps[] = {&engine::Dataset::first, &engine::Dataset::prior, &engine::Dataset::next,
                          &engine::Dataset::last};
    for (int i = 0; i < 4; ++i) {
        QAction *a = menu->addAction(moves[i].text);
        a->setObjectName(QString::fromLatin1(moves[i].name));
        const Step step = steps[i];
        // The connection's context is the menu, so the action stops calling into the dataset once
        // the menu is destroyed.
        QObject::connect(a, &QAction::triggered, menu, [dataset, step] {
            if (dataset->isActive())
                (dataset->*step)();
        });
    }
}

} // namespace ui
