/*
 * Checks the table upgrade against a data folder made from oldCatalogue, the current catalogue
 * with the fields in addedFields taken out. UpgradeTables must add each of those fields once and
 * keep the existing rows. It writes a version marker only when every table was upgraded, and it
 * skips the data folder on a second run of the same version. TFieldUpdate is also driven on its
 * own to check its progress and error callbacks.
 */
#include "core/FieldUpdate.h"

#include "engine/Database.h"
#include "engine/TableStore.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

using namespace engine;

namespace {

// The fields that newer versions added, by table.
const QMap<QString, QStringList> &addedFields()
{
    // Keys are table sqlNames, except SCADENZE.DB, which oldCatalogue matches by file name. The
    // list sizes add up to 47 (5+2+5+2+3+1+1+1+4+15+5+2+1), the fieldsAdded that the first upgrade
    // must report.
    static const QMap<QString, QStringList> m = {
        {"dett00", {"NOPRINT", "COSTUNI", "COSTTOT", "NOCALC", "RAEE"}},
        {"Banca", {"CSP", "IBAN"}},
        {"SCADENZE.DB", {"CHIAVEACC", "NUMERO", "IMP_RIT", "IFRIT", "CHIAVEPAG"}},
        {"PAGRISC", {"NREG", "IMP_RIT"}},
        {"RIBAT", {"NREG", "DATAFLUSSO", "IMPFLUSSO"}},
        {"promo00", {"TIPOLIST"}},
        {"DOC00", {"COMMESSE"}},
        {"IVA", {"ACCORPA"}},
        {"CLI00", {"LISTINO", "EMAIL", "DOCEMAIL", "IBAN"}},
        {"doct00", {"SCAD5", "IMP5", "SCAD6", "IMP6", "LISTINO", "FATTURATO", "BOLLATO", "FIXPAG",
                    "AL_RIT", "FIX_RIT", "IMP_RIT", "TOTPRIRIT", "IBAN", "RAEE", "DOC_RO"}},
        {"docd00", {"NOPRINT", "COSTUNI", "COSTTOT", "NOCALC", "RAEE"}},
        {"Listino", {"CSP", "RAEE"}},
        {"mag00", {"RAEE"}},
    };
    return m;
}

// The catalogue as an older version delivered it: without the added fields.
const Catalogue &oldCatalogue()
{
    // Built once and shared by every test. Removed fields are matched without regard to case. An
    // index is kept only if none of its fields was removed, and a stripped table's rows list is
    // cleared.
    static const Catalogue c = [] {
        Catalogue old;
        for (const TableDef *t : schema::catalogue().tables()) {
            TableDef copy = *t;
            QStringList removed = addedFields().value(t->sqlName);
            if (t->fileName == "SCADENZE.DB")
                removed = addedFields().value("SCADENZE.DB");
            if (!removed.isEmpty()) {
                QList<int> keep;
                for (int i = 0; i < copy.fields.size(); ++i)
                    if (!removed.contains(copy.fields[i].name, Qt::CaseInsensitive))
                        keep << i;
                QList<FieldDef> fields;
                for (int i : keep)
                    fields << copy.fields[i];
                copy.fields = fields;
                QList<IndexDef> indexes;
                for (const IndexDef &ix : copy.indexes) {
                    bool ok = true;
                    for (const QString &f : ix.fields)
                        ok = ok && !removed.contains(f, Qt::CaseInsensitive);
                    if (ok)
                        indexes << ix;
                }
                copy.indexes = indexes;
                copy.rows.clear();
            }
            old.add(copy);
        }
        return old;
    }();
    return c;
}

TEST(TableUpgrade, OldDataFolderGainsEveryFieldKeepsRowsAndASecondRunChangesNothing)
{
    testsupport::TempDir dir;
    const QString data = dir.file("Doc"), tmp = dir.file("Tmp");
    {
        // The old Database lives in its own scope, so it is destroyed before the current catalogue
        // opens the same folder.
        Database::createDataFolder(oldCatalogue(), data);
        Database old(oldCatalogue());
        old.openDataFolder(data, tmp);
        old.exec("INSERT INTO mag00 (LISTINO, CODICE, PREZZO) VALUES ('AB', 'X1', 3.5), ('AB', 'X2', 4)");
        old.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC) VALUES (1, '2004', 'FA', '1')");
    }
    Database db(schema::catalogue());
    db.openDataFolder(data, tmp);
    platform::ScriptedUserInteraction ui;
    const core::UpgradeResult first = core::UpgradeTables(db, "3.1.0.4", nullptr, &ui);
    EXPECT_TRUE(first.complete);
    EXPECT_TRUE(first.dataFolderChecked);
    int expected = 0;
    for (const QStringList &l : addedFields())
        expected += int(l.size());
    EXPECT_EQ(first.fieldsAdded, expected);
    TableStore store = db.tables();
    for (auto it = addedFields().begin(); it != addedFields().end(); ++it)
        for (const QString &f : it.value())
            EXPECT_TRUE(store.hasField(it.key(), f)) << it.key().toStdString() << "." << f.toStdString();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM mag00").toInt(), 2); // rows kept, no warning
    EXPECT_EQ(db.scalar("SELECT PREZZO FROM mag00 WHERE CODICE='X1'").toDouble(), 3.5);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM doct00").toInt(), 1);
    // No message was shown, so keeping the two mag00 rows needed no warning.
    EXPECT_TRUE(ui.shown.isEmpty());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name='promo00_CODICE'").toInt(), 1);

