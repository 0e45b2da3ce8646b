/*
 * Connects the main window's warehouse commands to their work. The four tool commands refresh a
 * shared ToolHost and run their dialog modally through runTool, which refreshes the article grids
 * when the dialog closes. The recalculation and year-end commands confirm first, then hand their
 * work to run. run builds a StockRecalc over the window's database and hides the progress and
 * refreshes the grids even when the work throws. The ToolHost is built once, with callbacks into
 * the window, the reports and the catalogue, and its module pointers are read again before every
 * dialog.
 */
#include "warehouse/WarehouseCommands.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/StockCount.h"
#include "core/WorkingCopy.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "shell/TFTarvello.h"
#include "catalog/CatalogCommands.h"
#include "catalog/TFNProdotto.h"
#include "reports/ReportDialogs.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "shell/Session.h"
#include "shell/TFListaTab.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "warehouse/StockRecalc.h"
#include "warehouse/StockToolForms.h"

#include <QAction>
#include <QDialog>

namespace warehouse {

// Parented to the window, the object is deleted with it. Each name is wired to a lambda calling
// its member, and the init-capture copies the structured binding, which a lambda cannot capture by
// name before C++20.
WarehouseCommands::WarehouseCommands(shell::TFTarvello &window) : QObject(&window), m_window(window)
{
    ensureTools();
    setObjectName(QStringLiteral("WarehouseCommands"));
    const std::pair<const char *, void (WarehouseCommands::*)()> commands[] = {
        {"MagazzinoCalcoloEsistenze", &WarehouseCommands::MagazzinoCalcoloEsistenzeExecute},
        {"MagazzinoCalcoloEsistenzeAnnoCorrente", &WarehouseCommands::MagazzinoCalcoloEsistenzeAnnoCorrenteExecute},
        {"MagazzinoAzzeramenti", &WarehouseCommands::MagazzinoAzzeramentiExecute},
        {"MagazzinoGestioneSottoscorte", &WarehouseCommands::MagazzinoGestioneSottoscorteExecute},
        {"MagazzinoCalcoloInventario", &WarehouseCommands::MagazzinoCalcoloInventarioExecute},
        {"MagazzinoCalcoloStorico", &WarehouseCommands::MagazzinoCalcoloStoricoExecute},
        {"MagazzinoVerificaEsistenzeDocumento", &WarehouseCommands::MagazzinoVerificaEsistenzeDocumentoExecute},
    };
    for (const auto &[name, handler] : commands)
        window.WireCommand(name, this, [this, handler = handler] { (this->*handler)(); });
}

WarehouseCommands::~WarehouseCommands() = default;

void WarehouseCommands::ensureTools()
{
    // Later calls return at once, so the callbacks are set up only the first time.
    if (m_tools)
        return;
    m_tools = std::make_unique<ToolHost>();
    ToolHost &h = *m_tools;
    shell::TFTarvello &w = m_window;
    h.ui = &w;
    h.workingYear = [&w] { return w.GetWorkingYear(); };
    h.showMemTableReport = [&w](engine::Dataset &d, const QString &map, const QString &name) {
        reports::TFWizReport::ShowMemTableReport(shell::ReportWizardContext(w), d, map, name);
    };
    h.showDataSetReport = [&w](engine::Dataset &d, const QString &map, const QString &name) {
        reports::TFWizReport::ShowDataSetReport(shell::ReportWizardContext(w), d, map, name);
    };
    h.chooseBlockFile = [&w](QWidget *parent) -> std::optional<QString> {
        const reports::WizardContext c = shell::ReportWizardContext(w);
        // With no file dialog service the result is the same as a cancelled dialog.
        if (!c.dialogs)
            return std::nullopt;
        return c.dialogs->saveFileName(parent, QStringLiteral("Salva blocco"), QStringLiteral("Blocco di lavoro (*.bl1)"),
                                       QString());
    };
    h.pickArticle = [this](const QString &start, QWidget *parent) -> std::optional<QString> {
        auto *catalogue = m_window.findChild<catalog::CatalogCommands *>();
        // Without the catalogue's commands or an open data module there is nothing to pick from,
        // so no code is returned.
        if (!catalogue || !m_window.Dati())
            return std::nullopt;
        catalog::CatalogHost &ch = catalogue->host();
        catalog::TFNProdotto card(ch);
        shell::TFListaTab list(&m_window, parent);
        list.ListCaption = QStringLiteral("Articoli di magazzino");
        list.Table = m_window.Dati()->Listini;
        list.ColumnFields = {QStringLiteral("CODICE"), QStringLiteral("DESCRIZION")};
        list.ColumnTitles = {QStringLiteral("Codice"), QStringLiteral("Descrizione")};
        list.KeyIndexName = QStringLiteral("CODICE");
        list.KeyFieldName = QStringLiteral("CODICE");
        list.KeyValue = start;
        list.SecondIndexName = QStringLiteral("DESCRIZION");
        list.SecondFieldName = QStringLiteral("DESCRIZION");
        list.ResultFields = {QStringLiteral("CODICE")};
        list.DetailForm = &card;
        list.SelectMode = true;
        list.KeepTableOpen = true;
        list.Dati = m_window.Dati();
        // The catalogue host's modal runner, when set, replaces the list's own.
        if (ch.runModal)
            list.RunModal = ch.runModal;
        const int result = ch.run(list);
        list.hide();
        // A dismissed list or one with no chosen row gives no code; otherwise the first result
        // field, CODICE, is returned as text.
        if (result != QDialog::Accepted || list.ResultValues.isEmpty())
            return std::nullopt;
        return list.ResultValues.first().toString();
    };
}

void WarehouseCommands::runTool(QDialog &dialog)
{
    // The dialog's result is not used; once it closes, the article grids are refreshed when a data
    // module and its callback exist.
    exec(dialog);
    dialog.hide();
    if (core::TDati *d = m_window.Dati())
        if (d->host().refreshArticleGrids)
            d->host().refreshArticleGrids();
}

void WarehouseCommands::MagazzinoGestioneSottoscorteExecute()
{
    // ensureTools comes first because refreshToolHost writes through m_tools.
    ensureTools();
    refreshToolHost();
    TFGestSS form(*m_tools, &m_window);
    runTool(form);
}

void WarehouseCommands::MagazzinoCalcoloInventarioExecute()
{
    // The inventory is right only after the year's opening stock transfer:
    // reminded while the year it prints has no opening.
    if (!m_window.database().isOpen() || !core::OpeningDocumentOf(m_window.database(), m_window.GetWorkingYear()))
        m_window.ShowWarning(QStringLiteral("Si ricorda che per un corretto calcolo dell'inventario è necessario\n"
                                        "aver eseguito lo storno di magazzino all'inizio dell'anno.\n"
                                        "Per chiarimenti sulla procedura contattare l'ASSISTENZA."));
    // The reminder does not stop the command; the inventory window opens after it either way, also
    // when the database is closed.
    ensureTools();
    refreshToolHost();
    TFGestInv form(*m_tools, &m_window);
    runTool(form);
}

void WarehouseCommands::MagazzinoCalcoloStoricoExecute()
{
    ensureTools();
    refreshToolHost();
    TFStoMag form(*m_tools, &m_window);
    runTool(form);
}

void WarehouseCommands::MagazzinoVerificaEsistenzeDocumentoExecute()
{
    ensureTools();
    refreshToolHost();
    TFGestVE form(*m_tools, &m_window);
    runTool(form);
}

void WarehouseCommands::refreshToolHost()
{
    // The modules exist once the data folder is open; they are read at each command.
    m_tools->dati = m_window.Dati();
    m_tools->tmp = m_window.DatiTmp();
    m_tools->progress = m_window.progress();
}

int WarehouseCommands::exec(QDialog &dialog) const
{
    // When runModal is set, it runs the dialog in place of QDialog::exec.
    return runModal ? runModal(dialog) : dialog.exec();
}

void WarehouseCommands::run(const std::function<void(StockRecalc &)> &work)
{
    core::TDatiTmp *tmp = m_window.DatiTmp();
    // Without a working copy the conversions return the value unchanged.
    auto amount = [tmp](const QString &from, const QString &to, double value, const QString &mode, double step) {
        return tmp ? tmp->ConvertAmount(from, to, value, mode, step) : value;
    };
    auto price = [tmp](const QString &from, const QString &to, double value, const QString &mode, double step) {
        return tmp ? tmp->ConvertPrice(from, to, value, mode, step) : value;
    };
    StockRecalc recalc(m_window.database(), amount, price, &m_window, m_window.progress());
    if (core::DocumentSession *s = m_window.DocumentSession())
        recalc.SetNoWarning(s->cNoWarningMagazzino());
    // Finally is the last local, so its destructor runs as soon as work returns or throws.
    struct Finally {
        WarehouseCommands *self;
        ~Finally()
        {
            // Also after a failure: the progress closed and the article views read again.
            self->m_window.progress()->hideProgress();
            if (core::TDati *d = self->m_window.Dati())
                if (d->host().refreshArticleGrids)
                    d->host().refreshArticleGrids();
        }
    } finally{this};
    work(recalc);
}

void WarehouseCommands::MagazzinoCalcoloEsistenzeExecute()
{
    if (!m_window.askYesNo(QStringLiteral("Vuoi veramente ricalcolare le esistenze ?")))
        return;
    run([](StockRecalc &r) { r.RecalculateAll(); });
}

void WarehouseCommands::MagazzinoCalcoloEsistenzeAnnoCorrenteExecute()
{
    const QString year = m_window.GetWorkingYear();
    QString question = QStringLiteral("Vuoi veramente ricalcolare le esistenze dell'anno corrente?");
    // A year not opened yet goes on from the stock of the years before: said first.
    if (m_window.database().isOpen() && core::YearCarriesStockOver(m_window.database(), year))
        question = core::StockCarryOverNotice(year) + QLatin1Char('\n') + question;
    if (!m_window.askYesNo(question))
        return;
    // year is captured by reference, which holds because run calls the work before it returns.
    run([&year](StockRecalc &r) { r.RecalculateYear(year); });
}

void WarehouseCommands::MagazzinoAzzeramentiExecute()
{
    const QString year = m_window.GetWorkingYear();
    if (const std::optional<QString> refusal =
            StockRecalc::YearEndResetRefusal(m_window.database(), year, platform::clock().today())) {
        m_window.ShowWarning(*refusal);
        return;
    }
    if (!m_window.askYesNo(StockRecalc::YearEndResetQuestion(year)))
        return;
    int number = 0;
    // number receives the number of the opening document that YearEndReset wrote, which the
    // message then reports.
    run([&year, &number](StockRecalc &r) { number = r.YearEndReset(year); });
    // The working year stays: the person is told where the new one starts.
    const QString next = StockRecalc::NextYear(year);
    // The second arg call fills %2 with the next year and %3 with the trimmed working year, so the
    // next year appears three times in the message.
    m_window.ShowWarning(QStringLiteral("Scritto il documento di apertura del magazzino \"SF\" n. %1 del 01/01/%2 con "
                                        "le esistenze di fine %3.\nPer lavorare nel %2 scegliere l'anno %2 in "
                                        "\"Gestione anno contabile\".")
                             .arg(number)
                             .arg(next, year.trimmed()));
}

} // namespace warehouse
