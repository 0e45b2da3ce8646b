#include "ChildProcess.h"

#include <gtest/gtest.h>

#ifdef TARVELLO_TEST_GUI
#include <QApplication>
using App = QApplication;
#else
#include <QCoreApplication>
using App = QCoreApplication;
#endif

int main(int argc, char **argv)
{
#ifdef TARVELLO_TEST_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    App app(argc, argv);
    bool wasChild = false;
    const int childResult = testsupport::runChildIfAsked(argc, argv, &wasChild);
    if (wasChild)
        return childResult;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
