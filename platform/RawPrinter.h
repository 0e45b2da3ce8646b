#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace platform {

// Sends bytes to a printer unchanged, with no driver rendering: text, control
// characters and form feeds reach the device as written. The printer is a
// CUPS queue (a raw job), or a file or device path when the name holds a "/"
// (a line printer's device, or a file: each job replaces the file whole when
// it ends, and an aborted job leaves it as it was).
//
// The job climbs through four states one step at a time (closed, printer
// open, document started, page started) and comes down the same way, so a
// later EndDoc or Abort undoes exactly what was done. Nothing raises; every
// operation reports success, and lastError() says what failed in Italian.
class TRAWPrinter {
public:
    enum State { Closed = 0, PrinterOpen = 1, DocumentStarted = 2, PageStarted = 3 };

    TRAWPrinter();
    ~TRAWPrinter(); // aborts a job still open
    TRAWPrinter(const TRAWPrinter &) = delete;
    TRAWPrinter &operator=(const TRAWPrinter &) = delete;

    QString PrinterName;   // empty: the system's default printer
    QString DocumentTitle; // the job's name in the queue

    // The system's default printer into PrinterName; true when there is one.
    bool GetDefaultPrinter();
    bool BeginDoc();
    bool EndDoc();
    bool Abort();
    // Bytes written; 0 unless a page is started.
    qint64 WriteBuffer(const char *data, qint64 count);
    // The text in Windows-1252; true when every byte was written.
    bool Write(const QString &text);
    // The text followed by LF and CR.
    bool WriteLn(const QString &text);

    State state() const { return m_state; }
    QString lastError() const { return m_error; }

    // Whether a printer name is a file or device path rather than a queue.
    static bool IsFileTarget(const QString &printerName);
    // The default printer as the system names it; empty when there is none.
    static QString defaultPrinterName();

    class Channel; // the output behind a job

private:
    bool fail(const QString &text);

    State m_state = Closed;
    QString m_error;
    std::unique_ptr<Channel> m_channel;
};

} // namespace platform
