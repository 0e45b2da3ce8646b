#include "engine/Database.h"

#include "engine/DataFolderUse.h"
#include "engine/SqlTranslator.h"
#include "engine/TableStore.h"
#include "platform/DecimalRounding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace engine {

namespace {
constexpr int CacheSize = 64;

// ROUND(x) and ROUND(x, n) of SQL round as every amount of the programs does:
// halves away from zero, on the decimal the value stands for.
void roundFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    const int decimals = argc > 1 ? std::clamp(sqlite3_value_int(argv[1]), 0, 30) : 0;
    sqlite3_result_double(context, platform::RoundDecimal(sqlite3_value_double(argv[0]), decimals,
                                                          platform::RoundRule::HalfAway));
}
} // namespace

Database::Database(const Catalogue &catalogue) : m_catalogue(catalogue) {}

Database::~Database()
{
    close();
}

QString Database::quoteId(const QString &name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

bool Database::hasDatabase(const QString &dataFolder)
{
    return QFileInfo(QDir(dataFolder).filePath(QString::fromLatin1(DataFileName))).isFile();
}

void Database::createDataFolder(const Catalogue &catalogue, const QString &dataFolder)
{
    QDir dir(dataFolder);
    if (!dir.exists() && !QDir().mkpath(dataFolder))
        throw EngineError(QStringLiteral("Impossibile creare la cartella %1.").arg(dataFolder),
                          EngineError::Kind::Io);
    const QString target = dir.filePath(QString::fromLatin1(DataFileName));
    if (QFileInfo::exists(target))
        throw EngineError(QStringLiteral("La cartella %1 contiene già un archivio.").arg(dataFolder),
                          EngineError::Kind::Io);
    const QString partial = target + QStringLiteral(".new");
    QFile::remove(partial);
    {
        Database db(catalogue);
        db.openConnection(partial, true);
        db.configure();
        try {
            Transaction tx(db);
            TableStore store = db.tables();
            for (const TableDef *t : catalogue.tables(TableLocation::DataFolder))
                store.create(*t);
            tx.commit();
        } catch (...) {
            db.close();
            QFile::remove(partial);
            throw;
        }
        db.close();
    }
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw EngineError(QStringLiteral("Impossibile creare l'archivio in %1.").arg(dataFolder),
                          EngineError::Kind::Io);
    }
}

void Database::openConnection(const QString &path, bool create)
{
    close();
    // Attached databases take the main one's flags, so the temporary folder's
    // database can only be created when the connection may create files; a
    // missing data-folder database is refused before this point instead.
    Q_UNUSED(create)
    // A connection belongs to the thread that uses it (no connection is shared
    // between threads), so SQLite's own per-call locking is left out.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw EngineError(QStringLiteral("Impossibile aprire l'archivio %1.").arg(path),
                          EngineError::Kind::Io, detail);
    }
    m_db = db;
}

void Database::configure()
{
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, m_busyTimeout);
    for (int argc : {1, 2})
        sqlite3_create_function_v2(m_db, "round", argc, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   roundFunction, nullptr, nullptr, nullptr);
    // A rollback journal, so that a data folder can sit on a network share.
    exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // LIKE compares with regard to case, as the old engine did.
    exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
    exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // A page cache fit for a price list of a million articles, and the
    // temporary b-trees of sorts and DISTINCT in memory.
    exec(QStringLiteral("PRAGMA cache_size=-%1").arg(PageCacheKib));
    exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
}

bool Database::folderUsedByOthers()
{
    if (m_dataFolder.isEmpty())
        return false;
    m_use.reset();
    const bool used = DataFolderUse::inUse(m_dataFolder);
    m_use = DataFolderUse::shared(m_dataFolder);
    return used;
}

void Database::openDataFolder(const QString &dataFolder, const QString &tempFolder)
{
    if (!hasDatabase(dataFolder))
        throw EngineError(QStringLiteral("Archivio non trovato nella cartella %1.").arg(dataFolder),
                          EngineError::Kind::NotFound);
    std::unique_ptr<DataFolderUse> use = DataFolderUse::shared(dataFolder);
    openConnection(QDir(dataFolder).filePath(QString::fromLatin1(DataFileName)), false);
    m_use = std::move(use);
    try {
        configure();
        m_dataFolder = QDir::cleanPath(dataFolder);
        exec(QStringLiteral("ATTACH DATABASE ':memory:' AS ") + QString::fromLatin1(MemoryAlias));
        attachTemp(tempFolder);
    } catch (...) {
        close();
        throw;
    }
}

