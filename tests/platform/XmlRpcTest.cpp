/*
 * Tests the XmlRpc encoder and parser without any network. Values and calls are written with
 * methodResponse, methodCall and faultResponse, then read back with parseResponse and
 * parseMethodCall. sampleValue builds a struct that touches each value type and awkward text;
 * response wraps hand-written value XML in a full methodResponse, and nested builds arrays of a
 * chosen depth to probe MaxDepth. The remaining tests cover the lenient forms the parser accepts,
 * the fault and failure texts, the documents it must refuse, the size limit, and what typed
 * accessors return for the wrong type.
 */
#include "platform/XmlRpc.h"

#include <gtest/gtest.h>

using platform::XmlRpc;
using platform::XmlRpcResult;
using platform::XmlRpcValue;

namespace {

XmlRpcValue sampleValue()
{
    XmlRpcValue inner = XmlRpcValue::emptyStruct();
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit in int, so
    // -2147483648 would not be an int expression; this value and 2147483647 are the two ends of
    // the 32-bit range.
    inner.setMember(QStringLiteral("Posizione1"), XmlRpcValue::fromInt(-2147483647 - 1));
    inner.setMember(QStringLiteral("Posizione2"), XmlRpcValue::fromInt(2147483647));
    // Six bytes, including a NUL, 0xff, a quote, a percent sign and a comma; the explicit length
    // keeps the leading NUL.
    inner.setMember(QStringLiteral("Bilancio"), XmlRpcValue::fromBase64(QByteArray("\0\x01\xff\"%,", 6)));

    XmlRpcValue value = XmlRpcValue::emptyStruct();
    // XML special characters, non-ASCII letters, CR LF, a tab and a trailing space must all
    // survive escaping.
    value.setMember(QStringLiteral("testo"), XmlRpcValue::fromString(QStringLiteral("<a & \"b\"> 'c' è € \r\n\tfine ")));
    value.setMember(QStringLiteral("vuoto"), XmlRpcValue::fromString(QString()));
    value.setMember(QStringLiteral("vero"), XmlRpcValue::fromBool(true));
    value.setMember(QStringLiteral("falso"), XmlRpcValue::fromBool(false));
    value.setMember(QStringLiteral("numero"), XmlRpcValue::fromDouble(1936.27));
    value.setMember(QStringLiteral("piccolo"), XmlRpcValue::fromDouble(-1e-9));
    value.setMember(QStringLiteral("grande"), XmlRpcValue::fromDouble(1e300));
    // Given in UTC, the zone the parser assigns to a date-time that has none.
    value.setMember(QStringLiteral("quando"),
                    XmlRpcValue::fromDateTime(QDateTime(QDate(2002, 1, 1), QTime(23, 59, 7), Qt::UTC)));
    // The array mixes an int, an empty array, the inner struct and empty base64, so empty
    // containers and empty values are nested too.
    value.setMember(QStringLiteral("lista"),
                    XmlRpcValue::fromArray({XmlRpcValue::fromInt(1), XmlRpcValue::fromArray({}), inner,
                                            XmlRpcValue::fromBase64(QByteArray())}));
    return value;
}

QByteArray response(const QByteArray &valueXml)
{
    return "<?xml version=\"1.0\"?><methodResponse><params><param><value>" + valueXml
           + "</value></param></params></methodResponse>";
}

QByteArray nested(int depth)
{
    const QByteArray open = "<array><data><value>";
    const QByteArray close = "</value></data></array>";
    // depth counts the int as level 1 and adds depth - 1 array wrappers: nested(3) wraps
    // <int>1</int> in two array/data/value layers.
    return response(open.repeated(depth - 1) + "<int>1</int>" + close.repeated(depth - 1));
}

} // namespace

