#pragma once

#include "reports/PageModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace platform {
class IUserInteraction;
}

namespace reports {

class IReportDialogs;
class PreviewPage;
class ReportData;
struct ReportLayout;

// The preview window: the pages of a model at a chosen zoom, moving between
// pages, printing, and saving as PDF, web page, RTF, Excel workbook, pictures
// or SVG drawings.
class TFPreview : public QDialog {
    Q_OBJECT
public:
    TFPreview(PageModel model, IReportDialogs &dialogs, platform::IUserInteraction *ui,
              QWidget *parent = nullptr);
    ~TFPreview() override;

    // The print job's name ("Stampa : <tipo>") and a proposed PDF file name.
    void setJobName(const QString &name) { m_jobName = name; }
    void setPdfName(const QString &name) { m_pdfName = name; }
    // The PDF file name proposed for a report title: the title without the
    // characters a file name cannot hold ("Stampa : Fattura" gives
    // "Stampa Fattura.pdf").
    static QString PdfNameForTitle(const QString &title);
    // Called after the pages went to the printer.
    std::function<void()> afterPrint;

    const PageModel &model() const { return m_model; }
    int currentPage() const; // 1-based
    void showPage(int page);
    // Zoom in percent of the real size; 0 = whole page, -1 = page width.
    void setZoom(int percent);
    double scale() const; // device pixels per millimetre shown

    // The window's controls, named for tests. SavePdf saves in every format.
    QToolButton *First, *Prior, *Next, *Last, *Print, *SavePdf, *Close;
    QSpinBox *PageNumber;
    QComboBox *Zoom;
    QLabel *PageOf;

public Q_SLOTS:
    void PrintClick();
    // Saves the report in the format the user chooses in the save dialog
    // (PDF proposed; a file name with a known suffix chooses its format).
    void SavePdfClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Fits the page again whenever the page's view changes size (also when
    // the window is first shown, after the layout gave the view its size).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateControls();
    void zoomChanged(int index);

    PageModel m_model;
    IReportDialogs &m_dialogs;
    platform::IUserInteraction *m_ui;
    QScrollArea *m_scroll = nullptr;
    PreviewPage *m_page = nullptr;
    QString m_jobName;
    QString m_pdfName;
    int m_zoom = 0;
};

// Runs a layout over a data set and shows the result in the preview, under a
// printer job's and a PDF file's name when given.
void PreviewReport(const ReportLayout &layout, ReportData &data, IReportDialogs &dialogs,
                   platform::IUserInteraction *ui, QWidget *parent, const QString &jobName = {},
                   const QString &pdfName = {});

} // namespace reports
