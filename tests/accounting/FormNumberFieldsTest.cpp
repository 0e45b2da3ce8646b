// Every number field of the accounting program, walked with one table of
// typed texts: the guided entry's amounts (opened by "Nuova" on a template
// causal), the registration editor's grid, the VAT period's credit and the
// print options, each worked as a person works them.

#include "AccountingFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFSelConto.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TFWizard.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "platform/Clock.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/NumberFieldWalker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

// Fields that still read a typed number their own way, to be taken off as
// they move onto the one reading (the walker says when one no longer fails).
// The registration number refuses a text naming the stored field
// («NRegBol»); the previous VAT credit keeps a text that is no number until
// OK; the preview's zoom refuses a text without naming itself.
const QStringList accountingFieldsNotYetOnTheOneReading =
    testsupport::NumberFieldWalker::refusedTexts({QStringLiteral("ENRegBol"), QStringLiteral("RxCredito"),
                                                    QStringLiteral("Zoom")});

// Semprulo's main window on a small chart with a two-line template causal.
struct AcctNumberWindow : Fixture {
    platform::FixedClock clock{QDate(2024, 5, 20)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");
    testsupport::NumberFieldWalker walker;

    AcctNumberWindow()
    {
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        ws->db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
                    "('15', NULL, NULL, '15', 'P', 'Banche'), ('15', '1', NULL, '15-1', 'P', 'Banca Popolare'),"
                    "('30', NULL, NULL, '30', 'P', 'Fornitori'), ('30', '1', NULL, '30-1', 'P', 'Fornitori Italia'),"
                    "('30', '1', 'F1', '30-1-F1', 'P', 'Verdi Forniture')");
        ws->db.exec("INSERT INTO TutteCausali (Causale, Descr) VALUES (30, 'Pagamento fornitore')");
        ws->db.exec("INSERT INTO Causale (ID, Causale, Dare, Avere, Flag) VALUES (1, 30, '30-1', NULL, '+'),"
                    "(2, 30, NULL, '15-1', 'T')");
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, &ws->ui, &dialogs);
        window->show();
        walker.readMessagesFrom(ws->ui);
        walker.knownGaps = accountingFieldsNotYetOnTheOneReading;
    }
    ~AcctNumberWindow()
    {
        window.reset();
        platform::setClock(nullptr);
    }
    void expectNoFailures()
    {
        testsupport::expectEveryFieldReadsAlike(walker);
    }
};

TEST(FormNumberFields, TheGuidedEntryReadsEveryTypedAmountAlike)
{
    AcctNumberWindow f;
    f.window->runPicker = [&](accounting::TFSelConto &p) {
        p.show();
        QTest::keyClicks(p.Grid, "F1");
        QTest::mouseClick(p.BOk, Qt::LeftButton);
        return p.result() == QDialog::Accepted;
    };
    bool walked = false;
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
            c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("30) Pagamento fornitore"));
            QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        } else if (auto *w = qobject_cast<accounting::TFWizard *>(&d)) {
            walked = true;
            f.ws->ui.clear();
            // The template's Avere is its total line, which follows the Dare typed.
            f.walker.tableColumns["Grid"] = QStringList{"Dare"};
            f.walker.limits["Grid.Dare"].decimals = 2;
            f.walker.cellValueOf = [w](QTableWidget *, int row, int column) {
                const auto &line = w->lines().at(row);
                return column == accounting::TFWizard::ColDare ? line.dare : line.avere;
            };
            f.walker.walk(d);
            QTest::mouseClick(w->BAnnulla, Qt::LeftButton);
        }
        if (d.isVisible())
            d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    EXPECT_TRUE(walked);
    EXPECT_TRUE(f.walker.walkedNames().contains("Grid.Dare")) << f.walker.walked.join(u'\n').toStdString();
    f.expectNoFailures();
}

TEST(FormNumberFields, TheRegistrationEditorsGridReadsEveryTypedAmountAlike)
{
    AcctNumberWindow f;
    f.ws->dm->NewRegistration();
    accounting::TWSingolaReg editor(*f.ws->dm, &f.ws->ui);
    editor.NReg = 0;
    editor.Causale = 10;
    editor.DataReg = QDate(2024, 5, 20);
    editor.AnnoReg = "2024";
    editor.show();
    QAbstractItemModel *m = editor.Grid->model();
    ASSERT_TRUE(m->setData(m->index(editor.Grid->currentIndex().row(), 2), "50-1", Qt::EditRole));
    f.walker.walk(editor);
    for (const char *name : {"Grid.Dare", "Grid.Avere"})
        EXPECT_TRUE(f.walker.walkedNames().contains(QLatin1String(name))) << name << "\n"
                                                                         << f.walker.walked.join(u'\n').toStdString();
    f.expectNoFailures();
}

// The VAT period's credit and the print options, run as the program runs them.
TEST(FormNumberFields, TheVatPeriodAndThePrintOptionsReadEveryTypedNumberAlike)
{
    AcctNumberWindow f;
    f.walker.plainNumberEdits << "RxCredito";
    f.walker.limits["RxCredito"].decimals = 2;
    bool period = false;
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        period = true;
        // The credit is asked with the settlement.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        if (auto *vat = qobject_cast<accounting::TFIntIVA *>(&d))
            QTest::mouseClick(vat->CheckBox1, Qt::LeftButton, {}, QPoint(6, vat->CheckBox1->height() / 2));
        f.walker.walk(d);
        d.reject();
        return d.result();
    };
    f.window->findChild<QMenu *>("AnteprimaIVA1")->findChild<QAction *>("IVAVendite1")->trigger();
    EXPECT_TRUE(period);

    // The journal's preview: its print options, then the preview's zoom.
    testsupport::ModalScripts modal;
    modal.scripts.push_back([&](QDialog &d) {
        f.walker.walk(d);
        QTest::mouseClick(d.findChild<QPushButton *>("BOK"), Qt::LeftButton);
    });
    bool preview = false;
    f.window->showPreview = [&](accounting::TWAnte &ante) {
        preview = true;
        ante.show();
        f.walker.walk(ante);
    };
    f.window->findChild<QMenu *>("Stampagiornale1")->findChild<QAction *>("Anteprima1")->trigger();
    EXPECT_EQ(modal.seen.size(), 1);
    EXPECT_TRUE(preview);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
    EXPECT_TRUE(f.walker.walkedNames().contains("RxCredito")) << f.walker.walked.join(u'\n').toStdString();
    f.expectNoFailures();
}

} // namespace
