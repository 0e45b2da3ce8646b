#include "core/ExchangeText.h"

#include <gtest/gtest.h>

using core::ExchangeText::Parse;

TEST(ExchangeText, QuotedItemsKeepCommasQuotesAndLineBreaks)
{
    const QString line = core::ExchangeText::Line({"a,b", "dice \"ciao\"", "riga1\r\nriga2", ""});
    // A double quote inside a value is written as two apostrophes.
    EXPECT_EQ(line, "\"a,b\",\"dice ''ciao''\",\"riga1\r\nriga2\",\"\"");
    QList<core::ExchangeText::Record> records;
    QString error;
    ASSERT_TRUE(Parse((line + "\r\n\"x\"\r\n").toLatin1(), &records, &error));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].items, (QStringList{"a,b", "dice ''ciao''", "riga1\r\nriga2", ""}));
    EXPECT_EQ(records[1].line, 3); // the second record starts after the memo's line break
    EXPECT_EQ(records[1].items, QStringList{"x"});
    // A doubled double quote, as other programs write it, is still read as one.
    ASSERT_TRUE(Parse("\"dice \"\"ciao\"\"\"\r\n", &records, &error));
    EXPECT_EQ(records[0].items, QStringList{"dice \"ciao\""});
}

TEST(ExchangeText, OldFilesAndDamage)
{
    QList<core::ExchangeText::Record> records;
    QString error;
    // Apostrophes stay as written; an unquoted item ends at a blank; a trailing comma adds an empty item.
    ASSERT_TRUE(Parse("\"3''\",abc def,\"\xe8\",\n\n\"ultimo\"", &records, &error));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].items, (QStringList{"3''", "abc", "def", QString::fromUtf8("è"), ""}));
    EXPECT_EQ(records[1].line, 3);
    EXPECT_FALSE(Parse("\"a\",\"b\"\r\n\"aperta,c\r\n", &records, &error));
    EXPECT_EQ(error, "Virgolette non chiuse alla riga 2.");
}
