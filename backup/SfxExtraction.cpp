/*
 * Runs one extraction of the archive at m_archive. The constructor sets the extractor to Italian
 * and to asking both before a replace and on an error, and routes its messages and progress to the
 * optional callbacks. run then opens, extracts and closes, and turns the outcome into Done or
 * Failed.
 */
#include "backup/SfxExtraction.h"

#include <QDir>

namespace backup {

using namespace archive;

SfxExtraction::SfxExtraction(const QString &archiveName, IArchiveDialogs &dialogs)
    : extractor(&dialogs), m_archive(archiveName), m_dialogs(dialogs)
{
    extractor.setLanguage(TLanguage::lgItalian);
    extractor.setRestoreAction(TRestoreAction::raAsk);
    extractor.setErrorAction(TErrorAction::eaAsk);
    extractor.onDisplayMessage = [this](const QString &text) {
        if (message)
            message(text);
    };
    // This is the only place abortRequested is polled, so a stop takes effect at the engine's next
    // progress step.
    extractor.onFileProgress = [this](int percent) {
        if (abortRequested && abortRequested())
            extractor.requestAbort();
        if (progress)
            progress(percent);
    };
}

QString SfxExtraction::doneMessage(const QString &target)
{
    return QStringLiteral("Estrazione completata: %1").arg(QDir::toNativeSeparators(target));
}

int SfxExtraction::run(const QString &target)
{
    try {
        extractor.setFileName(m_archive);
        extractor.setExtractPath(target);
        extractor.open();
        extractor.extractFiles();
        extractor.close();
    } catch (const EAbort &) {
        extractor.close();
        if (message)
            message(QStringLiteral("Estrazione interrotta."));
        return Failed;
    } catch (const Exception &e) {
        // Closing is guarded so that a second error raised while closing cannot replace the one
        // being reported.
        try {
            extractor.close();
        } catch (const Exception &) {
        }
        if (message)
            message(QStringLiteral("Estrazione non completata."));
        m_dialogs.messageDlg(e.message(), TMsgDlgType::mtError, mbOK);
        return Failed;
    }
    if (message)
        message(doneMessage(target));
    return Done;
}

} // namespace backup
