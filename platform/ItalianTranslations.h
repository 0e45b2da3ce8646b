#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace platform {

// Italian (Italy) as the default locale, whatever the system's is, and
// Qt's own texts (file dialogs, input boxes, the menus of text fields, the
// buttons of message boxes) in Italian: a translator on "qtbase_it" from
// Qt's translations folder (Debian's qt6-translations-l10n), else from a
// "translations" folder beside the program, for a copy installed without
// that package; and a translator of our own for the few texts of Qt that
// its catalogue lacks (the "Cartella" of the file dialogs). Every program of
// the suite calls it right after making its application object. False when
// no catalogue was found: the program goes on with Qt's English texts (our
// own few texts excepted).
bool LoadItalianTranslations(QCoreApplication &app);

// The folders looked in, in order.
QStringList ItalianTranslationFolders();

} // namespace platform
