#pragma once

#include "backup/BackupRun.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace backup {

// MarbenoBackup's window: the resolved command line in its labels, a status
// line, a progress bar and one button that starts the backup or restore.
// A run that completes closes the window (one that left failing files out
// first says so, with how many); a refusal or a failure leaves it open with
// the button disabled until the user closes it.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    TfrmMain(const QStringList &arguments, archive::IArchiveDialogs &dialogs,
             BackupRun::AliasResolver aliases, QWidget *parent = nullptr);

    // Reads the command line into the labels. -1 when the window is to be
    // used; otherwise the program ends at once with the returned exit code.
    int FormShow();
    // The exit code of the program when the window closes now: 0 before a
    // run and after a complete one, 3 after a refused or failed run, 4 after
    // a run that left failing files out.
    int exitCode() const { return m_exitCode; }
    bool running() const { return m_running; }

    BackupRun &run() { return m_run; }

    QLabel *Label1 = nullptr;
    QLabel *lDirData = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *lDirDesktop = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *lFileBackup = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *lFile = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *Button1 = nullptr;

public Q_SLOTS:
    void Button1Click();
    void BackupFileProgress(int percent);
    void BackupDisplayMessage(const QString &msg);
    void BackupFinishOperation();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    BackupRun m_run;
    archive::IArchiveDialogs &m_dialogs;
    int m_exitCode = BackupRun::Done;
    bool m_running = false;
};

} // namespace backup
