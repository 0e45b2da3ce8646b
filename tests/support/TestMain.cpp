#include "ChildProcess.h"
#include "ProcessStateCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <atomic>

#ifdef TARVELLO_TEST_GUI
#include "ui/TextInput.h"
#include "ui/TypedInput.h"

#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

namespace {

// Qt's warnings that can only come from a fault in the code (a message with
// fewer places than its figures, a signal or method that does not exist): the
// test that meets one fails, whichever path led there.
QtMessageHandler previousHandler = nullptr;
std::atomic<bool> testsRunning{false};

void failOnCodeFaults(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const char *const faults[] = {"QString::arg: Argument missing", "QObject::connect: ",
                                         "QMetaObject::invokeMethod: No such method"};
    if (type == QtWarningMsg && testsRunning) {
        for (const char *fault : faults) {
            if (message.startsWith(QLatin1String(fault))) {
                ADD_FAILURE() << "Qt warning of a fault in the code: " << message.toStdString();
                break;
            }
        }
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    // The tests never read or write the user's own settings and data: each
    // test process (and the child processes it starts) gets a home of its own.
    static QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("TARVELLO_TEST_HOME")) {
        qputenv("TARVELLO_TEST_HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toLocal8Bit());
        QDir().mkpath(home.path() + QStringLiteral("/config"));
        QDir().mkpath(home.path() + QStringLiteral("/data"));
    }
#ifdef TARVELLO_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    App app(argc, argv);
#ifdef TARVELLO_TEST_GUI
    // The windows take keys as they do in the programs.
    ui::installAltKeyRule();
    ui::installGreyBoxRule();
#endif
    bool wasChild = false;
    const int childResult = testsupport::runChildIfAsked(argc, argv, &wasChild);
    if (wasChild)
        return childResult;
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::WatchProcessState(::testing::UnitTest::GetInstance()->listeners());
    previousHandler = qInstallMessageHandler(failOnCodeFaults);
    testsRunning = true;
    const int result = RUN_ALL_TESTS();
    testsRunning = false;
    return result != 0 ? result : testsupport::ProcessStateChanged() ? 1 : 0;
}
