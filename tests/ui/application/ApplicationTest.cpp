// The programs' application object: an error that escapes a handler (a
// button's click, a timer, a click inside a modal window's own loop, as the
// tool windows run) is told through the program's message routine and the
// program goes on; a silent abort is not told. Its own executable: the other
// tests run under a plain application object.

#include "ui/Application.h"

#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "platform/ScriptedUserInteraction.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Shown = platform::ScriptedUserInteraction::Shown;

TEST(Application, AnErrorThatEscapesAHandlerIsToldAndTheProgramGoesOn)
{
    platform::ScriptedUserInteraction messages;
    ui::Application::setMessages(&messages);
    QPushButton button(QStringLiteral("Vai"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        ++clicks;
        if (clicks == 1)
            throw engine::EngineError(QStringLiteral("Impossibile modificare le righe del documento."));
        if (clicks == 2)
            throw engine::AbortException();
    });
    button.show();
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 3);

    // A click in a modal window's own loop; the window then closes as usual.
    QDialog dialog;
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, [] { throw std::runtime_error("Errore nella finestra"); });
    QTimer::singleShot(0, &dialog, [&] {
        QTest::mouseClick(ok, Qt::LeftButton);
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), int(QDialog::Rejected));

    const QStringList told{QStringLiteral("Impossibile modificare le righe del documento."),
                           QStringLiteral("Errore nella finestra")};
    EXPECT_EQ(messages.texts(Shown::Warning), told);
    EXPECT_EQ(ui::Application::takeEscapedErrors(), told);
    ui::Application::setMessages(nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
