// What a field holding an account of the chart stores for a typed text.

#include "core/ChartAccount.h"

#include "engine/Database.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

TEST(ChartAccount, ATypedKeyIsTakenInTheChartsFormOrRefused)
{
    testsupport::TempDir dir;
    // Each run builds a fresh data folder, so the chart starts empty and the first two checks see
    // the empty-chart rule: trimmed and upper-cased, never refused.
    engine::Database::createDataFolder(schema::catalogue(), dir.file("Doc"));
    engine::Database db(schema::catalogue());
    db.openDataFolder(dir.file("Doc"), dir.file("Tmp"));
    // Without accounts in the chart the main program keeps what is typed.
    EXPECT_EQ(core::ChartAccount::For(db, " 4000-0001 "), std::optional<QString>("4000-0001"));
    EXPECT_EQ(core::ChartAccount::For(db, "bianco"), std::optional<QString>("BIANCO"));

    // Two conti (Sottoconto NULL), each with one sottoconto; only 1200-0001 has a ledger account
    // (Partitario 'Zz9'). So 4000-0001 and 1200-0001-Zz9 take postings and 1200-0001 does not.
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
            "('4000', NULL, NULL, '4000', 'E', 'Ricavi'), ('4000', '0001', NULL, '4000-0001', NULL, 'Merci'), "
            "('1200', NULL, NULL, '1200', 'P', 'Crediti'), ('1200', '0001', NULL, '1200-0001', NULL, 'Clienti'), "
            "('1200', '0001', 'Zz9', '1200-0001-Zz9', NULL, 'Rossi')");
    // For trims the typed text and matches it in the chart's own case ("zz9" gives "Zz9"). A blank
    // text gives an empty QString, unlike nullopt, which is a refusal; near misses such as
    // "4000-1" or spaces around the dash are refused too.
    const struct {
        const char *typed;
        std::optional<QString> stored;
    } cases[] = {{"4000-0001", "4000-0001"},   {" 4000-0001 ", "4000-0001"},      {"1200-0001-zz9", "1200-0001-Zz9"},
                 {"", QString()},             {"   ", QString()},               {" BIANCO", std::nullopt},
                 {"4000-1", std::nullopt},    {"4000-0001-", std::nullopt},     {"4000 - 0001", std::nullopt},
                 // Only accounts that take postings: never a conto, nor a sottoconto with ledger accounts.
                 {"4000", std::nullopt},      {"1200-0001", std::nullopt},      {"1200", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(core::ChartAccount::For(db, QString::fromUtf8(c.typed)), c.stored) << c.typed;
    // Without the database, only the "not in the list" reason can be given; with it, a conto and a
    // sottoconto with ledger accounts each get their own message.
    EXPECT_EQ(core::ChartAccount::Refusal("Contropartita", " BIANCO"), "«Contropartita»: «BIANCO» non è nella «Lista conti».");
    // The refusal names why.
    EXPECT_EQ(core::ChartAccount::Refusal(db, "Contropartita", " BIANCO"), "«Contropartita»: «BIANCO» non è nella «Lista conti».");
    EXPECT_EQ(core::ChartAccount::Refusal(db, "Contropartita", "4000"),
              "«Contropartita»: «4000» è un conto e non accetta registrazioni: indicare un suo sottoconto.");
    EXPECT_EQ(core::ChartAccount::Refusal(db, "Contropartita", "1200-0001 "),
              "«Contropartita»: il sottoconto «1200-0001» ha dei partitari e non accetta registrazioni: indicare un suo partitario.");
}
