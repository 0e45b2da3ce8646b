#pragma once

#include <QDate>
#include <QString>

namespace platform {
class IniFile;
}

namespace cashbook {

// The cash book's entry in the program-folder Tarvello.ini: the external
// module the main program starts, and the definitions of the cash book's
// indexes for the index rebuilding.
//
// Writes the entry unless [Cassolva] Installato is "S" with a Versione of 1
// or more; true when it wrote. `executable` is the name the main program
// starts.
bool RegisterModule(platform::IniFile &ini, const QString &executable);

// The nine index definitions, key and value, in the order they are written.
struct IndexDefinition {
    const char *key;
    const char *value;
};
extern const IndexDefinition CashBookIndexes[9];

// [Tarvello] DataEuro, read as dd/MM/yyyy; 1 January 2002 when it is missing
// or no date.
QDate ReadEuroDate(const platform::IniFile &ini);

} // namespace cashbook
