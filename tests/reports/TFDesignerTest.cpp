/*
 * Drives the report designer through its widgets, with scripted file dialogs and scripted messages
 * in place of a person. One test builds a summary band holding a sum and a label, saves it under a
 * new name, and reopens the file in a fresh designer to check what was stored. The other checks
 * the save question asked on closing with changes, and the single message shown when a template
 * file cannot be loaded.
 */
#include "platform/ScriptedUserInteraction.h"
#include "reports/ReportDialogs.h"
#include "reports/ReportTemplate.h"
#include "reports/TFDesigner.h"

#include "tests/support/TempDir.h"
#include "ui/NumberBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace reports;

namespace {

QList<DesignerField> documentFields()
{
    // Each pair is the alias shown to the user and the field name it stands for.
    return {{QStringLiteral("Testata.Ragione sociale"), QStringLiteral("Testata.RAGSOC")},
            {QStringLiteral("Dettaglio.Descrizione"), QStringLiteral("Dettaglio.DESCRIZION")},
            {QStringLiteral("Dettaglio.Importo"), QStringLiteral("Dettaglio.PREZZO2")}};
}

} // namespace

TEST(TFDesignerTest, AddsABandAndABoundFieldSavesAsAndReopens)
{
    testsupport::TempDir dir;
    ScriptedReportDialogs dialogs;
    platform::ScriptedUserInteraction ui;
    const QString path = dir.file(QStringLiteral("Nuovo"));
    {
        TFDesigner designer(dialogs, &ui);
        designer.setFields(documentFields());
        designer.show();
        // A summary band, then a field picked by its alias with a format.
        designer.NewBandType->setCurrentIndex(designer.NewBandType->findText(QStringLiteral("Riepilogo")));
        QTest::mouseClick(designer.AddBandButton, Qt::LeftButton);
        // A negative value would mean no band is selected; adding a band selects it, so the items
        // added next go into it.
        ASSERT_GE(designer.selectedBand(), 0);
        EXPECT_EQ(designer.report().bands[designer.selectedBand()].type, BandType::Summary);
        // The combo lists aliases, yet the reopened item holds Dettaglio.PREZZO2, the name behind
        // the alias.
        designer.ItemField->setCurrentIndex(designer.ItemField->findText(QStringLiteral("Dettaglio.Importo")));
        QTest::mouseClick(designer.AddSumButton, Qt::LeftButton);
        designer.ItemX->setValue(150);
        designer.ItemFormat->setCurrentText(QStringLiteral("#,0.00;-#,0.00"));
        // And a label in the same band.
        QTest::mouseClick(designer.AddLabelButton, Qt::LeftButton);
        designer.ItemText->setText(QStringLiteral("Totale"));
        // Return commits the text typed into the label.
        QTest::keyClick(designer.ItemText, Qt::Key_Return);
        EXPECT_TRUE(designer.isModified());

        // The scripted dialogs hand out queued names; this one has no suffix, and Save As adds
        // .rtm.
        dialogs.fileNames.push_back(path);
        QTest::mouseClick(designer.SaveAsButton, Qt::LeftButton);
        EXPECT_EQ(designer.fileName(), path + QStringLiteral(".rtm"));
        EXPECT_FALSE(designer.isModified());
        designer.close();
    }
    // Nothing was shown to the user during the whole session.
    EXPECT_TRUE(ui.shown.isEmpty());

    TFDesigner reopened(dialogs, &ui);
    reopened.setFields(documentFields());
    dialogs.fileNames.push_back(path + QStringLiteral(".rtm"));
    QTest::mouseClick(reopened.OpenButton, Qt::LeftButton);
    const Band *summary = reopened.report().band(BandType::Summary);
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->items.size(), 2);
    EXPECT_EQ(summary->items[0].kind, ItemKind::Sum);
    EXPECT_EQ(summary->items[0].field, QStringLiteral("Dettaglio.PREZZO2"));
    EXPECT_EQ(summary->items[0].format, QStringLiteral("#,0.00;-#,0.00"));
    EXPECT_DOUBLE_EQ(summary->items[0].rect.x(), 150);
    EXPECT_EQ(summary->items[1].text, QStringLiteral("Totale"));
    // The tree shows the field by its alias.
    const auto found = reopened.Bands->findItems(QStringLiteral("Somma: Dettaglio.Importo"),
                                                 Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1);
}

TEST(TFDesignerTest, ClosingWithChangesAsksToSaveAndADamagedTemplateIsReported)
{
    testsupport::TempDir dir;
    ScriptedReportDialogs dialogs;
    platform::ScriptedUserInteraction ui;
    TFDesigner designer(dialogs, &ui);
    designer.show();
    designer.select(0);
    QTest::mouseClick(designer.AddLabelButton, Qt::LeftButton);
    // The queued answer to the save question is no, so close goes ahead without saving.
    ui.yesNoAnswers.push_back(false); // do not save
    designer.close();
    EXPECT_EQ(ui.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{QStringLiteral("Il report è stato modificato. Salvarlo?")});

    QFile bad(dir.file(QStringLiteral("rotto.rtm")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // bands holds a number where the loader needs something else, so openFile returns false after
    // one message.
    bad.write("{\"format\": \"tarvello-report\", \"version\": 1, \"bands\": 3}");
    bad.close();
    ui.clear();
    EXPECT_FALSE(designer.openFile(bad.fileName()));
    ASSERT_EQ(ui.shown.size(), 1);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("Modello di stampa non valido")));
}
