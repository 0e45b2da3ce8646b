/*
 * Tests MemTable, a dataset whose rows live in a table of the database's MEM schema. The tests
 * cover run-time field and index definitions, edits and SQL queries reaching the rows, CSV saving
 * and loading with and without structure, loading from another dataset, calculated fields and
 * display formats. Each test builds its own DataFolder, defines fields and indexes, opens or loads
 * the table, and checks rows through Dataset navigation. The helpers define a document-lines
 * layout, append one line, collect a column in the current order, walk to the end and join CSV
 * rows with CRLF.
 */
#include "EngineFixture.h"

#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/SqlTranslator.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

// The working lines of a document, as the running total reads them.
void defineLines(MemTable &t)
{
    t.addFieldDef("RIGA", FieldType::Float);
    t.addFieldDef("CODART", FieldType::Char, 23);
    t.addFieldDef("DESCRIZION", FieldType::Char, 80);
    t.addFieldDef("QTA", FieldType::Float);
    t.addFieldDef("PREZZO2", FieldType::Float);
    t.addFieldDef("NOCALC", FieldType::Boolean);
}

void addLine(MemTable &t, double riga, const QString &code, double qta, double amount,
             const QVariant &nocalc)
{
    // Values go in field order, so the six values match defineLines, and the description is
    // derived from the code: "A" becomes "Articolo A".
    t.appendRecord({riga, code, QString("Articolo %1").arg(code), qta, amount, nocalc});
}

QStringList column(MemTable &t, const QString &name)
{
    QStringList out;
    // The loop rewinds first, so the list follows the active index or sort order, and it leaves
    // the cursor at eof.
    for (t.first(); !t.eof(); t.next())
        out << t.fieldByName(name).asString();
    return out;
}

// Moves from the current record to the end.
void walkToEnd(Dataset &d)
{
    // The calculated-field tests rely on this walk visiting every remaining record once, so their
    // call counts equal the row count.
    while (!d.eof())
        d.next();
}

QByteArray csvLines(std::initializer_list<const char *> parts)
{
    QByteArray out;
    for (const char *p : parts)
        out += QByteArray(p) + "\r\n";
    return out;
}

} // namespace

