#pragma once

#include <QByteArray>
#include <QString>

namespace archive {

// Windows-1252, the code page of names and comments inside archives.
class AnsiCodec {
public:
    static QString decode(const QByteArray &bytes);
    // Null (with *ok false) when the text holds a character the code page lacks.
    static QByteArray encode(const QString &text, bool *ok = nullptr);
};

} // namespace archive
