// Pictures of the document list, the selective line import and the fast
// entry, for a person to look at: an order of the sample company becomes a
// delivery note through the selective import, then three codes are typed in
// the fast entry. Runs only when TARVELLO_SCREENSHOT_DIR names a folder
// (tests/documents/screenshot.sh does it under Xvfb); skipped otherwise.

#include "DocumentsFixture.h"

#include "documents/TFIns.h"
#include "documents/TFImpSel.h"
#include "documents/TFLTDoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace {

class LineScreenshots : public DocumentsFixture {
protected:
    void SetUp() override
    {
        folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR");
        if (folder.isEmpty())
            GTEST_SKIP() << "TARVELLO_SCREENSHOT_DIR not set";
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    static void save(QWidget &w, const QString &file)
    {
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(file, "PNG")) << file.toStdString();
    }
    QString folder;
};

TEST_F(LineScreenshots, AnOrderBecomesADeliveryNoteThenFastEntry)
{
    const QString dir = folder;
    double riga = -1;
    // Two orders of Rossi Impianti, one of Bianchi, saved.
    newDocument(QStringLiteral("OC"), QStringLiteral("1"), QStringLiteral("C0001"));
    for (const auto &[code, qty] : {std::pair{"CAVO3G15", 100.0}, std::pair{"PRESA16", 12.0}, std::pair{"INTER1P", 8.0},
                                    std::pair{"MAGN16", 3.0}})
        commands->InsertWarehouseLine(QString::fromLatin1(code), riga, qty);
    ASSERT_TRUE(commands->SaveDocument());
    newDocument(QStringLiteral("OC"), QStringLiteral("2"), QStringLiteral("C0001"));
    commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 6);
    ASSERT_TRUE(commands->SaveDocument());
    newDocument(QStringLiteral("OC"), QStringLiteral("3"), QStringLiteral("C0002"));
    commands->InsertWarehouseLine(QStringLiteral("DIFF25"), riga, 2);
    ASSERT_TRUE(commands->SaveDocument());

    // A delivery note for Rossi takes two lines of the first order.
    newDocument(QStringLiteral("BO"), QStringLiteral("1"), QStringLiteral("C0001"));
    answers.clear();
    drivers.push_back(chooseType(QStringLiteral("OC")));
    drivers.push_back([dir](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        list.CheckSelettiva->setChecked(true);
        clickRow(list.DBGrid1, QStringLiteral("NUMDOC"), QStringLiteral("1"));
        save(d, dir + QStringLiteral("/lista-importazione.png"));
        click(d, "BtnImporta");
    });
    drivers.push_back([dir](QDialog &d) {
        auto &form = static_cast<documents::TFImpSel &>(d);
        form.resize(760, 320);
        ui::DBGrid *grid = form.DBGrid1;
        grid->selectRow(0);
        grid->selectionModel()->select(grid->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        save(d, dir + QStringLiteral("/righe-selettive.png"));
        click(d, "BtnImporta");
    });
    trigger("InserisciDocumento");

    // Fast entry: three codes, one of them by the supplier list.
    drivers.push_back([dir](QDialog &d) {
        auto &form = static_cast<documents::TFIns &>(d);
        for (const char *code : {"DIFF25", "LED18"}) {
            QTest::keyClicks(form.Edit3, QStringLiteral("2"));
            QTest::keyClicks(form.Edit1, QString::fromLatin1(code));
            QTest::keyClick(form.Edit1, Qt::Key_Return);
            form.Edit1->clear();
            form.Edit3->clear();
        }
        QTest::keyClicks(form.Edit1, QStringLiteral("MANOD"));
        QTest::keyClicks(form.Edit3, QStringLiteral("4"));
        save(d, dir + QStringLiteral("/inserimento-veloce.png"));
        QTest::keyClick(form.Edit3, Qt::Key_Return);
        click(d, "BitBtn2");
    });
    trigger("DocumentoInserimentoVeloce");
    window->resize(1280, 860);
    save(*window, dir + QStringLiteral("/bolla-da-ordine.png"));
    trigger("FileSalva");

    // The list of this year's orders: the first one is now imported.
    drivers.push_back(chooseType(QStringLiteral("OC")));
    drivers.push_back([dir](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        save(d, dir + QStringLiteral("/lista-documenti.png"));
        Q_UNUSED(list)
        click(d, "BitBtn2");
    });
    trigger("FileApri");
}

} // namespace
