/*
 * Catches exceptions that escape Qt's event dispatch and tells them through the message routine
 * set with setMessages, so the program goes on after a failed handler. Each told text is also kept
 * in a list that takeEscapedErrors empties. tell falls back to the log category when no routine is
 * set, when a message is already being shown, or when showing it throws. The destructor clears the
 * routine pointer so nothing is told through it after the application object ends.
 */
#include "ui/Application.h"

#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "platform/UserInteraction.h"

#include <QLoggingCategory>

#include <exception>
#include <utility>

namespace ui {

namespace {

Q_LOGGING_CATEGORY(lcEscaped, "tarvello.ui.escaped")

platform::IUserInteraction *g_messages = nullptr;
QStringList g_escaped;
// An error told while the program's message routine runs is not told again
// from inside it; it is logged.
bool g_telling = false;

void tell(const QString &text)
{
    // Blank or whitespace-only text, as from an exception whose what() is empty or from an unknown
    // throw, becomes a fixed fallback text.
    const QString shown = text.trimmed().isEmpty() ? QStringLiteral("Errore imprevisto.") : text;
    // Recorded before showing, so takeEscapedErrors sees the text even when it was only logged.
    g_escaped << shown;
    if (!g_messages || g_telling) {
        qCWarning(lcEscaped).noquote() << shown;
        return;
    }
    // The flag is cleared again whether showWarning returns or throws, since the catch swallows
    // everything.
    g_telling = true;
    try {
        g_messages->showWarning(shown);
    } catch (...) {
        qCWarning(lcEscaped).noquote() << shown;
    }
    g_telling = false;
}

} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

Application::~Application()
{
    g_messages = nullptr;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const engine::AbortException &) {
    } catch (const engine::EngineError &e) {
        tell(e.message());
    } catch (const std::exception &e) {
        tell(QString::fromUtf8(e.what()));
    } catch (...) {
        tell(QString());
    }
    // Reached only after a caught exception: the event counts as not handled, and an
    // AbortException ends here unreported.
    return false;
}

void Application::setMessages(platform::IUserInteraction *messages)
{
    g_messages = messages;
}

platform::IUserInteraction *Application::messages()
{
    return g_messages;
}

QStringList Application::takeEscapedErrors()
{
    return std::exchange(g_escaped, {});
}

} // namespace ui
