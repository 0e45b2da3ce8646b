// The work voucher: its code, the template proposed and remembered, and what
// the shipped template prints.

#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/ScriptedUserInteraction.h"
#include "reports/PageModel.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportEngine.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"
#include "worksites/TWStampaBuono.h"

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using worksites::TWStampaBuono;

namespace {

// Folder of the templates shipped with the program, set at build time through WORKSITES_TEMPLATES.
const QString Shipped = QStringLiteral(WORKSITES_TEMPLATES);

class TWStampaBuonoTest : public ::testing::Test {
protected:
    // The window takes today's date from the platform clock, so every test sees 5 March 2024.
    // TearDown removes the clock so later tests do not see it.
    void SetUp() override { platform::setClock(&clock); }
    void TearDown() override { platform::setClock(nullptr); }

    // Builds and shows a voucher for a fixed addressee, with dir as the program folder and Shipped
    // as the template source.
    std::unique_ptr<TWStampaBuono> voucher()
    {
        worksites::VoucherSite site;
        site.addressee = QStringLiteral("BIANCHI COSTRUZIONI SPA");
        site.address = QStringLiteral("VIA DEI CANTIERI 4");
        site.postcode = QStringLiteral("24121");
        site.town = QStringLiteral("BERGAMO");
        site.province = QStringLiteral("BG");
        auto v = std::make_unique<TWStampaBuono>(site, dir.path(), Shipped, dialogs, &answers);
        v->show();
        QApplication::processEvents();
        return v;
    }
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Moves focus into the widget as Tab would. Entering the code field is when the code fills
    // itself in.
    static void enter(QWidget *w)
    {
        w->activateWindow();
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // Collects the non-blank texts of every item on every page, in page order.
    QStringList printed(const reports::PageModel &model)
    {
        QStringList out;
        for (const reports::Page &p : model.pages)
            for (const reports::PageItem &i : p.items)
                if (!i.text.trimmed().isEmpty())
                    out << i.text;
        return out;
    }

    platform::FixedClock clock{QDate(2024, 3, 5)};
    testsupport::TempDir dir;
    platform::ScriptedUserInteraction answers;
    reports::ScriptedReportDialogs dialogs;
};

TEST_F(TWStampaBuonoTest, TheCodeComesFromTheDateAndTheTechnicianOnceAndIsNeverReplaced)
{
    struct Case {
        QDate date;
        QString technician, code;
    };
    // The code is year, month and day with no zero padding, a slash, then at most the first four
    // characters of the technician with case kept. For example, 2024-03-05 with OPERAIO1 gives
    // "202435/OPER", "AB" stays whole, and no technician leaves nothing after the slash.
    for (const Case &c : {Case{{2024, 3, 5}, QStringLiteral("OPERAIO1"), QStringLiteral("202435/OPER")},
                          Case{{2024, 3, 5}, QStringLiteral("AB"), QStringLiteral("202435/AB")},
                          Case{{2024, 11, 25}, QString(), QStringLiteral("20241125/")},
                          Case{{2025, 1, 1}, QStringLiteral("Rossi Mario"), QStringLiteral("202511/Ross")}})
        EXPECT_EQ(TWStampaBuono::VoucherCode(c.date, c.technician), c.code) << c.code.toStdString();

    auto v = voucher();
    EXPECT_EQ(v->EdData->date(), QDate(2024, 3, 5));
    type(v->EdTecnico, QStringLiteral("OPERAIO1"));
    enter(v->EdCodice);
    EXPECT_EQ(v->EdCodice->text(), QStringLiteral("202435/OPER"));
    // Back to the technician and the date, then into the code again: kept.
    type(v->EdTecnico, QStringLiteral("ALTRO"));
    v->EdData->setDate({2024, 4, 9});
    enter(v->EdCodice);
    EXPECT_EQ(v->EdCodice->text(), QStringLiteral("202435/OPER"));
    // A code typed by the user stays too.
    type(v->EdCodice, QStringLiteral("X-1"));
    enter(v->EdTecnico);
    enter(v->EdCodice);
    EXPECT_EQ(v->EdCodice->text(), QStringLiteral("X-1"));
}

TEST_F(TWStampaBuonoTest, TheShippedTemplateIsProposedAndPrintsTheAddresseeWithTheWorkPlaceAddress)
{
    testsupport::UserSettingsGuard settingsGuard; // the folder saved in is remembered
    // The shipped file is the layout the program makes (regenerate with WORKSITES_WRITE_TEMPLATE=1).
    const QString shipped = Shipped + QStringLiteral("/BuonoLavoro.Rtm");
    if (qEnvironmentVariableIsSet("WORKSITES_WRITE_TEMPLATE"))
        reports::ReportTemplate::save(TWStampaBuono::DefaultLayout(), shipped);
    QFile file(shipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The shipped file must equal, byte for byte, what DefaultLayout writes now.
    EXPECT_EQ(file.readAll(), reports::ReportTemplate::write(TWStampaBuono::DefaultLayout()));

    // No settings file: the template in the program folder, copied there from the shipped one.
    auto v = voucher();
    const QString local = dir.file(QStringLiteral("BuonoLavoro.Rtm"));
    EXPECT_EQ(v->FE->text(), local);
    EXPECT_TRUE(QFileInfo::exists(local));

    type(v->EdTecnico, QStringLiteral("OPERAIO1"));
    enter(v->EdCodice);
    v->MemoNote->setPlainText(QStringLiteral("Sostituzione quadro elettrico"));
    reports::PageModel model;
    // Handles the preview dialog: it keeps the page model, queues a PDF name, saves and returns 0.
    dialogs.onModal = [&](QDialog &d) {
        auto *preview = qobject_cast<reports::TFPreview *>(&d);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return 0;
        model = preview->model();
        dialogs.fileNames.push_back(dir.file(QStringLiteral("buono.pdf")));
        preview->SavePdfClick();
        return 0;
    };
    QTest::mouseClick(v->BStampa, Qt::LeftButton);
    const QStringList texts = printed(model);
    // Postcode, town and province print on one line separated by spaces, and the date prints as
    // dd/MM/yyyy from the clock.
    for (const char *expected : {"BIANCHI COSTRUZIONI SPA", "VIA DEI CANTIERI 4", "24121 BERGAMO BG", "OPERAIO1",
                                 "202435/OPER", "05/03/2024", "Sostituzione quadro elettrico"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join('|').toStdString();
    EXPECT_EQ(model.pages.size(), 1);
    QFile pdf(dir.file(QStringLiteral("buono.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The template used is remembered in the program folder's settings.
    platform::IniFile ini(dir.file(QStringLiteral("Tarvello.ini")));
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(QStringLiteral("Report"), QStringLiteral("BuonoLavoro")), local);
}

TEST_F(TWStampaBuonoTest, ARememberedTemplateIsProposedAndABadOneIsRefusedWithItsMessage)
{
    // A file that is not a template, stored in the settings before the window opens.
    const QString bad = dir.file(QStringLiteral("rotto.rtm"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("non un modello");
    }
    platform::IniFile ini(dir.file(QStringLiteral("Tarvello.ini")));
    ini.writeString(QStringLiteral("Report"), QStringLiteral("BuonoLavoro"), bad);
    ASSERT_TRUE(ini.save());
    auto v = voucher();
    EXPECT_EQ(v->FE->text(), bad);
    // Any modal window fails the test, because a bad template must only warn.
    dialogs.onModal = [](QDialog &) {
        ADD_FAILURE() << "no window expected";
        return 0;
    };
    QTest::mouseClick(v->BStampa, Qt::LeftButton);
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Warning),
              QStringList{QStringLiteral("Impossibile caricare dati compatibili con il modulo.")});
    // With the path emptied, the edit button warns that a valid .RTM file must be chosen.
    v->FE->clear();
    QTest::mouseClick(v->BModifica, Qt::LeftButton);
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Warning).last(),
              QStringLiteral("E' necessario selezionare un file .RTM valido"));
}

} // namespace
