/*
 * Each block hook uses the matching callback when one is set, and otherwise BlockCodec with the
 * Blowfish cipher and the root's key bytes. The pickers go to the dialogs' folder and file
 * selectors instead of the root's text prompts.
 */
#include "archive/TArchiver.h"

#include "archive/BlockCodec.h"

namespace archive {

bool TArchiver::compressBlock(char *dest, int &destSize, int srcSize, const char *src)
{
    // The callback receives the raw m_compressionLevel, while the codec gets the level mapped
    // through zlibLevel.
    if (onCompressBlock)
        return onCompressBlock(dest, destSize, src, srcSize, m_compressionLevel);
    return BlockCodec::compress(dest, destSize, src, srcSize, getCompressionLevel());
}

void TArchiver::cryptBlock(char *buffer, int &size)
{
    if (onCryptBlock) {
        // Encryption works in place: source and destination are the same buffer, and size comes
        // back as the encrypted length.
        const int source = size;
        onCryptBlock(buffer, buffer, size, source);
        return;
    }
    size = BlockCodec::encrypt(m_cipher, keyBytes(), buffer, size);
}

bool TArchiver::uncompressBlock(char *dest, int &destSize, int srcSize, const char *src)
{
    if (onUncompressBlock)
        return onUncompressBlock(dest, destSize, src, srcSize);
    return BlockCodec::uncompress(dest, destSize, src, srcSize);
}

void TArchiver::decryptBlock(char *buffer, int length, int &destSize)
{
    if (onDecryptBlock) {
        // destSize starts at the input length, so a callback that leaves it alone reports an
        // unchanged size.
        destSize = length;
        onDecryptBlock(buffer, buffer, destSize, length);
        return;
    }
    destSize = BlockCodec::decrypt(m_cipher, keyBytes(), buffer, length);
}

int TArchiver::getCompressionLevel() const
{
    return BlockCodec::zlibLevel(int(m_compressionLevel));
}

bool TArchiver::askDirectory(const QString &prompt, QString &folder)
{
    return m_dialogs->selectDirectory(prompt, folder);
}

bool TArchiver::askFileName(const QString &prompt, QString &fileName)
{
    return m_dialogs->selectFile(prompt, fileName);
}

std::unique_ptr<TCustomArchiver> TArchiver::createSibling() const
{
    // The sibling shares this archiver's dialogs, so it asks through the same windows or script.
    return std::make_unique<TArchiver>(m_dialogs);
}

} // namespace archive
