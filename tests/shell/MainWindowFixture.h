#pragma once

#include "ShellFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "shell/TFTarvello.h"

#include <QApplication>

#include <memory>

// A main window started on a program folder and a per-workstation folder in
// a temporary folder, with scripted answers in place of the message dialogs
// and a settings file in place of the registry.
class MainWindowFixture : public ShellFixture {
protected:
    void TearDown() override
    {
        window.reset();
        ShellFixture::TearDown();
    }

    QString registryFile() const { return dir.file(QStringLiteral("registry.ini")); }

    // The suite's programs are in `executableFolder` (default: the program folder).
    shell::TFTarvello &makeWindow(const QString &executableFolder = QString())
    {
        shell::TFTarvelloOptions options;
        options.workstationFolder = ws;
        options.programFolder = prg;
        options.executableFolder = executableFolder.isEmpty() ? prg : executableFolder;
        options.interaction = plainDialogs ? nullptr : &answers;
        options.registryFile = registryFile();
        window = std::make_unique<shell::TFTarvello>(options);
        return *window;
    }

    // Made, shown and started, as the program body does.
    shell::TFTarvello &start()
    {
        shell::TFTarvello &w = window ? *window : makeWindow();
        w.CreateModules();
        w.show();
        w.FormShow();
        QApplication::processEvents();
        return w;
    }

    // Closes the window as a person does; true when it closed.
    bool closeWindow()
    {
        const bool closed = window->close();
        QApplication::processEvents();
        return closed;
    }

    platform::ScriptedUserInteraction answers;
    // Set before makeWindow(): the messages are the program's own message
    // boxes, to be worked by testsupport::ModalScripts.
    bool plainDialogs = false;
    std::unique_ptr<shell::TFTarvello> window;
};
