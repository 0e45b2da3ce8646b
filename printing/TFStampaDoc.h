#pragma once

#include "printing/PrintServices.h"
#include "reports/ReportEngine.h"

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace engine {
class Table;
}

namespace printing {

// The rows of a document's totals box, from its print copy: the goods'
// total, the payment discount, charges with VAT, taxable, VAT, stamp duty,
// charges without VAT, the gross before the withholding and the withholding
// (the rows at 0 left out); the last row is the amount due. Each row's amount
// added to the ones before it gives the next subtotal.
QList<std::pair<QString, double>> DocumentTotalRows(engine::Table *header);
// The rows the shipped template has room for, before the amount due.
inline constexpr int kTotalRows = 9;

// "Stampa documento": prints the open document (single mode) or a batch of
// stored documents (batch mode: DocumentNumbers not empty) with a report
// template over the print copies Test01 (header, "Testata") and Dett01
// (lines, "Dettaglio"): preview, printer, PDF by mail, the template's design
// and the two field-alias maps.
class TFStampaDoc : public QDialog {
    Q_OBJECT
public:
    TFStampaDoc(PrintServices services, QWidget *parent = nullptr);
    ~TFStampaDoc() override;

    // Set by the opener before the form is shown.
    QString ReportFile;              // full path of the template, or empty
    QList<qint64> DocumentNumbers;   // the batch; empty for the open document
    QString TypeCode;                // the document type (its DOC)
    QString TypeDescription;         // its DESCRIZION, for the caption and the print job
    // The open document as it is not stored: its lines changed since its
    // totals were calculated (Draft: printed marked "BOZZA"), or changes not
    // saved. Neither is written to the archive nor mailed.
    bool Draft = false;
    bool Unsaved = false;

    // Controls.
    QSpinBox *RxSpinEdit1, *RxSpinEdit2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QLabel *Label3;
    QPushButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6;
    QString CustomerMail;

    bool batchMode() const { return !DocumentNumbers.isEmpty(); }
    // The lines per page computed from the template (at least 1).
    int ComputedLinesPerPage() const;

    // The form's routines.
    void ApplyPrintOptions();
    void RunReport(bool preview, const QString &mailAddress);
    void LoadPrintCopies(engine::Dataset &header, engine::Dataset &lines);
    void SendDocumentMail(const QString &address, const QString &attachment);
    // The report's hooks: padding rows blank, the footer's data on the last page only.
    reports::ReportHooks Hooks() const;
    // What the print adds to the copies ("Stampa."): the type's name, the
    // seller's data and the line of charges outside VAT of the VAT summary.
    std::unique_ptr<reports::RowsSource> PrintExtras();
    // Builds the pages of the print copies as they stand.
    reports::PageModel BuildModel();
    bool loadTemplate(); // false (and warned) when there is none or it cannot be read
    const reports::ReportLayout &layout() const { return m_layout; }

public Q_SLOTS:
    void FormShow();
    void FormHide();
    void Button1Click(); // Modifica
    void Button2Click(); // Anteprima
    void Button3Click(); // Stampa
    void Button4Click(); // EMail
    void Button5Click(); // Map Testata
    void Button6Click(); // Map Dettaglio

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString settingsFile() const;
    // The template the lines per page are kept for ("-": none).
    QString templateName() const;
    // The archive copy ("Copia conforme") of the printed document, with its
    // total written beside it; an existing copy is replaced only on Yes.
    enum class ArchiveCopy { Written, Kept, Failed };
    ArchiveCopy writeArchiveCopy(const reports::PageModel &model, const QString &year, const QString &type,
                                 const QString &number, QString *path);
    // The mail of the stored document when its archive copy was kept: a copy
    // whose total differs from the stored one (or is not known) is said, with
    // both totals, and the person may stop; then the stored document is sent.
    void mailStoredDocument(const reports::PageModel &model, const QString &address, const QString &archived);

    PrintServices m_services;
    reports::ReportLayout m_layout;
    bool m_shown = false;
    QLabel *m_copiesLabel = nullptr;
};

} // namespace printing
