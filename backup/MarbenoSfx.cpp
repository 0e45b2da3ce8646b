// The program at the front of a self-extracting archive: it unpacks the
// archive that follows it in its own file into a folder (the first argument,
// else the working folder), asking on the terminal before it replaces a file.
#include "archive/ConsoleArchiveDialogs.h"
#include "archive/TExtractor.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString target = args.size() > 1 ? args.at(1) : QDir::currentPath();
    archive::ConsoleArchiveDialogs dialogs(stdin, stderr);
    archive::TExtractor extractor(&dialogs);
    extractor.setLanguage(archive::TLanguage::lgItalian);
    extractor.setRestoreAction(archive::TRestoreAction::raAsk);
    extractor.onDisplayMessage = [](const QString &text) {
        std::fputs((text + u'\n').toLocal8Bit().constData(), stdout);
    };
    try {
        extractor.setFileName(QCoreApplication::applicationFilePath());
        extractor.setExtractPath(target);
        extractor.open();
        extractor.extractFiles();
        extractor.close();
    } catch (const archive::EAbort &) {
        return 3;
    } catch (const archive::Exception &e) {
        std::fputs((e.message() + u'\n').toLocal8Bit().constData(), stderr);
        return 3;
    }
    std::fputs(QStringLiteral("Estrazione completata: %1\n").arg(target).toLocal8Bit().constData(), stdout);
    return 0;
}