TEST(MemTable, FieldAndIndexDefinitionsMadeAtRunTime)
{
    DataFolder f;
    MemTable t(f.db);
    t.setName("Clip");
    MemFieldDef code;
    code.def = {"CODART", FieldType::Char, 10, 0, true};
    code.displayLabel = "Codice";
    code.editMask = ">aaaa";
    code.displayWidth = 12;
    code.readOnly = true;
    code.defaultExpression = "'A'";
    t.addFieldDef(code);
    MemFieldDef qta;
    qta.def = {"QTA", FieldType::Float, 0, 2};
    qta.visible = false;
    t.addFieldDef(qta);
    // Field names clash regardless of case and type, so "codart" is refused next to "CODART".
    EXPECT_THROW(t.addFieldDef("codart", FieldType::Integer), EngineError);
    // The positional flags make this index case-insensitive and the next one descending, as the
    // order checks below confirm.
    t.addIndexDef({"CODICE", {"CODART"}, {}, false, true, false});
    t.addIndexDef({"QTA", {"QTA"}, {}, false, false, true});
    t.open();
    EXPECT_TRUE(t.sqlName().startsWith("mem_Clip_"));

    // The definition's display properties are the open fields'.
    Field &c = t.fieldByName("CODART");
    EXPECT_EQ(c.displayLabel(), "Codice");
    EXPECT_EQ(c.editMask(), ">aaaa");
    EXPECT_EQ(c.displayWidth(), 12);
    EXPECT_TRUE(c.isReadOnly());
    EXPECT_TRUE(c.isRequired());
    EXPECT_EQ(c.defaultExpression(), "'A'");
    EXPECT_FALSE(t.fieldByName("QTA").isVisible());
    EXPECT_THROW(t.addFieldDef("ALTRO", FieldType::Char, 5), EngineError); // not while open

    // A read-only field takes values from loads, not from edits.
    t.loadFromCsv(csvLines({R"("Codice","QTA",)", R"("b","1.005",)", R"("C","3",)", R"("a","2",)"}), false);
    EXPECT_EQ(column(t, "CODART"), QStringList({"b", "C", "a"})); // stored order
    EXPECT_EQ(t.fieldByName("QTA").asFloat(), 2.0);
    t.first();
    // The value 1.005 in a field with 2 decimals reads back as 1.01.
    EXPECT_EQ(t.fieldByName("QTA").asFloat(), 1.01); // rounded to the field's decimals
    t.setIndexName("CODICE");
    EXPECT_EQ(column(t, "CODART"), QStringList({"a", "b", "C"})); // case-insensitive
    t.setIndexName("QTA");
    EXPECT_EQ(column(t, "QTA"), QStringList({"3", "2", "1.01"})); // descending
    // With no options, sortOn is case-sensitive and ascending, so uppercase "C" comes before "a"
    // and "b".
    t.sortOn("CODART");
    EXPECT_EQ(column(t, "CODART"), QStringList({"C", "a", "b"}));
    t.sortOn("CODART", MemTable::SortCaseInsensitive | MemTable::SortDescending);
    EXPECT_EQ(column(t, "CODART"), QStringList({"C", "b", "a"}));
    // findKey searches the current case-insensitive sort, so "B" lands on the stored "b".
    EXPECT_TRUE(t.findKey({"B"}));
    EXPECT_EQ(t.fieldByName("CODART").asString(), "b");

    // An index added to the open table can be selected at once; a unique one
    // refuses a second equal key.
    t.addIndexDef({"UNICO", {"QTA"}, {}, true});
    t.setIndexName("UNICO");
    EXPECT_EQ(column(t, "QTA"), QStringList({"1.01", "2", "3"}));
    // The field is made writable so the append below fails only on the unique key.
    t.fieldByName("CODART").setReadOnly(false);
    // The partial value list fills the leading fields. QTA 2.0 repeats an existing key, so the
    // insert is cancelled: the state stays Browse and there are still three rows.
    EXPECT_THROW(t.appendRecord({"d", 2.0}), EngineError);
    EXPECT_EQ(t.state(), Dataset::State::Browse);
    EXPECT_EQ(t.recordCount(), 3);

    // Closing empties a memory table; the definitions stay.
    t.close();
    // Reopening rebuilds each field from its definition, which undoes the earlier
    // setReadOnly(false).
    t.open();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.fieldCount(), 2);
    EXPECT_TRUE(t.fieldByName("CODART").isReadOnly()); // the definition's again
    t.fieldByName("CODART").setReadOnly(false);
    t.appendRecord({"x", 1.0});
    t.emptyTable();
    EXPECT_TRUE(t.isEmpty());

    // Making the table again closes it and gives it a new table in MEM.
    t.appendRecord({"y", 1.0});
    const QString old = t.sqlName();
    // The old SQL table is dropped, not kept beside the new one, because MEM then lists only one
    // table.
    t.createTable();
    EXPECT_FALSE(t.isActive());
    EXPECT_NE(t.sqlName(), old);
    // The name lookup ignores case, so "clip" finds the table named "Clip".
    EXPECT_EQ(f.db.memoryTableSqlName("clip"), t.sqlName());
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM MEM.sqlite_master WHERE type='table'").toInt(), 1);
    t.open();
    EXPECT_TRUE(t.isEmpty());
}

