// The register's messages, shown by the program's own message box: each
// belongs to the register that asked it, and the register keeps the keyboard
// and the front after the answer, while the main window stays behind.

#include "RegisterFixture.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/ModalScripts.h"

#include "duedates/DueDateCommand.h"
#include "duedates/TDMTabelleScad.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using duedates::TWScadenze;
using regtest::click;

namespace {

class RegisterMessagesTest : public MainWindowFixture {};

QAbstractButton *buttonOf(QMessageBox &box, const QString &text)
{
    for (QAbstractButton *b : box.buttons())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

TEST_F(RegisterMessagesTest, AQuestionOfTheRegisterStaysOverTheRegisterWhichKeepsTheKeyboardAfterIt)
{
    plainDialogs = true;
    shell::TFTarvello &w = makeWindow();
    duedates::InstallDueDateCommand(w);
    {
        // Whatever the start-up says is answered at once.
        testsupport::ModalScripts startup;
        start();
    }
    ASSERT_TRUE(w.StartupDone());
    QString key;
    {
        duedates::TDMTabelleScad store(w.database(), [&w] { return w.GetWorkingYear(); });
        duedates::Row r;
        r.insert("TIPOSCAD", QStringLiteral("A"));
        r.insert("IMPORTO", 120.0);
        r.insert("DATA", QDate(2026, 12, 31));
        r.insert("CLIENTE", QStringLiteral("BIANCHI MARIO"));
        r.insert("VALUTA", QStringLiteral("E"));
        r.insert("STATOPAG", QStringLiteral("N"));
        key = store.InsertDueDate(r);
    }
    ASSERT_FALSE(key.isEmpty());
    regtest::showActive(w);

    // The register opened from the main window's menu, as a person does.
    w.Action("GestioneSCADENZE1")->trigger();
    QApplication::processEvents();
    TWScadenze *reg = duedates::DueDateRegister(w);
    ASSERT_TRUE(reg);
    (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == reg; }, 2000);
    ASSERT_EQ(QApplication::activeWindow(), reg);
    ASSERT_EQ(reg->CurrentKey(), key);

    // "Cancella" asks first; the question is worked as a person would.
    struct Seen {
        QWidget *owner = nullptr;
        QString text;
    };
    const struct Case {
        const char *answer;
        bool deleted;
    } cases[] = {{"No", false}, {"Sì", true}};
    for (const Case &c : cases) {
        Seen seen;
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_TRUE(box) << d.metaObject()->className();
            seen.owner = box->parentWidget();
            seen.text = box->text();
            // A person answers a box once it is there and has the keyboard.
            (void)QTest::qWaitForWindowActive(box, 2000);
            QAbstractButton *answer = buttonOf(*box, QString::fromUtf8(c.answer));
            ASSERT_TRUE(answer);
            click(answer);
        });
        click(reg->BCancella);
        // The keyboard comes back once the window system has had its turn.
        (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == reg; }, 2000);
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(modal.seen, QStringList{"MessageDlg"}) << c.answer;
        EXPECT_EQ(seen.owner, reg) << c.answer;
        EXPECT_EQ(seen.text, QStringLiteral("Confermi cancellazione della scadenza: «%1»?").arg(key));
        // After the answer the register, not the main window, has the keyboard.
        EXPECT_EQ(QApplication::activeWindow(), reg) << c.answer;
        EXPECT_TRUE(reg->isVisible());
        EXPECT_EQ(!reg->store().DueDate(key), c.deleted) << c.answer;
    }
}

} // namespace
