#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace platform {
class IUserInteraction;
}

namespace datafolders {

// The folder picker: the platform's folder dialog with a title, a root, a
// preselected folder and a status line. Execute shows it; the chosen folder
// is kept until the next successful Execute.
class TLDSDirTree : public QObject {
    Q_OBJECT
public:
    // Shell special folders that a tree may start at (a root folder wins).
    enum TLDSSpecialFolder {
        sfNone, sfRecycleBin, sfControlPanel, sfDesktop, sfDesktopDir, sfDrives, sfFonts, sfNethood,
        sfNetwork, sfPersonal, sfPrinters, sfPrograms, sfRecent, sfSendTo, sfStartMenu, sfStartUp,
        sfTemplates,
    };
    enum TLDSDirOption {
        doComputerOnly = 0x1000, doPrintersOnly = 0x2000, doDomainOnly = 0x2, doSysAncestorOnly = 0x8,
        doSysFoldersOnly = 0x1, doStatusArea = 0x4,
    };

    explicit TLDSDirTree(QObject *parent = nullptr) : QObject(parent) {}

    QString Title;
    QString RootDirectory;
    TLDSSpecialFolder SpecialFolder = sfNone;
    int Options = doSysFoldersOnly;

    QString CurrentDir() const { return m_currentDir; }
    void SetCurrentDir(const QString &folder);
    QString StatusMsg() const { return m_statusMsg; }
    void SetStatusMsg(const QString &text);

    // The folder the dialog starts in: CurrentDir, else the root, else the
    // special folder, else the home folder.
    QString startFolder() const;
    // The root of the tree as a folder (empty: the whole file system).
    QString rootFolder() const;

    // Shows the dialog; true when a folder was chosen.
    bool Execute(QWidget *parent = nullptr);
    QString GetSelectedDir() const { return m_selected; }

    // How the dialog is shown: given the picker, it returns the chosen folder
    // or an empty text. Tests install their own; the default is QFileDialog.
    std::function<QString(const TLDSDirTree &, QWidget *)> chooser;
    // Says why a choice is refused (a folder outside the root, not a folder).
    platform::IUserInteraction *ui = nullptr;

Q_SIGNALS:
    // OnChanged: the selection moved to another folder.
    void Changed(const QString &newDir);

protected:
    // Fires OnChanged with the folder of the new selection.
    virtual void DoChanged(const QString &folder);

private:
    QString m_currentDir;
    QString m_statusMsg;
    QString m_selected;
    QWidget *m_open = nullptr; // the dialog while it is open
};

} // namespace datafolders
