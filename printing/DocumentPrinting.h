#pragma once

#include "printing/PrintServices.h"

#include <QString>

namespace engine {
class Dataset;
}

namespace printing {

// The main window's print commands: the print copies of a document and the
// output chosen for it (a print module library, a report template, a text
// layout).
// The question of a document that is not calculated, before it is printed
// or stored: "Documento non calcolato.  Vuoi eseguire il ricalcolo ora?"; Yes
// opens the recalculation, which a read-only document refuses with
// "Impossibile ricalcolare il documento.". Nothing is asked of a calculated
// document or without anyone to ask.
void AskRecalculation(platform::IUserInteraction *ui, bool calculated, const std::function<bool()> &isDocumentReadOnly,
                      const std::function<void()> &recalcDialog);

class DocumentPrinting {
public:
    explicit DocumentPrinting(PrintServices services);

    // Rebuilds the print copies from the header and the lines and, with
    // `print`, hands them to the document's output. `askHeader` offers the
    // header form for a document without address data, `askRecalculation`
    // the recalculation of a document that is not calculated.
    void PrintDocument(engine::Dataset &header, engine::Dataset &lines, bool print, bool askRecalculation,
                       bool askHeader);
    // "Stampa documento" of the File menu: the open document.
    void FileStampaDocumentoExecute();
    // "Stampa documento" of the catalogue tree: a stored document by its
    // internal number; one not calculated is named and not printed.
    void PrintStoredDocument(qint64 numero);
    // The batch of the document list: the stored documents, one template;
    // those not calculated are named and left out.
    void PrintBatch(const QList<qint64> &numbers, const QString &type);
    // The documents of a batch that may be printed, whatever the layout: those
    // whose figures are not their lines' are named in one warning and left out.
    QList<qint64> Printable(const QList<qint64> &chosen);
    // "Stampa nota materiale": the recalculation question, then the materials note.
    void FileStampaNotaMaterialeExecute();

    // How the report form is shown (modally, then freed); tests replace it.
    std::function<void(class TFStampaDoc &)> showReportForm;

    const PrintServices &services() const { return m_services; }

private:
    void askRecalculation();
    // Why a stored document's totals may not be printed (core::FiguresRefusal,
    // for the types whose figures reach the due dates or the books); empty
    // when they may.
    QString storedRefusal(qint64 numero) const;
    void showForm(class TFStampaDoc &form);
    QString typeDescription(const QString &type) const;

    PrintServices m_services;
};

} // namespace printing
