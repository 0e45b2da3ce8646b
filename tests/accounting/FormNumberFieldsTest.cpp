// Every number field of the accounting program, walked with one table of
// typed texts: the guided entry's amounts (opened by "Nuova" on a template
// causal), the VAT document (by "Nuova" on a sales invoice), the registration
// editor's grid, the causals and their templates, the payments to register,
// the VAT period's credit and the print options, each worked as a person
// works them; the dialogs are then opened again and left each way with a
// refused text in a field.

#include "FormNumberFieldsWindows.h"

using namespace acctfixture;

namespace {

TEST(FormNumberFields, TheGuidedEntryReadsEveryTypedAmountAlike)
{
    AcctNumberWindow f;
    f.runTheGuidedEntry();
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    f.leaveEveryWay([&] { QTest::mouseClick(f.window->BNuova, Qt::LeftButton); });
    EXPECT_TRUE(f.guidedEntrySeen);
    EXPECT_TRUE(f.walker.walkedNames().contains("Grid.Dare")) << f.walker.walked.join(u'\n').toStdString();
    f.expectNoFailures();
}

// "Nuova" on a sales invoice: the VAT document's rows, one added with "+".
TEST(FormNumberFields, TheVatDocumentReadsEveryTypedAmountAlike)
{
    AcctNumberWindow f;
    f.runTheVatDocument();
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    f.leaveEveryWay([&] { QTest::mouseClick(f.window->BNuova, Qt::LeftButton); });
    EXPECT_TRUE(f.vatDocumentSeen);
    f.expectWalked({"Grid.Imponibile", "Grid.% IVA", "Grid.IVA", "Grid.% Non ded."});
    f.expectNoFailures();
}

// "Causali contabili": the causals' list and, on the other tab, the template's lines.
TEST(FormNumberFields, TheCausalsAndTheirTemplatesReadEveryTypedNumberAlike)
{
    AcctNumberWindow f;
    f.runTheCausals();
    f.window->Causalicontabili1->trigger();
    f.leaveEveryWay([&] { f.window->Causalicontabili1->trigger(); });
    EXPECT_TRUE(f.causalsSeen);
    f.expectWalked({"DBGrid1.Causale"});
    f.expectNoFailures();
}

// "Importazione pagamenti": the amount to register, typed in the list.
TEST(FormNumberFields, ThePaymentsToRegisterReadEveryTypedAmountAlike)
{
    AcctNumberWindow f;
    f.runThePayments();
    f.window->Importazionepagamenti1->trigger();
    f.leaveEveryWay([&] { f.window->Importazionepagamenti1->trigger(); });
    EXPECT_TRUE(f.paymentsSeen);
    f.expectWalked({"Grid.Importo"});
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
    f.runTheVatPeriod();
    f.window->findChild<QMenu *>("AnteprimaIVA1")->findChild<QAction *>("IVAVendite1")->trigger();
    f.leaveEveryWay([&] { f.window->findChild<QMenu *>("AnteprimaIVA1")->findChild<QAction *>("IVAVendite1")->trigger(); });
    EXPECT_TRUE(f.periodSeen);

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
    // "Scelta intervallo" and "Impostazioni di STAMPA".
    f.expectWalked({"RxCredito", "ETop", "EHeading", "ELines", "EBottom", "ELastPage", "Zoom"});
    f.expectNoFailures();
}

} // namespace
