#pragma once

// The main window as the program makes it, with its document and catalogue
// commands and its plug-in managers, started on the sample company with a
// program folder that the test fills with plug-in libraries first.

#include "catalog/CatalogCommands.h"
#include "plugins/Plugins.h"
#include "tests/documents/DocumentsFixture.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>

#include <functional>

class PluginsFixture : public DocumentsFixture {
protected:
    // Copies a library into the program folder under a name.
    void install(const char *library, const QString &name)
    {
        const QString target = prg + QLatin1Char('/') + name;
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(library), target)) << name.toStdString();
    }
    // Writes a file of bytes that is no library into the program folder.
    void installJunk(const QString &name, const QByteArray &bytes)
    {
        QFile file(prg + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The main window's options on the fixture's folders and answers, its
    // windows run by the given runner.
    shell::TFTarvelloOptions windowOptions(std::function<int(QDialog &)> runModal)
    {
        shell::TFTarvelloOptions options;
        options.workstationFolder = ws;
        options.programFolder = prg;
        options.executableFolder = prg;
        options.interaction = &answers;
        options.registryFile = dir.file(QStringLiteral("registry.ini"));
        options.runModal = std::move(runModal);
        return options;
    }

    // The window started with the plug-ins of the program folder; the first
    // document's chooser is left with "Annulla" unless a driver waits already.
    shell::TFTarvello &startWithPlugins()
    {
        window = std::make_unique<shell::TFTarvello>(windowOptions([this](QDialog &d) { return runDialog(d); }));
        window->CreateModules();
        commands = new documents::DocumentCommands(*window);
        commands->host().runModal = [this](QDialog &d) { return runDialog(d); };
        catalogue = new catalog::CatalogCommands(*window);
        catalogue->host().runModal = [this](QDialog &d) { return runDialog(d); };
        plugins = &plugins::InstallPlugins(*window, *commands, *catalogue);
        if (beforeLoading)
            beforeLoading();
        if (drivers.empty())
            drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        window->resize(1200, 800);
        window->show();
        window->FormShow();
        QApplication::processEvents();
        return *window;
    }

    // A new document of a type for a customer, with the header confirmed.
    void newDocument(const QString &type, const QString &number, const QString &customer = QStringLiteral("C0002"))
    {
        answers.inputAnswers.push_back(number);
        drivers.push_back(chooseType(type));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        ASSERT_TRUE(commands->NewDocumentDialog({}, customer));
        answers.clear();
    }

    // The item of a menu (the bar or a pop-up) reached by object names.
    QAction *item(const QStringList &path)
    {
        QList<QAction *> level = path.first() == QLatin1String("MainMenu1")
            ? window->menuBar()->actions()
            : window->findChild<QMenu *>(path.first(), Qt::FindDirectChildrenOnly)->actions();
        QAction *found = nullptr;
        for (int i = 1; i < path.size(); ++i) {
            found = nullptr;
            for (QAction *a : level)
                if (a->objectName() == path.at(i) || a->text() == path.at(i))
                    found = a;
            if (!found)
                return nullptr;
            level = found->menu() ? found->menu()->actions() : QList<QAction *>{};
        }
        return found;
    }

    // Runs after the window is made, before its start-up loads the plug-ins.
    std::function<void()> beforeLoading;
    catalog::CatalogCommands *catalogue = nullptr;
    plugins::Plugins *plugins = nullptr;
};
