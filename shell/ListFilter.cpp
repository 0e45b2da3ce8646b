/*
 * Turns a list window's filter expression into an SQL condition with positional parameters.
 * tokenize splits the text into names, quoted texts, numbers, comparison operators and
 * parentheses, and Parser reads those tokens by recursive descent: OR binds loosest, then AND,
 * then NOT and parentheses, and each comparison is checked against the table definition. Every
 * value becomes a "?" in the SQL, and its converted value is appended to m_params in the same
 * order as the placeholders, so sql and params stay in step. Errors go through refuse, which
 * throws, so no partial condition ever comes back; equals writes expression text that parse reads
 * back.
 */
#include "shell/ListFilter.h"

#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/TableDef.h"

#include <QDate>
#include <QStringList>

namespace shell {

using engine::EngineError;
using engine::FieldType;

namespace {

// pos keeps where the token starts in the text; End's pos is the text's length.
struct Token {
    enum Kind { End, Name, Text, Number, Operator, Open, Close } kind = End;
    QString text;
    int pos = 0;
};

// Marked noreturn so the branches that end in refuse, such as the end of nullTest, need no return
// value after it.
[[noreturn]] void refuse(const QString &why)
{
    throw EngineError(QStringLiteral("Filtro non valido: ") + why);
}

// Whitespace only separates tokens and is dropped; the list always ends with one End token, and
// every parser path that takes End then refuses, so reading never passes the end of the list.
QList<Token> tokenize(const QString &s)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = int(i);
        // Keywords (AND, OR, NOT, TRUE, FALSE) come out as ordinary Name tokens; isWord tells them
        // apart later.
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            t.kind = Token::Name;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            QString value;
            for (;;) {
                if (j >= n)
                    refuse(QStringLiteral("manca la virgoletta di chiusura."));
                if (s[j] == c) {
                    if (j + 1 < n && s[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += s[j++];
            }
            t.kind = Token::Text;
            t.text = value;
            i = j;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            t.kind = Token::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.kind = c == QLatin1Char('(') ? Token::Open : Token::Close;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('!')) {
            qsizetype j = i + 1;
            if (j < n && (s[j] == QLatin1Char('=') || (c == QLatin1Char('<') && s[j] == QLatin1Char('>'))))
                ++j;
            t.kind = Token::Operator;
            t.text = s.mid(i, j - i);
            if (t.text == QLatin1String("!"))
                refuse(QStringLiteral("carattere \"!\" inatteso."));
            if (t.text == QLatin1String("!="))
                t.text = QStringLiteral("<>");
            if (t.text == QLatin1String("=="))
                t.text = QStringLiteral("=");
            i = j;
        } else {
            refuse(QStringLiteral("carattere \"%1\" inatteso.").arg(c));
        }
        out << t;
    }
    out << Token{Token::End, QString(), int(n)};
    return out;
}

// Keywords match in any letter case, so and, And and AND all join comparisons.
bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

class Parser {
public:
    Parser(const engine::TableDef &table, const QString &text) : m_table(table), m_tokens(tokenize(text)) {}

    // The whole token list must be used up: in A = 1 B the B is left over and is refused by name.
    ListFilter::Condition run()
    {
        ListFilter::Condition c;
        c.sql = orExpr();
        if (peek().kind != Token::End)
            refuse(QStringLiteral("testo inatteso \"%1\".").arg(peek().text));
        c.params = m_params;
        return c;
    }

private:
    const Token &peek() const { return m_tokens[m_at]; }
    Token take() { return m_tokens[m_at++]; }

    // Left-associative and fully bracketed: A = 1 OR B = 2 OR C = 3 gives ((A = ? OR B = ?) OR C =
    // ?) with the column names quoted and params 1, 2, 3.
    QString orExpr()
    {
        QString left = andExpr();
        while (isWord(peek(), "OR")) {
            take();
            left = QStringLiteral("(%1 OR %2)").arg(left, andExpr());
        }
        return left;
    }
    QString andExpr()
    {
        QString left = notExpr();
        while (isWord(peek(), "AND")) {
            take();
            left = QStringLiteral("(%1 AND %2)").arg(left, notExpr());
        }
        return left;
    }
    // NOT takes only the next NOT, group or comparison, so NOT A = 1 AND B = 2 reads as (NOT A =
    // 1) AND B = 2. A group returns its inner text without extra brackets, since orExpr and
    // andExpr already bracket what they join.
    QString notExpr()
    {
        if (isWord(peek(), "NOT")) {
            take();
            return QStringLiteral("(NOT %1)").arg(notExpr());
        }
        if (peek().kind == Token::Open) {
            take();
            QString inner = orExpr();
            if (take().kind != Token::Close)
                refuse(QStringLiteral("manca la parentesi di chiusura."));
            return inner;
        }
        return comparison();
    }