void Database::openProgramFolder(const QString &programFolder)
{
    if (!QDir().mkpath(programFolder))
        throw EngineError(QStringLiteral("Impossibile creare la cartella %1.").arg(programFolder),
                          EngineError::Kind::Io);
    openConnection(QDir(programFolder).filePath(QString::fromLatin1(ProgramFileName)), true);
    try {
        configure();
        m_dataFolder = QDir::cleanPath(programFolder);
        createMissingTables(TableLocation::ProgramFolder);
    } catch (...) {
        close();
        throw;
    }
}

bool Database::attachScratch(const QString &path)
{
    const QString alias = QString::fromLatin1(TempAlias);
    try {
        exec(QStringLiteral("ATTACH DATABASE ?1 AS ") + alias, {path});
    } catch (const EngineError &) {
        return false;
    }
    try {
        Statement check = prepare(QStringLiteral("PRAGMA %1.integrity_check").arg(alias));
        if (check.next() && check.textValue(0) == QLatin1String("ok") && !check.next())
            return true;
    } catch (const EngineError &) {
    }
    exec(QStringLiteral("DETACH DATABASE ") + alias);
    return false;
}

void Database::attachTemp(const QString &tempFolder)
{
    QString path = QStringLiteral(":memory:");
    if (!tempFolder.isEmpty()) {
        if (!QDir().mkpath(tempFolder))
            throw EngineError(QStringLiteral("Impossibile creare la cartella %1.").arg(tempFolder),
                              EngineError::Kind::Io);
        path = QDir(tempFolder).filePath(QString::fromLatin1(TempFileName));
    }
    const QString alias = QString::fromLatin1(TempAlias);
    if (!attachScratch(path)) {
        // The working copy is scratch that a crash may have left damaged: it
        // is made again, empty (the open document's lines are read again
        // from the stored document when it is opened).
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QString::fromLatin1(suffix));
        if (!attachScratch(path))
            throw EngineError(QStringLiteral("Impossibile aprire l'archivio di lavoro %1.").arg(path),
                              EngineError::Kind::Io);
    }
    m_tempFolder = tempFolder.isEmpty() ? QString() : QDir::cleanPath(tempFolder);
    // Written without syncs and with its journal in memory: a line added costs
    // no sync, and a transaction on the data folder commits on the data
    // folder's file alone (SQLite counts neither an unsynced database nor an
    // in-memory journal for a multi-file commit, so no super-journal is ever
    // made beside the data folder).
    exec(QStringLiteral("PRAGMA %1.synchronous=OFF").arg(alias));
    exec(QStringLiteral("PRAGMA %1.journal_mode=MEMORY").arg(alias));
    createMissingTables(TableLocation::TempFolder);
}

void Database::setTempFolder(const QString &tempFolder)
{
    if (QDir::cleanPath(tempFolder) == m_tempFolder)
        return;
    m_cache.clear();
    m_cacheIndex.clear();
    // Another file comes under the alias: its schema version says nothing of the old one's.
    forgetSchemas();
    exec(QStringLiteral("DETACH DATABASE ") + QString::fromLatin1(TempAlias));
    attachTemp(tempFolder);
}

void Database::createMissingTables(TableLocation location)
{
    TableStore store = tables();
    Transaction tx(*this);
    for (const TableDef *t : m_catalogue.tables(location))
        if (!store.exists(*t))
            store.create(*t);
    tx.commit();
}

