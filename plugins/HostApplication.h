#pragma once

#include "plugins/PluginApi.h"

#include <QVariantList>

namespace catalog {
class CatalogCommands;
}
namespace documents {
class DocumentCommands;
}
namespace shell {
class TFTarvello;
}

namespace plugins {

// The main window as its plug-ins see it: its session values and the host
// commands over the open document, the progress window, the document
// types, the customer/supplier and payment-term lists, a small VAT table
// and the instalments of an amount.
class HostApplication : public IHostApplication {
public:
    HostApplication(shell::TFTarvello &window, documents::DocumentCommands &documents,
                    catalog::CatalogCommands &catalogue);
    virtual ~HostApplication() = default;

    void *QueryInterface(const QString &interfaceId) override;
    core::TPropertyList *GetProperties() override;
    void ExecuteHostCommand(const QString &name, QVariant &params, QVariant &result) override;
    using IHostApplication::ExecuteHostCommand;

private:
    void run(const QString &name, QVariant &params, QVariant &result);
    // Whether the open document takes lines; false after the refusal was told.
    bool mayAddLines();
    bool lookup(bool customers, QVariantList &params);
    void resetVatTable(QVariantList &params);
    void addToVatTable(QVariantList &params);
    void computeInstalments(QVariantList &params);

    shell::TFTarvello &m_window;
    documents::DocumentCommands &m_documents;
    catalog::CatalogCommands &m_catalogue;
};

} // namespace plugins
