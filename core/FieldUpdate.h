#pragma once

#include "engine/TableDef.h"

#include <QList>
#include <QString>

#include <functional>

namespace engine {
class Database;
}

namespace platform {
class IProgress;
class IUserInteraction;
} // namespace platform

namespace core {

// The class library's field types, as field specifications name them.
enum class TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
    ftLargeint, ftADT, ftArray, ftReference
};

// The stored field an item asks for; false when the type cannot be stored.
bool MapFieldType(TFieldType type, int length, int precision, engine::FieldDef &out);

// One field to add or alter: an item with an empty name is skipped.
struct TFieldItem {
    QString Name;
    TFieldType FieldType = TFieldType::ftString;
    int Length = 0;
    int Precision = 0;
};

enum class TFieldUpdateError { MissingTable = 0, UpdateFailed = 1 };

// Adds or alters fields of one table, keeping its rows.
class TFieldUpdate {
public:
    explicit TFieldUpdate(engine::Database &db) : m_db(db) {}

    QList<TFieldItem> Items;
    std::function<void(int percent, const QString &fieldName)> OnProgress;
    std::function<void(TFieldUpdateError error)> OnError;

    // Applies the items to the table (its name as the programs give it).
    // True when the table was brought to the items' layout.
    bool Execute(const QString &tableName);

private:
    void DoProgress(int percent, const QString &fieldName);
    void DoError(TFieldUpdateError error);

    engine::Database &m_db;
};

// Adds one field to a table when the table lacks it (names compared without
// regard to case); true when a field was added. The table's rows are kept.
bool AddFieldIfMissing(engine::Database &db, const QString &tableName, const QString &fieldName,
                       TFieldType type, int size, int precision, platform::IProgress *progress,
                       bool *failed = nullptr);

// Brings the working table and, once per program version, the data folder's
// tables to the current layouts. The marker file "<version with _>.txt" in the
// data folder records a complete run and is written only when every table
// could be brought up to date.
struct UpgradeResult {
    int fieldsAdded = 0;
    bool dataFolderChecked = false; // false when the marker file said it was done
    bool complete = true;
};
UpgradeResult UpgradeTables(engine::Database &db, const QString &programVersion,
                            platform::IProgress *progress, platform::IUserInteraction *ui);

// The marker file of a program version in a data folder.
QString UpgradeMarkerFile(const QString &dataFolder, const QString &programVersion);

} // namespace core
