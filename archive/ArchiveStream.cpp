/*
 * Reads and writes fixed-size little-endian values and raw bytes on a file device, offset by an
 * origin. Each failure is raised as EArchiver with one of the two texts the caller supplies.
 * Positions and sizes seen by callers are relative to the origin.
 */
#include "archive/ArchiveStream.h"

#include "archive/EArchiver.h"
#include "archive/Extended80.h"

#include <QFileDevice>

namespace archive {

ArchiveStream::ArchiveStream(QFileDevice &device, QString readErrorText, QString writeErrorText,
                             qint64 origin)
    : m_device(device), m_origin(origin), m_readError(std::move(readErrorText)),
      m_writeError(std::move(writeErrorText))
{
}

qint64 ArchiveStream::pos() const
{
    return m_device.pos() - m_origin;
}

qint64 ArchiveStream::size() const
{
    // Clamped to 0 when the device is shorter than the origin.
    return qMax<qint64>(0, m_device.size() - m_origin);
}

void ArchiveStream::seek(qint64 position)
{
    // A negative position, or a seek the device refuses, counts as damaged data.
    if (position < 0 || !m_device.seek(m_origin + position))
        failRead();
}

void ArchiveStream::failRead() const
{
    throw EArchiver(m_readError);
}

void ArchiveStream::readRaw(char *data, qint64 length)
{
    // A zero-length read does nothing. A short read counts as damaged data.
    if (length < 0 || (length > 0 && m_device.read(data, length) != length))
        failRead();
}

QByteArray ArchiveStream::readBytes(qint64 length)
{
    // The remaining length is checked before allocating, so a damaged length field fails without
    // trying to reserve a huge buffer.
    if (length < 0 || length > size() - pos())
        failRead();
    QByteArray out(length, Qt::Uninitialized);
    readRaw(out.data(), length);
    return out;
}

qint32 ArchiveStream::readInt32()
{
    unsigned char b[4];
    readRaw(reinterpret_cast<char *>(b), 4);
    // Byte 0 is the lowest: bytes 01 02 00 00 give 513.
    return qint32(quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24);
}

quint16 ArchiveStream::readInt16()
{
    unsigned char b[2];
    readRaw(reinterpret_cast<char *>(b), 2);
    return quint16(b[0] | b[1] << 8);
}

quint8 ArchiveStream::readByte()
{
    char b;
    readRaw(&b, 1);
    return quint8(b);
}

double ArchiveStream::readExtended()
{
    unsigned char b[10];
    readRaw(reinterpret_cast<char *>(b), 10);
    return Extended80::decode(b);
}

void ArchiveStream::writeRaw(const char *data, qint64 length)
{
    // A short write raises the write-error text, not the read-error text.
    if (length > 0 && m_device.write(data, length) != length)
        throw EArchiver(m_writeError);
}

void ArchiveStream::writeInt32(qint32 value)
{
    const auto v = quint32(value);
    // Written lowest byte first, the reverse of readInt32.
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    writeRaw(b, 4);
}

void ArchiveStream::writeInt16(quint16 value)
{
    const char b[2] = {char(value), char(value >> 8)};
    writeRaw(b, 2);
}

void ArchiveStream::writeByte(quint8 value)
{
    const char b = char(value);
    writeRaw(&b, 1);
}

void ArchiveStream::writeExtended(double value)
{
    unsigned char b[10];
    Extended80::encode(value, b);
    writeRaw(reinterpret_cast<const char *>(b), 10);
}

} // namespace archive