TEST(MemTable, EditsThroughTheDatasetAndSqlSeesTheRows)
{
    DataFolder f;
    MemTable doc(f.db);
    doc.setName("Documento");
    defineLines(doc);
    doc.addIndexDef({"RIGA", {"RIGA"}});
    // The index is chosen before open, so the rows below come out in RIGA order whatever their
    // insertion order.
    doc.setIndexName("RIGA");
    doc.open();
    // NOCALC is NULL here, false and true on the next two lines. The total query treats NULL like
    // false.
    addLine(doc, 300, "C", 1, 30.5, QVariant());
    addLine(doc, 100, "A", 2, 10.25, false);
    addLine(doc, 200, "B", 1, 99, true);
    EXPECT_EQ(column(doc, "CODART"), QStringList({"A", "B", "C"}));
    doc.first();
    // The first line in RIGA order is 100 ("A"), whose amount changes from 10.25 to 12.25.
    doc.edit();
    doc.fieldByName("PREZZO2").setValue(12.25);
    doc.post();

    // The running total: the lines whose NOCALC is false or empty.
    Query total(f.db);
    total.setSql(QStringList{"select sum(prezzo2) from documento",
                             "where nocalc=false or nocalc is null"}
                     .join('\n'));
    total.open();
    EXPECT_DOUBLE_EQ(total.field(0).asFloat(), 42.75);
    total.close();
    // The translator recognises the ":MEM:" prefix and reports which memory tables the statement
    // uses.
    EXPECT_EQ(f.db.translator().translate("SELECT * FROM :MEM:Documento").memoryTables,
              QStringList({"Documento"}));
    Query rows(f.db);
    rows.setSql("SELECT D.CODART FROM \":MEM:Documento\" D WHERE D.RIGA >= 200 ORDER BY D.RIGA");
    rows.open();
    EXPECT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.field(0).asString(), "B");
    rows.close();

    // Deleting goes through the dataset too.
    doc.first();
    doc.remove();
    total.open();
    EXPECT_DOUBLE_EQ(total.field(0).asFloat(), 30.5);
    total.close();

    // The name resolves to the newest table of that name still alive, and
    // follows a rename.
    {
        MemTable other(f.db);
        other.setName("documento");
        defineLines(other);
        // A second live table with the same name is the newer one, so the total reads its single
        // amount of 1000.
        other.open();
        addLine(other, 1, "Z", 1, 1000, false);
        total.open();
        EXPECT_DOUBLE_EQ(total.field(0).asFloat(), 1000);
        total.close();
        // Once renamed, the name falls back to doc's table and the total returns to 30.5.
        other.setName("Altro");
        total.open();
        EXPECT_DOUBLE_EQ(total.field(0).asFloat(), 30.5);
        total.close();
        // The name is restored before destruction, so the check after the block shows that
        // destroying the newer table hands the name back to doc.
        other.setName("documento");
    }
    total.open();
    EXPECT_DOUBLE_EQ(total.field(0).asFloat(), 30.5);
    total.close();
    const QString stored = doc.sqlName();
    {
        MemTable gone(f.db);
        gone.setName("Temporanea");
        gone.addFieldDef("X", FieldType::Integer);
        gone.open();
        // The lookup by name ignores case here too.
        EXPECT_EQ(f.db.memoryTableSqlName("TEMPORANEA"), gone.sqlName());
    }
    // Destroying a MemTable removes both its name and its SQL table, so MEM again holds only doc's
    // table.
    EXPECT_TRUE(f.db.memoryTableSqlName("Temporanea").isEmpty());
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM MEM.sqlite_master WHERE type='table'").toInt(), 1);
    // doc keeps the same SQL table throughout the renames of the other table.
    EXPECT_EQ(f.db.memoryTableSqlName("DOCUMENTO"), stored);
}

