// "Scelta CAUSALE" of a new registration, opened by "Nuova" and worked with
// the keyboard: a date that is no date is refused naming its field, however
// the person goes on (Return, a click on OK, Shift+Tab), and the registration
// does not start; the dates the editor then receives are the dates typed.

#include "AccountingFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "platform/Clock.h"
#include "tests/support/CaretPoint.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

struct ChoiceWindow : Fixture {
    platform::FixedClock clock{QDate(2024, 5, 20)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");

    ChoiceWindow()
    {
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, &ws->ui, &dialogs);
        window->show();
    }
    ~ChoiceWindow()
    {
        window.reset();
        platform::setClock(nullptr);
    }

    // "Nuova": the choice is worked by `choose`; the editor that may follow
    // is closed at once, and the dates it received kept.
    struct Opened {
        QStringList seen;
        QDate dataReg, dataDoc;
    };
    Opened newRegistration(const std::function<void(accounting::TFTipoRegistro &)> &choose)
    {
        Opened o;
        testsupport::ModalScripts modal;
        modal.scripts.push_back([&](QDialog &d) {
            auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d);
            ASSERT_TRUE(c);
            ASSERT_TRUE(QTest::qWaitForWindowActive(c));
            c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("00) Nessuna"));
            choose(*c);
        });
        modal.scripts.push_back([&](QDialog &d) {
            if (auto *e = qobject_cast<accounting::TWSingolaReg *>(&d)) {
                o.dataReg = e->DataReg;
                o.dataDoc = e->DataDoc;
            }
        });
        QTest::mouseClick(window->BNuova, Qt::LeftButton);
        o.seen = modal.seen;
        return o;
    }
};

enum class ChoiceLeave { Return, ClickOk, ShiftTab };

const char *leaveName(ChoiceLeave l)
{
    return l == ChoiceLeave::Return ? "Return" : l == ChoiceLeave::ClickOk ? "click on OK" : "Shift+Tab";
}

void leave(accounting::TFTipoRegistro &c, QWidget *field, ChoiceLeave how)
{
    switch (how) {
    case ChoiceLeave::Return: QTest::keyClick(field, Qt::Key_Return); break;
    case ChoiceLeave::ClickOk: QTest::mouseClick(c.findChild<QPushButton *>("BitBtn1"), Qt::LeftButton); break;
    case ChoiceLeave::ShiftTab: QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier); break;
    }
    QApplication::processEvents();
}

} // namespace

TEST(FormCausalChoice, ADocumentDateThatIsNoDateIsRefusedAndTheDateTypedNextGoesToTheEditor)
{
    ChoiceWindow f;
    for (const char *text : {"15/13/2026", "31/11/2026"}) {
        for (const ChoiceLeave how : {ChoiceLeave::Return, ChoiceLeave::ClickOk, ChoiceLeave::ShiftTab}) {
            SCOPED_TRACE(std::string(text) + " + " + leaveName(how));
            f.ws->ui.clear();
            QStringList said;
            bool open = false;
            const ChoiceWindow::Opened o = f.newRegistration([&](accounting::TFTipoRegistro &c) {
                QTest::mouseClick(c.DateEdit2, Qt::LeftButton, {}, QPoint(4, c.DateEdit2->height() / 2));
                QTest::keyClicks(c.DateEdit2, QString::fromLatin1(text));
                leave(c, c.DateEdit2, how);
                said = f.ws->warnings();
                open = c.isVisible() && c.result() != QDialog::Accepted;
                // Back into the document date, and a date typed over what it shows.
                if (!c.DateEdit2->hasFocus())
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                EXPECT_TRUE(c.DateEdit2->hasFocus());
                QTest::keyClicks(c.DateEdit2, QStringLiteral("14/05/2024"));
                QTest::keyClick(c.DateEdit2, Qt::Key_Return);
            });
            EXPECT_EQ(said, QStringList{QStringLiteral("«Data documento»: «%1» non è una data valida.").arg(text)});
            EXPECT_TRUE(open);
            EXPECT_EQ(o.seen, (QStringList{"FTipoRegistro", "WSingolaReg"}));
            EXPECT_EQ(o.dataReg.toString(Qt::ISODate), QStringLiteral("2024-05-20"));
            EXPECT_EQ(o.dataDoc.toString(Qt::ISODate), QStringLiteral("2024-05-14"));
        }
    }
}

