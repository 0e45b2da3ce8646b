/*
 * Translates an index key written in the old expression language into SQLite SQL. IndexParser
 * tokenizes the text once in its constructor and then parses it by recursive descent over the
 * token list with a single cursor. columns() splits the top-level "+" terms; term() turns each
 * term into SQL, resolving field names against the TableDef and mapping each function to SQLite
 * SQL. IndexExpression::parse keeps the field names when every top-level term is a bare field, so
 * the index is an ordinary column index. Otherwise it joins the SQL terms into one expression.
 * Every failure throws EngineError before an IndexDef is returned.
 */
#include "engine/IndexExpression.h"

#include "engine/Database.h"
#include "engine/SqlTokenizer.h"

namespace engine {

namespace {

class IndexParser {
public:
    IndexParser(const TableDef &table, const QString &indexName, const QString &text)
        : m_table(table), m_index(indexName), m_text(text)
    {
        // A tokenizer error is turned into the same "invalid index expression" error as a parse
        // error, so callers see a single kind of message for a bad key.
        try {
            m_tokens = SqlTokenizer::tokenize(text);
        } catch (const EngineError &) {
            fail();
        }
    }

    // The top-level terms; each is one column of the key.
    QStringList columns(QStringList *plainFields)
    {
        QStringList out;
        bool plain = true;
        // Every top-level term is added to both lists; a function term adds an empty field name
        // and clears plain.
        do {
            bool isField = false;
            QString field;
            out << term(&isField, &field);
            plain = plain && isField;
            if (plainFields)
                *plainFields << field;
        } while (accept("+"));
        // Tokens left after the last term, such as a stray ")", make the whole expression invalid.
        if (peek().kind != SqlToken::Kind::End)
            fail();
        // One non-field term discards the field list. "LISTINO+CODICE" keeps [LISTINO, CODICE],
        // while "DTOS(DATA)+NUMDOC" leaves it empty, so parse builds an expression index instead.
        if (!plain && plainFields)
            plainFields->clear();
        return out;
    }

private:
    [[noreturn]] void fail() const
    {
        throw EngineError(QStringLiteral("Espressione dell'indice %1 della tabella %2 non valida: %3")
                              .arg(m_index, m_table.fileName, m_text),
                          EngineError::Kind::Sql);
    }

    // The cursor never moves past the last token, so reading at the end keeps returning that token
    // and cannot run off the list.
    const SqlToken &peek() const { return m_tokens[qMin(m_pos, m_tokens.size() - 1)]; }
    SqlToken take()
    {
        const SqlToken t = peek();
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return t;
    }
    bool accept(const char *symbol)
    {
        if (!peek().isSymbol(QLatin1String(symbol)))
            return false;
        take();
        return true;
    }
    void expect(const char *symbol)
    {
        if (!accept(symbol))
            fail();
    }

    // A text made of terms joined by "+" (inside a function).
    QString text()
    {
        QStringList parts;
        do {
            parts << term(nullptr, nullptr);
        } while (accept("+"));
        // With several parts each one is wrapped in COALESCE, because in SQLite a NULL joined with
        // || makes the whole text NULL. UPPER(A+B) becomes UPPER(COALESCE(a,'') ||
        // COALESCE(b,'')).
        if (parts.size() == 1)
            return parts.first();
        for (QString &p : parts)
            p = QStringLiteral("COALESCE(%1,'')").arg(p);
        return parts.join(QStringLiteral(" || "));
    }

    int integer()
    {
        // A leading minus is accepted, so "-3" reads as -3; any token other than a whole number
        // fails.
        const bool negative = accept("-");
        const SqlToken t = take();
        bool ok = false;
        const int n = t.text.toInt(&ok);
        if (t.kind != SqlToken::Kind::Number || !ok)
            fail();
        return negative ? -n : n;
    }

