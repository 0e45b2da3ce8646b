/*
 * Checks that ListFilter::parse turns filter text over one table definition into SQL with ?
 * placeholders plus a parameter list. It must refuse anything else with an EngineError whose
 * message starts "Filtro non valido: ". The tests also check that ListFilter::equals writes text
 * that parse reads back as the same value.
 */
#include "shell/ListFilter.h"

#include "engine/EngineError.h"
#include "engine/TableDef.h"

#include <gtest/gtest.h>

using engine::FieldType;
using shell::ListFilter;

namespace {

engine::TableDef table()
{
    engine::TableDef t;
    t.fileName = QStringLiteral("sco00.dbf");
    t.sqlName = QStringLiteral("sco00");
    t.fields = {{"CODCLI", FieldType::Char, 10}, {"SCONTO1", FieldType::Float, 0, 2},
                {"DATA", FieldType::Date},       {"ATTIVO", FieldType::Boolean},
                {"NOTE", FieldType::Memo},       {"FOTO", FieldType::Blob}};
    return t;
}

} // namespace

TEST(ListFilter, ReadsComparisonsIntoBoundConditions)
{
    struct Case {
        const char *text;
        const char *sql;
        QVariantList params;
    };
    // Text and memo fields compare through ifnull(...,'') and booleans through ifnull(...,0),
    // while numbers and dates compare bare. Each literal is bound, never written into the SQL. For
    // example, '31/12/2024' binds as 2024-12-31, and DATA = '' becomes IS NULL with no parameter.
    const Case cases[] = {
        {"CODCLI='C001'", "ifnull(\"CODCLI\",'') = ?", {"C001"}},
        {"codcli = \"O'B\"\"X  \"", "ifnull(\"CODCLI\",'') = ?", {"O'B\"X"}},
        {"CODCLI='it''s'", "ifnull(\"CODCLI\",'') = ?", {"it's"}},
        {"CODCLI<>''", "ifnull(\"CODCLI\",'') <> ?", {""}},
        {"SCONTO1 >= 10.5 and SCONTO1 != -2", "(\"SCONTO1\" >= ? AND \"SCONTO1\" <> ?)", {10.5, -2.0}},
        {"DATA < '31/12/2024' OR DATA = ''", "(\"DATA\" < ? OR \"DATA\" IS NULL)", {"2024-12-31"}},
        {"DATA = '2024-01-05'", "\"DATA\" = ?", {"2024-01-05"}},
        {"NOT (ATTIVO = TRUE) AND ATTIVO <> 'F'", "((NOT ifnull(\"ATTIVO\",0) = ?) AND ifnull(\"ATTIVO\",0) <> ?)", {1, 0}},
        {"CODCLI='1; DROP TABLE sco00; --' OR NOTE='%'",
         "(ifnull(\"CODCLI\",'') = ? OR ifnull(\"NOTE\",'') = ?)", {"1; DROP TABLE sco00; --", "%"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ListFilter::Condition cond = ListFilter::parse(table(), QString::fromUtf8(c.text));
        EXPECT_EQ(cond.sql.toStdString(), c.sql);
        EXPECT_EQ(cond.params, c.params);
    }
}

TEST(ListFilter, RefusesWhatItCannotRead)
{
    // Each entry fails for its own reason: a missing value or quote, an unknown field, a literal
    // on the left, trailing statements or comments, or an unquoted string. Others are a type
    // mismatch, an impossible date, ordering against an empty value, a blob field, two comparisons
    // with no AND or OR, or LIKE.
    const char *bad[] = {
        "",
        "CODCLI",
        "CODCLI=",
        "CODCLI='x",
        "NOSUCH='x'",
        "CODCLI='x' OR 1=1",
        "CODCLI='x'; DELETE FROM sco00",
        "CODCLI='x' -- comment",
        "CODCLI=x",
        "(CODCLI='x'",
        "SCONTO1='dieci'",
        "DATA='32/13/2024'",
        "DATA>''",
        "ATTIVO='forse'",
        "FOTO='x'",
        "CODCLI='x' CODCLI='y'",
        "CODCLI LIKE 'x%'",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        try {
            ListFilter::parse(table(), QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const engine::EngineError &e) {
            EXPECT_TRUE(e.message().startsWith("Filtro non valido: ")) << e.message().toStdString();
        }
    }
}

TEST(ListFilter, EqualsReadsBackAsTheValue)
{
    // These values carry both kinds of quote and an injected OR, so equals must quote them in a
    // way that lets parse bind each one unchanged.
    for (const QString &value : {QStringLiteral("C001"), QStringLiteral("O'BRIEN \"&\" CO"), QStringLiteral("''"),
                                 QStringLiteral("x' OR CODCLI<>'")}) {
        const ListFilter::Condition c = ListFilter::parse(table(), ListFilter::equals(QStringLiteral("CODCLI"), value));
        EXPECT_EQ(c.params, QVariantList{value});
    }
    // true binds as 1, as TRUE does in the cases above.
    EXPECT_EQ(ListFilter::parse(table(), ListFilter::equals(QStringLiteral("ATTIVO"), true)).params, QVariantList{1});
    EXPECT_EQ(ListFilter::parse(table(), ListFilter::equals(QStringLiteral("SCONTO1"), 12.5)).params,
              QVariantList{12.5});
}
