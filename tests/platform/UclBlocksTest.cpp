/*
 * Checks the block framing of UclBlocks. The tests expect compress to cut the input into BlockSize
 * pieces, each written as a 4-byte little-endian length followed by its compressed payload, and
 * decompress to return the joined text with a complete flag. The helpers build repeatable sample
 * text and hand-made frame headers, and blocksOf cuts a framed sequence back into frames so a test
 * can count, inspect and recombine them. The damage tests join a bad frame after a good first
 * block and expect decompress to stop there, keeping only the first block's text and reporting the
 * sequence as incomplete.
 */
#include "platform/UclBlocks.h"

#include <gtest/gtest.h>

#include <ucl/ucl.h>

#include <QList>
#include <QRandomGenerator>
#include <QtEndian>

using platform::UclBlocks;

namespace {

// Text that compresses like a result table, but not to nothing.
QByteArray sampleText(qsizetype size)
{
    QByteArray text;
    // A fixed seed makes QRandomGenerator give the same numbers on every run, so the text and its
    // compressed size are reproducible.
    QRandomGenerator random(42);
    while (text.size() < size)
        text += "\"ART" + QByteArray::number(random.bounded(100000)) + "\",\"Descrizione "
                + QByteArray::number(random.bounded(1000)) + "\",\"12.50\",\r\n";
    // The loop can overshoot by up to one row; truncating gives exactly size bytes, so the tests
    // can land exactly on block boundaries.
    text.truncate(size);
    return text;
}

QByteArray lengthBytes(qint32 length)
{
    char bytes[4];
    // Frame lengths are 4 bytes little-endian; a negative length is written in two's complement,
    // which the damage cases rely on.
    qToLittleEndian(length, bytes);
    return QByteArray(bytes, 4);
}

// Splits a framed sequence into its blocks, framing included.
QList<QByteArray> blocksOf(const QByteArray &framed)
{
    QList<QByteArray> blocks;
    for (qsizetype pos = 0; pos < framed.size();) {
        // Trusts each length field, so it is applied only to sequences that compress produced.
        const qint32 length = qFromLittleEndian<qint32>(framed.constData() + pos);
        // Each piece keeps its 4-byte header, so pieces can be concatenated again into a valid
        // sequence.
        blocks.append(framed.mid(pos, 4 + length));
        pos += 4 + length;
    }
    return blocks;
}

} // namespace

TEST(UclBlocksTest, ThreeBlocksDecompressCompletely)
{
    const QByteArray text = sampleText(2 * UclBlocks::BlockSize + 1234);
    const QByteArray framed = UclBlocks::compress(text);
    // 2 × BlockSize + 1234 bytes need two full blocks and a third block of 1234 bytes.
    ASSERT_EQ(blocksOf(framed).size(), 3);
    EXPECT_LT(framed.size(), text.size());

    const UclBlocks::Result result = UclBlocks::decompress(framed);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.data, text);
}

TEST(UclBlocksTest, EmptyInputAndExactBlockSizes)
{
    // An empty sequence counts as complete, and compressing nothing produces no frames at all.
    const UclBlocks::Result empty = UclBlocks::decompress(QByteArray());
    EXPECT_TRUE(empty.complete);
    EXPECT_TRUE(empty.data.isEmpty());
    EXPECT_TRUE(UclBlocks::compress(QByteArray()).isEmpty());

    for (const qsizetype size : {qsizetype(1), qsizetype(UclBlocks::BlockSize), qsizetype(2 * UclBlocks::BlockSize)}) {
        const QByteArray text = sampleText(size);
        const QByteArray framed = UclBlocks::compress(text);
        // The expected count is the size rounded up to whole blocks: 1 byte gives 1, BlockSize
        // gives 1 and 2 × BlockSize gives 2, so an exact multiple adds no empty trailing block.
        EXPECT_EQ(blocksOf(framed).size(), (size + UclBlocks::BlockSize - 1) / UclBlocks::BlockSize);
        const UclBlocks::Result result = UclBlocks::decompress(framed);
        EXPECT_TRUE(result.complete);
        EXPECT_EQ(result.data, text);
    }
}