void Database::copyConsistent(const QString &databaseFile, const QString &target)
{
    if (!QFileInfo(databaseFile).isFile())
        throw EngineError(QStringLiteral("File %1 non trovato.").arg(databaseFile), EngineError::Kind::NotFound);
    const QString partial = target + QStringLiteral(".new");
    QFile::remove(partial);
    sqlite3 *db = nullptr;
    const auto fail = [&](const QString &text) {
        const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : "");
        sqlite3_close_v2(db);
        QFile::remove(partial);
        throw EngineError(text, EngineError::Kind::Io, detail);
    };
    if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Impossibile aprire l'archivio %1.").arg(databaseFile));
    // Writers of other connections keep their transactions whole: the copy
    // waits for a running one to end and sees none of the later ones.
    sqlite3_busy_timeout(db, 60000);
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "VACUUM main INTO ?1", -1, &st, nullptr) != SQLITE_OK)
        fail(QStringLiteral("Impossibile copiare l'archivio %1.").arg(databaseFile));
    const QByteArray out = partial.toUtf8();
    sqlite3_bind_text(st, 1, out.constData(), int(out.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        fail(QStringLiteral("Impossibile copiare l'archivio %1.").arg(databaseFile));
    sqlite3_close_v2(db);
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw EngineError(QStringLiteral("Impossibile scrivere il file %1.").arg(target), EngineError::Kind::Io);
    }
}

void Database::close()
{
    forgetSchemas();
    m_cache.clear();
    m_cacheIndex.clear();
    if (m_db) {
        if (m_depth > 0)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_use.reset();
    m_depth = 0;
    m_dataFolder.clear();
    m_tempFolder.clear();
}

QString Database::aliasPath(const QString &alias) const
{
    if (alias.compare(QLatin1String(DataAlias), Qt::CaseInsensitive) == 0)
        return m_dataFolder;
    if (alias.compare(QLatin1String(TempAlias), Qt::CaseInsensitive) == 0)
        return m_tempFolder;
    return {};
}

qint64 Database::changeStamp()
{
    if (!m_db)
        return 0;
    Statement &st = cached(QStringLiteral("PRAGMA main.data_version"));
    const qint64 version = st.next() ? st.intValue(0) : 0;
    st.reset();
    // Two counters in one: other connections' commits in the high bits,
    // this connection's own changes in the low ones.
    return (version << 40) ^ qint64(sqlite3_total_changes64(m_db));
}

qint64 Database::transactionStamp() const
{
    if (!m_db || m_depth == 0 || sqlite3_get_autocommit(m_db))
        return -1;
    // The serial in the high bits, this connection's changes in the low ones.
    return (m_txSerial << 40) ^ qint64(sqlite3_total_changes64(m_db));
}

bool Database::oneChangeSince(qint64 stamp) const
{
    const qint64 now = transactionStamp();
    if (stamp == -1 || now == -1)
        return false;
    // With this transaction's serial taken out, both are change counts (one
    // from another transaction is far out of their range).
    const qint64 serial = m_txSerial << 40;
    return (stamp ^ serial) + 1 == (now ^ serial);
}

void Database::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

Statement Database::prepare(const QString &sql)
{
    if (!m_db)
        throw EngineError(QStringLiteral("Archivio non aperto."), EngineError::Kind::General);
    return Statement(m_db, sql);
}

Statement &Database::cached(const QString &sql)
{
    if (auto it = m_cacheIndex.find(sql); it != m_cacheIndex.end()) {
        m_cache.splice(m_cache.begin(), m_cache, it.value());
        Statement &st = m_cache.front().second;
        st.reset();
        st.clearBindings();
        return st;
    }
    m_cache.emplace_front(sql, prepare(sql));
    m_cacheIndex.insert(sql, m_cache.begin());
    if (m_cache.size() > CacheSize) {
        m_cacheIndex.remove(m_cache.back().first);
        m_cache.pop_back();
    }
    return m_cache.front().second;
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    // Text may change the schema or undo a savepoint, which the change count misses.
    ++m_txSerial;
    Statement st = prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    return st.execute();
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Statement st = prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    return st.next() ? st.value(0) : QVariant();
}

void Database::begin(TransactionMode mode)
{
    if (m_depth == 0) {
        ++m_txSerial;
        cached(mode == TransactionMode::Immediate ? QStringLiteral("BEGIN IMMEDIATE")
                                                  : QStringLiteral("BEGIN DEFERRED"))
            .execute();
    } else {
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth));
    }
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0)
        throw EngineError(QStringLiteral("Nessuna transazione aperta."));
    if (m_depth == 1) {
        try {
            cached(QStringLiteral("COMMIT")).execute();
        } catch (...) {
            // A commit that fails leaves nothing half-written.
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            m_depth = 0;
            throw;
        }
    } else {
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth - 1));
    }
    --m_depth;
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    ++m_txSerial;
    if (m_depth == 1) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray sp = QStringLiteral("sp%1").arg(m_depth - 1).toLatin1();
        sqlite3_exec(m_db, QByteArray("ROLLBACK TO " + sp).constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, QByteArray("RELEASE " + sp).constData(), nullptr, nullptr, nullptr);
    }
    --m_depth;
}

