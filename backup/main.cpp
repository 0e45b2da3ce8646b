#include "archive/ConsoleArchiveDialogs.h"
#include "backup/TfrmMain.h"

#include <QCoreApplication>

#include <atomic>
#include <csignal>

namespace {
std::atomic<bool> interrupted{false};
void onInterrupt(int)
{
    interrupted = true;
}
} // namespace

// MarbenoBackup BACKUP|RESTORE <data folder> <backup folder|DESKTOP> <archive> [masks...]
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("MarbenoBackup"));
    archive::ConsoleArchiveDialogs dialogs(stdin, stderr);
    backup::TfrmMain form(QCoreApplication::arguments().mid(1), dialogs, stdout);
    // Ctrl+C stops the run at its next step; the old backup stays.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    form.abortRequested = [] { return interrupted.load(); };
    return form.run();
}
