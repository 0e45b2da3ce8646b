/*
 * Drives a block cipher over one buffer of at most 4096 bytes at a time. encrypt and decrypt first
 * call start, which, unless the chain is continued, has the subclass set up its key and resets the
 * chaining value from the initialisation vector. run then copies the input from a file, a string
 * or a byte array into m_buffer, lets encryptBuffer or decryptBuffer change it in place, and
 * copies it out again. ECB and CBC work on whole blocks and fill the tail with zero bytes, while
 * CFB works on the exact length. m_chain carries the chaining state from buffer to buffer and from
 * call to call.
 */
#include "archive/TCrypto.h"

#include "archive/EArchiver.h"

#include <QFile>
#include <QDateTime>
#include <QRandomGenerator>

#include <cstring>

namespace archive {

TCrypto::TCrypto(int blockSize) : m_blockSize(blockSize)
{
    // One block of room beyond the data, so the zero fill after the last input byte stays inside
    // the buffer.
    m_buffer.resize(kBufferSize + blockSize);
}

TCrypto::~TCrypto()
{
    // The key and the chaining value are zeroed before their memory is released.
    m_key.fill('\0');
    m_chain.fill('\0');
}

void TCrypto::setKey(const QByteArray &key)
{
    // The old key bytes are zeroed before the new key replaces them; detach gives m_key storage of
    // its own rather than sharing the caller's array.
    m_key.fill('\0');
    m_key = key;
    m_key.detach();
}

void TCrypto::start(bool continueChain)
{
    // Continuing keeps both the key schedule and the chaining value from the previous call.
    if (continueChain)
        return;
    setupKey();
    // ECB chains nothing, so no vector is needed.
    if (m_cipherMode == TCipherMode::ECBMode)
        return;
    if (m_iVector.isEmpty()) {
        // Without a vector, m_blockSize printable characters with codes 33 to 125 are drawn from a
        // generator seeded with the current time in milliseconds; they stay in m_iVector, so later
        // calls reuse them.
        QRandomGenerator rng{quint32(QDateTime::currentMSecsSinceEpoch())};
        for (int i = 0; i < m_blockSize; ++i)
            m_iVector.append(char(33 + rng.bounded(93)));
    }
    // A shorter vector is completed with zero bytes.
    m_chain = m_iVector.left(m_blockSize);
    // A longer vector is cut to the block size by left; with 8-byte blocks, a 5-byte vector gets
    // three zero bytes.
    m_chain.append(QByteArray(m_blockSize - m_chain.size(), '\0'));
}

void TCrypto::encrypt(bool continueChain)
{
    start(continueChain);
    run(true);
}

void TCrypto::decrypt(bool continueChain)
{
    start(continueChain);
    run(false);
}

void TCrypto::run(bool encrypting)
{
    char *buf = m_buffer.data();
    auto process = [&] { encrypting ? encryptBuffer() : decryptBuffer(); };
    switch (m_inputType) {
    // The file is read in 4096-byte pieces, and each one is processed and written before the next
    // is read; the chain runs on across pieces, so a file reads as one continuous stream.
    case TSourceType::SourceFile: {
        QFile in(m_inputFilePath);
        QFile out(m_outputFilePath);
        if (!in.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open file %1").arg(m_inputFilePath));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("Cannot create file %1").arg(m_outputFilePath));
        for (;;) {
            const qint64 n = in.read(buf, kBufferSize);
            if (n < 0)
                throw Exception(QStringLiteral("Read error"));
            if (n == 0)
                break;
            // A read returns at most 4096 bytes, so it fits the 16-bit length.
            m_inputLength = quint16(n);
            process();
            // In ECB and CBC the padded length is written: a final read of 4093 bytes with 8-byte
            // blocks leaves a rest of 5, so three zero bytes follow and 4096 bytes are written.
            if (out.write(buf, m_inputLength) != m_inputLength)
                throw Exception(QStringLiteral("Write error"));
        }
        break;
    }
    case TSourceType::SourceString:
        // A string source is only encrypted; decrypt returns without writing any output.
        if (!encrypting)
            return;
        // Only the first 4096 bytes of the string are used.
        m_inputLength = quint16(qMin<qsizetype>(m_inputString.size(), kBufferSize));
        std::memcpy(buf, m_inputString.constData(), m_inputLength);
        process();
        std::memcpy(m_outputPointer, buf, m_inputLength);
        break;
    case TSourceType::SourceByteArray:
        // The caller sets the length beforehand with setInputLength; more than 4096 bytes is cut
        // to 4096.
        m_inputLength = qMin<quint16>(m_inputLength, kBufferSize);
        std::memcpy(buf, m_inputPointer, m_inputLength);
        process();
        std::memcpy(m_outputPointer, buf, m_inputLength);
        break;
    }
}

void TCrypto::padToBlocks()
{
    // A length of 13 with 8-byte blocks leaves a rest of 5, so 3 zero bytes are added and the
    // length becomes 16.
    const int rest = m_inputLength % m_blockSize;
    if (rest == 0)
        return;
    const int fill = m_blockSize - rest;
    std::memset(m_buffer.data() + m_inputLength, 0, fill);
    m_inputLength = quint16(m_inputLength + fill);
}

void TCrypto::encryptBuffer()
{
    auto *buf = reinterpret_cast<unsigned char *>(m_buffer.data());
    auto *chain = reinterpret_cast<unsigned char *>(m_chain.data());
    const int bs = m_blockSize;
    // CFB enciphers the chaining value to get a key stream and xors it into the data, so the
    // output is exactly as long as the input.
    if (m_cipherMode == TCipherMode::CFBMode) {
        for (int pos = 0; pos < m_inputLength; pos += bs) {
            const int n = qMin(bs, m_inputLength - pos);
            std::memcpy(m_block, chain, bs);
            encipherBlock();
            for (int i = 0; i < n; ++i)
                buf[pos + i] ^= m_block[i];
            // A full block becomes the next chaining value; a partial one shifts the register:
            // with 8-byte blocks and 3 bytes, chain bytes 3 to 7 move to 0 to 4 and the 3 new
            // cipher bytes fill 5 to 7.
            if (n == bs) {
                std::memcpy(chain, buf + pos, bs);
            } else {
                std::memmove(chain, chain + n, bs - n);
                std::memcpy(chain + bs - n, buf + pos, n);
            }
        }
        return;
    }
    // ECB and CBC need whole blocks, so the tail is filled with zero bytes first.
    padToBlocks();
    for (int pos = 0; pos < m_inputLength; pos += bs) {
        std::memcpy(m_block, buf + pos, bs);
        // CBC xors the previous cipher block, or the vector for the first block, into the plain
        // block before enciphering.
        if (m_cipherMode == TCipherMode::CBCMode)
            for (int i = 0; i < bs; ++i)
                m_block[i] ^= chain[i];
        encipherBlock();
        std::memcpy(buf + pos, m_block, bs);
        // The cipher block just made is the chaining value for the next block.
        if (m_cipherMode == TCipherMode::CBCMode)
            std::memcpy(chain, m_block, bs);
    }
}

void TCrypto::decryptBuffer()
{
    auto *buf = reinterpret_cast<unsigned char *>(m_buffer.data());
    auto *chain = reinterpret_cast<unsigned char *>(m_chain.data());
    const int bs = m_blockSize;
    if (m_cipherMode == TCipherMode::CFBMode) {
        for (int pos = 0; pos < m_inputLength; pos += bs) {
            const int n = qMin(bs, m_inputLength - pos);
            std::memcpy(m_block, chain, bs);
            encipherBlock();
            // The cipher bytes are saved before the xor overwrites them, since the chaining value
            // is built from the cipher text.
            unsigned char cipher[16];
            std::memcpy(cipher, buf + pos, n);
            for (int i = 0; i < n; ++i)
                buf[pos + i] ^= m_block[i];
            if (n == bs) {
                std::memcpy(chain, cipher, bs);
            } else {
                std::memmove(chain, chain + n, bs - n);
                std::memcpy(chain + bs - n, cipher, n);
            }
        }
        return;
    }
    // The length is rounded up to whole blocks in the same way as in encryption.
    padToBlocks();
    for (int pos = 0; pos < m_inputLength; pos += bs) {
        // The cipher block is kept, because after decipherBlock it becomes the chaining value for
        // the next block.
        unsigned char cipher[16];
        std::memcpy(cipher, buf + pos, bs);
        std::memcpy(m_block, cipher, bs);
        decipherBlock();
        if (m_cipherMode == TCipherMode::CBCMode) {
            for (int i = 0; i < bs; ++i)
                m_block[i] ^= chain[i];
            std::memcpy(chain, cipher, bs);
        }
        std::memcpy(buf + pos, m_block, bs);
    }
}

} // namespace archive
