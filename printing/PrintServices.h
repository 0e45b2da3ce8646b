#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace core {
class DocumentStore;
class TDati;
class TDatiTmp;
class TPropertyList;
} // namespace core
namespace platform {
class IUserInteraction;
}
namespace reports {
class IReportDialogs;
}

namespace printing {

// What document printing needs of the main window: the data modules, the
// session values (read by their keys: DirPrg, DirPrgLoc, TarvelloDir,
// cEsportaPDF, DueDecimali, ...), the message routines and dialogs, and the
// commands of other windows it opens. A routine that is not wired is a
// service the program does not have (yet): the step that needs it is left
// out, and its button stays disabled.
struct PrintServices {
    core::TDati *dati = nullptr;
    core::TDatiTmp *tmp = nullptr;
    core::DocumentStore *store = nullptr;
    core::TPropertyList *session = nullptr;
    platform::IUserInteraction *ui = nullptr;
    reports::IReportDialogs *dialogs = nullptr;
    QWidget *parent = nullptr;
    // Where the shipped templates are (beside the programs, read only).
    QString shippedFolder;

    // The header form in its edit mode (the header row is in edit state); true on OK.
    std::function<bool()> editHeader;
    // The recalculation dialog, shown modally.
    std::function<void()> recalcDialog;
    // Whether the open document may not be changed.
    std::function<bool()> isDocumentReadOnly;
    // Prints the print copies with a text layout (".PRN"); unset, the print
    // dialog is shown and the copies go to the chosen printer as raw text.
    std::function<void(const QString &layoutPath)> printTextLayout;
    // The working year (program Tarvello.ini [Tarvello] Anno).
    std::function<QString()> workingYear;
    // Mails a file: the mail layer's sender. False when it was not sent.
    std::function<bool(const QString &address, const QString &subject, const QString &body,
                       const QString &attachment)>
        sendMail;
    // Opens the mail form with a file as its attachment (the report wizard's "E-Mail").
    std::function<void(const QString &attachment)> composeMail;

    QString text(const char *key) const;
    bool flag(const char *key) const;
};

} // namespace printing
