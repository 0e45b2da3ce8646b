#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace reports {

// The dialogs that report output opens: the print dialog, file pickers and
// modal windows (preview, designer). The program uses Qt's dialogs; tests
// install the scripted version, so that no test waits on a person.
class IReportDialogs {
public:
    virtual ~IReportDialogs() = default;
    // Lets the user choose the printer, the copies and the pages; false when cancelled.
    virtual bool choosePrinter(QPrinter &printer, QWidget *parent) = 0;
    // A file to write or to read; no value when the user cancels.
    virtual std::optional<QString> saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                                const QString &suggested) = 0;
    virtual std::optional<QString> openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                                const QString &start) = 0;
    // A file to write for a caller that asks about overwriting it itself: the
    // dialog does not ask too.
    virtual std::optional<QString> saveFileNameUnconfirmed(QWidget *parent, const QString &caption,
                                                           const QString &filter, const QString &suggested)
    {
        return saveFileName(parent, caption, filter, suggested);
    }
    // A file to write and its type, chosen among `filters` (";;" between
    // them): `selectedFilter` proposes a type and receives the one chosen.
    virtual std::optional<QString> saveFileNameOfType(QWidget *parent, const QString &caption, const QString &filters,
                                                      const QString &suggested, QString *selectedFilter)
    {
        (void)selectedFilter;
        return saveFileName(parent, caption, filters, suggested);
    }
    // Shows a window modally and gives its result.
    virtual int runModal(QDialog &dialog) = 0;
};

// The file a print job proposes to write: the job's name ("Stampa : Fattura")
// without the characters a Windows folder refuses, with ".pdf"
// ("Stampa Fattura.pdf").
QString PrintFileName(const QString &jobName);

// Qt's own dialogs.
class QtReportDialogs : public IReportDialogs {
public:
    bool choosePrinter(QPrinter &printer, QWidget *parent) override;
    std::optional<QString> saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                        const QString &suggested) override;
    std::optional<QString> openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                        const QString &start) override;
    std::optional<QString> saveFileNameUnconfirmed(QWidget *parent, const QString &caption, const QString &filter,
                                                   const QString &suggested) override;
    std::optional<QString> saveFileNameOfType(QWidget *parent, const QString &caption, const QString &filters,
                                              const QString &suggested, QString *selectedFilter) override;
    int runModal(QDialog &dialog) override;
    // The options of Qt's save dialog: whether it asks before overwriting.
    static int saveDialogOptions(bool askOverwrite);
};

// Answers from queues and records what was asked. The printer is a PDF file
// printer writing to `printerOutput` (with `copies`); modal windows are
// handed to `onModal`, which drives them and gives the result (without one
// they are shown, the events processed, and closed with 0).
class ScriptedReportDialogs : public IReportDialogs {
public:
    bool choosePrinter(QPrinter &printer, QWidget *parent) override;
    std::optional<QString> saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                        const QString &suggested) override;
    std::optional<QString> openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                        const QString &start) override;
    std::optional<QString> saveFileNameUnconfirmed(QWidget *parent, const QString &caption, const QString &filter,
                                                   const QString &suggested) override;
    // Records the file types offered and chooses the next of `fileTypes`
    // (an empty one, or none left: the type proposed).
    std::optional<QString> saveFileNameOfType(QWidget *parent, const QString &caption, const QString &filters,
                                              const QString &suggested, QString *selectedFilter) override;
    int runModal(QDialog &dialog) override;

    std::deque<QString> fileTypes;
    QStringList offeredTypes; // the file types of the last dialog that offered a choice
    // Per save dialog shown: whether it would have asked before overwriting.
    QList<bool> saveAsksOverwrite;
    bool printerAccepted = true;
    QString printerOutput;
    int copies = 1;
    int printerDialogs = 0;
    std::deque<std::optional<QString>> fileNames;
    std::function<int(QDialog &)> onModal;
    QStringList asked; // captions of the file dialogs, and "printer"
    QStringList starts; // the file or folder each file dialog started from
};

} // namespace reports
