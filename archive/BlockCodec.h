#pragma once

#include <QByteArray>

namespace archive {

class TBlowFish;

// The built-in block transforms of TArchiver and TExtractor: zlib streams and
// the Blowfish framing of encrypted blocks.
class BlockCodec {
public:
    // compress2 into dest; false when zlib fails or the output does not fit.
    static bool compress(char *dest, int &destSize, const char *src, int srcSize, int level);
    // uncompress into dest; false when zlib fails or the output exceeds destSize.
    static bool uncompress(char *dest, int &destSize, const char *src, int srcSize);

    // Enciphers m payload bytes in place in 8-byte units after padding them to
    // whole units, and appends the pad count; the buffer must hold m + 8
    // bytes. Returns the framed length m + p + 1.
    static int encrypt(TBlowFish &cipher, const QByteArray &key, char *buffer, int m);
    // Deciphers a framed block in place; returns the payload length, or -1
    // when the pad count leaves no room (a wrong key or a damaged block).
    static int decrypt(TBlowFish &cipher, const QByteArray &key, char *buffer, int length);

    // The zlib level of a compression level.
    static int zlibLevel(int compressionLevelOrdinal);
};

} // namespace archive