// What a table writes it reads back, value for value, NULL and empty text apart.
TEST(MemTable, CsvStreamRoundTripKeepsEveryValue)
{
    DataFolder f;
    MemTable src(f.db);
    src.setName("QT");
    src.addFieldDef("TESTO", FieldType::Char, 10);
    src.addFieldDef("MEMO", FieldType::Memo);
    // The stream carries a BCD field's decimals, not its digits: 32 is what it reads.
    src.addFieldDef("NUM", FieldType::Numeric, 32, 2);
    src.addFieldDef("I", FieldType::Integer);
    src.addFieldDef("B", FieldType::Boolean);
    src.addFieldDef("D", FieldType::Date);
    src.addFieldDef("TS", FieldType::Timestamp);
    src.addFieldDef("BL", FieldType::Blob);
    src.addIndexDef({"TESTO", {"TESTO"}, {}, false, true});
    src.setIndexName("TESTO");
    // The bytes run from 255 down to 0, so zero, CR, LF, quote and comma bytes must all survive
    // the round trip.
    QByteArray blob;
    for (int i = 0; i < 256; ++i)
        blob += char(255 - i);
    // Loaded from a stream, an empty text stays empty (an edit would store it as NULL).
    const QByteArray stream = csvLines({
        R"("TESTO","MEMO","NUM","I","B","D","TS","BL",)",
        R"("b","riga%cnuova%nriga 100%%","12.34","-7","True","29/02/2024","01/02/2003 04:05:06",,)",
        R"("",,,,,,,"",)",
        R"("a",,"0.1","0","False","1/2/2003","3/4/2005",,)",
    });
    // The MEMO text uses %c, %n and %% escapes, which read back as CR, LF and a literal percent.
    // Dates are read day first, so 01/02/2003 is 1 February.
    src.loadFromCsv(stream, false);
    ASSERT_EQ(src.recordCount(), 3);
    // The case-insensitive TESTO index is active, so the empty text comes first and "b" last.
    src.first();
    EXPECT_EQ(src.fieldByName("TESTO").asString(), "");
    EXPECT_FALSE(src.fieldByName("TESTO").isNull());
    EXPECT_TRUE(src.fieldByName("MEMO").isNull());
    src.last();
    EXPECT_EQ(src.fieldByName("MEMO").asString(), "riga\rnuova\nriga 100%");
    EXPECT_EQ(src.fieldByName("D").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(src.fieldByName("TS").asDateTime(), QDateTime(QDate(2003, 2, 1), QTime(4, 5, 6)));
    src.edit();
    src.fieldByName("BL").setValue(blob);
    src.post();

    // The saved stream carries the structure: the copy, with no definitions of its own, gets
    // identical field and index definitions from it.
    const QByteArray saved = src.saveToCsv();
    MemTable copy(f.db);
    copy.loadFromCsv(saved, true);
    // The index definitions arrive, but none is selected, so the copy selects TESTO before the
    // row-by-row comparison.
    EXPECT_EQ(copy.indexName(), QString());
    ASSERT_EQ(copy.fieldDefs().size(), src.fieldDefs().size());
    for (int i = 0; i < src.fieldDefs().size(); ++i)
        EXPECT_TRUE(copy.fieldDefs()[i] == src.fieldDefs()[i]) << i;
    ASSERT_EQ(copy.indexDefs().size(), 1);
    EXPECT_TRUE(copy.indexDefs()[0].caseInsensitive);
    copy.setIndexName("TESTO");
    ASSERT_EQ(copy.recordCount(), 3);
    for (src.first(), copy.first(); !src.eof(); src.next(), copy.next())
        for (int c = 0; c < src.fieldCount(); ++c) {
            EXPECT_EQ(copy.field(c).isNull(), src.field(c).isNull()) << c;
            EXPECT_EQ(copy.field(c).value(), src.field(c).value()) << c;
        }
    // Saving the copy yields the same bytes, so a load followed by a save is stable.
    EXPECT_EQ(copy.saveToCsv(), saved);
}

TEST(MemTable, MalformedStreamLeavesTheTableAsItWas)
{
    DataFolder f;
    MemTable t(f.db);
    t.setName("QD");
    defineLines(t);
    t.open();
    addLine(t, 100, "A", 1, 10, false);
    addLine(t, 200, "B", 2, 20, true);
    t.next();
    const QByteArray before = t.saveToCsv();
    const QString table = t.sqlName();

    // Each stream fails in its own way: a structure entry whose type is refused, an unclosed quote
    // at the end, a row with too few values, or text in the numeric RIGA field. Most are tried
    // both with and without structure.
    const std::pair<QByteArray, bool> bad[] = {
        {csvLines({R"("@@TABLEDEF START@@")", R"("X=Cursor,0")", R"("@@TABLEDEF END@@")", R"("X",)"}), true},
        {csvLines({R"("CODART","RIGA",)", R"("Z","1",)", R"("Y","2)"}), false},
        {csvLines({R"("CODART","RIGA",)", R"("Z","1",)", R"("Y","2)"}), true},
        {csvLines({R"("CODART","RIGA",)", R"("Z","1",)", R"("Y")"}), false},
        {csvLines({R"("CODART","RIGA",)", R"("Z","1",)", R"("Y")"}), true},
        {csvLines({R"("CODART","RIGA",)", R"("Z","uno",)"}), false},
    };
    // After each failure, a fresh save must match the one taken before. This shows the SQL table,
    // fields, cursor (on "B") and rows are all unchanged.
    for (const auto &[stream, structure] : bad) {
        {
            EXPECT_THROW(t.loadFromCsv(stream, structure), EngineError);
            EXPECT_TRUE(t.isActive());
            EXPECT_EQ(t.sqlName(), table);
            EXPECT_EQ(t.fieldCount(), 6);
            EXPECT_EQ(t.fieldByName("CODART").asString(), "B");
            EXPECT_EQ(t.saveToCsv(), before);
        }
    }
    // A stream that breaks the table's unique index fails in the database and
    // is rolled back as a whole.
    t.close();
    t.addIndexDef({"RIGA", {"RIGA"}, {}, true});
    t.open();
    addLine(t, 1, "K", 1, 1, false);
    // Both rows carry RIGA 5. The second breaks the unique index in the database, the whole load
    // is undone, and "K" is still there.
    EXPECT_THROW(t.loadFromCsv(csvLines({R"("RIGA",)", R"("5",)", R"("5",)"}), false), EngineError);
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("CODART").asString(), "K");
}

TEST(MemTable, LoadsComputeCalculatedFieldsOnceAfterwards)
{
    DataFolder f;
    MemTable t(f.db);
    t.setName("QSottoScorta");
    t.addFieldDef("CODICE", FieldType::Char, 20);
    t.addFieldDef("SCORTA", FieldType::Float);
    t.addFieldDef("QUANT", FieldType::Float);
    // ORDINARE is computed by onCalcFields and is never read from the stream.
    t.addCalculatedField("ORDINARE", FieldType::Float);
    int calls = 0;
    t.onCalcFields = [&calls](Dataset &d) {
        ++calls;
        d.fieldByName("ORDINARE").setValue(
            std::max(1.0, d.fieldByName("SCORTA").asFloat() - d.fieldByName("QUANT").asFloat()));
    };
    // The header lists QUANT before SCORTA, unlike the field order, so columns are matched by
    // name.
    QByteArray stream = "\"CODICE\",\"QUANT\",\"SCORTA\",\r\n";
    for (int i = 0; i < 50; ++i)
        stream += QString("\"A%1\",\"%2\",\"10\",\r\n").arg(i).arg(i).toUtf8();
    t.loadFromCsv(stream, false);
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.fieldByName("ORDINARE").asFloat(), 10.0);
    // Nothing was computed while the rows loaded: walking them computes each once.
    walkToEnd(t);
    // Fifty rows give fifty calls, so the load itself made none.
    EXPECT_EQ(calls, 50);
    ASSERT_TRUE(t.locate("CODICE", {"A40"}));
    EXPECT_EQ(t.fieldByName("ORDINARE").asFloat(), 1.0);

    // Reloading an open table replaces its rows and starts again from the first.
    calls = 0;
    // QUANT is absent and stays NULL, and the result shows it counts as 0: max(1, 7 - 0) = 7.
    t.loadFromCsv(csvLines({R"("CODICE","SCORTA",)", R"("Z","7",)"}), false);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("ORDINARE").asFloat(), 7.0);
    EXPECT_TRUE(t.fieldByName("QUANT").isNull());

    // With the structure the data fields are the stream's; the calculated field stays.
    calls = 0;
    // The stream's structure replaces the data fields, so CODICE is dropped and both fields become
    // Integer. The rows give 5 - 1 = 4 and max(1, 5 - 9) = 1.
    t.loadFromCsv(csvLines({R"("@@TABLEDEF START@@")", R"("SCORTA=Integer,0")", R"("QUANT=Integer,0")",
                         R"("@@TABLEDEF END@@")", R"("SCORTA","QUANT",)", R"("5","1",)", R"("5","9",)"}),
                  true);
    EXPECT_EQ(t.fieldDefs().size(), 2);
    EXPECT_EQ(t.fieldByName("SCORTA").type(), FieldType::Integer);
    EXPECT_EQ(t.fieldByName("ORDINARE").asFloat(), 4.0);
    walkToEnd(t);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(t.findField("CODICE"), nullptr);
}

TEST(MemTable, LoadsFromADatasetWithOrWithoutItsStructure)
{
    DataFolder f;
    // Of the three documents, only numbers 1 and 3 are of type FA, so the query returns two rows.
    f.db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, DATA, TOTALE, DOC_RO) VALUES "
              "(1, '2005', 'FA', '2005-03-01', 100.5, 1), (2, '2005', 'DT', NULL, 7, 0), "
              "(3, '2006', 'FA', '2006-01-31', 12, NULL)");
    Query q(f.db);
    q.setSql("SELECT NUMERO, DATA, TOTALE, TIPODOC FROM doct00 WHERE TIPODOC = \"FA\" ORDER BY NUMERO");
    q.open();

    // With the structure: the query's fields and rows.
    MemTable qt(f.db);
    qt.setName("QT");
    qt.addCalculatedField("UNO", FieldType::Integer);
    int calls = 0;
    qt.onCalcFields = [&calls](Dataset &) { ++calls; };
    // With the structure, the table takes the query's four fields. The calculated UNO stays and is
    // computed once for each of the two rows.
    qt.loadFromDataset(q, true);
    walkToEnd(qt);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(qt.fieldDefs().size(), 4);
    EXPECT_EQ(qt.fieldByName("DATA").type(), FieldType::Date);
    EXPECT_EQ(qt.fieldByName("TIPODOC").size(), 2);
    EXPECT_EQ(qt.recordCount(), 2);
    qt.last();
    EXPECT_EQ(qt.fieldByName("DATA").asDate(), QDate(2006, 1, 31));
    // Loading walks the source but puts it back on its first record afterwards.
    EXPECT_EQ(q.recNo(), 1); // the source is back where it was

    // Without: the table's fields take the source's of the same name.
    MemTable picked(f.db);
    picked.addFieldDef("TOTALE", FieldType::Integer);
    picked.addFieldDef("NUMERO", FieldType::Float);
    picked.addFieldDef("NOTE", FieldType::Char, 10);
    // Without the structure, the table keeps its own definitions and each value converts to the
    // field's type. TOTALE 100.5 becomes 101 in an Integer field, and NOTE, absent from the query,
    // stays NULL.
    picked.loadFromDataset(q, false);
    EXPECT_EQ(picked.recordCount(), 2);
    EXPECT_EQ(picked.fieldByName("TOTALE").asInteger(), 101);
    EXPECT_EQ(picked.fieldByName("NUMERO").asInteger(), 1);
    EXPECT_TRUE(picked.fieldByName("NOTE").isNull());

    // A value the field cannot hold stops the load before anything changes.
    MemTable narrow(f.db);
    narrow.addFieldDef("TIPODOC", FieldType::SmallInt);
    narrow.open();
    narrow.appendRecord({5});
    // The source's TIPODOC "FA" cannot be held as SmallInt, so the load throws before the existing
    // row 5 is replaced.
    EXPECT_THROW(narrow.loadFromDataset(q, false), EngineError);
    EXPECT_EQ(narrow.recordCount(), 1);
    EXPECT_EQ(narrow.fieldByName("TIPODOC").asInteger(), 5);
}

