// The sample's causal templates, opened as a bookkeeper opens them: the
// accounting program's "Nuova" button, the causal chosen in the chooser, and
// the guided entry that follows with one line for each account of the
// template, on its side, each an amount line or a total line. The dialogs are
// the program's own, run with exec().

#include "accounting/ReportOutput.h"
#include "accounting/TDM.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TFWizard.h"
#include "accounting/TWPrincipale.h"
#include "documents/SampleData.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

// Walks every causal template of the sample, opening each through the accounting window's "Nuova"
// button with two scripted modal handlers. Each template's guided entry must show its accounts on
// their sides and total the amount typed. Both entries are cancelled, so nothing is recorded.
TEST(SampleGuidedEntry, EveryTemplateChosenForANewRegistrationOpensTheGuidedEntryWithItsLines)
{
    testsupport::TempDir dir;
    const QString folder = dir.file("Doc");
    // Builds the sample data folder for 2024 in the temporary directory.
    ASSERT_TRUE(documents::MakeSampleDataFolder(folder, "2024"));
    QDir().mkpath(dir.file("Tmp"));
    QDir().mkpath(dir.file("Locale"));
    QDir().mkpath(dir.file("Prg"));
    engine::Database db(schema::catalogue());
    db.openDataFolder(folder, dir.file("Tmp"));
    // A fixed date of 20 May 2024 keeps the entries' dates independent of the machine clock;
    // setClock(nullptr) below restores the default.
    platform::FixedClock clock{QDate(2024, 5, 20)};
    platform::setClock(&clock);
    platform::ScriptedUserInteraction ui;
    accounting::ScriptedReportDialogs dialogs;
    {
        accounting::TWPrincipale window(db, {dir.file("Locale"), dir.file("Prg"), "/opt/suite/Semprulo"}, &ui, &dialogs);
        window.show();

        engine::Statement causals = db.prepare("SELECT Causale, Descr FROM TutteCausali ORDER BY Causale");
        int templates = 0;
        while (causals.next()) {
            ++templates;
            const int causale = causals.value(0).toInt();
            // The caption as the chooser lists it, for example "21) " followed by the trimmed
            // description.
            const QString caption = QString("%1) %2").arg(causale).arg(causals.textValue(1).trimmed());
            SCOPED_TRACE(caption.toStdString());
            EXPECT_TRUE(causale >= 21 && causale <= 79) << "a number the guided entry is opened for";
            // The template's accounts, in order, each with its side.
            QStringList expected;
            // Each row of a template may name a debit account, a credit account or both. Empty
            // sides are skipped, so the expected list follows the rows' ID order with the debit
            // before the credit.
            engine::Statement st = db.prepare("SELECT Dare, Avere FROM Causale WHERE Causale = ?1 ORDER BY ID");
            st.bind(1, causale);
            while (st.next())
                for (int side = 0; side < 2; ++side)
                    if (!st.textValue(side).trimmed().isEmpty())
                        expected << (side == 0 ? "Dare " : "Avere ") + st.textValue(side).trimmed();
            EXPECT_GE(expected.size(), 2) << "a registration needs two accounts";

            testsupport::ModalScripts modal;
            // The first modal dialog must be the chooser; it selects this template's caption and
            // confirms with BitBtn1.
            modal.scripts.push_back([&](QDialog &d) {
                auto *chooser = qobject_cast<accounting::TFTipoRegistro *>(&d);
                ASSERT_TRUE(chooser);
                const int i = chooser->ComboBox1->findText(caption);
                ASSERT_GE(i, 0) << "the chooser lists the template";
                chooser->ComboBox1->setCurrentIndex(i);
                QTest::mouseClick(chooser->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            });
            QStringList shown;
            double total = -1;
            // The second modal dialog must be the guided entry for the same causal.
            modal.scripts.push_back([&](QDialog &d) {
                auto *wizard = qobject_cast<accounting::TFWizard *>(&d);
                ASSERT_TRUE(wizard) << d.objectName().toStdString();
                EXPECT_EQ(wizard->Causale, causale);
                for (const auto &l : wizard->lines()) {
                    // A line whose credit cell is read-only is a debit line, so it is labelled
                    // "Dare".
                    shown << (l.avereRO ? "Dare " : "Avere ") + l.csp;
                    EXPECT_TRUE(l.flag == "+" || l.flag == "T") << l.csp.toStdString() << " flag '" << l.flag.toStdString() << "'";
                    EXPECT_FALSE(l.descr.isEmpty()) << l.csp.toStdString() << " is an account of the chart";
                }
                EXPECT_EQ(wizard->Grid->rowCount(), expected.size());
                // The last line totals the amount typed above it.
                if (wizard->lines().isEmpty() || wizard->lines().last().flag != "T")
                    return;
                // Typing 150,00 in the first row's debit column must make the last line's credit
                // 150.
                wizard->Grid->item(0, accounting::TFWizard::ColDare)->setText("150,00");
                total = wizard->lines().last().avere.value_or(0);
                // Cancelling leaves the registration unsaved, which the count of Registrazioni at
                // the end confirms.
                QTest::mouseClick(wizard->BAnnulla, Qt::LeftButton);
            });
            QTest::mouseClick(window.BNuova, Qt::LeftButton);
            EXPECT_EQ(modal.seen, (QStringList{"FTipoRegistro", "FWizard"}));
            EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
            EXPECT_EQ(shown, expected);
            EXPECT_DOUBLE_EQ(total, 150);
        }
        // The sample has exactly two templates.
        EXPECT_EQ(templates, 2);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Registrazioni").toInt(), 0) << "both entries were cancelled";
    }
    platform::setClock(nullptr);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('|').toStdString();
}
