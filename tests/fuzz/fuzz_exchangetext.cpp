// Feeds arbitrary bytes to the reader of the exchange and block files: it
// must never crash, and every record it gives names the line it starts on.
#include "core/ExchangeText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<core::ExchangeText::Record> records;
    QString error;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (core::ExchangeText::Parse(bytes, &records, &error)) {
        int previous = 0;
        for (const core::ExchangeText::Record &r : records) {
            if (r.line < 1 || r.line < previous)
                std::abort();
            previous = r.line;
        }
    }
    return 0;
}
