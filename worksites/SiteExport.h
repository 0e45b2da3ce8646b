#pragma once

#include <QList>
#include <QString>

namespace documents {
class DocumentCommands;
}

namespace worksites {

// The site whose reports go into a new document.
struct ExportedSite {
    QString code;        // CCOMMESSA: the new document's job code
    QString description; // DCOMMESSA: its job description
    QString customer;    // FILIDESTDOC: its customer
    QString destination; // FILIDESTMERCE: its goods destination
};

// Copies reports into a new document of a kind ("DDT" or "Fattura") made
// through the main window's new-document dialog: for each report, in the
// order given, two comment lines (a blank one and "RIF. <type> N° <number>
// DEL <date>") and its lines, RIGA continuing in steps of 100 after the
// document's last line. The lines of a return report ("Buono di rientro")
// enter with negative quantities and amounts: the document credits the
// material brought back. The reports moved their material when saved: a
// document made from reports whose causal moves stock gets no warehouse
// causal, so it never moves that material again. A report already delivered
// or invoiced is exported again only when the person answers the question
// naming the document it went into. The new document stays open and changed; the reports
// are marked (lines IMP, IMPORTATO and BOLLATO or FATTURATO) by the save of
// that document, inside its own transaction, and never when it is abandoned.
// False when nothing was exported (no report, a failed save of the open
// document, or no document made).
bool ExportReports(documents::DocumentCommands &commands, const ExportedSite &site, const QList<qint64> &reports,
                   const QString &kind);

} // namespace worksites