// Amounts as a person reads them: the display format's fixed decimals, and
// further ones ("#") only when the value has them.
TEST(MemTable, DisplayFormatsShowFixedAndOptionalDecimals)
{
    DataFolder f;
    MemTable t(f.db);
    t.setName("Importi");
    t.addFieldDef("V", FieldType::Float);
    t.open();
    // The expected text uses a comma for decimals and a dot for thousands. Optional "#" places
    // appear only when the value has those digits: 2.125 shows as 2,125, while 0 shows as 0,00.
    const struct {
        double value;
        const char *format;
        const char *shown;
    } cases[] = {
        {291.9, "#,##0.00", "291,90"},        {1234.5, "#,##0.00", "1.234,50"},
        {4.9, "#,##0.00##", "4,90"},          {0.1234, "#,##0.00##", "0,1234"},
        {247.61, "#,##0.00##", "247,61"},     {2.125, "#,##0.00##", "2,125"},
        {0, "#,##0.00##", "0,00"},            {12.5, "0.##", "12,5"},
        {12, "0.##", "12"},                   {1234567.891, "#,##0.00", "1.234.567,89"},
    };
    for (const auto &c : cases) {
        // The row is appended and the cursor moved onto it, so the format applies to that case's
        // value.
        t.appendRecord({c.value});
        t.last();
        t.fieldByName("V").setDisplayFormat(QString::fromLatin1(c.format));
        EXPECT_EQ(t.fieldByName("V").displayText(), QString::fromUtf8(c.shown)) << c.value << " " << c.format;
    }
}
