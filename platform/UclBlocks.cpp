/*
 * Frames data as compressed blocks. compress cuts the input into BlockSize pieces, packs each with
 * NRV2E and writes its packed length before it. decompress walks those lengths back, expands each
 * block into one reused buffer and appends it to the result. Both run the library check first,
 * which throws on failure.
 */
#include "platform/UclBlocks.h"

#include <ucl/ucl.h>

#include <QtEndian>

#include <stdexcept>

namespace platform {

namespace {

// The library checks once that it was built for this ABI.
void ensureUclInitialised()
{
    // A function-local static runs ucl_init once, even across threads, and caches a failure, so
    // every later call throws again.
    static const bool ok = ucl_init() == UCL_E_OK;
    if (!ok)
        throw std::runtime_error("libucl initialisation failed");
}

} // namespace

UclBlocks::Result UclBlocks::decompress(const QByteArray &blocks)
{
    ensureUclInitialised();
    Result result;
    const auto *in = reinterpret_cast<const unsigned char *>(blocks.constData());
    const qsizetype size = blocks.size();
    QByteArray block(BlockSize, Qt::Uninitialized);
    qsizetype pos = 0;
    while (pos < size) {
        // Fewer than four bytes left cannot hold a length, so three trailing bytes, for example,
        // mark the result incomplete.
        if (size - pos < 4) {
            result.complete = false;
            break;
        }
        const qint32 length = qFromLittleEndian<qint32>(in + pos);
        pos += 4;
        // Comparing against size - pos rather than pos + length keeps the check free of overflow.
        if (length < 0 || length > BufferSize || length > size - pos) {
            result.complete = false;
            break;
        }
        // Reset for each block, because the call overwrites it with the number of bytes produced.
        ucl_uint outLength = BlockSize;
        const int rc = ucl_nrv2e_decompress_safe_8(in + pos, ucl_uint(length),
                                                   reinterpret_cast<unsigned char *>(block.data()),
                                                   &outLength, nullptr);
        if (rc != UCL_E_OK || outLength > ucl_uint(BlockSize)) {
            result.complete = false;
            break;
        }
        result.data.append(block.constData(), qsizetype(outLength));
        pos += length;
    }
    return result;
}

QByteArray UclBlocks::compress(const QByteArray &data)
{
    ensureUclInitialised();
    QByteArray out;
    QByteArray packed(BufferSize, Qt::Uninitialized);
    // 70000 bytes become blocks of 32768, 32768 and 4464 bytes before packing. Empty input gives
    // empty output, which decompress reads as complete and empty.
    for (qsizetype pos = 0; pos < data.size(); pos += BlockSize) {
        const qsizetype chunk = qMin<qsizetype>(BlockSize, data.size() - pos);
        ucl_uint packedLength = ucl_uint(packed.size());
        const int rc = ucl_nrv2e_99_compress(
            reinterpret_cast<const unsigned char *>(data.constData() + pos), ucl_uint(chunk),
            reinterpret_cast<unsigned char *>(packed.data()), &packedLength, nullptr, 10, nullptr,
            nullptr);
        if (rc != UCL_E_OK)
            throw std::runtime_error("UCL compression failed");
        char length[4];
        qToLittleEndian<qint32>(qint32(packedLength), length);
        out.append(length, 4);
        out.append(packed.constData(), qsizetype(packedLength));
    }
    return out;
}

} // namespace platform
