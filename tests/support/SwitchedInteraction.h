#pragma once

// A window's messages handed on to another interaction that the test can
// change while it runs: scripted answers while it sets a case up, then the
// program's real message boxes, answered as a person answers them.

#include "platform/UserInteraction.h"

namespace testsupport {

class SwitchedInteraction : public platform::IUserInteraction {
public:
    platform::IUserInteraction *to = nullptr;
    void showWarning(const QString &text) override { to->showWarning(text); }
    void showMessage(const QString &text) override { to->showMessage(text); }
    bool askYesNo(const QString &text) override { return to->askYesNo(text); }
    bool askOkCancel(const QString &text) override { return to->askOkCancel(text); }
    bool askWarningYesNo(const QString &text) override { return to->askWarningYesNo(text); }
    std::optional<bool> askYesNoCancel(const QString &text) override { return to->askYesNoCancel(text); }
    std::optional<bool> askYesNoOrLeave(const QString &text) override { return to->askYesNoOrLeave(text); }
    bool askRetry(const QString &text) override { return to->askRetry(text); }
    std::optional<QString> askInput(const QString &caption, const QString &prompt, const QString &value) override
    {
        return to->askInput(caption, prompt, value);
    }
};

} // namespace testsupport
