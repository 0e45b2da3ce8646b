/*
 * Implements the terminal dialogs. Each question is printed to the output stream with its buttons
 * shown as "[letter] label", one line is read from the input stream, and that line is matched
 * against the choices. messageDlg, confirmOverwrite and confirmError each build a list of Choice
 * pairs and pass it to choose. choose loops until an answer matches, or returns the given fallback
 * result when the input ends. The text prompts read one line each through readLine, which can turn
 * terminal echo off for passwords. Captions and button labels come from the shared DialogTexts.
 */
#include "archive/ConsoleArchiveDialogs.h"

#include "archive/DialogTexts.h"

#include <QList>

#include <termios.h>
#include <unistd.h>

namespace archive {

namespace {

// The letter that answers a button: the one after "&", else the first.
QChar hotKey(const QString &label)
{
    // The letter after "&" wins. When there is no "&", or it is the last character, the first
    // letter is used: "Ign&ora" gives 'o', "OK" gives 'o' and "&Cancel" gives 'c'.
    const qsizetype amp = label.indexOf(u'&');
    const QString plain = label;
    if (amp >= 0 && amp + 1 < label.size())
        return label.at(amp + 1).toLower();
    return plain.isEmpty() ? QChar() : plain.at(0).toLower();
}

QString withoutAmpersand(QString label)
{
    // Removes every "&", so "Yes to &All" is shown and matched as "Yes to All".
    return label.remove(u'&');
}

} // namespace

void ConsoleArchiveDialogs::print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), m_out);
    std::fflush(m_out);
}

bool ConsoleArchiveDialogs::readLine(QString &line, bool hidden)
{
    // Echo is masked only when a hidden read was asked for, the input is a terminal and its
    // settings could be read; piped input is read unchanged.
    termios saved{};
    const int fd = fileno(m_in);
    const bool mask = hidden && isatty(fd) && tcgetattr(fd, &saved) == 0;
    if (mask) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fd, TCSANOW, &quiet);
    }
    QByteArray bytes;
    int c;
    bool any = false;
    // Reads byte by byte up to a newline or end of file. The flag "any" tells an empty line (true,
    // with an empty string) from end of input (false).
    while ((c = std::fgetc(m_in)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        bytes.append(char(c));
    }
    // Restores the saved echo setting before returning, then prints the newline that the typed
    // Enter did not echo.
    if (mask) {
        tcsetattr(fd, TCSANOW, &saved);
        print(QStringLiteral("\n"));
    }
    if (!any)
        return false;
    // Drops a trailing carriage return, so CRLF input matches the same way as LF input.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = QString::fromLocal8Bit(bytes);
    return true;
}

int ConsoleArchiveDialogs::choose(const QString &caption, const QString &text,
                                  const QList<Choice> &choices, int onEnd)
{
    QStringList labels;
    for (const Choice &c : choices)
        labels << QStringLiteral("[%1] %2").arg(hotKey(c.label)).arg(withoutAmpersand(c.label));
    for (;;) {
        print(QStringLiteral("%1: %2\n%3 ? ").arg(caption, text, labels.join(QStringLiteral("  "))));
        QString line;
        // At end of input a newline is printed and onEnd is returned, so an unattended run never
        // loops here.
        if (!readLine(line)) {
            print(QStringLiteral("\n"));
            return onEnd;
        }
        const QString answer = line.trimmed().toLower();
        // A bare Enter picks the choice only when there is exactly one; with several choices an
        // empty line asks again.
        if (answer.isEmpty() && choices.size() == 1)
            return choices.first().result;
        // An answer matches by its first character against the hot key, or by the whole label
        // without "&". Choices are tried in list order, so the first one wins on a shared letter.
        // Unmatched answers repeat the question.
        for (const Choice &c : choices)
            if (!answer.isEmpty() && (answer.at(0) == hotKey(c.label) ||
                                      answer == withoutAmpersand(c.label).toLower()))
                return c.result;
    }
}

