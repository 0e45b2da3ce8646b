/*
 * Each dialog call first appends an Asked record, then takes the next answer from that dialog's
 * own queue. Tests can therefore script the replies and afterwards check what was asked and in
 * what order. Integer answers come from takeFront with a per-dialog fallback. Text answers come
 * from answerText, where a queued nullopt stands for a cancelled prompt.
 */
#include "archive/ScriptedArchiveDialogs.h"

namespace archive {

namespace {

// Pops the front answer; an empty queue yields the fallback and is left untouched.
int takeFront(std::deque<int> &queue, int fallback)
{
    if (queue.empty())
        return fallback;
    const int value = queue.front();
    queue.pop_front();
    return value;
}

// A queued value is copied into the in/out argument and reported as accepted. A queued nullopt
// consumes its slot, leaves value as it was and reports a cancel, as an empty queue does.
bool answerText(std::deque<std::optional<QString>> &queue, QString &value)
{
    if (queue.empty())
        return false;
    const bool given = queue.front().has_value();
    if (given)
        value = *queue.front();
    queue.pop_front();
    return given;
}

} // namespace

int ScriptedArchiveDialogs::messageDlg(const QString &text, TMsgDlgType type, unsigned buttons)
{
    asked.append({Kind::Message, text, QString::number(int(type))});
    // The fallback comes from NoArchiveDialogs for the same buttons, so an unscripted box answers
    // Cancel if offered, else No, else OK.
    return takeFront(messageAnswers, NoArchiveDialogs::instance().messageDlg(text, type, buttons));
}

bool ScriptedArchiveDialogs::inputQuery(const QString &caption, const QString &prompt,
                                        QString &value)
{
    asked.append({Kind::Input, prompt, caption});
    // The hook runs only when the next answer will be accepted, so a scripted cancel triggers no
    // side effect; password prompts have no such hook.
    if (beforeInputAnswer && !inputAnswers.empty() && inputAnswers.front().has_value())
        beforeInputAnswer(prompt);
    return answerText(inputAnswers, value);
}

bool ScriptedArchiveDialogs::inputPassword(const QString &caption, const QString &prompt,
                                           QString &value)
{
    asked.append({Kind::Password, prompt, caption});
    return answerText(passwordAnswers, value);
}

int ScriptedArchiveDialogs::confirmOverwrite(const QString &destName, const QString &destInfo,
                                             const QString &entryName, const QString &entryInfo)
{
    // The detail joins the three remaining lines with newlines, so a test can split it back apart.
    asked.append({Kind::Overwrite, destName, destInfo + u'\n' + entryName + u'\n' + entryInfo});
    return takeFront(overwriteAnswers, idCancel);
}

int ScriptedArchiveDialogs::confirmError(const QString &message, const QString &entryName,
                                         const QString &entryInfo)
{
    asked.append({Kind::Error, message, entryName + u'\n' + entryInfo});
    return takeFront(errorAnswers, idCancel);
}

bool ScriptedArchiveDialogs::selectDirectory(const QString &prompt, QString &folder)
{
    // The folder passed in is recorded before answerText can overwrite it.
    asked.append({Kind::Directory, prompt, folder});
    return answerText(directoryAnswers, folder);
}

bool ScriptedArchiveDialogs::selectFile(const QString &prompt, QString &fileName)
{
    asked.append({Kind::File, prompt, fileName});
    return answerText(fileAnswers, fileName);
}

// Collects the text of each recorded question of one kind, in the order asked; count() builds on
// it.
QStringList ScriptedArchiveDialogs::texts(Kind kind) const
{
    QStringList out;
    for (const Asked &a : asked)
        if (a.kind == kind)
            out << a.text;
    return out;
}

} // namespace archive
