/*
 * Keeps one due-date register per main window, held in a hidden child object found by its object
 * name, which also carries the optional services adjustment. Installing makes that child once,
 * ties deleting the register to the main window's module-closing and folder-closing signals, and
 * enables the command action. Opening fills the services from the main window's database, session
 * folders, progress and mail, lets the adjustment change them, adds customer and bank card
 * factories when none were given, and makes a register only when the guarded pointer is empty.
 */
#include "duedates/DueDateCommand.h"

#include "catalog/CatalogHost.h"
#include "catalog/MasterCards.h"
#include "catalog/TFDClienti.h"
#include "duedates/TWPreStampeSca.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "shell/TFTarvello.h"
#include "ui/TFMail.h"

#include <QAction>
#include <QPointer>

namespace duedates {

namespace {

// The register and the services' adjustment, kept on the main window.
struct RegisterSlot : QObject {
    // A guarded pointer: it becomes null when the register is deleted, whether by the closing
    // signals or by its own close (WA_DeleteOnClose), so the next open builds a fresh one.
    QPointer<TWScadenze> window;
    std::function<void(DueDateServices &)> adjust;
};

RegisterSlot *slotOf(shell::TFTarvello &window)
{
    // Looked up by the fixed name set when the slot is made, among direct children only, so a
    // second install finds and reuses the same slot.
    return window.findChild<RegisterSlot *>(QStringLiteral("DueDateRegisterSlot"), Qt::FindDirectChildrenOnly);
}

} // namespace

void InstallDueDateCommand(shell::TFTarvello &window, std::function<void(DueDateServices &)> adjust)
{
    auto *slot = slotOf(window);
    // The two closing connections are made only with a new slot; a repeated install just replaces
    // the adjustment.
    if (!slot) {
        slot = new RegisterSlot;
        slot->setObjectName(QStringLiteral("DueDateRegisterSlot"));
        slot->setParent(&window);
        // The register goes before the data modules it reads.
        QObject::connect(&window, &shell::TFTarvello::ModulesClosing, slot, [slot] { delete slot->window; });
        // Its lists and its batches (held in the connection's memory) belong
        // to the folder being left; opened again, it reads the new one.
        QObject::connect(&window, &shell::TFTarvello::DataFolderClosing, slot, [slot] { delete slot->window; });
    }
    slot->adjust = std::move(adjust);
    QAction *action = window.Action(QStringLiteral("GestioneSCADENZE1"));
    // Without the action no command is hooked, yet the slot exists, so OpenDueDateRegister can
    // still be called directly.
    if (!action)
        return;
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, &window, [&window] {
        try {
            OpenDueDateRegister(window);
        } catch (const engine::EngineError &e) {
            window.ShowWarning(e.message());
        }
    });
}

TWScadenze *DueDateRegister(shell::TFTarvello &window)
{
    RegisterSlot *slot = slotOf(window);
    return slot ? slot->window.data() : nullptr;
}

TWScadenze *OpenDueDateRegister(shell::TFTarvello &window)
{
    RegisterSlot *slot = slotOf(window);
    // Null when install never ran, or when no data module is loaded or the database is closed.
    if (!slot || !window.Dati() || !window.database().isOpen())
        return nullptr;
    if (!slot->window) {
        DueDateServices services;
        services.db = &window.database();
        services.dati = window.Dati();
        services.ui = &window;
        services.progress = window.progress();
        // Reads the main window's year at each call, so a change of working year reaches an open
        // register.
        services.workingYear = [&window] { return window.GetWorkingYear(); };
        services.workstationFolder = window.session().DirPrgLoc();
        services.templateFolder = window.ExecutableFolder();
        services.programFolder = window.session().DirPrg();
        services.printTemplates = [](TWScadenze &reg, const QString &kind) { RunPrintTemplates(reg, kind); };
        services.mail = [&window](const QString &attachment) {
            ui::TFMail mail(window.session().MailSettings(), &window);
            mail.addAttachment(attachment);
            mail.exec();
        };
        // The adjustment runs before the card defaults, so it can supply its own cards, and its
        // runModal is the one the card host copies next.
        if (slot->adjust)
            slot->adjust(services);
        // The customer and bank lists of the register's forms open with their
        // record cards, run as the register runs its dialogs.
        auto cards = std::make_shared<catalog::CatalogHost>(window);
        cards->runModal = services.runModal;
        if (!services.customerCard)
            services.customerCard = [cards](QWidget *parent) { return new catalog::TFDClienti(*cards, parent); };
        if (!services.bankCard)
            services.bankCard = [cards](QWidget *parent) { return new catalog::TFScBanca(*cards, parent); };
        auto *reg = new TWScadenze(std::move(services));
        reg->setAttribute(Qt::WA_DeleteOnClose);
        slot->window = reg;
    }
    // Shown, raised and activated whether just made or already open.
    slot->window->show();
    slot->window->raise();
    slot->window->activateWindow();
    return slot->window;
}

} // namespace duedates
