/*
 * Turns one statement of the old local SQL into SQLite text with a recursive-descent Parser that
 * is built anew for each call. translate() builds a Parser from the catalogue, the three
 * memory-table callbacks and the statement. run() picks the statement kind from the first word and
 * returns a TranslatedSql with the text, the SELECT flag, the parameter names and the tables
 * touched. Every parse routine advances one token cursor and returns text assembled from each
 * token's leading space plus its rewritten text. Expr values carry field types upward so
 * comparisons and assignments can convert constants, and a chain of Scope records lets names
 * resolve outward from subqueries.
 */
#include "engine/SqlTranslator.h"

#include "engine/SqlTokenizer.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QTime>

#include <sqlite3.h>

#include <optional>

// How the old engine's local SQL becomes SQLite.
//
// The statement is tokenized and parsed (SELECT with DISTINCT, comma joins and
// JOIN ... ON, WHERE, GROUP BY, HAVING, UNION, ORDER BY; INSERT ... VALUES and
// INSERT ... SELECT; UPDATE; DELETE). The SQLite text is built from the tokens as
// they are parsed, keeping the statement's own layout (blanks, line breaks).
//
// Constants. "text" and 'text' become SQLite string literals; TRUE and FALSE
// become 1 and 0. A string constant compared with (=, <>, <, <=, >, >=, BETWEEN,
// IN) or assigned to (UPDATE SET, INSERT VALUES) a field takes that field's type,
// as the old engine converted it:
//  - DATE field: the constant must be a date, month first: M/D/YYYY or MM/DD/YYYY
//    with "/", "." or "-" between the parts (the old engine's text forms, the
//    separator being the locale's), or ISO YYYY-MM-DD; it becomes 'YYYY-MM-DD'.
//    Anything else (a day-first date such as 31/12/2005, a two-digit year, an
//    impossible date, a number) is refused rather than compared as text.
//  - TIMESTAMP field: a date, or a date and a time H:MM[:SS], becomes
//    'YYYY-MM-DDTHH:MM:SS'; TIME field: H:MM[:SS] becomes 'HH:MM:SS'.
//  - text field: trailing blanks are dropped (the engine stores text right-trimmed
//    and the old engine ignored trailing blanks in comparisons). The engine stores
//    a blank text as NULL, so `x = ""` becomes `(x = '' OR x IS NULL)` and an
//    assigned blank text becomes NULL.
//  - a field whose type is not known (a memory table without field definitions, a
//    result alias): a constant shaped like a month-first date is refused, since it
//    cannot be told whether the old engine read it as a date.
// CAST(constant AS DATE|TIME|TIMESTAMP) and EXTRACT(... FROM constant) read the
// constant as a date the same way.
//
// Names. Tables resolve through the catalogue (see SqlTranslator.h); a table whose
// stored name differs from the name written keeps the written name as its alias,
// so that columns qualified with it still resolve. Identifiers that are SQLite
// keywords are double-quoted; a column written in quotes after its table
// (C.'AS') is an identifier. An unqualified column found in more than one table
// of the same FROM is refused as ambiguous.
//
// Functions: COUNT, SUM, AVG, MIN, MAX, UPPER, LOWER are kept; EXTRACT(part FROM x)
// becomes CAST(strftime(...) AS INTEGER); SUBSTRING(x FROM a [FOR b]) becomes
// substr; TRIM([LEADING|TRAILING|BOTH] [c] FROM x) becomes ltrim/rtrim/trim; CAST
// takes the dialect's types. Any other function is refused.
//
// Refused as well: more than one statement, comments left open, `||` mixed with
// arithmetic without parentheses (the two engines group it differently), chained
// comparisons, LIKE on a date field, `:ALIAS:` prefixes other than TARVELLO,
// QUIRATMP and MEM, program-folder tables mixed with the others.

namespace engine {

namespace {

using Kind = SqlToken::Kind;

// Ceiling on the Depth guards held at once (taken by parseExpr, NOT, unary signs, each primary and
// each query), so a deeply nested statement fails with a message instead of recursing without
// bound.
constexpr int kMaxDepth = 150;

// Words that may not stand as a table name, alias, result alias or bare column name; isReserved
// compares against them upper-cased. The set is built once, on first use.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("DISTINCT"), QStringLiteral("FROM"),
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"),    QStringLiteral("BY"),
        QStringLiteral("HAVING"), QStringLiteral("ORDER"),    QStringLiteral("ASC"),
        QStringLiteral("DESC"),   QStringLiteral("UNION"),    QStringLiteral("ALL"),
        QStringLiteral("AS"),     QStringLiteral("AND"),      QStringLiteral("OR"),
        QStringLiteral("NOT"),    QStringLiteral("NULL"),     QStringLiteral("IS"),
        QStringLiteral("LIKE"),   QStringLiteral("ESCAPE"),   QStringLiteral("IN"),
        QStringLiteral("BETWEEN"), QStringLiteral("EXISTS"),  QStringLiteral("JOIN"),
        QStringLiteral("INNER"),  QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),   QStringLiteral("OUTER"),    QStringLiteral("CROSS"),
        QStringLiteral("ON"),     QStringLiteral("INSERT"),   QStringLiteral("INTO"),
        QStringLiteral("VALUES"), QStringLiteral("UPDATE"),   QStringLiteral("SET"),
        QStringLiteral("DELETE"), QStringLiteral("TRUE"),     QStringLiteral("FALSE"),
    };
    return words;
}

bool isReserved(const QString &word)
{
    // Upper-casing makes the test case-insensitive: "from", "From" and "FROM" are all reserved.
    return reservedWords().contains(word.toUpper());
}

// Asks SQLite itself whether the word is one of its keywords, so quoting follows the linked
// SQLite's keyword list rather than the dialect's reserved words.
bool isSqliteKeyword(const QString &word)
{
    const QByteArray utf8 = word.toUtf8();
    // sqlite3_keyword_check takes a length in bytes, hence the UTF-8 conversion and its size
    // rather than the QString's length.
    return sqlite3_keyword_check(utf8.constData(), int(utf8.size())) != 0;
}