    // A comparison is always field, operator, value in that order; a keyword where the field
    // should stand is refused, and an End here says the expression is incomplete.
    QString comparison()
    {
        const Token name = take();
        if (name.kind != Token::Name || isWord(name, "AND") || isWord(name, "OR") || isWord(name, "NOT"))
            refuse(name.kind == Token::End ? QStringLiteral("espressione incompleta.")
                                           : QStringLiteral("atteso un campo invece di \"%1\".").arg(name.text));
        const engine::FieldDef *field = m_table.field(name.text);
        if (!field)
            refuse(QStringLiteral("il campo %1 non esiste.").arg(name.text));
        const Token op = take();
        if (op.kind != Token::Operator)
            refuse(QStringLiteral("atteso un confronto dopo %1.").arg(field->name));
        const Token value = take();
        // Only a quoted text, a number, TRUE or FALSE may follow the operator; another field name
        // is refused here, before the field's type is looked at.
        if (value.kind != Token::Text && value.kind != Token::Number && !isWord(value, "TRUE")
            && !isWord(value, "FALSE"))
            refuse(QStringLiteral("atteso un valore dopo %1 %2.").arg(field->name, op.text));
        return compare(*field, op.text, value);
    }

    QString compare(const engine::FieldDef &field, const QString &op, const Token &value)
    {
        // Only the quoted column name and the operator go into the SQL text; the value always
        // travels in m_params.
        const QString column = engine::Database::quoteId(field.name);
        const QString bad = QStringLiteral("il valore \"%1\" non va bene per il campo %2.").arg(value.text, field.name);
        switch (field.type) {
        case FieldType::Char:
        // A stored NULL compares as empty through ifnull, so NOME = '' keeps both empty and
        // missing texts; a number token is taken as its literal text, so NOME = 12 binds "12".
        case FieldType::Memo: {
            if (value.kind == Token::Name)
                refuse(bad);
            // Texts are stored without trailing blanks, and a blank one as empty.
            QString text = value.text;
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            m_params << text;
            return QStringLiteral("ifnull(%1,'') %2 ?").arg(column, op);
        }
        // Accepted are the words TRUE and FALSE or the texts T, S, F and N in any case; a stored
        // NULL counts as 0, so ATTIVO = FALSE also keeps rows with no value.
        case FieldType::Boolean: {
            bool on;
            if (isWord(value, "TRUE"))
                on = true;
            else if (isWord(value, "FALSE"))
                on = false;
            else if (value.kind == Token::Text && (value.text.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0
                                                   || value.text.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0))
                on = true;
            else if (value.kind == Token::Text && (value.text.compare(QLatin1String("F"), Qt::CaseInsensitive) == 0
                                                   || value.text.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0))
                on = false;
            else
                refuse(bad);
            m_params << (on ? 1 : 0);
            return QStringLiteral("ifnull(%1,0) %2 ?").arg(column, op);
        }
        // The text is tried as d/M/yyyy first, then as ISO, and bound in ISO form: '5/3/2024'
        // binds 2024-03-05, and so does '2024-03-05'.
        case FieldType::Date: {
            if (value.kind != Token::Text)
                refuse(bad);
            const QString text = value.text.trimmed();
            if (text.isEmpty())
                return nullTest(column, op, bad);
            QDate d = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                refuse(bad);
            m_params << d.toString(Qt::ISODate);
            return QStringLiteral("%1 %2 ?").arg(column, op);
        }
        // Times and timestamps are bound as their trimmed text, with no check of its form.
        case FieldType::Time:
        case FieldType::Timestamp: {
            if (value.kind != Token::Text)
                refuse(bad);
            if (value.text.trimmed().isEmpty())
                return nullTest(column, op, bad);
            m_params << value.text.trimmed();
            return QStringLiteral("%1 %2 ?").arg(column, op);
        }
        case FieldType::Blob:
            refuse(QStringLiteral("il campo %1 non si può confrontare.").arg(field.name));
        // Every other field type is read as a number; TRUE or FALSE leaves ok false and is
        // refused, and a quoted '10.5' is accepted like 10.5.
        default: { // numbers
            bool ok = false;
            const double number = value.kind == Token::Name ? 0 : value.text.trimmed().toDouble(&ok);
            if (!ok)
                refuse(bad);
            m_params << number;
            return QStringLiteral("%1 %2 ?").arg(column, op);
        }
        }
    }

    // A blank date or time can only test for a missing value: = gives IS NULL, <> gives IS NOT
    // NULL, any ordering comparison is refused, and no parameter is added.
    static QString nullTest(const QString &column, const QString &op, const QString &bad)
    {
        if (op == QLatin1String("="))
            return column + QStringLiteral(" IS NULL");
        if (op == QLatin1String("<>"))
            return column + QStringLiteral(" IS NOT NULL");
        refuse(bad);
    }

    const engine::TableDef &m_table;
    QList<Token> m_tokens;
    // Index of the next token; it only moves forward.
    int m_at = 0;
    QVariantList m_params;
};

} // namespace

// A fresh Parser per call, so nothing carries over from one expression to the next.
ListFilter::Condition ListFilter::parse(const engine::TableDef &table, const QString &expression)
{
    return Parser(table, expression).run();
}

QString ListFilter::equals(const QString &fieldName, const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return fieldName + (value.toBool() ? QStringLiteral("=TRUE") : QStringLiteral("=FALSE"));
    QString text = value.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return fieldName + QStringLiteral("='") + text + QLatin1Char('\'');
}

} // namespace shell
