#pragma once

#include "core/Pricing.h"

#include <QDialog>

#include <memory>

namespace catalog {

struct CatalogHost;

// A price window whose own switches (discounts, markups, promotions,
// precision) price the articles while it works: the main window's are kept
// when it shows and put back when it hides or closes.
class PriceSwitchesDialog : public QDialog {
    Q_OBJECT
public:
    ~PriceSwitchesDialog() override;

public Q_SLOTS:
    virtual void FormShow() = 0;
    void FormHide();

protected:
    PriceSwitchesDialog(CatalogHost &host, QWidget *parent);

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // Keeps the main window's switches (once) and gives them, to show in the window.
    core::PriceSwitches keepSwitches();
    // Prices with these switches until the window hides.
    void useSwitches(const core::PriceSwitches &switches);

    CatalogHost &m_host;

private:
    std::unique_ptr<core::SessionSwitchesGuard> m_switches;
};

} // namespace catalog
