// An invoice saved by Ctrl+S without "Calcola documento" is not stored
// uncalculated without a word: the save offers the recalculation, as the
// print does. Declined, the invoice is stored without totals and the import
// of the due dates names it and says why; accepted, it is stored calculated
// and its due dates are imported.

#include "tests/catalog/WindowFixture.h"

#include "duedates/TWScadenze.h"
#include "platform/Progress.h"

#include <QPushButton>

namespace {

const QString CalcQuestion = QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?");

class UncalculatedSaveTest : public WindowFixture {
protected:
    // Ctrl+S in the main window, back in it as a person clicks it.
    void ctrlS()
    {
        window->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == window.get());
        window->DBGrid1->setFocus();
        QTest::keyClick(window->DBGrid1, Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }
    QVariant headerField(qint64 numero, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero});
    }

    // The due-date register on the program's data, as "Gestione SCADENZE" opens it.
    duedates::DueDateServices registerServices(platform::IUserInteraction &ui, platform::IProgress &progress)
    {
        duedates::DueDateServices services;
        services.db = &db();
        services.dati = &dati();
        services.ui = &ui;
        services.progress = &progress;
        services.workingYear = [this] { return window->GetWorkingYear(); };
        services.workstationFolder = ws;
        services.templateFolder = prg;
        services.runModal = [this](QDialog &d) { return runDialog(d); };
        return services;
    }
};

} // namespace

TEST_F(UncalculatedSaveTest, CtrlSOffersTheRecalculationAndTheImportNamesAnInvoiceLeftUncalculated)
{
    startCatalog();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("5"));
    ASSERT_GE(numero, 0);
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 3));
    const auto header = [&](const char *field) { return headerField(numero, field); };
    // "Importa scadenze da Tarvello" of the due-date register.
    platform::ScriptedUserInteraction ui;
    platform::NullProgress progress;
    duedates::TWScadenze dueDates(registerServices(ui, progress));
    dueDates.show();
    const auto import = [&] {
        ui.clear();
        dueDates.activateWindow();
        QTest::mouseClick(dueDates.BImporta, Qt::LeftButton);
        QApplication::processEvents();
    };
    const auto imported = [&] {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE NUMERO = ?1"), {numero}).toInt();
    };

    // "No": stored as it is, and the import says which invoice it left out and why.
    answers.clear();
    answers.yesNoAnswers = {false};
    ctrlS();
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList{CalcQuestion});
    EXPECT_FALSE(session().Modificato());
    EXPECT_EQ(header("CALCOLATO").toInt(), 0);
    EXPECT_EQ(header("TOTALE").toDouble(), 0.0);
    import();
    EXPECT_EQ(imported(), 0);
    const QString named = QStringLiteral("Fattura n. 5 del 15/03/2024: documento non calcolato");
    bool said = false;
    for (const QString &w : ui.texts(platform::ScriptedUserInteraction::Shown::Warning))
        said |= w.contains(named);
    EXPECT_TRUE(said) << ui.texts().join(" | ").toStdString();

    // "Sì": the recalculation's window, then the invoice is stored with its
    // totals and gives its due dates; the import names nothing.
    answers.clear();
    answers.yesNoAnswers = {true};
    drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
    ctrlS();
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList{CalcQuestion});
    EXPECT_TRUE(drivers.empty());
    EXPECT_EQ(header("CALCOLATO").toInt(), 1);
    const double total = header("TOTALE").toDouble();
    EXPECT_GT(total, 0);
    import();
    for (const QString &w : ui.texts(platform::ScriptedUserInteraction::Shown::Warning))
        EXPECT_FALSE(w.contains(QStringLiteral("Fattura n. 5 "))) << w.toStdString();
    EXPECT_GE(imported(), 1);
    EXPECT_NEAR(scalar(QStringLiteral("SELECT SUM(IMPORTO) FROM SCADENZE WHERE NUMERO = ?1"), {numero}).toDouble(), total,
                0.005);
    // A calculated invoice is saved without the question.
    answers.clear();
    ctrlS();
    EXPECT_TRUE(answers.texts(platform::ScriptedUserInteraction::Shown::Question).isEmpty());
}

// Calculated and saved, then given one more line and saved with "No" to the
// calculation: the header keeps the old calculation's total, but
// "Importa scadenze" names the invoice and writes nothing at that total.
TEST_F(UncalculatedSaveTest, AnInvoiceChangedAfterItsCalculationGoesIntoNoDueDateAtItsOldTotal)
{
    startCatalog();
    const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("6"));
    ASSERT_GE(numero, 0);
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
    const auto header = [&](const char *field) { return headerField(numero, field); };
    drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
    trigger("CalcoliDocumento");
    answers.clear();
    ctrlS();
    ASSERT_EQ(header("CALCOLATO").toInt(), 1);
    const double calculated = header("TOTALE").toDouble();
    ASSERT_GT(calculated, 0);

    riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 3));
    answers.clear();
    answers.yesNoAnswers = {false};
    ctrlS();
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList{CalcQuestion});
    ASSERT_EQ(header("CALCOLATO").toInt(), 0);

    platform::ScriptedUserInteraction ui;
    platform::NullProgress progress;
    duedates::TWScadenze dueDates(registerServices(ui, progress));
    dueDates.show();
    dueDates.activateWindow();
    QTest::mouseClick(dueDates.BImporta, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE NUMERO = ?1"), {numero}).toInt(), 0)
        << "written at " << calculated;
    bool said = false;
    for (const QString &w : ui.texts(platform::ScriptedUserInteraction::Shown::Warning))
        said |= w.contains(QStringLiteral("Fattura n. 6 del 15/03/2024: documento non calcolato"));
    EXPECT_TRUE(said) << ui.texts().join(" | ").toStdString();
}
