#pragma once

#include <QByteArray>
#include <QString>

namespace reports {

// Text as RTF body text: the three characters that RTF gives meaning to
// ("\", "{", "}") are escaped, line breaks become \line and tabs \tab, other
// control characters are dropped, and every character beyond ASCII is written
// as \uN with its Windows-1252 byte (or "?") as the fallback for readers that
// ignore \u. The result is plain ASCII, so no text can close a group, start a
// control word or change the destination it is written into.
QByteArray RtfEscape(const QString &text);

} // namespace reports
