// "Inventario" from the main window's "Magazzino" menu: the reminder about
// the opening stock transfer first, then the inventory window, whose report
// wizard can mail the result.

#include "tests/documents/DocumentsFixture.h"

#include "reports/ReportDialogs.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "ui/TFMail.h"
#include "warehouse/StockToolForms.h"
#include "warehouse/WarehouseCommands.h"

#include <QPushButton>

namespace {

class InventoryCommandTest : public DocumentsFixture {};

TEST_F(InventoryCommandTest, TheReminderComesFirstThenTheWindowWhoseWizardMails)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    reports::ScriptedReportDialogs dialogs;
    window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
    auto *warehouse = new warehouse::WarehouseCommands(*window);
    warehouse->runModal = [this](QDialog &d) { return runDialog(d); };
    answers.clear();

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

} // namespace
