/*
 * Keeps a statement as a list of parts, fixed text or typed value, plus a list of named bindings,
 * and renders it in one of two forms. render walks the text parts with FragmentScanner, whose
 * quote and comment state runs on across parts, so a value can be refused when it would fall
 * inside a quoted constant or a comment. With a parameter list the values become generated `:pN`
 * names and the written `:name` parameters are kept. Without one, values and bound names are
 * written as literals by literal().
 */
#include "engine/SqlStatement.h"

#include "engine/EngineError.h"

#include <QDateTime>
#include <QLocale>
#include <QHash>
#include <QSet>
#include <QTime>

#include <cmath>
#include <functional>

namespace engine {

namespace {

bool isNameChar(QChar c)
{
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}

// Walks the fixed text of a statement the way the tokenizer reads it (quoted
// constants and comments are skipped) and reports every `:name` parameter. The
// state carries over from one fragment to the next.
class FragmentScanner {
public:
    enum class State { Code, DoubleQuote, SingleQuote, LineComment, BlockComment };

    // Copies the fragment to out; a `:name` parameter is passed to onParameter,
    // whose result replaces it.
    void scan(const QString &fragment, QString &out,
              const std::function<QString(const QString &)> &onParameter)
    {
        // Every character is copied to out, quote and comment delimiters included; only a `:name`
        // in code is replaced.
        qsizetype i = 0;
        const qsizetype n = fragment.size();
        while (i < n) {
            const QChar c = fragment.at(i);
            const QChar next = i + 1 < n ? fragment.at(i + 1) : QChar();
            switch (m_state) {
            case State::Code:
                if (c == QLatin1Char('"')) {
                    m_state = State::DoubleQuote;
                } else if (c == QLatin1Char('\'')) {
                    m_state = State::SingleQuote;
                } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                    // A "--" only switches state here; both dashes are still copied, the second
                    // one in LineComment state.
                    m_state = State::LineComment;
                } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                    m_state = State::BlockComment;
                    out += c;
                    out += next;
                    i += 2;
                    continue;
                } else if (c == QLatin1Char(':') && isNameChar(next)) {
                    qsizetype end = i + 1;
                    while (end < n && isNameChar(fragment.at(end)))
                        ++end;
                    const QString name = fragment.mid(i + 1, end - i - 1);
                    // A name followed by a colon is an alias prefix such as ":A:" before a table
                    // name; it is copied unchanged and is not treated as a parameter.
                    if (end < n && fragment.at(end) == QLatin1Char(':')) {
                        // :ALIAS: in front of a table name
                        out += QStringView(fragment).mid(i, end + 1 - i);
                        i = end + 1;
                    } else {
                        out += onParameter(name);
                        i = end;
                    }
                    continue;
                }
                break;
            case State::DoubleQuote:
            case State::SingleQuote: {
                const QChar quote = m_state == State::DoubleQuote ? QLatin1Char('"') : QLatin1Char('\'');
                if (c == quote) {
                    // A doubled quote inside a constant is an escaped quote, so the state stays in
                    // the constant.
                    if (next == quote) {
                        out += c;
                        out += next;
                        i += 2;
                        continue;
                    }
                    m_state = State::Code;
                }
                break;
            }
            case State::LineComment:
                if (c == QLatin1Char('\n'))
                    m_state = State::Code;
                break;
            case State::BlockComment:
                if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                    m_state = State::Code;
                    out += c;
                    out += next;
                    i += 2;
                    continue;
                }
                break;
            }
            out += c;
            ++i;
        }
    }

    State state() const { return m_state; }

private:
    State m_state = State::Code;
};

QString stripColon(const QString &name)
{
    return name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}

[[noreturn]] void misplacedValue()
{
    throw EngineError(QStringLiteral("Istruzione SQL non valida: un valore non può stare dentro "
                                     "una costante tra virgolette o un commento"),
                      EngineError::Kind::Sql);
}

} // namespace

SqlStatement::SqlStatement(const QString &fragment)
{
    add(fragment);
}

SqlStatement &SqlStatement::add(const QString &fragment)
{
    // Empty fragments add no part, so they leave isEmpty true.
    if (!fragment.isEmpty())
        m_parts.append(Part{false, fragment, {}});
    return *this;
}

SqlStatement &SqlStatement::line(const QString &fragment)
{
    // The line break goes in only after an existing part, so the first line has no leading break;
    // line() with no fragment still adds the break.
    if (!m_parts.isEmpty())
        m_parts.append(Part{false, QStringLiteral("\n"), {}});
    return add(fragment);
}

SqlStatement &SqlStatement::value(const QVariant &value)
{
    m_parts.append(Part{true, {}, value});
    return *this;
}

SqlStatement &SqlStatement::bind(const QString &name, const QVariant &value)
{
    const QString key = stripColon(name);
    // Names compare without case and without the leading colon; binding a name again replaces its
    // value.
    for (auto &named : m_named) {
        if (named.first.compare(key, Qt::CaseInsensitive) == 0) {
            named.second = value;
            return *this;
        }
    }
    m_named.append({key, value});
    return *this;
}

