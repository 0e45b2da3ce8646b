#pragma once

#include "datafolders/DataFolderHost.h"

#include "archive/TArchiver.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;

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
    DataFolderHost &m_host;
};

} // namespace datafolders
