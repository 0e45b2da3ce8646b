#pragma once

#include "reports/PageModel.h"

#include <memory>

class QPrinter;
class QWidget;

namespace reports {

class IReportDialogs;

// Sends page models to a printer (through CUPS, or a file printer). The print
// dialog is shown at the first print; the following prints of the same
// printer object (a batch) use the printer and copies chosen there.
class ReportPrinter {
public:
    enum class Result { Printed, Cancelled, Failed };

    explicit ReportPrinter(IReportDialogs &dialogs, QWidget *parent = nullptr);
    ~ReportPrinter();

    // Prints the model as job `jobName` ("Stampa : Fattura"). `copies` above 0
    // proposes that number of copies in the dialog.
    Result print(const PageModel &model, const QString &jobName, int copies = 0);
    // The next print shows the dialog again.
    void resetSetup() { m_setUp = false; }
    bool isSetUp() const { return m_setUp; }
    QPrinter &printer() { return *m_printer; }

private:
    IReportDialogs &m_dialogs;
    QWidget *m_parent;
    std::unique_ptr<QPrinter> m_printer;
    bool m_setUp = false;
};

} // namespace reports
