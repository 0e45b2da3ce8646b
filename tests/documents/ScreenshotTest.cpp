// Pictures of the document windows for a person to look at. Runs only when
// TARVELLO_SCREENSHOT_DIR names a folder (tests/documents/screenshot.sh does
// it under Xvfb); skipped otherwise.

#include "DocumentsFixture.h"

#include "documents/TFTDoc.h"
#include "ui/DBEdit.h"

#include <QTabWidget>

namespace {

// Grabs the document windows into PNG files under the folder that TARVELLO_SCREENSHOT_DIR names,
// for a person to look at rather than to check values.
class Screenshots : public DocumentsFixture {
protected:
    void SetUp() override
    {
        // The folder is read before the base SetUp, so a run without it skips at once and never
        // starts the fixture's windows.
        folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
        DocumentsFixture::SetUp();
    }
    static void save(QWidget &w, const QString &file)
    {
        // Pending events are handled first, so the picture shows the layout and text of the steps
        // just done.
        QApplication::processEvents();
        // A file that cannot be written fails the test with its name instead of leaving a missing
        // picture unnoticed.
        EXPECT_TRUE(w.grab().save(file, "PNG")) << file.toStdString();
    }
    QString folder;
};

TEST_F(Screenshots, ChooserHeaderFormAndADocumentOfSeveralLines)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // The lambdas capture this copy by value, so they need neither the fixture nor the member once
    // they run.
    const QString dir = folder;
    // The input question the new document asks is answered with 12.
    answers.inputAnswers.push_back(QStringLiteral("12"));
    drivers.push_back([dir](QDialog &chooser) {
        // The chooser is given a fixed size so its picture does not depend on the default size.
        chooser.resize(640, 360);
        clickType(chooser, QStringLiteral("FA"));
        save(chooser, dir + QStringLiteral("/tipi-documento.png"));
        click(chooser, "BitBtn1");
    });
    drivers.push_back([dir](QDialog &form) {
        click(form, "BtnCliente");
        save(form, dir + QStringLiteral("/testata-cliente.png"));
        click(form, "Avanti");
        save(form, dir + QStringLiteral("/testata-pagamenti.png"));
        click(form, "Fine");
    });
    drivers.push_back([](QDialog &list) {
        clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                 QStringLiteral("C0001"));
        click(list, "BitBtn1");
    });
    trigger("FileNuovo");
    double riga = -1;
    for (const auto &[code, qty] : {std::pair{"CAVO3G15", 50.0}, std::pair{"PRESA16", 6.0}, std::pair{"INTER1P", 4.0},
                                    std::pair{"MAGN16", 2.0}, std::pair{"DIFF25", 1.0}, std::pair{"MANOD", 6.0}})
        commands->InsertWarehouseLine(QString::fromLatin1(code), riga, qty);
    commands->InsertPriceListLine(QStringLiteral("ELN"), QStringLiteral("BTI-N4316"), riga);
    commands->InsertCommentLine(QStringLiteral("LAVORI ESEGUITI PRESSO LA SEDE DI VIA DANTE"), riga);
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
    trigger("CalcoliDocumento");
    window->resize(1280, 860);
    save(*window, dir + QStringLiteral("/documento.png"));
    drivers.push_back([dir](QDialog &form) {
        auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        // Page 4 is shown and ComputeSummary run so the figures are filled in before the page is
        // saved as testata-totali.png.
        pages->setCurrentIndex(4);
        static_cast<documents::TFTDoc &>(form).ComputeSummary();
        save(form, dir + QStringLiteral("/testata-totali.png"));
        click(form, "Annulla");
    });
    trigger("FileTestata");
}

TEST_F(Screenshots, HeaderFormWithACustomerCodeTypedByHand)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    const QString dir = folder;
    answers.inputAnswers.push_back(QStringLiteral("13"));
    drivers.push_back(chooseType(QStringLiteral("FA")));
    drivers.push_back([dir](QDialog &form) {
        auto *code = static_cast<documents::TFTDoc &>(form).Edit(QStringLiteral("CODCLI"));
        QApplication::setActiveWindow(&form);
        code->setFocus();
        // The code is typed and Tab leaves the field, so the picture shows the form after the
        // typed customer code has been taken in.
        QTest::keyClicks(code, QStringLiteral("C0001"));
        QTest::keyClick(code, Qt::Key_Tab);
        save(form, dir + QStringLiteral("/testata-codice-digitato.png"));
        click(form, "Fine");
    });
    trigger("FileNuovo");
}

} // namespace
