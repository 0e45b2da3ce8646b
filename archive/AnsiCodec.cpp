/*
 * Converts between archive bytes and text through Windows-1252. A text that cannot be encoded
 * exactly gives an empty array, with *ok set false when ok is given.
 */
#include "archive/AnsiCodec.h"

#include "platform/Windows1252.h"

namespace archive {

QString AnsiCodec::decode(const QByteArray &bytes)
{
    return platform::Windows1252::decode(bytes);
}

QByteArray AnsiCodec::encode(const QString &text, bool *ok)
{
    std::optional<QByteArray> bytes = platform::Windows1252::encodeExact(text);
    if (ok)
        *ok = bytes.has_value();
    return bytes.value_or(QByteArray());
}

} // namespace archive
