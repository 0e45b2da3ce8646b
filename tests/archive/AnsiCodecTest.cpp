/*
 * Checks a single-byte Western codec: accented letters, the euro sign and dashes map to single
 * bytes and back, characters outside the set clear ok, and undefined bytes survive a round trip.
 */
#include "archive/AnsiCodec.h"

#include <gtest/gtest.h>

using archive::AnsiCodec;

TEST(AnsiCodecTest, RoundTripsWesternTextAndRefusesOthers)
{
    const QString text = QStringLiteral("Perché € è già Š—ü");
    bool ok = false;
    const QByteArray bytes = AnsiCodec::encode(text, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(bytes, QByteArray("Perch\xE9 \x80 \xE8 gi\xE0 \x8A\x97\xFC"));
    EXPECT_EQ(AnsiCodec::decode(bytes), text);

    // Characters with no byte in the set make encode report failure through ok.
    AnsiCodec::encode(QStringLiteral("日本"), &ok);
    EXPECT_FALSE(ok);
    // The five undefined bytes come back as themselves.
    EXPECT_EQ(AnsiCodec::encode(AnsiCodec::decode(QByteArray("\x81\x8D\x8F\x90\x9D")), &ok),
              QByteArray("\x81\x8D\x8F\x90\x9D"));
    EXPECT_TRUE(ok);
}
