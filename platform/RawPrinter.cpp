/*
 * Sends raw bytes to a printer through one of two channels: a file or device path (any name
 * containing '/') or a CUPS queue that takes a raw job. TRAWPrinter moves through Closed,
 * PrinterOpen, DocumentStarted and PageStarted in BeginDoc, and back down in EndDoc or Abort; the
 * channel is created on opening and dropped on closing. Text is encoded to Windows-1252 before it
 * is written, and failures are kept as a message in m_error rather than raised.
 */
#include "platform/RawPrinter.h"

#include "platform/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cups/cups.h>

namespace platform {

// The output behind a job: a file replaced by the job, a device, or a CUPS
// raw job. open() reaches "printer open"; start() "document started".
class TRAWPrinter::Channel {
public:
    virtual ~Channel() = default;
    // start opens the job under a title, write returns the count accepted, finish ends the job and
    // reports errors, cancel discards it.
    virtual bool start(const QString &title, QString *error) = 0;
    virtual qint64 write(const char *data, qint64 count) = 0;
    virtual bool finish(QString *error) = 0;
    virtual void cancel() = 0;
};

namespace {

// A file receives each job whole: the job is written beside it and takes
// its place only when it ends, so an aborted or failed job leaves the file
// as it was. A device (a line printer's port, a pipe) is written directly.
class FileChannel final : public TRAWPrinter::Channel {
public:
    explicit FileChannel(const QString &path) : m_path(path) {}
    bool start(const QString &, QString *error) override
    {
        // An existing path that is neither a regular file nor a folder (a device, a FIFO) is
        // written directly. Anything else goes through QSaveFile; a folder path then fails to open
        // and is reported as an error.
        const QFileInfo info(m_path);
        if (info.exists() && !info.isFile() && !info.isDir())
            m_device = std::make_unique<QFile>(m_path);
        else
            m_device = std::make_unique<QSaveFile>(m_path);
        if (m_device->open(QIODevice::WriteOnly))
            return true;
        *error = QStringLiteral("Impossibile aprire la stampante %1: %2").arg(m_path, m_device->errorString());
        m_device.reset();
        return false;
    }
    // Writing with nothing open returns -1, which WriteBuffer records as a write error.
    qint64 write(const char *data, qint64 count) override { return m_device ? m_device->write(data, count) : -1; }
    bool finish(QString *error) override
    {
        if (!m_device)
            return true;
        bool ok = false;
        // A save file only replaces its target on commit. A device is flushed, and its error state
        // decides the result.
        if (auto *file = qobject_cast<QSaveFile *>(m_device.get())) {
            ok = file->commit();
        } else {
            auto *device = static_cast<QFile *>(m_device.get());
            ok = device->flush() && device->error() == QFileDevice::NoError;
            device->close();
        }
        if (!ok)
            *error = QStringLiteral("Errore di scrittura sulla stampante %1: %2").arg(m_path, m_device->errorString());
        m_device.reset();
        return ok;
    }
    void cancel() override
    {
        if (auto *file = qobject_cast<QSaveFile *>(m_device.get()))
            file->cancelWriting();
        m_device.reset(); // a save file not committed leaves the target untouched
    }

private:
    QString m_path;
    std::unique_ptr<QFileDevice> m_device;
};

class CupsChannel final : public TRAWPrinter::Channel {
public:
    explicit CupsChannel(const QString &queue) : m_queue(queue.toUtf8()) {}
    // Destruction cancels any job still open on the server.
    ~CupsChannel() override { cancel(); }

    bool start(const QString &title, QString *error) override
    {
        cups_option_t *options = nullptr;
        // The "raw" option asks CUPS to pass the bytes on without filtering.
        const int count = cupsAddOption("raw", "true", 0, &options);
        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_queue.constData(), title.toUtf8().constData(),
                              count, options);
        cupsFreeOptions(count, options);
        // Job id 0 means the job was not created.
        if (m_job == 0) {
            *error = lastCupsError();
            return false;
        }
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, m_queue.constData(), m_job,
                              title.toUtf8().constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
            *error = lastCupsError();
            cancel();
            return false;
        }
        return true;
    }
    qint64 write(const char *data, qint64 count) override
    {
        if (m_job == 0)
            return 0;
        // The count is all or nothing: count when CUPS accepted the data, otherwise 0.
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size_t(count)) == HTTP_STATUS_CONTINUE
            ? count
            : 0;
    }
    bool finish(QString *error) override
    {
        if (m_job == 0)
            return true;
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.constData());
        m_job = 0;
        // Any status up to IPP_STATUS_OK_CONFLICTING counts as success.
        if (status > IPP_STATUS_OK_CONFLICTING) {
            *error = lastCupsError();
            return false;
        }
        return true;
    }
    void cancel() override
    {
        if (m_job != 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), m_job, 0);
        m_job = 0;
    }

