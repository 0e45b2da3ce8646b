#pragma once

#include "engine/EngineError.h"

#include <QChar>
#include <QList>
#include <QString>

namespace engine {

// One token of a statement in the old engine's local SQL.
struct SqlToken {
    enum class Kind {
        Word,        // identifier or keyword: letters, digits and "_"
        Number,      // 12, 0.0, .5, 1e3
        String,      // "text" or 'text'
        Parameter,   // :name
        AliasPrefix, // :ALIAS: in front of a table name
        Symbol,      // ( ) , . ; * + - / || = <> != < <= > >=
        End,
    };

    Kind kind = Kind::End;
    QString text;  // as written
    QString value; // String: the contents with doubled quotes undone; Parameter, AliasPrefix: the name
    QChar quote;   // String: the quote character
    QString space; // what stands before the token: whitespace as written, a comment as one blank
    int position = 0;

    bool isWord(QLatin1String word) const
    {
        return kind == Kind::Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(QLatin1String symbol) const { return kind == Kind::Symbol && text == symbol; }
};

// Splits a statement into tokens. Comments ("--" to the end of the line and
// "/* */") are dropped, as SQLite drops them. Raises SqlSyntaxError on a
// character the dialect does not know, an unterminated constant or comment, or a
// number run together with a name ("10and"). The list always ends with an End token.
class SqlTokenizer {
public:
    static QList<SqlToken> tokenize(const QString &statement);
};

// The error for a statement that cannot be read: "Istruzione SQL non valida: <detail>".
SqlSyntaxError sqlSyntaxError(const QString &detail, const QString &statement);

} // namespace engine
