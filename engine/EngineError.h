#pragma once

#include <QString>
#include <stdexcept>

namespace engine {

// Failure of the storage engine or of a statement. The message is the Italian
// text to show; detail carries the underlying engine text when there is one.
class EngineError : public std::runtime_error {
public:
    enum class Kind { General, Sql, Busy, Locked, Constraint, NotFound, Io };

    explicit EngineError(const QString &message, Kind kind = Kind::General,
                         const QString &detail = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_detail(detail),
          m_kind(kind)
    {
    }

    const QString &message() const { return m_message; }
    const QString &detail() const { return m_detail; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    QString m_detail;
    Kind m_kind;
};

// A statement in the old engine's dialect that the translator cannot read.
class SqlSyntaxError : public EngineError {
public:
    explicit SqlSyntaxError(const QString &message, const QString &statement = {})
        : EngineError(message, Kind::Sql, statement)
    {
    }
};

} // namespace engine
