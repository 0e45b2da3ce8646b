#include "ChildProcess.h"
#include "ProcessStateCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#ifdef TARVELLO_TEST_GUI
#include "ui/TextInput.h"
#include "ui/TypedInput.h"

#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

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
    const int result = RUN_ALL_TESTS();
    return result != 0 ? result : testsupport::ProcessStateChanged() ? 1 : 0;
}
