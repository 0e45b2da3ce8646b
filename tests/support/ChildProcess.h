#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace testsupport {

// A routine that a test runs in a second process: the test executable is
// started again with "--child <name> <args...>" and runs the routine instead
// of the tests. Its return value is the exit code.
using ChildRoutine = std::function<int(const QStringList &args)>;

struct ChildRegistration {
    ChildRegistration(const char *name, ChildRoutine routine);
};

int runChildIfAsked(int argc, char **argv, bool *wasChild);

// The path of the running test executable, to start as a child.
QString selfPath();

// This process's environment under the C locale, for a child that must not
// take its language from the system.
inline QProcessEnvironment cLocaleEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    return env;
}

} // namespace testsupport

#define TARVELLO_CHILD(name)                                                                 \
    static int child_##name(const QStringList &args);                                      \
    static ::testsupport::ChildRegistration childRegistration_##name(#name, child_##name); \
    static int child_##name(const QStringList &args)
