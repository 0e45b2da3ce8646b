#pragma once

#include "platform/UserInteraction.h"

#include <QPointer>
#include <QString>
#include <QWidget>


namespace shell {

// Kinds of message dialogs and balloons.
enum MsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };

// Buttons, as a set of bits (Yes and No together are 3, OK alone is 4).
enum MsgDlgButton {
    mbYes = 0x01,
    mbNo = 0x02,
    mbOK = 0x04,
    mbCancel = 0x08,
    mbAbort = 0x10,
    mbRetry = 0x20,
    mbIgnore = 0x40,
    // No button: Escape and the box's close button leave the question
    // unanswered (mrCancel) instead of answering No.
    mbLeave = 0x80,
};
inline constexpr int mbYesNo = mbYes | mbNo;
inline constexpr int mbYesNoCancel = mbYes | mbNo | mbCancel;
inline constexpr int mbRetryCancel = mbRetry | mbCancel;

// Results of a modal window: the button that closed it (0 when none did).
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// The result of each button of a set, in the order the buttons are shown.
QList<int> ButtonResults(int buttons);
// The caption of a button ("&Sì", "&No", "OK", ...), by its result.
QString ButtonCaption(int result);
// The title of a message dialog of a kind ("Attenzione", "Errore", ...).
QString DialogTitle(int type);

// The plain message dialogs of the class library: a message box with a kind
// and a set of buttons, and a one-line input query. Modal.
int MessageDlg(QWidget *parent, const QString &text, int type, int buttons);
bool InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value);

// The answer of a user-interaction service to a message of a kind with a set
// of buttons: OK for a message, Yes/No for a question (a warning's Yes/No as
// such), OK/Cancel for a confirmation, Retry/Cancel for a retry offer; a
// Yes/No that may be left, and a Yes/No/Cancel, give mrCancel when left.
int AskThrough(platform::IUserInteraction &ui, const QString &text, int type, int buttons);

// The user interaction of plain dialogs, for code that has no main window
// (the program body before the main window exists) and for the small
// programs. A message belongs to the window the person is in (see
// ui::AskingWindow), else to the owner: the program's main window, once it
// exists, so that no message shows at the centre of the screen, away from
// the program.
class PlainDialogs : public platform::IUserInteraction {
public:
    explicit PlainDialogs(QWidget *owner = nullptr);

    void setOwner(QWidget *owner) { m_parent = owner; }

    void showWarning(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    bool askOkCancel(const QString &text) override;
    bool askWarningYesNo(const QString &text) override;
    std::optional<bool> askYesNoCancel(const QString &text) override;
    std::optional<bool> askYesNoOrLeave(const QString &text) override;
    bool askRetry(const QString &text) override;
    std::optional<QString> askInput(const QString &caption, const QString &prompt,
                                    const QString &defaultValue) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace shell
