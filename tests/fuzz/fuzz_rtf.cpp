// Feeds arbitrary bytes to the RTF reader and the RTF template parser: the
// reader must read something or refuse, never crash or run past the data; a
// document read is written back and read again.
#include "reports/RtfReader.h"
#include "reports/RtfTemplate.h"
#include "reports/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    reports::RtfTemplate rtfTemplate;
    rtfTemplate.parse(bytes);
    QTextDocument document;
    reports::RtfReader reader;
    if (reader.read(bytes, document)) {
        QTextDocument again;
        reader.read(reports::WriteRtf(document), again);
    }
    return 0;
}
