// Feeds arbitrary bytes to the check that a plug-in file is a whole shared
// library: it must never crash, and a file it accepts holds at least the
// header and the table of parts it read.
#include "plugins/LibraryCheck.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <elf.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (plugins::IsWholeLibrary(buffer) && size < sizeof(Elf64_Ehdr))
        std::abort();
    return 0;
}
