/*
 * Prints documents through text layouts (.PRN files). Each public entry point hands its work to
 * withLayout, which checks that the layout file exists, reads it and passes it to a print lambda.
 * Layout and engine exceptions become one warning. The single-document path renders the lines
 * before asking for a printer; the batch path asks once and prints every number. ChooseRawTarget
 * turns the print dialog's choice into a queue name or file path plus a copy count.
 */
#include "printing/TextLayoutPrinting.h"

#include "core/PrnLayout.h"
#include "engine/EngineError.h"
#include "platform/UserInteraction.h"
#include "reports/ReportDialogs.h"

#include <QFileInfo>
#include <QPrinter>

#include <functional>

namespace printing {

namespace {

// Reads the layout and runs the print; every failure becomes one warning.
bool withLayout(const QString &layoutPath, platform::IUserInteraction *ui,
                const std::function<bool(const core::PrnLayout &, QString *)> &print)
{
    // The error is filled by the missing-file check, by a caught exception or by the print routine
    // through its pointer. It stays empty when the user only cancelled the dialog.
    QString error;
    bool ok = false;
    try {
        if (!QFileInfo::exists(layoutPath))
            error = QStringLiteral("Tracciato di stampa non trovato: %1").arg(layoutPath);
        else
            ok = print(core::PrnLayout::readFile(layoutPath), &error);
    } catch (const core::PrnLayoutError &e) {
        error = e.text();
    } catch (const engine::EngineError &e) {
        error = e.message();
    }
    // A false result with an empty error, as after a cancelled dialog, shows nothing; with a null
    // ui the error is dropped.
    if (!ok && !error.isEmpty() && ui)
        ui->showWarning(error);
    return ok;
}

} // namespace

bool ChooseRawTarget(reports::IReportDialogs &dialogs, QWidget *parent, RawTarget *target)
{
    QPrinter printer;
    if (!dialogs.choosePrinter(printer, parent))
        return false;
    // Printing to a file collects the raw bytes there.
    target->printer = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    // A copy count below 1 is raised to 1, so 0 becomes one job.
    target->copies = qMax(printer.copyCount(), 1);
    return true;
}

bool PrintPrnDocument(const QString &layoutPath, engine::Dataset &header, engine::Dataset &lines,
                      reports::IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent)
{
    return withLayout(layoutPath, ui, [&](const core::PrnLayout &layout, QString *error) {
        // The layout is checked before the dialog: a layout without room for
        // lines is refused before anything is asked.
        const QStringList document = core::RenderPrnLayout(layout, header, lines);
        RawTarget target;
        if (!ChooseRawTarget(dialogs, parent, &target))
            return false;
        // The copies travel with the rendered document; failures of the job come back through the
        // error and are warned by withLayout.
        return core::PrintPrnLines(layout, document, target.printer, target.copies, error);
    });
}

bool PrintPrnDocuments(const QString &layoutPath, engine::Database &db, const QList<qint64> &numbers,
                       reports::IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent)
{
    return withLayout(layoutPath, ui, [&](const core::PrnLayout &layout, QString *error) {
        RawTarget target;
        // Shown once for the whole batch; cancelling here prints nothing and returns false without
        // a warning.
        if (!ChooseRawTarget(dialogs, parent, &target))
            return false;
        return core::PrintPrnDocuments(layout, db, numbers, target.printer, target.copies, error);
    });
}

} // namespace printing
