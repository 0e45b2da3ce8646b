/*
 * Keeps stored tables in step with the program's field layouts by adding missing fields and
 * altering fields whose stored type differs, while keeping rows. MapFieldType turns a
 * class-library field type into a stored field definition. TFieldUpdate applies a list of such
 * items to one table and reports progress and errors through optional callbacks, and
 * AddFieldIfMissing wraps it for a single field. UpgradeTables calls that for a fixed set of
 * tables and fields, then writes a marker file for the program version once every table was
 * brought up to date, so later starts skip the data folder.
 */
#include "core/FieldUpdate.h"

#include "engine/Database.h"
#include "engine/TableStore.h"
#include "platform/Progress.h"
#include "platform/UserInteraction.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace core {

using engine::FieldDef;
using engine::FieldType;

// Size and decimals are reset first, and only text, Float and BCD set them again, so sizes given
// for dates, Booleans and whole numbers are dropped (SCAD5's size 1 has no effect). Unknown,
// cursor, ADT, array and reference types return false.
bool MapFieldType(TFieldType type, int length, int precision, FieldDef &out)
{
    out.size = 0;
    out.decimals = 0;
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
        out.type = FieldType::Char;
        // Text without a length defaults to 20 characters; BCD without one defaults to 18.
        out.size = length > 0 ? length : 20;
        return true;
    case TFieldType::ftSmallint:
        out.type = FieldType::SmallInt;
        return true;
    case TFieldType::ftWord:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // Whole numbers are kept at 32 bits, so no stored value can overflow.
        out.type = FieldType::Integer;
        return true;
    case TFieldType::ftBoolean:
        out.type = FieldType::Boolean;
        return true;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        out.type = FieldType::Float;
        // Float keeps length and precision as given, zero included.
        out.size = length;
        out.decimals = precision;
        return true;
    case TFieldType::ftBCD:
        out.type = FieldType::Numeric;
        out.size = length > 0 ? length : 18;
        out.decimals = precision;
        return true;
    case TFieldType::ftDate:
        out.type = FieldType::Date;
        return true;
    case TFieldType::ftTime:
        out.type = FieldType::Time;
        return true;
    case TFieldType::ftDateTime:
        out.type = FieldType::Timestamp;
        return true;
    case TFieldType::ftAutoInc:
        out.type = FieldType::AutoInc;
        return true;
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        out.type = FieldType::Memo;
        return true;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
        out.type = FieldType::Blob;
        return true;
    default:
        return false;
    }
}

void TFieldUpdate::DoProgress(int percent, const QString &fieldName)
{
    if (OnProgress)
        OnProgress(percent, fieldName);
}

void TFieldUpdate::DoError(TFieldUpdateError error)
{
    if (OnError)
        OnError(error);
}

bool TFieldUpdate::Execute(const QString &tableName)
{
    engine::TableStore store = m_db.tables();
    const engine::TableDef *def = m_db.catalogue().find(tableName);
    // A table counts as missing when the catalogue has no definition for the name or the stored
    // table does not exist; either way OnError gets MissingTable and nothing is changed.
    if (!def || !store.exists(*def)) {
        DoError(TFieldUpdateError::MissingTable);
        return false;
    }
    try {
        // Stored columns are read once, before any item is applied.
        const QList<engine::StoredColumn> columns = store.columns(tableName);
        const int count = int(Items.size());
        for (int i = 0; i < count; ++i) {
            const TFieldItem &item = Items[i];
            if (!item.Name.isEmpty()) {
                FieldDef wanted;
                wanted.name = item.Name;
                // An unmappable type throws, which stops the remaining items and is reported as
                // UpdateFailed.
                if (!MapFieldType(item.FieldType, item.Length, item.Precision, wanted))
                    throw engine::EngineError(QStringLiteral("Tipo di campo non ammesso per %1.").arg(item.Name));
                // Stored names are compared without regard to case: the
                // database cannot hold two fields that differ only in case.
                const engine::StoredColumn *found = nullptr;
                for (const auto &c : columns)
                    if (c.name.compare(item.Name, Qt::CaseInsensitive) == 0)
                        found = &c;
                // A missing field is added. An existing field is altered only when its declared
                // type text differs from the wanted SQLite type, letter case aside, and its stored
                // spelling is passed on.
                if (!found)
                    store.addField(tableName, wanted);
                else if (found->declaredType.compare(wanted.sqliteType(), Qt::CaseInsensitive) != 0)
                    store.alterField(tableName, wanted, found->name);
            }
            // Progress runs from 0 to 100 across all items, skipped ones included: with 3 items it
            // reports 0, 50 and 100, and a single item reports 100.
            DoProgress(count <= 1 ? 100 : i * 100 / (count - 1), item.Name);
        }
    } catch (const engine::EngineError &) {
        DoError(TFieldUpdateError::UpdateFailed);
        return false;
    }
    return true;
}