// The registration date entered from the document date with Shift+Tab and
// typed whole: a date the month lacks is refused and the editor does not
// open; the date then typed is the registration's.
TEST(FormCausalChoice, ARegistrationDateEnteredByShiftTabIsTakenAsTypedOrRefused)
{
    ChoiceWindow f;
    for (const ChoiceLeave how : {ChoiceLeave::Return, ChoiceLeave::ClickOk}) {
        SCOPED_TRACE(leaveName(how));
        f.ws->ui.clear();
        QStringList said;
        bool open = false;
        const ChoiceWindow::Opened o = f.newRegistration([&](accounting::TFTipoRegistro &c) {
            QTest::mouseClick(c.DateEdit2, Qt::LeftButton, {}, QPoint(4, c.DateEdit2->height() / 2));
            QTest::keyClick(c.DateEdit2, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_TRUE(c.DateEdit1->hasFocus());
            QTest::keyClicks(c.DateEdit1, QStringLiteral("31/11/2026"));
            leave(c, c.DateEdit1, how);
            said = f.ws->warnings();
            open = c.isVisible() && c.result() != QDialog::Accepted;
            if (!open)
                return;
            EXPECT_TRUE(QTest::qWaitFor([&c] { return c.DateEdit1->hasFocus(); }));
            QTest::keyClicks(c.DateEdit1, QStringLiteral("21/05/2024"));
            QTest::keyClick(c.DateEdit1, Qt::Key_Return);
        });
        EXPECT_EQ(said, QStringList{QStringLiteral("«Data registrazione»: «31/11/2026» non è una data valida.")});
        EXPECT_TRUE(open);
        EXPECT_EQ(o.seen, (QStringList{"FTipoRegistro", "WSingolaReg"}));
        EXPECT_EQ(o.dataReg.toString(Qt::ISODate), QStringLiteral("2024-05-21"));
    }
}

// The registration date edited where the person points, as in any text box:
// keys typed after a click on the month go in before it, and the date they
// make is refused naming the field; a month selected by a double click is
// replaced; a year's last digit taken back and typed anew changes the year.
TEST(FormCausalChoice, TheRegistrationDateIsEditedWhereThePersonPoints)
{
    enum class Act { ClickBefore, DoubleClickOn, BackSpace, End };
    const struct {
        const char *name;
        std::vector<std::pair<Act, int>> acts; // with the place in "20/05/2024"
        const char *typed;
        const char *opened; // the registration's date; empty: refused
        const char *refusal;
    } cases[] = {
        {"a click on the month, 11", {{Act::ClickBefore, 3}}, "11", "", "«Data registrazione»: «20/1105/2024» non è una data valida."},
        {"a double click on the month, 11", {{Act::DoubleClickOn, 4}}, "11", "2024-11-20", ""},
        {"End, BackSpace, 5", {{Act::ClickBefore, 0}, {Act::End, 0}, {Act::BackSpace, 0}}, "5", "2025-05-20", ""},
    };
    const testsupport::NoTripleClicks noTripleClicks;
    ChoiceWindow f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.ws->ui.clear();
        QStringList said;
        QString shownAfter;
        const ChoiceWindow::Opened o = f.newRegistration([&](accounting::TFTipoRegistro &choice) {
            QLineEdit *line = testsupport::textLineOf(choice.DateEdit1);
            ASSERT_EQ(line->text(), QStringLiteral("20/05/2024"));
            for (const auto &[act, at] : c.acts) {
                switch (act) {
                case Act::ClickBefore: QTest::mouseClick(line, Qt::LeftButton, {}, testsupport::caretPoint(line, at)); break;
                case Act::DoubleClickOn: QTest::mouseDClick(line, Qt::LeftButton, {}, testsupport::charPoint(line, at)); break;
                case Act::BackSpace: QTest::keyClick(choice.DateEdit1, Qt::Key_Backspace); break;
                case Act::End: QTest::keyClick(choice.DateEdit1, Qt::Key_End); break;
                }
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return choice.DateEdit1->hasFocus(); }));
            QTest::keyClicks(choice.DateEdit1, QString::fromLatin1(c.typed));
            QTest::keyClick(choice.DateEdit1, Qt::Key_Return);
            said = f.ws->warnings();
            shownAfter = line->text();
        });
        if (*c.opened) {
            EXPECT_TRUE(said.isEmpty()) << said.join(u'|').toStdString();
            EXPECT_EQ(o.seen, (QStringList{"FTipoRegistro", "WSingolaReg"}));
            EXPECT_EQ(o.dataReg.toString(Qt::ISODate), QLatin1String(c.opened));
        } else {
            EXPECT_EQ(said, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_EQ(o.seen, QStringList{"FTipoRegistro"}); // no registration opened
            EXPECT_EQ(shownAfter, QStringLiteral("20/05/2024"));
        }
    }
}

// A document is registered on its date or later: a registration date before
// the document's is refused with the dialog open, the date typed next goes on.
TEST(FormCausalChoice, ARegistrationDateBeforeTheDocumentsIsRefused)
{
    ChoiceWindow f;
    f.ws->ui.clear();
    QStringList said;
    bool open = false;
    const ChoiceWindow::Opened o = f.newRegistration([&](accounting::TFTipoRegistro &c) {
        QTest::mouseClick(c.DateEdit2, Qt::LeftButton, {}, QPoint(4, c.DateEdit2->height() / 2));
        QTest::keyClicks(c.DateEdit2, QStringLiteral("08/01/2025"));
        leave(c, c.DateEdit2, ChoiceLeave::ClickOk);
        said = f.ws->warnings();
        open = c.isVisible() && c.result() != QDialog::Accepted;
        c.DateEdit1->setDate(QDate(2025, 1, 10));
        leave(c, c.DateEdit1, ChoiceLeave::ClickOk);
    });
    EXPECT_EQ(said, QStringList{QStringLiteral("La data di registrazione (20/05/2024) è anteriore alla data del documento "
                                               "(08/01/2025): il documento si registra dalla sua data in poi.")});
    EXPECT_TRUE(open);
    EXPECT_EQ(o.seen, (QStringList{"FTipoRegistro", "WSingolaReg"}));
    EXPECT_EQ(o.dataReg.toString(Qt::ISODate), QStringLiteral("2025-01-10"));
}
