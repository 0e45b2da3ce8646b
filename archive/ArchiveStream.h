#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace archive {

// Little-endian reads and writes on an archive file. A read past the end of
// the data raises EArchiver with the damaged-archive text, a failed write
// EArchiver with the write-error text.
class ArchiveStream {
public:
    // Positions count from `origin`: the archive may start behind a
    // self-extractor stub of that many bytes.
    ArchiveStream(QFileDevice &device, QString readErrorText, QString writeErrorText, qint64 origin = 0);

    qint64 origin() const { return m_origin; }

    qint64 pos() const;
    qint64 size() const;
    void seek(qint64 position);

    qint32 readInt32();
    quint16 readInt16();
    quint8 readByte();
    double readExtended();
    void readRaw(char *data, qint64 length);
    QByteArray readBytes(qint64 length);

    void writeInt32(qint32 value);
    void writeInt16(quint16 value);
    void writeByte(quint8 value);
    void writeExtended(double value);
    void writeRaw(const char *data, qint64 length);

    [[noreturn]] void failRead() const;

private:
    QFileDevice &m_device;
    qint64 m_origin = 0;
    QString m_readError;
    QString m_writeError;
};

} // namespace archive
