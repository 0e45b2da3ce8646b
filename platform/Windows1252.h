#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Windows-1252, the code page of the files the suite exchanges with other
// programs (archive names, block files, old settings files, the data server's
// text). Header-only, so that libraries that link nothing but QtCore can use it.
namespace platform::Windows1252 {

// The characters of bytes 0x80 to 0x9F. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, as Windows does, so any
// byte sequence reads and writes back unchanged.
inline constexpr char16_t High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline QString decode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = (b >= 0x80 && b < 0xA0) ? QChar(High[b - 0x80]) : QChar(char16_t(b));
    }
    return out;
}

// The byte of a character; -1 when the code page lacks it.
inline int byteOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (int i = 0; i < 32; ++i)
        if (High[i] == u)
            return 0x80 + i;
    return -1;
}

inline bool fits(const QString &text)
{
    for (const QChar c : text)
        if (byteOf(c) < 0)
            return false;
    return true;
}

// Characters the code page lacks become the replacement byte.
inline QByteArray encode(const QString &text, char replacement = '?')
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int b = byteOf(c);
        out.append(b < 0 ? replacement : char(b));
    }
    return out;
}

// No value when the text holds a character the code page lacks.
inline std::optional<QByteArray> encodeExact(const QString &text)
{
    if (!fits(text))
        return std::nullopt;
    return encode(text);
}

} // namespace platform::Windows1252
