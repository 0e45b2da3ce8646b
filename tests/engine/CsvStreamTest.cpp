/*
 * Tests CsvStream's text format, which holds a version line, an optional block of field and index
 * definitions, a header row and the data rows. Every value is quoted or left empty, and every row
 * ends with a comma before CR LF. Round trips check that definitions and values come back as they
 * were written. Reading is also checked for mapping headers without structure, line-break runs,
 * text encoding, type-name conversion, the six-bit blob encoding and the messages raised for
 * malformed input. The helpers build bare field definitions, CR LF-terminated lines and the
 * message of a failed read.
 */
#include "engine/CsvStream.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

using namespace engine;

namespace {

// Only the definition is set; label, width, mask and flags keep MemFieldDef's defaults, which the
// writer prints as the name repeated as label and a width of 0.
MemFieldDef field(const QString &name, FieldType type, int size = 0, int decimals = 0)
{
    MemFieldDef f;
    f.def = {name, type, size, decimals};
    return f;
}

// Every part, the last one included, gets its CR LF, as the writer ends each line.
QByteArray lines(std::initializer_list<const char *> parts)
{
    QByteArray out;
    for (const char *p : parts)
        out += QByteArray(p) + "\r\n";
    return out;
}

// The message of the EngineError that reading raises, or "" when it reads.
QString readError(const QByteArray &bytes, bool withStructure = true,
                  const QList<MemFieldDef> &fields = {})
{
    // Only EngineError is caught, so any other exception still fails the test.
    try {
        CsvStream::read(bytes, withStructure, fields);
    } catch (const EngineError &e) {
        return e.message();
    }
    return {};
}

} // namespace

// The layout written byte by byte: version line, definitions with the class
// library's type names and kinds, index definitions, the header and the rows
// with the record delimiter before each CR LF.
TEST(CsvStream, WritesTheLayoutByteForByte)
{
    // CODICE sets the display label, the width and REQ. PREZZO adds a mask and RO, and NOTE adds
    // INV and a default expression, so each flag of the definition line is written once.
    MemFieldDef codice = field("CODICE", FieldType::Char, 10);
    codice.displayLabel = "Codice";
    codice.displayWidth = 12;
    codice.def.required = true;
    MemFieldDef prezzo = field("PREZZO", FieldType::Float);
    prezzo.editMask = "#0.00";
    prezzo.readOnly = true;
    MemFieldDef note = field("NOTE", FieldType::Memo);
    note.visible = false;
    note.defaultExpression = "'x'";
    const QList<MemFieldDef> fields = {codice,
                                       prezzo,
                                       note,
                                       field("DATA", FieldType::Date),
                                       field("FIX", FieldType::Boolean),
                                       field("NPEZZI", FieldType::SmallInt),
                                       field("SCONTO", FieldType::Numeric, 32, 2),
                                       field("FOTO", FieldType::Blob)};
    IndexDef byCode;
    byCode.name = "CODICE";
    byCode.fields = {"CODICE", "DATA"};
    byCode.unique = true;
    byCode.caseInsensitive = true;
    IndexDef byPrice;
    byPrice.name = "PREZZO";
    byPrice.fields = {"PREZZO"};
    byPrice.descending = true;

    // Row 0 holds a doubled quote, CR LF and a percent sign in text, a date and a blob. Row 1 sets
    // an empty text against NULLs, which are written as nothing between commas, while the empty
    // text is written as "".
    const std::vector<std::vector<QVariant>> rows = {
        {"A\"1", 12.5, QString("riga 1\r\nriga 2: 100%"), QDate(2005, 12, 31), true, 3, 1.25,
         QByteArray("\x00\xFF\x10", 3)},
        {QString(""), QVariant(), QVariant(), QVariant(), false, QVariant(), -0.5, QByteArray("\x02", 1)},
    };
    // A definition line reads name=type,size,label,mask,width,flags,Data,default. Numeric is
    // written as BCD with its decimals (2) in the size slot, text escapes CR, LF and % as %c, %n
    // and %%, and the header shows the label Codice instead of the name.
    const QByteArray expected = lines({
        R"("@@FILE VERSION@@","251")",
        R"("@@TABLEDEF START@@")",
        R"("CODICE=String,10,""Codice"","""",12,REQ,Data,""""")",
        R"("PREZZO=Float,0,""PREZZO"",""#0.00"",0,RO,Data,""""")",
        R"("NOTE=Memo,0,""NOTE"","""",0,INV,Data,""'x'""")",
        R"("DATA=Date,0,""DATA"","""",0,Data,""""")",
        R"("FIX=Boolean,0,""FIX"","""",0,Data,""""")",
        R"("NPEZZI=SmallInt,0,""NPEZZI"","""",0,Data,""""")",
        R"("SCONTO=BCD,2,""SCONTO"","""",0,Data,""""")",
        R"("FOTO=Blob,0,""FOTO"","""",0,Data,""""")",
        R"("@@INDEXDEF START@@")",
        R"("CODICE=""CODICE;DATA"",""CODICE"",CASE,UNIQ")",
        R"("PREZZO=""PREZZO"",""PREZZO"",DESC")",
        R"("@@INDEXDEF END@@")",
        R"("@@TABLEDEF END@@")",
        R"("Codice","PREZZO","NOTE","DATA","FIX","NPEZZI","SCONTO","FOTO",)",
        R"("A""1","12.5","riga 1%c%nriga 2: 100%%","31/12/2005","True","3","1.25"," \/$",)",
        R"("",,,,"False",,"-0.5",""" ",)",
    });
    const QByteArray written = CsvStream::write(fields, {byCode, byPrice}, rows);
    EXPECT_EQ(written, expected);

    // And it reads back as it was.
    const CsvData data = CsvStream::read(expected, true);
    ASSERT_EQ(data.fields.size(), fields.size());
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_TRUE(data.fields[i] == fields[i]) << fields[i].def.name.toStdString();
    EXPECT_EQ(data.fields[6].def.decimals, 2);
    ASSERT_EQ(data.indexes.size(), 2);
    EXPECT_EQ(data.indexes[0].fields, QStringList({"CODICE", "DATA"}));
    EXPECT_TRUE(data.indexes[0].unique && data.indexes[0].caseInsensitive && !data.indexes[0].descending);
    EXPECT_TRUE(data.indexes[1].descending && !data.indexes[1].unique);
    ASSERT_EQ(data.rowCount, 2);
    // Values are compared through their written form, so only what would be written again has to
    // match.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant want = rows[size_t(r)][size_t(c)];
            const QVariant got = data.value(r, c);
            EXPECT_EQ(got.isValid(), want.isValid()) << r << "," << c;
            if (want.isValid()) {
                EXPECT_EQ(CsvStream::formatValue(fields[c].def, got),
                          CsvStream::formatValue(fields[c].def, want))
                    << r << "," << c;
            }
        }
    // The blob bytes, including 0x00 and 0xFF, are also checked directly.
    EXPECT_EQ(data.value(0, 7).toByteArray(), QByteArray("\x00\xFF\x10", 3));
    EXPECT_EQ(data.value(1, 7).toByteArray(), QByteArray("\x02", 1));
}

