#pragma once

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

} // namespace testsupport

#define TARVELLO_CHILD(name)                                                                 \
    static int child_##name(const QStringList &args);                                      \
    static ::testsupport::ChildRegistration childRegistration_##name(#name, child_##name); \
    static int child_##name(const QStringList &args)
