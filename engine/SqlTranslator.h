#pragma once

#include "engine/Catalogue.h"
#include "engine/EngineError.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace engine {

// The result of translating one statement of the old engine's local SQL.
struct TranslatedSql {
    QString text;               // SQLite text; `:name` parameters kept as they are
    QStringList parameterNames; // the `:name` parameters in order of first appearance
    bool isSelect = false;      // the statement returns rows
};

// Translates the old engine's SQL dialect to SQLite with a tokenizer.
// Table names resolve through the catalogue (":TARVELLO:x" -> main, ":QUIRATMP:x" -> QUIRATMP,
// ":MEM:x" -> MEM; a bare name by its catalogue location), double-quoted
// constants become string literals, MM/DD/YYYY date constants become ISO text,
// TRUE/FALSE become 1/0, the dialect's functions become SQLite's. What cannot
// be translated raises SqlSyntaxError with an Italian message; nothing is guessed.
class SqlTranslator {
public:
    explicit SqlTranslator(const Catalogue &catalogue);

    TranslatedSql translate(const QString &statement) const;

    // Tables the attached in-memory database holds (memory tables), by name.
    void setMemoryTableResolver(std::function<bool(const QString &)> isMemoryTable);

private:
    const Catalogue &m_catalogue;
    std::function<bool(const QString &)> m_isMemoryTable;
};

} // namespace engine
