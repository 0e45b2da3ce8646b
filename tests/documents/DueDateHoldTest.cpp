// A document is held by the due dates that are its own: an invoice of
// December whose instalments fall in the new year does not hold the new
// year's invoice of the same number, whose instalment falls on one of the
// same days. That invoice is changed, calculated and saved as any other;
// December's stays held.

#include "DocumentsFixture.h"

#include "documents/TFRiga.h"
#include "duedates/DueDateImport.h"
#include "duedates/TDMTabelleScad.h"
#include "platform/Progress.h"
#include "shell/WorkingYear.h"

#include <QSpinBox>

namespace {

class DueDateHoldTest : public DocumentsFixture {};

TEST_F(DueDateHoldTest, AnotherYearsInvoiceOfTheSameNumberIsNotHeldByItsDueDates)
{
    clock.set(QDate(2026, 12, 1).startOfDay());
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // Invoice 1 of 2026 to Rossi (RiBa 30/60/90 end of month: 31/01, 28/02, 31/03/2027), taken into the due dates.
    const auto invoice = [this] {
        answers.clear();
        const qint64 numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
        drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
        trigger("CalcoliDocumento");
        trigger("FileSalva");
        EXPECT_FALSE(session().Modificato());
        return numero;
    };
    const qint64 december = invoice();
    {
        duedates::TDMTabelleScad store(db(), [this] { return window->GetWorkingYear(); });
        platform::ScriptedUserInteraction ui;
        platform::NullProgress progress;
        ASSERT_EQ(duedates::DueDateImport(store, &ui, &progress).ImportDueDates().written, 3);
    }
    // January: the year 2027 chosen in "Gestione anno contabile"; invoice 1 of
    // 2027 to Rossi (28/02, 31/03, 30/04/2027).
    clock.set(QDate(2027, 1, 15).startOfDay());
    drivers.push_back([](QDialog &d) {
        auto *year = qobject_cast<shell::TFGestAnno *>(&d);
        ASSERT_NE(year, nullptr) << d.objectName().toStdString();
        year->show();
        year->EAnno->selectAll();
        QTest::keyClicks(year->EAnno, QStringLiteral("2027"));
        QTest::mouseClick(year->BitBtn1, Qt::LeftButton);
    });
    answers.clear();
    answers.defaultYesNo = true;
    trigger("ServiziGestioneAnnoContabile");
    answers.defaultYesNo = false;
    ASSERT_EQ(window->GetWorkingYear(), QStringLiteral("2027"));
    const qint64 january = invoice();
    ASSERT_NE(january, december);
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE DATA = (SELECT SCAD1 FROM doct00 WHERE "
                                    "NUMERO = ?1)"),
                     {january})
                  .toInt(),
              1);

    // Its line changed through the line editor: not refused, stored after the save.
    answers.clear();
    drivers.push_back([](QDialog &editor) {
        type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("QTA")), QStringLiteral("5"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); });
    trigger("CalcoliDocumento");
    trigger("FileSalva");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT QTA FROM docd00 WHERE NUMERO = ?1 AND CODART = 'PRESA16'"), {january}).toDouble(), 5);

    // December's invoice keeps its own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SCADENZE WHERE NUMERO = ?1"), {december}).toInt(), 3);
}

} // namespace