    QFile marker(data + "/3_1_0_4.txt");
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll().trimmed(), "Versione tracciati 3_1_0_4");

    // With this version's marker present, nothing is added. A different version makes the upgrade
    // check the data folder again.
    const core::UpgradeResult second = core::UpgradeTables(db, "3.1.0.4", nullptr, &ui);
    EXPECT_EQ(second.fieldsAdded, 0);
    EXPECT_FALSE(second.dataFolderChecked); // only the working table was looked at
    const core::UpgradeResult nextVersion = core::UpgradeTables(db, "3.1.0.5", nullptr, &ui);
    EXPECT_EQ(nextVersion.fieldsAdded, 0);
    EXPECT_TRUE(nextVersion.dataFolderChecked);
}

TEST(TableUpgrade, FieldUpdateReportsProgressErrorsAndKeepsOtherCaseNames)
{
    testsupport::TempDir dir;
    Database::createDataFolder(oldCatalogue(), dir.file("Doc"));
    Database db(schema::catalogue());
    db.openDataFolder(dir.file("Doc"), {});
    core::TFieldUpdate update(db);
    // The item name raee differs in case from the field. AddFieldIfMissing with Raee then returns
    // false because the field already exists under another case.
    update.Items.append({"raee", core::TFieldType::ftFloat, 17, 4});
    QList<int> progress;
    update.OnProgress = [&progress](int p, const QString &) { progress << p; };
    EXPECT_TRUE(update.Execute("mag00.dbf"));
    // A single item gives a single progress report of 100.
    EXPECT_EQ(progress, QList<int>({100}));
    EXPECT_TRUE(db.tables().hasField("mag00", "RAEE"));
    EXPECT_FALSE(core::AddFieldIfMissing(db, "mag00.dbf", "Raee", core::TFieldType::ftFloat, 17, 4, nullptr));

    QList<core::TFieldUpdateError> errors;
    core::TFieldUpdate missing(db);
    missing.OnError = [&errors](core::TFieldUpdateError e) { errors << e; };
    db.tables().drop("Banca.DBF");
    missing.Items.append({"CSP", core::TFieldType::ftString, 25, 0});
    EXPECT_FALSE(missing.Execute("Banca.DBF"));
    core::TFieldUpdate bad(db);
    bad.OnError = [&errors](core::TFieldUpdateError e) { errors << e; };
    bad.Items.append({"X", core::TFieldType::ftCursor, 0, 0});
    EXPECT_FALSE(bad.Execute("mag00.dbf"));
    // Errors arrive in the order the updates ran: the dropped Banca table gives MissingTable, and
    // an item of type ftCursor gives UpdateFailed.
    EXPECT_EQ(errors, QList<core::TFieldUpdateError>({core::TFieldUpdateError::MissingTable,
                                                       core::TFieldUpdateError::UpdateFailed}));
}

TEST(TableUpgrade, MarkerIsNotWrittenWhenATableCouldNotBeUpgraded)
{
    testsupport::TempDir dir;
    Database::createDataFolder(oldCatalogue(), dir.file("Doc"));
    Database db(schema::catalogue());
    db.openDataFolder(dir.file("Doc"), {});
    // A damaged table: a view stands where the VAT codes were.
    db.tables().drop("IVA.dbf");
    db.exec("CREATE VIEW IVA AS SELECT 1 AS CODICEIVA");
    const core::UpgradeResult r = core::UpgradeTables(db, "9.9", nullptr, nullptr);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(QFile::exists(dir.file("Doc/9_9.txt")));
}

} // namespace
