#pragma once

#include <QString>

#include <stdexcept>

namespace archive {

// A failure with a text to show; the base of every error of the engine.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The silent abort: a cancelled prompt or a requested abort. Nobody reports it.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Failures of the archive components, with a text of their message set.
class EArchiver : public Exception {
public:
    using Exception::Exception;
};

class EArchiverUncompress : public EArchiver {
public:
    using EArchiver::EArchiver;
};

class EArchiverBadCRC : public EArchiver {
public:
    using EArchiver::EArchiver;
};

class EArchiverBadKey : public EArchiver {
public:
    using EArchiver::EArchiver;
};

class EArchiverCompress : public EArchiver {
public:
    using EArchiver::EArchiver;
};

} // namespace archive
