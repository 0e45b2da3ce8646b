// The VAT codes as the header form and the line editor offer them, and what
// the header form's "&Fine" leaves in the main window's lines grid.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "ui/DBLookupCombo.h"
#include "ui/DatasetModel.h"

#include <QTabWidget>

namespace {

// Each test starts on a new FA document for customer C0002 holding one LED18 warehouse line, so
// the VAT lists and the grid already have a line to show.
class VatListsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // Drivers are queued before the call that opens the dialogs they handle: the chooser here,
        // then the type choice and the header form for NewDocumentDialog.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.inputAnswers.push_back(QStringLiteral("7"));
        drivers.push_back(chooseType(QStringLiteral("FA")));
        drivers.push_back([](QDialog &form) { click(form, "Fine"); });
        ASSERT_TRUE(commands->NewDocumentDialog({}, QStringLiteral("C0002")));
        // Cleared once the document exists, so the queued "7" cannot answer a later request.
        answers.clear();
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 2));
    }
    // Every entry's text in list order; an empty combo gives an empty list.
    static QStringList items(QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
    // The column name is spliced into the SQL text because only values can be bound; the session's
    // document number is bound as ?1.
    QVariant header(const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)),
                      {session().NrInt()});
    }
};

TEST_F(VatListsTest, TheCollectionExpensesVatIsChosenAmongTheVatCodes)
{
    QStringList offered;
    drivers.push_back([&](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        // The combo lives on TabSheet1; making that page current lets it take the keyboard.
        f.PageControl1->setCurrentWidget(f.TabSheet1);
        ui::DBLookupCombo *combo = f.ComboIvaSpBanca;
        ASSERT_NE(combo, nullptr);
        offered = items(combo);
        // Down the list with the arrow key to "10 - 10%".
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Home);
        // Bounded by the entry count, so a list without "10 - 10%" ends after count presses and
        // fails the check below instead of looping.
        for (int i = 0; i < combo->count() && combo->currentText() != QLatin1String("10 - 10%"); ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), "10 - 10%");
        click(form, "Fine");
    });
    trigger("FileTestata");
    EXPECT_TRUE(offered.contains(QStringLiteral("22 - 22%"))) << offered.join('|').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("FCI - F.C.I."))) << offered.join('|').toStdString();
    // Read back from doct00 after Fine, so it shows what the form stored, not what the combo
    // showed.
    EXPECT_EQ(header("IVASPBANCA").toString().trimmed(), "10");
}

TEST_F(VatListsTest, TheLineEditorShowsEachVatCodeWithItsShortDescription)
{
    QStringList offered;
    QString current;
    drivers.push_back([&](QDialog &editor) {
        auto &e = static_cast<documents::TFRiga &>(editor);
        offered = items(e.ComboIva);
        current = e.ComboIva->currentText();
        click(editor, "BitBtn2");
    });
    // Opens the line editor on the current line, the LED18 line from SetUp, whose code is expected
    // to show as "22 - 22%".
    trigger("DocumentoModificaRiga");
    EXPECT_TRUE(offered.contains(QStringLiteral("4 - 4%"))) << offered.join('|').toStdString();
    EXPECT_EQ(current, "22 - 22%");
}

TEST_F(VatListsTest, FineOfTheHeaderShowsTheLinesAsTheyStandNow)
{
    ui::DBGrid *grid = window->DBGrid1;
    const int column = grid->datasetModel()->columnOf(QStringLiteral("DESCRIZION"));
    ASSERT_GE(column, 0);
    // Reads the grid's model at each call, so before and after both see what the grid shows at
    // that moment.
    const auto shown = [&] { return grid->model()->data(grid->model()->index(0, column)).toString().trimmed(); };
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const QString before = shown();
    drivers.push_back([&](QDialog &form) {
        // Meanwhile the working line changes underneath the grid.
        db().exec(QStringLiteral("UPDATE %1 SET DESCRIZION = 'LED 18W CAMBIATO'")
                      .arg(db().qualifiedName(tmp().Documento->tableDef())));
        click(form, "Fine");
    });
    trigger("FileTestata");
    // Proves the old text differed, so the check below shows a reload rather than an unchanged
    // value.
    EXPECT_NE(before, "LED 18W CAMBIATO");
    EXPECT_EQ(shown(), "LED 18W CAMBIATO");
}

} // namespace
