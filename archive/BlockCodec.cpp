/*
 * Wraps zlib compression and blowfish block encryption for archive blocks, and maps
 * compression-level ordinals to zlib levels. Sizes are passed in place: destSize holds the
 * capacity on entry and the produced length on success.
 */
#include "archive/BlockCodec.h"

#include "archive/TBlowFish.h"

#include <zlib.h>

namespace archive {

bool BlockCodec::compress(char *dest, int &destSize, const char *src, int srcSize, int level)
{
    uLongf out = uLongf(destSize);
    const int rc = ::compress2(reinterpret_cast<Bytef *>(dest), &out,
                               reinterpret_cast<const Bytef *>(src), uLong(srcSize), level);
    // On failure, such as a buffer too small, destSize keeps the capacity passed in.
    if (rc != Z_OK)
        return false;
    destSize = int(out);
    return true;
}

bool BlockCodec::uncompress(char *dest, int &destSize, const char *src, int srcSize)
{
    uLongf out = uLongf(destSize);
    const int rc = ::uncompress(reinterpret_cast<Bytef *>(dest), &out,
                                reinterpret_cast<const Bytef *>(src), uLong(srcSize));
    if (rc != Z_OK)
        return false;
    destSize = int(out);
    return true;
}

int BlockCodec::encrypt(TBlowFish &cipher, const QByteArray &key, char *buffer, int m)
{
    // p pads m up to a multiple of 8: m = 13 gives p = 3, so two 8-byte units are encrypted in
    // place.
    const int p = (8 - m % 8) % 8;
    cipher.setKey(key);
    cipher.setInputType(TCrypto::TSourceType::SourceByteArray);
    cipher.setCipherMode(TCrypto::TCipherMode::ECBMode);
    // The padding bytes are encrypted with whatever the buffer already holds there. The buffer
    // must have room for m + p + 1 bytes.
    for (int k = 0; k < (m + p) / 8; ++k) {
        cipher.setInputLength(8);
        cipher.setInputPointer(buffer + 8 * k);
        cipher.setOutputPointer(buffer + 8 * k);
        cipher.encrypt(k > 0);
    }
    // The pad count goes in one plain byte after the encrypted units: for m = 13 it is byte 16,
    // and 17 is returned.
    buffer[m + p] = char(p);
    return m + p + 1;
}

int BlockCodec::decrypt(TBlowFish &cipher, const QByteArray &key, char *buffer, int length)
{
    if (length < 1)
        return -1;
    // The trailing byte is read as the pad count. For length 17 with pad 3, m = 13 and (17 - 1) /
    // 8 = 2 units are decrypted.
    const int pad = static_cast<unsigned char>(buffer[length - 1]);
    const int m = length - 1 - pad;
    // An empty buffer, or a pad count larger than the data, gives -1 before the cipher is touched.
    if (m < 0)
        return -1;
    cipher.setKey(key);
    cipher.setInputType(TCrypto::TSourceType::SourceByteArray);
    cipher.setCipherMode(TCrypto::TCipherMode::ECBMode);
    const int units = (length - 1) / 8;
    for (int k = 0; k < units; ++k) {
        cipher.setInputLength(8);
        cipher.setInputPointer(buffer + 8 * k);
        cipher.setOutputPointer(buffer + 8 * k);
        cipher.decrypt(k > 0);
    }
    return m;
}

int BlockCodec::zlibLevel(int ordinal)
{
    // Ordinals follow the order of TCompressionLevel. Any value outside 0 to 3 gives level 0
    // (store only).
    switch (ordinal) {
    case 0: return 9;                     // clMaximum
    case 1: return Z_DEFAULT_COMPRESSION; // clNormal
    case 2: return 5;                     // clFast
    case 3: return 1;                     // clSuperFast
    default: return 0;                    // clNone
    }
}

} // namespace archive