TEST(XmlRpcTest, ValuesRoundTripThroughResponseAndCall)
{
    const XmlRpcValue value = sampleValue();
    const XmlRpcResult result = XmlRpc::parseResponse(XmlRpc::methodResponse(value));
    ASSERT_TRUE(result.isValue()) << result.message().toStdString();
    // Equality covers the whole tree; the two checks after it pin down the text and the
    // NUL-bearing bytes explicitly.
    EXPECT_EQ(result.value(), value);
    EXPECT_EQ(result.value().member(QStringLiteral("testo")).toString(),
              QStringLiteral("<a & \"b\"> 'c' è € \r\n\tfine "));
    EXPECT_EQ(result.value().member(QStringLiteral("lista")).at(2).member(QStringLiteral("Bilancio")).toBytes(),
              QByteArray("\0\x01\xff\"%,", 6));
    // A value result carries no message.
    EXPECT_TRUE(result.message().isEmpty());

    // The same value must also survive as a call parameter, after a base64 SQL text and a bool.
    const QList<XmlRpcValue> params = {XmlRpcValue::fromBase64("SELECT * FROM doct00"),
                                       XmlRpcValue::fromBool(true), value};
    const auto call = XmlRpc::parseMethodCall(XmlRpc::methodCall(QStringLiteral("MetaSqlThread"), params));
    ASSERT_TRUE(call.isValid()) << call.error.toStdString();
    EXPECT_EQ(call.method, QStringLiteral("MetaSqlThread"));
    EXPECT_EQ(call.params, params);

    // A call with no parameters must parse to an empty list, not fail.
    const auto noParams = XmlRpc::parseMethodCall(XmlRpc::methodCall(QStringLiteral("Alias"), {}));
    ASSERT_TRUE(noParams.isValid()) << noParams.error.toStdString();
    EXPECT_EQ(noParams.method, QStringLiteral("Alias"));
    EXPECT_TRUE(noParams.params.isEmpty());
}

TEST(XmlRpcTest, CallIsWrittenAsTheServerExpects)
{
    const QByteArray xml = XmlRpc::methodCall(
        QStringLiteral("MetaSqlThread"),
        {XmlRpcValue::fromBase64("SELECT 1"), XmlRpcValue::fromBool(false)});
    // The header declares UTF-8 and the body has no whitespace between elements; the SQL travels
    // as base64 and false as boolean 0.
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(xml.contains("<methodCall><methodName>MetaSqlThread</methodName><params>"
                             "<param><value><base64>U0VMRUNUIDE=</base64></value></param>"
                             "<param><value><boolean>0</boolean></value></param>"
                             "</params></methodCall>"));
}

TEST(XmlRpcTest, ReadsTheFormsOtherServersWrite)
{
    struct Case {
        const char *xml;
        XmlRpcValue expected;
    };
    // A value with no type element is a string, even when empty. Whitespace around an i4 is
    // ignored, base64 may be split across lines, and a date-time without a zone reads as UTC.
    // CDATA and character references are decoded (&#13; gives CR), comments are skipped, and a
    // member name is trimmed.
    const Case cases[] = {
        {"plain text", XmlRpcValue::fromString(QStringLiteral("plain text"))},
        {"", XmlRpcValue::fromString(QString())},
        {"<string/>", XmlRpcValue::fromString(QString())},
        {" <i4> -7 </i4> ", XmlRpcValue::fromInt(-7)},
        {"<boolean>1</boolean>", XmlRpcValue::fromBool(true)},
        {"<double>-0.5</double>", XmlRpcValue::fromDouble(-0.5)},
        {"<base64>\n  QUJD\r\n  REVG\n</base64>", XmlRpcValue::fromBase64("ABCDEF")},
        {"<dateTime.iso8601>19980717T14:08:55</dateTime.iso8601>",
         XmlRpcValue::fromDateTime(QDateTime(QDate(1998, 7, 17), QTime(14, 8, 55), Qt::UTC))},
        {"<string><![CDATA[<x>]]> &amp; &#13;</string>", XmlRpcValue::fromString(QStringLiteral("<x> & \r"))},
        {"<!-- c --><struct><member><name> a </name><value>1</value></member></struct>",
         [] {
             XmlRpcValue s = XmlRpcValue::emptyStruct();
             s.setMember(QStringLiteral("a"), XmlRpcValue::fromString(QStringLiteral("1")));
             return s;
         }()},
    };
    for (const Case &c : cases) {
        const XmlRpcResult result = XmlRpc::parseResponse(response(c.xml));
        ASSERT_TRUE(result.isValue()) << c.xml << ": " << result.message().toStdString();
        EXPECT_EQ(result.value(), c.expected) << c.xml;
    }
}

