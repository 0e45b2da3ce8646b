// The windows that the start-up's first window leads to (the new-document
// chooser, the welcome dialog, the header form, the document list, the type
// card) and every look-up they offer, opened as a person does while the main
// window is still starting: each opens, nothing is said, and the start-up
// goes on to its end. A value of the data module that cannot be read is
// said in plain words, and the window goes on.

#include "DocumentsFixture.h"

#include "documents/TFLTDoc.h"
#include "documents/TFScTipi.h"
#include "documents/TFTDoc.h"
#include "documents/TFormTipi.h"
#include "core/PropertyList.h"
#include "shell/TFListaTab.h"
#include "shell/TFWelcome.h"
#include "ui/DBEdit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The way from the start-up's first window to the window whose look-ups are tried.
enum class StartRoute { FirstStartHeader, WelcomeNewHeader, WelcomeOpenList, ChooserTypeCard };

const char *routeName(StartRoute r)
{
    switch (r) {
    case StartRoute::FirstStartHeader: return "first start, chooser, header";
    case StartRoute::WelcomeNewHeader: return "welcome: Creare un nuovo documento, header";
    case StartRoute::WelcomeOpenList: return "welcome: Aprire un documento esistente, document list";
    case StartRoute::ChooserTypeCard: return "first start, chooser, type card";
    }
    return "";
}

class StartupWindowsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        sampleWorkSite = true; // a work site for the job look-ups
        DocumentsFixture::SetUp();
    }

    // A document named at the last close, so that the next start offers the welcome dialog.
    void leaveADocumentNamed()
    {
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        newDocument(QStringLiteral("FA"), QString::number(++m_number), QStringLiteral("C0001"));
        ASSERT_GT(session().NrInt(), 0);
        trigger("FileSalva");
        ASSERT_TRUE(window->close());
        commands = nullptr;
        window.reset();
        answers.clear();
    }

    // Clicks each look-up button of a window: the list that opens is
    // recorded (its caption and whether the main window had finished
    // starting) and left with "Esci".
    void tryLookups(QDialog &form, const QList<std::pair<QWidget *, const char *>> &buttons)
    {
        for (const auto &entry : buttons) {
            QWidget *page = entry.first;
            const char *name = entry.second;
            if (auto *f = qobject_cast<documents::TFTDoc *>(&form); f && page) {
                QTabBar *tabs = f->PageControl1->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(f->PageControl1->indexOf(page)).center());
                QApplication::processEvents();
            }
            auto *button = form.findChild<QPushButton *>(QLatin1String(name));
            if (!button) {
                ADD_FAILURE() << "no button " << name;
                continue;
            }
            drivers.push_front([this, name](QDialog &list) {
                opened << QStringLiteral("%1: %2").arg(QLatin1String(name), list.windowTitle());
                if (window->StartupDone())
                    finishedFirst << QLatin1String(name);
                click(list, "BitBtn2");
            });
            const std::size_t waiting = drivers.size();
            QTest::mouseClick(button, Qt::LeftButton);
            QApplication::processEvents();
            if (drivers.size() == waiting) {
                drivers.pop_front(); // nothing opened
                opened << QStringLiteral("%1: -").arg(QLatin1String(name));
            }
        }
    }

    // The header form of a new invoice: a customer typed, then its look-ups.
    Driver headerLookups()
    {
        return [this](QDialog &form) {
            auto &f = static_cast<documents::TFTDoc &>(form);
            QLineEdit *customer = f.Edit(QStringLiteral("CODCLI"));
            QApplication::setActiveWindow(&f);
            customer->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(customer, QStringLiteral("C0001"));
            QTest::keyClick(customer, Qt::Key_Tab);
            tryLookups(form, {{f.Tabcliente, "BtnCliente"},
                              {f.Tabcliente, "BtnCommessa"},
                              {f.Tabcliente, "BtnListino"},
                              {f.TabPag, "BtnPagamento"},
                              {f.TabPag, "BtnBanca"},
                              {f.TabDest, "BtnDestinatario"},
                              {f.TabDest, "BtnCausale"},
                              {f.TabDest, "BtnAgente"}});
            click(form, "Fine");
        };
    }
    const QStringList headerLists = {QStringLiteral("BtnCliente: Lista clienti/fornitori"),
                                     QStringLiteral("BtnCommessa: Lista commesse"),
                                     QStringLiteral("BtnListino: Listini"),
                                     QStringLiteral("BtnPagamento: Lista pagamenti"),
                                     QStringLiteral("BtnBanca: Lista banche"),
                                     QStringLiteral("BtnDestinatario: Lista clienti/fornitori"),
                                     QStringLiteral("BtnCausale: Lista causali di magazzino"),
                                     QStringLiteral("BtnAgente: Lista agenti")};

    Driver welcome(QRadioButton *shell::TFWelcome::*choice)
    {
        return [choice](QDialog &d) {
            auto *w = qobject_cast<shell::TFWelcome *>(&d);
            ASSERT_NE(w, nullptr) << d.objectName().toStdString();
            QTest::mouseClick(w->*choice, Qt::LeftButton);
            click(d, "BitBtn1");
        };
    }

    QStringList opened;        // "button: list caption", "button: -" when nothing opened
    QStringList finishedFirst; // buttons whose list opened after the start-up had ended
    int m_number = 0;          // the numbers of the invoices made
};

