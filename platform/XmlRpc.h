#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// One XML-RPC value: int (i4), boolean, string, double, base64,
// dateTime.iso8601, array or struct. The default value is invalid (it
// stands for "no value", e.g. a missing struct member).
class XmlRpcValue {
public:
    enum class Type { Invalid, Int, Boolean, String, Double, Base64, DateTime, Array, Struct };

    XmlRpcValue() = default;
    static XmlRpcValue fromInt(qint32 value);
    static XmlRpcValue fromBool(bool value);
    static XmlRpcValue fromString(const QString &value);
    static XmlRpcValue fromDouble(double value);
    static XmlRpcValue fromBase64(const QByteArray &bytes);
    // A date and time without zone: its wall-clock fields travel as they are.
    static XmlRpcValue fromDateTime(const QDateTime &value);
    static XmlRpcValue fromArray(const QList<XmlRpcValue> &items);
    static XmlRpcValue emptyStruct();

    Type type() const { return m_type; }
    bool isValid() const { return m_type != Type::Invalid; }
    static QString typeName(Type type);

    // Typed access; the wrong type gives the type's empty value.
    qint32 toInt() const { return m_type == Type::Int ? qint32(m_int) : 0; }
    bool toBool() const { return m_type == Type::Boolean && m_int != 0; }
    double toDouble() const { return m_type == Type::Double ? m_double : 0.0; }
    QString toString() const { return m_type == Type::String ? m_string : QString(); }
    QDateTime toDateTime() const { return m_type == Type::DateTime ? m_dateTime : QDateTime(); }
    // The bytes of a base64 value, or a string value as UTF-8; empty otherwise.
    QByteArray toBytes() const;

    // Arrays.
    qsizetype count() const { return m_type == Type::Array ? qsizetype(m_items.size()) : 0; }
    const XmlRpcValue &at(qsizetype index) const;
    void append(const XmlRpcValue &item);

    // Structs: members keep their order; setting an existing name replaces it.
    const QStringList &memberNames() const { return m_names; }
    bool hasMember(const QString &name) const { return m_memberIndex.contains(name); }
    // The member's value, or an invalid value when there is none.
    const XmlRpcValue &member(const QString &name) const;
    void setMember(const QString &name, const XmlRpcValue &value);

    bool operator==(const XmlRpcValue &other) const;
    bool operator!=(const XmlRpcValue &other) const { return !(*this == other); }

private:
    Type m_type = Type::Invalid;
    qint64 m_int = 0;
    double m_double = 0.0;
    QString m_string;
    QByteArray m_bytes;
    QDateTime m_dateTime;
    std::vector<XmlRpcValue> m_items; // array items, or struct member values
    QStringList m_names;              // struct member names, parallel to m_items
    QHash<QString, qsizetype> m_memberIndex; // name -> position, for replies with many members
};

// The outcome of a call: a value, a fault sent by the server (code and
// text), or a failure of the call itself (no answer, a malformed answer...).
class XmlRpcResult {
public:
    enum class Kind { Value, Fault, Failure };

    static XmlRpcResult success(const XmlRpcValue &value);
    static XmlRpcResult fault(int code, const QString &text);
    static XmlRpcResult failure(const QString &text);

    Kind kind() const { return m_kind; }
    bool isValue() const { return m_kind == Kind::Value; }
    bool isFault() const { return m_kind == Kind::Fault; }
    bool isFailure() const { return m_kind == Kind::Failure; }

    const XmlRpcValue &value() const { return m_value; }
    int faultCode() const { return m_faultCode; }
    const QString &faultString() const { return m_text; }
    const QString &failureText() const { return m_text; }

    // The text to show the user: empty for a value, "Error: (code) text" for
    // a fault, the failure text with every CR LF turned into ": " for a failure.
    QString message() const;

private:
    Kind m_kind = Kind::Failure;
    XmlRpcValue m_value;
    int m_faultCode = 0;
    QString m_text;
};

// A method call as the server receives it (parsed by parseMethodCall).
struct XmlRpcCall {
    QString method;
    QList<XmlRpcValue> params;
    QString error; // empty when the call was read
    bool isValid() const { return error.isEmpty(); }
};

// Writing and reading of XML-RPC documents. The readers never trust their
// input: anything that is not exactly a well-formed document of the expected
// shape (malformed XML, a DTD, unknown or wrongly typed values, missing
// struct members, nesting deeper than MaxDepth, a document larger than the
// size limit) gives a failure with a clear text.
class XmlRpc {
public:
    static constexpr int MaxDepth = 64;
    static constexpr qsizetype DefaultMaxSize = qsizetype(256) * 1024 * 1024;

    static QByteArray methodCall(const QString &method, const QList<XmlRpcValue> &params);
    static QByteArray methodResponse(const XmlRpcValue &value);
    static QByteArray faultResponse(int code, const QString &text);

    // A methodResponse with one param (a value result) or a fault struct
    // with an int faultCode and a string faultString (a fault result).
    static XmlRpcResult parseResponse(const QByteArray &xml, qsizetype maxSize = DefaultMaxSize);
    static XmlRpcCall parseMethodCall(const QByteArray &xml, qsizetype maxSize = DefaultMaxSize);

    // "Error: (%d) %s" filled with the fault code and text.
    static QString faultMessage(int code, const QString &text);
    // A failure text as shown: every CR LF pair replaced by ": ".
    static QString failureMessage(const QString &text);
};

} // namespace platform