TEST(UclBlocksTest, IncompressibleBlocksStayWithinTheBuffer)
{
    // Random bytes do not compress, so a payload may come out larger than its input.
    QByteArray noise(3 * UclBlocks::BlockSize, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &c : noise)
        c = char(random.bounded(256));
    const QByteArray framed = UclBlocks::compress(noise);
    for (const QByteArray &block : blocksOf(framed))
        EXPECT_LE(block.size() - 4, UclBlocks::BufferSize);
    const UclBlocks::Result result = UclBlocks::decompress(framed);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.data, noise);
}

TEST(UclBlocksTest, DamagedSequencesKeepTheBlocksBefore)
{
    const QByteArray text = sampleText(2 * UclBlocks::BlockSize);
    const QByteArray good = UclBlocks::compress(text);
    const QList<QByteArray> blocks = blocksOf(good);
    ASSERT_EQ(blocks.size(), 2);
    const QByteArray first = blocks[0];
    // Only this text may survive in every damaged case below.
    const QByteArray firstText = text.left(UclBlocks::BlockSize);

    // A block cut short inside its own frame: the stream ends before its end mark.
    const QByteArray payload = blocks[1].mid(4);
    // The header matches the shortened payload, so the length check passes and only the decoder
    // can find the damage.
    const QByteArray corrupted = lengthBytes(qint32(payload.size() - 1)) + payload.chopped(1);

    struct Case {
        const char *what;
        QByteArray tail;
    };
    // A good block after the damage must not be read: the sequence ends there.
    const QByteArray next = blocks[1];
    // The two truncated cases end the input inside a header or a payload; the others put a bad
    // frame before the intact second block.
    const Case cases[] = {
        {"block length 40000", lengthBytes(40000) + QByteArray(40000, 'x') + next},
        {"length just above the buffer",
         lengthBytes(UclBlocks::BufferSize + 1) + QByteArray(UclBlocks::BufferSize + 1, 'x') + next},
        {"negative length", lengthBytes(-1) + next},
        {"zero length", lengthBytes(0) + next},
        {"garbage block", lengthBytes(16) + QByteArray(16, '\xff') + next},
        {"block without its end", corrupted + next},
        {"truncated length", lengthBytes(12).left(3)},
        {"truncated block", next.left(next.size() - 1)},
    };
    for (const Case &c : cases) {
        const UclBlocks::Result result = UclBlocks::decompress(first + c.tail);
        EXPECT_FALSE(result.complete) << c.what;
        EXPECT_EQ(result.data, firstText) << c.what;
    }
}

TEST(UclBlocksTest, BlockExpandingBeyondBlockSizeStops)
{
    // A valid NRV2E stream whose output is larger than one block.
    ASSERT_EQ(ucl_init(), UCL_E_OK);
    const QByteArray text = sampleText(UclBlocks::BlockSize + 100);
    // Twice BufferSize leaves room for the compressor's output; ucl_nrv2e_99_compress writes the
    // real length back into packedLength.
    QByteArray packed(UclBlocks::BufferSize * 2, Qt::Uninitialized);
    ucl_uint packedLength = ucl_uint(packed.size());
    ASSERT_EQ(ucl_nrv2e_99_compress(reinterpret_cast<const unsigned char *>(text.constData()),
                                    ucl_uint(text.size()), reinterpret_cast<unsigned char *>(packed.data()),
                                    &packedLength, nullptr, 10, nullptr, nullptr),
              UCL_E_OK);
    packed.truncate(qsizetype(packedLength));
    // The frame must pass the length check, so only the size of the decoded output can stop it.
    ASSERT_LE(packed.size(), UclBlocks::BufferSize);

    // A valid 100-byte first block shows that output decoded before the oversized block is kept.
    const QByteArray first = UclBlocks::compress(text.left(100));
    const UclBlocks::Result result =
        UclBlocks::decompress(first + lengthBytes(qint32(packed.size())) + packed);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.data, text.left(100));
}
