// Every number and date field of the main window's settings dialogs, walked
// with one table of typed texts, then each dialog left each way with a
// refused text in a field; the dialogs run with exec(), as the program runs them.

#include "MainWindowFixture.h"

#include "tests/support/ModalScripts.h"
#include "tests/support/FieldWalker.h"

#include <QAction>

namespace {

class ShellNumberFields : public MainWindowFixture {};

TEST_F(ShellNumberFields, TheSettingsAndTheWorkingYearReadEveryTypedNumberAlike)
{
    start();
    testsupport::FieldWalker walker;
    walker.readMessagesFrom(answers);
    testsupport::ModalScripts modal;
    for (const char *action : {"ServiziConfigurazioneTarvello", "ServiziGestioneAnnoContabile"}) {
        modal.scripts.push_back([&](QDialog &d) {
            walker.walk(d);
            d.reject();
        });
        window->Action(QString::fromLatin1(action))->trigger();
        QApplication::processEvents();
        for (const auto exit : testsupport::FieldWalker::exits) {
            modal.scripts.push_back([&walker, exit](QDialog &d) { walker.leave(d, exit); });
            window->Action(QString::fromLatin1(action))->trigger();
            QApplication::processEvents();
        }
    }
    const QStringList config(4, QStringLiteral("frmConfigTarvello")), year(4, QStringLiteral("FGestAnno"));
    EXPECT_EQ(modal.seen, config + year);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    for (const char *name : {"RxSECommentoLungo", "EAnno"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name << "\n"
                                                                       << walker.walked.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
