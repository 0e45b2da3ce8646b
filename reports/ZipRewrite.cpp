/*
 * Rewrites chosen entries of an in-memory zip archive. The end-of-central-directory record is
 * found, then each central record is read, along with its local header, into an Entry. Stored and
 * deflated entries are decompressed and offered to `edit`. When any entry changed, the whole
 * archive is rebuilt from the collected entries. `zip` is assigned only at the very end, so every
 * early false return leaves it as it was.
 */
#include "reports/ZipRewrite.h"

#include <QList>

#include <zlib.h>

namespace reports {

namespace {

// Reads `bytes` bytes at `at` as a little-endian unsigned number; the caller keeps `at` inside the
// array.
quint32 le(const QByteArray &b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Appends the low `bytes` bytes of `value`, least significant first.
void put(QByteArray &b, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((value >> (8 * i)) & 0xff));
}

// Negative window bits read a raw deflate stream with no zlib header, as zip stores it. The output
// is sized to the expected size, so one Z_FINISH call must finish the stream and produce exactly
// `size` bytes, or it fails.
bool inflateRaw(const QByteArray &in, qsizetype size, QByteArray &out)
{
    out.resize(size);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return result == Z_STREAM_END && z.total_out == uLong(size);
}

// deflateBound sizes the buffer so a single Z_FINISH call completes; the buffer is then trimmed to
// the bytes written.
bool deflateRaw(const QByteArray &in, QByteArray &out)
{
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.resize(qsizetype(deflateBound(&z, uLong(in.size()))));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (result != Z_STREAM_END)
        return false;
    out.resize(qsizetype(z.total_out));
    return true;
}

// crc and size describe the uncompressed data; method 0 is stored, 8 is deflate. Untouched entries
// are written back with their original data.
struct Entry {
    QByteArray central; // the central directory record, without name, extra and comment
    QByteArray name, extra, comment;
    QByteArray data;    // compressed as stored
    quint16 method = 0;
    quint32 crc = 0, size = 0;
};

} // namespace

bool RewriteZipEntries(QByteArray &zip, const std::function<bool(const QString &, QByteArray &)> &edit)
{
    // The end of the central directory: its signature within the last 64 KiB.
    qsizetype end = -1;
    // 22 is the fixed length of the end record and 65535 the longest archive comment, so the
    // search is limited to that range.
    for (qsizetype at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 65535; --at)
        if (le(zip, at, 4) == 0x06054b50) {
            end = at;
            break;
        }
    // Both disk numbers must be 0, i.e. a single-disk archive.
    if (end < 0 || le(zip, end + 4, 2) != 0 || le(zip, end + 6, 2) != 0)
        return false;
    const quint32 count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    QList<Entry> entries;
    bool changed = false;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 46 > end || le(zip, at, 4) != 0x02014b50)
            return false;
        Entry e;
        e.central = zip.mid(at, 46);
        e.method = quint16(le(zip, at + 10, 2));
        e.crc = le(zip, at + 16, 4);
        const quint32 packed = le(zip, at + 20, 4);
        e.size = le(zip, at + 24, 4);
        const quint32 nameLength = le(zip, at + 28, 2), extraLength = le(zip, at + 30, 2),
                      commentLength = le(zip, at + 32, 2);
        const qsizetype local = le(zip, at + 42, 4);
        // 0xffffffff in a size or offset marks zip64 values, which are not read.
        if (packed == 0xffffffff || e.size == 0xffffffff || qsizetype(local) == 0xffffffff)
            return false; // zip64
        e.name = zip.mid(at + 46, nameLength);
        e.extra = zip.mid(at + 46 + nameLength, extraLength);
        e.comment = zip.mid(at + 46 + nameLength + extraLength, commentLength);
        at += 46 + nameLength + extraLength + commentLength;
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50)
            return false;
        // The local header has its own name and extra lengths, at +26 and +28, which may differ
        // from the central ones.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + packed > zip.size())
            return false;
        e.data = zip.mid(data, packed);
        // Entries with other methods are not offered to `edit` and keep their bytes.
        if (e.method == 0 || e.method == 8) {
            QByteArray plain;
            if (e.method == 0)
                plain = e.data;
            else if (!inflateRaw(e.data, e.size, plain))
                return false;
            if (edit(QString::fromUtf8(e.name), plain)) {
                QByteArray packedAgain;
                // An edited entry is always written deflated, even if it was stored.
                if (!deflateRaw(plain, packedAgain))
                    return false;
                e.method = 8;
                e.data = packedAgain;
                e.size = quint32(plain.size());
                e.crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(plain.constData()), uInt(plain.size())));
                changed = true;
            }
        }
        entries << e;
    }
    // With no change the original bytes stay exactly as they were.
    if (!changed)
        return true;
    // Written anew: each local header carries its sizes (no data descriptor).
    QByteArray out, directory;
    for (const Entry &e : entries) {
        const quint32 offset = quint32(out.size());
        // Bit 3 announces a trailing data descriptor; it is cleared because sizes and CRC now sit
        // in the local header and descriptors are not copied.
        const quint32 flags = le(e.central, 8, 2) & ~0x0008u;
        put(out, 0x04034b50, 4);
        put(out, le(e.central, 6, 2), 2); // version needed
        put(out, flags, 2);
        put(out, e.method, 2);
        put(out, le(e.central, 12, 4), 4); // time and date
        put(out, e.crc, 4);
        put(out, quint32(e.data.size()), 4);
        put(out, e.size, 4);
        put(out, quint32(e.name.size()), 2);
        // Local extra fields are dropped; the central extra is kept.
        put(out, 0, 2);
        out += e.name;
        out += e.data;

        put(directory, 0x02014b50, 4);
        put(directory, le(e.central, 4, 2), 2); // version made by
        put(directory, le(e.central, 6, 2), 2);
        put(directory, flags, 2);
        put(directory, e.method, 2);
        put(directory, le(e.central, 12, 4), 4);
        put(directory, e.crc, 4);
        put(directory, quint32(e.data.size()), 4);
        put(directory, e.size, 4);
        put(directory, quint32(e.name.size()), 2);
        put(directory, quint32(e.extra.size()), 2);
        put(directory, quint32(e.comment.size()), 2);
        put(directory, 0, 2);                      // disk
        put(directory, le(e.central, 36, 2), 2);   // internal attributes
        put(directory, le(e.central, 38, 4), 4);   // external attributes
        // Offsets are rebuilt from the new layout, since entry sizes may have changed.
        put(directory, offset, 4);
        directory += e.name;
        directory += e.extra;
        directory += e.comment;
    }
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(entries.size()), 2);
    put(out, quint32(directory.size()), 4);
    put(out, directoryOffset, 4);
    // The archive comment is written empty.
    put(out, 0, 2);
    zip = out;
    return true;
}

} // namespace reports
