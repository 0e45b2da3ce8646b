#include "platform/XmlRpcClient.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace platform {

namespace {

// Disconnects first so no later signal reaches the loop or the lambdas, whose captured locals of
// call() are already destroyed by the time this runs; an unfinished reply is aborted, and deletion
// is deferred through deleteLater.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};

} // namespace

XmlRpcClient::XmlRpcClient() = default;
XmlRpcClient::~XmlRpcClient()
{
    // Destroying the client from an event handled during its own call would
    // pull the ground from under that call.
    Q_ASSERT(!m_busy);
}

XmlRpcResult XmlRpcClient::call(const QString &method, const QList<XmlRpcValue> &params)
{
    // Tested before anything else, so a call made from an event handled during the wait returns at
    // once and never touches the running request or the manager.
    if (m_busy)
        return XmlRpcResult::failure(
            QStringLiteral("È già in corso una chiamata al server: attendere che finisca."));
    if (m_host.trimmed().isEmpty())
        return XmlRpcResult::failure(QStringLiteral("Il nome del server non è impostato."));
    // Example: port 0 or 70000 fails here, before any URL is built or any flag is set.
    if (m_port < 1 || m_port > 65535)
        return XmlRpcResult::failure(QStringLiteral("Porta del server non valida: %1.").arg(m_port));
    // The local event loop and the network manager need an application object; without one the
    // call fails instead of hanging.
    if (!QCoreApplication::instance())
        return XmlRpcResult::failure(
            QStringLiteral("Chiamata al server impossibile senza l'applicazione avviata."));
    // Once created, the manager ties the client to its thread; a call from another thread would
    // drive its replies from the wrong thread, so it is refused.
    if (m_manager && m_manager->thread() != QThread::currentThread())
        return XmlRpcResult::failure(
            QStringLiteral("Chiamata al server da un thread diverso da quello del client."));

    m_busy = true;
    // Runs on every return below, including the early failures for a bad URL, so the client never
    // stays busy.
    const auto clearBusy = qScopeGuard([this] { m_busy = false; });

    // Created on the first call, in the calling thread. There is no proxy and redirects are not
    // followed, so a 3xx answer fails the status check below. Replies are owned by ReplyDeleter
    // rather than deleted by the manager.
    if (!m_manager) {
        m_manager = std::make_unique<QNetworkAccessManager>();
        m_manager->setProxy(QNetworkProxy::NoProxy);
        m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        m_manager->setAutoDeleteReplies(false);
    }

    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host.trimmed());
    url.setPort(m_port);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid())
        return XmlRpcResult::failure(QStringLiteral("Nome del server non valido: %1.").arg(m_host));
    // Host and port as shown in every failure text below.
    const QString where = QStringLiteral("%1:%2").arg(url.host()).arg(m_port);

    const QByteArray body = XmlRpc::methodCall(method, params);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Tarvello/" TARVELLO_VERSION));
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Connection", "Keep-Alive");

    // Declared before the loop and the timer, so it is destroyed after them and its deleter runs
    // once nothing else uses it.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_manager->post(request, body));

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    bool tooLarge = false;
    // Aborts as soon as either the announced Content-Length or the bytes already buffered exceed
    // the limit; a missing header reads as 0 and never trips the first test.
    const auto checkSize = [&] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > m_maxReplySize || reply->bytesAvailable() > m_maxReplySize) {
            tooLarge = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, checkSize);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, checkSize);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // A negative time-out is clamped to 0, so the timer fires on the loop's first pass.
    timer.start(qMax(0, m_timeoutMs));
    // If finished was already emitted, quit would never arrive and the wait would last until the
    // time-out.
    if (!reply->isFinished())
        loop.exec(m_waitMode == WaitMode::BlockUserInput ? QEventLoop::ExcludeUserInputEvents
                                                         : QEventLoop::AllEvents);
    timer.stop();

    // Tested before the error checks because abort leaves the reply finished with an error, which
    // would otherwise read as a plain communication failure.
    if (timedOut)
        return XmlRpcResult::failure(QStringLiteral("Il server %1 non ha risposto entro %2 secondi.")
                                         .arg(where, QLocale(QLocale::Italian).toString(m_timeoutMs / 1000.0)));
    if (tooLarge)
        return XmlRpcResult::failure(
            QStringLiteral("La risposta del server %1 supera il limite di %2 byte.")
                .arg(where, QString::number(m_maxReplySize)));
    if (!reply->isFinished())
        // The application is quitting and ended every event loop.
        return XmlRpcResult::failure(QStringLiteral("Chiamata al server %1 interrotta.").arg(where));

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError)
        return XmlRpcResult::failure(QStringLiteral("Errore di comunicazione con il server %1: %2")
                                         .arg(where, reply->errorString()));
    // Any status other than 200, including an unfollowed redirect, fails with the code and the
    // reason phrase.
    if (status != 200)
        return XmlRpcResult::failure(
            QStringLiteral("Il server %1 ha risposto con lo stato HTTP %2 %3.")
                .arg(where, QString::number(status),
                     reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
    return XmlRpc::parseResponse(reply->readAll(), m_maxReplySize);
}

} // namespace platform
