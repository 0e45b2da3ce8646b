/*
 * Records every message and question in shown, in call order, and answers each question from the
 * front of a queue the test fills beforehand. Yes/No, OK/Cancel and warning questions share
 * yesNoAnswers and its default, three-way and leavable questions share yesNoCancelAnswers, and
 * retries and inputs have queues of their own. A question is recorded before its answer is taken.
 */
#include "platform/ScriptedUserInteraction.h"

namespace platform {

void ScriptedUserInteraction::showWarning(const QString &text)
{
    shown.append({Shown::Warning, text});
}

void ScriptedUserInteraction::showMessage(const QString &text)
{
    shown.append({Shown::Message, text});
}

bool ScriptedUserInteraction::askYesNo(const QString &text)
{
    return answer(text, Shown::YesNo);
}

bool ScriptedUserInteraction::askOkCancel(const QString &text)
{
    return answer(text, Shown::OkCancel);
}

bool ScriptedUserInteraction::askWarningYesNo(const QString &text)
{
    return answer(text, Shown::WarningYesNo);
}

// Shared by askYesNo, askOkCancel and askWarningYesNo, so they drain one queue in turn: with
// yesNoAnswers [true, false], askOkCancel then askYesNo give true then false, and a third question
// gives defaultYesNo.
bool ScriptedUserInteraction::answer(const QString &text, Shown::Buttons buttons)
{
    shown.append({Shown::Question, text, buttons});
    if (yesNoAnswers.empty())
        return defaultYesNo;
    const bool reply = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return reply;
}

std::optional<bool> ScriptedUserInteraction::askYesNoCancel(const QString &text)
{
    shown.append({Shown::Question, text, Shown::YesNoCancel});
    // There is no default flag here: an empty queue always reads as Cancel.
    if (yesNoCancelAnswers.empty())
        return std::nullopt;
    const auto reply = yesNoCancelAnswers.front();
    yesNoCancelAnswers.pop_front();
    return reply;
}

std::optional<bool> ScriptedUserInteraction::askYesNoOrLeave(const QString &text)
{
    // An empty yesNoCancelAnswers falls back to answer(), which records the question itself, so
    // the question is recorded once on either path.
    if (yesNoCancelAnswers.empty())
        return answer(text, Shown::YesNo);
    shown.append({Shown::Question, text, Shown::YesNo});
    const auto reply = yesNoCancelAnswers.front();
    yesNoCancelAnswers.pop_front();
    return reply;
}

ScriptedUserInteraction::Shown::Buttons ScriptedUserInteraction::lastButtons() const
{
    // Scans from the newest entry; when no question has been recorded, the result is YesNo.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it)
        if (it->kind == Shown::Question)
            return it->buttons;
    return Shown::YesNo;
}

bool ScriptedUserInteraction::askRetry(const QString &text)
{
    shown.append({Shown::Retry, text});
    if (retryAnswers.empty())
        return defaultRetry;
    const bool answer = retryAnswers.front();
    retryAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedUserInteraction::askInput(const QString &caption,
                                                         const QString &prompt,
                                                         const QString &defaultValue)
{
    // Only the prompt is recorded, and an empty queue answers as a cancel.
    Q_UNUSED(caption)
    shown.append({Shown::Input, prompt});
    if (inputAnswers.empty())
        return std::nullopt;
    auto answer = inputAnswers.front();
    inputAnswers.pop_front();
    return answer;
}

QStringList ScriptedUserInteraction::texts() const
{
    QStringList out;
    for (const auto &s : shown)
        out << s.text;
    return out;
}

QStringList ScriptedUserInteraction::texts(Shown::Kind kind) const
{
    QStringList out;
    for (const auto &s : shown)
        if (s.kind == kind)
            out << s.text;
    return out;
}

} // namespace platform