// Returns false both when the field already exists and when the update failed; only failed tells
// the two apart. It is set and never cleared, so one flag can gather a whole run.
bool AddFieldIfMissing(engine::Database &db, const QString &tableName, const QString &fieldName,
                       TFieldType type, int size, int precision, platform::IProgress *progress,
                       bool *failed)
{
    engine::TableStore store = db.tables();
    if (!store.exists(tableName)) {
        // A missing table cannot be brought up to date: the run is incomplete.
        if (failed)
            *failed = true;
        return false;
    }
    if (store.hasField(tableName, fieldName))
        return false;
    if (progress)
        progress->showProgress(QStringLiteral("Ristrutturazione ") + tableName, fieldName, 100);
    TFieldUpdate update(db);
    update.Items.append({fieldName, type, size, precision});
    if (progress)
        update.OnProgress = [progress](int percent, const QString &) { progress->setPosition(percent); };
    const bool done = update.Execute(tableName);
    if (progress)
        progress->hideProgress();
    if (!done && failed)
        *failed = true;
    return done;
}

// Dots become underscores: version 2.5.1 in folder D gives D/2_5_1.txt.
QString UpgradeMarkerFile(const QString &dataFolder, const QString &programVersion)
{
    QString version = programVersion;
    version.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QDir(dataFolder).filePath(version + QStringLiteral(".txt"));
}

namespace {

// One field to ensure: its name, class-library type, and the size and precision that MapFieldType
// receives.
struct Wanted {
    const char *field;
    TFieldType type;
    int size;
    int precision;
};

// The line fields are shared by the working table and the stored document lines, so both keep the
// same layout.
const Wanted LineFields[] = {{"NOPRINT", TFieldType::ftBoolean, 1, 0},
                             {"COSTUNI", TFieldType::ftFloat, 17, 4},
                             {"COSTTOT", TFieldType::ftFloat, 17, 4},
                             {"NOCALC", TFieldType::ftBoolean, 1, 0},
                             {"RAEE", TFieldType::ftFloat, 17, 4}};

} // namespace

