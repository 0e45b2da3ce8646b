// The customer codes of the site card typed by hand: the addressee's code
// fills the addressee and the work place as choosing it in the list does, the
// work place's code fills the work place alone; a code the list lacks is
// refused naming the field and "Conferma" stores nothing of it.

#include "WorkSitesFixture.h"

#include "shell/TFListaTab.h"
#include "ui/DBEdit.h"
#include "worksites/TWNewCantieri.h"

#include <QPushButton>
#include <QToolButton>

using worksites::TWNewCantieri;

namespace {

const QStringList SiteCustomerFields = {"FILIDESTDOC",   "RAGSOC1", "INDIRIZZO1", "CAP1",  "CITTA1", "PROV1",
                                "PIVA1",         "CFISC1",  "FILIDESTMERCE", "RAGSOC2", "INDIRIZZO2", "CAP2",
                                "CITTA2",        "PROV2",   "PIVA2",      "CFISC2"};

class SiteCodesTest : public WorkSitesFixture {
protected:
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        startWithReportTypes();
        command = new worksites::WorkSiteCommand(*window, *commands);
        command->shippedFolder = QStringLiteral(WORKSITES_TEMPLATES);
        command->runModal = [this](QDialog &d) { return runDialog(d); };
    }

    // The site row as stored.
    QStringList storedSite()
    {
        QStringList out;
        for (const QString &f : SiteCustomerFields) {
            const QVariant v = scalar(QStringLiteral("SELECT %1 FROM Cantieri WHERE NUMERO = 1").arg(f));
            out << (v.isNull() ? QString() : v.toString().trimmed());
        }
        return out;
    }
    void resetSite()
    {
        db().exec(QStringLiteral("DELETE FROM Cantieri"));
        addSite(1, QStringLiteral("GLICINE"), QStringLiteral("C0001"), QStringLiteral("A"),
                QStringLiteral("ROSSI IMPIANTI SRL"));
    }
    // "Varia", the code typed over and left with Tab, or chosen in the
    // list; then "Conferma". What was said while the card was changed.
    QStringList changeSite(bool addressee, const QString &code, bool chosen)
    {
        QStringList said;
        drivers.push_back([&](QDialog &d) {
            auto &w = static_cast<TWNewCantieri &>(d);
            QApplication::setActiveWindow(&w);
            QTest::mouseClick(w.BVaria, Qt::LeftButton);
            ui::DBEdit *edit = addressee ? w.EdDestDoc : w.EdDestMerce;
            if (chosen) {
                drivers.push_front([code](QDialog &list) {
                    auto &l = static_cast<shell::TFListaTab &>(list);
                    EXPECT_TRUE(clickRow(l.DBGrid1, QStringLiteral("CODICE"), code)) << code.toStdString();
                    click(list, "BitBtn1");
                });
                QTest::mouseClick(addressee ? w.BDestDoc : w.BDestMerce, Qt::LeftButton);
            } else {
                edit->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                edit->selectAll();
                QTest::keyClick(edit, Qt::Key_Delete);
                QTest::keyClicks(edit, code);
                QTest::keyClick(edit, Qt::Key_Tab);
                QApplication::processEvents();
            }
            said = warnings();
            QTest::mouseClick(w.BConferma, Qt::LeftButton);
            if (w.BConferma->isVisible())
                QTest::mouseClick(w.BAnnulla, Qt::LeftButton);
            QTest::mouseClick(w.BUscita, Qt::LeftButton);
        });
        trigger("GestioneCANTIERI1");
        return said;
    }

    worksites::WorkSiteCommand *command = nullptr;
};

// Each code typed and left with Tab stores the site the list's choice of
// that code stores.
TEST_F(SiteCodesTest, ATypedCustomerCodeFillsTheSiteAsChoosingItInTheList)
{
    const struct {
        bool addressee;
        const char *code;
    } cases[] = {{true, "C0002"}, {true, "c0003"}, {false, "C0003"}, {false, "F0001"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.addressee ? "COMMITTENTE " : "LUOGO LAV. ") + c.code);
        resetSite();
        answers.clear();
        EXPECT_TRUE(changeSite(c.addressee, QString::fromLatin1(c.code).toUpper(), true).isEmpty());
        const QStringList chosen = storedSite();
        ASSERT_EQ(chosen.value(c.addressee ? 0 : 8), QString::fromLatin1(c.code).toUpper());
        resetSite();
        answers.clear();
        const QStringList said = changeSite(c.addressee, QString::fromLatin1(c.code), false);
        EXPECT_TRUE(said.isEmpty()) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(storedSite(), chosen);
    }
}

