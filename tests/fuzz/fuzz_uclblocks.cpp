// Feeds arbitrary bytes to the result-block decompressor, and checks that
// whatever it decompressed survives compressing and decompressing again.
#include "platform/UclBlocks.h"

#include <cstdint>
#include <cstdlib>

using platform::UclBlocks;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Each block is at least a 4-byte length and gives at most one block of text.
    const UclBlocks::Result result = UclBlocks::decompress(bytes);
    check(result.data.size() <= qsizetype(size / 4) * UclBlocks::BlockSize);
    if (bytes.isEmpty())
        check(result.complete && result.data.isEmpty());

    // (The compressor is slow to start, so only when there is something.)
    if (!result.data.isEmpty()) {
        const UclBlocks::Result again = UclBlocks::decompress(UclBlocks::compress(result.data));
        check(again.complete && again.data == result.data);
    }
    return 0;
}
