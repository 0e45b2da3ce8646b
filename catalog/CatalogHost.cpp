/*
 * Fills the host's service hooks so that cards can reach the data module, the window and outside
 * services. The data-module constructor sets the chart check, the account picker and the URL
 * opener. The window constructor delegates to it, then adds pricing, currency, session options,
 * view commands and the report wizard. Each of these reads the window only when it is called. The
 * hooks capture this or the window by reference, so the host must not outlive that window.
 */
#include "catalog/CatalogHost.h"

#include "accounting/TDM.h"
#include "accounting/TFPDC.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "engine/Table.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "shell/TFTarvello.h"

#include <QAction>
#include <QDesktopServices>
#include <QUrl>

namespace catalog {

// Only the services a bare data module can give are set here; pricing, currency, calcRaee, the
// view hooks and the report hooks stay empty or null.
CatalogHost::CatalogHost(core::TDati &d, platform::IUserInteraction *u) : dati(&d), ui(u)
{
    hasChart = [this] { return dati->IsSemprulo(); };
    pickAccount = [this](const QString &start, QWidget *parent) -> std::optional<QString> {
        // The accounting program's chart of accounts, in pick mode.
        accounting::TDM dm(dati->database(), ui, nullptr);
        accounting::TFPDC picker(dm, ui, parent);
        picker.PickMode = true;
        picker.SearchText = start;
        // A cancelled picker, or one accepted with a blank selection, yields no account. The
        // dialog goes through run(), so a runModal set by a test answers it.
        if (run(picker) != QDialog::Accepted || picker.SelCSP.trimmed().isEmpty())
            return std::nullopt;
        return picker.SelCSP;
    };
    openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
}

CatalogHost::CatalogHost(shell::TFTarvello &window) : CatalogHost(*window.Dati(), &window)
{
    main = &window;
    pricing = window.Pricing();
    priceSettings = window.DocumentSession();
    if (window.DatiTmp())
        currency = &window.DatiTmp()->currency();
    calcRaee = [&window] { return window.session().cCalcRAEE(); };
    viewSwitch = [&window](const QString &name) {
        QAction *a = window.Action(name);
        return a && a->isChecked();
    };
    runViewCommand = [&window](const QString &name) {
        if (QAction *a = window.Action(name))
            a->trigger();
    };
    programFolder = [&window] { return window.session().DirPrg(); };
    assArt = &window.AssArt();
    connectionSettings = [&window] {
        shell::Session &s = window.session();
        ConnectionSettings c;
        c.counterAccount = s.ControPartita();
        c.createArticle = s.cCreateArt();
        c.saleList = s.ListinoVenditaMagazzino();
        return c;
    };
    // The wizard's context over the main window as it stands; none without
    // the print commands.
    const auto context = [&window]() -> std::optional<reports::WizardContext> {
        // Without a PrintCommands child there is no context, and both report hooks below then
        // return without opening anything.
        if (!window.findChild<shell::PrintCommands *>())
            return std::nullopt;
        return shell::ReportWizardContext(window);
    };
    reportWizard = [context](engine::Table &table, const QString &name) {
        if (const auto c = context())
            reports::TFWizReport::ShowReportWizard(*c, table.tableName(), name);
    };
    showMemTableReport = [context](engine::Dataset &rows, const QString &map, const QString &name) {
        if (const auto c = context())
            reports::TFWizReport::ShowMemTableReport(*c, rows, map, name);
    };
}

} // namespace catalog
