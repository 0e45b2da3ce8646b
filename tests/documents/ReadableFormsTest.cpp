// Windows of the documents that show their texts whole: the type chooser's
// descriptions and the line editor's fifty characters of description.
#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "ui/DBEdit.h"

#include "documents/TFLTDoc.h"
#include "ui/DatasetGrid.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// Adds `column` to the shared documents fixture. The grid tests below read cells through it, not
// through widgets.
class ReadableFormsTest : public DocumentsFixture {
protected:
    // What a grid shows in the column of that title, row by row.
    static QStringList column(QAbstractItemView *grid, const QString &title)
    {
        // A column is matched by its horizontal header title alone. With two columns of the same
        // title, the rows of the first come before those of the second. With no match, the result
        // is an empty list.
        QAbstractItemModel *m = grid->model();
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == title)
                for (int r = 0; r < m->rowCount(); ++r)
                    out << m->index(r, c).data().toString();
        return out;
    }
};

// The type chooser is opened from "FileNuovo". Each item's text, plus the icon width, must fit in
// column 0, and the chooser must stay within 1280 pixels.
TEST_F(ReadableFormsTest, TheTypeChooserShowsWholeDescriptions)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // A type with the longest description a type may have.
    db().exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUSALE, TIPO, IVA) VALUES "
              "('LG', 'FATTURA DIFFERITA DI RIEPILOGO', 'VE', 1, 0)");
    int checked = 0;
    drivers.push_back([&checked](QDialog &chooser) {
        auto *list = child<QTreeWidget>(chooser, "ListView1");
        ASSERT_GT(list->topLevelItemCount(), 1);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            // The width needed is the text's advance in the list's font plus the icon's width
            // beside it. The column must be at least that wide.
            const int text = list->fontMetrics().horizontalAdvance(item->text(0)) + list->iconSize().width();
            EXPECT_GE(list->columnWidth(0), text) << item->text(0).toStdString();
            ++checked;
        }
        EXPECT_LE(chooser.width(), 1280);
        click(chooser, "BitBtn2");
    });
    trigger("FileNuovo");
    // Proves the driver ran and saw the new type among others. Left at 0, the width checks would
    // pass without checking anything.
    EXPECT_GT(checked, 1);
}

TEST_F(ReadableFormsTest, TheLineEditorShowsFiftyCharactersOfDescription)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // Built straight on the host instead of through a menu command, so the description field can
    // be measured without a document or a line.
    documents::TFRiga editor(commands->host(), window.get());
    editor.show();
    QApplication::processEvents();
    ui::DBEdit *description = editor.Edit(QStringLiteral("DESCRIZION"));
    const QString fifty = QStringLiteral("CAVO UNIPOLARE FS17 450/750V 1X2,5 MMQ GIALLOVERDE");
    // Guards the sample itself. A shorter string would make the width check below prove less than
    // fifty characters.
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(description->maxLength(), 50);
    // The whole text fits inside the field, margins and frame included.
    EXPECT_GE(description->width(), description->fontMetrics().horizontalAdvance(fifty) + 12);
    EXPECT_LE(editor.width(), 1280);
    editor.close();
}

TEST_F(ReadableFormsTest, TheLineEditorShowsThePriceWithTwoDecimals)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    newDocument(QStringLiteral("FA"), QStringLiteral("90"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 3));
    QString price;
    drivers.push_back([&price](QDialog &editor) {
        auto &e = static_cast<documents::TFRiga &>(editor);
        // Focus goes to QTA and events run before PREZZO is read. The text read is the one shown
        // while another field has the focus.
        e.Edit(QStringLiteral("QTA"))->setFocus();
        QApplication::processEvents();
        price = e.Edit(QStringLiteral("PREZZO"))->text();
        click(editor, "BitBtn2");
    });
    trigger("DocumentoModificaRiga");
    EXPECT_EQ(price, QStringLiteral("4,90")); // not "4,9"
}

TEST_F(ReadableFormsTest, AmountsShowTwoDecimalsInTheLinesAndInTheDocumentList)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    newDocument(QStringLiteral("FA"), QStringLiteral("90"), QStringLiteral("C0002"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 3));
    // `amount` wants exactly two decimals after a comma, with dots between thousands: "1.234,50"
    // matches, "4,9" and "1234,50" do not. `price` also allows a third and fourth decimal, as in
    // "4,9000".
    const QRegularExpression amount(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d\\d$"));
    const QRegularExpression price(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d\\d(\\d{1,2})?$"));
    for (const char *title : {"Totale riga", "Costo totale"})
        for (const QString &text : column(window->DBGrid1, QString::fromUtf8(title)))
            EXPECT_TRUE(amount.match(text).hasMatch()) << title << ": " << text.toStdString();
    for (const char *title : {"Prz. unitario", "Costo unitario"})
        for (const QString &text : column(window->DBGrid1, QString::fromUtf8(title)))
            EXPECT_TRUE(price.match(text).hasMatch()) << title << ": " << text.toStdString();
    // Without this, the format loops above pass on a missing or empty column.
    EXPECT_FALSE(column(window->DBGrid1, QStringLiteral("Totale riga")).isEmpty());
    // The amounts' titles show whole too.
    QHeaderView *header = window->DBGrid1->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        if (header->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Prz. unitario")) {
            // A section narrower than its size hint would cut the title "Prz. unitario".
            EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c));
        }
    // "Ricalcolo documento" calculates the invoice, so its saved row in the list has a "Totale
    // documento".
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    ASSERT_TRUE(commands->SaveDocument());

    QStringList totals;
    drivers.push_back(chooseType(QStringLiteral("FA")));
    drivers.push_back([&totals](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        totals = column(list.DBGrid1, QStringLiteral("Totale documento"));
        click(d, "BitBtn2");
    });
    trigger("FileApri");
    totals.removeAll(QString()); // a document never calculated has no total
    // At least the invoice just calculated must show a total to check.
    ASSERT_FALSE(totals.isEmpty());
    for (const QString &text : totals)
        EXPECT_TRUE(amount.match(text).hasMatch()) << text.toStdString();
}

} // namespace