TEST(XmlRpcTest, FaultGivesCodeTextAndMessage)
{
    const XmlRpcResult result = XmlRpc::parseResponse(XmlRpc::faultResponse(3, QStringLiteral("x")));
    ASSERT_TRUE(result.isFault());
    EXPECT_EQ(result.faultCode(), 3);
    EXPECT_EQ(result.faultString(), QStringLiteral("x"));
    // The message has the form "Error: (code) text".
    EXPECT_EQ(result.message(), QStringLiteral("Error: (3) x"));
    // The text is not a format string.
    EXPECT_EQ(XmlRpc::faultMessage(-1, QStringLiteral("%1 %2 %d")), QStringLiteral("Error: (-1) %1 %2 %d"));
}

TEST(XmlRpcTest, FailureMessageJoinsLinesWithColon)
{
    const XmlRpcResult result = XmlRpc::parseResponse("");
    ASSERT_TRUE(result.isFailure());
    EXPECT_FALSE(result.message().isEmpty());
    // failure replaces each CR LF with ": ", the trailing one included, so the sample becomes
    // "Socket Error: Connection refused.: ".
    EXPECT_EQ(XmlRpcResult::failure(QStringLiteral("Socket Error\r\nConnection refused.\r\n")).message(),
              QStringLiteral("Socket Error: Connection refused.: "));
    // A lone LF or CR is left as it is.
    EXPECT_EQ(XmlRpc::failureMessage(QStringLiteral("a\nb\rc")), QStringLiteral("a\nb\rc"));
}

TEST(XmlRpcTest, MalformedResponsesAreFailures)
{
    // Declares entities whose expansion multiplies; the document must be refused, not expanded.
    const QByteArray billionLaughs =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<methodResponse><params><param><value>&b;</value></param></params></methodResponse>";
    // Besides text that is not XML, covers ints out of range, unknown types (i8, nil), a boolean
    // other than 0 or 1, nan and an overflowing double, and bad base64. It also covers mixed
    // content, wrong array or struct layout, depth past MaxDepth, extra or missing params, content
    // after the root, a call where a response is expected, and faults that are not a struct with
    // an int faultCode and a string faultString.
    const QByteArray cases[] = {
        "",
        "   \r\n",
        "hello",
        "<html><body>502 Bad Gateway</body></html>",
        response("<int>12</int>").left(60),
        response("<int>abc</int>"),
        response("<int>2147483648</int>"),
        response("<i8>1</i8>"),
        response("<nil/>"),
        response("<boolean>2</boolean>"),
        response("<double>nan</double>"),
        response("<double>1e999</double>"),
        response("<base64>@@@@</base64>"),
        response("<base64>QUJD\xc3\xa8</base64>"),
        response("<dateTime.iso8601>ieri</dateTime.iso8601>"),
        response("text<int>1</int>"),
        response("<int>1</int><int>2</int>"),
        response("<int><b>1</b></int>"),
        response("<array><value>1</value></array>"),
        response("<array><data><int>1</int></data></array>"),
        response("<struct><member><value>1</value></member></struct>"),
        response("<struct><member><name>a</name></member></struct>"),
        response("<struct><value>1</value></struct>"),
        nested(XmlRpc::MaxDepth + 1),
        nested(100000),
        billionLaughs,
        "<methodResponse><params></params></methodResponse>",
        "<methodResponse><params><param><value>1</value></param><param><value>2</value></param>"
        "</params></methodResponse>",
        "<methodResponse></methodResponse>",
        "<methodResponse><params><param><value>1</value></param></params></methodResponse><x/>",
        "<methodResponse><params><param><value>1</value></param></params></methodResponse>junk",
        "<methodCall><methodName>x</methodName></methodCall>",
        "<methodResponse><fault><value><int>3</int></value></fault></methodResponse>",
        "<methodResponse><fault><value><struct><member><name>faultString</name><value>x</value>"
        "</member></struct></value></fault></methodResponse>",
        "<methodResponse><fault><value><struct><member><name>faultCode</name><value>3</value>"
        "</member><member><name>faultString</name><value>x</value></member></struct></value></fault>"
        "</methodResponse>",
        "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>3</int>"
        "</value></member><member><name>faultString</name><value><int>4</int></value></member>"
        "</struct></value></fault></methodResponse>",
    };
    for (const QByteArray &xml : cases) {
        const XmlRpcResult result = XmlRpc::parseResponse(xml);
        EXPECT_TRUE(result.isFailure()) << xml.left(200).constData();
        EXPECT_TRUE(result.failureText().startsWith(QStringLiteral("Risposta non valida dal server: ")))
            << result.failureText().toStdString();
    }
    // Exactly MaxDepth levels is still accepted, so the limit is inclusive.
    EXPECT_TRUE(XmlRpc::parseResponse(nested(XmlRpc::MaxDepth)).isValue());
}

