/*
 * Opens the dialogs that report output needs in two ways: through Qt's print, save and open
 * dialogs, and through a scripted implementation that answers from queues a test fills and logs
 * each request. PrintFileName builds the file name a print job proposes, and choosePrinter uses it
 * with the remembered save folder, then gives the job back its own name. The scripted save
 * variants all pass through saveFileName, so each records one caption, one start and one overwrite
 * flag and takes the next queued name; once the queue is empty, every file dialog answers as
 * cancelled.
 */
#include "reports/ReportDialogs.h"

#include "reports/SaveFolder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>

namespace reports {

QString PrintFileName(const QString &jobName)
{
    QString name;
    for (const QChar c : jobName) {
        // Control characters and the characters Windows refuses become blanks, so "Stampa :
        // Fattura" turns into "Stampa   Fattura" and simplified then collapses the run to one
        // blank.
        if (c.unicode() < 32 || QStringView(u"<>:\"/\\|?*").contains(c))
            name += u' ';
        else
            name += c;
    }
    // Windows ends no name with a dot or a blank.
    name = name.simplified();
    // Removing a dot can expose a blank, so both are stripped until neither ends the name: "Conto
    // ." becomes "Conto " and then "Conto".
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    // A name made only of refused characters, blanks or dots ends up empty and gets the fixed
    // default name.
    if (name.isEmpty())
        name = QStringLiteral("Stampa");
    return name + QStringLiteral(".pdf");
}

bool QtReportDialogs::choosePrinter(QPrinter &printer, QWidget *parent)
{
    // The dialog proposes a file named after the job: the job's name keeps
    // its text for the spooler, the file gets a name every folder accepts.
    const QString jobName = printer.docName();
    const QString fileName = PrintFileName(jobName);
    // completeBaseName drops only the final ".pdf", so a job "Fattura 1.2" carries "Fattura 1.2"
    // as its document name while the dialog is open.
    printer.setDocName(QFileInfo(fileName).completeBaseName());
    QPrintDialog dialog(&printer, parent);
    // The edit proposing the path is found by its object name; when the dialog has no such child,
    // no path is proposed.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    // Printed to a file, it goes where the person last saved (else in the
    // documents folder), not into the program's working folder.
    if (printer.outputFileName().isEmpty())
        if (auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
            file->setText(ProposedSavePath(fileName));
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The original job name comes back whether the dialog was accepted or cancelled.
    printer.setDocName(jobName);
    // Only an accepted dialog that writes to a file updates the remembered folder; printing to a
    // device leaves it as it was.
    if (accepted && !printer.outputFileName().isEmpty())
        RememberReportSaveFolder(printer.outputFileName());
    return accepted;
}

std::optional<QString> QtReportDialogs::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                                     const QString &suggested)
{
    // A cancelled QFileDialog returns an empty string, mapped to no value; this variant keeps Qt's
    // own overwrite question.
    const QString name = QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr,
                                                      QFileDialog::Options(saveDialogOptions(true)));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> QtReportDialogs::saveFileNameUnconfirmed(QWidget *parent, const QString &caption,
                                                                const QString &filter, const QString &suggested)
{
    const QString name = QFileDialog::getSaveFileName(parent, caption, suggested, filter, nullptr,
                                                      QFileDialog::Options(saveDialogOptions(false)));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<QString> QtReportDialogs::saveFileNameOfType(QWidget *parent, const QString &caption,
                                                           const QString &filters, const QString &suggested,
                                                           QString *selectedFilter)
{
    const QString name = QFileDialog::getSaveFileName(parent, caption, suggested, filters, selectedFilter,
                                                      QFileDialog::Options(saveDialogOptions(true)));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

int QtReportDialogs::saveDialogOptions(bool askOverwrite)
{
    // Zero sets no option, so Qt asks before overwriting; DontConfirmOverwrite leaves the question
    // to the caller.
    return askOverwrite ? 0 : int(QFileDialog::DontConfirmOverwrite);
}

std::optional<QString> QtReportDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                                     const QString &start)
{
    const QString name = QFileDialog::getOpenFileName(parent, caption, start, filter);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

int QtReportDialogs::runModal(QDialog &dialog)
{
    return dialog.exec();
}

bool ScriptedReportDialogs::choosePrinter(QPrinter &printer, QWidget *)
{
    // The call is counted and logged even when the scripted answer is a refusal, so a test can
    // check that the dialog was shown.
    ++printerDialogs;
    asked << QStringLiteral("printer");
    if (!printerAccepted)
        return false;
    // An accepted scripted dialog turns the printer into a PDF file printer with the scripted file
    // and copies.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printerOutput);
    printer.setCopyCount(copies);
    return true;
}

std::optional<QString> ScriptedReportDialogs::saveFileNameUnconfirmed(QWidget *parent, const QString &caption,
                                                                      const QString &filter, const QString &suggested)
{
    std::optional<QString> name = saveFileName(parent, caption, filter, suggested);
    // saveFileName has just appended true for this dialog, so the last entry is this one and
    // becomes false.
    saveAsksOverwrite.last() = false;
    return name;
}

std::optional<QString> ScriptedReportDialogs::saveFileNameOfType(QWidget *parent, const QString &caption,
                                                                 const QString &filters, const QString &suggested,
                                                                 QString *selectedFilter)
{
    // Recorded before any choice, replacing the list of the previous dialog.
    offeredTypes = filters.split(QStringLiteral(";;"));
    if (!fileTypes.empty()) {
        const QString type = fileTypes.front();
        fileTypes.pop_front();
        // A queued type is consumed even when it is empty or there is no selectedFilter to receive
        // it; the proposed type then stays.
        if (!type.isEmpty() && selectedFilter)
            *selectedFilter = type;
    }
    return saveFileName(parent, caption, filters, suggested);
}

std::optional<QString> ScriptedReportDialogs::saveFileName(QWidget *, const QString &caption, const QString &,
                                                           const QString &suggested)
{
    asked << caption;
    starts << suggested;
    saveAsksOverwrite << true;
    // Entries are optional, so a queued empty value also answers as a cancelled dialog.
    if (fileNames.empty())
        return std::nullopt;
    auto name = fileNames.front();
    fileNames.pop_front();
    return name;
}

std::optional<QString> ScriptedReportDialogs::openFileName(QWidget *, const QString &caption, const QString &,
                                                           const QString &start)
{
    asked << caption;
    starts << start;
    if (fileNames.empty())
        return std::nullopt;
    auto name = fileNames.front();
    fileNames.pop_front();
    return name;
}

int ScriptedReportDialogs::runModal(QDialog &dialog)
{
    if (onModal)
        return onModal(dialog);
    // One round of events lets the dialog be shown before it closes; 0 is the result QDialog uses
    // for rejection.
    dialog.show();
    QApplication::processEvents();
    dialog.close();
    return 0;
}

} // namespace reports
