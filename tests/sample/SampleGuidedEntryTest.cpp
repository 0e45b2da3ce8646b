// The sample's causal templates, opened in the accounting program's guided
// entry as a bookkeeper opens them: one line for each account of the
// template, on its side, each an amount line or a total line.

#include "accounting/TDM.h"
#include "accounting/TFWizard.h"
#include "documents/SampleData.h"
#include "engine/Database.h"
#include "engine/Statement.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QTableWidget>

#include <gtest/gtest.h>

TEST(SampleGuidedEntry, EveryTemplateOpensWithOneLinePerAccountAndAValidFlag)
{
    testsupport::TempDir dir;
    const QString folder = dir.file("Doc");
    ASSERT_TRUE(documents::MakeSampleDataFolder(folder, "2024"));
    QDir().mkpath(dir.file("Tmp"));
    engine::Database db(schema::catalogue());
    db.openDataFolder(folder, dir.file("Tmp"));
    platform::ScriptedUserInteraction ui;
    accounting::TDM dm(db, &ui, nullptr);

    engine::Statement causals = db.prepare("SELECT Causale, Descr FROM TutteCausali ORDER BY Causale");
    int templates = 0;
    while (causals.next()) {
        ++templates;
        const int causale = causals.value(0).toInt();
        SCOPED_TRACE(causals.textValue(1).toStdString());
        // The template's accounts, in order, each with its side.
        QStringList expected;
        engine::Statement st = db.prepare("SELECT Dare, Avere FROM Causale WHERE Causale = ?1 ORDER BY ID");
        st.bind(1, causale);
        while (st.next())
            for (int side = 0; side < 2; ++side)
                if (!st.textValue(side).trimmed().isEmpty())
                    expected << (side == 0 ? "Dare " : "Avere ") + st.textValue(side).trimmed();

        accounting::TFWizard wizard(dm, &ui);
        wizard.Causale = causale;
        wizard.DataReg = QDate(2024, 5, 20);
        wizard.AnnoReg = "2024";
        wizard.show();
        QStringList shown;
        for (const auto &l : wizard.lines()) {
            shown << (l.avereRO ? "Dare " : "Avere ") + l.csp;
            EXPECT_TRUE(l.flag == "+" || l.flag == "T") << l.csp.toStdString() << " flag '" << l.flag.toStdString() << "'";
            EXPECT_FALSE(l.descr.isEmpty()) << l.csp.toStdString() << " is an account of the chart";
        }
        EXPECT_GE(expected.size(), 2) << "a registration needs two accounts";
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(wizard.Grid->rowCount(), expected.size());
        // The last line totals the amounts above it.
        ASSERT_FALSE(wizard.lines().isEmpty());
        EXPECT_EQ(wizard.lines().last().flag, "T");
        wizard.setAmount(0, accounting::TFWizard::ColDare, "150,00");
        EXPECT_DOUBLE_EQ(wizard.lines().last().avere.value_or(0), 150);
    }
    EXPECT_EQ(templates, 2);
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('|').toStdString();
}