// Every type survives writing and reading, value for value.
TEST(CsvStream, ReadsWhatItWritesFieldForField)
{
    // All 256 byte values pass through the blob column.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    const QList<MemFieldDef> fields = {
        field("TESTO", FieldType::Char, 20),     field("MEMO", FieldType::Memo),
        field("NUM", FieldType::Numeric, 32, 3), field("FL", FieldType::Float),
        field("FL2", FieldType::Float, 0, 2),    field("SI", FieldType::SmallInt),
        field("I", FieldType::Integer),          field("AI", FieldType::AutoInc),
        field("B", FieldType::Boolean),          field("D", FieldType::Date),
        field("T", FieldType::Time),             field("TS", FieldType::Timestamp),
        field("BL", FieldType::Blob),
    };
    // The rows test edge values: the SmallInt and Integer limits and 0.1+0.2, which is not exactly
    // 0.3. They also include 1e300, 1e-7, leap days, the year 9999, a NUL and lone CR and LF in
    // memo text, and a blob of 1000 quote characters.
    const std::vector<std::vector<QVariant>> rows = {
        {"àèìòù €", QString(QString("a\r\nb\nc\rd%e%%f") + QChar(u'\0') + "g"), 1234.567, 0.1 + 0.2, 2.35,
         qint64(-32768), qint64(2147483647), qint64(1), true, QDate(1999, 1, 2), QTime(23, 59, 58),
         QDateTime(QDate(2024, 2, 29), QTime(7, 5, 0)), allBytes},
        {QString(""), QString(""), -0.001, 1e-7, -3.0, qint64(32767), qint64(-2147483647 - 1),
         qint64(0), false, QDate(2000, 2, 29), QTime(0, 0), QDateTime(QDate(1900, 1, 1), QTime(0, 0)),
         QByteArray("")},
        {QVariant(), QVariant(), QVariant(), 1e300, QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
        {"x", "\"quoted\", with commas", 1e13, -123456789.125, 0.0, qint64(0), qint64(0), qint64(0),
         true, QDate(9999, 12, 31), QTime(12, 0, 1), QDateTime(QDate(2005, 6, 7), QTime(8, 9, 10)),
         QByteArray(1000, '"')},
    };
    const CsvData data = CsvStream::read(CsvStream::write(fields, {}, rows), true);
    ASSERT_EQ(data.fields.size(), fields.size());
    ASSERT_EQ(data.rowCount, int(rows.size()));
    for (int i = 0; i < fields.size(); ++i)
        EXPECT_TRUE(data.fields[i] == fields[i]) << fields[i].def.name.toStdString();
    for (int r = 0; r < data.rowCount; ++r)
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant &want = rows[size_t(r)][size_t(c)];
            const QVariant &got = data.value(r, c);
            ASSERT_EQ(got.isValid(), want.isValid()) << r << "," << c;
            if (!want.isValid())
                continue;
            // Numeric and Float come back as the exact same double, so their written text must not
            // round; other types must be equal QVariants.
            switch (fields[c].def.type) {
            case FieldType::Numeric:
            case FieldType::Float:
                EXPECT_EQ(got.toDouble(), want.toDouble()) << r << "," << c;
                break;
            default:
                EXPECT_EQ(got, want) << r << "," << c;
            }
        }
    // NULL and the empty text stay apart.
    EXPECT_FALSE(data.value(2, 0).isValid());
    // The empty text must come back as a QString rather than a NULL.
    EXPECT_EQ(data.value(1, 0).typeId(), QMetaType::QString);
    EXPECT_TRUE(data.value(1, 0).toString().isEmpty());
}

