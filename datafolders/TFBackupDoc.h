#pragma once

#include "datafolders/ArchiveProgressForm.h"
#include "datafolders/DataFolderHost.h"

#include <QDate>

namespace datafolders {

// The day's archive of the documents ("Backup DOCUMENTI"): the document
// headers, their lines and the counters, copied in one read of the database
// into a small database file "Documenti.sqlite" that is stored in
// <data folder>/BackupDoc/YYYYMMDD.mmm.
class TFBackupDoc : public ArchiveProgressForm {
    Q_OBJECT
public:
    TFBackupDoc(DataFolderHost &host, archive::IArchiveDialogs *dialogs, QWidget *parent = nullptr);

    // The tables the archive holds, and the name of their file in it.
    static QStringList tables();
    static QString fileName() { return QStringLiteral("Documenti.sqlite"); }
    // <data folder>/BackupDoc and the archive of a day in it.
    static QString folder(const QString &dataFolder);
    static QString archiveOf(const QString &dataFolder, const QDate &day);

    // Makes today's archive unless it exists; with force, appends a further
    // copy to it. A backup that fails leaves no archive of the day behind
    // (an earlier one of the day keeps its complete entries); the error passes on.
    void BackupDocumentsToday(bool force);

    // The 132 bytes of user data the archives carry.
    static archive::TUserData userData(const QDateTime &when);

private:
    DataFolderHost &m_host;
};

} // namespace datafolders
