#pragma once

#include "pricelistimport/LisSettings.h"
#include "pricelistimport/PriceLineReader.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace engine {
class Database;
class RowWriter;
class IndexSeek;
} // namespace engine

namespace platform {
class IUserInteraction;
}

namespace pricelistimport {

// What the import reports while it runs; the import form shows it and lets
// the user press "Interrompi".
class IImportMonitor {
public:
    virtual ~IImportMonitor() = default;
    virtual void status(const QString &text) = 0;
    // Bytes of the data file done so far, of the total.
    virtual void progress(qint64 done, qint64 total) = 0;
    // Called between lines: lets the window work and tells whether to stop.
    virtual bool cancelRequested() = 0;
};

struct ImportOptions {
    QString supplier;          // the supplier abbreviation (LISTINO)
    QString dataFile;
    int startLine = 1;         // first line that holds an article
    PriceLineReader::Options reader;
    bool deletePrevious = false; // "Cancellazione listino precedente"
    // The program folder's Tarvello.ini, whose section [Listino] lists the
    // supplier price-list indexes rebuilt after an import that deleted first.
    QString programSettingsFile;
    // Indexes of the supplier articles are dropped and built again around an
    // import with the delete option of at least this many lines, when the
    // table holds no more rows than that of other lists.
    qint64 dropIndexesFrom = 5000;
};

struct BadLine {
    qint64 number = 0;
    QString reason;
};

struct ImportResult {
    enum class Outcome {
        Imported,  // committed
        Cancelled, // the user pressed "Interrompi": nothing changed
        Declined,  // the user chose not to import a file with unreadable lines
        Failed,    // an error: nothing changed
        NoFile,    // the data file cannot be read
    };
    Outcome outcome = Outcome::Failed;
    qint64 articles = 0;     // article rows written
    qint64 categories = 0;   // category rows added
    qint64 badLines = 0;     // lines that could not be read (not imported)
    QList<BadLine> firstBadLines; // the first of them, with their reasons
    bool registered = false; // a new row was added to the list registry
    bool indexesDropped = false;
    QString error;
};

// The import of a supplier's fixed-width price list into the supplier
// articles (mag00), the catalogue categories (categ) and the list registry
// (lis00). The file is read once to find lines that cannot be read, which
// are reported by number with the choice to import the rest; then
// everything is written in one write transaction: the deletion of the
// previous imported list, the new rows, the index rebuild and the registry
// row. A failure or an "Interrompi" rolls it all back and leaves the old list.
class PriceListImport {
public:
    static constexpr int ReportedBadLines = 20;

    PriceListImport(engine::Database &db, platform::IUserInteraction &ui,
                    IImportMonitor *monitor = nullptr);
    ~PriceListImport();

    ImportResult run(const QList<FieldDefinition> &fields, const ImportOptions &options);

    // "Select * from LIS00.DBF where DESCRIZION=:A": whether no list of that
    // name is registered. False also when the look-up fails.
    static bool IsSupplierAbbreviationFree(engine::Database &db, const QString &abbreviation);
    // Adds the registry row of a new list (inside the caller's transaction);
    // true when a row was added, false when the list was there already.
    static bool RegisterPriceList(engine::Database &db, const QString &abbreviation);
    // The estimated total duration from the part done so far, rounded to
    // the second (0 when nothing is done yet).
    static qint64 EstimateTotalSeconds(qint64 done, qint64 total, qint64 elapsedSeconds);

private:
    struct Cancelled {};
    bool scan(const PriceLineReader &reader, const ImportOptions &options, ImportResult &result);
    void importLines(const PriceLineReader &reader, const ImportOptions &options, ImportResult &result);
    void DeletePreviousList(const QString &table, const QString &supplier);
    void PostArticle(const Article &a, const QString &supplier, bool append);
    void PostCategory(const QString &sigla, const QString &supplier, ImportResult &result);
    void RebuildIndexes(const ImportOptions &options, QStringList &failures);
    bool cancel();
    void status(const QString &text);
    QString badLinesText(const ImportResult &result, qint64 goodLines) const;

    engine::Database &m_db;
    platform::IUserInteraction &m_ui;
    IImportMonitor *m_monitor;
    std::unique_ptr<engine::RowWriter> m_articles;
    std::unique_ptr<engine::RowWriter> m_categories;
    std::unique_ptr<engine::IndexSeek> m_articleSeek;
    QSet<QString> m_knownCategories;
};

} // namespace pricelistimport
