// "Nota materiali" from the print menu, through the program's own dialogs: a
// quantity typed in its grid keeps the unit price, and the line and the
// supplier's total follow the quantity, on screen and on paper.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "printing/TFRNotaMateriale.h"
#include "reports/TFPreview.h"
#include "tests/support/ModalScripts.h"

#include <QRadioButton>

namespace {

class TFRNotaMaterialeTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
    }
    // The grid cell of the merged line with that description.
    static QModelIndex cell(ui::DBGrid *grid, const QString &description, const char *field)
    {
        const int described = grid->datasetModel()->columnOf(QStringLiteral("DESCRIZION"));
        const int column = grid->datasetModel()->columnOf(QLatin1String(field));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, described).data().toString().trimmed() == description)
                return grid->model()->index(row, column);
        return {};
    }
    // A person clicks the cell, presses F2, types and presses Enter.
    static void typeInCell(ui::DBGrid *grid, const QModelIndex &index, const QString &text)
    {
        ASSERT_TRUE(index.isValid());
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F2);
        QApplication::processEvents();
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "the cell opens for typing";
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(TFRNotaMaterialeTest, AQuantityTypedKeepsTheUnitPriceAndTheTotalsFollowIt)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("3"), QStringLiteral("C0001"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 10));
    drivers.push_back([](QDialog &editor) {
        type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("PREZZO")), QStringLiteral("4,825"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    ASSERT_NEAR(tmp().Documento->fieldByName(QStringLiteral("PREZZO2")).asFloat(), 48.25, 1e-9);
    const QString description = tmp().Documento->fieldByName(QStringLiteral("DESCRIZION")).asString().trimmed();

    QStringList shown; // quantity and unit price, before and after the typing
    reports::PageModel model;
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        auto *note = qobject_cast<printing::TFRNotaMateriale *>(&d);
        ASSERT_NE(note, nullptr) << d.objectName().toStdString();
        const auto read = [&] {
            shown << cell(note->Grid, description, "QTA").data().toString()
                  << cell(note->Grid, description, "PREZZO3").data().toString();
        };
        read();
        typeInCell(note->Grid, cell(note->Grid, description, "QTA"), QStringLiteral("20"));
        read();
        // On the button's circle, where a person clicks it.
        QTest::mouseClick(note->ConPrezzi, Qt::LeftButton, {}, QPoint(8, note->ConPrezzi->height() / 2));
        EXPECT_TRUE(note->ConPrezzi->isChecked());
        QTest::mouseClick(note->Stampa, Qt::LeftButton);
        QTest::mouseClick(note->Esci, Qt::LeftButton);
    });
    modal.scripts.push_back([&](QDialog &d) {
        auto *preview = qobject_cast<reports::TFPreview *>(&d);
        ASSERT_NE(preview, nullptr) << d.objectName().toStdString();
        model = preview->model();
        d.reject();
    });
    trigger("FileStampaNotaMateriale");
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    EXPECT_TRUE(modal.scripts.empty());

    EXPECT_EQ(shown, (QStringList{QStringLiteral("10"), QStringLiteral("4,8250"), QStringLiteral("20"),
                                  QStringLiteral("4,8250")}));
    ASSERT_EQ(model.pageCount(), 1);
    const reports::Page &page = model.pages[0];
    ASSERT_NE(page.item(QStringLiteral("PREZZO2")), nullptr);
    EXPECT_EQ(page.item(QStringLiteral("QTA"))->text, QStringLiteral("20,00"));
    EXPECT_EQ(page.item(QStringLiteral("PREZZO3"))->text, QStringLiteral("4,8250"));
    EXPECT_EQ(page.item(QStringLiteral("PREZZO2"))->text, QStringLiteral("96,50"));
    EXPECT_EQ(page.item(QStringLiteral("TotaleFornitore"))->text, QStringLiteral("96,50"));
    // The note is its own: the document's line is as it was.
    EXPECT_NEAR(tmp().Documento->fieldByName(QStringLiteral("QTA")).asFloat(), 10, 1e-9);
}

} // namespace