TEST(CsvStream, ReadsTheFormatsExamples)
{
    const QList<MemFieldDef> fields = {field("A", FieldType::Char, 10), field("B", FieldType::Memo),
                                       field("C", FieldType::Boolean), field("N", FieldType::Float)};
    // Without structure, columns in another order fill the fields by header name
    // (compared upper-cased); a column without a field is skipped.
    const QByteArray stream = lines({
        R"("@@FILE VERSION@@","251")",
        R"("@@TABLEDEF START@@")",
        R"("X=Cursor,0,""X"","""",0,Data,""""")",
        R"("@@TABLEDEF END@@")",
        R"("n","ALTRA","b","a","c",)",
        R"("1.5","?","uno%cdue%nfine 5%%",,"True",)",
        R"(,"?","","","true",)",
    });
    // The header n,ALTRA,b,a,c maps to N, nothing, B, A and C. So row 0's 1.5 lands in field 3,
    // and the escapes in B become CR, LF and a single percent sign.
    const CsvData data = CsvStream::read(stream, false, fields);
    ASSERT_EQ(data.rowCount, 2);
    EXPECT_EQ(data.value(0, 3).toDouble(), 1.5);
    EXPECT_EQ(data.value(0, 1).toString(), "uno\rdue\nfine 5%");
    EXPECT_FALSE(data.value(0, 0).isValid()); // empty and unquoted: NULL
    EXPECT_EQ(data.value(0, 2).toBool(), true);
    EXPECT_FALSE(data.value(1, 3).isValid());
    EXPECT_TRUE(data.value(1, 0).isValid()); // "": an empty text
    EXPECT_EQ(data.value(1, 0).toString(), "");
    EXPECT_EQ(data.value(1, 2).toBool(), false); // True only when the text is exactly True

    // A column maps by display label first, by name when no label matches.
    QList<MemFieldDef> labelled = fields;
    labelled[0].displayLabel = "Codice articolo";
    // The header CODICE ARTICOLO equals the label Codice articolo upper-cased. In the second read,
    // no label matches a, so it maps by the name A.
    const CsvData byLabel = CsvStream::read(lines({R"("CODICE ARTICOLO","b",)", R"("x","y",)"}), false, labelled);
    EXPECT_EQ(byLabel.value(0, 0).toString(), "x");
    const CsvData byName = CsvStream::read(lines({R"("a","b",)", R"("x","y",)"}), false, labelled);
    EXPECT_EQ(byName.value(0, 0).toString(), "x");
}

