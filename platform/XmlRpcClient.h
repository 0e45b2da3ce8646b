#pragma once

#include "platform/XmlRpc.h"

#include <QList>
#include <QString>

#include <memory>

class QNetworkAccessManager;

namespace platform {

// A synchronous XML-RPC client over plain HTTP: call() posts the method call
// to http://host:port/ and returns when the answer is read, the time-out runs
// out or the connection fails. Meanwhile it runs a local event loop, so the
// program's windows keep painting (and, with ProcessUserInput, keep taking
// commands) while the call is under way. Works with a QCoreApplication (no
// GUI needed). One call at a time: a call made while another is waiting (from
// an event handled meanwhile) is refused with a failure, never nested.
// The client belongs to the thread that makes its first call.
class XmlRpcClient {
public:
    enum class WaitMode {
        BlockUserInput,   // windows repaint, but keyboard and mouse wait for the answer
        ProcessUserInput, // the user may go on working while the call runs
    };

    static constexpr int DefaultPort = 80;
    static constexpr int DefaultTimeoutMs = 30000;

    XmlRpcClient();
    ~XmlRpcClient();
    XmlRpcClient(const XmlRpcClient &) = delete;
    XmlRpcClient &operator=(const XmlRpcClient &) = delete;

    void setHost(const QString &host) { m_host = host; }
    const QString &host() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeout() const { return m_timeoutMs; }
    void setWaitMode(WaitMode mode) { m_waitMode = mode; }
    WaitMode waitMode() const { return m_waitMode; }
    // Replies larger than this fail instead of filling the memory.
    void setMaxReplySize(qsizetype bytes) { m_maxReplySize = bytes; }
    qsizetype maxReplySize() const { return m_maxReplySize; }

    bool isBusy() const { return m_busy; }

    XmlRpcResult call(const QString &method, const QList<XmlRpcValue> &params = {});

private:
    QString m_host;
    int m_port = DefaultPort;
    int m_timeoutMs = DefaultTimeoutMs;
    WaitMode m_waitMode = WaitMode::BlockUserInput;
    qsizetype m_maxReplySize = XmlRpc::DefaultMaxSize;
    bool m_busy = false;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace platform
