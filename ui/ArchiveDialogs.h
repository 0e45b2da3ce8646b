#pragma once

#include "archive/IArchiveDialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;

namespace ui {

// The archive engine's input and password prompts: a prompt line above one
// edit, OK and Cancel.
class TArchiveInputDialog : public QDialog {
    Q_OBJECT
public:
    TArchiveInputDialog(const QString &caption, const QString &prompt, const QString &value,
                        bool password, QWidget *parent = nullptr);
    QString value() const;

    QLabel *Prompt = nullptr;   // 100
    QLineEdit *Edit = nullptr;  // 101 (at most 511 characters)
    QPushButton *OK = nullptr;
    QPushButton *Cancel = nullptr;
};

// The question before an archived file replaces an existing one: the file on
// disk and the archive's entry, each with its size and date. The result is
// the id of the button pressed (archive::TDialogButton), 0 when closed.
class TOverwriteDialog : public QDialog {
    Q_OBJECT
public:
    TOverwriteDialog(const QString &destName, const QString &destInfo, const QString &entryName,
                     const QString &entryInfo, QWidget *parent = nullptr);

    QLabel *DestName = nullptr;  // 104
    QLabel *DestInfo = nullptr;  // 105
    QLabel *EntryName = nullptr; // 107
    QLabel *EntryInfo = nullptr; // 108
    QPushButton *Yes = nullptr;
    QPushButton *YesToAll = nullptr;
    QPushButton *No = nullptr;
    QPushButton *Cancel = nullptr;
};

// The question after a file failed: go on without it, go on without every
// file that fails from now on, or stop. The result is the button's id
// (idYes, idYesToAll, idCancel for No), 0 when closed.
class TErrorDialog : public QDialog {
    Q_OBJECT
public:
    TErrorDialog(const QString &message, const QString &entryName, const QString &entryInfo,
                 QWidget *parent = nullptr);

    QLabel *Message = nullptr;   // 104
    QLabel *EntryName = nullptr; // 105
    QLabel *EntryInfo = nullptr; // 107
    QPushButton *Yes = nullptr;
    QPushButton *YesToAll = nullptr;
    QPushButton *No = nullptr;
};

// The engine's questions as Qt windows, with the texts of the messages object
// that updated the dialog texts last (archive::DialogTexts). Every window is
// modal to the window the person works in (ui::AskingWindow), else to the
// given parent.
class ArchiveDialogs : public archive::IArchiveDialogs {
public:
    explicit ArchiveDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    int messageDlg(const QString &text, archive::TMsgDlgType type, unsigned buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    void beep() override;
    bool inputPassword(const QString &caption, const QString &prompt, QString &value) override;
    int confirmOverwrite(const QString &destName, const QString &destInfo, const QString &entryName,
                         const QString &entryInfo) override;
    int confirmError(const QString &message, const QString &entryName, const QString &entryInfo) override;
    bool selectDirectory(const QString &prompt, QString &folder) override;
    bool selectFile(const QString &prompt, QString &fileName) override;

    // The message box of a type and a set of buttons, not yet shown: the
    // caption and icon by the type, the first set of buttons a box offers,
    // each button's text, and the result each gives (TModalResult) as the
    // button's "modalResult" property.
    static QMessageBox *buildMessageBox(const QString &text, archive::TMsgDlgType type, unsigned buttons,
                                        QWidget *parent = nullptr);
    // The set of buttons a box shows for a requested set (first match of
    // Abort+Retry+Ignore, Yes+No+Cancel, Yes+No, Retry+Cancel, OK+Cancel, OK).
    static unsigned offeredButtons(unsigned requested);

private:
    QWidget *parent() const;
    QWidget *m_parent;
};

} // namespace ui
