// The register's entry forms, run as the program runs them, open centred
// over the register each time they are used, and keep their width while one
// types into them, so that their buttons stay where the mouse left them.

#include "RegisterFixture.h"

#include "duedates/TWInsePagRisc.h"
#include "duedates/TWInseScad.h"
#include "tests/support/ModalScripts.h"
#include "ui/ScreenFit.h"
#include "ui/WindowReturn.h"

#include <QLineEdit>
#include <QScreen>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

namespace {

class FormPlacementTest : public RegisterFixture {
protected:
    void SetUp() override
    {
        RegisterFixture::SetUp();
        fit.reset(ui::ScreenFit::install(*qApp));
        realModal = true;
        // A bank whose description is long, shown in a label of the forms.
        db.exec("UPDATE Banca SET DESCRIZION = 'Banca Popolare di Credito e Risparmio delle Valli del Nord Ovest' "
                "WHERE CODBANCA IN ('B1', 'B2')");
    }
    void TearDown() override
    {
        fit.reset();
        RegisterFixture::TearDown();
    }
    std::unique_ptr<ui::ScreenFit> fit;
};

// How far the centre of a window is from the centre of another.
QPoint offCentre(const QWidget &w, const QWidget &over)
{
    return w.frameGeometry().center() - over.frameGeometry().center();
}

TEST_F(FormPlacementTest, TheEntryFormsOpenCentredOverTheRegisterEachTimeAndKeepTheirWidthWhileTyping)
{
    const QString key = store->InsertDueDate(due("A", 500, QDate(2004, 6, 30)));
    duedates::TWScadenze &w = open();
    // As in the program, the keyboard comes back to the register as a form closes.
    ui::WindowReturn::install(&w);
    // Away from the screen's centre and from its corner.
    const QRect area = w.screen()->availableGeometry();
    w.resize(std::min(900, area.width() - 100), std::min(560, area.height() - 60));
    w.move(area.left() + 60, area.top() + 40);
    QTRY_COMPARE(w.pos(), QPoint(area.left() + 60, area.top() + 40));
    clickRow(key);

    const struct {
        const char *form;
        int page;
        std::function<QList<std::pair<QLineEdit *, QString>>(QDialog &)> typed; // field, text
    } forms[] = {
        {"TWInseScad", 0,
         [](QDialog &d) {
             auto &f = static_cast<duedates::TWInseScad &>(d);
             return QList<std::pair<QLineEdit *, QString>>{
                 {f.EditDESC1, QStringLiteral("saldo fattura di fine mese con trasporto")},
                 {f.RxDBComboEdit1, QStringLiteral("C0001")},
                 {f.RxDBComboEdit2, QStringLiteral("B2")},
                 {f.RxDBComboEdit3, QStringLiteral("B1")},
                 {f.EditCODDOC, QStringLiteral("123456789012345")}};
         }},
        {"TWInsePagRisc", 1,
         [](QDialog &d) {
             auto &f = static_cast<duedates::TWInsePagRisc &>(d);
             return QList<std::pair<QLineEdit *, QString>>{
                 {f.EditDESCROP, QStringLiteral("bonifico ricevuto con valuta fissa")},
                 {f.RxDBComboEdit1, QStringLiteral("B1")}};
         }},
    };
    for (const auto &form : forms) {
        w.PageControl1->setCurrentIndex(form.page);
        QApplication::processEvents();
        for (int use = 1; use <= 2; ++use) {
            SCOPED_TRACE(std::string(form.form) + ", use " + std::to_string(use));
            testsupport::ModalScripts modal;
            modal.scripts.push_back([&](QDialog &d) {
                ASSERT_EQ(d.objectName(), form.form);
                ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
                QApplication::processEvents();
                // Centred over the register, as far as a title bar's height.
                const QPoint off = offCentre(d, w);
                EXPECT_LE(std::abs(off.x()), 16) << off.x();
                EXPECT_LE(std::abs(off.y()), 48) << off.y();
                const int width = d.width();
                const QPoint registra = d.findChild<QPushButton *>("BRegistra")->mapToGlobal(QPoint());
                for (const auto &[field, text] : form.typed(d)) {
                    regtest::typeInto(field, text);
                    QTest::keyClick(field, Qt::Key_Tab);
                    QApplication::processEvents();
                    EXPECT_EQ(d.width(), width) << field->objectName().toStdString();
                }
                EXPECT_EQ(d.findChild<QPushButton *>("BRegistra")->mapToGlobal(QPoint()), registra);
                QTest::keyClick(&d, Qt::Key_E, Qt::AltModifier);
            });
            QTRY_VERIFY(w.isActiveWindow());
            QTest::keyClick(&w, Qt::Key_F4);
            EXPECT_EQ(modal.seen, QStringList{form.form});
            EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join('|').toStdString();
        }
    }
}

} // namespace
