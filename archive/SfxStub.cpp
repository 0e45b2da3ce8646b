/*
 * Finds where an ELF executable ends inside a device, and copies such a program in front of a new
 * archive. programSize reads the ELF header, then the program and section header tables, and takes
 * the furthest end offset any of them reaches. Opening code uses that value as the archive's
 * start. writeCode uses it to check that a stub is one program with nothing appended.
 */
#include "archive/SfxStub.h"

#include "archive/EArchiver.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

namespace archive {

namespace {

// Reads a little-endian integer at a byte offset. An offset outside the buffer gives 0 instead of
// reading past its end, so truncated tables yield zero fields.
template <typename T>
T field(const QByteArray &bytes, qint64 at)
{
    if (at < 0 || at + qint64(sizeof(T)) > bytes.size())
        return T(0);
    return qFromLittleEndian<T>(bytes.constData() + at);
}

} // namespace

qint64 SfxStub::programSize(QIODevice &device)
{
    // The guard below restores the caller's position on every return path, including the early
    // returns of 0.
    const qint64 saved = device.pos();
    struct Back {
        QIODevice &d;
        qint64 at;
        ~Back() { d.seek(at); }
    } back{device, saved};
    if (!device.seek(0))
        return 0;
    // 64 bytes cover the 64-bit ELF header; a 32-bit header is 52 bytes, hence the minimum.
    const QByteArray head = device.read(64);
    // Little-endian ELF, 32 or 64 bits.
    if (head.size() < 52 || !head.startsWith("\x7f" "ELF") || head.at(5) != 1)
        return 0;
    // Byte 4 is the ELF class; any value but 2 is read with the 32-bit layout.
    const bool wide = head.at(4) == 2;
    const qint64 phoff = wide ? qint64(field<quint64>(head, 0x20)) : field<quint32>(head, 0x1C);
    const qint64 shoff = wide ? qint64(field<quint64>(head, 0x28)) : field<quint32>(head, 0x20);
    const int phentsize = field<quint16>(head, wide ? 0x36 : 0x2A);
    const int phnum = field<quint16>(head, wide ? 0x38 : 0x2C);
    const int shentsize = field<quint16>(head, wide ? 0x3A : 0x2E);
    const int shnum = field<quint16>(head, wide ? 0x3C : 0x30);
    const qint64 total = device.size();
    // The end starts as the furthest of the header itself and the ends of both header tables. For
    // example, a 64-bit file with section headers at 0x3000, 30 of 64 bytes each, gives at least
    // 0x3780.
    qint64 end = qMax<qint64>(head.size(), qMax(phoff + qint64(phnum) * phentsize, shoff + qint64(shnum) * shentsize));
    const auto table = [&](qint64 offset, int count, int entry, qint64 offField, qint64 sizeField,
                           bool skipNoBits) {
        // A table that is absent, or would run past the device, is skipped and leaves end as it
        // was.
        if (offset <= 0 || count <= 0 || entry <= 0 || offset + qint64(count) * entry > total)
            return;
        device.seek(offset);
        const QByteArray rows = device.read(qint64(count) * entry);
        for (int i = 0; i < count; ++i) {
            const qint64 row = qint64(i) * entry;
            if (skipNoBits && field<quint32>(rows, row + 4) == 8) // SHT_NOBITS holds no bytes
                continue;
            const qint64 off = wide ? qint64(field<quint64>(rows, row + offField)) : field<quint32>(rows, row + offField);
            const qint64 size =
                wide ? qint64(field<quint64>(rows, row + sizeField)) : field<quint32>(rows, row + sizeField);
            // Each segment's or section's file offset plus its size can push the end further.
            end = qMax(end, off + size);
        }
    };
    // Program headers: p_offset, p_filesz; section headers: sh_offset, sh_size.
    table(phoff, phnum, phentsize, wide ? 0x08 : 0x04, wide ? 0x20 : 0x10, false);
    table(shoff, shnum, shentsize, wide ? 0x18 : 0x10, wide ? 0x20 : 0x14, true);
    // An end beyond the device means the headers describe more bytes than exist, which counts as
    // no program.
    return end > total ? 0 : end;
}

void TSfxStubGenerator::writeCode(QIODevice &out)
{
    QFile stub(m_stub);
    // The stub is accepted only when its headers account for every byte. A file that already
    // carries data behind its program is refused, and so is a non-empty file that is no ELF
    // program.
    if (!stub.open(QIODevice::ReadOnly) || SfxStub::programSize(stub) != stub.size())
        throw EArchiver(QStringLiteral("Il programma %1 non può fare da autoestraente.").arg(m_stub));
    const QByteArray bytes = stub.readAll();
    // A short write raises EArchiver as well.
    if (out.write(bytes) != bytes.size())
        throw EArchiver(QStringLiteral("Impossibile scrivere il programma autoestraente."));
}

} // namespace archive
