#pragma once

#include <QtGlobal>

namespace archive {

// The check of an archive block. It walks the reflected CRC-32 table of
// polynomial 0xEDB88320 laid out as 1024 little-endian bytes, but reads each
// step's word at the BYTE offset of the index, not at the word: that is what
// stored archives hold, so it must stay exactly so. A block's Check field
// holds the complement of the result.
class BlockChecksum {
public:
    static quint32 compute(const char *data, qsizetype length);
    // Up to four independent blocks at once; the walks are interleaved, which
    // is about four times faster than one after the other.
    static void computeMany(const char *const *data, const qsizetype *lengths, int count,
                            quint32 *results);
};

} // namespace archive
