/*
 * Base for price dialogs that swap in their own pricing switches while they are shown.
 * keepSwitches creates a SessionSwitchesGuard over the host's price settings once per showing,
 * useSwitches hands it new switches, and dropping the guard on hide or destruction ends the
 * session. Subclasses fill their controls in FormShow, which runs only on shows the program asks
 * for.
 */
#include "catalog/PriceSwitchesDialog.h"

#include "catalog/CatalogHost.h"
#include "core/Dati.h"

#include <QHideEvent>
#include <QShowEvent>

namespace catalog {

PriceSwitchesDialog::PriceSwitchesDialog(CatalogHost &host, QWidget *parent) : QDialog(parent), m_host(host) {}

PriceSwitchesDialog::~PriceSwitchesDialog()
{
    // The guard is also dropped here, for a dialog destroyed without a hide event.
    m_switches.reset();
}

void PriceSwitchesDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void PriceSwitchesDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void PriceSwitchesDialog::FormHide()
{
    // The switches chosen here applied while the window was shown only.
    m_switches.reset();
}

core::PriceSwitches PriceSwitchesDialog::keepSwitches()
{
    // A guard is made only when price settings exist and none is active yet, so repeated calls in
    // one showing keep the first saved switches.
    if (m_host.priceSettings && !m_switches) {
        // Without dati an empty refresh callback is passed.
        const auto refresh = m_host.dati ? m_host.dati->host().refreshArticleGrids : std::function<void()>();
        m_switches = std::make_unique<core::SessionSwitchesGuard>(*m_host.priceSettings, refresh);
    }
    // Without price settings the default switches are returned.
    return m_switches ? m_switches->saved() : core::PriceSwitches{};
}

void PriceSwitchesDialog::useSwitches(const core::PriceSwitches &switches)
{
    // With no active guard, the switches are ignored.
    if (m_switches)
        m_switches->set(switches);
}

} // namespace catalog
