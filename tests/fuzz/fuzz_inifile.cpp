// Feeds arbitrary bytes to the settings-file parser and checks that reading,
// writing and re-reading keep their promises.
#include "platform/IniFile.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using platform::IniFile;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool isStrictUtf8(const QByteArray &data)
{
    return QString::fromUtf8(data).toUtf8() == data;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    IniFile ini = IniFile::fromData(bytes);

    // An unchanged file writes back byte for byte (a UTF-8 file cut inside its
    // last character loses only that character).
    const QByteArray out = ini.toByteArray();
    if (ini.encoding() == IniFile::Encoding::Windows1252 || isStrictUtf8(bytes))
        check(out == bytes);

    // Reading the written bytes gives the same settings.
    const IniFile again = IniFile::fromData(out);
    const QStringList sections = ini.sections();
    check(again.sections() == sections);
    for (const QString &section : sections) {
        const QStringList keys = ini.keys(section);
        check(again.keys(section) == keys);
        for (const QString &key : keys) {
            check(ini.hasKey(section, key));
            check(again.readString(section, key) == ini.readString(section, key));
            (void)ini.readInteger(section, key, 0);
            (void)ini.readDouble(section, key, 0.0);
            (void)ini.readBool(section, key, false);
        }
    }

    // Writes read back as written, whatever was in the file.
    const QString value = QString::fromUtf8(bytes.left(40)).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    const QString section = sections.isEmpty() ? QStringLiteral("Nuova") : sections.constFirst();
    ini.writeString(section, QStringLiteral("FuzzKey"), value);
    ini.writeString(QStringLiteral("Fuzz Sezione"), QStringLiteral("Valore"), QStringLiteral(" a,b=c "));
    const IniFile written = IniFile::fromData(ini.toByteArray());
    check(written.readString(section, QStringLiteral("fuzzkey")) == value);
    check(written.readString(QStringLiteral("fuzz sezione"), QStringLiteral("valore")) == QStringLiteral(" a,b=c "));

    ini.eraseSection(section);
    check(!ini.hasSection(section));
    return 0;
}
