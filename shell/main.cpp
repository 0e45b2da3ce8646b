#include "ui/Application.h"
#include "ui/EndWithWindow.h"
#include "ui/ItalianStart.h"
#include "ui/ScreenFit.h"
#include "core/EngineRoutines.h"
#include "catalog/CatalogCommands.h"
#include "catalog/PriceCards.h"
#include "warehouse/WarehouseCommands.h"
#include "worksites/WorkSiteCommand.h"
#include "documents/DocumentCommands.h"
#include "duedates/DueDateCommand.h"
#include "plugins/Plugins.h"
#include "platform/ScriptedUserInteraction.h"
#include "shell/MessageDialog.h"
#include "shell/ServiceCommands.h"
#include "core/ProgramFolders.h"
#include "shell/SingleInstance.h"
#include "shell/StartupRefusal.h"
#include "shell/Splash.h"
#include "shell/TFTarvello.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// Test and documentation hooks, named by environment variables:
// TARVELLO_RAISE_LOG=<file>  a line is added to the file each time another
//                            copy asks this one to come to the front;
// TARVELLO_SCREENSHOT=<png>  once started, the main window is saved as a
//                            picture and the program closes;
// TARVELLO_SCREENSHOT_ACTION=<action>  the main window's action is run first
//                            and the window it opens is the picture; its place
//                            on the screen is written after the picture's name.
void noteRaise()
{
    const QString log = qEnvironmentVariable("TARVELLO_RAISE_LOG");
    if (log.isEmpty())
        return;
    QFile file(log);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write("portato in primo piano\n");
}

// Without a screen there is nobody to read a message box: the start-up's
// plain messages go to the terminal then.
bool withoutScreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}

class StartupMessages : public shell::PlainDialogs {
public:
    void showMessage(const QString &text) override
    {
        if (withoutScreen())
            QTextStream(stderr) << text << Qt::endl;
        else
            shell::PlainDialogs::showMessage(text);
    }
};

} // namespace

// Tarvello <per-workstation folder>
int main(int argc, char **argv)
{
    ui::Application app(argc, argv);
    ui::StartInItalian(app);
    ui::ScreenFit::install(app);
    QApplication::setOrganizationName(QStringLiteral("vardo"));
    QApplication::setApplicationName(QStringLiteral("Tarvello"));
    QApplication::setApplicationVersion(QStringLiteral(TARVELLO_VERSION));

    // 1. The per-workstation folder is the one argument the program needs.
    const QString workstation = core::ProgramFolders::workstationFolder(QApplication::arguments());
    if (workstation.trimmed().isEmpty()) {
        shell::ShowStartupRefusal(shell::TarvelloStartHelp());
        return 1;
    }

    // 2. One copy per user and program file: a second one brings the first
    //    to the front and ends.
    shell::SingleInstance instance(QApplication::applicationFilePath());
    if (!instance.tryRunAsFirst())
        return 0;

    // 3. The old engine's shared-access switch (nothing to switch here).
    core::EnableLocalShare();

    // 4. The splash window while the main window and the long-lived modules
    //    are made; then the message loop, where the main window's first
    //    showing does the real start-up.
    //    Its picture is shipped beside the program file.
    StartupMessages plain;
    auto splash = std::make_unique<shell::TFSplash>(core::ProgramFolders::executableFolder(), &plain);
    splash->FormShow();
    shell::TFTarvelloOptions options;
    options.workstationFolder = workstation;
    // Taking a picture, nobody is there to answer: questions get their default
    // answer and windows that wait for a person are left unopened.
    const QString screenshot = qEnvironmentVariable("TARVELLO_SCREENSHOT");
    platform::ScriptedUserInteraction unattended;
    const auto leaveUnopened = [](QDialog &) { return int(QDialog::Rejected); };
    if (!screenshot.isEmpty()) {
        options.interaction = &unattended;
        options.runModal = leaveUnopened;
    }
    shell::TFTarvello window(options);
    duedates::InstallDueDateCommand(window);
    QObject::connect(&instance, &shell::SingleInstance::raiseRequested, &window, [&window] {
        noteRaise();
        window.BringToFront();
    });
    window.CreateModules([&splash] { splash->Step(); });
    // The open document's commands, lines grid and forms.
    auto *commands = new documents::DocumentCommands(window);
    // The "Tabelle" lists and cards, the catalogue tree and the article grids.
    auto *catalogue = new catalog::CatalogCommands(window);
    // The settings dialog's list of VAT codes carries the catalogue's card.
    if (auto *services = window.findChild<shell::ServiceCommands *>())
        services->vatCodeCard = [catalogue] { return new catalog::TFScCodIva(catalogue->host()); };
    // The "Magazzino" commands: stock recomputation, year-end reset, stock tools.
    auto *stockCommands = new warehouse::WarehouseCommands(window);
    // The plug-in libraries of the program folder, loaded by the start-up.
    plugins::InstallPlugins(window, *commands, *catalogue);
    // "Gestione CANTIERI": the work-site window.
    auto *siteCommand = new worksites::WorkSiteCommand(window, *commands);
    splash.reset();

    if (!screenshot.isEmpty()) {
        commands->host().runModal = leaveUnopened;
        // The window a command opens stays on screen for the picture, then closes.
        catalogue->host().runModal = [](QDialog &d) {
            d.setResult(QDialog::Rejected);
            d.show();
            QEventLoop loop;
            QObject::connect(&d, &QDialog::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(2500, &d, &QDialog::reject);
            loop.exec();
            d.hide();
            return d.result();
        };
        stockCommands->runModal = catalogue->host().runModal;
        siteCommand->runModal = catalogue->host().runModal;
        QObject::connect(&window, &shell::TFTarvello::StartupFinished, &window, [&window, screenshot] {
            // A moment for the window to be painted, then the picture and the close.
            const QString actionName = qEnvironmentVariable("TARVELLO_SCREENSHOT_ACTION");
            QAction *action = actionName.isEmpty() ? nullptr : window.Action(actionName);
            if (action)
                QTimer::singleShot(300, &window, [action] { action->trigger(); });
            QTimer::singleShot(action ? 1500 : 500, &window, [&window, screenshot, action] {
                QWidget *target = &window;
                if (action)
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w != &window && w->isVisible() && w->isWindow() && w->width() > 200)
                            target = w;
                const bool saved = target->grab().save(screenshot, "PNG");
                QTextStream out(stdout);
                out << (saved ? "Schermata salvata: " : "Impossibile salvare la schermata: ") << screenshot << Qt::endl;
                const QRect at = target->frameGeometry();
                const QRect area = target->screen()->availableGeometry();
                out << QStringLiteral("Finestra \"%1\": %2,%3 %4x%5 in uno schermo di %6x%7")
                           .arg(target->windowTitle())
                           .arg(at.x())
                           .arg(at.y())
                           .arg(at.width())
                           .arg(at.height())
                           .arg(area.width())
                           .arg(area.height())
                    << Qt::endl;
                window.close();
            });
        });
    }
    // Closed, by its exit command or its close box, the program ends.
    ui::EndWithWindow(window);
    window.show();
    return app.exec();
}
