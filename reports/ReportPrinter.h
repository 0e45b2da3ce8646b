#pragma once

#include "reports/PageModel.h"

#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace reports {

class IReportDialogs;

// Sends page models to a printer (through CUPS, or a file printer). The print
// dialog is shown at the first print; the following prints of the same
// printer object (a batch) use the printer and copies chosen there.
// Copies that the output cannot make itself (a file) are painted one after
// the other, each document whole unless the copies are not collated.
class ReportPrinter {
public:
    enum class Result { Printed, Cancelled, Failed };

    explicit ReportPrinter(IReportDialogs &dialogs, QWidget *parent = nullptr);
    ~ReportPrinter();

    // Prints the model as job `jobName` ("Stampa : Fattura"). `copies` above 0
    // proposes that number of copies in the dialog.
    Result print(const PageModel &model, const QString &jobName, int copies = 0);
    // A batch: the documents printed from beginBatch() to endBatch() that go to
    // a file all go into that one file, in order; on a printer each one stays a
    // job of its own. endBatch() is false when the file could not be written.
    void beginBatch() { m_batch = true; }
    bool endBatch();
    // The next print shows the dialog again.
    void resetSetup() { m_setUp = false; }
    bool isSetUp() const { return m_setUp; }
    QPrinter &printer() { return *m_printer; }

private:
    IReportDialogs &m_dialogs;
    QWidget *m_parent;
    std::unique_ptr<QPrinter> m_printer;
    // Open while a batch writes its file.
    std::unique_ptr<QPainter> m_painter;
    bool m_painted = false; // pages are in it
    bool m_setUp = false;
    bool m_batch = false;
};

} // namespace reports
