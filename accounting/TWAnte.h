#pragma once

#include "accounting/TextReport.h"

#include <QDialog>

class QListWidget;
class QSpinBox;
class QPushButton;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class IReportDialogs;

// The preview of the text reports: the lines in a fixed-pitch list, pages of
// continuous paper, zoom, and the outputs: dot-matrix printer (raw), other
// printers (canvas), text file and PDF.
class TWAnte : public QDialog {
    Q_OBJECT
public:
    TWAnte(platform::IUserInteraction *ui, IReportDialogs *dialogs, QWidget *parent = nullptr);
    ~TWAnte() override;

    TextReport &report() { return m_report; }
    const TextReport &report() const { return m_report; }
    // Shows the report's lines (after the caller built it).
    void refreshLines();

    QListWidget *M;
    QSpinBox *Zoom;
    QPushButton *BChiudi, *BRaw, *BCanvas, *BText, *BPdf;

public Q_SLOTS:
    void ZoomChange();
    void StampanteAdAghiClick();
    void AltreStampantiClick();
    void EsportaTestoClick();
    void EsportaPdfClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<struct PrintRequest> askPrint(bool raw);
    bool exportToFile(const QStringList &lines);
    TextReport m_report;
    platform::IUserInteraction *m_ui;
    IReportDialogs *m_dialogs;
};

} // namespace accounting
