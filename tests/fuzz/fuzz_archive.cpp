// The archive reader on arbitrary bytes: listing and extracting must end in
// a clean error, never a crash, an overrun or a file outside the folder.
#include "archive/TArchiver.h"
#include "archive/TExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

struct Workspace {
    QTemporaryDir root;
    QByteArray valid; // a small archive of every kind of entry and block
    QString archive() const { return root.filePath(QStringLiteral("fuzz.mmm")); }
    QString out() const { return root.filePath(QStringLiteral("out")); }
};

void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QByteArray buildValid(const QString &folder)
{
    QByteArray text;
    for (int i = 0; text.size() < 3000; ++i)
        text += "RIGA;" + QByteArray::number(i) + ";ROSSI;ROMA\n";
    QByteArray noise(1500, Qt::Uninitialized);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) ^ (i >> 3));
    put(folder + "/dati/TESTO.DBF", text);
    put(folder + "/dati/SUB/RUMORE.BIN", noise);
    put(folder + "/dati/VUOTO.DB", {});
    QDir().mkpath(folder + "/dati/VUOTA");
    const QString name = folder + "/valido.mmm";
    archive::TArchiver a;
    a.setBlockSize(1024);
    a.setFileName(name);
    a.open();
    a.addDirectory(folder + "/dati");
    a.setOptions(archive::TOptions(archive::kDefaultOptions) + archive::oEncryptFiles);
    a.onEnterCryptKey = [](QString &key) { key = QStringLiteral("chiave-di-prova"); };
    a.addFile(folder + "/dati/TESTO.DBF");
    a.close();
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    f.close();
    QDir(folder + "/dati").removeRecursively();
    QFile::remove(name);
    return bytes;
}

Workspace &workspace()
{
    static Workspace w = [] {
        Workspace out;
        out.valid = buildValid(out.root.path());
        return out;
    }();
    return w;
}

// Odd first bytes take the input as is; even ones lay the rest of it over the
// valid archive at a chosen offset, which reaches far deeper into the reader.
QByteArray archiveBytes(const Workspace &w, const uint8_t *data, size_t size)
{
    if (size < 3 || (data[0] & 1))
        return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray bytes = w.valid;
    const qsizetype at = (data[1] | (data[2] << 8)) % bytes.size();
    for (size_t i = 3; i < size; ++i) {
        const qsizetype pos = at + qsizetype(i - 3);
        if (pos < bytes.size())
            bytes[pos] = char(bytes[pos] ^ data[i]);
        else
            bytes.append(char(data[i]));
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Workspace &w = workspace();
    {
        QFile f(w.archive());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(archiveBytes(w, data, size));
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
        if (name != u"fuzz.mmm" && name != u"out" && name != u"valido.mmm" && name != u"dati")
            std::abort();
    return 0;
}
