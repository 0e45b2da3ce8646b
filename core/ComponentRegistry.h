#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QObject;

namespace engine {
class DataSource;
class Database;
class Dataset;
class MemTable;
class Table;
} // namespace engine

namespace core {

// The components of a data module (tables, memory tables, data sources) in
// creation order, and their look-up by name without regard to case. The
// look-up tables fill on the first call and are never refilled, as the data
// modules' registries always worked.
class ComponentRegistry {
public:
    ComponentRegistry(engine::Database &db, QObject *owner) : m_db(db), m_owner(owner) {}

    engine::Table *makeTable(const char *name, const char *table, const char *index);
    engine::MemTable *makeMemTable(const char *name);
    engine::DataSource *makeDataSource(const char *name, engine::Dataset *dataset);

    engine::Table *table(const QString &name);
    engine::MemTable *memTable(const QString &name);
    engine::DataSource *dataSource(const QString &name);

    const QList<engine::Table *> &tables() const { return m_tables; }
    const QList<engine::MemTable *> &memTables() const { return m_memTables; }

    // Closes the memory tables, then the tables in reverse creation order.
    void closeAll();

private:
    engine::Database &m_db;
    QObject *m_owner;
    QList<engine::Table *> m_tables;
    QList<engine::MemTable *> m_memTables;
    QList<engine::DataSource *> m_sources;
    QHash<QString, engine::Table *> m_tableIndex;
    QHash<QString, engine::MemTable *> m_memIndex;
    QHash<QString, engine::DataSource *> m_sourceIndex;
};

} // namespace core
