#include "documents/Host.h"

#include "core/DocumentStore.h"
#include "engine/EngineError.h"
#include "shell/TFTarvello.h"

#include <QFileDialog>

namespace documents {

Host::Host(shell::TFTarvello &window) : main(window)
{
    runModal = [](QDialog &dialog) { return dialog.exec(); };
    chooseFile = [&window](const QString &title, const QString &filter) -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(&window, title, QString(), filter);
        if (file.isEmpty())
            return std::nullopt;
        return file;
    };
}

core::TDati &Host::dati() const
{
    return *main.Dati();
}

core::TDatiTmp &Host::tmp() const
{
    return *main.DatiTmp();
}

core::DocumentStore &Host::store() const
{
    if (!main.Store())
        throw engine::EngineError(QStringLiteral("Nessun archivio aperto."));
    return *main.Store();
}

core::DocumentSession &Host::session() const
{
    return *main.DocumentSession();
}

core::Recalc &Host::recalc() const
{
    return *main.Recalc();
}

platform::IUserInteraction *Host::ui() const
{
    return &main;
}

} // namespace documents
