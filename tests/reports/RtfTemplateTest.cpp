/*
 * Tests the RTF template filler and the escaping it applies to data. The fixture creates a data
 * folder, opens a database on it and fills a two-row in-memory table, which templates reach as the
 * data set "Righe". fill wraps a body in an RTF header, parses it, and registers that table, the
 * fixture's variables and its hook. It then renders and strips the wrapper so each case compares
 * the body alone. Escaping is checked both as exact bytes and by reading the output back with the
 * RTF reader, which is also how the injection test judges what data can do to a document.
 */
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "reports/RtfReader.h"
#include "reports/RtfTemplate.h"
#include "reports/RtfText.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDate>
#include <QTextDocument>

#include <gtest/gtest.h>

using reports::RtfEscape;
using reports::RtfTemplate;

namespace {

// The plain text an RTF reader sees in a document.
QString readText(const QByteArray &rtf)
{
    // A read failure is recorded as a test failure with the reader's message, but the plain text
    // is still returned so the caller's own comparison reports too.
    QTextDocument doc;
    reports::RtfReader reader;
    EXPECT_TRUE(reader.read(rtf, doc)) << reader.error().toStdString();
    return doc.toPlainText();
}

class RtfTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Database::createDataFolder(schema::catalogue(), dir.path());
        db.openDataFolder(dir.path(), QString());
        // The table is built on the open database and gets its fields before open(). The two rows
        // give GRUPPO 1 and 2, a positive and a negative IMPORTO, dates with one- and two-digit
        // parts, and both boolean values, which the expected outputs rely on.
        lines = std::make_unique<engine::MemTable>(db);
        lines->setObjectName(QStringLiteral("RtfLines"));
        lines->addFieldDef(QStringLiteral("GRUPPO"), engine::FieldType::Integer);
        lines->addFieldDef(QStringLiteral("DESCR"), engine::FieldType::Char, 80);
        lines->addFieldDef(QStringLiteral("IMPORTO"), engine::FieldType::Float);
        lines->addFieldDef(QStringLiteral("DATA"), engine::FieldType::Date);
        lines->addFieldDef(QStringLiteral("FATTO"), engine::FieldType::Boolean);
        lines->open();
        lines->appendRecord({1, QStringLiteral("Primo"), 1234.5, QDate(2024, 3, 5), true});
        lines->appendRecord({2, QStringLiteral("Secondo"), -2.0, QDate(2024, 12, 31), false});
    }

    std::optional<QByteArray> fill(const QByteArray &body)
    {
        RtfTemplate t;
        if (!t.parse("{\\rtf1 " + body + "}")) {
            error = t.error();
            return std::nullopt;
        }
        t.addDataSet(QStringLiteral("Righe"), lines.get());
        for (auto it = variables.cbegin(); it != variables.cend(); ++it)
            t.setVariable(it.key(), it.value());
        t.onMove = onMove;
        auto out = t.render();
        if (!out) {
            error = t.error();
            return std::nullopt;
        }
        // Drops the 7 bytes of the "{\rtf1 " prefix added above and the closing brace: for a
        // 20-byte output, mid(7, 12) keeps bytes 7 to 18.
        return out->mid(7, out->size() - 8);
    }

    void TearDown() override
    {
        // The table made on db is released before db is closed.
        lines.reset();
        db.close();
    }

    // Declared first, so it is destroyed last, after the database and the table that use the
    // folder.
    testsupport::TempDir dir;
    engine::Database db{schema::catalogue()};
    std::unique_ptr<engine::MemTable> lines;
    QHash<QString, QVariant> variables;
    std::function<void(const QString &, engine::Dataset &)> onMove;
    // Holds the parse or render error of the last fill that returned nothing.
    QString error;
};

