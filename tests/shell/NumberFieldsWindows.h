#pragma once

// The main window's settings dialogs opened for the field walker from
// their menu commands and run with exec(), as the program runs them.
// Shared by the walk of the program's own calls and the walk by hand
// through the window system.

#include "MainWindowFixture.h"

#include "tests/support/FieldWalker.h"
#include "tests/support/ModalScripts.h"

#include <QAction>

class ShellNumberFields : public MainWindowFixture {
protected:
    // "Configurazione" and "Gestione anno contabile".
    static constexpr const char *settingsCommands[] = {"ServiziConfigurazioneTarvello", "ServiziGestioneAnnoContabile"};

    // Opens each settings dialog, walks it and closes it.
    void walkTheSettings(testsupport::ModalScripts &modal)
    {
        if (!plainDialogs)
            walker.readMessagesFrom(answers);
        for (const char *action : settingsCommands) {
            modal.scripts.push_back([this](QDialog &d) {
                walker.walk(d);
                d.reject();
            });
            window->Action(QString::fromLatin1(action))->trigger();
            QApplication::processEvents();
        }
    }

    testsupport::FieldWalker walker;
};