QString SqlStatement::render(QList<QPair<QString, QVariant>> *parameters) const
{
    // Names written in the fragments (upper-cased, with their first spelling) or
    // bound, so that generated names avoid them.
    QHash<QString, QString> written;
    QSet<QString> taken;
    for (const auto &named : m_named)
        taken.insert(named.first.toUpper());
    {
        // This pass has its own scanner and discards its text, so the state of the rendering pass
        // starts again from Code.
        FragmentScanner scanner;
        QString ignored;
        for (const Part &p : m_parts) {
            if (!p.isValue)
                scanner.scan(p.text, ignored, [&](const QString &name) {
                    taken.insert(name.toUpper());
                    if (!written.contains(name.toUpper()))
                        written.insert(name.toUpper(), name);
                    return QString();
                });
        }
    }

    FragmentScanner scanner;
    QString out;
    int counter = 0;
    for (const Part &p : m_parts) {
        if (!p.isValue) {
            scanner.scan(p.text, out, [&](const QString &name) -> QString {
                // With a parameter list a written name stays a parameter; its value comes from the
                // bound list appended at the end, and an unbound name is not checked here.
                if (parameters)
                    return QLatin1Char(':') + name;
                for (const auto &named : m_named) {
                    if (named.first.compare(name, Qt::CaseInsensitive) == 0)
                        return literal(named.second);
                }
                // Only literal rendering needs every written name to have a value.
                throw EngineError(
                    QStringLiteral("Istruzione SQL non valida: il parametro :%1 non ha un valore")
                        .arg(name),
                    EngineError::Kind::Sql);
            });
            continue;
        }
        // The state left by the preceding text decides: add("WHERE A = \"").value(x) leaves
        // DoubleQuote and throws.
        if (scanner.state() != FragmentScanner::State::Code)
            misplacedValue();
        if (!parameters) {
            out += literal(p.value);
            continue;
        }
        QString name;
        // Generated names count up from p1 and skip any name taken by the text or a binding: if
        // ":P1" is written, the first value becomes :p2.
        do {
            name = QStringLiteral("p%1").arg(++counter);
        } while (taken.contains(name.toUpper()));
        out += QLatin1Char(':') + name;
        parameters->append({name, p.value});
    }
    if (parameters) {
        // A bound name takes the spelling of the text, as SQLite matches names exactly.
        for (const auto &named : m_named)
            parameters->append({written.value(named.first.toUpper(), named.first), named.second});
    }
    return out;
}

QString SqlStatement::dialectText() const
{
    QList<QPair<QString, QVariant>> parameters;
    return render(&parameters);
}

QList<QPair<QString, QVariant>> SqlStatement::parameters() const
{
    QList<QPair<QString, QVariant>> parameters;
    render(&parameters);
    return parameters;
}

QString SqlStatement::serverText() const
{
    return render(nullptr);
}

QString SqlStatement::literal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Infinity and NaN have no literal form in the dialect, so they are refused.
        if (!std::isfinite(d))
            throw EngineError(QStringLiteral("Istruzione SQL non valida: numero non finito"),
                              EngineError::Kind::Sql);
        // 'f' with shortest precision writes the fewest digits that read back as the same value,
        // with no exponent and a "." separator, so 0.1 stays 0.1 and 1e20 becomes
        // 100000000000000000000.
        QString text = QString::number(d, 'f', QLocale::FloatingPointShortest);
        // Negative zero prints as "-0" and is written as plain 0.
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
        return text;
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        if (!d.isValid())
            return QStringLiteral("NULL");
        // Month, day and year are zero-padded to two, two and four digits inside double quotes.
        return QStringLiteral("\"%1/%2/%3\"")
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.year(), 4, 10, QLatin1Char('0'));
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        if (!t.isValid())
            return QStringLiteral("NULL");
        return QLatin1Char('"') + t.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('"');
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid())
            return QStringLiteral("NULL");
        const QDate d = dt.date();
        // A date-time is the date literal's text followed by a blank and the time, in one pair of
        // quotes.
        return QStringLiteral("\"%1/%2/%3 %4\"")
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(dt.time().toString(QStringLiteral("HH:mm:ss")));
    }
    case QMetaType::QByteArray:
        throw EngineError(QStringLiteral("Istruzione SQL non valida: un valore binario non si può "
                                         "scrivere come costante"),
                          EngineError::Kind::Sql);
    default:
        break;
    }
    // Any other type is written as quoted text when it converts to a string; an embedded quote is
    // doubled, so ab"c becomes "ab""c".
    if (!value.canConvert<QString>())
        throw EngineError(QStringLiteral("Istruzione SQL non valida: valore di tipo %1 non "
                                         "ammesso")
                              .arg(QLatin1String(value.typeName())),
                          EngineError::Kind::Sql);
    QString text = value.toString();
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace engine
