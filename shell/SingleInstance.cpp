/*
 * Keeps one running copy per user and program file. tryRunAsFirst tries a lock file in the temp
 * folder named from keyFor. If it gets the lock, it listens on a local socket of the same key. If
 * not, askRunningCopy connects to that socket, sends a raise line and waits for "ok". On the
 * listening side, onNewConnection gathers each client's bytes until a line is complete, emits
 * raiseRequested for a raise line and answers it.
 */
#include "shell/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace shell {

namespace {

// Both messages end in a newline, which is how each side knows a line is complete.
const QByteArray kRaise = "raise\n";
const QByteArray kAck = "ok\n";

// Falls back from USER to LOGNAME to the home folder path, so the key still differs per user when
// neither variable is set.
QString currentUser()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("LOGNAME");
    if (user.isEmpty())
        user = QDir::homePath();
    return user;
}

} // namespace

SingleInstance::SingleInstance(const QString &programFile, QObject *parent)
    : QObject(parent), m_key(keyFor(currentUser(), programFile))
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::keyFor(const QString &userName, const QString &programFile)
{
    const QFileInfo info(programFile);
    // The canonical path resolves links, so the same file reached through different paths gives
    // one key; a file that does not exist uses its absolute path instead.
    const QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    // User and path are joined by a newline and hashed; the first 24 hex characters give a key
    // such as "Tarvello-" plus 24 characters.
    const QByteArray hash = QCryptographicHash::hash((userName + QLatin1Char('\n') + path).toUtf8(),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(24);
    return QStringLiteral("Tarvello-") + QString::fromLatin1(hash);
}

QString SingleInstance::lockFilePath() const
{
    return QDir(QDir::tempPath()).filePath(m_key + QStringLiteral(".lock"));
}

bool SingleInstance::tryRunAsFirst(int timeoutMs)
{
    m_acknowledged = false;
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age: only a lock whose process is gone is taken over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // The socket of a copy that died may still be there; the lock says it is ours now.
        QLocalServer::removeServer(m_key);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
        m_server->listen(m_key);
        return true;
    }
    // The lock object is dropped when the lock was not taken, so this copy holds nothing.
    m_lock.reset();
    m_acknowledged = askRunningCopy(timeoutMs);
    return false;
}

bool SingleInstance::askRunningCopy(int timeoutMs)
{
    // The running copy may be starting up and not yet listening: try again
    // until the time is up.
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(m_key);
        // Each connect attempt waits at most 500 ms and at least 1 ms; with 300 ms left it waits
        // 300 ms.
        if (socket.waitForConnected(int(qMax<qint64>(1, qMin<qint64>(500, deadline.remainingTime()))))) {
            socket.write(kRaise);
            socket.flush();
            if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
            QByteArray answer;
            // Reads until the answer ends in a newline or a wait runs out; only exactly "ok\n"
            // counts as confirmed.
            while (!answer.endsWith('\n')
                   && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            return answer == kAck;
        }
        if (deadline.hasExpired())
            return false;
        // A 50 ms pause between attempts while the first copy may not yet be listening.
        QThread::msleep(50);
    }
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // readyRead may deliver the line in pieces, so the bytes so far are kept in the
            // socket's "received" property.
            const QByteArray received = socket->property("received").toByteArray() + socket->readAll();
            socket->setProperty("received", received);
            // The socket waits for more until a newline arrives or 64 bytes have come, which
            // bounds how much a client can send without a newline.
            if (!received.contains('\n') && received.size() < 64)
                return; // the line is not complete yet
            if (received == kRaise) {
                Q_EMIT raiseRequested();
                socket->write(kAck);
                socket->flush();
            }
            // Anything other than the raise line is closed without an answer, so the asking copy
            // gets false.
            socket->disconnectFromServer();
        });
    }
}

} // namespace shell
