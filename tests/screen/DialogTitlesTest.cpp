// The dialogs of the program on a 1280 x 800 screen, opened by its commands
// and its message routines: each is at least as wide as its title needs, so
// the window manager shows the whole title ("Numero Fattura", "Gestione anno
// contabile", "Creazione parametri di un nuovo listino:").

#include "tests/shell/MainWindowFixture.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/Settle.h"

#include "shell/MessageDialog.h"
#include "ui/ScreenFit.h"

#include <QAction>
#include <QFontMetrics>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The title in the application's font made bold, as title bars show it,
// with room for the window's icon and its three buttons.
int titleNeed(const QWidget &w)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(w.windowTitle()) + 90;
}

class DialogTitlesTest : public MainWindowFixture {
protected:
    struct Seen {
        QString title;
        int width = 0;
        int need = 0;
    };
    // Looks at the dialog once the screen fit has had its turn (a dialog left
    // too narrow is looked at when the wait gives up), then closes it.
    std::function<void(QDialog &)> look()
    {
        return [this](QDialog &d) {
            (void)QTest::qWaitForWindowExposed(&d);
            (void)QTest::qWaitFor([&] {
                testsupport::settle();
                return d.frameGeometry().width() >= titleNeed(d);
            });
            seen.push_back({d.windowTitle(), d.frameGeometry().width(), titleNeed(d)});
            d.reject();
        };
    }
    std::vector<Seen> seen;
};

TEST_F(DialogTitlesTest, EveryDialogIsAsWideAsItsTitle)
{
    ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1280, 800))
        << "run through ctest, which gives the offscreen platform the screen of screen-1280x800.json";
    std::unique_ptr<ui::ScreenFit> fit(ui::ScreenFit::install(*qApp));
    plainDialogs = true;
    shell::TFTarvello &w = makeWindow();
    {
        testsupport::ModalScripts startup;
        start();
    }
    ASSERT_TRUE(w.StartupDone());

    testsupport::ModalScripts modal;
    // The main window's commands that open a dialog of their own.
    for (const char *command : {"ServiziGestioneAnnoContabile", "ServiziImpostazioneEuro",
                                "ServiziConfigurazioneTarvello"}) {
        modal.scripts.push_back(look());
        QAction *action = w.Action(QString::fromLatin1(command));
        ASSERT_TRUE(action) << command;
        action->trigger();
        QApplication::processEvents();
    }
    // The prompts of the message routines: a document's number, as the
    // documents' commands ask it, and a new price list's parameters, as the
    // price-list import asks them.
    modal.scripts.push_back(look());
    QString number = QStringLiteral("1");
    w.AskInput(QStringLiteral("Numero Fattura"), QStringLiteral("Numero"), number);
    modal.scripts.push_back(look());
    shell::PlainDialogs().askInput(QStringLiteral("Creazione parametri di un nuovo listino:"),
                                   QStringLiteral("Nome listino"), QString());
    modal.scripts.push_back(look());
    w.AskQuestion(QStringLiteral("Procedo?"), shell::mtConfirmation, shell::mbYesNo);

    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_TRUE(modal.scripts.empty()) << modal.seen.join(", ").toStdString();
    ASSERT_EQ(seen.size(), 6u) << modal.seen.join(", ").toStdString();
    for (const Seen &s : seen)
        EXPECT_GE(s.width, s.need) << s.title.toStdString();
    const QStringList expected = {QStringLiteral("Gestione anno contabile"), QStringLiteral("Numero Fattura"),
                                  QStringLiteral("Creazione parametri di un nuovo listino:")};
    QStringList titles;
    for (const Seen &s : seen)
        titles << s.title;
    for (const QString &t : expected)
        EXPECT_TRUE(titles.contains(t)) << titles.join(" | ").toStdString();
}

} // namespace