TEST(RtfEscapeTest, EscapesWhatRtfGivesMeaningTo)
{
    struct Case {
        QString text;
        QByteArray rtf;
    };
    const QList<Case> cases{
        {QStringLiteral("plain text 12,50"), "plain text 12,50"},
        {QStringLiteral("a{b}c\\d"), "a\\{b\\}c\\\\d"},
        {QStringLiteral("}\\par{\\b injected"), "\\}\\\\par\\{\\\\b injected"},
        {QStringLiteral("Qualità €"), "Qualit\\u224\\'e0 \\u8364\\'80"},
        {QStringLiteral("Ω"), "\\u937?"},
        {QStringLiteral("line\nnext\r\nthird\ttab"), "line\\line next\\line third\\tab tab"},
        {QStringLiteral("bell\a\x7f"), "bell"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "\\u-10179?\\u-8704?"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RtfEscape(c.text).toStdString(), c.rtf.toStdString());
}

TEST(RtfEscapeTest, EscapedTextReadsBackUnchanged)
{
    for (const QString &text : {QStringLiteral("a{b}c\\d"), QStringLiteral("Qualità € Ω ñ"),
                                QStringLiteral("}}}{{{\\\\"), QString::fromUtf8("\xF0\x9F\x98\x80 ok")}) {
        const QByteArray rtf = "{\\rtf1\\ansi\\uc1 " + RtfEscape(text) + "}";
        EXPECT_EQ(readText(rtf), text);
    }
}

TEST_F(RtfTemplateTest, FillsVariablesFieldsAndRows)
{
    variables.insert(QStringLiteral("TITOLO"), QStringLiteral("Elenco {prova}"));
    variables.insert(QStringLiteral("NUM"), 0);
    // IMPORTO uses the format after the bar. DATA and FATTO, with no format, take day/month/year
    // and True/False, and the braces in TITOLO come out escaped.
    const auto out = fill("<<TITOLO>>\\par <<SCAN Righe>><<Righe.DESCR>> <<Righe.IMPORTO|#,0.00;-#,0.00>> "
                          "<<Righe.DATA>> <<Righe.FATTO>>\\par <<ENDSCAN>>fine <<NUM>>");
    ASSERT_TRUE(out) << error.toStdString();
    EXPECT_EQ(out->toStdString(), "Elenco \\{prova\\}\\par Primo 1.234,50 05/03/2024 True\\par "
                                  "Secondo -2,00 31/12/2024 False\\par fine 0");
}

TEST_F(RtfTemplateTest, Conditions)
{
    variables.insert(QStringLiteral("NORIF"), 0);
    variables.insert(QStringLiteral("VUOTO"), QString());
    variables.insert(QStringLiteral("TITOLO"), QStringLiteral("X"));
    struct Case {
        const char *body;
        const char *out;
    };
    // Covers a numeric comparison with and without spaces around the operator, an empty string
    // counting as false, a non-empty one as true, a quoted literal, a boolean field tested per
    // row, and a variable tested inside a scan.
    for (const Case &c : {Case{"<<IF NORIF=0>>si<<ELSE>>no<<ENDIF>>", "si"},
                          Case{"<<IF NORIF != 0>>si<<ELSE>>no<<ENDIF>>", "no"},
                          Case{"<<IF VUOTO>>pieno<<ENDIF>>", ""},
                          Case{"<<IF TITOLO>>[<<TITOLO>>]<<ENDIF>>", "[X]"},
                          Case{"<<IF TITOLO=\"X\">>ok<<ENDIF>>", "ok"},
                          Case{"<<SCAN Righe>><<IF Righe.FATTO>>+<<ELSE>>-<<ENDIF>><<ENDSCAN>>", "+-"},
                          Case{"<<SCAN Righe>><<IF NORIF=0>><<Righe.GRUPPO>><<ENDIF>><<ENDSCAN>>", "12"}}) {
        const auto out = fill(c.body);
        ASSERT_TRUE(out) << c.body << ": " << error.toStdString();
        EXPECT_EQ(out->toStdString(), c.out) << c.body;
    }
}

TEST_F(RtfTemplateTest, TheHookRunsOnEachRowBeforeItIsWritten)
{
    variables.insert(QStringLiteral("TOT"), 0);
    QStringList seen;
    // Built by hand so the data set can be registered as RIGHE while the template says Righe; the
    // hook still receives the template's spelling, once per row.
    RtfTemplate t;
    ASSERT_TRUE(t.parse("{\\rtf1 <<SCAN Righe>><<TOT>>;<<ENDSCAN>>}"));
    t.addDataSet(QStringLiteral("RIGHE"), lines.get());
    t.setVariable(QStringLiteral("TOT"), 0);
    t.onMove = [&](const QString &name, engine::Dataset &ds) {
        seen << name;
        // Set in lower case but read as TOT, so variable names match regardless of case. Because
        // the hook runs before each row is written, the rows print 10 and 20 rather than the
        // starting 0.
        t.setVariable(QStringLiteral("tot"), ds.fieldByName(QStringLiteral("GRUPPO")).asInteger() * 10);
    };
    const auto out = t.render();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->toStdString(), "{\\rtf1 10;20;}");
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Righe"), QStringLiteral("Righe")}));
}

