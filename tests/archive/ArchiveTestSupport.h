/*
 * Helpers shared by the archive tests: writing and reading files, repeatable incompressible and
 * compressible payloads, a snapshot of a folder tree, and RawArchive, which lays out the archive
 * format by hand. RawArchive collects entries and their blocks in m_body as addFile and addFolder
 * are called, and it updates the counts and totals that the header carries. bytes() then puts a
 * header in front, with EndOfData set to the full length. Each entry records an offset taken from
 * headerSize(), so comment must be set before the first entry is added, and key and flags before
 * any encrypted or compressed file.
 */
#pragma once

#include "archive/BlockChecksum.h"
#include "archive/BlockCodec.h"
#include "archive/Extended80.h"
#include "archive/TBlowFish.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QString>

#include <zlib.h>

namespace archivetest {

inline void writeFile(const QString &path, const QByteArray &content)
{
    // Missing parent folders are created first, and failing to open throws so the test stops at
    // once.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write test file");
    f.write(content);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Bytes that zlib cannot shrink.
inline QByteArray noise(int size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run; each byte is the low 8 bits of one draw.
    QRandomGenerator rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng.generate());
    return out;
}

// Text that zlib shrinks well.
inline QByteArray text(int size)
{
    QByteArray out;
    int row = 0;
    while (out.size() < size)
        out += QByteArray("CLIENTE;") + QByteArray::number(row++) + ";ROSSI MARIO;VIA ROMA 1;ROMA\n";
    out.truncate(size);
    return out;
}

// Every file and folder below a root: relative path -> content ("<dir>" for folders).
inline QMap<QString, QByteArray> snapshot(const QString &root)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        const QString rel = base.relativeFilePath(it.filePath());
        // A QMap keyed by relative path, so two trees compare the same whatever order the iterator
        // visits them in.
        out.insert(rel, it.fileInfo().isDir() ? QByteArray("<dir>") : readFile(it.filePath()));
    }
    return out;
}

// An archive assembled byte by byte from the format's tables, independent of
// the engine's writer.
class RawArchive {
public:
    // Little-endian two's complement, written through quint32 so negative sizes keep their bit
    // pattern.
    static void int32(QByteArray &b, qint32 v)
    {
        const auto u = quint32(v);
        b.append(char(u)).append(char(u >> 8)).append(char(u >> 16)).append(char(u >> 24));
    }
    static void ext(QByteArray &b, double v)
    {
        unsigned char x[10];
        archive::Extended80::encode(v, x);
        b.append(reinterpret_cast<const char *>(x), 10);
    }

    // Written little-endian this is 38 12 00 00, the bytes the format test expects first.
    qint32 signature = 4664;
    qint32 version = 1;
    qint32 archiveId = 0x1234;
    qint32 blockSize = 65536;
    quint16 segment = 1;
    // Bit 0x02 makes addFile try compression on each block.
    quint8 flags = 0x12;
    QByteArray comment;
    QByteArray key; // for encrypted entries
    qint32 fileCount = 0;
    double size = 0, stored = 0;

    // 24 bytes of int32s (segment widened to four), the flags byte, then count, size and stored
    // twice at offsets 25 and 49, then 196 zero bytes, the comment length and the comment: 273
    // bytes plus the comment.
    QByteArray header(qint32 endOfData) const
    {
        QByteArray h;
        int32(h, signature);
        int32(h, version);
        int32(h, archiveId);
        int32(h, blockSize);
        int32(h, endOfData);
        int32(h, segment);
        h.append(char(flags));
        int32(h, fileCount);
        ext(h, size);
        ext(h, stored);
        int32(h, fileCount);
        ext(h, size);
        ext(h, stored);
        h.append(QByteArray(132, '\0'));
        h.append(QByteArray(64, '\0'));
        int32(h, qint32(comment.size()));
        h.append(comment);
        return h;
    }

