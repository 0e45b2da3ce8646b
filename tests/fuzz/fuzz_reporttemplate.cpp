// Feeds arbitrary bytes to the report template reader: it must give a layout
// or a TemplateError, never crash. A layout read is written back and read again.
#include "reports/ReportTemplate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const reports::ReportLayout layout =
            reports::ReportTemplate::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        reports::ReportTemplate::read(reports::ReportTemplate::write(layout));
    } catch (const reports::TemplateError &) {
    }
    return 0;
}
