// The archive reader on arbitrary bytes: listing and extracting must end in
// a clean error, never a crash, an overrun or a file outside the folder.
#include "archive/TExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Workspace {
    QTemporaryDir root;
    QString archive() const { return root.filePath(QStringLiteral("fuzz.mmm")); }
    QString out() const { return root.filePath(QStringLiteral("out")); }
};

Workspace &workspace()
{
    static Workspace w;
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Workspace &w = workspace();
    {
        QFile f(w.archive());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QDir(w.out()).removeRecursively();
    for (int pass = 0; pass < 2; ++pass) {
        archive::TExtractor x;
        x.setErrorAction(archive::TErrorAction::eaContinue);
        x.setRestoreAction(archive::TRestoreAction::raOverwrite);
        x.onRequestCryptKey = [](QString &key) { key = QStringLiteral("chiave-di-prova"); };
        x.setFileName(w.archive());
        x.setExtractPath(w.out());
        try {
            x.open();
            if (pass == 0)
                x.enumerateFiles();
            else
                x.extractFiles();
        } catch (const archive::Exception &) {
        }
        x.close();
    }
    // Nothing may appear beside the archive but the extraction folder.
    const QStringList beside = QDir(w.root.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                             QDir::NoDotAndDotDot);
    for (const QString &name : beside)
        if (name != u"fuzz.mmm" && name != u"out")
            std::abort();
    return 0;
}
