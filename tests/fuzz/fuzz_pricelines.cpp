// Feeds arbitrary bytes to the reading of price-list lines: the first line is
// taken as a field definition, the rest as lines of a METEL data file read
// with separators chosen by the first byte.
#include "pricelistimport/LisSettings.h"
#include "pricelistimport/PriceLineReader.h"
#include "platform/Windows1252.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace pricelistimport;

namespace {

// A failed property aborts, and the fuzzer reports the abort as a crash together with its input.
void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The layout is parsed once, on the first call, from an in-memory settings text with a
// DEFINIZIONE_LIMITI section, and every later input reuses it.
const QList<FieldDefinition> &metelFields()
{
    static const QList<FieldDefinition> fields = LisSettingsFile::fromData(
        "[DEFINIZIONE_LIMITI]\nSIGLA=1,3,A\nCODPRODUTTORE=4,19,A\nEAN13=20,32,A\nDESCRIZIONE=33,75,A\n"
        "QTAMINORD=81,85,N\nPRZGROS=93,103,N2\nPRZPUB=104,114,N2\nMOLTPRZ=115,120,N\n"
        "CODVALUTA=121,123,A\nUM=124,126,A\nSTATPROD=128,128,A\nFAMSCO=129,136,D\nIVA=137,140,A,22\n")
                                                     .fields();
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte only chooses the options. The rest is decoded as Windows-1252 and split on
    // newlines, so a single byte yields one empty line.
    if (size == 0)
        return 0;
    const QString text = platform::Windows1252::decode(
        QByteArrayView(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1)));
    const QStringList lines = text.split(QLatin1Char('\n'));
    static const char *const separators[] = {"No", ".", ","};
    PriceLineReader::Options options;
    // For example, byte 133 gives thousands separators[133 % 3 = 1] = "." and decimal
    // separators[(133 / 3) % 3 = 2] = ","; bit 7 is set, so siglaPlusDescription is on.
    options.thousands = QLatin1String(separators[data[0] % 3]);
    options.decimal = QLatin1String(separators[(data[0] / 3) % 3]);
    options.siglaPlusDescription = data[0] & 0x80;

    // A definition line reads back as written.
    const FieldDefinition def = ParseFieldDefinition(lines.first());
    // Rebuilding the definition from its name and value must parse to an equal definition.
    check(ParseFieldDefinition(def.name + QLatin1Char('=') + def.value()) == def);
    for (const QString &line : lines) {
        const std::optional<QString> value = ReadFieldText(def, line, options.thousands, options.decimal);
        // A value read for a numeric field without a default must parse as a number, not NaN.
        if (value && def.kind() == QLatin1Char('N') && !def.hasDefault())
            check(!std::isnan(value->toDouble()));
    }

    const PriceLineReader reader(metelFields(), options);
    for (const QString &line : lines) {
        Article a;
        QString reason;
        const PriceLineReader::Result r = reader.read(line, a, &reason);
        // check() must agree with read() on every line, and a Bad result must always give a
        // reason.
        check(reader.check(line) == r);
        if (r == PriceLineReader::Result::Bad)
            check(!reason.isEmpty());
        // An accepted article needs a code, finite non-negative prices, a piece count within
        // 0..32767 and a state within 0..3.
        if (r == PriceLineReader::Result::Article) {
            check(!a.codice.trimmed().isEmpty());
            check(std::isfinite(a.prezzo) && std::isfinite(a.prezzol) && a.prezzo >= 0 && a.prezzol >= 0);
            check(a.npezzi >= 0 && a.npezzi <= 32767);
            check(a.stato >= 0 && a.stato <= 3);
            check(std::isfinite(a.sconto1));
        }
    }
    return 0;
}
