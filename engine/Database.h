#pragma once

#include "engine/Catalogue.h"
#include "engine/EngineError.h"
#include "engine/Statement.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <list>
#include <memory>

struct sqlite3;

namespace engine {

class DataFolderUse;
class SqlStatement;
class SqlTranslator;
class TableStore;

// One connection to a folder's database. A data folder holds
// "tarvello.sqlite" with the tables of all the programs (alias TARVELLO,
// schema main); the per-workstation temporary folder holds
// "tarvello-tmp.sqlite", attached as QUIRATMP; memory tables live in an
// attached in-memory database, MEM. The program folder has its own small
// database, "tarvello-prg.sqlite", opened by a connection of its own.
class Database {
public:
    static constexpr const char *DataFileName = "tarvello.sqlite";
    static constexpr const char *TempFileName = "tarvello-tmp.sqlite";
    static constexpr const char *ProgramFileName = "tarvello-prg.sqlite";
    static constexpr const char *DataAlias = "TARVELLO";
    static constexpr const char *TempAlias = "QUIRATMP";
    static constexpr const char *MemoryAlias = "MEM";
    // The page cache of a connection's data-folder database, in KiB: enough
    // for the indexes of a price list of a million articles (measured in
    // bench_engine); SQLite takes the memory only as pages are read.
    static constexpr int PageCacheKib = 65536;

    enum class TransactionMode { Deferred, Immediate };

    explicit Database(const Catalogue &catalogue);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Whether a folder holds a data-folder database.
    static bool hasDatabase(const QString &dataFolder);
    // Creates a new, empty data folder database from the catalogue: every
    // data-folder table with its indexes and delivered rows. Written under a
    // temporary name and renamed when complete; refuses to replace a database.
    static void createDataFolder(const Catalogue &catalogue, const QString &dataFolder);

    // Opens a data folder (which must hold a database) and attaches the
    // temporary folder's database, created with its working tables when missing.
    // An empty temporary folder keeps the working tables in memory.
    // While open, the folder is marked in use (DataFolderUse); a folder that a
    // restore holds is refused.
    void openDataFolder(const QString &dataFolder, const QString &tempFolder);
    // Whether a program other than this connection has its data folder open:
    // the connection's own mark is lifted for the look and taken again.
    bool folderUsedByOthers();
    // Writes a consistent copy of a database file (one read transaction, so
    // only whole transactions of other connections) to a new file, through a
    // connection of its own; the target is written under a temporary name and
    // renamed when complete.
    static void copyConsistent(const QString &databaseFile, const QString &target);
    // Opens (creating when missing) the program folder's database with its tables.
    void openProgramFolder(const QString &programFolder);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    QString dataFolder() const { return m_dataFolder; }
    QString tempFolder() const { return m_tempFolder; }
    // Points QUIRATMP at another folder (detaches and attaches again).
    void setTempFolder(const QString &tempFolder);
    // The folder behind an alias name ("TARVELLO", "QUIRATMP"); empty when unknown.
    QString aliasPath(const QString &alias) const;

    const Catalogue &catalogue() const { return m_catalogue; }
    sqlite3 *handle() const { return m_db; }

    // Statements in SQLite's own dialect, for the engine's layers.
    Statement prepare(const QString &sql);
    // A prepared statement kept for reuse, reset and with its bindings cleared.
    Statement &cached(const QString &sql);
    int exec(const QString &sql, const QVariantList &params = {});
    // The first column of the first row, or a null value.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    // Statements in the old engine's dialect, translated and with bound values.
    Statement prepareDialect(const SqlStatement &statement);
    int execDialect(const SqlStatement &statement);
    const SqlTranslator &translator();

    // Memory tables of this connection, by the name that statements give them
    // (the memory table's name, compared without regard to case), and the table
    // of MEM that holds their rows. A name registered twice resolves to the
    // latest registration still present.
    void registerMemoryTable(const QString &name, const QString &sqlName,
                             std::function<QList<FieldDef>()> fields);
    void unregisterMemoryTable(const QString &sqlName);
    // The table of MEM of a memory table's name; empty when there is none.
    QString memoryTableSqlName(const QString &name) const;

