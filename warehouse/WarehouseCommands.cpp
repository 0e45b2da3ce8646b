#include "warehouse/WarehouseCommands.h"

#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "shell/TFTarvello.h"
#include "warehouse/StockRecalc.h"

#include <QAction>
#include <QDialog>

namespace warehouse {

WarehouseCommands::WarehouseCommands(shell::TFTarvello &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("WarehouseCommands"));
    const std::pair<const char *, void (WarehouseCommands::*)()> commands[] = {
        {"MagazzinoCalcoloEsistenze", &WarehouseCommands::MagazzinoCalcoloEsistenzeExecute},
        {"MagazzinoCalcoloEsistenzeAnnoCorrente", &WarehouseCommands::MagazzinoCalcoloEsistenzeAnnoCorrenteExecute},
        {"MagazzinoAzzeramenti", &WarehouseCommands::MagazzinoAzzeramentiExecute},
    };
    for (const auto &[name, handler] : commands) {
        QAction *action = window.Action(QString::fromLatin1(name));
        if (!action)
            continue;
        action->setEnabled(true);
        connect(action, &QAction::triggered, this, [this, handler = handler] {
            // An error that escapes a command is reported and the program goes on.
            try {
                (this->*handler)();
            } catch (const engine::AbortException &) {
            } catch (const std::exception &e) {
                m_window.ShowWarning(QString::fromUtf8(e.what()));
            }
        });
    }
}

WarehouseCommands::~WarehouseCommands() = default;

int WarehouseCommands::exec(QDialog &dialog) const
{
    return runModal ? runModal(dialog) : dialog.exec();
}

void WarehouseCommands::run(const std::function<void(StockRecalc &)> &work)
{
    core::TDatiTmp *tmp = m_window.DatiTmp();
    auto amount = [tmp](const QString &from, const QString &to, double value, const QString &mode, double step) {
        return tmp ? tmp->ConvertAmount(from, to, value, mode, step) : value;
    };
    auto price = [tmp](const QString &from, const QString &to, double value, const QString &mode, double step) {
        return tmp ? tmp->ConvertPrice(from, to, value, mode, step) : value;
    };
    StockRecalc recalc(m_window.database(), amount, price, &m_window, m_window.progress());
    if (core::DocumentSession *s = m_window.DocumentSession())
        recalc.SetNoWarning(s->cNoWarningMagazzino());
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
    if (!m_window.askYesNo(QStringLiteral("Vuoi veramente ricalcolare le esistenze dell'anno corrente?")))
        return;
    const QString year = m_window.GetWorkingYear();
    run([&year](StockRecalc &r) { r.RecalculateYear(year); });
}

void WarehouseCommands::MagazzinoAzzeramentiExecute()
{
    if (!m_window.askYesNo(QStringLiteral("Vuoi veramente azzerare il magazzino ?")))
        return;
    const QString year = m_window.GetWorkingYear();
    const QDate date = today ? today() : QDate::currentDate();
    run([&year, &date](StockRecalc &r) { r.YearEndReset(year, date); });
}

} // namespace warehouse
