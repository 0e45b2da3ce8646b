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
    shell::TFSearch box(*f.table, "TIPOCODICE", "CODICE", {}, {});
    box.FixedKeyFields = {"TIPO"};
    box.FixedKeyValues = {"B"};
    box.show();
    box.setStartText("0");
    EXPECT_EQ(box.text(), "0002") << "the first code of type B";
    box.EditSearch->clear();
    box.setStartText("01");
    EXPECT_EQ(box.text(), "0150");
    box.EditSearch->clear();
    box.setStartText("09");
    EXPECT_EQ(box.text(), "09") << "no code of type B there: the text stays as typed";
}

TEST(TFSearch, TheBoxCanUpperCaseWhatIsTyped)
{
    TypedCodes f;
    shell::TFSearch box(*f.table, "TIPOCODICE", "TIPO", {}, {});
    box.UpperCaseInput = true;
    box.show();
    QTest::keyClicks(box.EditSearch, "b");
    EXPECT_EQ(box.text().left(1), "B");
}
