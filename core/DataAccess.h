#pragma once

#include <QString>

namespace engine {
class DataSource;
class MemTable;
class Table;
} // namespace engine

namespace core {

class TPropertyList;
class TDataSetNotifyEventList;

// The data-access interface that the shared data module and the working-copy
// module hand to plug-ins: run SQL, find components by name, reach the named
// values and the named calculation handlers.
//
// OpenSql and ExecSql show their failures to the user (a warning) and report
// them to the caller with false; a memory table whose load failed keeps the
// rows it held, so no caller goes on with stale rows as if they were fresh.
class IDataAccess {
public:
    virtual ~IDataAccess() = default;

    virtual bool OpenSql(const QString &sql, engine::MemTable *table, bool withStructure,
                         bool ignored = false) = 0;
    virtual bool ExecSql(const QString &sql) = 0;
    virtual engine::Table *GetTable(const QString &name) = 0;
    virtual engine::MemTable *GetMemTable(const QString &name) = 0;
    virtual engine::DataSource *GetDataSource(const QString &name) = 0;
    virtual TPropertyList *GetPropertyList() = 0;
    virtual TDataSetNotifyEventList *GetCalcEvents() = 0;
};

} // namespace core
