/*
 * Start-up refusal messages, written to the terminal and, when a screen is present, in a message
 * box. Two fixed help texts explain how each program is started.
 */
#include "shell/StartupRefusal.h"

#include "shell/MessageDialog.h"

#include <QGuiApplication>
#include <QTextStream>

namespace shell {

void ShowStartupRefusal(const QString &text)
{
    // The text always goes to stderr, before any check, so it is printed even where no window can
    // appear.
    QTextStream(stderr) << text << Qt::endl;
    const QString platform = QGuiApplication::platformName();
    // On these platforms there is no screen to show a dialog on, so stopping at the terminal keeps
    // the program from waiting on a box nobody can close.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    PlainDialogs().showMessage(text);
}

QString TarvelloStartHelp()
{
    return QStringLiteral("Impossibile avviare il programma.\n"
                          "Tarvello si avvia con la cartella della postazione di lavoro, "
                          "dove tiene le sue impostazioni:\n"
                          "    Tarvello <cartella della postazione>\n"
                          "ad esempio: Tarvello ~/Tarvello/Postazione");
}

QString SempruloStartHelp()
{
    return QStringLiteral("Impossibile avviare il programma.\n"
                          "Semprulo, la contabilità, si avvia da Tarvello: menu Servizi, "
                          "\"Moduli esterni\", \"Gestione contabilità\".\n"
                          "A mano si avvia con la cartella della postazione di Tarvello "
                          "come ultimo argomento:\n"
                          "    Semprulo <cartella della postazione>\n"
                          "ad esempio: Semprulo ~/Tarvello/Postazione");
}

} // namespace shell