    QString term(bool *isField, QString *fieldName)
    {
        const SqlToken t = take();
        if (t.kind == SqlToken::Kind::String) {
            QString v = t.value;
            // A string literal is quoted again for SQL with single quotes doubled, so O'K becomes
            // 'O''K'.
            return QLatin1Char('\'') + v.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        }
        if (t.kind != SqlToken::Kind::Word)
            fail();
        if (!peek().isSymbol(QLatin1String("("))) {
            const FieldDef *f = m_table.field(t.text);
            // An unknown field is reported as NotFound rather than as a syntax error.
            if (!f)
                throw EngineError(QStringLiteral("Indice %1 della tabella %2: campo %3 sconosciuto.")
                                      .arg(m_index, m_table.fileName, t.text),
                                  EngineError::Kind::NotFound);
            if (isField)
                *isField = true;
            if (fieldName)
                *fieldName = f->name;
            // The name is written with the table's own spelling of the field, whatever case the
            // expression used.
            return Database::quoteId(f->name);
        }
        take(); // "("
        const QString fn = t.text.toUpper();
        QString out;
        if (fn == QLatin1String("UPPER") || fn == QLatin1String("LOWER") || fn == QLatin1String("RTRIM")
            || fn == QLatin1String("LTRIM")) {
            out = fn + QLatin1Char('(') + text() + QLatin1Char(')');
        } else if (fn == QLatin1String("TRIM")) {
            // TRIM maps to RTRIM and ALLTRIM to SQLite's TRIM, which trims both ends.
            out = QStringLiteral("RTRIM(") + text() + QLatin1Char(')');
        } else if (fn == QLatin1String("ALLTRIM")) {
            out = QStringLiteral("TRIM(") + text() + QLatin1Char(')');
        } else if (fn == QLatin1String("SUBSTR")) {
            const QString s = text();
            expect(",");
            const int from = integer();
            int length = -1;
            if (accept(","))
                length = integer();
            out = length < 0 ? QStringLiteral("SUBSTR(%1,%2)").arg(s).arg(from)
                             : QStringLiteral("SUBSTR(%1,%2,%3)").arg(s).arg(from).arg(length);
        } else if (fn == QLatin1String("LEFT")) {
            const QString s = text();
            expect(",");
            // LEFT(s,3) becomes SUBSTR(s,1,3); RIGHT(s,3) becomes SUBSTR(s,-3), since SQLite
            // counts a negative start from the end.
            out = QStringLiteral("SUBSTR(%1,1,%2)").arg(s).arg(integer());
        } else if (fn == QLatin1String("RIGHT")) {
            const QString s = text();
            expect(",");
            out = QStringLiteral("SUBSTR(%1,-%2)").arg(s).arg(integer());
        } else if (fn == QLatin1String("DTOS")) {
            // Dates are stored as ISO text, which orders as DTOS's digits do.
            out = text();
        } else if (fn == QLatin1String("STR")) {
            // The number itself orders as its padded text did.
            out = text();
            // STR's width and decimal arguments are read so that the syntax is checked, and then
            // dropped.
            while (accept(","))
                integer();
        } else if (fn == QLatin1String("VAL")) {
            // VAL casts the text to REAL, so the key sorts by number and not by text.
            out = QStringLiteral("CAST(%1 AS REAL)").arg(text());
        } else {
            fail();
        }
        expect(")");
        return out;
    }

    const TableDef &m_table;
    QString m_index;
    QString m_text;
    QList<SqlToken> m_tokens;
    qsizetype m_pos = 0;
};

} // namespace

IndexDef IndexExpression::parse(const TableDef &table, const QString &indexName, const QString &expression)
{
    IndexParser parser(table, indexName, expression.trimmed());
    QStringList fields;
    const QStringList columns = parser.columns(&fields);
    IndexDef ix;
    ix.name = indexName;
    // With plain fields the expression stays empty, and with an expression the field list stays
    // empty, so an IndexDef carries one or the other.
    if (!fields.isEmpty())
        ix.fields = fields; // plain fields: an ordinary index
    else
        ix.expression = columns.join(QStringLiteral(", "));
    return ix;
}

} // namespace engine
