/*
 * Host gives the document forms one place to reach the main window's data modules, session, store
 * and user interaction, plus three replaceable services: running a modal dialog, choosing a file
 * and picking an account. The constructor installs default versions of these services, and a test
 * can swap them out. The accessors follow the window's pointers, and only store() checks its
 * pointer first. JobLookup builds the job look-up from whichever table the session flag selects.
 */
#include "documents/Host.h"

#include "accounting/TDM.h"
#include "accounting/TFPDC.h"
#include "core/Dati.h"
#include "core/DocumentStore.h"
#include "engine/EngineError.h"
#include "shell/LookupDialog.h"
#include "shell/Session.h"
#include "shell/TFTarvello.h"

#include <QFileDialog>

namespace documents {

Host::Host(shell::TFTarvello &window) : main(window)
{
    // The default runner simply calls exec(). Any code that goes through run() or runModal also
    // uses a replacement installed by a test.
    runModal = [](QDialog &dialog) { return dialog.exec(); };
    // The lambda keeps a reference to the window, so the window must outlive the Host. A cancelled
    // file dialog returns an empty name, which becomes nullopt here.
    chooseFile = [&window](const QString &title, const QString &filter) -> std::optional<QString> {
        const QString file = QFileDialog::getOpenFileName(&window, title, QString(), filter);
        if (file.isEmpty())
            return std::nullopt;
        return file;
    };
    // The lambda captures this, which is why Host cannot be copied. It gives nullopt when
    // IsSemprulo is false, when the picker is not accepted, or when SelCSP is blank after
    // trimming.
    pickAccount = [this](const QString &start, QWidget *parent) -> std::optional<QString> {
        if (!dati().IsSemprulo())
            return std::nullopt;
        accounting::TDM dm(dati().database(), ui(), nullptr);
        accounting::TFPDC picker(dm, ui(), parent);
        picker.PickMode = true;
        picker.SearchText = start;
        // The picker is run through run(), so a test's runModal drives it as well.
        if (run(picker) != QDialog::Accepted || picker.SelCSP.trimmed().isEmpty())
            return std::nullopt;
        return picker.SelCSP;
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
    // When the window has no store, this throws instead of handing back a null reference.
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
    // The main window itself acts as the IUserInteraction.
    return &main;
}

shell::Lookup JobLookup(const Host &host, const QVariant &code)
{
    const bool sites = host.main.session().cCantieriInterno();
    shell::Lookup l;
    l.caption = QStringLiteral("Lista commesse");
    // With cCantieriInterno the look-up uses TCantieri on the INDICE3 index; otherwise it uses
    // Commesse on CCOMMESSA. In both cases the key field is CCOMMESSA.
    l.table = sites ? host.dati().TCantieri : host.dati().Commesse;
    l.keyIndex = sites ? QStringLiteral("INDICE3") : QStringLiteral("CCOMMESSA");
    l.keyField = QStringLiteral("CCOMMESSA");
    l.keyValue = code;
    // The work sites name their customer in their own fields.
    l.columns = sites ? QStringList{QStringLiteral("CCOMMESSA"), QStringLiteral("DCOMMESSA"),
                                    QStringLiteral("FILIDESTDOC"), QStringLiteral("RAGSOC1")}
                      : QStringList{QStringLiteral("CCOMMESSA"), QStringLiteral("DCOMMESSA"), QStringLiteral("CODCLI"),
                                    QStringLiteral("RAGSOC")};
    // Both column sets share these four titles. The fourth column is RAGSOC1 for sites and RAGSOC
    // for jobs.
    l.titles = {QStringLiteral("Codice commessa"), QStringLiteral("Descrizione"), QStringLiteral("Codice cliente"),
                QStringLiteral("Ragione sociale")};
    // Only CCOMMESSA is returned, so callers read it as value(0).
    l.results = {QStringLiteral("CCOMMESSA")};
    return l;
}

} // namespace documents