private:
    static QString lastCupsError()
    {
        return QStringLiteral("Errore della stampante: %1").arg(QString::fromUtf8(cupsLastErrorString()));
    }

    QByteArray m_queue;
    int m_job = 0;
};

} // namespace

TRAWPrinter::TRAWPrinter() = default;

bool TRAWPrinter::IsFileTarget(const QString &printerName)
{
    // Example: "/dev/usb/lp0" and "out/print.txt" are files; a queue name without '/' goes to
    // CUPS.
    return printerName.contains(QLatin1Char('/'));
}

TRAWPrinter::~TRAWPrinter()
{
    // An open job is cancelled when the printer goes away.
    if (m_state != Closed)
        Abort();
}

QString TRAWPrinter::defaultPrinterName()
{
    const char *name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
    return name ? QString::fromUtf8(name) : QString();
}

bool TRAWPrinter::GetDefaultPrinter()
{
    // Only the text before the first comma is kept as the queue name, and it is stored in
    // PrinterName, so later jobs reuse it.
    PrinterName = defaultPrinterName().trimmed().section(QLatin1Char(','), 0, 0);
    return !PrinterName.isEmpty();
}

bool TRAWPrinter::fail(const QString &text)
{
    m_error = text;
    return false;
}

bool TRAWPrinter::BeginDoc()
{
    m_error.clear();
    if (m_state == Closed) {
        if (PrinterName.trimmed().isEmpty() && !GetDefaultPrinter())
            return fail(QStringLiteral("Nessuna stampante predefinita."));
        if (IsFileTarget(PrinterName))
            m_channel = std::make_unique<FileChannel>(PrinterName);
        else
            m_channel = std::make_unique<CupsChannel>(PrinterName.trimmed());
        m_state = PrinterOpen;
    }
    // Each step runs only from its own state. A call made during a page does nothing and returns
    // true. If start fails, the state stays PrinterOpen with the channel kept, so the next
    // BeginDoc tries start again.
    if (m_state == PrinterOpen) {
        QString error;
        if (!m_channel->start(DocumentTitle, &error))
            return fail(error);
        m_state = DocumentStarted;
    }
    if (m_state == DocumentStarted)
        m_state = PageStarted;
    return m_state == PageStarted;
}

bool TRAWPrinter::EndDoc()
{
    bool ok = true;
    if (m_state == PageStarted)
        m_state = DocumentStarted;
    if (m_state == DocumentStarted) {
        QString error;
        // The channel is dropped even when finish fails; EndDoc then returns false with the reason
        // in m_error.
        if (!m_channel->finish(&error)) {
            ok = fail(error);
        }
        m_state = PrinterOpen;
    }
    if (m_state == PrinterOpen) {
        m_channel.reset();
        m_state = Closed;
    }
    return ok && m_state == Closed;
}

bool TRAWPrinter::Abort()
{
    // Cancelling discards the job (an uncommitted save file leaves the target as it was), then the
    // channel is released.
    if (m_state == PageStarted || m_state == DocumentStarted) {
        m_channel->cancel();
        m_state = PrinterOpen;
    }
    if (m_state == PrinterOpen) {
        m_channel.reset();
        m_state = Closed;
    }
    return m_state == Closed;
}

qint64 TRAWPrinter::WriteBuffer(const char *data, qint64 count)
{
    // Writing outside a page, or writing nothing, returns 0 and records no error.
    if (m_state != PageStarted || count <= 0)
        return 0;
    const qint64 written = m_channel->write(data, count);
    if (written != count)
        fail(QStringLiteral("Errore di scrittura sulla stampante %1.").arg(PrinterName));
    // A channel's -1 is reported as 0 bytes written.
    return qMax<qint64>(written, 0);
}

bool TRAWPrinter::Write(const QString &text)
{
    const QByteArray bytes = Windows1252::encode(text);
    // True only when every encoded byte was accepted.
    return WriteBuffer(bytes.constData(), bytes.size()) == bytes.size();
}

bool TRAWPrinter::WriteLn(const QString &text)
{
    QByteArray bytes = Windows1252::encode(text);
    // Each line ends with the two bytes '\n' then '\r'.
    bytes.append("\n\r", 2);
    return WriteBuffer(bytes.constData(), bytes.size()) == bytes.size();
}

} // namespace platform
