/*
 * Tests for SqlStatement, which builds SQL from text fragments and values and gives two forms:
 * dialect text with generated :pN placeholders plus a name/value list, and server text with each
 * value written as a literal. Most tests pass both forms through SqlTranslator against the shared
 * catalogue and run them with Data, an in-memory SQLite copy of doct00, expecting the same rows.
 * Data::run binds the parameter list only for the dialect form, since the server form carries its
 * values inline.
 */
#include "engine/SqlStatement.h"
#include "engine/SqlTranslator.h"
#include "tests/support/ProcessGuards.h"

#include <QDateTime>
#include <QLocale>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace engine;

namespace {

// Built once by the lambda and shared by every test; it describes the tables so the translator can
// turn names like doct00.DBF or Cantieri.DB into main.doct00 and main.Cantieri.
const Catalogue &statementCatalogue()
{
    static const Catalogue catalogue = [] {
        Catalogue c;
        c.add({.fileName = "doct00.DBF",
               .fields = {{"NUMERO", FieldType::Float},
                          {"TIPODOC", FieldType::Char, 2},
                          {"DATA", FieldType::Date},
                          {"NOTE", FieldType::Char, 80}}});
        c.add({.fileName = "Cantieri.DB",
               .format = TableFormat::Paradox,
               .fields = {{"NUMERO", FieldType::Integer}, {"CCOMMESSA", FieldType::Char, 16}}});
        return c;
    }();
    return catalogue;
}

// The data folder's tables in main, with a few documents.
class Data {
public:
    Data()
    {
        sqlite3_open(":memory:", &m_db);
        // Turning off double-quoted string literals in DML means a double-quoted token can only be
        // an identifier, so a translated text that kept the dialect's "..." constants would not
        // match as a string.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        exec("CREATE TABLE doct00 (NUMERO FLOAT, TIPODOC CHAR(2), DATA DATE, NOTE CHAR(80))");
        // Rows 1 and 3 share the date 2005-01-31, row 2 has a NULL note, and row 3's note looks
        // like injected SQL so it can be searched for as a plain value.
        exec("INSERT INTO doct00 VALUES (1, 'FA', '2005-01-31', 'prima'), "
             "(2, 'FA', '2005-02-01', NULL), (3, 'BO', '2005-01-31', 'x\"; DROP')");
    }
    ~Data() { sqlite3_close(m_db); }
    Data(const Data &) = delete;
    Data &operator=(const Data &) = delete;

    // A fatal gtest assertion here returns only from exec, not from the calling test.
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

    // Runs one translated statement, binding the parameters the way the engine
    // stores values (dates as ISO text); returns the first column of each row.
    QStringList run(const TranslatedSql &sql, const QList<QPair<QString, QVariant>> &parameters = {})
    {
        const QByteArray utf8 = sql.text.toUtf8();
        sqlite3_stmt *stmt = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
            ADD_FAILURE() << sql.text.toStdString() << ": " << sqlite3_errmsg(m_db);
            return {};
        }
        // Only whitespace may follow the first statement, so a value that split the text into two
        // statements fails here.
        EXPECT_EQ(QByteArray(tail).trimmed(), QByteArray());
        // SQLite must see exactly as many placeholders as the translator reported.
        EXPECT_EQ(sqlite3_bind_parameter_count(stmt), sql.parameterNames.size());
        for (const auto &[name, value] : parameters) {
            // SQLite looks named parameters up with their prefix, e.g. ":p1".
            const QByteArray key = (QLatin1Char(':') + name).toUtf8();
            const int index = sqlite3_bind_parameter_index(stmt, key.constData());
            EXPECT_GT(index, 0) << name.toStdString();
            // Dates go in as ISO text to compare with the stored '2005-01-31'; other values go in
            // as text, e.g. the int 2 becomes "2", which the FLOAT column's numeric affinity turns
            // back into a number.
            const QByteArray text = value.typeId() == QMetaType::QDate
                ? value.toDate().toString(Qt::ISODate).toUtf8()
                : value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since text dies at the end of each
            // iteration.
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        QStringList out;
        // A stepping error just ends the loop, so it shows up as missing rows. A FLOAT 1 reads
        // back as text "1.0".
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return out;
    }

