#pragma once

// The seeds of a seeded run: the one an environment variable names, else the
// run's own.

#include <QList>
#include <QtGlobal>

namespace acctfixture {

inline QList<quint32> seedsOr(const char *variable, const QList<quint32> &byDefault)
{
    bool ok = false;
    const quint32 one = qEnvironmentVariable(variable).toUInt(&ok);
    if (ok)
        return {one};
    return byDefault;
}

} // namespace acctfixture