// A code the list lacks: said naming the field, once; "Conferma" stores
// the site as it was. An empty code empties the code alone.
TEST_F(SiteCodesTest, AnUnknownCodeIsRefusedAndAnEmptyOneEmptiesTheCodeAlone)
{
    for (const bool addressee : {true, false}) {
        SCOPED_TRACE(addressee ? "COMMITTENTE" : "LUOGO LAV.");
        resetSite();
        const QStringList before = storedSite();
        answers.clear();
        const QStringList said = changeSite(addressee, QStringLiteral("X999"), false);
        EXPECT_EQ(said, QStringList{QStringLiteral("«%1»: «X999» non è nella «Lista clienti/fornitori».")
                                        .arg(addressee ? QStringLiteral("COMMITTENTE") : QStringLiteral("LUOGO LAV."))});
        EXPECT_EQ(warnings(), said) << "said once";
        EXPECT_EQ(storedSite(), before);

        answers.clear();
        EXPECT_TRUE(changeSite(addressee, QString(), false).isEmpty());
        QStringList emptied = before;
        emptied[addressee ? 0 : 8] = QString();
        EXPECT_EQ(storedSite(), emptied);
    }
}

// An unknown code left each way (Tab, Shift+Tab, Return, a click in
// another field, "Conferma", F10): said once, the site still being changed
// with the keyboard in the code, which shows its value again selected
// whole; "Conferma" then stores the site as it was.
TEST_F(SiteCodesTest, AnUnknownCodeIsHeldBackEveryWayOut)
{
    enum class Out { Tab, ShiftTab, Return, ClickElsewhere, Conferma, F10 };
    const std::pair<Out, const char *> ways[] = {{Out::Tab, "Tab"},
                                                 {Out::ShiftTab, "Shift+Tab"},
                                                 {Out::Return, "Return"},
                                                 {Out::ClickElsewhere, "a click in another field"},
                                                 {Out::Conferma, "Conferma"},
                                                 {Out::F10, "F10"}};
    resetSite();
    const QStringList before = storedSite();
    for (const auto &[way, name] : ways) {
        SCOPED_TRACE(name);
        answers.clear();
        bool changing = false, keyboardInIt = false;
        QString shown, selected;
        QStringList said;
        drivers.push_back([&, way = way](QDialog &d) {
            auto &w = static_cast<TWNewCantieri &>(d);
            QApplication::setActiveWindow(&w);
            QTest::mouseClick(w.BVaria, Qt::LeftButton);
            ui::DBEdit *code = w.EdDestDoc;
            code->setFocus(Qt::TabFocusReason);
            code->selectAll();
            QTest::keyClicks(code, QStringLiteral("X999"));
            switch (way) {
            case Out::Tab: QTest::keyClick(code, Qt::Key_Tab); break;
            case Out::ShiftTab: QTest::keyClick(code, Qt::Key_Backtab, Qt::ShiftModifier); break;
            case Out::Return: QTest::keyClick(code, Qt::Key_Return); break;
            case Out::ClickElsewhere: QTest::mouseClick(w.EdDescrizione, Qt::LeftButton); break;
            case Out::Conferma: QTest::mouseClick(w.BConferma, Qt::LeftButton); break;
            case Out::F10: QTest::keyClick(code, Qt::Key_F10); break;
            }
            QApplication::processEvents();
            said = warnings();
            changing = w.BConferma->isVisible();
            keyboardInIt = QTest::qWaitFor([code] { return code->hasFocus(); }, 2000);
            shown = code->text();
            selected = code->selectedText();
            QTest::mouseClick(w.BConferma, Qt::LeftButton);
            if (w.BConferma->isVisible())
                QTest::mouseClick(w.BAnnulla, Qt::LeftButton);
            QTest::mouseClick(w.BUscita, Qt::LeftButton);
        });
        trigger("GestioneCANTIERI1");
        EXPECT_EQ(said, QStringList{QStringLiteral("«COMMITTENTE»: «X999» non è nella «Lista clienti/fornitori».")});
        EXPECT_EQ(warnings(), said) << "said once";
        EXPECT_TRUE(changing);
        EXPECT_TRUE(keyboardInIt);
        EXPECT_EQ(shown, QStringLiteral("C0001"));
        EXPECT_EQ(selected, QStringLiteral("C0001"));
        EXPECT_EQ(storedSite(), before);
    }
}

} // namespace
