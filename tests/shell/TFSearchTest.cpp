/*
 * Exercises the search box over an in-memory table whose index sorts by type and then code. The
 * fixture creates and opens a data folder, builds the table on that database and fills it with
 * four records. Each test opens a box on that table, sets its options before showing it, feeds it
 * a start key and typed keys, and reads back the text. Fixed key fields hold the leading index
 * fields at given values. Completion starts at the third character, and Backspace removes the
 * proposed tail.
 */
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "schema/Schema.h"
#include "shell/TFSearch.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Codes kept under a type: the search finds a code within one type only.
struct TypedCodes {
    testsupport::TempDir dir;
    engine::Database db{schema::catalogue()};
    std::unique_ptr<engine::MemTable> table;

    TypedCodes()
    {
        engine::Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
        QDir().mkpath(dir.file("Tmp"));
        db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
        table = std::make_unique<engine::MemTable>(db);
        table->setObjectName("Codici");
        table->addFieldDef("TIPO", engine::FieldType::Char, 1);
        table->addFieldDef("CODICE", engine::FieldType::Char, 10);
        // With TIPO first and CODICE second, the records sort as A0001, A0100, B0002, B0150, so a
        // fixed TIPO confines every lookup to one contiguous run.
        table->addIndexDef({"TIPOCODICE", {"TIPO", "CODICE"}});
        table->setIndexName("TIPOCODICE");
        table->open();
        for (auto [tipo, codice] : {std::pair{"A", "0001"}, {"A", "0100"}, {"B", "0002"}, {"B", "0150"}})
            table->appendRecord({tipo, codice});
    }
};

} // namespace

TEST(TFSearch, FixedKeyFieldsKeepTheSearchInsideTheirValues)
{
    TypedCodes f;
    // A box opened by the key `first`, then `rest` typed: what it shows.
    auto search = [&f](const QString &first, const QString &rest) {
        shell::TFSearch box(*f.table, "TIPOCODICE", "CODICE", {}, {});
        box.FixedKeyFields = {"TIPO"};
        box.FixedKeyValues = {"B"};
        box.show();
        box.setStartText(first);
        QTest::keyClicks(box.EditSearch, rest);
        return box.text();
    };
    // The start key "0" plus "00" gives "000", and the first type-B code at or after it is 0002;
    // type A's 0001 is never offered.
    EXPECT_EQ(search("0", "00"), "0002") << "the first code of type B";
    EXPECT_EQ(search("0", "15"), "0150");
    // "090" would be followed by B0150, which does not start with "090", so nothing is proposed.
    EXPECT_EQ(search("0", "90"), "090") << "no code of type B there: the text stays as typed";
}

TEST(TFSearch, IsCaptionedRicercaAndCompletesFromTheThirdCharacter)
{
    TypedCodes f;
    shell::TFSearch box(*f.table, "TIPOCODICE", "CODICE", {}, {});
    box.FixedKeyFields = {"TIPO"};
    box.FixedKeyValues = {"A"};
    box.show();
    EXPECT_EQ(box.windowTitle(), "Ricerca ...");
    box.setStartText("0");
    EXPECT_EQ(box.text(), "0") << "the key that opened the box, not completed";
    QTest::keyClick(box.EditSearch, Qt::Key_1);
    EXPECT_EQ(box.text(), "01") << "two characters: no search yet";
    QTest::keyClick(box.EditSearch, Qt::Key_0);
    // "010" finds A0100, and the added tail is left selected so that the next key typed replaces
    // it.
    EXPECT_EQ(box.text(), "0100") << "the third character completes";
    EXPECT_EQ(box.EditSearch->selectedText(), "0");
    // Backspace takes the proposal away and does not bring it back.
    QTest::keyClick(box.EditSearch, Qt::Key_Backspace);
    // The first Backspace deletes only the selected tail, and no new proposal is made for "010".
    EXPECT_EQ(box.text(), "010");
    QTest::keyClick(box.EditSearch, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "01");
    // A printable key completes again.
    QTest::keyClick(box.EditSearch, Qt::Key_0);
    EXPECT_EQ(box.text(), "0100");
}

TEST(TFSearch, TheBoxCanUpperCaseWhatIsTyped)
{
    TypedCodes f;
    shell::TFSearch box(*f.table, "TIPOCODICE", "TIPO", {}, {});
    box.UpperCaseInput = true;
    box.show();
    QTest::keyClicks(box.EditSearch, "b");
    // TIPO holds one character, so only the first one is compared to see that lower case "b" was
    // raised.
    EXPECT_EQ(box.text().left(1), "B");
}
