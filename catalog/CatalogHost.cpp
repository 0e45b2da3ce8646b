#include "catalog/CatalogHost.h"

#include "accounting/TDM.h"
#include "accounting/TFPDC.h"
#include "core/Dati.h"
#include "engine/Table.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "shell/TFTarvello.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace catalog {

CatalogHost::CatalogHost(core::TDati &d, platform::IUserInteraction *u) : dati(&d), ui(u)
{
    hasChart = [this] { return dati->IsSemprulo(); };
    pickAccount = [this](const QString &start, QWidget *parent) -> std::optional<QString> {
        // The accounting program's chart of accounts, in pick mode.
        accounting::TDM dm(dati->database(), ui, nullptr);
        accounting::TFPDC picker(dm, ui, parent);
        picker.PickMode = true;
        picker.SearchText = start;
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
    assArt = &window.AssArt();
    connectionSettings = [&window] {
        shell::Session &s = window.session();
        ConnectionSettings c;
        c.counterAccount = s.ControPartita();
        c.createArticle = s.cCreateArt();
        c.saleList = s.ListinoVenditaMagazzino();
        return c;
    };
    reportWizard = [&window](engine::Table &table, const QString &name) {
        auto *print = window.findChild<shell::PrintCommands *>();
        if (!print)
            return;
        shell::Session &s = window.session();
        reports::WizardContext c;
        c.db = &window.database();
        c.dataFolder = s.TarvelloDir();
        c.programFolder = s.DirPrg();
        c.programSettingsFile = QDir(c.programFolder).filePath(QStringLiteral("Tarvello.ini"));
        c.workstationFolder = s.DirPrgLoc();
        c.ui = &window;
        c.dialogs = print->services().dialogs;
        c.parent = &window;
        reports::TFWizReport::ShowReportWizard(c, table.tableName(), name);
    };
}

} // namespace catalog