TEST_F(RtfTemplateTest, MarkersSplitByLineBreaksStillWork)
{
    variables.insert(QStringLiteral("TITOLO"), QStringLiteral("ok"));
    // The raw line break inside the marker is dropped, so the two halves join into one name.
    const auto out = fill("<<TIT\r\nOLO>>");
    ASSERT_TRUE(out) << error.toStdString();
    EXPECT_EQ(out->toStdString(), "ok");
}

TEST_F(RtfTemplateTest, BadTemplatesAreRefusedWithAReason)
{
    struct Case {
        QByteArray rtf;
        const char *error;
    };
    // Parse alone must fail and leave the exact message; a second ELSE in one IF gets the same
    // message as a stray ELSE, and a marker holding an RTF group is refused whole.
    const QList<Case> cases{
        {"just text", "il file non è un documento RTF."},
        {"{\\rtf1 <<SCAN Righe>>x}", "SCAN senza ENDSCAN."},
        {"{\\rtf1 <<ENDSCAN>>}", "ENDSCAN senza SCAN."},
        {"{\\rtf1 <<IF A>>x<<ELSE>>y<<ELSE>>z<<ENDIF>>}", "ELSE senza IF."},
        {"{\\rtf1 <<IF A>>x}", "IF senza ENDIF."},
        {"{\\rtf1 <<TITOLO}", "segnaposto senza chiusura \">>\"."},
        {"{\\rtf1 <<{\\b TITOLO}>>}", "segnaposto non valido: <<{\\b TITOLO}>>."},
    };
    for (const Case &c : cases) {
        RtfTemplate t;
        EXPECT_FALSE(t.parse(c.rtf));
        EXPECT_EQ(t.error().toStdString(), c.error);
    }
}

TEST_F(RtfTemplateTest, UnknownNamesStopTheRun)
{
    // An unknown variable, data set, field or scanned data set each make fill return nothing with
    // an error, whether the failure comes at parse or at render.
    for (const char *body : {"<<NESSUNO>>", "<<Altre.CAMPO>>", "<<Righe.NESSUNO>>", "<<SCAN Altre>><<ENDSCAN>>"}) {
        EXPECT_FALSE(fill(body)) << body;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(RtfTemplateTest, DataCannotInjectRtf)
{
    // Whatever the data holds, the document reads back as the template's text
    // with the data's text in its place: no group closed, no word started.
    const QList<QString> nasty{QStringLiteral("}{\\rtf1 x"), QStringLiteral("\\par\\page"),
                               QStringLiteral("{\\*\\fldinst HYPERLINK \"x\"}"), QStringLiteral("Ø «ciao» ™"),
                               QStringLiteral("<<TITOLO>>"), QStringLiteral("\\'e0\\u8364?")};
    // Only the first row is edited, so the second keeps Secondo. Data that looks like a marker is
    // printed as it is, not expanded.
    for (const QString &text : nasty) {
        lines->first();
        lines->edit();
        lines->fieldByName(QStringLiteral("DESCR")).setValue(text);
        lines->post();
        variables.insert(QStringLiteral("TITOLO"), text);
        RtfTemplate t;
        ASSERT_TRUE(t.parse("{\\rtf1\\ansi\\uc1 A<<TITOLO>>B<<SCAN Righe>>[<<Righe.DESCR>>]<<ENDSCAN>>C}"));
        t.addDataSet(QStringLiteral("Righe"), lines.get());
        t.setVariable(QStringLiteral("TITOLO"), text);
        const auto out = t.render();
        ASSERT_TRUE(out);
        EXPECT_EQ(readText(*out), QStringLiteral("A") + text + QStringLiteral("B[") + text + QStringLiteral("][Secondo]C"));
    }
}

} // namespace
