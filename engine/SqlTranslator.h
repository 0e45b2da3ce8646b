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
    // The catalogue tables the statement reads or writes, in order of first
    // appearance. Program-folder tables (INDICI) live in the program folder's own
    // database and are never mixed with the others in one statement.
    QList<const TableDef *> tables;
    QStringList memoryTables;   // memory tables used, as written
};

// Translates the old engine's SQL dialect to SQLite with a tokenizer.
//
// Tables resolve through the catalogue: ":TARVELLO:x" -> main, ":QUIRATMP:x"
// -> QUIRATMP, ":MEM:x" -> MEM; a bare name by its catalogue location (data
// folder main.x, temporary folder QUIRATMP.x, program folder unqualified), and a
// name the catalogue does not know (written without extension) by the memory
// table resolver. Double-quoted constants become string literals, MM/DD/YYYY
// date constants compared with or assigned to a date field become ISO text,
// TRUE/FALSE become 1/0, the dialect's functions become SQLite's. What cannot be
// translated raises SqlSyntaxError with an Italian message; nothing is guessed.
//
// LIKE is kept: the connection runs `PRAGMA case_sensitive_like=ON`, so that it
// stays case-sensitive as in the old engine.
class SqlTranslator {
public:
    explicit SqlTranslator(const Catalogue &catalogue);

    TranslatedSql translate(const QString &statement) const;
    // A statement given as separate lines, joined with a line break.
    TranslatedSql translate(const QStringList &lines) const;

    // Tables the attached in-memory database holds (memory tables), by name.
    void setMemoryTableResolver(std::function<bool(const QString &)> isMemoryTable);
    // The fields of a memory table, when known (an empty list when not): they let
    // date constants compared with its date fields be translated.
    void setMemoryTableFields(std::function<QList<FieldDef>(const QString &)> fields);
    // The name of a memory table's table in MEM, when it differs from the name
    // written (an empty result keeps the name as written).
    void setMemoryTableNames(std::function<QString(const QString &)> sqlName);

private:
    const Catalogue &m_catalogue;
    std::function<bool(const QString &)> m_isMemoryTable;
    std::function<QList<FieldDef>(const QString &)> m_memoryFields;
    std::function<QString(const QString &)> m_memoryNames;
};

} // namespace engine