class StartupRouteTest : public StartupWindowsTest, public ::testing::WithParamInterface<StartRoute> {};

TEST_P(StartupRouteTest, EveryLookUpTheFirstWindowLeadsToOpensBeforeTheStartUpEnds)
{
    const StartRoute route = GetParam();
    SCOPED_TRACE(routeName(route));
    if (route == StartRoute::WelcomeNewHeader || route == StartRoute::WelcomeOpenList)
        leaveADocumentNamed();
    QStringList expected;
    switch (route) {
    case StartRoute::FirstStartHeader:
    case StartRoute::WelcomeNewHeader:
        if (route == StartRoute::WelcomeNewHeader)
            drivers.push_back(welcome(&shell::TFWelcome::RadioButton3));
        answers.inputAnswers.push_back(QString::number(++m_number));
        drivers.push_back(chooseType(QStringLiteral("FA")));
        drivers.push_back(headerLookups());
        expected = headerLists;
        break;
    case StartRoute::WelcomeOpenList:
        drivers.push_back(welcome(&shell::TFWelcome::RadioButton1));
        drivers.push_back(chooseType(QStringLiteral("FA")));
        drivers.push_back([this](QDialog &list) {
            EXPECT_NE(qobject_cast<documents::TFLTDoc *>(&list), nullptr) << list.objectName().toStdString();
            tryLookups(list, {{nullptr, "BtnCliente"}, {nullptr, "BtnCommessa"}});
            click(list, "BitBtn2");
        });
        answers.retryAnswers.push_back(false); // no document: go on without one
        expected = {QStringLiteral("BtnCliente: Lista clienti/fornitori"), QStringLiteral("BtnCommessa: Lista commesse")};
        break;
    case StartRoute::ChooserTypeCard:
        drivers.push_back([this](QDialog &chooser) {
            drivers.push_front([this](QDialog &card) {
                EXPECT_NE(qobject_cast<documents::TFScTipi *>(&card), nullptr) << card.objectName().toStdString();
                tryLookups(card, {{nullptr, "BtnCodNum"}, {nullptr, "BtnCausale"}, {nullptr, "BtnCsp"}});
                click(card, "BitBtn2");
            });
            click(chooser, "Aggiungi");
            click(chooser, "BitBtn2");
        });
        // A new type takes its numbering from its code: no list of numberings.
        expected = {QStringLiteral("BtnCodNum: -"), QStringLiteral("BtnCausale: Lista causali di magazzino"),
                    QStringLiteral("BtnCsp: Piano dei CONTI")};
        break;
    }
    start();
    EXPECT_EQ(opened, expected);
    EXPECT_TRUE(finishedFirst.isEmpty()) << finishedFirst.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(window->StartupDone()) << "the start-up went on to its end";
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(answers.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty())
        << answers.texts().join(QLatin1Char('|')).toStdString();
    if (route == StartRoute::FirstStartHeader || route == StartRoute::WelcomeNewHeader) {
        EXPECT_GT(session().NrInt(), 0) << "the new invoice is open";
    }
}

INSTANTIATE_TEST_SUITE_P(Routes, StartupRouteTest,
                         ::testing::Values(StartRoute::FirstStartHeader, StartRoute::WelcomeNewHeader,
                                           StartRoute::WelcomeOpenList, StartRoute::ChooserTypeCard));

// A value of the data module that cannot be read as what it stands for
// (never set, or set to no truth value by a plug-in) is said naming the
// value, and the window stays as it was: no list, nothing stored.
TEST_F(StartupWindowsTest, AValueThatCannotBeReadIsSaidAndTheWindowGoesOn)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    const struct {
        const char *key;
        QVariant value;
        const char *said;
    } values[] = {
        {"IsLombreto", QString(), "Impossibile leggere «IsLombreto»: il valore non è stato impostato."},
        {"IsLombreto", QStringLiteral("forse"), "Impossibile leggere «IsLombreto»: «forse» non è un valore logico."},
        {"IsSemprulo", QString(), "Impossibile leggere «IsSemprulo»: il valore non è stato impostato."},
    };
    for (const auto &v : values) {
        SCOPED_TRACE(std::string(v.key) + " = \"" + v.value.toString().toStdString() + "\"");
        core::TPropertyList &properties = *dati().GetPropertyList();
        const QVariant kept = properties.GetVarObject(QLatin1String(v.key))->GetValue();
        properties.SetValue(QLatin1String(v.key), v.value);
        answers.clear();
        bool stayed = false;
        if (QLatin1String(v.key) == QLatin1String("IsLombreto")) {
            // The header's job look-up.
            drivers.push_back([&](QDialog &form) {
                auto &f = static_cast<documents::TFTDoc &>(form);
                click(form, "BtnCommessa");
                stayed = f.isVisible();
                click(form, "Fine");
            });
            trigger("FileTestata");
        } else {
            // The type card's counter-account, from the chooser of "Nuovo documento".
            drivers.push_back([&](QDialog &chooser) {
                drivers.push_front([&](QDialog &card) {
                    click(card, "BtnCsp");
                    stayed = card.isVisible();
                    click(card, "BitBtn2");
                });
                click(chooser, "Aggiungi");
                click(chooser, "BitBtn2");
            });
            trigger("FileNuovo");
        }
        properties.SetValue(QLatin1String(v.key), kept);
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(v.said)});
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(window->isVisible());
    }
}

} // namespace