TEST(CsvStream, LinesEndAtAnyRunOfBreaksAndTextDecodes)
{
    // LF LF CR CR counts as one line end, as do the CR and the NUL after it, and the last row
    // needs no break.
    const QByteArray stream = QByteArray("\"A\",\"B\",\n\n\r\r\"1\",\"2\",\r") + '\0'
        + QByteArray("\"3\",\"4\",");
    // Structure is asked for but the stream has no definitions block.
    const CsvData data = CsvStream::read(stream, true);
    ASSERT_EQ(data.rowCount, 2);
    // No definitions: the header's columns become texts of the default size.
    ASSERT_EQ(data.fields.size(), 2);
    EXPECT_EQ(data.fields[0].def.type, FieldType::Char);
    EXPECT_EQ(data.fields[0].def.size, 255);
    EXPECT_EQ(data.value(1, 1).toString(), "4");

    // A stream that is not UTF-8 reads as Windows-1252.
    const CsvData latin = CsvStream::read(QByteArray("\"A\",\r\n\"perch\xE8 \x80 5\",\r\n"), true);
    EXPECT_EQ(latin.value(0, 0).toString(), QString::fromUtf8("perchè € 5"));
    const CsvData utf8 = CsvStream::read(QString::fromUtf8("\"A\",\r\n\"perchè € 5\",\r\n").toUtf8(), true);
    EXPECT_EQ(utf8.value(0, 0).toString(), QString::fromUtf8("perchè € 5"));
}

TEST(CsvStream, ConvertsTypeNamesAndSizes)
{
    struct Case {
        const char *name;
        int size;
        FieldType type;
        int wantSize;
        int decimals;
    } cases[] = {
        {"String", 0, FieldType::Char, 255, 0},   {"String", 40, FieldType::Char, 40, 0},
        {"FixedChar", 3, FieldType::Char, 3, 0},  {"WideString", 9, FieldType::Char, 9, 0},
        {"Word", 0, FieldType::Integer, 0, 0},    {"LargeInt", 0, FieldType::Float, 0, 0},
        {"Currency", 0, FieldType::Float, 0, 0},  {"BCD", 4, FieldType::Numeric, 32, 4},
        {"DateTime", 0, FieldType::Timestamp, 0, 0}, {"VarBytes", 0, FieldType::Blob, 0, 0},
        {"Graphic", 0, FieldType::Blob, 0, 0},    {"FmtMemo", 0, FieldType::Memo, 0, 0},
        {"AutoInc", 0, FieldType::AutoInc, 0, 0},
    };
    for (const Case &c : cases) {
        const std::optional<FieldDef> f = CsvStream::fieldForType(c.name, c.size);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(f->type, c.type) << c.name;
        EXPECT_EQ(f->size, c.wantSize) << c.name;
        EXPECT_EQ(f->decimals, c.decimals) << c.name;
    }
    // Type names with no field type, and an empty name, give no definition.
    for (const char *name : {"Cursor", "ADT", "Variant", "Unknown", "Nonsense", ""})
        EXPECT_FALSE(CsvStream::fieldForType(name, 0)) << name;
    // Only the type must survive the trip through its name, since the size of 5 is kept by String
    // but becomes the decimals of BCD.
    for (FieldType t : {FieldType::Char, FieldType::Numeric, FieldType::Float, FieldType::SmallInt,
                        FieldType::Integer, FieldType::Boolean, FieldType::Date, FieldType::Time,
                        FieldType::Timestamp, FieldType::Memo, FieldType::Blob, FieldType::AutoInc})
        EXPECT_EQ(CsvStream::fieldForType(CsvStream::typeName(t), 5)->type, t);
}

TEST(CsvStream, BinaryValuesUseSixBitGroupsFromTheLowestBit)
{
    // Three bytes become four characters, as the blob in the layout test was written.
    EXPECT_EQ(CsvStream::encodeBinary(QByteArray("\x00\xFF\x10", 3)), QString(" \\/$"));
    EXPECT_EQ(CsvStream::encodeBinary(QByteArray("\x3F", 1)), QString("_ "));
    // n bytes need n*8 bits in six-bit groups, rounded up: (n*4+2)/3 characters. That is 2 for one
    // byte, 4 for three and none for zero.
    for (int n = 0; n < 12; ++n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += char(i * 37 + 11);
        const QString text = CsvStream::encodeBinary(bytes);
        EXPECT_EQ(text.size(), (n * 4 + 2) / 3);
        EXPECT_EQ(CsvStream::decodeBinary(text), bytes);
    }
    EXPECT_FALSE(CsvStream::decodeBinary(u"ab"));   // 'a' is past the 64 characters
    EXPECT_EQ(CsvStream::unescape(u"%x%"), QString("%x%")); // not escapes: kept
}

