// An invoice saved by Ctrl+S without "Calcola documento" is not stored
// uncalculated without a word: the save offers the recalculation, as the
// print does. Declined, the invoice is stored without totals and the import
// of the due dates names it and says why; accepted, it is stored calculated
// and its due dates are imported.

#include "tests/catalog/WindowFixture.h"

#include "documents/TFRRic.h"
#include "documents/TFRiga.h"
#include "duedates/TWScadenze.h"
#include "engine/Table.h"
#include "platform/Progress.h"
#include "ui/DBEdit.h"

#include <QLabel>
#include <QPushButton>

namespace {

const QString CalcQuestion = QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?");

class UncalculatedSaveTest : public WindowFixture {
protected:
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

    // "Sì": the invoice is calculated on its lines as they stand (no window
    // opens), stored with its totals and gives its due dates; the import
    // names nothing.
    answers.clear();
    answers.yesNoAnswers = {true};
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

namespace {

class TypedPricesSaveTest : public UncalculatedSaveTest {
protected:
    double line(const QString &code, double quantity)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        return riga;
    }
    double stored(qint64 numero, double riga, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM docd00 WHERE NUMERO = ?1 AND RIGA = ?2").arg(QLatin1String(field)),
                      {numero, riga})
            .toDouble();
    }
};

} // namespace

// A supplier's invoice with the prices typed on its lines: "Calcola
// documento" names the lines whose price it would change to the article's,
// with both prices, and "Annulla" changes nothing; Ctrl+S and "Sì" store
// them as typed, not made fixed, with the total they make.
TEST_F(TypedPricesSaveTest, TheSavesCalculationKeepsTypedPricesAndTheMenusNamesTheLinesItReprices)
{
    startCatalog();
    const qint64 numero = newDocument(QStringLiteral("FF"), QStringLiteral("7"));
    ASSERT_GE(numero, 0);
    struct Typed {
        const char *code;
        double quantity;
        const char *price;
        double value;
        const char *named; // as the question names the change
        double riga = 0;
    };
    // A purchase is priced at the articles' cost.
    Typed typed[] = {{"CAVO3G25", 60, "0,45", 0.45, "prezzo 0,45 → 0,95"},
                     {"PRESA16", 1800, "0,042", 0.042, "prezzo 0,042 → 2,10"},
                     {"MAGN16", 20, "11,80", 11.80, "prezzo 11,80 → 9,40"}};
    for (Typed &t : typed) {
        t.riga = line(QString::fromLatin1(t.code), t.quantity);
        typeInLineEditor("PREZZO", QString::fromLatin1(t.price));
    }
    ASSERT_NEAR(session().TotIpo(), 338.60, 0.005);

    answers.clear();
    answers.yesNoCancelAnswers = {std::nullopt};
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
    trigger("CalcoliDocumento");
    ASSERT_TRUE(drivers.empty());
    const QStringList asked = answers.texts(platform::ScriptedUserInteraction::Shown::Question);
    ASSERT_EQ(asked.size(), 1);
    for (const Typed &t : typed)
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Riga %1: %2").arg(t.riga).arg(QString::fromUtf8(t.named))))
            << asked[0].toStdString();
    EXPECT_FALSE(session().Calcolato());

    // Ctrl+S, "Sì": the prices as typed, and the total they make.
    answers.clear();
    answers.yesNoAnswers = {true};
    ctrlS();
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList{CalcQuestion});
    EXPECT_EQ(headerField(numero, "CALCOLATO").toInt(), 1);
    for (const Typed &t : typed) {
        EXPECT_NEAR(stored(numero, t.riga, "PREZZO"), t.value, 1e-9) << t.code;
        EXPECT_EQ(stored(numero, t.riga, "FIX"), 0) << t.code << ": the line is not made fixed";
    }
    EXPECT_NEAR(headerField(numero, "TOTMERCE").toDouble(), 338.60, 0.005);
    EXPECT_NEAR(headerField(numero, "IMPONIBILE").toDouble(), 338.60, 0.005);
}

