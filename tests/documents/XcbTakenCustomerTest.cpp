// A customer the header has taken is taken again only when the person
// changes its code. A new invoice with no customer takes the customer of the
// work site chosen by the job's look-up; the payment and the collection
// charge are then typed by hand. Every field of the form that takes the
// keyboard is clicked into and left with Tab, the whole Tab order is walked
// on every page, every page's tab is picked and every button of the form
// that does not leave it is pressed (a list it opens is cancelled), all
// found in the form itself: none may take the customer again, and the
// header stored by "&Fine" keeps the payment and the charge typed.
// Runs on an X server with a window manager (tests/xcb/run-with-wm.sh).

#include "HeaderFormFixture.h"
#include "XcbWindows.h"

#include "documents/TFTDoc.h"
#include "shell/TFListaTab.h"
#include "tests/support/RealInput.h"
#include "ui/DBEdit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace {

class XcbTakenCustomer : public HeaderFormFixture {
protected:
    void SetUp() override
    {
        REQUIRE_REAL_INPUT(hands);
        interaction = &boxes;
        HeaderFormFixture::SetUp();
    }

    // What the header holds of the customer and of what was typed.
    QString held()
    {
        engine::Table &h = *dati().DocT00;
        const auto f = [&](const char *name) { return h.fieldByName(QLatin1String(name)).asString().trimmed(); };
        return QStringLiteral("CODCLI %1, CODPAG %2, DESPAG %3, SPESEBANCA %4")
            .arg(f("CODCLI"), f("CODPAG"), f("DESPAG"))
            .arg(h.fieldByName(QStringLiteral("SPESEBANCA")).asFloat());
    }

    // Types a text over the whole of a field by hand and leaves it with Tab.
    void typeOver(QWidget *field, const QString &text)
    {
        hands.click(field, QPoint(6, field->height() / 2));
        hands.key(Qt::Key_Home);
        hands.key(Qt::Key_End, Qt::ShiftModifier);
        hands.type(text);
        hands.key(Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }, 5000))
            << "Tab leaves " << field->objectName().toStdString();
    }

    void showPage(documents::TFTDoc &f, QWidget *page)
    {
        QTabBar *tabs = f.PageControl1->tabBar();
        hands.click(tabs, tabs->tabRect(f.PageControl1->indexOf(page)).center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.PageControl1->currentWidget() == page; }, 5000))
            << "its tab shows the page " << page->objectName().toStdString();
    }

    ProgramBoxes boxes{answers};
    testsupport::RealInput hands;
};

// The fields of a page that a click gives the keyboard to, in Tab order.
QList<QWidget *> clickFields(QWidget &form, QWidget *page)
{
    QList<QWidget *> out;
    QWidget *w = &form;
    do {
        w = w->nextInFocusChain();
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)
            && !w->focusProxy() && qobject_cast<QLineEdit *>(w) && !out.contains(w))
            out << w;
    } while (w != &form);
    return out;
}

