/*
 * Splits a statement into tokens in one left-to-right pass over the text. Each token records the
 * blanks and comments before it as space, its zero-based start, its source text and, for words,
 * strings, parameters and alias prefixes, a value; a final End token carries the trailing space.
 * Malformed text stops the pass with a SqlSyntaxError built by sqlSyntaxError, which carries the
 * whole statement and a message giving one-based positions.
 */
#include "engine/SqlTokenizer.h"

namespace engine {

SqlSyntaxError sqlSyntaxError(const QString &detail, const QString &statement)
{
    return SqlSyntaxError(QStringLiteral("Istruzione SQL non valida: %1").arg(detail), statement);
}

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isWordStart(QChar c)
{
    return c == QLatin1Char('_') || c.isLetter();
}

bool isWordChar(QChar c)
{
    return c == QLatin1Char('_') || c.isLetterOrNumber();
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

// Tokens that would run together when written side by side.
bool isWordLike(SqlToken::Kind k)
{
    return k == SqlToken::Kind::Word || k == SqlToken::Kind::Number || k == SqlToken::Kind::String
        || k == SqlToken::Kind::Parameter;
}

class Scanner {
public:
    explicit Scanner(const QString &sql) : m_sql(sql) {}

    QList<SqlToken> run()
    {
        QList<SqlToken> out;
        for (;;) {
            QString space = takeSpace();
            SqlToken t;
            // The position is taken after the space, so it points at the token's first character.
            t.position = int(m_pos);
            if (m_pos >= m_sql.size()) {
                t.kind = SqlToken::Kind::End;
                t.space = space;
                out.append(t);
                return out;
            }
            scanToken(t);
            // Keep "x"AND or LIKE"a%" readable and unambiguous: one blank between them.
            if (space.isEmpty() && !out.isEmpty() && isWordLike(out.last().kind)
                && isWordLike(t.kind))
                space = QStringLiteral(" ");
            t.space = space;
            out.append(t);
        }
    }

private:
    [[noreturn]] void fail(const QString &detail) const { throw sqlSyntaxError(detail, m_sql); }

    // Past the end it gives a null QChar, which is no digit, letter or symbol character, so
    // lookahead never reads out of range.
    QChar at(qsizetype i) const { return i < m_sql.size() ? m_sql.at(i) : QChar(); }

    QString takeSpace()
    {
        QString space;
        while (m_pos < m_sql.size()) {
            const QChar c = m_sql.at(m_pos);
            if (isSpace(c)) {
                space += c;
                ++m_pos;
            } else if (c == QLatin1Char('-') && at(m_pos + 1) == QLatin1Char('-')) {
                // A line comment stops before its newline, which the next round of the loop takes
                // as ordinary space.
                while (m_pos < m_sql.size() && m_sql.at(m_pos) != QLatin1Char('\n'))
                    ++m_pos;
                // Each comment counts as one blank, so tokens separated only by a comment do not
                // run together.
                space += QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && at(m_pos + 1) == QLatin1Char('*')) {
                const qsizetype end = m_sql.indexOf(QLatin1String("*/"), m_pos + 2);
                if (end < 0)
                    fail(QStringLiteral("commento non chiuso (manca «*/»)"));
                m_pos = end + 2;
                space += QLatin1Char(' ');
            } else {
                break;
            }
        }
        return space;
    }

    void scanToken(SqlToken &t)
    {
        const qsizetype start = m_pos;
        const QChar c = m_sql.at(m_pos);
        if (isWordStart(c)) {
            while (m_pos < m_sql.size() && isWordChar(m_sql.at(m_pos)))
                ++m_pos;
            t.kind = SqlToken::Kind::Word;
        } else if (isAsciiDigit(c) || (c == QLatin1Char('.') && isAsciiDigit(at(m_pos + 1)))) {
            // A digit, or a "." followed by a digit as in .5, starts a number.
            scanNumber();
            t.kind = SqlToken::Kind::Number;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            t.kind = SqlToken::Kind::String;
            t.quote = c;
            t.value = scanString(c);
        } else if (c == QLatin1Char(':') && isWordChar(at(m_pos + 1))) {
            // The name after the colon is the value; if a second colon follows with a word start
            // after it, as in ":A:DOC", the token is an AliasPrefix with text ":A:" and value "A",
            // and DOC is read as the next word.
            ++m_pos;
            while (m_pos < m_sql.size() && isWordChar(m_sql.at(m_pos)))
                ++m_pos;
            t.value = m_sql.mid(start + 1, m_pos - start - 1);
            if (at(m_pos) == QLatin1Char(':') && isWordStart(at(m_pos + 1))) {
                ++m_pos;
                t.kind = SqlToken::Kind::AliasPrefix;
            } else {
                t.kind = SqlToken::Kind::Parameter;
            }
        } else {
            scanSymbol();
            t.kind = SqlToken::Kind::Symbol;
        }
        t.text = m_sql.mid(start, m_pos - start);
        if (t.kind == SqlToken::Kind::Word)
            t.value = t.text;
    }

    void scanNumber()
    {
        const qsizetype start = m_pos;
        while (isAsciiDigit(at(m_pos)))
            ++m_pos;
        if (at(m_pos) == QLatin1Char('.')) {
            ++m_pos;
            while (isAsciiDigit(at(m_pos)))
                ++m_pos;
        }
        // The exponent is taken only when digits follow its optional sign; otherwise the "e" is
        // left in place and rejected below.
        if (at(m_pos) == QLatin1Char('e') || at(m_pos) == QLatin1Char('E')) {
            qsizetype i = m_pos + 1;
            if (at(i) == QLatin1Char('+') || at(i) == QLatin1Char('-'))
                ++i;
            if (isAsciiDigit(at(i))) {
                m_pos = i;
                while (isAsciiDigit(at(m_pos)))
                    ++m_pos;
            }
        }
        // A number running straight into a letter, digit, underscore or "." is refused with the
        // whole run shown: "12abc", "1.2.3" and "1e" all fail.
        if (isWordChar(at(m_pos)) || at(m_pos) == QLatin1Char('.')) {
            qsizetype end = m_pos;
            while (isWordChar(at(end)) || at(end) == QLatin1Char('.'))
                ++end;
            fail(QStringLiteral("numero non valido «%1» (alla posizione %2)")
                     .arg(m_sql.mid(start, end - start))
                     .arg(start + 1));
        }
    }

    QString scanString(QChar quote)
    {
        const qsizetype start = m_pos;
        QString value;
        ++m_pos;
        for (;;) {
            // indexOf jumps to the next quote of the same kind; the other kind of quote is
            // ordinary content.
            const qsizetype next = m_sql.indexOf(quote, m_pos);
            if (next < 0)
                fail(QStringLiteral("costante di testo non chiusa (manca %1 per la costante che "
                                    "inizia alla posizione %2)")
                         .arg(quote)
                         .arg(start + 1));
            value += QStringView(m_sql).mid(m_pos, next - m_pos);
            m_pos = next + 1;
            // A doubled quote adds one quote to the value and scanning goes on, so 'it''s' yields
            // it's.
            if (at(m_pos) == quote) {
                value += quote;
                ++m_pos;
                continue;
            }
            break;
        }
        if (value.contains(QChar(0)))
            fail(QStringLiteral("carattere nullo in una costante di testo"));
        return value;
    }

    void scanSymbol()
    {
        // Two-character operators are tried first, so "<=" is one symbol and not "<" followed by
        // "=".
        static const char *const twoChar[] = {"<>", "<=", ">=", "!=", "||"};
        for (const char *s : twoChar) {
            if (at(m_pos) == QLatin1Char(s[0]) && at(m_pos + 1) == QLatin1Char(s[1])) {
                m_pos += 2;
                return;
            }
        }
        const QChar c = m_sql.at(m_pos);
        if (QStringView(u"()+-*/,.;=<>:").contains(c)) {
            ++m_pos;
            return;
        }
        // Non-printing characters are named by their code, as U+ and four hex digits, so the
        // message stays readable.
        QString shown = c.isPrint() ? QString(c)
                                    : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        fail(QStringLiteral("carattere non ammesso «%1» (alla posizione %2)").arg(shown).arg(m_pos + 1));
    }

    // Refers to the caller's string, so a Scanner is used only within the tokenize call that made
    // it.
    const QString &m_sql;
    qsizetype m_pos = 0;
};

} // namespace

QList<SqlToken> SqlTokenizer::tokenize(const QString &statement)
{
    return Scanner(statement).run();
}

} // namespace engine
