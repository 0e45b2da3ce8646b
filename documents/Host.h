#pragma once

#include "shell/TFListaTab.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace core {
class DocumentSession;
class DocumentStore;
class Recalc;
class TDati;
class TDatiTmp;
} // namespace core
namespace shell {
class TFTarvello;
struct Lookup;
} // namespace shell

namespace documents {

// What the document forms work with: the main window (its data modules,
// session and message routines) and how modal windows are run, so that a
// test can drive every form without a modal loop.
struct Host {
    explicit Host(shell::TFTarvello &window);
    // The services refer to the host itself: it is not copied.
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    shell::TFTarvello &main;
    // Runs a dialog modally; exec() unless a test replaces it.
    shell::ModalRunner runModal;
    // Chooses a file to open (title, filter); none when cancelled.
    std::function<std::optional<QString>(const QString &, const QString &)> chooseFile;
    // The accounting program's chart of accounts in pick mode, starting on a
    // key; the chosen account key, none when cancelled. Offered only while
    // the data folder holds the chart (IsSemprulo).
    std::function<std::optional<QString>(const QString &start, QWidget *parent)> pickAccount;

    core::TDati &dati() const;
    core::TDatiTmp &tmp() const;
    core::DocumentStore &store() const;
    core::DocumentSession &session() const;
    core::Recalc &recalc() const;
    platform::IUserInteraction *ui() const;
    int run(QDialog &dialog) const { return runModal(dialog); }
};

// The "Lista commesse" look-up positioned on `code`: the program's own work
// sites where it keeps them, else the job list; it hands back CCOMMESSA.
shell::Lookup JobLookup(const Host &host, const QVariant &code);

} // namespace documents
