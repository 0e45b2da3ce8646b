/*
 * Minimal SMTP server for tests, on a loopback port and its own thread, using blocking POSIX
 * sockets. The constructor binds a free port and starts run, which polls the listening socket
 * every 100 ms so that the destructor's stop flag ends it, and serves one client at a time to
 * completion. serve answers the commands it knows, collects each connection into a Session and
 * stores it once, and sessions() copies the list out under the mutex.
 */
#include "TestSmtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

bool sendLine(int fd, const QByteArray &line)
{
    const QByteArray out = line + "\r\n";
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; the result is
    // true only when the whole line went out in one send.
    return ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL) == out.size();
}

// One line without its CR LF; false on end, error or five seconds of silence.
bool readLine(int fd, QByteArray &buffer, QByteArray *line)
{
    for (;;) {
        // buffer is kept across calls, so bytes received after one line wait there for the next
        // call; only CR LF ends a line.
        const qsizetype end = buffer.indexOf("\r\n");
        if (end >= 0) {
            *line = buffer.left(end);
            buffer.remove(0, end + 2);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
    }
}

} // namespace

TestSmtpServer::TestSmtpServer(QByteArray user, QByteArray password)
    : m_user(std::move(user)), m_password(std::move(password))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname reads the chosen port back.
    address.sin_port = 0;
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listen, 4);
    socklen_t length = sizeof address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts last, once m_listen and m_port are set.
    m_thread = std::thread([this] { run(); });
}

TestSmtpServer::~TestSmtpServer()
{
    // The flag is set, then shutdown wakes a waiting poll, and join finishes before the descriptor
    // is closed, so run never uses a closed descriptor.
    m_stop = true;
    ::shutdown(m_listen, SHUT_RDWR);
    m_thread.join();
    ::close(m_listen);
}

QList<TestSmtpServer::Session> TestSmtpServer::sessions() const
{
    // A copy is returned under the lock, since serve appends from the server thread.
    std::lock_guard lock(m_mutex);
    return m_sessions;
}

void TestSmtpServer::run()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        // The 100 ms timeout bounds how long the destructor waits for the loop to see m_stop.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            continue;
        // Clients are served one after another; a second connection waits in the backlog of 4
        // until this one ends.
        serve(client);
        ::close(client);
    }
}

void TestSmtpServer::serve(int fd)
{
    Session session;
    bool recorded = false;
    // Recorded before the last answer goes out, so a client that has its
    // answer finds the session already there.
    auto record = [&] {
        if (recorded)
            return;
        std::lock_guard lock(m_mutex);
        m_sessions << session;
        recorded = true;
    };
    QByteArray buffer, line;
    sendLine(fd, "220 localhost test SMTP");
    while (readLine(fd, buffer, &line)) {
        // The first four characters, upper-cased, pick the command, so MAIL FROM:<a> gives MAIL.
        const QByteArray verb = line.left(4).toUpper();
        if (verb == "EHLO") {
            sendLine(fd, "250-localhost");
            sendLine(fd, "250 AUTH PLAIN LOGIN");
        } else if (verb == "HELO") {
            sendLine(fd, "250 localhost");
        } else if (verb == "AUTH") {
            const QList<QByteArray> words = line.split(' ');
            QByteArray user, password;
            // PLAIN credentials decode to NUL-separated fields, of which the second is the user
            // and the third the password; without an inline response the server prompts with 334
            // and reads one more line.
            if (words.value(1).toUpper() == "PLAIN") {
                QByteArray credentials = words.value(2);
                if (credentials.isEmpty()) {
                    sendLine(fd, "334 ");
                    readLine(fd, buffer, &credentials);
                }
                const QList<QByteArray> parts = QByteArray::fromBase64(credentials).split('\0');
                user = parts.value(1);
                password = parts.value(2);
            } else {
                // Any mechanism other than PLAIN is handled as LOGIN: the user may come inline,
                // and the password is always prompted for.
                QByteArray answer = words.value(2);
                if (answer.isEmpty()) {
                    sendLine(fd, "334 VXNlcm5hbWU6");
                    readLine(fd, buffer, &answer);
                }
                user = QByteArray::fromBase64(answer);
                sendLine(fd, "334 UGFzc3dvcmQ6");
                readLine(fd, buffer, &answer);
                password = QByteArray::fromBase64(answer);
            }
            // Stored even when authentication fails, so tests can see what the client sent.
            session.authUser = user;
            session.authPassword = password;
            sendLine(fd, user == m_user && password == m_password ? "235 Authentication successful"
                                                                  : "535 Authentication failed");
        } else if (verb == "MAIL") {
            session.mailFrom = line.mid(line.indexOf(':') + 1).trimmed();
            sendLine(fd, "250 OK");
        } else if (verb == "RCPT") {
            const QByteArray to = line.mid(line.indexOf(':') + 1).trimmed();
            // mid(1) skips the opening angle bracket before the prefix test; refused recipients
            // are not added to the session.
            if (!m_refusedPrefix.isEmpty() && to.mid(1).startsWith(m_refusedPrefix)) {
                sendLine(fd, "550 No such user");
            } else {
                session.recipients << to;
                sendLine(fd, "250 OK");
            }
        } else if (verb == "DATA") {
            sendLine(fd, "354 End data with <CR><LF>.<CR><LF>");
            QByteArray data;
            while (readLine(fd, buffer, &line) && line != ".")
                data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
            session.data = data;
            session.accepted = !m_refuseData;
            record();
            sendLine(fd, m_refuseData ? "554 Message refused" : "250 OK queued");
        } else if (verb == "QUIT") {
            record();
            sendLine(fd, "221 Bye");
            break;
        } else if (verb == "RSET" || verb == "NOOP") {
            sendLine(fd, "250 OK");
        } else {
            sendLine(fd, "502 Command not implemented");
        }
    }
    // Also stores a connection that ended without QUIT; the recorded flag stores each session
    // once, so changes made after the first store are not kept.
    record();
}

} // namespace testsupport