UpgradeResult UpgradeTables(engine::Database &db, const QString &programVersion,
                            platform::IProgress *progress, platform::IUserInteraction *ui)
{
    UpgradeResult result;
    // Gathers every failure of the run, the working table's included, and decides whether the
    // marker is written.
    bool failed = false;
    // Counts only fields actually added and returns whether this one was; the promotion step
    // depends on that.
    auto add = [&](const char *table, const Wanted &w) {
        const bool added = AddFieldIfMissing(db, QString::fromLatin1(table), QString::fromLatin1(w.field),
                                             w.type, w.size, w.precision, progress, &failed);
        if (added)
            ++result.fieldsAdded;
        return added;
    };

    // The open document's working table, on every start.
    for (const Wanted &w : LineFields)
        add("Dett00.Dbf", w);

    // The marker lives in the folder behind alias TARVELLO. When it exists, only the working table
    // has been checked and dataFolderChecked stays false.
    const QString marker = UpgradeMarkerFile(db.aliasPath(QStringLiteral("TARVELLO")), programVersion);
    if (QFile::exists(marker))
        return result;
    result.dataFolderChecked = true;

    add("Banca.Dbf", {"CSP", TFieldType::ftString, 25, 0});
    add("Banca.Dbf", {"IBAN", TFieldType::ftString, 27, 0});
    add("Scadenze.Db", {"CHIAVEACC", TFieldType::ftString, 20, 0});
    add("Scadenze.Db", {"NUMERO", TFieldType::ftFloat, 12, 0});
    add("Scadenze.Db", {"IMP_RIT", TFieldType::ftFloat, 17, 4});
    add("Scadenze.Db", {"IFRIT", TFieldType::ftBoolean, 1, 0});
    add("Scadenze.Db", {"CHIAVEPAG", TFieldType::ftString, 20, 0});
    // ftLargeint is stored as a 32-bit Integer field.
    add("PagRisc.Db", {"NREG", TFieldType::ftLargeint, 0, 0});
    add("PagRisc.Db", {"IMP_RIT", TFieldType::ftFloat, 17, 4});
    add("RibaT.Db", {"NREG", TFieldType::ftLargeint, 0, 0});
    // The day a batch's bank file was written and the total it asked.
    add("RibaT.Db", {"DATAFLUSSO", TFieldType::ftDate, 0, 0});
    add("RibaT.Db", {"IMPFLUSSO", TFieldType::ftFloat, 17, 4});
    // The company's address, fiscal code and own bank account beside its name.
    for (const Wanted &w : {Wanted{"INDIRIZZO", TFieldType::ftString, 60, 0}, Wanted{"CAP", TFieldType::ftString, 5, 0},
                            Wanted{"CITTA", TFieldType::ftString, 40, 0}, Wanted{"PROVINCIA", TFieldType::ftString, 2, 0},
                            Wanted{"CF", TFieldType::ftString, 16, 0}, Wanted{"CODBANCA", TFieldType::ftString, 5, 0}})
        add("Parametri.Db", w);
    // The key is rebuilt only in the run that adds TIPOLIST: the CODICE index is dropped by its
    // stored name and created again from the catalogue's definition. A failure only warns and
    // leaves failed alone, so the marker can still be written.
    if (add("Promo00.Dbf", {"TIPOLIST", TFieldType::ftString, 2, 0})) {
        // The promotions' key now starts with the list type: rebuild it.
        try {
            const engine::TableDef &promo = db.table(QStringLiteral("promo00.dbf"));
            engine::TableStore store = db.tables();
            if (const engine::IndexDef *ix = promo.index(QStringLiteral("CODICE"))) {
                db.exec(QStringLiteral("DROP INDEX IF EXISTS main.") + engine::Database::quoteId(promo.sqliteIndexName(*ix)));
                store.createIndex(promo, *ix);
            }
        } catch (const engine::EngineError &) {
            if (ui)
                ui->showWarning(QStringLiteral("Eseguire la reindicizzazione. Grazie."));
        }
    }
    add("Doc00.Dbf", {"COMMESSE", TFieldType::ftString, 20, 0});
    add("Iva.Dbf", {"ACCORPA", TFieldType::ftBoolean, 1, 0});
    for (const Wanted &w : {Wanted{"LISTINO", TFieldType::ftString, 2, 0}, Wanted{"EMAIL", TFieldType::ftString, 80, 0},
                            Wanted{"DOCEMAIL", TFieldType::ftBoolean, 1, 0}, Wanted{"IBAN", TFieldType::ftString, 27, 0}})
        add("Cli00.Dbf", w);
    for (const Wanted &w :
         {Wanted{"SCAD5", TFieldType::ftDate, 1, 0}, Wanted{"IMP5", TFieldType::ftFloat, 17, 4},
          Wanted{"SCAD6", TFieldType::ftDate, 1, 0}, Wanted{"IMP6", TFieldType::ftFloat, 17, 4},
          Wanted{"LISTINO", TFieldType::ftString, 2, 0}, Wanted{"FATTURATO", TFieldType::ftBoolean, 1, 0},
          Wanted{"BOLLATO", TFieldType::ftBoolean, 1, 0}, Wanted{"FIXPAG", TFieldType::ftBoolean, 1, 0},
          Wanted{"AL_RIT", TFieldType::ftFloat, 6, 2}, Wanted{"FIX_RIT", TFieldType::ftBoolean, 1, 0},
          Wanted{"IMP_RIT", TFieldType::ftFloat, 17, 4}, Wanted{"TOTPRIRIT", TFieldType::ftFloat, 17, 4},
          Wanted{"IBAN", TFieldType::ftString, 27, 0}, Wanted{"RAEE", TFieldType::ftFloat, 17, 4},
          Wanted{"DOC_RO", TFieldType::ftBoolean, 1, 0}})
        add("DocT00.Dbf", w);
    for (const Wanted &w : LineFields)
        add("DocD00.Dbf", w);
    add("Listino.dbf", {"CSP", TFieldType::ftString, 25, 0});
    add("Listino.dbf", {"RAEE", TFieldType::ftFloat, 17, 4});
    // Supplier articles gain RAEE like every other table: their rows are kept.
    add("Mag00.dbf", {"RAEE", TFieldType::ftFloat, 17, 4});

    result.complete = !failed;
    if (!failed) {
        QString version = programVersion;
        version.replace(QLatin1Char('.'), QLatin1Char('_'));
        // QSaveFile replaces the marker only on commit; its text is, for example, "Versione
        // tracciati 2_5_1" and CR LF. When the file cannot be opened no marker appears and the
        // next start checks the data folder again, which repeats harmlessly because existing
        // fields are skipped.
        QSaveFile file(marker);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QByteArray("Versione tracciati ") + version.toLatin1() + "\r\n");
            file.commit();
        }
    }
    return result;
}

} // namespace core
