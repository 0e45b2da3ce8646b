/*
 * Encodes and decodes XML-RPC documents. XmlRpcValue is a tagged value: arrays and structs keep
 * their children in one item vector, and structs add a name list and a name-to-position index.
 * writeValue walks a value recursively inside the envelopes that methodCall, methodResponse and
 * faultResponse write. The Reader pulls tokens from QXmlStreamReader value by value, counts
 * nesting depth and keeps only the first error. parseResponse and parseMethodCall check the size,
 * drive the Reader through the fixed envelope and turn any error into a failure result or an error
 * string.
 */
#include "platform/XmlRpc.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

namespace platform {

namespace {

// One shared default-constructed value, returned by reference when at() or member() finds nothing,
// so callers always get a reference that outlives the call.
const XmlRpcValue &invalidValue()
{
    static const XmlRpcValue value;
    return value;
}

// The date is written as yyyyMMdd, then a literal T, then HH:mm:ss, with no zone suffix.
constexpr QStringView kDateTimeFormat = u"yyyyMMdd'T'HH:mm:ss";

// "19980717T14:08:55" or "1998-07-17T14:08:55", read field by field so that
// no time zone rule can move or refuse the wall-clock time.
QDateTime parseDateTime(const QString &text)
{
    // Only the first T splits the date from the time, and text without a T is refused. A date part
    // containing a dash uses the dashed form, otherwise the compact one. The time must be exactly
    // HH:mm:ss, so fractional seconds or a zone suffix make it invalid.
    const qsizetype t = text.indexOf(u'T');
    if (t < 0)
        return QDateTime();
    const QString datePart = text.left(t);
    const QDate date = QDate::fromString(datePart, datePart.contains(u'-') ? QStringLiteral("yyyy-MM-dd")
                                                                         : QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(t + 1), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // Tagging the fields as UTC keeps them as read, since UTC has no gaps or shifts.
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

// ---------------------------------------------------------------- XmlRpcValue

XmlRpcValue XmlRpcValue::fromInt(qint32 value)
{
    XmlRpcValue v;
    v.m_type = Type::Int;
    v.m_int = value;
    return v;
}

XmlRpcValue XmlRpcValue::fromBool(bool value)
{
    XmlRpcValue v;
    v.m_type = Type::Boolean;
    // A boolean shares m_int with Int and is stored as 1 or 0, which is what operator== compares.
    v.m_int = value ? 1 : 0;
    return v;
}

XmlRpcValue XmlRpcValue::fromString(const QString &value)
{
    XmlRpcValue v;
    v.m_type = Type::String;
    v.m_string = value;
    return v;
}

XmlRpcValue XmlRpcValue::fromDouble(double value)
{
    XmlRpcValue v;
    v.m_type = Type::Double;
    v.m_double = value;
    return v;
}

XmlRpcValue XmlRpcValue::fromBase64(const QByteArray &bytes)
{
    XmlRpcValue v;
    v.m_type = Type::Base64;
    v.m_bytes = bytes;
    return v;
}

XmlRpcValue XmlRpcValue::fromDateTime(const QDateTime &value)
{
    XmlRpcValue v;
    v.m_type = Type::DateTime;
    // Kept as plain wall-clock fields, so that no zone or daylight-saving
    // rule can shift or invalidate them.
    v.m_dateTime = QDateTime(value.date(), QTime(value.time().hour(), value.time().minute(),
                                                 value.time().second()),
                             Qt::UTC);
    return v;
}

XmlRpcValue XmlRpcValue::fromArray(const QList<XmlRpcValue> &items)
{
    XmlRpcValue v;
    v.m_type = Type::Array;
    v.m_items.assign(items.begin(), items.end());
    return v;
}

// The only way to get a Struct with no members, since otherwise only setMember turns a value into
// a struct.
XmlRpcValue XmlRpcValue::emptyStruct()
{
    XmlRpcValue v;
    v.m_type = Type::Struct;
    return v;
}

QString XmlRpcValue::typeName(Type type)
{
    // These are the element names of the wire format, except for Invalid, which gets a descriptive
    // text; an out-of-range enum value gives an empty string.
    switch (type) {
    case Type::Invalid: return QStringLiteral("nessun valore");
    case Type::Int: return QStringLiteral("int");
    case Type::Boolean: return QStringLiteral("boolean");
    case Type::String: return QStringLiteral("string");
    case Type::Double: return QStringLiteral("double");
    case Type::Base64: return QStringLiteral("base64");
    case Type::DateTime: return QStringLiteral("dateTime.iso8601");
    case Type::Array: return QStringLiteral("array");
    case Type::Struct: return QStringLiteral("struct");
    }
    return QString();
}

QByteArray XmlRpcValue::toBytes() const
{
    // Base64 gives its raw bytes, String gives its UTF-8 encoding, and every other type gives an
    // empty array.
    if (m_type == Type::Base64)
        return m_bytes;
    if (m_type == Type::String)
        return m_string.toUtf8();
    return QByteArray();
}

const XmlRpcValue &XmlRpcValue::at(qsizetype index) const
{
    // A non-array, or an index outside 0..count-1, gives the shared empty value instead of
    // failing.
    if (m_type != Type::Array || index < 0 || index >= qsizetype(m_items.size()))
        return invalidValue();
    return m_items[size_t(index)];
}

void XmlRpcValue::append(const XmlRpcValue &item)
{
    // The first append turns an Invalid value into an array; for any other non-array type the item
    // is dropped.
    if (m_type == Type::Invalid)
        m_type = Type::Array;
    if (m_type == Type::Array)
        m_items.push_back(item);
}

const XmlRpcValue &XmlRpcValue::member(const QString &name) const
{
    // m_memberIndex maps a name to its position in m_items. Only setMember fills it, so a lookup
    // on a non-struct finds nothing.
    const auto found = m_memberIndex.constFind(name);
    return found == m_memberIndex.cend() ? invalidValue() : m_items[size_t(*found)];
}

void XmlRpcValue::setMember(const QString &name, const XmlRpcValue &value)
{
    if (m_type == Type::Invalid)
        m_type = Type::Struct;
    // Other types ignore the call.
    if (m_type != Type::Struct)
        return;
    const auto found = m_memberIndex.constFind(name);
    // A repeated name replaces the value but keeps its first position: setting a, then b, then a
    // again leaves names [a, b], with a holding the newest value. New names go to the end, so
    // m_names keeps insertion order.
    if (found != m_memberIndex.cend()) {
        m_items[size_t(*found)] = value;
    } else {
        m_memberIndex.insert(name, m_names.size());
        m_names.append(name);
        m_items.push_back(value);
    }
}

bool XmlRpcValue::operator==(const XmlRpcValue &other) const
{
    // Values of different types never compare equal, so Int 1 differs from Boolean true.
    if (m_type != other.m_type)
        return false;
    switch (m_type) {
    case Type::Invalid: return true;
    case Type::Int:
    case Type::Boolean: return m_int == other.m_int;
    case Type::String: return m_string == other.m_string;
    case Type::Double: return m_double == other.m_double;
    case Type::Base64: return m_bytes == other.m_bytes;
    case Type::DateTime: return m_dateTime == other.m_dateTime;
    case Type::Array: return m_items == other.m_items;
    // Structs compare their names in order as well as their values, so the same members set in
    // another order are not equal.
    case Type::Struct: return m_names == other.m_names && m_items == other.m_items;
    }
    return false;
}

// --------------------------------------------------------------- XmlRpcResult

XmlRpcResult XmlRpcResult::success(const XmlRpcValue &value)
{
    XmlRpcResult r;
    r.m_kind = Kind::Value;
    r.m_value = value;
    return r;
}

XmlRpcResult XmlRpcResult::fault(int code, const QString &text)
{
    XmlRpcResult r;
    r.m_kind = Kind::Fault;
    r.m_faultCode = code;
    r.m_text = text;
    return r;
}

XmlRpcResult XmlRpcResult::failure(const QString &text)
{
    XmlRpcResult r;
    r.m_kind = Kind::Failure;
    r.m_text = text;
    return r;
}

QString XmlRpcResult::message() const
{
    // A successful value has no message. A fault reads as "Error: (code) text", and a failure is
    // its text with CRLF pairs joined.
    switch (m_kind) {
    case Kind::Value: return QString();
    case Kind::Fault: return XmlRpc::faultMessage(m_faultCode, m_text);
    case Kind::Failure: return XmlRpc::failureMessage(m_text);
    }
    return QString();
}

// -------------------------------------------------------------------- writing

namespace {

QString formatDouble(double value)
{
    // XML-RPC has no exponent form and no infinities: plain decimals, the
    // shortest that read back to the same number.
    if (!std::isfinite(value))
        value = 0.0;
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// Text content with the characters a reader would otherwise normalise
// (carriage returns) written as character references.
void writeText(QXmlStreamWriter &w, const QString &text)
{
    // Splits the text at each CR, because XML readers turn CR and CRLF into LF. "a\r\nb" is
    // written as a, the reference &#13;, a line feed and b, so the CR survives the round trip.
    // writeCharacters escapes the rest of the text.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\r') {
            w.writeCharacters(text.mid(start, i - start));
            w.writeEntityReference(QStringLiteral("#13"));
            start = i + 1;
        }
    }
    w.writeCharacters(text.mid(start));
}

void writeValue(QXmlStreamWriter &w, const XmlRpcValue &value)
{
    w.writeStartElement(QStringLiteral("value"));
    switch (value.type()) {
    case XmlRpcValue::Type::Invalid:
        // A missing value travels as an empty string (XML-RPC has no nil).
        w.writeTextElement(QStringLiteral("string"), QString());
        break;
    case XmlRpcValue::Type::Int:
        w.writeTextElement(QStringLiteral("int"), QString::number(value.toInt()));
        break;
    case XmlRpcValue::Type::Boolean:
        w.writeTextElement(QStringLiteral("boolean"), value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    case XmlRpcValue::Type::String:
        w.writeStartElement(QStringLiteral("string"));
        writeText(w, value.toString());
        w.writeEndElement();
        break;
    case XmlRpcValue::Type::Double:
        w.writeTextElement(QStringLiteral("double"), formatDouble(value.toDouble()));
        break;
    case XmlRpcValue::Type::Base64:
        // Base64 output is ASCII, so the Latin-1 conversion is exact; it is written on one line.
        w.writeTextElement(QStringLiteral("base64"), QString::fromLatin1(value.toBytes().toBase64()));
        break;
    case XmlRpcValue::Type::DateTime:
        // The stored fields are tagged UTC, so formatting writes them unchanged.
        w.writeTextElement(QStringLiteral("dateTime.iso8601"),
                           value.toDateTime().toString(kDateTimeFormat));
        break;
    case XmlRpcValue::Type::Array:
        w.writeStartElement(QStringLiteral("array"));
        w.writeStartElement(QStringLiteral("data"));
        for (qsizetype i = 0; i < value.count(); ++i)
            writeValue(w, value.at(i));
        w.writeEndElement();
        w.writeEndElement();
        break;
    case XmlRpcValue::Type::Struct:
        w.writeStartElement(QStringLiteral("struct"));
        // Each member name also goes through writeText, so a CR in a name survives too.
        for (const QString &name : value.memberNames()) {
            w.writeStartElement(QStringLiteral("member"));
            w.writeStartElement(QStringLiteral("name"));
            writeText(w, name);
            w.writeEndElement();
            writeValue(w, value.member(name));
            w.writeEndElement();
        }
        w.writeEndElement();
        break;
    }
    w.writeEndElement();
}

template <typename Body>
QByteArray writeDocument(Body body)
{
    // QXmlStreamWriter writing into a QByteArray produces UTF-8 with an XML declaration, and
    // writeEndDocument closes any element the body left open.
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    body(w);
    w.writeEndDocument();
    return out;
}

} // namespace

QByteArray XmlRpc::methodCall(const QString &method, const QList<XmlRpcValue> &params)
{
    return writeDocument([&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("methodCall"));
        w.writeStartElement(QStringLiteral("methodName"));
        writeText(w, method);
        w.writeEndElement();
        w.writeStartElement(QStringLiteral("params"));
        // An empty list still writes the params element.
        for (const XmlRpcValue &param : params) {
            w.writeStartElement(QStringLiteral("param"));
            writeValue(w, param);
            w.writeEndElement();
        }
        w.writeEndElement();
        w.writeEndElement();
    });
}

QByteArray XmlRpc::methodResponse(const XmlRpcValue &value)
{
    return writeDocument([&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("methodResponse"));
        w.writeStartElement(QStringLiteral("params"));
        w.writeStartElement(QStringLiteral("param"));
        writeValue(w, value);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    });
}

QByteArray XmlRpc::faultResponse(int code, const QString &text)
{
    // faultCode comes before faultString; these are the two members, with these types, that
    // parseResponse requires.
    XmlRpcValue fault = XmlRpcValue::emptyStruct();
    fault.setMember(QStringLiteral("faultCode"), XmlRpcValue::fromInt(code));
    fault.setMember(QStringLiteral("faultString"), XmlRpcValue::fromString(text));
    return writeDocument([&](QXmlStreamWriter &w) {
        w.writeStartElement(QStringLiteral("methodResponse"));
        w.writeStartElement(QStringLiteral("fault"));
        writeValue(w, fault);
        w.writeEndElement();
        w.writeEndElement();
    });
}

// -------------------------------------------------------------------- reading

namespace {

// A strict reader of the XML-RPC vocabulary over QXmlStreamReader. Each
// routine returns false on the first problem, which error() then tells.
class Reader {
public:
    explicit Reader(const QByteArray &xml) : m_xml(xml) {}

