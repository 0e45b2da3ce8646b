#pragma once

#include <QByteArray>
#include <QRandomGenerator>

namespace testsupport {

// Bytes that do not compress, the same for the same seed.
inline QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng.generate());
    return out;
}

} // namespace testsupport
