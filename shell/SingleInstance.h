#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace shell {

// One running copy per user and program file. The first copy holds a lock
// file and listens on a local socket, both named from the user and the
// program file's path; a later copy started from the same file finds the lock
// taken, asks the first copy over the socket to come to the front and ends.
// A lock left by a copy that died is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString &programFile, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The name of the lock and socket of a user and program file.
    static QString keyFor(const QString &userName, const QString &programFile);

    // True when this is the first copy (it now holds the lock and listens).
    // Otherwise asks the running copy to come to the front, waiting at most
    // timeoutMs for it to answer, and gives false.
    bool tryRunAsFirst(int timeoutMs = 5000);
    // Whether the running copy confirmed the request of the last tryRunAsFirst.
    bool raiseAcknowledged() const { return m_acknowledged; }

    QString key() const { return m_key; }
    QString lockFilePath() const;

Q_SIGNALS:
    // Another copy asked this one to come to the front.
    void raiseRequested();

private:
    void onNewConnection();
    bool askRunningCopy(int timeoutMs);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_acknowledged = false;
};

} // namespace shell