    const QString &error() const { return m_error; }

    bool fail(const QString &text)
    {
        // Keeps only the first message, so callers further up that fail again do not hide the
        // cause. Returning false lets each check read as return fail(...).
        if (m_error.isEmpty())
            m_error = text;
        return false;
    }

    // Moves to the next start or end tag, passing over whitespace, comments
    // and processing instructions. Anything else fails.
    bool nextTag()
    {
        while (!m_xml.atEnd()) {
            // StartDocument covers the XML declaration. A DTD is refused outright, and an early
            // EndDocument means the root never closed. Any other token kind goes to readerFailure.
            switch (m_xml.readNext()) {
            case QXmlStreamReader::StartElement:
            case QXmlStreamReader::EndElement:
                return true;
            case QXmlStreamReader::StartDocument:
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                if (m_xml.isWhitespace())
                    continue;
                return fail(QStringLiteral("testo inatteso \"%1\"").arg(excerpt(m_xml.text())));
            case QXmlStreamReader::DTD:
                return fail(QStringLiteral("dichiarazioni DTD non ammesse"));
            case QXmlStreamReader::EndDocument:
                return fail(QStringLiteral("documento incompleto"));
            default:
                return readerFailure();
            }
        }
        // Running out of input with no token is reported through the reader's own error state.
        return readerFailure();
    }

