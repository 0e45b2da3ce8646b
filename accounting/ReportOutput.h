#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace accounting {

class TextReport;

// What the print dialog returns: the printer, the pages and the copies, or
// printing to a file.
struct PrintRequest {
    QString printerName;  // a CUPS queue, a device or file path; empty = default
    bool toFile = false;  // export the lines as text instead of printing
    bool allPages = true;
    int from = 0, to = 0; // pages when not all
    int copies = 1;
};

// The dialogs of report output, so that tests answer them.
class IReportDialogs {
public:
    virtual ~IReportDialogs() = default;
    // The print dialog offering pages minPage..maxPage with from..to proposed.
    virtual std::optional<PrintRequest> askPrint(bool raw, int minPage, int maxPage, int from, int to) = 0;
    // A save dialog; no value when cancelled.
    virtual std::optional<QString> askSaveFile(const QString &title, const QString &defaultName,
                                               const QString &filter) = 0;
};

class ScriptedReportDialogs : public IReportDialogs {
public:
    std::optional<PrintRequest> askPrint(bool raw, int minPage, int maxPage, int from, int to) override;
    std::optional<QString> askSaveFile(const QString &title, const QString &defaultName, const QString &filter) override;
    std::deque<std::optional<PrintRequest>> printAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    QStringList asked;
};

namespace ReportOutput {

// The lines a request prints: all, or its pages.
QStringList linesFor(const TextReport &report, const PrintRequest &request);
// One line per line of text (UTF-8); false with error when it failed.
bool writeText(const QStringList &lines, const QString &path, QString *error = nullptr);
// To a dot-matrix printer (CUPS raw job, device or file).
bool printRaw(const TextReport &report, const PrintRequest &request, QString *error = nullptr);
// A PDF of the lines, LinesPerPage lines per page in a fixed-pitch font.
bool writePdf(const TextReport &report, const QStringList &lines, const QString &path, QString *error = nullptr);

} // namespace ReportOutput

} // namespace accounting
