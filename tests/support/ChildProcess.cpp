/*
 * Lets the test executable double as a child process: routines are registered by name during
 * static initialisation, and runChildIfAsked, given main's arguments, runs the one named after
 * "--child" with the rest as arguments and returns its exit code.
 */
#include "ChildProcess.h"

#include <QCoreApplication>
#include <QMap>

namespace testsupport {

namespace {
QMap<QString, ChildRoutine> &registry()
{
    // Built on first use, so registrations from any file's static objects find it whatever their
    // order.
    static QMap<QString, ChildRoutine> routines;
    return routines;
}
} // namespace

ChildRegistration::ChildRegistration(const char *name, ChildRoutine routine)
{
    registry().insert(QString::fromLatin1(name), std::move(routine));
}

int runChildIfAsked(int argc, char **argv, bool *wasChild)
{
    *wasChild = false;
    if (argc < 3 || QByteArray(argv[1]) != "--child")
        return 0;
    *wasChild = true;
    const QString name = QString::fromLocal8Bit(argv[2]);
    QStringList args;
    for (int i = 3; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    auto it = registry().find(name);
    // 99 tells an unknown routine name.
    if (it == registry().end())
        return 99;
    return it.value()(args);
}

QString selfPath()
{
    return QCoreApplication::applicationFilePath();
}

} // namespace testsupport
