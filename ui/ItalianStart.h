#pragma once

class QApplication;

namespace ui {

// What every program of the suite does first, right after making its
// application object: it works in Italian whatever the system says. Italian
// (Italy) becomes the default locale, Qt's own texts are Italian
// (platform::LoadItalianTranslations), and the file dialogs show their sizes
// and dates the Italian way too (Qt formats those two columns with the
// system's locale, not the default one). The system's locale itself stays
// as it is: what follows the system (the archive engine's language) still
// reads it through QLocale::system(). No field types a key with Alt that no
// button took (installAltKeyRule), and a click on a grey field takes the
// keyboard as one on a field shown only does (installGreyBoxRule).
void StartInItalian(QApplication &app);

} // namespace ui
