// Pictures of the site printouts and of the rich-text editor for a person to
// look at. Runs only when TARVELLO_SCREENSHOT_DIR names a folder
// (tests/worksites/rtf-screenshot.sh does it under Xvfb); skipped otherwise.

#include "SiteFixture.h"

#include "reports/ReportDialogs.h"
#include "worksites/SitePrintouts.h"
#include "worksites/TWRichEdit.h"

#include <QApplication>
#include <QTest>
#include <QTextEdit>

namespace {

class RtfScreenshots : public SiteFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
        SiteFixture::SetUp();
    }
    // The printout as the editor reads it, on screen.
    void picture(const QString &rtf, const QString &file)
    {
        worksites::TWRichEdit editor(dialogs, answers);
        ASSERT_TRUE(editor.loadFile(rtf));
        editor.editor()->setLineWrapMode(QTextEdit::WidgetWidth);
        editor.resize(1000, 700);
        editor.show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&editor);
        QApplication::processEvents();
        EXPECT_TRUE(editor.grab().save(folder + u'/' + file, "PNG"));
    }
    QString folder;
    reports::ScriptedReportDialogs dialogs;
};

TEST_F(RtfScreenshots, PrintoutsInTheEditor)
{
    loadReports(QStringLiteral("CANT01"));
    worksites::SitePrintouts p(*dati, answers, opener, workstation, programFolder);
    worksites::SitePrintouts::ReportOptions o;
    o.fromText = QStringLiteral("01/01/2024");
    o.toText = QStringLiteral("31/12/2024");
    ASSERT_TRUE(p.printDetailed(*sites, *reportList, o));
    picture(p.lastOutput(), QStringLiteral("verbali-dettagliata.png"));
    ASSERT_TRUE(p.printMerged(*sites, *reportList, o));
    picture(p.lastOutput(), QStringLiteral("verbali-accorpata.png"));
    worksites::SitePrintouts::SearchOptions s;
    s.from = QDate(2024, 3, 1);
    s.to = QDate(2024, 4, 30);
    ASSERT_TRUE(p.printSearch(s));
    picture(p.lastOutput(), QStringLiteral("ricerca-articoli.png"));
}

} // namespace
