// Every number and date field of the main window's settings dialogs, walked
// with one table of typed texts, then each dialog left each way with a
// refused text in a field; the dialogs run with exec(), as the program runs them.

#include "NumberFieldsWindows.h"

namespace {

TEST_F(ShellNumberFields, TheSettingsAndTheWorkingYearReadEveryTypedNumberAlike)
{
    start();
    testsupport::ModalScripts modal;
    walkTheSettings(modal);
    for (const char *action : settingsCommands) {
        for (const auto exit : testsupport::FieldWalker::exits) {
            modal.scripts.push_back([this, exit](QDialog &d) { walker.leave(d, exit); });
            window->Action(QString::fromLatin1(action))->trigger();
            QApplication::processEvents();
        }
    }
    const QStringList config(3, QStringLiteral("frmConfigTarvello")), year(3, QStringLiteral("FGestAnno"));
    EXPECT_EQ(modal.seen, QStringList({"frmConfigTarvello", "FGestAnno"}) + config + year);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    for (const char *name : {"RxSECommentoLungo", "EAnno"})
        EXPECT_TRUE(walker.walkedNames().contains(QLatin1String(name))) << name << "\n"
                                                                       << walker.walked.join(u'\n').toStdString();
    testsupport::expectEveryFieldReadsAlike(walker);
}

} // namespace
