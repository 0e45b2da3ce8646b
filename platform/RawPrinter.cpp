#include "platform/RawPrinter.h"

#include "platform/Windows1252.h"

#include <QFile>

#include <cups/cups.h>

namespace platform {

// The output behind a job: a file or device opened for appending, or a CUPS
// raw job. open() reaches "printer open"; start() "document started".
class TRAWPrinter::Channel {
public:
    virtual ~Channel() = default;
    virtual bool start(const QString &title, QString *error) = 0;
    virtual qint64 write(const char *data, qint64 count) = 0;
    virtual bool finish(QString *error) = 0;
    virtual void cancel() = 0;
};

namespace {

bool isPath(const QString &name)
{
    return name.contains(QLatin1Char('/'));
}

class FileChannel final : public TRAWPrinter::Channel {
public:
    explicit FileChannel(const QString &path) : m_file(path) {}
    bool start(const QString &, QString *error) override
    {
        if (m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            return true;
        *error = QStringLiteral("Impossibile aprire la stampante %1: %2")
                     .arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    qint64 write(const char *data, qint64 count) override { return m_file.write(data, count); }
    bool finish(QString *error) override
    {
        const bool ok = m_file.flush() && m_file.error() == QFileDevice::NoError;
        if (!ok)
            *error = QStringLiteral("Errore di scrittura sulla stampante %1: %2")
                         .arg(m_file.fileName(), m_file.errorString());
        m_file.close();
        return ok;
    }
    void cancel() override { m_file.close(); }

private:
    QFile m_file;
};

class CupsChannel final : public TRAWPrinter::Channel {
public:
    explicit CupsChannel(const QString &queue) : m_queue(queue.toUtf8()) {}
    ~CupsChannel() override { cancel(); }

    bool start(const QString &title, QString *error) override
    {
        cups_option_t *options = nullptr;
        const int count = cupsAddOption("raw", "true", 0, &options);
        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, m_queue.constData(), title.toUtf8().constData(),
                              count, options);
        cupsFreeOptions(count, options);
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

TRAWPrinter::~TRAWPrinter()
{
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
        if (isPath(PrinterName))
            m_channel = std::make_unique<FileChannel>(PrinterName);
        else
            m_channel = std::make_unique<CupsChannel>(PrinterName.trimmed());
        m_state = PrinterOpen;
    }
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
    if (m_state != PageStarted || count <= 0)
        return 0;
    const qint64 written = m_channel->write(data, count);
    if (written != count)
        fail(QStringLiteral("Errore di scrittura sulla stampante %1.").arg(PrinterName));
    return qMax<qint64>(written, 0);
}

bool TRAWPrinter::Write(const QString &text)
{
    const QByteArray bytes = Windows1252::encode(text);
    return WriteBuffer(bytes.constData(), bytes.size()) == bytes.size();
}

bool TRAWPrinter::WriteLn(const QString &text)
{
    QByteArray bytes = Windows1252::encode(text);
    bytes.append("\n\r", 2);
    return WriteBuffer(bytes.constData(), bytes.size()) == bytes.size();
}

} // namespace platform