    bool expectStart(QStringView name)
    {
        if (!nextTag())
            return false;
        // Also fails when the next tag is an end tag, and the message names what was found
        // instead.
        if (!m_xml.isStartElement() || m_xml.name() != name)
            return unexpected(QStringLiteral("<%1>").arg(name));
        return true;
    }

    bool expectEnd(QStringView name)
    {
        if (!nextTag())
            return false;
        if (!m_xml.isEndElement() || m_xml.name() != name)
            return unexpected(QStringLiteral("</%1>").arg(name));
        return true;
    }

    // After the root element only comments and whitespace may follow.
    bool expectEndOfDocument()
    {
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::EndDocument:
                return true;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::Characters:
                if (m_xml.isWhitespace())
                    continue;
                return fail(QStringLiteral("contenuto dopo la fine del documento"));
            default:
                return readerFailure();
            }
        }
        // Running out of input without an EndDocument token is accepted unless the reader recorded
        // an error.
        return !m_xml.hasError() || readerFailure();
    }

    // Reads a <value> whose start tag is the current token, up to its end tag.
    bool readValue(int depth, XmlRpcValue &out)
    {
        // Callers start at depth 1 and each array item or struct member adds one, so a value
        // nested MaxDepth+1 levels deep fails before it is read.
        if (depth > XmlRpc::MaxDepth)
            return fail(QStringLiteral("valori annidati oltre %1 livelli").arg(XmlRpc::MaxDepth));
        QString text;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            // Text pieces around comments are joined, so <value>a<!--c-->b</value> reads as "ab".
            case QXmlStreamReader::Characters:
                text += m_xml.text();
                continue;
            case QXmlStreamReader::Comment:
            case QXmlStreamReader::ProcessingInstruction:
                continue;
            case QXmlStreamReader::EndElement:
                // A value without a type element is a string.
                out = XmlRpcValue::fromString(text);
                return true;
            case QXmlStreamReader::StartElement:
                // Whitespace before a type element is layout and is dropped; any other text there
                // is refused.
                if (!text.trimmed().isEmpty())
                    return fail(QStringLiteral("testo e tipo mescolati in un valore"));
                return readTyped(depth, out) && expectEnd(u"value");
            default:
                return readerFailure();
            }
        }
        return readerFailure();
    }

    // The text of the current element, which may not hold elements.
    bool elementText(QString &text)
    {
        // Reads up to the element's end tag; a child element sets a reader error, which
        // readerFailure then reports.
        text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return !m_xml.hasError() || readerFailure();
    }

    QXmlStreamReader &xml() { return m_xml; }

