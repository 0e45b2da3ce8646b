#pragma once

#include "archive/IArchiveDialogs.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace archive {

// Answers the engine's questions from queues and records every one asked.
// An empty queue gives the safe answer (cancel, no, closed), so no test can
// wait on a person.
class ScriptedArchiveDialogs : public IArchiveDialogs {
public:
    enum class Kind { Message, Input, Password, Overwrite, Error, Directory, File };
    struct Asked {
        Kind kind;
        QString text;    // message, prompt or first line
        QString detail;  // caption, type or further lines
    };

    int messageDlg(const QString &text, TMsgDlgType type, unsigned buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    bool inputPassword(const QString &caption, const QString &prompt, QString &value) override;
    int confirmOverwrite(const QString &destName, const QString &destInfo,
                         const QString &entryName, const QString &entryInfo) override;
    int confirmError(const QString &message, const QString &entryName,
                     const QString &entryInfo) override;
    bool selectDirectory(const QString &prompt, QString &folder) override;
    bool selectFile(const QString &prompt, QString &fileName) override;

    std::deque<int> messageAnswers;   // TModalResult values
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<std::optional<QString>> passwordAnswers;
    std::deque<int> overwriteAnswers; // TDialogButton values
    std::deque<int> errorAnswers;     // TDialogButton values
    std::deque<std::optional<QString>> directoryAnswers;
    std::deque<std::optional<QString>> fileAnswers;

    // Called with each text prompt before it is answered, as a person acts
    // before pressing OK (puts a disk in the drive, say).
    std::function<void(const QString &prompt)> beforeInputAnswer;

    void beep() override { ++beeps; }
    int beeps = 0;

    QList<Asked> asked;
    QStringList texts(Kind kind) const;
    int count(Kind kind) const { return int(texts(kind).size()); }
};

} // namespace archive
