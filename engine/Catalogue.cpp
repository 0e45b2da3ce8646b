/*
 * Keeps every table definition it is given and indexes each one three ways: by full file name, by
 * SQL name and by file name without extension. Storing them through unique_ptr keeps each TableDef
 * at a fixed address, so the raw pointers in the hashes stay valid as more tables are added. All
 * keys are upper case, so lookups ignore case.
 */
#include "engine/Catalogue.h"

namespace engine {

namespace {
QString baseName(const QString &fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}
} // namespace

void Catalogue::add(TableDef table)
{
    // A table with no SQL name gets its file name minus the last extension; for example,
    // CLIENTI.DB becomes CLIENTI.
    if (table.sqlName.isEmpty())
        table.sqlName = baseName(table.fileName);
    m_tables.push_back(std::make_unique<TableDef>(std::move(table)));
    const TableDef *t = m_tables.back().get();
    // A duplicate name overwrites the earlier entry, so the later table wins in the file-name and
    // SQL-name hashes.
    m_byFile.insert(t->fileName.toUpper(), t);
    m_bySqlName.insert(t->sqlName.toUpper(), t);
    auto &list = m_byBase[baseName(t->fileName).toUpper()];
    // dBASE tables resolve before Paradox ones.
    if (t->format == TableFormat::Dbase)
        list.prepend(t);
    else
        list.append(t);
}

const TableDef *Catalogue::find(const QString &name) const
{
    // Lookup order is exact file name, then base name (dBASE first), then SQL name.
    const QString key = name.trimmed().toUpper();
    if (auto it = m_byFile.constFind(key); it != m_byFile.constEnd())
        return it.value();
    if (auto it = m_byBase.constFind(key); it != m_byBase.constEnd() && !it->isEmpty())
        return it->first();
    if (auto it = m_bySqlName.constFind(key); it != m_bySqlName.constEnd())
        return it.value();
    return nullptr;
}

const TableDef *Catalogue::findBySqlName(const QString &sqlName) const
{
    return m_bySqlName.value(sqlName.toUpper(), nullptr);
}

QList<const TableDef *> Catalogue::tables() const
{
    QList<const TableDef *> out;
    for (const auto &t : m_tables)
        out << t.get();
    return out;
}

QList<const TableDef *> Catalogue::tables(TableLocation location) const
{
    QList<const TableDef *> out;
    for (const auto &t : m_tables)
        if (t->location == location)
            out << t.get();
    return out;
}

} // namespace engine