private:
    bool readerFailure()
    {
        // A premature end is reported as an incomplete document, and other reader errors with
        // their line, column and the reader's text. When there is no error at all, the content is
        // reported as unexpected.
        if (m_xml.hasError()) {
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return fail(QStringLiteral("documento incompleto"));
            return fail(QStringLiteral("XML non valido (riga %1, colonna %2): %3")
                            .arg(m_xml.lineNumber())
                            .arg(m_xml.columnNumber())
                            .arg(m_xml.errorString()));
        }
        return fail(QStringLiteral("contenuto XML inatteso"));
    }

    bool unexpected(const QString &expected)
    {
        // Only called after nextTag succeeded, so the current token is a start or end tag.
        const QString found = m_xml.isStartElement() ? QStringLiteral("<%1>").arg(m_xml.name())
                                                     : QStringLiteral("</%1>").arg(m_xml.name());
        return fail(QStringLiteral("atteso %1, trovato %2").arg(expected, found));
    }

    static QString excerpt(QStringView text)
    {
        const QString trimmed = text.trimmed().toString();
        // A 50-character text shows as its first 40 characters followed by "...".
        return trimmed.size() > 40 ? trimmed.left(40) + QStringLiteral("...") : trimmed;
    }

    bool badText(QStringView type, const QString &text)
    {
        return fail(QStringLiteral("valore %1 non valido: \"%2\"").arg(type, excerpt(text)));
    }

    bool readTyped(int depth, XmlRpcValue &out)
    {
        // The current token is the start tag of the type element, and each branch consumes
        // everything through its end tag.
        const QString type = m_xml.name().toString();
        QString text;
        if (type == u"int" || type == u"i4") {
            if (!elementText(text))
                return false;
            bool ok = false;
            // Only trimmed decimals are accepted: " 42 " reads as 42, while "4.2", "0x10" or a
            // value beyond 32-bit range fails.
            const int value = text.trimmed().toInt(&ok, 10);
            if (!ok)
                return badText(type, text);
            out = XmlRpcValue::fromInt(value);
            return true;
        }
        if (type == u"boolean") {
            if (!elementText(text))
                return false;
            const QString t = text.trimmed();
            // Only these four spellings are accepted, so "TRUE" or "yes" fails.
            if (t == u"1" || t == u"true")
                out = XmlRpcValue::fromBool(true);
            else if (t == u"0" || t == u"false")
                out = XmlRpcValue::fromBool(false);
            else
                return badText(type, text);
            return true;
        }
        if (type == u"string") {
            if (!elementText(text))
                return false;
            // String content is kept untrimmed.
            out = XmlRpcValue::fromString(text);
            return true;
        }
        if (type == u"double") {
            if (!elementText(text))
                return false;
            bool ok = false;
            // The exponent form is accepted here, with "1e3" reading as 1000, even though the
            // writer never produces it. Text that reads as infinite or NaN fails.
            const double value = text.trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(value))
                return badText(type, text);
            out = XmlRpcValue::fromDouble(value);
            return true;
        }
        if (type == u"base64")
            return readBase64(out);
        if (type == u"dateTime.iso8601") {
            if (!elementText(text))
                return false;
            // Both the compact and the dashed date forms are accepted, though the writer uses only
            // the compact one.
            const QDateTime value = parseDateTime(text.trimmed());
            if (!value.isValid())
                return badText(type, text);
            out = XmlRpcValue::fromDateTime(value);
            return true;
        }
        if (type == u"array")
            return readArray(depth, out);
        if (type == u"struct")
            return readStruct(depth, out);
        // Any other element name, including a misspelt type, fails rather than being read as a
        // string.
        return fail(QStringLiteral("tipo di valore sconosciuto <%1>").arg(type));
    }

    bool readBase64(XmlRpcValue &out)
    {
        QString text;
        if (!elementText(text))
            return false;
        // MIME base64 may be broken into lines.
        QByteArray packed;
        packed.reserve(text.size());
        for (const QChar c : std::as_const(text)) {
            // Whitespace anywhere is dropped before decoding, and an empty element decodes to
            // empty bytes.
            if (c.isSpace())
                continue;
            if (c.unicode() > 127)
                return fail(QStringLiteral("carattere non valido in un valore base64"));
            packed.append(char(c.unicode()));
        }
        const auto decoded =
            QByteArray::fromBase64Encoding(packed, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return fail(QStringLiteral("valore base64 non valido"));
        out = XmlRpcValue::fromBase64(*decoded);
        return true;
    }

    bool readArray(int depth, XmlRpcValue &out)
    {
        if (!expectStart(u"data"))
            return false;
        // Set before the items are read, so <data/> still yields an Array with no items.
        out = XmlRpcValue::fromArray({});
        for (;;) {
            if (!nextTag())
                return false;
            if (m_xml.isEndElement() && m_xml.name() == u"data")
                break;
            if (!m_xml.isStartElement() || m_xml.name() != u"value")
                return unexpected(QStringLiteral("<value>"));
            XmlRpcValue item;
            if (!readValue(depth + 1, item))
                return false;
            out.append(item);
        }
        // After </data>, only </array> may follow.
        return expectEnd(u"array");
    }

    bool readStruct(int depth, XmlRpcValue &out)
    {
        // Set first, so <struct/> yields a Struct with no members.
        out = XmlRpcValue::emptyStruct();
        for (;;) {
            if (!nextTag())
                return false;
            if (m_xml.isEndElement() && m_xml.name() == u"struct")
                return true;
            if (!m_xml.isStartElement() || m_xml.name() != u"member")
                return unexpected(QStringLiteral("<member>"));
            QString name;
            XmlRpcValue value;
            if (!expectStart(u"name") || !elementText(name) || !expectStart(u"value")
                || !readValue(depth + 1, value) || !expectEnd(u"member"))
                return false;
            // Names are trimmed. A repeated name keeps its first position and takes the later
            // value, through setMember.
            out.setMember(name.trimmed(), value);
        }
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

QString tooLarge(qsizetype maxSize)
{
    return QStringLiteral("documento più grande del limite di %1 byte").arg(maxSize);
}

} // namespace

XmlRpcResult XmlRpc::parseResponse(const QByteArray &xml, qsizetype maxSize)
{
    // Trailing periods are stripped from the reason, so a reason such as "x." does not end the
    // message in two periods.
    const auto invalid = [](QString why) {
        while (why.endsWith(u'.'))
            why.chop(1);
        return XmlRpcResult::failure(QStringLiteral("Risposta non valida dal server: %1.").arg(why));
    };
    // Whitespace-only input gets its own message before any parsing, and the size check runs
    // before the reader sees any bytes.
    if (xml.trimmed().isEmpty())
        return invalid(QStringLiteral("risposta vuota"));
    if (xml.size() > maxSize)
        return invalid(tooLarge(maxSize));

    Reader r(xml);
    if (!r.expectStart(u"methodResponse") || !r.nextTag())
        return invalid(r.error());
    QXmlStreamReader &x = r.xml();
    // After <methodResponse> comes exactly one of two forms: <params> holding one <param>, or
    // <fault> holding one value. After the root, nothing but comments and whitespace may follow.
    if (x.isStartElement() && x.name() == u"params") {
        XmlRpcValue value;
        if (!r.expectStart(u"param") || !r.expectStart(u"value") || !r.readValue(1, value)
            || !r.expectEnd(u"param") || !r.expectEnd(u"params") || !r.expectEnd(u"methodResponse")
            || !r.expectEndOfDocument())
            return invalid(r.error());
        return XmlRpcResult::success(value);
    }
    if (x.isStartElement() && x.name() == u"fault") {
        XmlRpcValue fault;
        if (!r.expectStart(u"value") || !r.readValue(1, fault) || !r.expectEnd(u"fault")
            || !r.expectEnd(u"methodResponse") || !r.expectEndOfDocument())
            return invalid(r.error());
        // A fault must be a struct with an int faultCode and a string faultString; any other
        // members are ignored.
        if (fault.type() != XmlRpcValue::Type::Struct)
            return invalid(QStringLiteral("il fault non è una struct"));
        const XmlRpcValue &code = fault.member(QStringLiteral("faultCode"));
        const XmlRpcValue &text = fault.member(QStringLiteral("faultString"));
        if (code.type() != XmlRpcValue::Type::Int)
            return invalid(QStringLiteral("faultCode mancante o non intero"));
        if (text.type() != XmlRpcValue::Type::String)
            return invalid(QStringLiteral("faultString mancante o non testo"));
        return XmlRpcResult::fault(code.toInt(), text.toString());
    }
    // Reached, for example, when </methodResponse> follows the start tag at once.
    return invalid(x.hasError() ? r.error() : QStringLiteral("atteso <params> o <fault>"));
}

XmlRpcCall XmlRpc::parseMethodCall(const QByteArray &xml, qsizetype maxSize)
{
    // Unlike parseResponse, empty input is not singled out; it fails in the reader like any other
    // malformed text.
    XmlRpcCall call;
    if (xml.size() > maxSize) {
        call.error = tooLarge(maxSize);
        return call;
    }
    Reader r(xml);
    QXmlStreamReader &x = r.xml();
    QString name;
    const auto readParams = [&] {
        for (;;) {
            if (!r.nextTag())
                return false;
            if (x.isEndElement() && x.name() == u"params")
                return r.expectEnd(u"methodCall");
            if (!x.isStartElement() || x.name() != u"param")
                return r.fail(QStringLiteral("atteso <param>"));
            XmlRpcValue value;
            if (!r.expectStart(u"value") || !r.readValue(1, value) || !r.expectEnd(u"param"))
                return false;
            call.params.append(value);
        }
    };
    // After the method name, either <params> or an immediate </methodCall> is accepted.
    const bool ok = r.expectStart(u"methodCall") && r.expectStart(u"methodName")
                    && r.elementText(name) && r.nextTag()
                    && (x.isStartElement() && x.name() == u"params"
                            ? readParams()
                            : (x.isEndElement() && x.name() == u"methodCall")
                                  || r.fail(QStringLiteral("atteso <params>")))
                    && r.expectEndOfDocument();
    name = name.trimmed();
    // An empty or whitespace-only method name counts as an error even when the XML is well formed.
    if (ok && name.isEmpty())
        r.fail(QStringLiteral("nome del metodo vuoto"));
    if (!r.error().isEmpty()) {
        call.error = r.error();
        // On any error the params are emptied and method stays empty, so a caller sees either an
        // error or a complete call, never a partial one.
        call.params.clear();
        return call;
    }
    call.method = name;
    return call;
}

QString XmlRpc::faultMessage(int code, const QString &text)
{
    // Code 4 with text "x" gives "Error: (4) x".
    return QStringLiteral("Error: (%1) %2").arg(QString::number(code), text);
}

QString XmlRpc::failureMessage(const QString &text)
{
    QString message = text;
    // Each CRLF pair becomes ": ", so "A\r\nB" reads as "A: B"; a lone LF or CR is kept.
    return message.replace(QStringLiteral("\r\n"), QStringLiteral(": "));
}

} // namespace platform
