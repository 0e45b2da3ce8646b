#pragma once

#include "datafolders/DataBaseIni.h"
#include "datafolders/DataFolderHost.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace datafolders {

class TFBackup;
class TFConfig;
class TLDSDirTree;

// "Database": the list of data folders. The user adds, changes or removes an
// entry, switches the program to another data folder, fills a data folder
// with empty tables, backs one up or restores it here, or backs it up through
// MarbenoBackup.
class TFDataBase : public QDialog {
    Q_OBJECT
public:
    TFDataBase(DataFolderHost &host, TFBackup &backup, QWidget *parent = nullptr);
    ~TFDataBase() override;

    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // OK: select
    QPushButton *BitBtn2 = nullptr; // "Annulla"
    QPushButton *BitBtn3 = nullptr; // "A&ggiungi"
    QPushButton *BitBtn4 = nullptr; // "&Modifica"
    QPushButton *BitBtn5 = nullptr; // "&Backup"
    QPushButton *BitBtn6 = nullptr; // "Archivi &vuoti"
    QPushButton *BitBtn7 = nullptr; // "&Restore"
    QPushButton *BitBtn8 = nullptr; // "Backup &dati"
    QPushButton *BitBtn9 = nullptr; // "&Elimina"
    TLDSDirTree *DT1 = nullptr;

    // How the entry dialog runs (exec() when empty); tests fill and accept it.
    std::function<int(TFConfig &)> runConfig;
    // How a program is started and waited for; the default is RunAndWait.
    std::function<int(const QString &, const QStringList &, const QString &)> runProgram;

    // Starts a program with its arguments in a working folder and waits for it
    // while the windows keep working; its exit code, -1 when it did not start
    // ("Errore avviando il programma!!!" is shown then).
    int RunAndWait(const QString &program, const QStringList &arguments, const QString &folder);
    // The arguments with which "Backup dati" starts MarbenoBackup.
    static QStringList backupProgramArguments(const QString &dataFolder, bool withWarehouse);
    // Where MarbenoBackup is: beside this program, else in the program folder.
    QString backupProgram() const;
    // The exit code of the program "Backup dati" last ran; -1 when it did not
    // start or none ran.
    int LastExitCode() const { return m_lastExitCode; }

    // Where the restore's folder picker starts: the desktop, where "Backup
    // dati" writes its archive; the workstation folder when there is none.
    QString restoreStartFolder() const;

    // The list file.
    DataBaseIni &list() { return m_list; }

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    DataFolderEntry selected() const;
    bool isCurrent(const QString &folder) const;
    int runDialog(TFConfig &dialog);
    void warn(const QString &text);
    bool ask(const QString &text);
    void fillEmptyTables(const QString &target);
    void backupOrRestoreSelected(const QString &pickerTitle, const QString &operation);
    // True with an entry selected; otherwise says to pick one.
    // Whether an entry is selected; when not, says the warning.
    bool hasSelection(const QString &warning);
    bool hasSelection(bool restore);
    int m_lastExitCode = -1;

    DataFolderHost &m_host;
    TFBackup &m_backup;
    DataBaseIni m_list;
    bool m_shown = false;
};

} // namespace datafolders