TEST(CsvStream, MalformedStreamsRaiseClearErrors)
{
    const QByteArray defsStart = R"("@@TABLEDEF START@@")" "\r\n";
    const QByteArray defsEnd = R"("@@TABLEDEF END@@")" "\r\n";
    struct Case {
        const char *what;
        QByteArray stream;
        const char *message;
    } cases[] = {
        {"unknown type", defsStart + R"("X=Cursor,0,""X"","""",0,Data,""""")" "\r\n" + defsEnd,
         "Unknown field type (Cursor) in CSV file. (X=Cursor,0,\"X\",\"\",0,Data,\"\")"},
        {"unclosed quote", lines({R"("A","B",)", R"("1","2,)"}), "virgolette non chiuse"},
        {"text after quote", lines({R"("A","B",)", R"("1"x,"2",)"}), "dopo le virgolette"},
        {"no record delimiter", lines({R"("A","B",)", R"("1","2")"}), "riga troncata"},
        {"missing value", lines({R"("A","B",)", R"("1",)"}), "riga troncata"},
        {"extra value", lines({R"("A","B",)", R"("1","2","3",)"}), "più valori che colonne"},
        {"header cut", lines({R"("A","B")"}), "intestazione troncata"},
        {"definitions not ended", defsStart + R"("X=String,5,""X"","""",0,Data,""""")" "\r\n",
         "definizioni non terminate"},
        {"bad size", defsStart + R"("X=String,abc")" "\r\n" + defsEnd, "dimensione non valida"},
        {"field twice", defsStart + R"("X=String,5")" "\r\n" R"("x=Integer,0")" "\r\n" + defsEnd,
         "campo x ripetuto"},
        {"index on missing field",
         defsStart + R"("X=String,5")" "\r\n" R"("@@INDEXDEF START@@")" "\r\n" R"("I=""Y"",""I""")"
             "\r\n" R"("@@INDEXDEF END@@")" "\r\n" + defsEnd,
         "usa il campo Y"},
        {"no fields", defsStart + defsEnd, "non definisce alcun campo"},
        {"bad number", defsStart + R"("N=Float,0")" "\r\n" + defsEnd + lines({R"("N",)", R"("1,5",)"}),
         "valore «1,5» non ammesso per il campo N"},
        {"bad integer", defsStart + R"("N=SmallInt,0")" "\r\n" + defsEnd + lines({R"("N",)", R"("40000",)"}),
         "non ammesso per il campo N"},
        {"bad date", defsStart + R"("D=Date,0")" "\r\n" + defsEnd + lines({R"("D",)", R"("2005-12-31",)"}),
         "non ammesso per il campo D"},
        {"impossible date", defsStart + R"("D=Date,0")" "\r\n" + defsEnd + lines({R"("D",)", R"("31/02/2005",)"}),
         "non ammesso per il campo D"},
        {"bad blob", defsStart + R"("B=Blob,0")" "\r\n" + defsEnd + lines({R"("B",)", R"("abc",)"}),
         "non ammesso per il campo B"},
    };
    for (const Case &c : cases) {
        const QString message = readError(c.stream);
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << c.what << ": " << message.toStdString();
    }
    // Reading without structure and with no fields to map to is an error even when the header is
    // well formed.
    EXPECT_TRUE(readError(lines({R"("A",)"}), false, {}).contains("non definisce alcun campo"));
}

// A result column may be named like "X=1": the name still ends where this
// writer ends it.
TEST(CsvStream, NamesHoldingEqualsSignsReadBack)
{
    // With no definitions block, both header texts become column names of default texts, though
    // the second looks like a definition line.
    const CsvData first = CsvStream::read(lines({R"("X=1","A=String,1,B",)", R"("1","2",)"}), true);
    ASSERT_EQ(first.fields.size(), 2);
    // Writing these fields puts names holding '=' and commas into definition lines, and reading
    // them again must return the whole names.
    const CsvData again = CsvStream::read(
        CsvStream::write(first.fields, {}, {{first.value(0, 0), first.value(0, 1)}}), true);
    ASSERT_EQ(again.fields.size(), 2);
    EXPECT_EQ(again.fields[0].def.name, "X=1");
    EXPECT_EQ(again.fields[1].def.name, "A=String,1,B");
    EXPECT_EQ(again.value(0, 1).toString(), "2");
}