int ConsoleArchiveDialogs::messageDlg(const QString &text, TMsgDlgType type, unsigned buttons)
{
    const DialogTexts &d = DialogTexts::current();
    QString caption;
    switch (type) {
    case TMsgDlgType::mtWarning: caption = d.warning; break;
    case TMsgDlgType::mtError: caption = d.error; break;
    case TMsgDlgType::mtConfirmation: caption = d.confirmation; break;
    default: caption = d.information; break;
    }
    QList<Choice> choices;
    int onEnd = mrOk;
    // Button sets are tested in this order, and the first set whose bits are all present decides
    // the choices and the end-of-input result. For example mbYes|mbNo|mbCancel is caught before
    // the yes/no test and falls back to mrCancel.
    if ((buttons & (mbAbort | mbRetry | mbIgnore)) == (mbAbort | mbRetry | mbIgnore)) {
        choices = {{QStringLiteral("&Interrompi"), mrAbort}, {QStringLiteral("&Riprova"), mrRetry},
                   {QStringLiteral("Ign&ora"), mrIgnore}};
        onEnd = mrAbort;
    } else if ((buttons & (mbYes | mbNo | mbCancel)) == (mbYes | mbNo | mbCancel)) {
        choices = {{d.yes, mrYes}, {d.no, mrNo}, {d.cancel, mrCancel}};
        onEnd = mrCancel;
    } else if ((buttons & (mbYes | mbNo)) == (mbYes | mbNo)) {
        choices = {{d.yes, mrYes}, {d.no, mrNo}};
        onEnd = mrNo;
    } else if ((buttons & (mbRetry | mbCancel)) == (mbRetry | mbCancel)) {
        choices = {{QStringLiteral("&Riprova"), mrRetry}, {d.cancel, mrCancel}};
        onEnd = mrCancel;
    } else if ((buttons & (mbOK | mbCancel)) == (mbOK | mbCancel)) {
        choices = {{d.ok, mrOk}, {d.cancel, mrCancel}};
        onEnd = mrCancel;
    } else {
        // Any other mask, such as mbOK alone, only prints the message and returns mrOk without
        // reading input.
        print(QStringLiteral("%1: %2\n").arg(caption, text));
        return mrOk;
    }
    return choose(caption, text, choices, onEnd);
}

void ConsoleArchiveDialogs::beep()
{
    std::fputc('\a', m_out);
    std::fflush(m_out);
}

bool ConsoleArchiveDialogs::inputQuery(const QString &caption, const QString &prompt,
                                       QString &value)
{
    print(QStringLiteral("%1: %2 [%3] ").arg(caption, prompt, value));
    QString line;
    if (!readLine(line))
        return false;
    // An empty line keeps the current value shown in brackets; other input is cut to 511
    // characters.
    if (!line.isEmpty())
        value = line.left(511);
    return true;
}

bool ConsoleArchiveDialogs::inputPassword(const QString &caption, const QString &prompt,
                                          QString &value)
{
    print(QStringLiteral("%1: %2 ").arg(caption, prompt));
    QString line;
    if (!readLine(line, true))
        return false;
    // Unlike inputQuery, an empty line sets an empty password.
    value = line.left(511);
    return true;
}

int ConsoleArchiveDialogs::confirmOverwrite(const QString &destName, const QString &destInfo,
                                            const QString &entryName, const QString &entryInfo)
{
    const DialogTexts &d = DialogTexts::current();
    const QString text = QStringLiteral("%1 %2\n  %3\n%4 %5\n  %6")
                             .arg(d.replaceFile, destName, destInfo, d.withFile, entryName,
                                  entryInfo);
    // End of input answers idCancel.
    return choose(d.confirmFileOverwrite, text,
                  {{d.yes, idYes}, {d.yesToAll, idYesToAll}, {d.no, idNo}, {d.cancel, idCancel}},
                  idCancel);
}

int ConsoleArchiveDialogs::confirmError(const QString &message, const QString &entryName,
                                        const QString &entryInfo)
{
    const DialogTexts &d = DialogTexts::current();
    const QString text = QStringLiteral("%1 : %2\n%3 : %4\n  %5\n%6")
                             .arg(d.error, message, d.file, entryName, entryInfo, d.canContinue);
    // The "no" button returns idCancel here, so this dialog has no separate "no" result.
    return choose(d.confirmation, text, {{d.yes, idYes}, {d.yesToAll, idYesToAll}, {d.no, idCancel}},
                  idCancel);
}

// Directory and file selection are plain text prompts without a caption, offering the current
// value as the default.
bool ConsoleArchiveDialogs::selectDirectory(const QString &prompt, QString &folder)
{
    return inputQuery(QString(), prompt, folder);
}

bool ConsoleArchiveDialogs::selectFile(const QString &prompt, QString &fileName)
{
    return inputQuery(QString(), prompt, fileName);
}

} // namespace archive
