/*
 * Supplies the built-in block decompression and deciphering, each replaced entirely by its handler
 * when one is set.
 */
#include "archive/TExtractor.h"

#include "archive/BlockCodec.h"

namespace archive {

bool TExtractor::uncompressBlock(char *dest, int &destSize, int srcSize, const char *src)
{
    if (onUncompressBlock)
        return onUncompressBlock(dest, destSize, src, srcSize);
    return BlockCodec::uncompress(dest, destSize, src, srcSize);
}

void TExtractor::decryptBlock(char *buffer, int length, int &destSize)
{
    if (onDecryptBlock) {
        // destSize starts at the input length so the handler can shrink it; the same buffer is
        // both source and destination, so deciphering is in place.
        destSize = length;
        onDecryptBlock(buffer, buffer, destSize, length);
        return;
    }
    destSize = BlockCodec::decrypt(m_cipher, keyBytes(), buffer, length);
}

} // namespace archive
