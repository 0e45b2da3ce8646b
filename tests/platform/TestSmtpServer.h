#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

// A small SMTP server on 127.0.0.1 for the mail tests. It runs on a thread of
// its own, since the mail client blocks the caller's thread, serves one
// connection at a time, offers AUTH PLAIN and LOGIN, and records what it was
// told. Every read is bounded in time, so a test never hangs on it.
class TestSmtpServer {
public:
    struct Session {
        QByteArray authUser, authPassword;
        QByteArray mailFrom;
        QList<QByteArray> recipients;
        QByteArray data;
        bool accepted = false;
    };

    TestSmtpServer(QByteArray user, QByteArray password);
    ~TestSmtpServer();

    int port() const { return m_port; }
    // Recipients whose address starts with this text are refused (550).
    void refuseRecipientsStartingWith(const QByteArray &prefix) { m_refusedPrefix = prefix; }
    // The message data is refused (554).
    void refuseData(bool refuse) { m_refuseData = refuse; }

    QList<Session> sessions() const;

private:
    void run();
    void serve(int client);

    int m_listen = -1;
    int m_port = 0;
    QByteArray m_user, m_password, m_refusedPrefix;
    std::atomic<bool> m_refuseData{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QList<Session> m_sessions;
    std::thread m_thread;
};

} // namespace testsupport