    // Transactions. Nested begins become savepoints.
    void begin(TransactionMode mode = TransactionMode::Immediate);
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    int transactionDepth() const { return m_depth; }

    // The catalogue entry of a table name; throws when unknown.
    const TableDef &table(const QString &name) const;
    // The table's name as SQL text, qualified by the database it lives in.
    QString qualifiedName(const TableDef &table) const;
    static QString schemaOf(const TableDef &table);

    TableStore tables();

    // The columns of a stored table as SQLite reports them, in order (none
    // when the table does not exist). Kept per table while the schema of its
    // database is unchanged, so opening a table reads no pragma.
    QList<StoredColumn> storedColumns(const QString &schema, const QString &sqlName);
    // The same columns' names, upper-cased.
    QSet<QString> storedColumnNames(const QString &schema, const QString &sqlName);

    // A number that changes whenever the data folder's database may have
    // changed since it was last read: a commit of another connection
    // (SQLite's data_version) or a change made by this one.
    qint64 changeStamp();

    // A number that stays the same while no stored row can have changed since
    // it was taken: inside one transaction of this connection (which keeps
    // other connections' writes out), with no write, statement run as text or
    // rollback by this one since. -1 outside a transaction. Rows read with the
    // same stamp as now are still what is stored.
    qint64 transactionStamp() const;
    // Whether exactly one row changed since transactionStamp() gave `stamp`,
    // in the same transaction.
    bool oneChangeSince(qint64 stamp) const;

    // The busy time-out, in milliseconds, that a statement waits for another
    // workstation's write to end before it reports the database busy.
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }

    // Quotes an identifier for SQLite.
    static QString quoteId(const QString &name);

private:
    void openConnection(const QString &path, bool create);
    void configure();
    void attachTemp(const QString &tempFolder);
    // Attaches the temporary folder's database when it is sound; false (and
    // nothing attached) when it cannot be read or fails its check.
    bool attachScratch(const QString &path);
    void createMissingTables(TableLocation location);

    const Catalogue &m_catalogue;
    sqlite3 *m_db = nullptr;
    QString m_dataFolder;
    QString m_tempFolder;
    int m_depth = 0;
    // Moves on at every top-level begin, rollback and statement run by exec():
    // with this connection's change count it makes transactionStamp().
    qint64 m_txSerial = 0;
    int m_busyTimeout = 5000;
    std::unique_ptr<SqlTranslator> m_translator;
    // The data folder's in-use mark, held while it is open.
    std::unique_ptr<DataFolderUse> m_use;
    // Prepared statements kept for reuse, least recently used last.
    std::list<std::pair<QString, Statement>> m_cache;
    QHash<QString, std::list<std::pair<QString, Statement>>::iterator> m_cacheIndex;
    struct MemoryTable {
        QString name;
        QString sqlName;
        std::function<QList<FieldDef>()> fields;
    };
    QList<MemoryTable> m_memoryTables;
    // storedColumns() by "schema.table" (lower case), with the schema version they were read at.
    struct ColumnsEntry {
        qint64 schemaVersion = -1;
        QList<StoredColumn> columns;
        QSet<QString> upperNames;
    };
    const ColumnsEntry &columnsEntry(const QString &schema, const QString &sqlName);
    QHash<QString, ColumnsEntry> m_columns;
    void forgetSchemas();
    const MemoryTable *findMemoryTable(const QString &name) const;
};

// A transaction that rolls back unless committed. Inside another transaction
// it is a savepoint, so a failing inner part can be undone alone.
class Transaction {
public:
    explicit Transaction(Database &db,
                         Database::TransactionMode mode = Database::TransactionMode::Immediate);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();

private:
    Database &m_db;
    bool m_done = false;
};

// Several reads as one: a deferred transaction when none is open, so the
// statements share one read lock (and one look at the file) instead of taking
// it each. Ended (committed) by end() or on destruction; inside a transaction
// it does nothing. Nothing may write through it.
class ReadTransaction {
public:
    explicit ReadTransaction(Database &db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction &) = delete;
    ReadTransaction &operator=(const ReadTransaction &) = delete;

    void end();

private:
    Database &m_db;
    bool m_open = false;
};

} // namespace engine
