// Every date box tells its refusal over its own window: each window with a
// date box, opened by its command as a person does, is given a date its
// month lacks in that box and left with Tab; the refusal is said, naming the
// box, and the box shows its date again.

#include "WorkSitesFixture.h"

#include "documents/TFLTDoc.h"
#include "documents/TFRRic.h"
#include "warehouse/StockToolForms.h"
#include "warehouse/WarehouseCommands.h"
#include "worksites/TWNewCantieri.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class DateBoxRefusalsTest : public WorkSitesFixture {
protected:
    // The base SetUp must run first, since both command objects are built on the window and
    // commands it provides; each command's runModal is pointed at the fixture's runDialog, so the
    // windows they open go through it.
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        startWithReportTypes();
        sites = new worksites::WorkSiteCommand(*window, *commands);
        // The pointer is to a fixture member, so it stays valid for the whole test.
        sites->reportDialogs = &reportDialogs;
        sites->runModal = [this](QDialog &d) { return runDialog(d); };
        stock = new warehouse::WarehouseCommands(*window);
        stock->runModal = [this](QDialog &d) { return runDialog(d); };
    }

    // Types a date the month lacks into the box, as a person types it, and
    // leaves it with Tab; the texts said meanwhile.
    QStringList refuse(QDateEdit *box)
    {
        // EXPECT rather than ASSERT, so a missing box fails this case while the loop goes on; the
        // empty list then also fails the caller's size check.
        EXPECT_TRUE(box);
        if (!box)
            return {};
        // Keys reach the box and Tab moves focus only when its window is active and the box has
        // focus, hence processEvents before typing.
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // Recorded before typing, so the test can check the box returns to it.
        shown = box->text();
        // Drops texts said while the window was being opened.
        answers.clear();
        QTest::keyClicks(box, QStringLiteral("31/11/2026"));
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        // Read after processEvents, once the box has dealt with leaving.
        shownAfter = box->text();
        return warnings();
    }

    worksites::WorkSiteCommand *sites = nullptr;
    warehouse::WarehouseCommands *stock = nullptr;
    reports::ScriptedReportDialogs reportDialogs;
    // Written by refuse and compared by the test.
    QString shown, shownAfter;
};

TEST_F(DateBoxRefusalsTest, EveryDateBoxTellsItsRefusal)
{
    // window names the case in failure traces; caption is the label the refusal must start with,
    // inside «».
    struct Case {
        const char *window;
        const char *caption;
        std::function<QStringList()> open; // opens the window and refuses a date in one of its boxes
    };
    QStringList said;
    // The returned opener queues a driver and then triggers the command; when the window appears
    // the driver refuses a date in the chosen box and rejects it, so trigger returns and said
    // holds the texts.
    const auto modal = [&](const char *command, const std::function<QDateEdit *(QDialog &)> &box) {
        return [this, command, box, &said] {
            said.clear();
            drivers.push_back([&, box](QDialog &d) {
                said = refuse(box(d));
                d.reject();
            });
            trigger(command);
            return said;
        };
    };
    const Case cases[] = {
        {"Apri documento", "Da data", [&] {
             // Queued before the driver modal adds, so it answers the type chooser, the first
             // window the command opens.
             drivers.push_back(chooseType(QStringLiteral("FA")));
             // Here modal builds the opener and calls it at once, so the chooser is queued only
             // when this case runs.
             return modal("FileApri", [](QDialog &d) { return static_cast<documents::TFLTDoc &>(d).DataDa; })();
         }},
        {"Data documento trasformato", "Data consigliata", [&] {
             newDocument(QStringLiteral("PR"), QStringLiteral("1"));
             drivers.push_back(chooseType(QStringLiteral("OC")));
             // Answers the input prompt the transform asks for before its date window.
             answers.inputAnswers.push_back(QStringLiteral("42"));
             return modal("DocumentoTrasforma", [](QDialog &d) {
                 return static_cast<documents::TFDataDoc &>(d).DataConsigliata;
             })();
         }},
        {"Cantieri, verbali collegati", "dal", modal("GestioneCANTIERI1", [](QDialog &d) {
             auto &w = static_cast<worksites::TWNewCantieri &>(d);
             // The box must be on the visible page to take focus and keys.
             w.PageControl1->setCurrentIndex(1);
             return w.DataDal_VER;
         })},
        {"Cantieri, ricerca", "Interventi dal", modal("GestioneCANTIERI1", [](QDialog &d) {
             auto &w = static_cast<worksites::TWNewCantieri &>(d);
             w.PageControl1->setCurrentIndex(3);
             return w.StatDal;
         })},
        {"Storico magazzino", "Da data", modal("MagazzinoCalcoloStorico", [](QDialog &d) {
             return static_cast<warehouse::TFStoMag &>(d).DaData;
         })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.window);
        const QStringList s = c.open();
        // Exactly one text is expected, naming this box.
        EXPECT_EQ(s.size(), 1) << s.join(" | ").toStdString();
        if (s.isEmpty())
            continue;
        EXPECT_TRUE(s[0].endsWith(QStringLiteral("non è una data valida."))) << s[0].toStdString();
        EXPECT_TRUE(s[0].startsWith(QStringLiteral("«%1»").arg(QString::fromUtf8(c.caption)))) << s[0].toStdString();
        EXPECT_EQ(shownAfter, shown) << "the box shows its date again";
    }
}

// "Esci" and "Chiudi" leave their window while a date being typed is no
// date: the window goes at once, with no message.
TEST_F(DateBoxRefusalsTest, EsciAndChiudiLeaveADateBeingTypedSayingNothing)
{
    bool closed = false;
    QStringList said;
    const auto leaveBy = [&](const char *command, const std::function<QDateEdit *(QDialog &)> &box,
                             const QString &button) {
        closed = false;
        said.clear();
        drivers.push_back([&, box, button](QDialog &d) {
            QDateEdit *date = box(d);
            ASSERT_TRUE(date);
            QApplication::setActiveWindow(&d);
            date->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            QTest::keyClicks(date, QStringLiteral("31/11/2026"));
            // Cleared after typing, so only texts said on leaving are counted.
            answers.clear();
            QPushButton *leave = nullptr;
            // Takes the last visible button whose text, with the & mnemonic marks removed, equals
            // the name.
            for (QPushButton *b : d.findChildren<QPushButton *>())
                if (b->isVisible() && b->text().remove(QLatin1Char('&')) == button)
                    leave = b;
            ASSERT_TRUE(leave) << button.toStdString();
            QTest::mouseClick(leave, Qt::LeftButton);
            // Waits up to 2000 ms for the window to hide; closed stays false if it never does.
            closed = QTest::qWaitFor([&] { return !d.isVisible(); }, 2000);
            said = warnings();
            // Rejects a window that stayed open, so trigger still returns.
            if (d.isVisible())
                d.reject();
        });
        trigger(command);
    };
    {
        SCOPED_TRACE("Apri documento");
        // Answers the type chooser that FileApri opens first.
        drivers.push_back(chooseType(QStringLiteral("FA")));
        leaveBy("FileApri", [](QDialog &d) { return static_cast<documents::TFLTDoc &>(d).DataDa; },
                QStringLiteral("Esci"));
        EXPECT_TRUE(closed);
        EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    }
    {
        SCOPED_TRACE("Storico magazzino");
        leaveBy("MagazzinoCalcoloStorico", [](QDialog &d) { return static_cast<warehouse::TFStoMag &>(d).DaData; },
                QStringLiteral("Chiudi"));
        EXPECT_TRUE(closed);
        EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    }
}

} // namespace
