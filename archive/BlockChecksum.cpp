/*
 * Computes the archive block check with a table built at compile time. compute walks one buffer.
 * computeMany interleaves four walks over the shared length and then finishes each buffer's tail
 * alone. compute returns the raw register, without the final complement.
 */
#include "archive/BlockChecksum.h"

#include <array>
#include <cstdint>

namespace archive {

namespace {

struct Table {
    std::array<quint32, 256> word{};
    constexpr Table()
    {
        // Three spare bytes keep the four-byte reads at any offset from 0 to 255 inside the array.
        std::array<unsigned char, 1024 + 3> bytes{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
            // Each table entry is laid out lowest byte first, at bytes 4i to 4i+3.
            for (int b = 0; b < 4; ++b)
                bytes[4 * i + b] = static_cast<unsigned char>(c >> (8 * b));
        }
        // The word at byte offset k; the reads stay inside the 1024 bytes.
        for (int k = 0; k < 256; ++k)
            word[k] = quint32(bytes[k]) | quint32(bytes[k + 1]) << 8 |
                      quint32(bytes[k + 2]) << 16 | quint32(bytes[k + 3]) << 24;
    }
};

constexpr Table kTable;

inline quint32 step(quint32 c, unsigned char b)
{
    // Standard reflected update: shift the register right by one byte, and pick the table word
    // from the low byte of the register XOR the input byte.
    return (c >> 8) ^ kTable.word[(c ^ b) & 0xFF];
}

} // namespace

quint32 BlockChecksum::compute(const char *data, qsizetype length)
{
    // The register starts with all bits set. An empty block returns 0xFFFFFFFF.
    quint32 c = 0xFFFFFFFFu;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < length; ++i)
        c = step(c, p[i]);
    return c;
}

void BlockChecksum::computeMany(const char *const *data, const qsizetype *lengths, int count,
                                quint32 *results)
{
    // Any count other than 4 falls back to one walk per block.
    if (count != 4) {
        for (int i = 0; i < count; ++i)
            results[i] = compute(data[i], lengths[i]);
        return;
    }
    const auto *p0 = reinterpret_cast<const unsigned char *>(data[0]);
    const auto *p1 = reinterpret_cast<const unsigned char *>(data[1]);
    const auto *p2 = reinterpret_cast<const unsigned char *>(data[2]);
    const auto *p3 = reinterpret_cast<const unsigned char *>(data[3]);
    // The interleaved part covers only the shortest length. For lengths 10, 7, 12, 7, seven steps
    // are interleaved, then tails of 3, 0, 5 and 0 bytes are walked per block.
    qsizetype common = lengths[0];
    for (int i = 1; i < 4; ++i)
        common = qMin(common, lengths[i]);
    quint32 c0 = 0xFFFFFFFFu, c1 = c0, c2 = c0, c3 = c0;
    for (qsizetype i = 0; i < common; ++i) {
        c0 = step(c0, p0[i]);
        c1 = step(c1, p1[i]);
        c2 = step(c2, p2[i]);
        c3 = step(c3, p3[i]);
    }
    quint32 c[4] = {c0, c1, c2, c3};
    for (int s = 0; s < 4; ++s) {
        const auto *p = reinterpret_cast<const unsigned char *>(data[s]);
        for (qsizetype i = common; i < lengths[s]; ++i)
            c[s] = step(c[s], p[i]);
        results[s] = c[s];
    }
}

} // namespace archive
