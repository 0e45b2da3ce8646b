#pragma once

#include "datafolders/DataFolderHost.h"

#include "archive/TArchiver.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

namespace engine {
class Database;
}

namespace datafolders {

// The list of the daily document archives ("Restore DOCUMENTI"): restore one
// (the documents, their lines and the counters go back to that day's state,
// in one transaction) or delete one.
class TFRestoreDoc : public QDialog {
    Q_OBJECT
public:
    TFRestoreDoc(DataFolderHost &host, archive::IArchiveDialogs *dialogs, QWidget *parent = nullptr);

    // The archive's description: "Backup in data DD-MM-YYYY" of a YYYYMMDD name.
    static QString describe(const QString &fileName);

    archive::TArchiver Archiver1;
    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK: restore
    QPushButton *BitBtn2 = nullptr; // cancel
    QPushButton *BitBtn3 = nullptr; // "Cancella"

    // Restores the archive of the selected line; true when it was restored.
    bool restoreSelected();

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString selectedFile() const;
    // The documents of the data folder that the copy `copy` lacks and that
    // due dates, registrations or batches hold, each with what holds it.
    static QStringList heldDocumentsRemoved(engine::Database &db, const QString &copy);
    // The internal counter set past every number the documents and due dates
    // use, and each series past the numbers its documents use.
    static void keepCountersAboveNumbersInUse(engine::Database &db);
    // Each series set past every number in use in it (never lowered).
    static void keepSeriesAboveNumbersInUse(engine::Database &db);
    DataFolderHost &m_host;
};

} // namespace datafolders
