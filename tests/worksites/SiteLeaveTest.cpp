// The work-site card left while a site is being changed or made ("Annulla
// (F6)", Escape, the close box) leaves every stored table as it was;
// "Conferma" stores the change.

#include "WorkSitesFixture.h"

#include "tests/support/DatabaseDump.h"
#include "ui/DBEdit.h"
#include "worksites/TWNewCantieri.h"
#include "worksites/WorkSiteCommand.h"

#include <QPushButton>

namespace {

// Runs the work-site command over the shared fixture; each test queues dialog drivers and then
// triggers the menu action that opens the card.
class SiteLeaveTest : public WorkSitesFixture {
protected:
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        startWithReportTypes();
        // Built on the fixture's window and commands, so the card acts on the data folder the
        // fixture prepared.
        command = new worksites::WorkSiteCommand(*window, *commands);
        command->shippedFolder = QStringLiteral(WORKSITES_TEMPLATES);
        // Every modal dialog the command opens goes through the fixture's runDialog, which the
        // tests pair with the drivers they queue.
        command->runModal = [this](QDialog &d) { return runDialog(d); };
    }
    worksites::WorkSiteCommand *command = nullptr;
};

// The four ways the site card is left; only Conferma is expected to store anything.
enum class SiteLeaveBy { Annulla, Escape, CloseBox, Conferma };

TEST_F(SiteLeaveTest, LeavingTheSiteCardStoresNothingAndConfermaStoresTheChange)
{
    addSite(1, QStringLiteral("GLICINE"), QStringLiteral("C0001"));
    struct Case {
        bool newSite;
        SiteLeaveBy how;
        const char *name;
    };
    // Each way of leaving without storing is run both for an existing site (Varia) and for a new
    // one (Inserisci); Conferma is run only for the existing site.
    const Case cases[] = {
        {false, SiteLeaveBy::Annulla, "Varia, Annulla"},   {false, SiteLeaveBy::Escape, "Varia, Escape"},
        {false, SiteLeaveBy::CloseBox, "Varia, close box"}, {true, SiteLeaveBy::Annulla, "Inserisci, Annulla"},
        {true, SiteLeaveBy::Escape, "Inserisci, Escape"},   {true, SiteLeaveBy::CloseBox, "Inserisci, close box"},
        {false, SiteLeaveBy::Conferma, "Varia, Conferma"},
    };
    // Each case takes a fresh dump of the stored tables. Every case except Conferma compares it
    // with a dump taken after the card closed, where an empty difference means nothing was
    // written.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::DatabaseDump before = testsupport::dumpDatabase(prg + QStringLiteral("/Doc"));
        // Captures c by reference; this is sound only because the driver runs inside trigger,
        // within the same loop iteration.
        drivers.push_back([&](QDialog &d) {
            auto &w = static_cast<worksites::TWNewCantieri &>(d);
            // Makes the card the active window, so key events such as Escape reach it.
            QApplication::setActiveWindow(&w);
            // Switches the card into insert or change mode; in insert mode a lower-case code is
            // typed as well.
            QTest::mouseClick(c.newSite ? w.BInserisci : w.BVaria, Qt::LeftButton);
            if (c.newSite)
                type(w.EdCodice, QStringLiteral("rovere"));
            type(w.EdDescrizione, QStringLiteral("impianto nuovo"));
            switch (c.how) {
            // Annulla alone does not close the card; Uscita is clicked after it, and the
            // visibility check below needs both.
            case SiteLeaveBy::Annulla:
                QTest::mouseClick(w.BAnnulla, Qt::LeftButton);
                QTest::mouseClick(w.BUscita, Qt::LeftButton);
                break;
            case SiteLeaveBy::Escape:
                QTest::keyClick(&w, Qt::Key_Escape);
                break;
            case SiteLeaveBy::CloseBox:
                // close() stands in for the title bar's close box.
                w.close();
                break;
            case SiteLeaveBy::Conferma:
                QTest::mouseClick(w.BConferma, Qt::LeftButton);
                QTest::mouseClick(w.BUscita, Qt::LeftButton);
                break;
            }
            // Every way of leaving has to close the card, whatever it stored.
            EXPECT_FALSE(w.isVisible());
        });
        trigger("GestioneCANTIERI1");
        if (c.how == SiteLeaveBy::Conferma) {
            // Trimmed and upper-cased before comparing, so padding or a case conversion applied by
            // the card does not fail the check.
            EXPECT_EQ(scalar(QStringLiteral("SELECT DCOMMESSA FROM Cantieri WHERE NUMERO = 1")).toString().trimmed().toUpper(),
                      QStringLiteral("IMPIANTO NUOVO"));
            continue;
        }
        EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(prg + QStringLiteral("/Doc"))),
                  QString());
    }
}

} // namespace

