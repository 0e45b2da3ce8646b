#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace engine {
class Database;
class Dataset;
} // namespace engine
namespace platform {
class IUserInteraction;
}
namespace reports {
class IReportDialogs;
}

namespace printing {

// Where a text-layout job goes: the print dialog's choice.
struct RawTarget {
    QString printer; // a CUPS queue, or a file path when the dialog printed to a file
    int copies = 1;
};

// Asks for the printer and the copies with the print dialog; false when cancelled.
bool ChooseRawTarget(reports::IReportDialogs &dialogs, QWidget *parent, RawTarget *target);

// Prints one document with a text layout (a .PRN file) from a header and a
// lines dataset: the print dialog, then one raw job per copy. A layout that
// cannot be used or a job that fails is reported; false then, and when the
// user cancelled.
bool PrintPrnDocument(const QString &layoutPath, engine::Dataset &header, engine::Dataset &lines,
                      reports::IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent = nullptr);

// Prints stored documents by their internal numbers with one layout; the
// print dialog is shown once for the whole batch.
bool PrintPrnDocuments(const QString &layoutPath, engine::Database &db, const QList<qint64> &numbers,
                       reports::IReportDialogs &dialogs, platform::IUserInteraction *ui, QWidget *parent = nullptr);

} // namespace printing
