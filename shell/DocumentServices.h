#pragma once

#include <functional>

namespace shell {

// What the main window's start-up and shutdown ask of the open document's
// commands and working copy. Each routine is optional: one that is not wired
// means the program has no such service yet, and the start-up and shutdown
// leave that step out.
struct DocumentServices {
    // The new-document command (save prompt, then the new-document dialog);
    // true when a document exists afterwards.
    std::function<bool()> newDocument;
    // The open-document and new-document dialogs that the welcome dialog
    // offers; true when they opened or created a document.
    std::function<bool()> openDocumentDialog;
    std::function<bool()> newDocumentDialog;
    // The save command; true when the document was saved.
    std::function<bool()> saveDocument;
    // Writes what is typed in an open cell of the document's lines into the
    // document, where it counts as a change like any other; false when the
    // typed text was refused (its message said why).
    std::function<bool()> takeTypedValues;
    // The user chose not to save the document about to be left; may be
    // empty (nothing stored has changed: a recalculation waits for the save).
    std::function<void()> discardChanges;
    // The working copy's lines: opened with the tables, closed before them.
    std::function<void()> openWorkingLines;
    std::function<void()> closeWorkingLines;
    // Whether the running total no longer agrees with the working lines, and
    // the total computed again from them (which makes it agree).
    std::function<bool()> runningTotalStale;
    std::function<double()> recomputeRunningTotal;
    // Shows the running total in the status line.
    std::function<void()> showHypotheticalTotal;
};

} // namespace shell