    // An entry is 45 bytes plus the name: flags sit at 28 past the name, StoredTotal at 33 and
    // PartStored at 41.
    static QByteArray entry(const QByteArray &name, double date, qint32 attributes, qint32 offset,
                            qint32 partStart, quint8 entryFlags, qint32 fileSize, qint32 storedTotal,
                            qint32 partSize, qint32 partStored, quint16 firstSegment = 1)
    {
        QByteArray e;
        int32(e, qint32(name.size()));
        e.append(name);
        ext(e, date);
        int32(e, attributes);
        e.append(char(firstSegment)).append(char(firstSegment >> 8));
        int32(e, offset);
        int32(e, partStart);
        e.append(char(entryFlags));
        int32(e, fileSize);
        int32(e, storedTotal);
        int32(e, partSize);
        int32(e, partStored);
        return e;
    }

    // One block: compressed when asked and shorter, encrypted when a key is set.
    QByteArray block(const QByteArray &chunk, bool tryCompress, bool encrypt) const
    {
        QByteArray payload = chunk;
        bool compressed = false;
        if (tryCompress) {
            // Level 9, and the compressed form is kept only when strictly shorter than the chunk;
            // otherwise the block is stored.
            uLongf len = compressBound(uLong(chunk.size()));
            QByteArray z(int(len), Qt::Uninitialized);
            compress2(reinterpret_cast<Bytef *>(z.data()), &len,
                      reinterpret_cast<const Bytef *>(chunk.constData()), uLong(chunk.size()), 9);
            if (int(len) < chunk.size()) {
                payload = z.left(int(len));
                compressed = true;
            }
        }
        // The checksum covers the payload after compression and before encryption, and it is
        // stored complemented.
        const quint32 check = ~archive::BlockChecksum::compute(payload.constData(), payload.size());
        if (encrypt) {
            archive::TBlowFish cipher;
            const int m = int(payload.size());
            // Eight spare bytes give the cipher room to grow the payload; the size is then cut to
            // the length encrypt returns.
            payload.resize(m + 8);
            payload.resize(archive::BlockCodec::encrypt(cipher, key, payload.data(), m));
        }
        QByteArray b;
        // The sign of the size tells the reader whether the block is compressed (positive) or
        // stored (negative).
        int32(b, compressed ? qint32(payload.size()) : -qint32(payload.size()));
        int32(b, qint32(check));
        b.append(payload);
        return b;
    }

    // Appends a complete file entry with its blocks.
    void addFile(const QByteArray &name, const QByteArray &content, double date = 36526.5,
                 bool encrypt = false)
    {
        // The offset is taken before the entry is appended, so it points at the entry itself.
        const qint32 offset = qint32(headerSize() + m_body.size());
        QByteArray blocks;
        // Empty content yields no block at all.
        for (qsizetype at = 0; at < content.size(); at += blockSize)
            blocks += block(content.mid(at, blockSize), flags & 0x02, encrypt);
        const quint8 f = quint8(0x05 | (encrypt ? 0x08 : 0));
        // A single segment: PartSize and PartStored repeat the file's size and StoredTotal.
        m_body += entry(name, date, 0x20, offset, 0, f, qint32(content.size()), qint32(blocks.size()),
                        qint32(content.size()), qint32(blocks.size()));
        m_body += blocks;
        ++fileCount;
        size += double(content.size());
        stored += double(blocks.size());
    }

    void addFolder(const QByteArray &name)
    {
        const qint32 offset = qint32(headerSize() + m_body.size());
        // A folder counts in fileCount but adds no size and has no block.
        m_body += entry(name, 0, 0x10, offset, 0, 0x06, 0, 0, 0, 0);
        ++fileCount;
    }

    // Bytes added this way count in EndOfData only, not in any file count or total.
    void appendRaw(const QByteArray &bytes) { m_body += bytes; }
    qint32 headerSize() const { return qint32(273 + comment.size()); }
    QByteArray bytes() const { return header(headerSize() + qint32(m_body.size())) + m_body; }
    void save(const QString &path) const { writeFile(path, bytes()); }

private:
    QByteArray m_body;
};

} // namespace archivetest
