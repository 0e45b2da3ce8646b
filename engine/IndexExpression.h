#pragma once

#include "engine/TableDef.h"

#include <QString>

namespace engine {

// Reads an index key written in the old engine's index-expression language
// ("LISTINO+CODICE", "UPPER(DESCRIZION)", "DTOS(DATA)+NUMDOC") and gives the
// index that SQLite builds for it. The terms joined by "+" at the top become
// the key's columns in order; inside a function "+" joins texts. Fields must
// belong to the table; functions are UPPER, LOWER, TRIM, RTRIM, LTRIM,
// ALLTRIM, SUBSTR, LEFT, RIGHT, DTOS, STR and VAL. Anything else is refused
// with EngineError before any index is touched.
class IndexExpression {
public:
    static IndexDef parse(const TableDef &table, const QString &indexName, const QString &expression);
};

} // namespace engine
