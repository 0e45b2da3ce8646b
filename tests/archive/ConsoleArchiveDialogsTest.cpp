/*
 * Checks that the console dialog prints Italian labels for stop, retry and ignore, and that it
 * maps each typed answer back to its result code. Terminal writes the typed answer into one
 * temporary file and captures the printed question in another. It builds a fresh
 * ConsoleArchiveDialogs for each question.
 */
#include "archive/ConsoleArchiveDialogs.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace archive;

namespace {

// Asks on a terminal made of two temporary files: the answer typed, and
// what the question printed.
struct Terminal {
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    ~Terminal()
    {
        std::fclose(in);
        std::fclose(out);
    }
    int ask(const char *typed, unsigned buttons)
    {
        std::fputs(typed, in);
        // The answer was just written, so the stream is rewound; otherwise the dialog would start
        // reading at end of file and see no answer.
        std::rewind(in);
        ConsoleArchiveDialogs dialogs(in, out);
        return dialogs.messageDlg(QStringLiteral("Disco non pronto."), TMsgDlgType::mtError, buttons);
    }
    QString printed()
    {
        // The dialog left the output stream at its end, so it is rewound before the printed
        // question is read back.
        std::rewind(out);
        char buffer[1024] = {};
        // At most 1023 bytes are read, so a longer question would be cut at that length.
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
        return QString::fromLocal8Bit(buffer, qsizetype(n));
    }
};

} // namespace

// The stop, retry and ignore choices read in Italian, each with a key of its own.
TEST(ConsoleArchiveDialogs, TheRetryChoicesSpeakItalian)
{
    struct Case {
        const char *typed;
        unsigned buttons;
        int result;
        const char *shown;
    };
    const Case cases[] = {
        {"i\n", mbAbort | mbRetry | mbIgnore, mrAbort, "[i] Interrompi  [r] Riprova  [o] Ignora"},
        {"r\n", mbAbort | mbRetry | mbIgnore, mrRetry, "[i] Interrompi  [r] Riprova  [o] Ignora"},
        {"o\n", mbAbort | mbRetry | mbIgnore, mrIgnore, "[i] Interrompi  [r] Riprova  [o] Ignora"},
        {"riprova\n", mbRetry | mbCancel, mrRetry, "[r] Riprova"},
    };
    for (const Case &c : cases) {
        Terminal t;
        EXPECT_EQ(t.ask(c.typed, c.buttons), c.result) << c.typed;
        const QString printed = t.printed();
        EXPECT_TRUE(printed.contains(QLatin1String(c.shown))) << printed.toStdString();
        // Every case also checks that no English label appears in what was printed.
        for (const char *english : {"Abort", "Retry", "Ignore"})
            EXPECT_FALSE(printed.contains(QLatin1String(english))) << printed.toStdString();
    }
}