// "Calcola documento" answered "Sì" prices the lines from their articles,
// typed prices too; priced, the next calculation names none.
TEST_F(TypedPricesSaveTest, TheMenusCalculationRepricesTypedPricesAndNamesThemOnce)
{
    startCatalog();
    ASSERT_GE(newDocument(QStringLiteral("FA"), QStringLiteral("8")), 0);
    const double riga = line(QStringLiteral("PRESA16"), 2);
    line(QStringLiteral("CAVO3G15"), 10);
    for (const bool typedFirst : {true, false}) {
        if (typedFirst) {
            engine::Table &d = *tmp().Documento;
            ASSERT_TRUE(d.locate(QStringLiteral("RIGA"), {riga}));
            typeInLineEditor("PREZZO", QStringLiteral("3,99"));
        }
        answers.clear();
        answers.yesNoCancelAnswers = {true};
        drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
        trigger("CalcoliDocumento");
        const QStringList asked = answers.texts(platform::ScriptedUserInteraction::Shown::Question);
        if (typedFirst) {
            ASSERT_EQ(asked.size(), 1);
            EXPECT_TRUE(asked[0].contains(QStringLiteral("Riga %1: prezzo 3,99 → 4,90").arg(riga))) << asked[0].toStdString();
        } else {
            EXPECT_TRUE(asked.isEmpty()) << asked.join(" | ").toStdString();
        }
        engine::Table &d = *tmp().Documento;
        ASSERT_TRUE(d.locate(QStringLiteral("RIGA"), {riga}));
        EXPECT_NEAR(d.fieldByName(QStringLiteral("PREZZO")).asFloat(), 4.90, 1e-9);
    }
}

// A calculated invoice changed where the calculation does not read ("Riga di
// dettaglio"'s description or its note) stays
// calculated: Ctrl+S asks nothing and its due dates are imported. A typed
// price, which the calculation reads, leaves it not calculated.
TEST_F(TypedPricesSaveTest, AChangeTheCalculationDoesNotReadLeavesTheInvoiceCalculatedAndInItsDueDates)
{
    startCatalog();
    struct Case {
        const char *field;
        const char *text;
        bool calculated;
    };
    const Case cases[] = {
        {"DESCRIZION", "PRESA BIPASSO BIANCA, POSATA IN CUCINA", true},
        {"NOTE", "posata il 14/03", true},
        {"PREZZO", "5,10", false},
    };
    int number = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        const qint64 numero = newDocument(QStringLiteral("FA"), QString::number(++number));
        ASSERT_GE(numero, 0);
        line(QStringLiteral("PRESA16"), 2);
        drivers.push_back([](QDialog &recalc) { click(recalc, "BitBtn1"); });
        trigger("CalcoliDocumento");
        answers.clear();
        ctrlS();
        ASSERT_EQ(headerField(numero, "CALCOLATO").toInt(), 1);

        typeInLineEditor(c.field, QString::fromUtf8(c.text));
        answers.clear();
        answers.yesNoAnswers = {false};
        ctrlS();
        EXPECT_FALSE(session().Modificato());
        EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
                  c.calculated ? QStringList() : QStringList{CalcQuestion});
        EXPECT_EQ(headerField(numero, "CALCOLATO").toInt(), c.calculated ? 1 : 0);
        if (c.calculated) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT %1 FROM docd00 WHERE NUMERO = ?1").arg(QLatin1String(c.field)),
                             {numero})
                          .toString(),
                      QString::fromUtf8(c.text));
        }

        platform::ScriptedUserInteraction ui;
        platform::NullProgress progress;
        duedates::TWScadenze dueDates(registerServices(ui, progress));
        dueDates.show();
        dueDates.activateWindow();
        QTest::mouseClick(dueDates.BImporta, Qt::LeftButton);
        QApplication::processEvents();
        const int imported = scalar(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE NUMERO = ?1"), {numero}).toInt();
        if (c.calculated)
            EXPECT_GE(imported, 1) << ui.texts().join(" | ").toStdString();
        else
            EXPECT_EQ(imported, 0);
    }
}
