#pragma once

#include <QString>
#include <optional>

namespace platform {

// Every warning, question and input prompt of the suite goes through this
// interface. The main window implements it with its message routines; tests
// install a scripted version that answers and records.
class IUserInteraction {
public:
    virtual ~IUserInteraction() = default;

    // A warning (the main window's ShowWarning).
    virtual void showWarning(const QString &text) = 0;
    // A plain message box with an OK button.
    virtual void showMessage(const QString &text) = 0;
    // A question answered Yes or No; true means Yes.
    virtual bool askYesNo(const QString &text) = 0;
    // A confirmation with the buttons OK and Cancel; true means OK.
    virtual bool askOkCancel(const QString &text) { return askYesNo(text); }
    // A warning that asks Yes or No (a plain message dialog, warning type); true means Yes.
    virtual bool askWarningYesNo(const QString &text) { return askYesNo(text); }
    // A question answered Yes, No or Cancel: true for Yes, false for No, no
    // value for Cancel (Escape and the box's close button too). Every
    // implementation gives all three: a Cancel never reads as No.
    virtual std::optional<bool> askYesNoCancel(const QString &text) = 0;
    // A question answered Yes or No that the person may also leave
    // unanswered (Escape, the box's close button): true for Yes, false for
    // No, no value when left. Every implementation gives all three: a
    // question left is never taken for No, so the command that asked stops.
    virtual std::optional<bool> askYesNoOrLeave(const QString &text) = 0;
    // A message offering to try again; true means retry, false means give up.
    virtual bool askRetry(const QString &text) = 0;
    // An input prompt; no value when the user cancels.
    virtual std::optional<QString> askInput(const QString &caption, const QString &prompt,
                                            const QString &defaultValue) = 0;
};

} // namespace platform
