/*
 * Turns a Qt string into RTF body text one UTF-16 unit at a time, appending escapes, control words
 * or plain ASCII bytes to one output buffer.
 */
#include "reports/RtfText.h"

#include "platform/Windows1252.h"

namespace reports {

QByteArray RtfEscape(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out.append('\\').append(char(u));
        } else if (u == u'\n') {
            out.append("\\line ");
        } else if (u == u'\r') {
            // A CR directly followed by LF is skipped, so the pair yields a single \line, written
            // when the LF is reached.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                continue;
            out.append("\\line ");
        } else if (u == u'\t') {
            out.append("\\tab ");
        } else if (u < 0x20 || u == 0x7F) {
            continue;
        } else if (u < 0x80) {
            out.append(char(u));
        } else {
            // \u takes a signed 16-bit number; surrogate pairs go as two.
            out.append("\\u").append(QByteArray::number(qint16(u)));
            // Surrogate halves have no one-byte form and always get "?"; otherwise only a mapped
            // byte from 0x80 up is written as \'hh, and anything lower also gets "?".
            const int b = c.isSurrogate() ? -1 : platform::Windows1252::byteOf(c);
            if (b >= 0x80)
                out.append("\\'").append(QByteArray::number(b, 16).rightJustified(2, '0'));
            else
                out.append('?');
        }
    }
    return out;
}

} // namespace reports