const TableDef &Database::table(const QString &name) const
{
    QString bare = name.trimmed();
    // ":ALIAS:table" names the database explicitly.
    if (bare.startsWith(QLatin1Char(':'))) {
        const int second = bare.indexOf(QLatin1Char(':'), 1);
        if (second > 0)
            bare = bare.mid(second + 1);
    }
    if (const TableDef *t = m_catalogue.find(bare))
        return *t;
    throw EngineError(QStringLiteral("Tabella %1 non trovata.").arg(name),
                      EngineError::Kind::NotFound);
}

QString Database::schemaOf(const TableDef &table)
{
    switch (table.location) {
    case TableLocation::TempFolder:
        return QString::fromLatin1(TempAlias);
    case TableLocation::Memory:
        return QString::fromLatin1(MemoryAlias);
    default:
        return QStringLiteral("main");
    }
}

QString Database::qualifiedName(const TableDef &table) const
{
    return schemaOf(table) + QLatin1Char('.') + quoteId(table.sqlName);
}

TableStore Database::tables()
{
    return TableStore(*this);
}

QList<StoredColumn> Database::storedColumns(const QString &schema, const QString &sqlName)
{
    return columnsEntry(schema, sqlName).columns;
}

QSet<QString> Database::storedColumnNames(const QString &schema, const QString &sqlName)
{
    return columnsEntry(schema, sqlName).upperNames;
}

const Database::ColumnsEntry &Database::columnsEntry(const QString &schema, const QString &sqlName)
{
    // The schema version changes with every change of the database's schema,
    // this connection's or another one's: a cached entry is good while it holds.
    qint64 now = -1;
    try {
        Statement &version = cached(QStringLiteral("PRAGMA %1.schema_version").arg(quoteId(schema)));
        now = version.next() ? version.intValue(0) : -1;
        version.reset();
    } catch (const EngineError &) {
        // A database not attached: read the columns (none) without keeping them.
    }
    const QString key = schema.toLower() + QLatin1Char('.') + sqlName.toLower();
    if (auto it = m_columns.constFind(key); it != m_columns.constEnd() && it->schemaVersion == now && now >= 0)
        return *it;
    ColumnsEntry entry;
    entry.schemaVersion = now;
    Statement &st = cached(QStringLiteral("SELECT name, type FROM pragma_table_info(?1, ?2) ORDER BY cid"));
    st.bind(1, sqlName);
    st.bind(2, schema);
    while (st.next()) {
        entry.columns.append({st.textValue(0), st.textValue(1)});
        entry.upperNames.insert(entry.columns.constLast().name.toUpper());
    }
    st.reset();
    // An entry of an unknown version (-1) is read again on every call.
    return *m_columns.insert(key, std::move(entry));
}

void Database::forgetSchemas()
{
    m_columns.clear();
}

Transaction::Transaction(Database &db, Database::TransactionMode mode) : m_db(db)
{
    m_db.begin(mode);
}

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_db.commit();
}

ReadTransaction::ReadTransaction(Database &db) : m_db(db)
{
    if (!db.inTransaction() && db.isOpen()) {
        db.begin(Database::TransactionMode::Deferred);
        m_open = true;
    }
}

ReadTransaction::~ReadTransaction()
{
    end();
}

void ReadTransaction::end()
{
    if (!m_open)
        return;
    m_open = false;
    try {
        m_db.commit();
    } catch (const EngineError &) {
        // A transaction that only read has nothing to lose; the commit rolled it back.
    }
}

void Transaction::rollback()
{
    if (!m_done) {
        m_done = true;
        m_db.rollback();
    }
}

} // namespace engine
