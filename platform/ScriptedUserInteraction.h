#pragma once

#include "platform/UserInteraction.h"

#include <QStringList>
#include <QList>
#include <deque>

namespace platform {

// Answers questions from queues and records every text shown. When a queue is
// empty the default answer is used, so no code path can wait on a person.
class ScriptedUserInteraction : public IUserInteraction {
public:
    struct Shown {
        enum Kind { Warning, Message, Question, Retry, Input } kind;
        QString text;
        // How a question was asked: Yes/No, OK/Cancel, or a warning with Yes/No.
        enum Buttons { YesNo, OkCancel, WarningYesNo, YesNoCancel } buttons = YesNo;
    };

    void showWarning(const QString &text) override;
    void showMessage(const QString &text) override;
    bool askYesNo(const QString &text) override;
    // Both answer from yesNoAnswers (true: OK, Yes) and record a Question.
    bool askOkCancel(const QString &text) override;
    bool askWarningYesNo(const QString &text) override;
    // Answers from yesNoCancelAnswers (no value: Cancel), Cancel when empty.
    std::optional<bool> askYesNoCancel(const QString &text) override;
    // Records a Yes/No question; answers from yesNoCancelAnswers while it
    // holds any (no value: left unanswered), else from yesNoAnswers.
    std::optional<bool> askYesNoOrLeave(const QString &text) override;
    bool askRetry(const QString &text) override;
    std::optional<QString> askInput(const QString &caption, const QString &prompt,
                                    const QString &defaultValue) override;

    std::deque<bool> yesNoAnswers;
    bool defaultYesNo = false;
    std::deque<std::optional<bool>> yesNoCancelAnswers;
    std::deque<bool> retryAnswers;
    bool defaultRetry = false;
    std::deque<std::optional<QString>> inputAnswers;

    QList<Shown> shown;
    // The buttons of the last question asked.
    Shown::Buttons lastButtons() const;
    QStringList texts() const;
    QStringList texts(Shown::Kind kind) const;
    void clear() { shown.clear(); }

private:
    bool answer(const QString &text, Shown::Buttons buttons);
};

} // namespace platform