TEST_F(XcbTakenCustomer, NoFieldOrCommandOfTheHeaderTakesTheJobsCustomerAgain)
{
    // A work site of the program's own whose customer pays by other terms
    // than those typed, with a collection charge.
    db().exec(QStringLiteral("INSERT INTO Cantieri (NUMERO, CCOMMESSA, DCOMMESSA, FILIDESTDOC, RAGSOC1) "
                             "VALUES (1, 'S7', 'Cantiere scuola', 'C0001', 'ROSSI IMPIANTI SRL')"));
    dati().setIsLombreto(true);
    window->session().SetcCantieriInterno(true);

    QStringList retaken, opened;
    QString afterLookup, afterTyping;
    int walked = 0;
    answers.inputAnswers.push_back(QStringLiteral("1"));
    drivers.push_back(chooseType(QStringLiteral("FA")));
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        ASSERT_TRUE(hands.waitActive(&f));
        showPage(f, f.Tabcliente);
        ASSERT_TRUE(f.Edit(QStringLiteral("CODCLI"))->text().trimmed().isEmpty());
        // The job's look-up picks the site.
        drivers.push_back([](QDialog &list) {
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Lista commesse"));
            EXPECT_TRUE(clickRow(static_cast<shell::TFListaTab &>(list).DBGrid1, QStringLiteral("CCOMMESSA"),
                                 QStringLiteral("S7")));
            click(list, "BitBtn1");
        });
        auto *job = f.findChild<QPushButton *>(QStringLiteral("BtnCommessa"));
        ASSERT_NE(job, nullptr);
        hands.click(job, job->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return drivers.empty(); }, 5000)) << "the job's button opens its list";
        afterLookup = held();
        // The payment and the charge typed by hand.
        showPage(f, f.TabPag);
        typeOver(f.Edit(QStringLiteral("CODPAG")), QStringLiteral("RD"));
        showPage(f, f.TabSheet1);
        typeOver(f.Edit(QStringLiteral("SPESEBANCA")), QStringLiteral("3,05"));
        afterTyping = held();

        // What is held is checked after each act: each act that changes it is named.
        QString last = afterTyping;
        const auto check = [&](const QString &act) {
            ++walked;
            hands.takeMessages();
            if (const QString now = held(); now != last) {
                retaken << act + QStringLiteral(": ") + now;
                last = now;
            }
        };
        // Each page in turn, picked by its tab.
        for (int i = 0; i < f.PageControl1->count(); ++i) {
            if (!f.PageControl1->isTabVisible(i))
                continue;
            QWidget *page = f.PageControl1->widget(i);
            const QString pageName = f.PageControl1->tabText(i).remove(u'&');
            showPage(f, page);
            check(QStringLiteral("la scheda «%1»").arg(pageName));
            // Each field clicked into, then left with Tab.
            const QList<QWidget *> fields = clickFields(f, page);
            for (QWidget *field : fields) {
                hands.click(field, QPoint(field->width() / 2, field->height() / 2));
                hands.key(Qt::Key_Tab);
                // A field that keeps the keyboard is walked past all the
                // same: what is checked is what the header holds.
                static_cast<void>(QTest::qWaitFor([&] { return !field->hasFocus(); }, 5000));
                check(QStringLiteral("«%1»: clic e Tab").arg(field->objectName()));
            }
            // The page's whole Tab order from its first field, round to it.
            if (!fields.isEmpty()) {
                hands.click(fields.first(), QPoint(fields.first()->width() / 2, fields.first()->height() / 2));
                for (int n = 0; n < 80; ++n) {
                    hands.key(Qt::Key_Tab);
                    if (QApplication::focusWidget() == fields.first())
                        break;
                }
                showPage(f, page);
                check(QStringLiteral("«%1»: l'ordine di Tab").arg(pageName));
            }
            // Each button of the page that does not leave the form; a list
            // it opens is cancelled, as by a person who changes nothing.
            for (QAbstractButton *b : page->findChildren<QAbstractButton *>()) {
                if (!b->isVisible() || !b->isEnabled() || qobject_cast<QAbstractButton *>(b)->isCheckable())
                    continue;
                drivers.push_back([&opened](QDialog &d) {
                    opened << d.windowTitle();
                    d.reject();
                });
                hands.click(b, b->rect().center());
                // Most buttons open no window: their driver is left unused.
                static_cast<void>(QTest::qWaitFor([&] { return drivers.empty(); }, 2000));
                drivers.clear();
                showPage(f, page);
                check(QStringLiteral("«%1» (%2)").arg(b->text(), b->objectName()));
            }
        }
        // The buttons that move between pages.
        for (QPushButton *b : {f.Avanti, f.Indietro})
            for (int n = 0; n < 5 && b->isEnabled(); ++n) {
                hands.click(b, b->rect().center());
                check(b->text());
            }
        hands.click(f.Fine, f.Fine->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000)) << "\"Fine\" closes the header";
    });
    ASSERT_TRUE(commands->NewDocumentDialog({}, QString()));
    answers.clear();
    // The invoice is left changed and saved at the end, still uncalculated:
    // the question whether to calculate it first is answered in a real box
    // with Return, and its totals are worked
    // out from the lines as they stand, with no window.
    // The job's look-up took the site's customer, with its own terms.
    EXPECT_TRUE(afterLookup.startsWith(QStringLiteral("CODCLI C0001, CODPAG R39,"))) << afterLookup.toStdString();
    EXPECT_EQ(afterTyping, QStringLiteral("CODCLI C0001, CODPAG RD, DESPAG Rimessa diretta, SPESEBANCA 3.05"));
    EXPECT_GT(walked, 20) << "the form's fields and commands were found";
    EXPECT_TRUE(opened.contains(QStringLiteral("Lista clienti/fornitori"))) << opened.join(u',').toStdString();
    EXPECT_TRUE(retaken.isEmpty()) << "il cliente ripreso da:\n" << retaken.join(u'\n').toStdString();
    EXPECT_EQ(stored("CODCLI"), QStringLiteral("C0001"));
    EXPECT_EQ(stored("CODPAG"), QStringLiteral("RD"));
    EXPECT_EQ(stored("SPESEBANCA"), QStringLiteral("3.05"));
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

} // namespace
