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
            f.walkOrLeave(d);
            if (d.isVisible())
                QTest::mouseClick(w->BAnnulla, Qt::LeftButton);
        }
        if (d.isVisible())
            d.close();
        return d.result();
    };
    QTest::mouseClick(f.window->BNuova, Qt::LeftButton);
    f.leaveEveryWay([&] { QTest::mouseClick(f.window->BNuova, Qt::LeftButton); });
    EXPECT_TRUE(walked);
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
    // A causal is a number from 20 to 80.
    f.walker.limits["DBGrid1.Causale"] = {20.0, 80.0, 0, false};
    bool walked = false;
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        if (qobject_cast<accounting::TFCausali *>(&d)) {
            walked = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            f.walkOrLeave(d);
        }
        d.reject();
        return d.result();
    };
    f.window->Causalicontabili1->trigger();
    f.leaveEveryWay([&] { f.window->Causalicontabili1->trigger(); });
    EXPECT_TRUE(walked);
    f.expectWalked({"DBGrid1.Causale"});
    f.expectNoFailures();
}

// "Importazione pagamenti": the amount to register, typed in the list.
TEST(FormNumberFields, ThePaymentsToRegisterReadEveryTypedAmountAlike)
{
    AcctNumberWindow f;
    seedDueDates(f.ws->db);
    f.ws->db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('FT', 'Fattura', '01'), "
                  "('FF', 'Fattura fornitore', '03')");
    // The amount is registered without its sign, which the causal gives.
    f.walker.tableColumns["Grid"] = QStringList{"Importo"};
    f.walker.limits["Grid.Importo"].decimals = 2;
    f.walker.limits["Grid.Importo"].negatives = false;
    bool walked = false;
    f.window->execDialog = [&](QDialog &d) {
        d.show();
        if (auto *w = qobject_cast<accounting::TFPagReg *>(&d)) {
            walked = true;
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            EXPECT_GT(w->Grid->rowCount(), 0);
            f.walkOrLeave(d);
        }
        d.reject();
        return d.result();
    };
    f.window->Importazionepagamenti1->trigger();
    f.leaveEveryWay([&] { f.window->Importazionepagamenti1->trigger(); });
    EXPECT_TRUE(walked);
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