    // Shows afterwards that no statement removed or added rows.
    int documents()
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT count(*) FROM doct00", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const int n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

TEST(SqlStatement, FragmentsAndValuesGiveParametersOrLiterals)
{
    SqlStatement s("SELECT * FROM doct00.DBF");
    // line starts a new line, value appends the next generated placeholder and records its value,
    // add appends with no break; the two values become p1 and p2.
    s.line("WHERE TIPODOC = ").value("FA").add(" AND DATA <= ").value(QDate(2005, 1, 31));
    EXPECT_EQ(s.dialectText(), "SELECT * FROM doct00.DBF\nWHERE TIPODOC = :p1 AND DATA <= :p2");
    const auto parameters = s.parameters();
    ASSERT_EQ(parameters.size(), 2);
    EXPECT_EQ(parameters[0].first, "p1");
    EXPECT_EQ(parameters[0].second, QVariant("FA"));
    EXPECT_EQ(parameters[1].first, "p2");
    EXPECT_EQ(parameters[1].second, QVariant(QDate(2005, 1, 31)));
    // The server form writes strings in double quotes and dates as MM/DD/YYYY.
    EXPECT_EQ(s.serverText(),
              "SELECT * FROM doct00.DBF\nWHERE TIPODOC = \"FA\" AND DATA <= \"01/31/2005\"");

    // Both texts say the same thing once translated.
    const SqlTranslator translator(statementCatalogue());
    Data data;
    // Only row 1 is FA and dated on or before 2005-01-31: row 2 is dated February 1 and row 3 is
    // BO.
    EXPECT_EQ(data.run(translator.translate(s.dialectText()), parameters), QStringList{"1.0"});
    EXPECT_EQ(data.run(translator.translate(s.serverText())), QStringList{"1.0"});
}

TEST(SqlStatement, LinesAreJoinedWithALineBreak)
{
    EXPECT_EQ(SqlStatement("SELECT * FROM INDICI").line("ORDER BY ID").dialectText(),
              "SELECT * FROM INDICI\nORDER BY ID");
    // On an empty statement the first line gets no leading break.
    EXPECT_EQ(SqlStatement().line("select * from doct00").line("where tipodoc=:tipo").dialectText(),
              "select * from doct00\nwhere tipodoc=:tipo");
    EXPECT_TRUE(SqlStatement().isEmpty());

    // The highest number plus one: the condition is a second line only when given.
    const SqlTranslator translator(statementCatalogue());
    SqlStatement max("select max(NUMERO) from Cantieri.DB");
    EXPECT_EQ(translator.translate(max.dialectText()).text, "select max(NUMERO) from main.Cantieri");
    max.line("where CCOMMESSA = ").value("CANT01");
    EXPECT_EQ(translator.translate(max.dialectText()).text,
              "select max(NUMERO) from main.Cantieri\nwhere CCOMMESSA = :p1");
}

TEST(SqlStatement, LiteralRendersEachTypeInTheDialect)
{
    // Under an Italian locale the decimal separator is a comma, so "1234.5" below shows literals
    // ignore the locale.
    const testsupport::LocaleGuard italian(QLocale(QLocale::Italian, QLocale::Italy));
    // A null variant of any type gives NULL, while a null QString value gives "", and a null date
    // gives NULL. Doubles print without exponent and -0.0 as 0.
    const struct {
        QVariant value;
        const char *literal;
    } cases[] = {
        {QVariant(), "NULL"},
        {QVariant(QMetaType::fromType<int>()), "NULL"},
        {QVariant(QMetaType::fromType<QString>()), "NULL"},
        {true, "TRUE"},
        {false, "FALSE"},
        {42, "42"},
        {-7, "-7"},
        {qlonglong(12345678901234), "12345678901234"},
        {1234.5, "1234.5"},
        {0.1, "0.1"},
        {12.345678901234, "12.345678901234"},
        {1e20, "100000000000000000000"},
        {-0.0, "0"},
        {QString("ab\"c"), "\"ab\"\"c\""},
        {QString("it's"), "\"it's\""},
        {QString(), "\"\""},
        {QString(""), "\"\""},
        {QDate(2005, 1, 2), "\"01/02/2005\""},
        {QDate(), "NULL"},
        {QTime(9, 5), "\"09:05:00\""},
        {QDateTime(QDate(2005, 12, 31), QTime(23, 59, 58)), "\"12/31/2005 23:59:58\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlStatement::literal(c.value).toStdString(), c.literal) << c.value.typeName();
    // NaN, infinity and raw bytes have no literal and throw.
    EXPECT_THROW(SqlStatement::literal(std::numeric_limits<double>::quiet_NaN()), EngineError);
    EXPECT_THROW(SqlStatement::literal(std::numeric_limits<double>::infinity()), EngineError);
    EXPECT_THROW(SqlStatement::literal(QByteArray("\x01\x02")), EngineError);
}

TEST(SqlStatement, NamedParametersAreBoundOrRenderedAndGeneratedNamesAvoidThem)
{
    // :p1 is a named parameter; ":p2" sits inside a quoted constant and :TARVELLO:doct00.DBF is a
    // table path, so neither is a parameter. The generated value therefore takes p2, skipping the
    // p1 already used.
    SqlStatement s("select * from doct00 where NUMERO=:p1 and (NOTE IS NULL OR NOTE<>\":p2\") and TIPODOC=");
    s.value("FA").add(" and DATA=:Data and NUMERO in (select NUMERO from :TARVELLO:doct00.DBF)");
    // bind accepts the name with or without its colon and matches ":Data" regardless of case.
    s.bind(":p1", 2).bind("DATA", QDate(2005, 2, 1));
    EXPECT_EQ(s.dialectText(),
              "select * from doct00 where NUMERO=:p1 and (NOTE IS NULL OR NOTE<>\":p2\") and TIPODOC=:p2 and DATA=:Data "
              "and NUMERO in (select NUMERO from :TARVELLO:doct00.DBF)");
    // The list is not in text order: the generated p2 comes before p1 and Data.
    const auto parameters = s.parameters();
    ASSERT_EQ(parameters.size(), 3);
    EXPECT_EQ(parameters[0], qMakePair(QString("p2"), QVariant("FA")));
    EXPECT_EQ(parameters[1], qMakePair(QString("p1"), QVariant(2)));
    // A bound name takes the spelling of the text.
    EXPECT_EQ(parameters[2], qMakePair(QString("Data"), QVariant(QDate(2005, 2, 1))));
    EXPECT_EQ(s.serverText(),
              "select * from doct00 where NUMERO=2 and (NOTE IS NULL OR NOTE<>\":p2\") and TIPODOC=\"FA\" and "
              "DATA=\"02/01/2005\" and NUMERO in (select NUMERO from :TARVELLO:doct00.DBF)");

    const SqlTranslator translator(statementCatalogue());
    Data data;
    // Row 2 matches: NUMERO 2, NOTE NULL, FA, dated 2005-02-01.
    EXPECT_EQ(data.run(translator.translate(s.dialectText()), parameters), QStringList{"2.0"});
    EXPECT_EQ(data.run(translator.translate(s.serverText())), QStringList{"2.0"});

    // A parameter without a value cannot be sent to the server.
    EXPECT_THROW(SqlStatement("select * from doct00 where NUMERO=:A").serverText(), EngineError);
}

TEST(SqlStatement, AValueInsideAQuotedConstantIsAnError)
{
    // The value falls inside an open double-quoted constant, where a placeholder or literal cannot
    // be placed.
    SqlStatement quoted("select * from doct00 where NOTE=\"");
    quoted.value("x").add("\"");
    EXPECT_THROW(quoted.dialectText(), EngineError);
    EXPECT_THROW(quoted.serverText(), EngineError);
    SqlStatement comment("select * from doct00 -- ");
    comment.value("x");
    EXPECT_THROW(comment.serverText(), EngineError);
}

TEST(SqlStatement, HostileValuesStayValues)
{
    const QString hostile[] = {
        QStringLiteral("x\"; DROP TABLE doct00; --"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("\" OR \"\"=\""),
        QStringLiteral("FA\" OR 1=1 /*"),
        QStringLiteral("*/ OR 1=1 --\n; DELETE FROM doct00"),
        QStringLiteral(":p1 :TARVELLO:doct00.DBF"),
        QStringLiteral("x\"; DROP"),
    };
    const SqlTranslator translator(statementCatalogue());
    Data data;
    for (const QString &value : hostile) {
        SCOPED_TRACE(value.toStdString());
        SqlStatement s("select NOTE from doct00");
        // The same value fills two placeholders, p1 and p2.
        s.line("where NOTE = ").value(value).add(" or TIPODOC = ").value(value);

        // Locally: bound parameters.
        const TranslatedSql local = translator.translate(s.dialectText());
        // Exactly two placeholders: nothing inside the value is read as one.
        EXPECT_EQ(local.parameterNames, QStringList({"p1", "p2"}));
        const QStringList localRows = data.run(local, s.parameters());

        // For the server: one literal each, which the translator reads back as one value.
        const TranslatedSql server = translator.translate(s.serverText());
        EXPECT_TRUE(server.parameterNames.isEmpty());
        // The translator turns the double-quoted literal into a single-quoted SQL string, doubling
        // each single quote, e.g. it's becomes 'it''s'.
        QString expected = value;
        expected.replace(QLatin1Char('\''), QLatin1String("''"));
        EXPECT_EQ(server.text, "select NOTE from main.doct00\nwhere NOTE = '" + expected
                                   + "' or TIPODOC = '" + expected + "'");
        // The inline form must find the same rows as the bound form, and the table must keep its
        // three rows.
        EXPECT_EQ(data.run(server), localRows);
        EXPECT_EQ(data.documents(), 3);
    }
    // The stored note that looks like an attack is found as a plain value.
    SqlStatement s("select NUMERO from doct00 where NOTE = ");
    // This value equals row 3's stored note, so both forms must return NUMERO 3.
    s.value(hostile[6]);
    EXPECT_EQ(data.run(translator.translate(s.serverText())), QStringList{"3.0"});
    EXPECT_EQ(data.run(translator.translate(s.dialectText()), s.parameters()), QStringList{"3.0"});
}
