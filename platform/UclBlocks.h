#pragma once

#include <QByteArray>

namespace platform {

// The block framing of compressed data-server results: a sequence of blocks,
// each a 32-bit little-endian signed length L followed by L bytes of UCL
// NRV2E data (byte-wise bit buffer) that expand to at most 32768 bytes.
class UclBlocks {
public:
    // Uncompressed size of one block, as the server cuts its text.
    static constexpr int BlockSize = 32768;
    // Largest compressed block the reader accepts: 32768 + 32768/8 + 256.
    static constexpr int BufferSize = BlockSize + BlockSize / 8 + 256;

    struct Result {
        QByteArray data;       // the decompressed bytes of every whole block read
        bool complete = true;  // false when the input ended early or was damaged
    };

    // Decompresses block after block until the input is used up. A truncated
    // length, a truncated block, a length that is negative or above
    // BufferSize, or a block that does not decompress cleanly ends the work
    // early: the blocks before it are returned and complete is false.
    static Result decompress(const QByteArray &blocks);

    // Compresses data in BlockSize pieces into the same framing (what the
    // data server does; used by tests and test servers).
    static QByteArray compress(const QByteArray &data);
};

} // namespace platform
