/*
 * Creates a data module's tables, memory tables and data sources, passing m_owner to each
 * constructor. Each is recorded in its creation-order list. Look-up by name uses hashes keyed by
 * upper-cased objectName, built lazily by find on the first call. closeAll closes the memory
 * tables first and then the tables in reverse creation order.
 */
#include "core/ComponentRegistry.h"

#include "engine/Dataset.h"
#include "engine/MemTable.h"
#include "engine/Table.h"

namespace core {

engine::Table *ComponentRegistry::makeTable(const char *name, const char *table, const char *index)
{
    auto *t = new engine::Table(m_db, m_owner);
    t->setName(QString::fromLatin1(name));
    t->setTableName(QString::fromLatin1(table));
    // index must not be null; an empty string leaves the index name unset.
    if (*index)
        t->setIndexName(QString::fromLatin1(index));
    m_tables << t;
    return t;
}

engine::MemTable *ComponentRegistry::makeMemTable(const char *name)
{
    auto *t = new engine::MemTable(m_db, m_owner);
    t->setName(QString::fromLatin1(name));
    m_memTables << t;
    return t;
}

engine::DataSource *ComponentRegistry::makeDataSource(const char *name, engine::Dataset *dataset)
{
    auto *s = new engine::DataSource(dataset, m_owner);
    s->setObjectName(QString::fromLatin1(name));
    m_sources << s;
    return s;
}

namespace {

template <class T>
T *find(QHash<QString, T *> &index, const QList<T *> &items, const QString &name)
{
    // The hash is built only while it is empty, so components made after a successful look-up are
    // never found. With duplicate names, the later one replaces the earlier.
    if (index.isEmpty())
        for (T *item : items)
            index.insert(item->objectName().toUpper(), item);
    return index.value(name.toUpper(), nullptr);
}

} // namespace

engine::Table *ComponentRegistry::table(const QString &name)
{
    return find(m_tableIndex, m_tables, name);
}

engine::MemTable *ComponentRegistry::memTable(const QString &name)
{
    return find(m_memIndex, m_memTables, name);
}

engine::DataSource *ComponentRegistry::dataSource(const QString &name)
{
    return find(m_sourceIndex, m_sources, name);
}

void ComponentRegistry::closeAll()
{
    for (engine::MemTable *t : m_memTables)
        t->close();
    for (auto it = m_tables.rbegin(); it != m_tables.rend(); ++it)
        (*it)->close();
}

} // namespace core
