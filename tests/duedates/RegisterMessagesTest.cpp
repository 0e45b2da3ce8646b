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

class RegisterMessagesTest : public MainWindowFixture {
protected:
    // The program started with its own message boxes, the due dates stored,
    // and the register opened from the main window's menu, as a person does,
    // with the keyboard.
    TWScadenze *openRegister(const std::function<void(duedates::TDMTabelleScad &)> &store)
    {
        plainDialogs = true;
        shell::TFTarvello &w = makeWindow();
        duedates::InstallDueDateCommand(w);
        {
            // Whatever the start-up says is answered at once.
            testsupport::ModalScripts startup;
            start();
        }
        EXPECT_TRUE(w.StartupDone());
        {
            duedates::TDMTabelleScad tables(w.database(), [&w] { return w.GetWorkingYear(); });
            store(tables);
        }
        regtest::showActive(w);
        w.Action("GestioneSCADENZE1")->trigger();
        TWScadenze *reg = duedates::DueDateRegister(w);
        EXPECT_TRUE(reg);
        if (reg) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == reg; }, 5000));
        }
        return reg;
    }
};

duedates::Row dueDate(const char *channel = nullptr)
{
    duedates::Row r;
    r.insert("TIPOSCAD", QStringLiteral("A"));
    r.insert("IMPORTO", 120.0);
    r.insert("DATA", QDate(2026, 12, 31));
    r.insert("CLIENTE", QStringLiteral("BIANCHI MARIO"));
    r.insert("VALUTA", QStringLiteral("E"));
    r.insert("STATOPAG", QStringLiteral("N"));
    if (channel)
        r.insert("PAGCONRIBA", QString::fromLatin1(channel));
    return r;
}

QAbstractButton *buttonOf(QMessageBox &box, const QString &text)
{
    for (QAbstractButton *b : box.buttons())
        if (b->text().remove(QLatin1Char('&')) == text)
            return b;
    return nullptr;
}

TEST_F(RegisterMessagesTest, AQuestionOfTheRegisterStaysOverTheRegisterWhichKeepsTheKeyboardAfterIt)
{
    QString key;
    TWScadenze *reg = openRegister([&](duedates::TDMTabelleScad &store) { key = store.InsertDueDate(dueDate()); });
    ASSERT_TRUE(reg);
    ASSERT_FALSE(key.isEmpty());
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

// "Includi tutte" asks first, then says which due dates it left out of the
// batch: the second box shows over the register too, although no window has
// the keyboard between the two, and the register keeps the keyboard after
// them, while the main window stays behind.
TEST_F(RegisterMessagesTest, TwoMessagesInARowShowOverTheRegisterWhichKeepsTheKeyboard)
{
    TWScadenze *reg = openRegister([](duedates::TDMTabelleScad &store) {
        duedates::Row batch;
        batch.insert("CCINTERESS", QStringLiteral("B1"));
        ASSERT_FALSE(store.InsertBatch(batch).isEmpty());
        // Without the customer's bank: left out of the batch, and told.
        ASSERT_FALSE(store.InsertDueDate(dueDate("RI. BA.")).isEmpty());
    });
    ASSERT_TRUE(reg);
    ASSERT_FALSE(reg->CurrentBatchCode().isEmpty());

    QList<QWidget *> owners;
    QStringList texts;
    const auto answer = [&](const char *button) {
        return [&, button](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_TRUE(box) << d.metaObject()->className();
            owners << box->parentWidget();
            texts << box->text();
            (void)QTest::qWaitForWindowActive(box, 2000);
            QAbstractButton *b = buttonOf(*box, QString::fromUtf8(button));
            ASSERT_TRUE(b);
            click(b);
            // As under a window manager: the first box gone, no window has
            // the keyboard until the next box takes it.
            if (owners.size() == 1)
                QApplication::setActiveWindow(nullptr);
        };
    };
    testsupport::ModalScripts modal;
    modal.scripts.push_back(answer("Sì"));
    modal.scripts.push_back(answer("OK"));
    reg->Includitutte1->trigger();
    // Once the window system has had its turn, a window has the keyboard.
    (void)QTest::qWaitFor([] { return QApplication::activeWindow() && !QApplication::activeModalWidget(); }, 2000);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(modal.seen, QStringList({"MessageDlg", "MessageDlg"}));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[1].contains(QStringLiteral("non è stata inclusa"))) << texts[1].toStdString();
    EXPECT_EQ(owners, QList<QWidget *>({reg, reg}));
    EXPECT_EQ(QApplication::activeWindow(), reg);
}

} // namespace
