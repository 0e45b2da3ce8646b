// The header form left without keeping it ("&Annulla", Escape, the close
// box) leaves every stored table as it was and asks nothing; kept by
// "&Fine" its changes are stored.

#include "HeaderFormFixture.h"

#include "documents/TFTDoc.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBEdit.h"

namespace {

class HeaderLeaveTest : public HeaderFormFixture {
protected:
    QString storedOf(qint64 numero, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero})
            .toString()
            .trimmed();
    }
    // The shared counters ("Tarvello") are left out: a new header draws its
    // internal number when it is started, and a number drawn is never handed
    // back, since another workstation may have drawn the next one meanwhile.
    testsupport::DatabaseDump dump()
    {
        return testsupport::dumpDatabase(prg + QStringLiteral("/Doc"), {QStringLiteral("tarvello")});
    }
};

enum class HeaderLeaveBy { Annulla, Escape, CloseBox, Fine };

const char *headerLeaveName(HeaderLeaveBy l)
{
    switch (l) {
    case HeaderLeaveBy::Annulla:
        return "Annulla";
    case HeaderLeaveBy::Escape:
        return "Escape";
    case HeaderLeaveBy::CloseBox:
        return "close box";
    case HeaderLeaveBy::Fine:
        return "Fine";
    }
    return "";
}

void leaveHeader(QDialog &form, HeaderLeaveBy how)
{
    QApplication::setActiveWindow(&form);
    switch (how) {
    case HeaderLeaveBy::Annulla:
        QTest::mouseClick(form.findChild<QAbstractButton *>(QStringLiteral("Annulla")), Qt::LeftButton);
        break;
    case HeaderLeaveBy::Escape:
        QTest::keyClick(&form, Qt::Key_Escape);
        break;
    case HeaderLeaveBy::CloseBox:
        form.close();
        break;
    case HeaderLeaveBy::Fine:
        QTest::mouseClick(form.findChild<QAbstractButton *>(QStringLiteral("Fine")), Qt::LeftButton);
        break;
    }
}

TEST_F(HeaderLeaveTest, LeavingTheHeaderStoresNothingAndKeepingItStoresItAll)
{
    // An invoice open and saved, with its job code.
    const qint64 invoice = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
    answers.yesNoAnswers = {true}; // the lines take the new job code
    drivers.push_back([](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        typeAndTab(form, f.Edit(QStringLiteral("CCOMMESSA")), QStringLiteral("GLICINE"));
        click(form, "Fine");
    });
    trigger("FileTestata");
    trigger("FileSalva");
    answers.clear();
    ASSERT_EQ(storedOf(invoice, "CCOMMESSA"), QStringLiteral("GLICINE"));

    enum class Card { NewHeader, OpenHeader };
    struct Case {
        Card card;
        HeaderLeaveBy how;
        bool realExec = false; // the forms run by the program's own exec()
    };
    const Case cases[] = {
        {Card::NewHeader, HeaderLeaveBy::Annulla},  {Card::NewHeader, HeaderLeaveBy::Escape},  {Card::NewHeader, HeaderLeaveBy::CloseBox},
        {Card::OpenHeader, HeaderLeaveBy::Annulla}, {Card::OpenHeader, HeaderLeaveBy::Escape}, {Card::OpenHeader, HeaderLeaveBy::CloseBox},
        {Card::NewHeader, HeaderLeaveBy::Escape, true}, {Card::OpenHeader, HeaderLeaveBy::CloseBox, true},
        {Card::OpenHeader, HeaderLeaveBy::Fine},    {Card::NewHeader, HeaderLeaveBy::Fine},
    };
    int number = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.card == Card::NewHeader ? "new header, " : "open header, ") + headerLeaveName(c.how)
                     + (c.realExec ? ", exec()" : ""));
        answers.clear();
        const testsupport::DatabaseDump before = dump();
        const QString csp = session().ControPartita();
        QString shownJob, shownCustomer;
        const auto drive = [&](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            shownJob = f.Edit(QStringLiteral("CCOMMESSA"))->text().trimmed();
            shownCustomer = f.Edit(QStringLiteral("CODCLI"))->text().trimmed();
            typeAndTab(form, f.Edit(QStringLiteral("CODCLI")), QStringLiteral("C0002"));
            typeAndTab(form, f.Edit(QStringLiteral("CCOMMESSA")), QStringLiteral("ROVERE"));
            leaveHeader(form, c.how);
        };
        // Either the fixture's runner or the program's own exec() works the forms.
        testsupport::ModalScripts modals;
        const shell::ModalRunner fixtureRunner = commands->host().runModal;
        std::deque<Driver> &scripts = c.realExec ? modals.scripts : drivers;
        if (c.realExec)
            commands->host().runModal = [](QDialog &d) { return d.exec(); };
        if (c.card == Card::NewHeader) {
            answers.inputAnswers.push_back(QString::number(number));
            scripts.push_back(chooseType(QStringLiteral("PR")));
            scripts.push_back(drive);
            if (c.how == HeaderLeaveBy::Fine)
                answers.yesNoAnswers = {true, true};
            const bool made = commands->NewDocumentDialog();
            EXPECT_EQ(made, c.how == HeaderLeaveBy::Fine);
            EXPECT_TRUE(shownJob.isEmpty()) << "a new header starts empty, not from the open document";
            EXPECT_TRUE(shownCustomer.isEmpty());
        } else {
            scripts.push_back(drive);
            if (c.how == HeaderLeaveBy::Fine)
                answers.yesNoAnswers = {true, true};
            trigger("FileTestata");
            EXPECT_EQ(shownJob, QStringLiteral("GLICINE"));
        }
        commands->host().runModal = fixtureRunner;
        EXPECT_TRUE(modals.unexpected.isEmpty()) << modals.unexpected.join(QLatin1Char('|')).toStdString();
        if (c.realExec) {
            EXPECT_EQ(modals.seen.size(), c.card == Card::NewHeader ? 2 : 1);
        }
        if (c.how == HeaderLeaveBy::Fine) {
            const qint64 kept = session().NrInt();
            EXPECT_EQ(storedOf(kept, "CODCLI"), QStringLiteral("C0002"));
            EXPECT_EQ(storedOf(kept, "CCOMMESSA"), QStringLiteral("ROVERE"));
            continue;
        }
        EXPECT_EQ(testsupport::dumpDifference(before, dump()), QString());
        EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList());
        EXPECT_EQ(storedOf(invoice, "CCOMMESSA"), QStringLiteral("GLICINE"));
        EXPECT_EQ(session().NrInt(), invoice) << "the invoice stays the open document";
        EXPECT_EQ(session().ControPartita(), csp);
    }
}

} // namespace
