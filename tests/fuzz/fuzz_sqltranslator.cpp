// Feeds arbitrary text to the local-SQL translator. It either refuses the text
// with SqlSyntaxError or gives one SQLite statement of the kind it says; and any
// text put through SqlStatement as a value comes back as exactly that value.
#include "engine/SqlStatement.h"
#include "engine/SqlTranslator.h"
#include "schema/Schema.h"

#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

using namespace engine;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Inner double quotes are doubled, so a"b becomes "a""b".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\""))
        + QLatin1Char('"');
}

// The catalogue's tables, with the temporary folder and the memory tables attached.
sqlite3 *database()
{
    // The database is built once on first use: main plus the attached in-memory schemas QUIRATMP
    // and MEM. Double-quoted string literals are turned off, so "x" can only name a column or
    // table. Each catalogue table is created in main, or in QUIRATMP when it lives in the
    // temporary folder. Failures of these calls are not checked.
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        sqlite3_open(":memory:", &d);
        sqlite3_db_config(d, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(d, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
        sqlite3_exec(d, "ATTACH DATABASE ':memory:' AS QUIRATMP", nullptr, nullptr, nullptr);
        sqlite3_exec(d, "ATTACH DATABASE ':memory:' AS MEM", nullptr, nullptr, nullptr);
        // This is the only MEM table, and it matches the single name the translator's resolver
        // accepts.
        sqlite3_exec(d, "CREATE TABLE MEM.documento (prezzo2 FLOAT, nocalc BOOLEAN)", nullptr,
                     nullptr, nullptr);
        for (const TableDef *t : schema::catalogue().tables()) {
            QString schemaName = QStringLiteral("main");
            if (t->location == TableLocation::TempFolder)
                schemaName = QStringLiteral("QUIRATMP");
            QStringList columns;
            for (const FieldDef &f : t->fields)
                columns << quoted(f.name) + QLatin1Char(' ') + f.sqliteType();
            const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS %1.%2 (%3)")
                                    .arg(schemaName, quoted(t->sqlName), columns.join(QLatin1Char(',')));
            sqlite3_exec(d, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        }
        return d;
    }();
    return db;
}

const SqlTranslator &translator()
{
    static const SqlTranslator t = [] {
        SqlTranslator s(schema::catalogue());
        // Only "documento", in any letter case, counts as a memory table.
        s.setMemoryTableResolver([](const QString &name) {
            return name.compare(QLatin1String("documento"), Qt::CaseInsensitive) == 0;
        });
        return s;
    }();
    return t;
}

void translateStatement(const QString &text)
{
    // A refused text must carry the fixed message prefix. An accepted text must translate the same
    // way twice. When SQLite can prepare the result, it must be one statement with only blanks
    // after it, read-only if it is a query, and with no more bind parameters than names given.
    // Text SQLite cannot prepare is not checked further.
    TranslatedSql sql;
    try {
        sql = translator().translate(text);
    } catch (const SqlSyntaxError &e) {
        check(e.message().startsWith(QStringLiteral("Istruzione SQL non valida: ")));
        return;
    }
    // The same text gives the same translation.
    check(translator().translate(text).text == sql.text);

    // One statement, nothing after it; a query only reads.
    const QByteArray utf8 = sql.text.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(database(), utf8.constData(), int(utf8.size()), &stmt, &tail) == SQLITE_OK) {
        check(stmt != nullptr);
        check(QByteArray(tail).trimmed().isEmpty());
        check(!sql.isSelect || sqlite3_stmt_readonly(stmt));
        check(sqlite3_bind_parameter_count(stmt) <= sql.parameterNames.size());
        sqlite3_finalize(stmt);
    }
}

void valueStaysAValue(const QString &value)
{
    // The text after "like" is completed with the fuzzed value. The server form must translate
    // into a literal with single quotes doubled (O'Neil becomes 'O''Neil') and the table qualified
    // as main.doct00. The dialect form must instead yield exactly one parameter, p1.
    SqlStatement s(QStringLiteral("select NUMERO from doct00 where NOTE like "));
    s.value(value);
    const QString server = s.serverText();
    try {
        const TranslatedSql sql = translator().translate(server);
        check(sql.parameterNames.isEmpty());
        check(sql.text
              == QStringLiteral("select NUMERO from main.doct00 where NOTE like '")
                     + QString(value).replace(QLatin1Char('\''), QLatin1String("''"))
                     + QLatin1Char('\''));
    } catch (const SqlSyntaxError &) {
        check(value.contains(QChar(0))); // the one character a constant cannot hold
    }
    const TranslatedSql local = translator().translate(s.dialectText());
    check(local.parameterNames == QStringList{QStringLiteral("p1")});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Invalid UTF-8 is replaced while decoding, so both checks always receive some text, and they
    // receive the same text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    translateStatement(text);
    valueStaysAValue(text);
    return 0;
}