namespace {

// The site's number and its town are shown, never typed: a site being
// changed keeps them out of reach of the keyboard.
TEST_F(SiteLeaveTest, TheNumberAndTheTownStayShownOnlyWhileTheSiteIsChanged)
{
    addSite(1, QStringLiteral("GLICINE"), QStringLiteral("C0001"));
    // Set by the driver while the card is open, and checked only after trigger returns and the
    // card has closed.
    bool editing = false, numberReadOnly = false, townReadOnly = false, describable = false;
    drivers.push_back([&](QDialog &d) {
        auto &w = static_cast<worksites::TWNewCantieri &>(d);
        QApplication::setActiveWindow(&w);
        QTest::mouseClick(w.BVaria, Qt::LeftButton);
        // A description editor with no bound field leaves editing false, and the ASSERT below then
        // stops the test.
        editing = w.EdDescrizione->field() && w.EdDescrizione->field()->dataset().isEditing();
        numberReadOnly = w.EdNumero->isReadOnly();
        townReadOnly = w.EdCitta1->isReadOnly();
        describable = !w.EdDescrizione->isReadOnly();
        QTest::mouseClick(w.BAnnulla, Qt::LeftButton);
        QTest::mouseClick(w.BUscita, Qt::LeftButton);
    });
    trigger("GestioneCANTIERI1");
    ASSERT_TRUE(editing);
    EXPECT_TRUE(describable);
    EXPECT_TRUE(numberReadOnly);
    EXPECT_TRUE(townReadOnly);
}

} // namespace

namespace {

// Keys typed as a person types them: into whatever holds the keyboard.
void typeOnFocus(QWidget &window, const QString &text)
{
    // Sends one key at a time, each to whatever holds the focus at that moment, so a key that
    // moves the focus sends the rest elsewhere. With no focused widget the keys go to the window.
    for (const QChar c : text)
        QTest::keyClicks(QApplication::focusWidget() ? QApplication::focusWidget() : &window, QString(c));
    // Lets queued events settle before the caller reads the focus or the data.
    QApplication::processEvents();
}

// The site's code typed, a click on its number ("PROGR."), shown only, then
// "77" and F10: the number takes the keyboard and the keys change nothing,
// so the code is stored as typed. The town, shown only as well, likewise.
TEST_F(SiteLeaveTest, KeysTypedAfterAClickOnTheSitesNumberChangeNothing)
{
    addSite(1, QStringLiteral("GLICINE"), QStringLiteral("C0001"));
    struct Case {
        const char *clicked;
        const char *field;
    };
    // Each case pairs a shown-only editor's object name with the Cantieri column it shows.
    const Case cases[] = {{"EdNumero", "NUMERO"}, {"EdCitta1", "CITTA1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clicked);
        // The stored value before the card opens; after it closes the value must still be the
        // same, ignoring the 77 typed into the field.
        const QString shownBefore = scalar(QStringLiteral("SELECT %1 FROM Cantieri WHERE NUMERO = 1")
                                               .arg(QLatin1String(c.field)))
                                        .toString();
        // Read inside the driver and checked after trigger, so the card always reaches Uscita
        // first.
        bool held = false, tabbed = false;
        drivers.push_back([&](QDialog &d) {
            auto &w = static_cast<worksites::TWNewCantieri &>(d);
            QApplication::setActiveWindow(&w);
            QTest::mouseClick(w.BVaria, Qt::LeftButton);
            auto *clicked = w.findChild<QLineEdit *>(QLatin1String(c.clicked));
            ASSERT_NE(clicked, nullptr);
            // Clicks into the code editor and selects its text, so the typed code replaces the
            // stored GLICINE.
            QTest::mouseClick(w.EdCodice, Qt::LeftButton, {}, w.EdCodice->rect().center());
            w.EdCodice->selectAll();
            typeOnFocus(w, QStringLiteral("VILLA-VERDI"));
            QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
            // The click on the shown-only field must still give it the keyboard, even though what
            // is typed there is ignored.
            held = QApplication::focusWidget() == clicked;
            typeOnFocus(w, QStringLiteral("77"));
            // Tab from the field before passes it by.
            QWidget *before = clicked->previousInFocusChain();
            while (before != clicked && !((before->focusPolicy() & Qt::TabFocus) && before->isVisible()
                                          && before->isEnabled()))
                before = before->previousInFocusChain();
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            // Tab from that widget must skip the shown-only field; focus landing on it sets
            // tabbed, which fails the test.
            tabbed = QApplication::focusWidget() == clicked;
            QTest::mouseClick(clicked, Qt::LeftButton, {}, clicked->rect().center());
            // F10 goes to the focused field, or to the card when nothing has the focus; the checks
            // after trigger show the typed code was still stored.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_F10);
            QApplication::processEvents();
            QTest::mouseClick(w.BUscita, Qt::LeftButton);
        });
        trigger("GestioneCANTIERI1");
        EXPECT_TRUE(held) << "the click gives it the keyboard";
        EXPECT_FALSE(tabbed) << "Tab passes it by";
        EXPECT_EQ(scalar(QStringLiteral("SELECT CCOMMESSA FROM Cantieri WHERE NUMERO = 1")).toString().trimmed(),
                  QStringLiteral("VILLA-VERDI"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM Cantieri WHERE NUMERO = 1").arg(QLatin1String(c.field)))
                      .toString(),
                  shownBefore);
    }
}

} // namespace
