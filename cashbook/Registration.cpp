/*
 * Registers the cash book as a module in an INI file and reads the euro changeover date from it.
 * RegisterModule first checks the [Cassolva] section and writes nothing when the module is already
 * marked installed at version 1 or later. Otherwise it writes the module entry, points [Indici] at
 * the iCassolva section and fills that section with the index definitions.
 */
#include "cashbook/Registration.h"

#include "cashbook/CashUtil.h"
#include "platform/IniFile.h"

namespace cashbook {

// Each entry's key is written as an iCassolva key and its value as that key's text, in the order
// shown here.
const IndexDefinition CashBookIndexes[9] = {
    {"MOVIMENT_DTEM", "TARVELLO,MOVIMENT,DTEM,DTEM,F,T"},
    {"MOVIMENT_DTRS", "TARVELLO,MOVIMENT,DTRS,DTRS,F,F"},
    {"MOVIMENT_IMPORT", "TARVELLO,MOVIMENT,IMPORT,TIPODOC+ANNO+NMRO+RATA,T,F"},
    {"AREE_AREA", "TARVELLO,AREE,AREA,AREA,F,T"},
    {"OGGETTI_OGGETTI", "TARVELLO,OGGETTI,OGGETTI,AREA+OGGE,T,T"},
    {"MEZZI_MEZZ", "TARVELLO,MEZZI,MEZZ,MEZZ,F,T"},
    {"STAMPE_DESCRIZION", "QUIRATMP,STAMPE,DESCRIZION,DESCRIZION,F,T"},
    {"SCADENZE_SCADENZA", "TARVELLO,SCADENZE,SCADENZA,SCADENZA,F,T"},
    {"SCADENZE_IMPORT", "TARVELLO,SCADENZE,IMPORT,TIPODOC+ANNO+NMRO+RATA,T,F"},
};

bool RegisterModule(platform::IniFile &ini, const QString &executable)
{
    const QString s = QStringLiteral("Cassolva");
    const QString installed = ini.readString(s, QStringLiteral("Installato"), QStringLiteral("N"));
    const int version = ini.readInteger(s, QStringLiteral("Versione"), 0);
    // A missing section reads as "N" and 0, so a fresh file is written. A file with "S" but
    // Versione 0 is written again.
    if (installed == QLatin1String("S") && version >= 1)
        return false;
    ini.writeString(QStringLiteral("Moduli"), s, s);
    // Every write resets Attivo to "N". Versione 1 makes the next call return false before writing
    // anything.
    ini.writeString(s, QStringLiteral("Installato"), QStringLiteral("S"));
    ini.writeString(s, QStringLiteral("Attivo"), QStringLiteral("N"));
    ini.writeString(s, QStringLiteral("Eseguibile"), executable);
    ini.writeInteger(s, QStringLiteral("Versione"), 1);
    ini.writeString(QStringLiteral("Indici"), QStringLiteral("iCassolva"), s);
    // These keys go into the section that [Indici] names, one write per definition.
    for (const IndexDefinition &d : CashBookIndexes)
        ini.writeString(QStringLiteral("iCassolva"), QLatin1String(d.key), QLatin1String(d.value));
    return true;
}

QDate ReadEuroDate(const platform::IniFile &ini)
{
    const QDate d = ParseShortDate(
        ini.readString(QStringLiteral("Tarvello"), QStringLiteral("DataEuro"), QStringLiteral("01/01/2002")));
    // A missing key parses the default string. Text that is present but not a date falls back
    // here, so both cases end on the same date.
    return d.isValid() ? d : QDate(2002, 1, 1);
}

} // namespace cashbook
