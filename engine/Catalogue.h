#pragma once

#include "engine/TableDef.h"

#include <QHash>
#include <vector>
#include <memory>

namespace engine {

// The schema catalogue: every table the suite knows, by file name.
class Catalogue {
public:
    void add(TableDef table);

    // Finds a table by its file name ("doct00.DBF"), its base name ("doct00")
    // or its SQLite name, without regard to case. A bare base name resolves as
    // the old engine did: the dBASE table first, then the Paradox one.
    const TableDef *find(const QString &name) const;
    const TableDef *findBySqlName(const QString &sqlName) const;

    QList<const TableDef *> tables() const;
    QList<const TableDef *> tables(TableLocation location) const;

private:
    std::vector<std::unique_ptr<TableDef>> m_tables;
    QHash<QString, const TableDef *> m_byFile;    // upper-cased file name
    QHash<QString, const TableDef *> m_bySqlName; // upper-cased SQLite name
    QHash<QString, QList<const TableDef *>> m_byBase; // upper-cased base name
};

} // namespace engine