TEST(XmlRpcTest, DocumentsOverTheSizeLimitAreRefused)
{
    const QByteArray big = XmlRpc::methodResponse(XmlRpcValue::fromBase64(QByteArray(3000, 'x')));
    // A limit equal to the document size is allowed; one byte less refuses the document.
    EXPECT_TRUE(XmlRpc::parseResponse(big, big.size()).isValue());
    const XmlRpcResult refused = XmlRpc::parseResponse(big, big.size() - 1);
    ASSERT_TRUE(refused.isFailure());
    EXPECT_TRUE(refused.failureText().contains(QStringLiteral("limite")));
    // parseMethodCall applies the same kind of size limit.
    EXPECT_FALSE(XmlRpc::parseMethodCall(big, 100).isValid());
}

TEST(XmlRpcTest, MalformedCallsAreRefused)
{
    // Covers a missing name, an empty name, a value outside param, a bad int and an unknown
    // element.
    const QByteArray cases[] = {
        "",
        "<methodCall/>",
        "<methodCall><methodName></methodName></methodCall>",
        "<methodCall><methodName>a</methodName><params><value>1</value></params></methodCall>",
        "<methodCall><methodName>a</methodName><params><param><value><int>x</int></value></param>"
        "</params></methodCall>",
        "<methodCall><methodName>a</methodName><x/></methodCall>",
    };
    for (const QByteArray &xml : cases) {
        const auto call = XmlRpc::parseMethodCall(xml);
        EXPECT_FALSE(call.isValid()) << xml.constData();
        // A refused call carries no partial method name or parameters.
        EXPECT_TRUE(call.method.isEmpty());
        EXPECT_TRUE(call.params.isEmpty());
    }
}

TEST(XmlRpcTest, TypedAccessOfTheWrongTypeGivesEmptyValues)
{
    const XmlRpcValue text = XmlRpcValue::fromString(QStringLiteral("12"));
    // No conversion between types: the string "12" gives 0 as int and false as bool.
    EXPECT_EQ(text.toInt(), 0);
    EXPECT_FALSE(text.toBool());
    // toBytes gives a string's text as bytes, but an empty array for an int.
    EXPECT_EQ(text.toBytes(), QByteArray("12"));
    EXPECT_FALSE(text.member(QStringLiteral("a")).isValid());
    // member on a non-struct, at on a non-array and a negative index all give an invalid value
    // rather than failing.
    EXPECT_FALSE(text.at(0).isValid());
    EXPECT_FALSE(XmlRpcValue::fromArray({}).at(-1).isValid());
    EXPECT_TRUE(XmlRpcValue::fromInt(5).toBytes().isEmpty());
}