// A plain name is ASCII letters, digits and "_", not starting with a digit: "_a1" and "Cliente"
// are plain, while "1a", an empty name and any name with an accented letter are not, and ident
// quotes them.
bool isPlainName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// A name as SQLite reads it: double-quoted when it is a keyword or not a plain name.
QString ident(const QString &name)
{
    // Plain names that SQLite does not treat as keywords go out unchanged; for example "Cliente"
    // stays Cliente while "ORDER" or "Anno 2005" become "ORDER" and "Anno 2005".
    if (isPlainName(name) && !isSqliteKeyword(name))
        return name;
    QString quoted = name;
    // Doubling inner double quotes keeps the quoted name one identifier: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Builds a SQLite string literal by doubling each single quote, so l'anno becomes 'l''anno';
// double quotes inside need no change.
QString sqlString(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Only the space character is dropped, not tabs or line breaks: "ab  " becomes "ab" and "   "
// becomes an empty string, which adapt then treats as a blank text.
QString rightTrimmed(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// The three types whose constants go through readDate and readTime before being compared or
// stored.
bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::Timestamp;
}

// --- date and time constants ---------------------------------------------------

struct DateText {
    bool shaped = false; // three groups of digits in a date's shape
    bool iso = false;    // YYYY-MM-DD, the stored form already
    // QDate stays invalid for an impossible day or month, so a text can be shaped yet have no
    // valid date: 2/30/2005, or the day-first 31/12/2005, read as month 31.
    QDate date;          // valid when the groups make a real date
};

// Reads "M/D/YYYY" (also with "." or "-" between the parts) or ISO "YYYY-MM-DD".
DateText readDate(QStringView s)
{
    // Each of the three digit groups must be non-empty and the first two must be followed by "/",
    // "." or "-"; any failure returns the default DateText, which is neither shaped nor valid.
    DateText out;
    int parts[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
    QChar separators[2];
    qsizetype i = 0;
    for (int k = 0; k < 3; ++k) {
        const qsizetype start = i;
        // Stopping a group at five digits keeps the number small and makes a longer run fail,
        // because the next character is then a digit where a separator or the end is needed.
        while (i < s.size() && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9')
               && i - start < 5) {
            parts[k] = parts[k] * 10 + (s.at(i).unicode() - u'0');
            ++i;
        }
        lengths[k] = int(i - start);
        if (lengths[k] == 0)
            return out;
        if (k < 2) {
            if (i >= s.size() || !QStringView(u"/.-").contains(s.at(i)))
                return out;
            separators[k] = s.at(i);
            ++i;
        }
    }
    // The whole text must be consumed and both separators must be the same character, so
    // "12/31-2005" or "12/31/2005x" is not a date at all.
    if (i != s.size() || separators[0] != separators[1])
        return out;
    // The ISO form needs "-" and exactly four, two and two digits: "2005-12-31" gives year 2005,
    // month 12, day 31; "2005/12/31" fits neither form and stays unshaped.
    if (lengths[0] == 4 && separators[0] == QLatin1Char('-') && lengths[1] == 2
        && lengths[2] == 2) {
        out.shaped = true;
        out.iso = true;
        out.date = QDate(parts[0], parts[1], parts[2]);
    } else if (lengths[0] <= 2 && lengths[1] <= 2 && lengths[2] == 4) {
        out.shaped = true;
        out.date = QDate(parts[2], parts[0], parts[1]);
    }
    return out;
}

// Reads "H:MM" or "H:MM:SS".
std::optional<QTime> readTime(QStringView s)
{
    // Reads one to three colon-separated groups into parts; the hour may have one or two digits,
    // minutes and seconds exactly two, and seconds stay 0 when absent.
    int parts[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (count < 3) {
        const qsizetype start = i;
        // Reading up to three digits lets the length test below refuse a three-digit group such as
        // "123:00" instead of stopping early and reporting a missing colon.
        while (i < s.size() && s.at(i) >= QLatin1Char('0') && s.at(i) <= QLatin1Char('9')
               && i - start < 3) {
            parts[count] = parts[count] * 10 + (s.at(i).unicode() - u'0');
            ++i;
        }
        const qsizetype length = i - start;
        // "9:05" passes; "9:5" (one-digit minutes) and ":05" (empty hour) are refused.
        if (length == 0 || length > 2 || (count > 0 && length != 2))
            return std::nullopt;
        ++count;
        if (i == s.size())
            break;
        if (s.at(i) != QLatin1Char(':'))
            return std::nullopt;
        ++i;
    }
    // A lone hour such as "9" is refused because at least hours and minutes are needed.
    if (i != s.size() || count < 2)
        return std::nullopt;
    const QTime t(parts[0], parts[1], parts[2]);
    // QTime rejects values out of range, so "24:00" or "9:61" yields nothing rather than a wrapped
    // time.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// A constant the old engine may have read as a month-first date.
bool hasDateShape(const QString &value)
{
    // Only the text before the first blank is inspected, so "12/31/2005 10:00" also counts. The
    // ISO form is left out, since it cannot be mistaken, and an impossible month-first date such
    // as 31/12/2005 still counts because shaped does not need validity.
    const QString v = value.trimmed();
    qsizetype end = v.indexOf(QLatin1Char(' '));
    if (end < 0)
        end = v.size();
    const DateText d = readDate(QStringView(v).left(end));
    return d.shaped && !d.iso;
}

// The stored text of a constant compared with or assigned to a field of a date
// type, or nothing when the constant is not a value of that type.
std::optional<QString> storedDateText(FieldType type, const QString &value)
{
    const QString v = value.trimmed();
    // A TIME field takes only a time, with nothing else around it apart from outer blanks: "9:05"
    // becomes "09:05:00".
    if (type == FieldType::Time) {
        if (const auto t = readTime(v))
            return t->toString(QStringLiteral("HH:mm:ss"));
        return std::nullopt;
    }
    QStringView datePart(v);
    QStringView timePart;
    // The date and the time part are split at the first blank, or at a "T" in position 10 when
    // there is no blank, as in "2005-12-31T10:00".
    qsizetype split = v.indexOf(QLatin1Char(' '));
    if (split < 0 && v.size() > 10 && v.at(10) == QLatin1Char('T'))
        split = 10;
    if (split >= 0) {
        datePart = QStringView(v).left(split);
        // Trimming the time part lets several blanks stand between date and time.
        timePart = QStringView(v).mid(split + 1).trimmed();
    }
    const DateText d = readDate(datePart);
    // An impossible date, an unshaped text and a plain number all end here with no value, and the
    // caller reports the constant.
    if (!d.date.isValid())
        return std::nullopt;
    if (type == FieldType::Date) {
        // A DATE field refuses a constant that carries a time, so "12/31/2005 10:00" is not
        // silently cut to its date.
        if (!timePart.isEmpty())
            return std::nullopt;
        return d.date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    // A TIMESTAMP constant without a time is taken as midnight: "12/31/2005" becomes
    // "2005-12-31T00:00:00", and "12/31/2005 9:05" becomes "2005-12-31T09:05:00".
    QTime t(0, 0, 0);
    if (!timePart.isEmpty()) {
        const auto read = readTime(timePart);
        if (!read)
            return std::nullopt;
        t = *read;
    }
    return d.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
        + t.toString(QStringLiteral("HH:mm:ss"));
}

// "«x» non è una data valida" with the form to write, for a field or for CAST.
QString notAValue(FieldType t, const QString &value, const QString &field = {})
{
    // Time and Timestamp get their own wording; every other type, Date included, gets the date
    // wording and the mese/giorno/anno form.
    QString what;
    QString form;
    switch (t) {
    case FieldType::Time:
        what = QStringLiteral("un'ora valida");
        form = QStringLiteral("ore:minuti[:secondi]");
        break;
    case FieldType::Timestamp:
        what = QStringLiteral("una data e ora valida");
        form = QStringLiteral("mese/giorno/anno ore:minuti[:secondi]");
        break;
    default:
        what = QStringLiteral("una data valida");
        form = QStringLiteral("mese/giorno/anno");
        break;
    }
    QString text = QStringLiteral("«%1» non è %2").arg(value, what);
    // CAST and EXTRACT call this without a field, and then the "per il campo" clause is left out
    // of the message.
    if (!field.isEmpty())
        text += QStringLiteral(" per il campo «%1»").arg(field);
    return text + QStringLiteral(" (scrivere %1)").arg(form);
}

// --- parse state -----------------------------------------------------------------

struct ScopeTable {
    QString qualifier; // the alias, or the table name as written (without extension)
    // The stored name, which findQualifier also accepts as a qualifier, but only while hasAlias is
    // false.
    QString sqlName;
    // Set when an alias was written or when parseTableRef added the written name as alias; from
    // then on only the qualifier names the table in column references.
    bool hasAlias = false;
    QList<FieldDef> fields;
    // False for a memory table whose field callback returned nothing; its columns are then
    // untyped, and resolveBare stops looking outward at a scope that holds such a table.
    bool fieldsKnown = true;
};

// One query level's tables. parent links a subquery (IN, EXISTS or a parenthesized SELECT) to the
// enclosing query so qualified and bare names resolve outward; each UNION branch gets a fresh
// Scope with the same parent.
struct Scope {
    const Scope *parent = nullptr;
    QList<ScopeTable> tables;
    // ORDER BY and GROUP BY use these names to tell a result column from a field to resolve.
    QStringList resultNames; // upper-cased: AS aliases and the names brought by "*"
};

// What a parsed expression is at its top level; only primaries set String, Number, Column and
// Parameter, and join turns any combination back into Other.
enum class ExprKind { Other, String, Number, Column, Parameter };

// The result of every expression routine: lead holds the blanks before the expression, so wrapping
// body, as compare does with "( ... OR x IS NULL)", leaves those blanks outside the parentheses.
struct Expr {
    QString lead; // what stands before the expression
    QString body; // its SQLite text
    ExprKind kind = ExprKind::Other;
    // String: the constant; body == pre + literal + post
    QString value, pre, post;
    // An operand that carries a field's type (a column, MIN/MAX of one, CAST):
    // constants compared with it take that type.
    bool typed = false;
    // Empty while typed is true when the field is not known; adapt then refuses constants shaped
    // like month-first dates next to it.
    std::optional<FieldType> type; // when known
    QString name;                  // for messages
    bool numeric = false;          // numbers and arithmetic on them only
    bool arithmetic = false;       // an unparenthesized + - * /

    // The expression as it goes into the output, its leading blanks included.
    QString text() const { return lead + body; }
};

// left <middle> right as one untyped expression, built in place.
void join(Expr &left, const QString &middle, const Expr &right)
{
    // Keeps left's lead and appends the operator text and right with its own lead, so spacing is
    // preserved. All type information is then dropped, and parseAdditive and parseMultiplicative
    // restore numeric and arithmetic themselves afterwards.
    left.body += middle;
    left.body += right.lead;
    left.body += right.body;
    left.kind = ExprKind::Other;
    left.typed = false;
    left.type.reset();
    left.numeric = false;
    left.arithmetic = false;
    left.value.clear();
    left.pre.clear();
    left.post.clear();
}

// Rebuilds the body around a new literal while keeping the parentheses collected in pre and post,
// so a constant written as ( "x " ) is rewritten inside its parentheses: ( 'x')
void setLiteral(Expr &e, const QString &value)
{
    e.value = value;
    e.body = e.pre + sqlString(value) + e.post;
}

// How a constant is used next to a field: Equality for = <> != and IN, Range for < <= > >= and
// BETWEEN, Assignment for SET and VALUES. Only Assignment turns a blank text into NULL, and only
// Equality can report a blank.
enum class Use { Equality, Range, Assignment };

// Used once per translation. It keeps references to the caller's catalogue, callbacks and
// statement, so it must not outlive the translate call that builds it; the token list is its own.
class Parser {
public:
    // Tokenizing happens in the initializer list, so an unreadable statement throws before any
    // parsing. m_last, the index of the final End token, is computed from m_tokens, which is
    // declared before it and so is already set.
    Parser(const Catalogue &catalogue, const std::function<bool(const QString &)> &isMemory,
           const std::function<QList<FieldDef>(const QString &)> &memoryFields,
           const std::function<QString(const QString &)> &memoryNames, const QString &statement)
        : m_catalogue(catalogue), m_isMemory(isMemory), m_memoryFields(memoryFields),
          m_memoryNames(memoryNames),
          m_statement(statement), m_tokens(SqlTokenizer::tokenize(statement)),
          m_last(int(m_tokens.size()) - 1)
    {
        // Collects parameter names in order of first appearance, once each, ignoring case: ":Anno
        // ... :ANNO" yields the single name "Anno", and every occurrence is later written as
        // ":Anno".
        for (const SqlToken &t : m_tokens) {
            if (t.kind != Kind::Parameter)
                continue;
            const QString key = t.value.toUpper();
            if (!m_parameters.contains(key)) {
                m_parameters.insert(key, t.value);
                m_result.parameterNames.append(t.value);
            }
        }
    }

    TranslatedSql run()
    {
        QString text;
        // The first word chooses the statement; only SELECT sets isSelect, and an INSERT ...
        // SELECT still counts as an INSERT.
        if (atWord("SELECT")) {
            text = parseQuery(nullptr);
            m_result.isSelect = true;
        } else if (atWord("INSERT")) {
            text = parseInsert();
        } else if (atWord("UPDATE")) {
            text = parseUpdate();
        } else if (atWord("DELETE")) {
            text = parseDelete();
        } else if (peek().kind == Kind::End) {
            fail(QStringLiteral("l'istruzione è vuota"));
        } else {
            fail(QStringLiteral("sono ammesse solo le istruzioni SELECT, INSERT, UPDATE e "
                                "DELETE (trovato «%1»)")
                     .arg(peek().text));
        }
        // At most one trailing semicolon is accepted; anything after it, a second statement
        // included, fails below.
        if (atSymbol(";"))
            take();
        if (peek().kind != Kind::End) {
            // A stray ")" gets its own message; token positions are 0-based, so they are shown
            // plus one.
            if (atSymbol(")"))
                fail(QStringLiteral("parentesi chiusa in più alla posizione %1")
                         .arg(peek().position + 1));
            fail(QStringLiteral("testo inatteso «%1» alla posizione %2 (è ammessa una sola "
                                "istruzione)")
                     .arg(peek().text)
                     .arg(peek().position + 1));
        }
        // Runs once every table of the statement, subqueries included, has been resolved, since
        // the rule concerns the whole statement.
        checkDatabases();
        // The first token's leading blanks are dropped, so the result starts with its first word,
        // while blanks and line breaks further in are kept.
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        m_result.text = text.mid(start);
        return m_result;
    }

private:
    // --- tokens ------------------------------------------------------------------

    const SqlToken &peek(int ahead = 0) const { return m_tokens[std::min(m_pos + ahead, m_last)]; }
    // peek clamps to m_last, so looking past the end always sees the End token rather than reading
    // out of range.
    bool atWord(const char *word, int ahead = 0) const
    {
        return peek(ahead).isWord(QLatin1String(word));
    }
    bool atSymbol(const char *symbol, int ahead = 0) const
    {
        return peek(ahead).isSymbol(QLatin1String(symbol));
    }
    // Never advances past End, so repeated calls at the end keep returning End; the reference
    // points into m_tokens, which is not changed once built.
    const SqlToken &take()
    {
        const SqlToken &t = m_tokens[m_pos];
        if (m_pos < m_last)
            ++m_pos;
        return t;
    }
    // A token with the blanks before it, the unit from which nearly all of the output is
    // assembled.
    QString takeText()
    {
        const SqlToken &t = take();
        return t.space + t.text;
    }

    // Being [[noreturn]] lets callers such as resolveTable or findFrom end with fail() and no
    // return statement.
    [[noreturn]] void fail(const QString &detail) const
    {
        throw sqlSyntaxError(detail, m_statement);
    }

    // Reaching the end gets a message without a position; otherwise the 1-based position and the
    // token found are shown.
    [[noreturn]] void unexpected(const QString &expected) const
    {
        const SqlToken &t = peek();
        if (t.kind == Kind::End)
            fail(QStringLiteral("atteso %1, trovata la fine dell'istruzione").arg(expected));
        fail(QStringLiteral("atteso %1 alla posizione %2, trovato «%3»")
                 .arg(expected)
                 .arg(t.position + 1)
                 .arg(t.text));
    }

    QString expectWord(const char *word)
    {
        if (!atWord(word))
            unexpected(QStringLiteral("«%1»").arg(QLatin1String(word)));
        return takeText();
    }

    QString expectSymbol(const char *symbol)
    {
        if (!atSymbol(symbol)) {
            // A missing closing parenthesis at the end of the statement gets a dedicated message
            // instead of the generic "found the end".
            if (QLatin1String(symbol) == QLatin1String(")") && peek().kind == Kind::End)
                fail(QStringLiteral("manca una parentesi di chiusura «)»"));
            unexpected(QStringLiteral("«%1»").arg(QLatin1String(symbol)));
        }
        return takeText();
    }

    // Counts nesting while a parse routine runs. The counter is raised before the check, and the
    // destructor lowers it again as the routine returns or an exception unwinds through it.
    class Depth {
    public:
        explicit Depth(Parser &p) : m_p(p)
        {
            if (++m_p.m_depth > kMaxDepth)
                m_p.fail(QStringLiteral("l'istruzione è annidata troppo in profondità"));
        }
        ~Depth() { --m_p.m_depth; }
        Depth(const Depth &) = delete;
        Depth &operator=(const Depth &) = delete;

    private:
        Parser &m_p;
    };

    // --- tables --------------------------------------------------------------------

    struct Resolved {
        QString sql;     // the SQLite reference: main.doct00, QUIRATMP.dett01, MEM.x, INDICI
        QString sqlName; // the stored name
        QList<FieldDef> fields;
        bool fieldsKnown = true;
    };

    // Memory tables listed in the catalogue are reached only through the MEM prefix or without a
    // prefix, never through TARVELLO or QUIRATMP.
    static bool isMemoryLocation(const TableDef *def)
    {
        return def->location == TableLocation::Memory;
    }

    // Records each definition once in the result (by pointer), which checkDatabases and the caller
    // use, and builds the reference from its location: main., QUIRATMP., MEM., or no schema for
    // the program folder.
    Resolved fromDefinition(const TableDef *def)
    {
        if (!m_result.tables.contains(def))
            m_result.tables.append(def);
        Resolved r;
        r.sqlName = def->sqlName;
        r.fields = def->fields;
        switch (def->location) {
        case TableLocation::DataFolder: r.sql = QStringLiteral("main.") + ident(def->sqlName); break;
        case TableLocation::TempFolder: r.sql = QStringLiteral("QUIRATMP.") + ident(def->sqlName); break;
        case TableLocation::ProgramFolder: r.sql = ident(def->sqlName); break;
        case TableLocation::Memory: r.sql = QStringLiteral("MEM.") + ident(def->sqlName); break;
        }
        return r;
    }

    // Records each memory table once, ignoring case. The stored name comes from the names
    // callback, or is the name as written when that callback is unset or returns an empty string.
    // An empty field list marks the fields as unknown.
    Resolved memoryTable(const QString &name)
    {
        if (!m_result.memoryTables.contains(name, Qt::CaseInsensitive))
            m_result.memoryTables.append(name);
        Resolved r;
        const QString stored = m_memoryNames ? m_memoryNames(name) : QString();
        r.sqlName = stored.isEmpty() ? name : stored;
        r.sql = QStringLiteral("MEM.") + ident(r.sqlName);
        if (m_memoryFields)
            r.fields = m_memoryFields(name);
        r.fieldsKnown = !r.fields.isEmpty();
        return r;
    }

    // Checks in order: an empty name, a path, an explicit prefix, the catalogue, then the memory
    // callback; the first that matches decides.
    Resolved resolveTable(const QString &prefix, const QString &name)
    {
        if (name.isEmpty())
            fail(QStringLiteral("manca il nome della tabella"));
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            fail(QStringLiteral("un percorso non è ammesso come nome di tabella («%1»)").arg(name));
        // With MEM a memory definition in the catalogue wins, then the memory callback; with
        // TARVELLO or QUIRATMP the catalogue table must sit in the data or the temp folder. For
        // example :QUIRATMP:doct00 fails when doct00 is in the data folder.
        if (!prefix.isEmpty()) {
            const QString alias = prefix.toUpper();
            if (alias == QLatin1String("MEM")) {
                if (const TableDef *def = m_catalogue.find(name); def && isMemoryLocation(def))
                    return fromDefinition(def);
                if (!m_isMemory || !m_isMemory(name))
                    fail(QStringLiteral("tabella in memoria sconosciuta «%1»").arg(name));
                return memoryTable(name);
            }
            TableLocation wanted;
            if (alias == QLatin1String("TARVELLO"))
                wanted = TableLocation::DataFolder;
            else if (alias == QLatin1String("QUIRATMP"))
                wanted = TableLocation::TempFolder;
            else
                fail(QStringLiteral("alias sconosciuto «:%1:»").arg(prefix));
            const TableDef *def = m_catalogue.find(name);
            if (!def)
                fail(QStringLiteral("tabella sconosciuta «:%1:%2»").arg(prefix, name));
            if (isMemoryLocation(def))
                fail(QStringLiteral("la tabella «%1» è una tabella in memoria").arg(name));
            if (def->location != wanted)
                fail(QStringLiteral("la tabella «%1» non si trova nell'alias %2").arg(name, alias));
            return fromDefinition(def);
        }
        if (const TableDef *def = m_catalogue.find(name))
            return fromDefinition(def);
        // Only names without a dot are offered to the memory callback, so "x.DBF" that is not in
        // the catalogue is reported unknown.
        if (!name.contains(QLatin1Char('.')) && m_isMemory && m_isMemory(name))
            return memoryTable(name);
        fail(QStringLiteral("tabella sconosciuta «%1»").arg(name));
    }

    // A table name is one word, optionally followed by "." and another word, as in doct00.DBF; the
    // joined text goes to resolveTable.
    QString takeTableName()
    {
        if (peek().kind != Kind::Word || isReserved(peek().text))
            unexpected(QStringLiteral("il nome di una tabella"));
        QString name = take().text;
        if (atSymbol(".") && peek(1).kind == Kind::Word) {
            take();
            name += QLatin1Char('.') + take().text;
        }
        return name;
    }

    // A table of FROM, JOIN, UPDATE, INSERT INTO or DELETE FROM, with its alias.
    enum class TableUse { Query, Change, Insert };

    // Accepts a quoted name (which may hold its own :ALIAS: prefix), an alias-prefix token
    // followed by a name, or a plain name. The table is resolved, entered in scope, and its SQLite
    // reference returned with any alias.
    QString parseTableRef(Scope &scope, TableUse use)
    {
        const SqlToken &first = peek();
        const QString space = first.space;
        QString prefix;
        QString name;
        if (first.kind == Kind::String) {
            // A quoted table name: "doct00.DBF", ":Tarvello:doct00.DBF".
            take();
            // Blanks around the quoted text and around the name after the prefix are ignored; a
            // prefix without its closing colon is refused.
            const QString v = first.value.trimmed();
            if (v.startsWith(QLatin1Char(':'))) {
                const qsizetype close = v.indexOf(QLatin1Char(':'), 1);
                if (close < 0)
                    fail(QStringLiteral("nome di tabella non valido «%1»").arg(v));
                prefix = v.mid(1, close - 1);
                name = v.mid(close + 1).trimmed();
            } else {
                name = v;
            }
        } else if (first.kind == Kind::AliasPrefix) {
            take();
            prefix = first.value;
            name = takeTableName();
        } else {
            name = takeTableName();
        }
        const Resolved table = resolveTable(prefix, name);

        // The qualifier is the written name without its last dotted part: "doct00.DBF" gives
        // "doct00".
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString written = dot < 0 ? name : name.left(dot);
        QString text = space + table.sql;
        ScopeTable entry;
        entry.sqlName = table.sqlName;
        entry.fields = table.fields;
        entry.fieldsKnown = table.fieldsKnown;
        entry.qualifier = written;
        // Only FROM and JOIN accept an alias; AS followed by anything but a usable word is
        // refused.
        if (use == TableUse::Query) {
            QString as;
            if (atWord("AS"))
                as = takeText();
            if (peek().kind == Kind::Word && !isReserved(peek().text)) {
                const SqlToken &alias = take();
                entry.qualifier = alias.text;
                entry.hasAlias = true;
                text += as + alias.space + ident(alias.text);
            } else if (!as.isEmpty()) {
                unexpected(QStringLiteral("l'alias della tabella"));
            }
        }
        // Without an alias, a written name that differs from the stored one, ignoring case, is
        // added as alias so that columns written with it still match. For example Clienti stored
        // as cli01 becomes main.cli01 Clienti; UPDATE and DELETE get " AS " instead of the blank,
        // and INSERT gets none.
        if (!entry.hasAlias && use != TableUse::Insert
            && written.compare(table.sqlName, Qt::CaseInsensitive) != 0) {
            // Columns qualified with the written name still resolve.
            text += (use == TableUse::Change ? QStringLiteral(" AS ") : QStringLiteral(" "))
                + ident(written);
            entry.hasAlias = true;
        }
        scope.tables.append(entry);
        return text;
    }

    // Memory tables count as "other" along with data-folder and temp-folder tables; any
    // program-folder table together with any other table fails.
    void checkDatabases() const
    {
        bool program = false;
        bool other = !m_result.memoryTables.isEmpty();
        for (const TableDef *t : m_result.tables)
            (t->location == TableLocation::ProgramFolder ? program : other) = true;
        if (program && other)
            fail(QStringLiteral("una istruzione non può unire le tabelle della cartella del "
                                "programma con quelle della cartella dati"));
    }

    // --- columns -------------------------------------------------------------------

    static const FieldDef *findField(const ScopeTable &t, const QString &name)
    {
        // The first field whose name matches, ignoring case; the pointer refers into the
        // ScopeTable's own list.
        for (const FieldDef &f : t.fields)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }

    // Looks from the innermost scope outward. Within one scope, two owning tables make the name
    // ambiguous and one owner gives its type. With no owner, a table of unknown fields stops the
    // search with no type, since the column may be one of its own.
    std::optional<FieldType> resolveBare(const Scope &scope, const QString &name) const
    {
        for (const Scope *s = &scope; s; s = s->parent) {
            QStringList owners;
            std::optional<FieldType> type;
            bool unknownTables = false;
            for (const ScopeTable &t : s->tables) {
                if (!t.fieldsKnown) {
                    unknownTables = true;
                    continue;
                }
                if (const FieldDef *f = findField(t, name)) {
                    owners << t.qualifier;
                    type = f->type;
                }
            }
            // For example a bare CODICE in "FROM a, b" where both tables list CODICE fails here
            // and names both qualifiers.
            if (owners.size() > 1)
                fail(QStringLiteral("il campo «%1» è ambiguo, si trova in %2: scriverlo con il "
                                    "nome o l'alias della tabella")
                         .arg(name, owners.join(QStringLiteral(", "))));
            if (owners.size() == 1)
                return type;
            if (unknownTables)
                return std::nullopt;
        }
        // Not a field of any table: a result alias, or a field the catalogue does not list.
        return std::nullopt;
    }

    // With outer false only the current scope is searched, as t.* needs. A table matches by
    // qualifier or, when it has no alias, by stored name; the first match wins.
    const ScopeTable *findQualifier(const Scope &scope, const QString &qualifier,
                                    bool outer = true) const
    {
        for (const Scope *s = &scope; s; s = outer ? s->parent : nullptr) {
            for (const ScopeTable &t : s->tables) {
                if (t.qualifier.compare(qualifier, Qt::CaseInsensitive) == 0
                    || (!t.hasAlias && t.sqlName.compare(qualifier, Qt::CaseInsensitive) == 0))
                    return &t;
            }
        }
        return nullptr;
    }

    // Always marks the result typed, so a constant next to a column is adapted even when the
    // column's type stays unknown.
    Expr parseColumn(const Scope &scope)
    {
        const SqlToken &first = take();
        Expr e;
        e.lead = first.space;
        e.kind = ExprKind::Column;
        e.typed = true;
        if (!atSymbol(".")) {
            e.body = ident(first.text);
            e.name = first.text;
            e.type = resolveBare(scope, first.text);
            return e;
        }
        const QString dot = takeText();
        const SqlToken &second = peek();
        QString name;
        // A quoted second part is taken as a field name, which lets a field named like a keyword
        // be written C.'AS'.
        if (second.kind == Kind::Word)
            name = second.text;
        else if (second.kind == Kind::String)
            name = second.value; // C.'AS': a quoted field name
        else if (second.isSymbol(QLatin1String("*")))
            fail(QStringLiteral("«%1.*» è ammesso solo nell'elenco dei campi").arg(first.text));
        else
            unexpected(QStringLiteral("il nome di un campo dopo «%1.»").arg(first.text));
        take();
        if (name.isEmpty())
            fail(QStringLiteral("nome di campo vuoto dopo «%1.»").arg(first.text));
        // Names with three parts, such as a.b.c, are refused.
        if (atSymbol("."))
            fail(QStringLiteral("nome di campo non valido «%1.%2.»").arg(first.text, name));
        e.body = ident(first.text) + dot + second.space + ident(name);
        e.name = first.text + QLatin1Char('.') + name;
        // An unknown qualifier is not an error here; the column simply keeps no type, and a
        // date-shaped constant next to it is then refused by adapt.
        if (const ScopeTable *t = findQualifier(scope, first.text); t && t->fieldsKnown) {
            if (const FieldDef *f = findField(*t, name))
                e.type = f->type;
        }
        return e;
    }

    // --- constants next to typed operands --------------------------------------------

    // A constant compared with or assigned to a typed operand takes its type.
    Expr adapt(const Expr &field, Expr value, Use use, bool *blank = nullptr) const
    {
        // With no known type, only a string constant that looks like a month-first date is
        // refused; numbers, ISO dates and other text go through unchanged.
        if (!field.type) {
            if (value.kind == ExprKind::String && hasDateShape(value.value))
                fail(QStringLiteral("impossibile stabilire se «%1» è una data: il tipo del campo "
                                    "«%2» non è noto")
                         .arg(value.value, field.name));
            return value;
        }
        const FieldType type = *field.type;
        // For date types a string is converted or refused, and numbers or arithmetic on numbers
        // are refused. Columns, parameters and function results pass untouched.
        if (isDateType(type)) {
            if (value.kind == ExprKind::String) {
                const auto stored = storedDateText(type, value.value);
                if (!stored)
                    fail(notAValue(type, value.value, field.name));
                setLiteral(value, *stored);
            } else if (value.numeric) {
                fail(QStringLiteral("il campo «%1» è confrontato con un numero: scrivere la data "
                                    "tra virgolette, come mese/giorno/anno")
                         .arg(field.name));
            }
            return value;
        }
        // For a text field trailing blanks go. An all-blank constant becomes NULL when assigned
        // (SET NOME = " " gives NOME = NULL) and, for "=" only, sets *blank so the caller can add
        // IS NULL; numbers are not touched.
        if (isTextType(type) && value.kind == ExprKind::String) {
            const QString trimmed = rightTrimmed(value.value);
            if (trimmed != value.value)
                setLiteral(value, trimmed);
            if (trimmed.isEmpty()) {
                if (use == Use::Assignment) {
                    value.body = value.pre + QStringLiteral("NULL") + value.post;
                    value.kind = ExprKind::Other;
                } else if (blank && use == Use::Equality) {
                    *blank = true;
                }
            }
        }
        return value;
    }

    // Converts only when exactly one side is typed; when both sides or neither are, the operands
    // are joined as written.
    Expr compare(Expr left, const QString &op, Expr right) const
    {
        const QString o = op.trimmed();
        const Use use = (o == QLatin1String("=") || o == QLatin1String("<>")
                         || o == QLatin1String("!="))
            ? Use::Equality
            : Use::Range;
        // The blank report is requested only for "=", so NOME <> "" stays a plain comparison while
        // NOME = "" is widened.
        bool blank = false;
        bool *blankOut = o == QLatin1String("=") ? &blank : nullptr;
        const Expr *field = nullptr;
        if (left.typed && !right.typed) {
            right = adapt(left, right, use, blankOut);
            field = &left;
        } else if (right.typed && !left.typed) {
            left = adapt(right, left, use, blankOut);
            field = &right;
        }
        const QString fieldBody = field ? field->body : QString();
        const bool column = field && field->kind == ExprKind::Column;
        Expr e = left;
        join(e, op, right);
        // The IS NULL branch is added only when the typed side is a plain column, not MIN/MAX or a
        // CAST: NOME = "" becomes (NOME = '' OR NOME IS NULL), and the result is untyped.
        if (blank && column)
            e.body = QLatin1Char('(') + e.body + QStringLiteral(" OR ") + fieldBody
                + QStringLiteral(" IS NULL)");
        return e;
    }

    // --- expressions -------------------------------------------------------------------

    Expr parseExpr(const Scope &scope)
    {
        // The precedence ladder runs OR, AND, NOT, predicate, ||, + -, * /, unary sign, primary;
        // each level returns one Expr to the level above.
        Depth depth(*this);
        Expr left = parseAnd(scope);
        while (atWord("OR")) {
            const QString op = takeText();
            join(left, op, parseAnd(scope));
        }
        return left;
    }

    Expr parseAnd(const Scope &scope)
    {
        Expr left = parseNot(scope);
        while (atWord("AND")) {
            const QString op = takeText();
            join(left, op, parseNot(scope));
        }
        return left;
    }

    // NOT applies to the whole NOT or predicate after it; the result is untyped and keeps the
    // blanks between NOT and its operand.
    Expr parseNot(const Scope &scope)
    {
        if (!atWord("NOT"))
            return parsePredicate(scope);
        Depth depth(*this);
        const SqlToken &t = take();
        const Expr operand = parseNot(scope);
        Expr e;
        e.lead = t.space;
        e.body = t.text + operand.text();
        return e;
    }

    static bool isComparison(const SqlToken &t)
    {
        if (t.kind != Kind::Symbol)
            return false;
        static const QStringList ops = {QStringLiteral("="),  QStringLiteral("<>"),
                                        QStringLiteral("!="), QStringLiteral("<"),
                                        QStringLiteral("<="), QStringLiteral(">"),
                                        QStringLiteral(">=")};
        return ops.contains(t.text);
    }

    Expr parsePredicate(const Scope &scope)
    {
        Expr left = parseConcat(scope);
        // One comparison per predicate; a second comparison straight after, as in a < b < c, is
        // refused rather than evaluated left to right.
        if (isComparison(peek())) {
            const QString op = takeText();
            Expr e = compare(left, op, parseConcat(scope));
            if (isComparison(peek()))
                fail(QStringLiteral("confronti in sequenza alla posizione %1: unirli con AND")
                         .arg(peek().position + 1));
            return e;
        }
        if (atWord("IS")) {
            QString body = left.body + takeText();
            if (atWord("NOT"))
                body += takeText();
            if (!atWord("NULL"))
                unexpected(QStringLiteral("NULL dopo IS"));
            body += takeText();
            Expr e;
            e.lead = left.lead;
            e.body = body;
            return e;
        }
        QString notText;
        // NOT is taken here only right before LIKE, IN or BETWEEN and goes into the output between
        // the operand and that word.
        if (atWord("NOT") && (atWord("LIKE", 1) || atWord("IN", 1) || atWord("BETWEEN", 1)))
            notText = takeText();
        Expr e;
        e.lead = left.lead;
        if (atWord("LIKE")) {
            // A field known to be a date cannot take LIKE. The pattern is not adapted, so its
            // trailing blanks are kept.
            if (left.typed && left.type && isDateType(*left.type))
                fail(QStringLiteral("LIKE non si può usare sul campo data «%1»").arg(left.name));
            const QString like = takeText();
            e.body = left.body + notText + like + parseConcat(scope).text();
            if (atWord("ESCAPE")) {
                const QString escape = takeText();
                e.body += escape + parseConcat(scope).text();
            }
            return e;
        }
        if (atWord("BETWEEN")) {
            const QString between = takeText();
            // Bounds are parsed at the concatenation level, so the following AND belongs to
            // BETWEEN rather than starting a conjunction.
            Expr low = parseConcat(scope);
            const QString andText = expectWord("AND");
            Expr high = parseConcat(scope);
            // Both bounds follow the field's type with Use::Range; adapt leaves columns and other
            // non-constant bounds unchanged.
            if (left.typed) {
                low = adapt(left, low, Use::Range);
                high = adapt(left, high, Use::Range);
            }
            e.body = left.body + notText + between + low.text() + andText + high.text();
            return e;
        }
        if (atWord("IN")) {
            const QString in = takeText();
            const QString open = expectSymbol("(");
            // A subquery in IN gets the current scope as parent, so it can refer to the outer
            // tables.
            if (atWord("SELECT")) {
                const QString query = parseQuery(&scope);
                e.body = left.body + notText + in + open + query + expectSymbol(")");
                return e;
            }
            bool blank = false;
            QString items;
            for (;;) {
                Expr item = parseConcat(scope);
                // Each untyped item is adapted as an equality, and a blank item makes the list
                // accept NULL: X IN ("", "A") becomes (X IN ('', 'A') OR X IS NULL), but NOT IN is
                // left as written.
                if (left.typed && !item.typed)
                    item = adapt(left, item, Use::Equality, &blank);
                items += item.text();
                if (!atSymbol(","))
                    break;
                items += takeText();
            }
            e.body = left.body + notText + in + open + items + expectSymbol(")");
            if (blank && notText.isEmpty() && left.kind == ExprKind::Column)
                e.body = QLatin1Char('(') + e.body + QStringLiteral(" OR ") + left.body
                    + QStringLiteral(" IS NULL)");
            return e;
        }
        return left;
    }

    // Joins a chain of || and refuses it when any operand is unparenthesized arithmetic: a || b +
    // 1 fails while a || (b + 1) passes, because parentheses clear arithmetic. The result is
    // untyped.
    Expr parseConcat(const Scope &scope)
    {
        Expr left = parseAdditive(scope);
        if (!atSymbol("||"))
            return left;
        bool arithmetic = left.arithmetic;
        Expr e;
        e.lead = left.lead;
        e.body = left.body;
        while (atSymbol("||")) {
            e.body += takeText();
            const Expr right = parseAdditive(scope);
            arithmetic = arithmetic || right.arithmetic;
            e.body += right.text();
        }
        if (arithmetic)
            fail(QStringLiteral("«||» insieme a + - * / senza parentesi: aggiungere le parentesi"));
        return e;
    }

    // numeric survives only when both sides are numeric: 1 + 2 stays numeric, so it is refused
    // next to a date field, while X + 1 does not.
    Expr parseAdditive(const Scope &scope)
    {
        Expr left = parseMultiplicative(scope);
        while (atSymbol("+") || atSymbol("-")) {
            const QString op = takeText();
            const Expr right = parseMultiplicative(scope);
            const bool numeric = left.numeric && right.numeric;
            join(left, op, right);
            left.numeric = numeric;
            left.arithmetic = true;
        }
        return left;
    }

    Expr parseMultiplicative(const Scope &scope)
    {
        Expr left = parseUnary(scope);
        while (atSymbol("*") || atSymbol("/")) {
            const QString op = takeText();
            const Expr right = parseUnary(scope);
            const bool numeric = left.numeric && right.numeric;
            join(left, op, right);
            left.numeric = numeric;
            left.arithmetic = true;
        }
        return left;
    }

    // A sign keeps the operand's numeric flag and, on a number, its Number kind, so -5 still
    // counts as a number; a signed column is no longer typed.
    Expr parseUnary(const Scope &scope)
    {
        if (!atSymbol("-") && !atSymbol("+"))
            return parsePrimary(scope);
        Depth depth(*this);
        const SqlToken &t = take();
        const Expr operand = parseUnary(scope);
        Expr e;
        e.lead = t.space;
        e.body = t.text + operand.text();
        e.numeric = operand.numeric;
        if (operand.kind == ExprKind::Number)
            e.kind = ExprKind::Number;
        return e;
    }

    Expr parsePrimary(const Scope &scope)
    {
        // Each primary holds a Depth, so a long run of nested parentheses is bounded even when it
        // does not pass through parseExpr.
        Depth depth(*this);
        const SqlToken &t = peek();
        Expr e;
        e.lead = t.space;
        switch (t.kind) {
        case Kind::Number:
            take();
            e.body = t.text;
            e.kind = ExprKind::Number;
            e.numeric = true;
            return e;
        case Kind::String:
            take();
            e.kind = ExprKind::String;
            setLiteral(e, t.value);
            return e;
        case Kind::Parameter:
            take();
            e.kind = ExprKind::Parameter;
            // Every occurrence of a parameter is written with the spelling of its first
            // occurrence, collected by the constructor.
            e.body = QLatin1Char(':') + m_parameters.value(t.value.toUpper(), t.value);
            return e;
        case Kind::AliasPrefix:
            fail(QStringLiteral("«:%1:» si scrive solo davanti al nome di una tabella").arg(t.value));
        case Kind::Symbol:
            // "(" opens either a subquery used as a value or a parenthesized expression.
            if (t.isSymbol(QLatin1String("("))) {
                take();
                if (atWord("SELECT")) {
                    const QString query = parseQuery(&scope);
                    e.body = t.text + query + expectSymbol(")");
                    return e;
                }
                const Expr inner = parseExpr(scope);
                const QString close = expectSymbol(")");
                // A parenthesized expression keeps the inner kind, type and numeric flag, so (X) =
                // "12/31/2005" is still converted; only the arithmetic flag is cleared, which is
                // what lets || accept (a + b).
                e = inner;
                e.lead = t.space;
                e.body = t.text + inner.text() + close;
                e.arithmetic = false;
                // For a string inside parentheses, pre and post collect the parentheses and inner
                // blanks, nesting level by level, so setLiteral can later rewrite the constant in
                // place.
                if (inner.kind == ExprKind::String) {
                    e.pre = t.text + inner.lead + inner.pre;
                    e.post = inner.post + close;
                }
                return e;
            }
            unexpected(QStringLiteral("un valore"));
        case Kind::Word:
            break;
        case Kind::End:
            unexpected(QStringLiteral("un valore"));
        }

        const QString upper = t.text.toUpper();
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            take();
            // TRUE and FALSE become 1 and 0 as untyped values, not numbers, so they are not
            // refused next to a date field.
            e.body = upper == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
            return e;
        }
        if (upper == QLatin1String("NULL")) {
            take();
            e.body = t.text;
            return e;
        }
        if (upper == QLatin1String("EXISTS")) {
            take();
            const QString open = expectSymbol("(");
            if (!atWord("SELECT"))
                unexpected(QStringLiteral("SELECT dopo EXISTS ("));
            const QString query = parseQuery(&scope);
            e.body = t.text + open + query + expectSymbol(")");
            return e;
        }
        // Any word followed by "(" is a function call, checked after TRUE, FALSE, NULL and EXISTS
        // and before reserved words are refused.
        if (atSymbol("(", 1))
            return parseFunction(scope);
        if (isReserved(upper))
            unexpected(QStringLiteral("un valore"));
        return parseColumn(scope);
    }

    // --- functions ---------------------------------------------------------------------

    Expr parseFunction(const Scope &scope)
    {
        // The function name keeps its spelling and its blanks, which become the lead.
        const SqlToken &name = take();
        const QString upper = name.text.toUpper();
        Expr e;
        e.lead = name.space;
        if (upper == QLatin1String("COUNT") || upper == QLatin1String("SUM")
            || upper == QLatin1String("AVG") || upper == QLatin1String("MIN")
            || upper == QLatin1String("MAX")) {
            const QString open = expectSymbol("(");
            QString inner;
            // "*" is accepted only inside COUNT; SUM(*) and the others fail when the expression
            // parser meets "*".
            if (upper == QLatin1String("COUNT") && atSymbol("*")) {
                inner = takeText();
            } else {
                bool all = false;
                if (atWord("DISTINCT")) {
                    inner = takeText();
                } else if (atWord("ALL")) {
                    // ALL is dropped together with the argument's leading blanks, so SUM(ALL x)
                    // becomes SUM(x); DISTINCT is kept as written.
                    take(); // SQLite's default
                    all = true;
                }
                const Expr argument = parseExpr(scope);
                inner += all ? argument.body : argument.text();
                // MIN and MAX carry their argument's type, so MAX(D) > "1/1/2005" converts the
                // constant; COUNT, SUM and AVG are untyped.
                if (upper == QLatin1String("MIN") || upper == QLatin1String("MAX")) {
                    e.typed = argument.typed;
                    e.type = argument.type;
                    e.name = argument.name;
                }
            }
            e.body = name.text + open + inner + expectSymbol(")");
            return e;
        }
        // UPPER and LOWER return untyped values, so a constant compared with UPPER(NOME) keeps its
        // trailing blanks.
        if (upper == QLatin1String("UPPER") || upper == QLatin1String("LOWER")) {
            const QString open = expectSymbol("(");
            const Expr argument = parseExpr(scope);
            e.body = name.text + open + argument.text() + expectSymbol(")");
            return e;
        }
        if (upper == QLatin1String("CAST"))
            return parseCast(scope, e);
        if (upper == QLatin1String("EXTRACT"))
            return parseExtract(scope, e);
        if (upper == QLatin1String("SUBSTRING"))
            return parseSubstring(scope, e);
        if (upper == QLatin1String("TRIM"))
            return parseTrim(scope, e);
        fail(QStringLiteral("funzione sconosciuta «%1»").arg(name.text));
    }

    // A size in CAST must be a whole number token from 0 to 100000; "1.5" fails toInt and is
    // refused.
    int takeSize()
    {
        const SqlToken &t = peek();
        bool ok = false;
        const int n = t.text.toInt(&ok);
        if (t.kind != Kind::Number || !ok || n < 0 || n > 100000)
            unexpected(QStringLiteral("un numero intero"));
        take();
        return n;
    }

    // The call is rebuilt from fixed text around the argument's body, so the layout inside CAST is
    // not kept. A size and a scale are read for any type but only CHAR-like and NUMERIC-like types
    // use them.
    Expr parseCast(const Scope &scope, Expr e)
    {
        expectSymbol("(");
        const Expr argument = parseExpr(scope);
        expectWord("AS");
        if (peek().kind != Kind::Word)
            unexpected(QStringLiteral("un tipo"));
        const QString type = take().text.toUpper();
        std::optional<int> size;
        std::optional<int> decimals;
        if (atSymbol("(")) {
            take();
            size = takeSize();
            if (atSymbol(",")) {
                take();
                decimals = takeSize();
            }
            expectSymbol(")");
        }
        if (type == QLatin1String("DOUBLE") && atWord("PRECISION"))
            take();
        expectSymbol(")");

        const QString x = argument.body;
        if (type == QLatin1String("CHAR") || type == QLatin1String("VARCHAR")
            || type == QLatin1String("CHARACTER")) {
            // A size cuts the text to that many characters: CAST(X AS CHAR(3)) becomes
            // substr(CAST(X AS TEXT), 1, 3).
            e.body = size ? QStringLiteral("substr(CAST(%1 AS TEXT), 1, %2)").arg(x).arg(*size)
                          : QStringLiteral("CAST(%1 AS TEXT)").arg(x);
        } else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT")
                   || type == QLatin1String("SMALLINT")) {
            e.body = QStringLiteral("CAST(%1 AS INTEGER)").arg(x);
        } else if (type == QLatin1String("NUMERIC") || type == QLatin1String("DECIMAL")) {
            // A scale turns into rounding: CAST(X AS NUMERIC(10,2)) becomes round(CAST(X AS REAL),
            // 2); with a size alone the size is ignored.
            e.body = decimals ? QStringLiteral("round(CAST(%1 AS REAL), %2)").arg(x).arg(*decimals)
                              : QStringLiteral("CAST(%1 AS NUMERIC)").arg(x);
        } else if (type == QLatin1String("FLOAT") || type == QLatin1String("DOUBLE")
                   || type == QLatin1String("MONEY")) {
            e.body = QStringLiteral("CAST(%1 AS REAL)").arg(x);
        } else if (type == QLatin1String("DATE") || type == QLatin1String("TIME")
                   || type == QLatin1String("TIMESTAMP")) {
            const FieldType target = type == QLatin1String("DATE") ? FieldType::Date
                : type == QLatin1String("TIME")                    ? FieldType::Time
                                                                   : FieldType::Timestamp;
            // A constant is converted now and the result is a string constant: CAST("12/31/2005"
            // AS DATE) becomes '2005-12-31', which a later comparison can adapt again as an ISO
            // date.
            if (argument.kind == ExprKind::String) {
                const auto stored = storedDateText(target, argument.value);
                if (!stored)
                    fail(notAValue(target, argument.value));
                e.kind = ExprKind::String;
                setLiteral(e, *stored);
                return e;
            }
            // A non-constant argument becomes date(), time() or strftime() with the stored
            // formats, and its result is typed with the target type so constants next to it are
            // converted.
            e.typed = true;
            e.type = target;
            e.name = QStringLiteral("CAST");
            e.body = target == FieldType::Date ? QStringLiteral("date(%1)").arg(x)
                : target == FieldType::Time    ? QStringLiteral("time(%1)").arg(x)
                                               : QStringLiteral("strftime('%Y-%m-%dT%H:%M:%S', %1)").arg(x);
        } else {
            fail(QStringLiteral("tipo «%1» non ammesso in CAST").arg(type));
        }
        return e;
    }

    Expr parseExtract(const Scope &scope, Expr e)
    {
        expectSymbol("(");
        if (peek().kind != Kind::Word)
            unexpected(QStringLiteral("YEAR, MONTH, DAY, HOUR, MINUTE o SECOND"));
        // Each part maps to the strftime format of the same field; the result is cast to INTEGER
        // so that, for example, MONTH gives 3 rather than '03'.
        static const QHash<QString, QString> formats = {
            {QStringLiteral("YEAR"), QStringLiteral("%Y")},
            {QStringLiteral("MONTH"), QStringLiteral("%m")},
            {QStringLiteral("DAY"), QStringLiteral("%d")},
            {QStringLiteral("HOUR"), QStringLiteral("%H")},
            {QStringLiteral("MINUTE"), QStringLiteral("%M")},
            {QStringLiteral("SECOND"), QStringLiteral("%S")},
        };
        const QString part = peek().text.toUpper();
        if (!formats.contains(part))
            unexpected(QStringLiteral("YEAR, MONTH, DAY, HOUR, MINUTE o SECOND"));
        take();
        expectWord("FROM");
        Expr argument = parseExpr(scope);
        expectSymbol(")");
        // A constant is read first as a timestamp and then as a time, so EXTRACT(HOUR FROM "9:05")
        // works as well as a date; it is rewritten in the stored form that strftime reads.
        if (argument.kind == ExprKind::String) {
            auto stored = storedDateText(FieldType::Timestamp, argument.value);
            if (!stored)
                stored = storedDateText(FieldType::Time, argument.value);
            if (!stored)
                fail(notAValue(FieldType::Timestamp, argument.value));
            setLiteral(argument, *stored);
        } else if (argument.typed && argument.type && !isDateType(*argument.type)) {
            fail(QStringLiteral("EXTRACT richiede una data: il campo «%1» non lo è").arg(argument.name));
        }
        e.body = QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)")
                     .arg(formats.value(part), argument.body);
        return e;
    }

    // SUBSTRING(NOME FROM 2 FOR 3) becomes substr(NOME, 2, 3); the comma form is refused, and the
    // arguments lose their leading blanks.
    Expr parseSubstring(const Scope &scope, Expr e)
    {
        expectSymbol("(");
        const Expr text = parseExpr(scope);
        if (!atWord("FROM"))
            fail(QStringLiteral("scrivere SUBSTRING(testo FROM inizio [FOR lunghezza])"));
        take();
        const Expr from = parseExpr(scope);
        QString body = QStringLiteral("substr(") + text.body + QStringLiteral(", ") + from.body;
        if (atWord("FOR")) {
            take();
            body += QStringLiteral(", ") + parseExpr(scope).body;
        }
        expectSymbol(")");
        e.body = body + QLatin1Char(')');
        return e;
    }

    // Accepts TRIM(x), TRIM(c FROM x), TRIM(spec FROM x) and TRIM(spec c FROM x); a spec without
    // FROM is refused, and LEADING, TRAILING and BOTH map to ltrim, rtrim and trim.
    Expr parseTrim(const Scope &scope, Expr e)
    {
        expectSymbol("(");
        QString function = QStringLiteral("trim");
        bool specified = false;
        if (atWord("LEADING") || atWord("TRAILING") || atWord("BOTH")) {
            const QString spec = take().text.toUpper();
            function = spec == QLatin1String("LEADING")    ? QStringLiteral("ltrim")
                : spec == QLatin1String("TRAILING")        ? QStringLiteral("rtrim")
                                                            : QStringLiteral("trim");
            specified = true;
        }
        std::optional<Expr> character;
        Expr target;
        if (specified && atWord("FROM")) {
            take();
            target = parseExpr(scope);
        } else {
            const Expr first = parseExpr(scope);
            if (atWord("FROM")) {
                take();
                character = first;
                target = parseExpr(scope);
            } else if (specified) {
                unexpected(QStringLiteral("FROM"));
            } else {
                target = first;
            }
        }
        expectSymbol(")");
        // SQLite's trim treats its second argument as a set of characters, so a string constant
        // must be exactly one character; non-constant arguments are not checked. TRIM(LEADING '0'
        // FROM CODICE) becomes ltrim(CODICE, '0').
        if (character && character->kind == ExprKind::String && character->value.size() != 1)
            fail(QStringLiteral("TRIM toglie un solo carattere, non «%1»").arg(character->value));
        e.body = function + QLatin1Char('(') + target.body
            + (character ? QStringLiteral(", ") + character->body : QString()) + QLatin1Char(')');
        return e;
    }

    // --- queries -----------------------------------------------------------------------

    QString parseQuery(const Scope *parent)
    {
        // ORDER BY is resolved against the first branch's scope; after a UNION, compound makes
        // every bare name in ORDER BY a result name.
        Depth depth(*this);
        Scope first;
        QString text = parseSelectCore(parent, first);
        bool compound = false;
        while (atWord("UNION")) {
            text += takeText();
            if (atWord("ALL"))
                text += takeText();
            if (!atWord("SELECT"))
                unexpected(QStringLiteral("SELECT dopo UNION"));
            Scope next;
            text += parseSelectCore(parent, next);
            compound = true;
        }
        if (atWord("ORDER"))
            text += parseOrderBy(first, compound);
        return text;
    }

    // Scans ahead at parenthesis depth 0 for the FROM of the current SELECT without moving the
    // cursor: in SELECT (SELECT MAX(x) FROM b) FROM a the inner FROM is skipped. It stops at a
    // closing parenthesis of an enclosing query, at a clause word or at the end.
    int findFrom() const
    {
        int depth = 0;
        for (int i = m_pos; i <= m_last; ++i) {
            const SqlToken &t = m_tokens[i];
            if (t.kind == Kind::End)
                break;
            if (t.isSymbol(QLatin1String("("))) {
                ++depth;
            } else if (t.isSymbol(QLatin1String(")"))) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0) {
                if (t.isWord(QLatin1String("FROM")))
                    return i;
                if (t.isSymbol(QLatin1String(";")) || t.isWord(QLatin1String("WHERE"))
                    || t.isWord(QLatin1String("ORDER")) || t.isWord(QLatin1String("GROUP"))
                    || t.isWord(QLatin1String("HAVING")) || t.isWord(QLatin1String("UNION")))
                    break;
            }
        }
        fail(QStringLiteral("manca la clausola FROM"));
    }

    // FROM is parsed before the select list by moving the cursor: jump to FROM, parse the tables
    // into scope, go back to parse the list, then continue after FROM. The output keeps the
    // written order, and table errors are reported before list errors.
    QString parseSelectCore(const Scope *parent, Scope &scope)
    {
        scope.parent = parent;
        QString text = expectWord("SELECT");
        if (atWord("DISTINCT") || atWord("ALL"))
            text += takeText();
        // FROM first, so that the fields of the select list know their tables.
        const int listStart = m_pos;
        const int fromPos = findFrom();
        m_pos = fromPos;
        const QString from = parseFrom(scope);
        const int afterFrom = m_pos;
        m_pos = listStart;
        text += parseSelectList(scope, fromPos);
        m_pos = afterFrom;
        text += from;
        if (atWord("WHERE")) {
            text += takeText();
            text += parseExpr(scope).text();
        }
        if (atWord("GROUP")) {
            text += takeText();
            text += expectWord("BY");
            // GROUP BY terms take no ASC or DESC, and a bare result alias is written as is.
            text += parseTermList(scope, false);
        }
        if (atWord("HAVING")) {
            text += takeText();
            text += parseExpr(scope).text();
        }
        return text;
    }

    // Only known fields are added, so "*" over a table of unknown fields adds no result names.
    void addFieldNames(Scope &scope, const ScopeTable &t)
    {
        for (const FieldDef &f : t.fields)
            scope.resultNames.append(f.name.toUpper());
    }

    QString parseSelectList(Scope &scope, int fromPos)
    {
        QString text;
        for (;;) {
            // A bare "*" counts every field of the scope's tables as a result name.
            if (atSymbol("*")) {
                text += takeText();
                for (const ScopeTable &t : scope.tables)
                    addFieldNames(scope, t);
            } else if (peek().kind == Kind::Word && atSymbol(".", 1) && atSymbol("*", 2)) {
                const SqlToken &q = take();
                // t.* must name a table of this query level, not an outer one.
                const ScopeTable *t = findQualifier(scope, q.text, false);
                if (!t)
                    fail(QStringLiteral("tabella o alias sconosciuto «%1» in «%1.*»").arg(q.text));
                addFieldNames(scope, *t);
                text += q.space + ident(q.text);
                text += takeText();
                text += takeText();
            } else {
                text += parseExpr(scope).text();
                QString as;
                if (atWord("AS"))
                    as = takeText();
                const SqlToken &alias = peek();
                // An alias is a non-reserved word, with or without AS, or a quoted string, but
                // only after AS.
                if ((alias.kind == Kind::Word && !isReserved(alias.text))
                    || (!as.isEmpty() && alias.kind == Kind::String)) {
                    take();
                    const QString name = alias.kind == Kind::String ? alias.value : alias.text;
                    if (name.isEmpty())
                        fail(QStringLiteral("nome di colonna vuoto dopo AS"));
                    text += as + alias.space + ident(name);
                    scope.resultNames.append(name.toUpper());
                } else if (!as.isEmpty()) {
                    unexpected(QStringLiteral("il nome della colonna dopo AS"));
                }
            }
            if (!atSymbol(","))
                break;
            text += takeText();
        }
        // The list must end exactly at the FROM found earlier; "a b c" fails here, since b is
        // taken as an alias and c is left over.
        if (m_pos != fromPos)
            unexpected(QStringLiteral("«,» o FROM"));
        return text;
    }

    // Each joined table enters the scope before its ON clause is parsed, so ON can use it and the
    // tables before it but not later ones.
    QString parseFrom(Scope &scope)
    {
        QString text = expectWord("FROM");
        text += parseTableRef(scope, TableUse::Query);
        for (;;) {
            if (atSymbol(",")) {
                text += takeText();
                text += parseTableRef(scope, TableUse::Query);
                continue;
            }
            if (!(atWord("JOIN") || atWord("INNER") || atWord("LEFT") || atWord("RIGHT")
                  || atWord("FULL") || atWord("CROSS")))
                break;
            const bool cross = atWord("CROSS");
            // INNER and CROSS stand alone before JOIN, LEFT, RIGHT and FULL may take OUTER, and a
            // bare JOIN needs nothing; every kind except CROSS needs ON.
            if (atWord("INNER") || cross) {
                text += takeText();
            } else if (!atWord("JOIN")) {
                text += takeText();
                if (atWord("OUTER"))
                    text += takeText();
            }
            text += expectWord("JOIN");
            text += parseTableRef(scope, TableUse::Query);
            if (!cross) {
                text += expectWord("ON");
                text += parseExpr(scope).text();
            }
        }
        return text;
    }

    // ORDER BY and GROUP BY terms; a bare name of a result column stays as it is.
    QString parseTermList(const Scope &scope, bool compound, bool directions = false)
    {
        QString text;
        for (;;) {
            const SqlToken &t = peek();
            // A word not followed by "(" or "." that names a result column, or any such word after
            // a UNION, is written as an identifier without resolving it: in SELECT A AS TOT ...
            // ORDER BY TOT DESC, TOT is not looked up as a field.
            const bool resultName = t.kind == Kind::Word && !isReserved(t.text)
                && !atSymbol("(", 1) && !atSymbol(".", 1)
                && (compound || scope.resultNames.contains(t.text.toUpper()));
            if (resultName) {
                take();
                text += t.space + ident(t.text);
            } else {
                text += parseExpr(scope).text();
            }
            if (directions && (atWord("ASC") || atWord("DESC")))
                text += takeText();
            if (!atSymbol(","))
                break;
            text += takeText();
        }
        return text;
    }

    QString parseOrderBy(const Scope &scope, bool compound)
    {
        QString text = takeText();
        text += expectWord("BY");
        return text + parseTermList(scope, compound, true);
    }

    // --- changes -----------------------------------------------------------------------

    // A field name of SET or of an INSERT list; returns its SQLite text.
    QString takeFieldName(const Scope &scope, Expr &field)
    {
        // Accepts a non-reserved word or a non-empty quoted name; a qualified name is refused.
        const SqlToken &t = peek();
        QString name;
        if (t.kind == Kind::Word && !isReserved(t.text))
            name = t.text;
        else if (t.kind == Kind::String && !t.value.isEmpty())
            name = t.value;
        else
            unexpected(QStringLiteral("il nome di un campo"));
        take();
        if (atSymbol("."))
            fail(QStringLiteral("il campo «%1» va scritto senza il nome della tabella").arg(name));
        field = Expr();
        field.typed = true;
        field.name = name;
        // UPDATE and INSERT have a single table, so the field's type comes from it; the field
        // stays typed even when its type is unknown, so date-shaped constants are refused.
        const ScopeTable &table = scope.tables.first();
        if (table.fieldsKnown) {
            if (const FieldDef *f = findField(table, name))
                field.type = f->type;
        }
        return t.space + ident(name);
    }

    QString parseUpdate()
    {
        Scope scope;
        QString text = takeText();
        text += parseTableRef(scope, TableUse::Change);
        text += expectWord("SET");
        for (;;) {
            Expr field;
            text += takeFieldName(scope, field);
            text += expectSymbol("=");
            // Each SET value is adapted as an assignment: a date constant goes to its stored form,
            // and a blank text becomes NULL.
            text += adapt(field, parseExpr(scope), Use::Assignment).text();
            if (!atSymbol(","))
                break;
            text += takeText();
        }
        if (atWord("WHERE")) {
            text += takeText();
            text += parseExpr(scope).text();
        }
        return text;
    }

    QString parseDelete()
    {
        Scope scope;
        QString text = takeText();
        text += expectWord("FROM");
        // DELETE takes no alias; a differing written name is still added with AS by parseTableRef.
        text += parseTableRef(scope, TableUse::Change);
        if (atWord("WHERE")) {
            text += takeText();
            text += parseExpr(scope).text();
        }
        return text;
    }

    QString parseInsert()
    {
        Scope scope;
        QString text = takeText();
        text += expectWord("INTO");
        text += parseTableRef(scope, TableUse::Insert);
        QList<Expr> fields;
        // Without a field list the table's fields, in catalogue order, are the targets when they
        // are known; with unknown fields no values are converted.
        const bool listed = atSymbol("(");
        if (listed) {
            text += takeText();
            for (;;) {
                Expr field;
                text += takeFieldName(scope, field);
                fields.append(field);
                if (!atSymbol(","))
                    break;
                text += takeText();
            }
            text += expectSymbol(")");
        } else if (scope.tables.first().fieldsKnown) {
            for (const FieldDef &f : scope.tables.first().fields) {
                Expr field;
                field.typed = true;
                field.name = f.name;
                field.type = f.type;
                fields.append(field);
            }
        }
        // INSERT ... SELECT is parsed as an independent query, and its values are not adapted to
        // the target fields.
        if (atWord("SELECT"))
            return text + parseQuery(nullptr);
        text += expectWord("VALUES");
        text += expectSymbol("(");
        int count = 0;
        for (;;) {
            Expr value = parseExpr(scope);
            // Values beyond the targets are refused only when a list was written; without a list
            // the extra values pass unconverted.
            if (count < fields.size())
                value = adapt(fields[count], value, Use::Assignment);
            else if (listed)
                fail(QStringLiteral("ci sono più valori che campi"));
            text += value.text();
            ++count;
            if (!atSymbol(","))
                break;
            text += takeText();
        }
        text += expectSymbol(")");
        // With a list the counts must match: (A, B) VALUES (1) fails with "i valori (1) non
        // corrispondono ai campi (2)".
        if (listed && count != fields.size())
            fail(QStringLiteral("i valori (%1) non corrispondono ai campi (%2)")
                     .arg(count)
                     .arg(fields.size()));
        // A second row, as in VALUES (1), (2), is refused.
        if (atSymbol(","))
            fail(QStringLiteral("si può inserire una sola riga di valori"));
        return text;
    }

    const Catalogue &m_catalogue;
    // References to the SqlTranslator's own std::function members; an empty function counts as
    // unset and is tested before each call.
    const std::function<bool(const QString &)> &m_isMemory;
    const std::function<QList<FieldDef>(const QString &)> &m_memoryFields;
    const std::function<QString(const QString &)> &m_memoryNames;
    const QString &m_statement;
    const QList<SqlToken> m_tokens;
    const int m_last;
    int m_pos = 0;
    int m_depth = 0;
    QHash<QString, QString> m_parameters; // upper-cased name -> name as first written
    // Filled while parsing (parameter names, tables, memory tables, SELECT flag) and given its
    // text at the end of run.
    TranslatedSql m_result;
};

} // namespace

SqlTranslator::SqlTranslator(const Catalogue &catalogue) : m_catalogue(catalogue) {}

// A new Parser for every call, so translations share no state, and any SqlSyntaxError from
// tokenizing or parsing reaches the caller.
TranslatedSql SqlTranslator::translate(const QString &statement) const
{
    return Parser(m_catalogue, m_isMemoryTable, m_memoryFields, m_memoryNames, statement).run();
}

TranslatedSql SqlTranslator::translate(const QStringList &lines) const
{
    // Joining with line breaks keeps "--" comments ending at each line and makes error positions
    // count the line breaks.
    return translate(lines.join(QLatin1Char('\n')));
}

void SqlTranslator::setMemoryTableResolver(std::function<bool(const QString &)> isMemoryTable)
{
    // Without this resolver no table outside the catalogue can be used as a memory table.
    m_isMemoryTable = std::move(isMemoryTable);
}

void SqlTranslator::setMemoryTableFields(std::function<QList<FieldDef>(const QString &)> fields)
{
    // A callback returning an empty list marks that table's fields unknown, leaving its columns
    // untyped.
    m_memoryFields = std::move(fields);
}

void SqlTranslator::setMemoryTableNames(std::function<QString(const QString &)> sqlName)
{
    // An empty result from this callback makes memoryTable fall back to the name as written.
    m_memoryNames = std::move(sqlName);
}

} // namespace engine
