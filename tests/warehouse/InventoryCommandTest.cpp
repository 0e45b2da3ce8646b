// "Inventario" from the main window's "Magazzino" menu: the reminder about
// the opening stock transfer first, then the inventory window, whose report
// wizard can mail the result; its printout through the wizard keeps each
// row's texts apart (the value and the unit never run together) and shows
// values as amounts, with two decimals.

#include "tests/support/PreviewPages.h"
#include "tests/documents/DocumentsFixture.h"

#include "reports/ReportDialogs.h"
#include "reports/ReportPainter.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "ui/TFMail.h"
#include "warehouse/StockToolForms.h"
#include "warehouse/WarehouseCommands.h"

#include <QMap>
#include <QPushButton>
#include <QRegularExpression>

namespace {

class InventoryCommandTest : public DocumentsFixture {
protected:
    // The main window with no document open, its reports on the scripted
    // dialogs and the warehouse commands' windows run by the fixture.
    void startWithWarehouse()
    {
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
        auto *warehouse = new warehouse::WarehouseCommands(*window);
        warehouse->runModal = [this](QDialog &d) { return runDialog(d); };
        answers.clear();
    }

    reports::ScriptedReportDialogs dialogs;
};

TEST_F(InventoryCommandTest, TheReminderComesFirstThenTheWindowWhoseWizardMails)
{
    startWithWarehouse();
    // The reminder is for a year without its opening.
    window->database().exec(QStringLiteral("UPDATE doct00 SET ANNO = '1999', DATA = '1999-01-01' WHERE TIPODOC = 'GI'"));

    QStringList warnedBeforeWindow;
    drivers.push_back([&](QDialog &d) {
        warnedBeforeWindow = warnings();
        auto &form = dynamic_cast<warehouse::TFGestInv &>(d);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    });
    QStringList seen, attachments;
    dialogs.onModal = [&](QDialog &d) {
        seen << QString::fromLatin1(d.metaObject()->className()).section(QStringLiteral("::"), -1);
        if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d)) {
            d.show();
            EXPECT_TRUE(wizard->EMail->isEnabled());
            QTest::mouseClick(wizard->EMail, Qt::LeftButton);
        } else if (auto *mail = qobject_cast<ui::TFMail *>(&d)) {
            attachments = mail->attachments();
        }
        return int(QDialog::Rejected);
    };
    trigger("MagazzinoCalcoloInventario");
    EXPECT_EQ(warnedBeforeWindow,
              QStringList{QStringLiteral("Si ricorda che per un corretto calcolo dell'inventario è necessario\n"
                                         "aver eseguito lo storno di magazzino all'inizio dell'anno.\n"
                                         "Per chiarimenti sulla procedura contattare l'ASSISTENZA.")});
    EXPECT_EQ(seen, (QStringList{"TFWizReport", "TFMail"}));
    EXPECT_EQ(attachments, QStringList{QDir(ws).filePath(QStringLiteral("Documento.pdf"))});
}

// Where a text item's text starts and ends across the page, in mm.
std::pair<double, double> textSpan(const reports::PageItem &item)
{
    const double w = reports::textWidth(item.text, item.font);
    if (item.alignment & Qt::AlignRight)
        return {item.rect.right() - w, item.rect.right()};
    if (item.alignment & Qt::AlignHCenter)
        return {item.rect.center().x() - w / 2, item.rect.center().x() + w / 2};
    return {item.rect.left(), item.rect.left() + w};
}

TEST_F(InventoryCommandTest, ValueAndUnitStandApartAndValuesHaveTwoDecimals)
{
    startWithWarehouse();
    drivers.push_back([](QDialog &d) { QTest::mouseClick(dynamic_cast<warehouse::TFGestInv &>(d).BitBtn1, Qt::LeftButton); });
    reports::PageModel model;
    dialogs.onModal = testsupport::KeepPreviewPages(model);
    trigger("MagazzinoCalcoloInventario");
    ASSERT_GE(model.pageCount(), 1);
    const reports::Page &page = model.pages[0];

    const QList<const reports::PageItem *> values = page.itemsNamed(QStringLiteral("VI"));
    const QList<const reports::PageItem *> units = page.itemsNamed(QStringLiteral("UM"));
    ASSERT_FALSE(values.isEmpty());
    ASSERT_EQ(units.size(), values.size());
    const QRegularExpression amount(QStringLiteral("^-?\\d{1,3}(\\.\\d{3})*,\\d{2}$"));
    for (const reports::PageItem *v : values)
        EXPECT_TRUE(amount.match(v->text).hasMatch()) << v->text.toStdString();

    // The texts of each row, left to right, at least 2 mm apart.
    QMap<int, QList<const reports::PageItem *>> rows;
    for (const reports::PageItem &item : page.items)
        if (item.kind == reports::PageItem::Text && !item.text.isEmpty())
            rows[qRound(item.rect.top() * 10)] << &item;
    for (const reports::PageItem *v : values) {
        QList<std::pair<double, double>> spans;
        QStringList texts;
        for (const reports::PageItem *item : rows[qRound(v->rect.top() * 10)]) {
            spans << textSpan(*item);
            texts << item->text;
        }
        std::sort(spans.begin(), spans.end());
        for (int i = 1; i < spans.size(); ++i)
            EXPECT_GE(spans[i].first - spans[i - 1].second, 2.0) << texts.join(u'|').toStdString();
    }
}

} // namespace
