#include "platform/ItalianTranslations.h"
#include "ui/ItalianStart.h"
#include "archive/ConsoleArchiveDialogs.h"
#include "backup/BackupRun.h"
#include "backup/TfrmMain.h"
#include "core/AliasList.h"
#include "ui/ArchiveDialogs.h"
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QCoreApplication>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> interrupted{false};
void onInterrupt(int)
{
    interrupted = true;
}

QString resolveAlias(const QString &name)
{
    return core::AliasList().path(name);
}

void print(const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// For scripts: the run starts at once, its messages are printed and the
// questions are asked on the terminal.
int runInTerminal(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    platform::LoadItalianTranslations(app);
    QCoreApplication::setApplicationName(QStringLiteral("MarbenoBackup"));
    archive::ConsoleArchiveDialogs dialogs(stdin, stderr);
    backup::BackupRun run(QCoreApplication::arguments().mid(2), dialogs, resolveAlias);
    const int prepared = run.prepare();
    if (prepared >= 0)
        return prepared;
    print(QStringLiteral("Cartella dati da salvare: %1").arg(run.dataFolder()));
    print(QStringLiteral("Cartella salvataggio: %1").arg(run.archiveFolder()));
    print(QStringLiteral("File BACKUP: %1").arg(run.archiveFileName()));
    run.message = print;
    // Ctrl+C stops the run at its next step; the old backup stays.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    run.abortRequested = [] { return interrupted.load(); };
    const int code = run.execute();
    // A run that left files out says so, with how many.
    const QString end = run.endMessage(code);
    if (!end.isEmpty())
        print(end);
    return code;
}

} // namespace

// MarbenoBackup BACKUP|RESTORE <data folder|alias> <backup folder|DESKTOP> <archive> [masks...]
// MarbenoBackup --terminale ... runs without a window, for scripts.
int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--terminale")
        return runInTerminal(argc, argv);
    QApplication app(argc, argv);
    ui::StartInItalian(app);
    ui::ScreenFit::install(app);
    QApplication::setApplicationName(QStringLiteral("MarbenoBackup"));
    ui::ArchiveDialogs dialogs;
    backup::TfrmMain form(QCoreApplication::arguments().mid(1), dialogs, resolveAlias);
    const int prepared = form.FormShow();
    if (prepared >= 0)
        return prepared;
    dialogs.setParent(&form);
    form.show();
    app.exec();
    return form.exitCode();
}
