// Windows of the documents that show their texts whole: the type chooser's
// descriptions and the line editor's fifty characters of description.
#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "ui/DBEdit.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

class ReadableFormsTest : public DocumentsFixture {};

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
        for (int c = 0; c < list->columnCount(); ++c)
            EXPECT_GE(list->columnWidth(c), list->sizeHintForColumn(c)) << "column " << c;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = list->topLevelItem(i);
            const int text = list->fontMetrics().horizontalAdvance(item->text(0)) + list->iconSize().width();
            EXPECT_GE(list->columnWidth(0), text) << item->text(0).toStdString();
            ++checked;
        }
        EXPECT_LE(chooser.width(), 1280);
        click(chooser, "BitBtn2");
    });
    trigger("FileNuovo");
    EXPECT_GT(checked, 1);
}

TEST_F(ReadableFormsTest, TheLineEditorShowsFiftyCharactersOfDescription)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    documents::TFRiga editor(commands->host(), window.get());
    editor.show();
    QApplication::processEvents();
    ui::DBEdit *description = editor.Edit(QStringLiteral("DESCRIZION"));
    const QString fifty = QStringLiteral("CAVO UNIPOLARE FS17 450/750V 1X2,5 MMQ GIALLOVERDE");
    ASSERT_EQ(fifty.size(), 50);
    EXPECT_EQ(description->maxLength(), 50);
    // The whole text fits inside the field, margins and frame included.
    EXPECT_GE(description->width(), description->fontMetrics().horizontalAdvance(fifty) + 12);
    EXPECT_LE(editor.width(), 1280);
    editor.close();
}

} // namespace
