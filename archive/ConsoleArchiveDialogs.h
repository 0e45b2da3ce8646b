#pragma once

#include "archive/IArchiveDialogs.h"

#include <cstdio>

namespace archive {

// The engine's questions on a terminal: each box is printed with its buttons
// and answered by typing the button's letter. At the end of the input every
// question gets its safe answer (cancel, no), so a run without a person
// never waits.
class ConsoleArchiveDialogs : public IArchiveDialogs {
public:
    explicit ConsoleArchiveDialogs(std::FILE *in = stdin, std::FILE *out = stderr)
        : m_in(in), m_out(out) {}

    int messageDlg(const QString &text, TMsgDlgType type, unsigned buttons) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    void beep() override;
    bool inputPassword(const QString &caption, const QString &prompt, QString &value) override;
    int confirmOverwrite(const QString &destName, const QString &destInfo,
                         const QString &entryName, const QString &entryInfo) override;
    int confirmError(const QString &message, const QString &entryName,
                     const QString &entryInfo) override;
    bool selectDirectory(const QString &prompt, QString &folder) override;
    bool selectFile(const QString &prompt, QString &fileName) override;

private:
    struct Choice {
        QString label;
        int result;
    };
    int choose(const QString &caption, const QString &text, const QList<Choice> &choices,
               int onEnd);
    bool readLine(QString &line, bool hidden = false);
    void print(const QString &text);

    std::FILE *m_in;
    std::FILE *m_out;
};

} // namespace archive
