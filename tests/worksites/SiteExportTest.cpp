// Reports exported into a new invoice or delivery note: their lines after
// two comment lines each, numbering continued, and the reports marked only
// by the save of the new document.

#include "WorkSitesFixture.h"

#include "worksites/SiteExport.h"

using namespace worksites;

namespace {

class SiteExportTest : public WorkSitesFixture {
protected:
    void SetUp() override
    {
        WorkSitesFixture::SetUp();
        startWithReportTypes();
        addSite(1, QStringLiteral("S1"), QStringLiteral("C0002"));
        r1 = addReport("BL", "1", "S1", {2024, 3, 4}, {{"PRESA16", 2}, {"MANOD", 3}});
        r2 = addReport("BR", "2", "S1", {2024, 3, 5}, {{"PRESA16", 1}});
        r3 = addReport("BL", "3", "S1", {2024, 3, 8}, {{"CAVO3G15", 25}});
        site.code = QStringLiteral("S1");
        site.description = QStringLiteral("Lavori S1");
        site.customer = QStringLiteral("C0002");
        site.destination = QStringLiteral("C0002");
    }

    // The new-document dialog answered: the type, its number, the header form's OK.
    void answerNewDocument(const QString &type, const QString &number)
    {
        drivers.push_back(chooseType(type));
        answers.inputAnswers.push_back(number);
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    }

    qint64 r1 = 0, r2 = 0, r3 = 0;
    ExportedSite site;
};

TEST_F(SiteExportTest, ThreeReportsGoIntoOneInvoiceInOrderWithTheirCommentLinesAndAreMarkedOnlyWhenItIsSaved)
{
    const qint64 before = session().NrInt();
    answerNewDocument(QStringLiteral("FA"), QStringLiteral("5"));
    ASSERT_TRUE(ExportReports(*commands, site, {r1, r2, r3}, QStringLiteral("Fattura")));
    const qint64 abandoned = session().NrInt();
    ASSERT_NE(abandoned, before);
    EXPECT_EQ(session().TipoDoc(), QStringLiteral("FA"));
    engine::Table &header = *dati().DocT00;
    EXPECT_EQ(qint64(header.fieldByName(QStringLiteral("NUMERO")).asFloat()), abandoned);
    EXPECT_EQ(header.fieldByName(QStringLiteral("CODCLI")).asString(), QStringLiteral("C0002"));
    EXPECT_EQ(header.fieldByName(QStringLiteral("CCOMMESSA")).asString(), QStringLiteral("S1"));
    EXPECT_EQ(header.fieldByName(QStringLiteral("DCOMMESSA")).asString(), QStringLiteral("Lavori S1"));
    EXPECT_EQ(workingLines(),
              (QStringList{"100  0", "200 RIF. BUONO DI LAVORO N° 1 DEL 04/03/2024 0",
                           "300 PRESA BIPASSO 10/16A BIANCA 2", "400 MANODOPERA ELETTRICISTA (ORA) 3", "500  0",
                           "600 RIF. BUONO DI RIENTRO N° 2 DEL 05/03/2024 0", "700 PRESA BIPASSO 10/16A BIANCA -1",
                           "800  0", "900 RIF. BUONO DI LAVORO N° 3 DEL 08/03/2024 0",
                           "1000 CAVO FG16OR16 3G1,5 MMQ 25"}));
    EXPECT_TRUE(session().Modificato());
    // Nothing is marked while the invoice is not saved.
    for (qint64 r : {r1, r2, r3}) {
        EXPECT_EQ(flags(r), QStringLiteral("0 0 0"));
        EXPECT_EQ(importedLines(r), 0);
    }

    // The invoice is abandoned: a second export asks to save it, the user says No.
    answers.yesNoAnswers.push_back(false);
    answerNewDocument(QStringLiteral("FA"), QStringLiteral("6"));
    ASSERT_TRUE(ExportReports(*commands, site, {r1, r2, r3}, QStringLiteral("Fattura")));
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Documento modificato. Vuoi salvare le modifiche?")));
    const qint64 saved = session().NrInt();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {double(abandoned)}).toInt(), 0);
    for (qint64 r : {r1, r2, r3})
        EXPECT_EQ(flags(r), QStringLiteral("0 0 0"));
    EXPECT_EQ(workingLines().size(), 10);

    // Saved: the invoice holds the lines and every report is marked invoiced, with its lines.
    ASSERT_TRUE(commands->SaveDocument());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {double(saved)}).toInt(), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(RIGA) FROM docd00 WHERE NUMERO = ?1"), {double(saved)}).toInt(), 1000);
    EXPECT_EQ(flags(r1), QStringLiteral("1 0 1"));
    EXPECT_EQ(flags(r2), QStringLiteral("1 0 1"));
    EXPECT_EQ(flags(r3), QStringLiteral("1 0 1"));
    EXPECT_EQ(importedLines(r1), 2);
    EXPECT_EQ(importedLines(r2), 1);
    EXPECT_EQ(importedLines(r3), 1);
}

TEST_F(SiteExportTest, ADeliveryNoteContinuesAfterItsOwnLinesAndMarksTheReportsDelivered)
{
    // C0001's card adds a comment line to every new document: the export follows it.
    site.customer = QStringLiteral("C0001");
    answerNewDocument(QStringLiteral("BO"), QStringLiteral("7"));
    ASSERT_TRUE(ExportReports(*commands, site, {r3, r1}, QStringLiteral("DDT")));
    EXPECT_EQ(workingLines(),
              (QStringList{"100 Consegna in cantiere previo appuntamento 0", "200  0",
                           "300 RIF. BUONO DI LAVORO N° 3 DEL 08/03/2024 0", "400 CAVO FG16OR16 3G1,5 MMQ 25",
                           "500  0", "600 RIF. BUONO DI LAVORO N° 1 DEL 04/03/2024 0",
                           "700 PRESA BIPASSO 10/16A BIANCA 2", "800 MANODOPERA ELETTRICISTA (ORA) 3"}));
    ASSERT_TRUE(commands->SaveDocument());
    EXPECT_EQ(flags(r1), QStringLiteral("1 1 0"));
    EXPECT_EQ(flags(r3), QStringLiteral("1 1 0"));
    EXPECT_EQ(flags(r2), QStringLiteral("0 0 0"));
}

TEST_F(SiteExportTest, NothingHappensWithoutReportsOrWhenTheNewDocumentIsCancelled)
{
    const qint64 open = session().NrInt();
    EXPECT_FALSE(ExportReports(*commands, site, {}, QStringLiteral("Fattura")));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Selezionare almeno un verbale.")});
    // The chooser left with its cancel button.
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    EXPECT_FALSE(ExportReports(*commands, site, {r1}, QStringLiteral("Fattura")));
    EXPECT_EQ(session().NrInt(), open);
    EXPECT_EQ(flags(r1), QStringLiteral("0 0 0"));
    // A report deleted meanwhile is named and the others go on.
    answerNewDocument(QStringLiteral("FA"), QStringLiteral("8"));
    ASSERT_TRUE(commands->host().store().DeleteDocument(r2));
    answers.clear();
    ASSERT_TRUE(ExportReports(*commands, site, {r2, r3}, QStringLiteral("Fattura")));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Documento non trovato.")});
    EXPECT_EQ(workingLines().size(), 3);
}

} // namespace
