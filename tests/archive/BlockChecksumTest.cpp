#include "archive/BlockChecksum.h"

#include "ArchiveTestSupport.h"

#include <gtest/gtest.h>

using archive::BlockChecksum;

TEST(BlockChecksumTest, MatchesTheFormatsExampleNotStandardCrc)
{
    // Blocks store the complement of this value, as RawArchive::block does, and that complement
    // still differs from standard CRC-32.
    EXPECT_EQ(BlockChecksum::compute("abc", 3), 0x6CD439F9u);
    EXPECT_EQ(~BlockChecksum::compute("abc", 3), 0x932BC606u);
    EXPECT_NE(~BlockChecksum::compute("abc", 3), 0x352441C2u); // standard CRC-32
    // An empty input gives all ones.
    EXPECT_EQ(BlockChecksum::compute("", 0), 0xFFFFFFFFu);
}

TEST(BlockChecksumTest, ManyAtOnceEqualsOneByOne)
{
    const QByteArray a = archivetest::noise(1000, 1), b = archivetest::text(777),
                     c = archivetest::noise(3, 2), d = archivetest::noise(4096, 3);
    const char *data[4] = {a.constData(), b.constData(), c.constData(), d.constData()};
    const qsizetype lengths[4] = {a.size(), b.size(), c.size(), d.size()};
    quint32 results[4];
    // Lengths of 1000, 777, 3 and 4096 bytes, so the batch path must handle sizes that differ and
    // are not multiples of one another.
    BlockChecksum::computeMany(data, lengths, 4, results);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(results[i], BlockChecksum::compute(data[i], lengths[i])) << i;
    // With a count of 2 only the first two results are written; results[1] must still match.
    BlockChecksum::computeMany(data, lengths, 2, results);
    EXPECT_EQ(results[1], BlockChecksum::compute(data[1], lengths[1]));
}
