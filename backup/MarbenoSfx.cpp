// The program at the front of a self-extracting archive: it unpacks the
// archive that follows it in its own file (and the further segments of a
// spanned one) into a folder, the first argument or else the working folder.
// It shows a window; with --terminale, or where there is no display, it
// works on the terminal, for scripts.
#include "platform/ItalianTranslations.h"
#include "ui/ItalianStart.h"
#include "archive/ConsoleArchiveDialogs.h"
#include "backup/SfxExtraction.h"
#include "backup/TfrmSfx.h"
#include "ui/ArchiveDialogs.h"
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

void print(const QString &line, FILE *to = stdout)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), to);
    std::fflush(to);
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char **argv)
{
    bool terminal = !hasDisplay();
    QStringList rest;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == u"--terminale")
            terminal = true;
        else
            rest << arg;
    }
    if (terminal) {
        QCoreApplication app(argc, argv);
        platform::LoadItalianTranslations(app);
        const QString target = rest.isEmpty() ? QDir::currentPath() : rest.front();
        archive::ConsoleArchiveDialogs dialogs(stdin, stderr);
        backup::SfxExtraction extraction(QCoreApplication::applicationFilePath(), dialogs);
        extraction.message = [](const QString &text) { print(text); };
        return extraction.run(target);
    }
    QApplication app(argc, argv);
    ui::StartInItalian(app);
    ui::ScreenFit::install(app);
    QApplication::setApplicationName(QStringLiteral("MarbenoSfx"));
    const QString target = rest.isEmpty() ? QDir::currentPath() : rest.front();
    ui::ArchiveDialogs dialogs;
    backup::TfrmSfx form(QCoreApplication::applicationFilePath(), target, dialogs);
    dialogs.setParent(&form);
    form.show();
    app.exec();
    return form.exitCode();
}
