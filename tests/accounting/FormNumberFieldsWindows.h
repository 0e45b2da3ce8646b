#pragma once

// Semprulo's main window opened for the field walker on a small chart with a
// two-line template causal, its dialogs run as the program runs them.
// Shared by the walk of the program's own calls and the walk by hand through
// the window system.

#include "AccountingFixture.h"
#include "ImportFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFCausali.h"
#include "accounting/TFFattura.h"
#include "accounting/TFIntIVA.h"
#include "accounting/TFPagReg.h"
#include "accounting/TFSelConto.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TFWizard.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "platform/Clock.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/FieldWalker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Semprulo's main window on a small chart with a two-line template causal.
namespace acctfixture {

struct AcctNumberWindow : Fixture {
    platform::FixedClock clock{QDate(2024, 5, 20)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");
    testsupport::FieldWalker walker;

    // `asks`: what the window and its data module ask and tell through, in
    // place of the workstation's scripted answers.
    explicit AcctNumberWindow(platform::IUserInteraction *asks = nullptr)
    {
        platform::setClock(&clock);
        if (asks)
            ws->dm = std::make_unique<accounting::TDM>(ws->db, asks, nullptr);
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
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, asks ? asks : &ws->ui, &dialogs);
        window->show();
        walker.readMessagesFrom(ws->ui);
    }
    ~AcctNumberWindow()
    {
        window.reset();
        platform::setClock(nullptr);
    }
    // Walks the dialog, or leaves it by the way being tried.
    std::optional<testsupport::FieldWalker::Exit> leaving;
    void walkOrLeave(QDialog &d)
    {
        if (leaving)
            walker.leave(d, *leaving);
        else
            walker.walk(d);
    }
    // Runs the command again once for each way of leaving its dialog.
    void leaveEveryWay(const std::function<void()> &command)
    {
        for (const auto exit : testsupport::FieldWalker::exits) {
            leaving = exit;
            command();
        }
        leaving.reset();
    }
    // "Nuova" on the template causal 30 runs the guided entry, whose
    // amounts (the template's Dare) are walked or left by the way being tried.
    bool guidedEntrySeen = false;
    void runTheGuidedEntry()
    {
        window->runPicker = [](accounting::TFSelConto &p) {
            p.show();
            QTest::keyClicks(p.Grid, "F1");
            QTest::mouseClick(p.BOk, Qt::LeftButton);
            return p.result() == QDialog::Accepted;
        };
        window->execDialog = [this](QDialog &d) {
            d.show();
            if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("30) Pagamento fornitore"));
                QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            } else if (auto *w = qobject_cast<accounting::TFWizard *>(&d)) {
                guidedEntrySeen = true;
                ws->ui.clear();
                // The template's Avere is its total line, which follows the Dare typed.
                walker.tableColumns["Grid"] = QStringList{"Dare"};
                walker.limits["Grid.Dare"].decimals = 2;
                walker.cellValueOf = [w](QTableWidget *, int row, int column) {
                    const auto &line = w->lines().at(row);
                    return column == accounting::TFWizard::ColDare ? line.dare : line.avere;
                };
                walkOrLeave(d);
                if (d.isVisible())
                    QTest::mouseClick(w->BAnnulla, Qt::LeftButton);
            }
            if (d.isVisible())
                d.close();
            return d.result();
        };
    }

    // "Nuova": "Scelta CAUSALE", its dates walked or left by the way being
    // tried; nothing goes on to a registration.
    bool causalChoiceSeen = false;
    void runTheCausalChoice()
    {
        window->execDialog = [this](QDialog &d) {
            d.show();
            if (qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                causalChoiceSeen = true;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                walkOrLeave(d);
            }
            if (d.isVisible())
                d.reject();
            return d.result();
        };
    }

    // The registration editor on a new line of a new registration, its
    // account given: the grid's amounts and the line's number and date. After
    // the year's first registration (`afterFirst`) its number and date are
    // grey.
    std::unique_ptr<accounting::TWSingolaReg> registrationEditor(bool afterFirst = false)
    {
        if (afterFirst)
            ws->db.exec("INSERT INTO Registrazioni (NReg, NRiga, Data, ContoSottoconto, Dare) "
                        "VALUES (1, 1, '2024-01-10', '50-1', 10)");
        ws->dm->NewRegistration();
        auto editor = std::make_unique<accounting::TWSingolaReg>(*ws->dm, window->ui());
        editor->NReg = 0;
        editor->Causale = 10;
        editor->DataReg = QDate(2024, 5, 20);
        editor->AnnoReg = "2024";
        editor->show();
        QAbstractItemModel *m = editor->Grid->model();
        EXPECT_TRUE(m->setData(m->index(editor->Grid->currentIndex().row(), 2), "50-1", Qt::EditRole));
        return editor;
    }

    // "Causali contabili": the causals' list and, on the other tab, the
    // template's lines, walked or left by the way being tried.
    bool causalsSeen = false;
    void runTheCausals()
    {
        // A causal is a number from 20 to 80.
        walker.limits["DBGrid1.Causale"] = {20.0, 80.0, 0, false};
        window->execDialog = [this](QDialog &d) {
            d.show();
            if (qobject_cast<accounting::TFCausali *>(&d)) {
                causalsSeen = true;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                walkOrLeave(d);
            }
            d.reject();
            return d.result();
        };
    }

    // "Importazione pagamenti" on the due dates of a small register: the
    // amount to register, typed in the list, walked or left by the way being tried.
    bool paymentsSeen = false;
    void runThePayments()
    {
        seedDueDates(ws->db);
        ws->db.exec("INSERT INTO DOC00 (DOC, DESCRIZION, CAUS_CONT) VALUES ('FT', 'Fattura', '01'), "
                "('FF', 'Fattura fornitore', '03')");
        // The amount is registered without its sign, which the causal gives.
        walker.tableColumns["Grid"] = QStringList{"Importo"};
        walker.limits["Grid.Importo"].decimals = 2;
        walker.limits["Grid.Importo"].negatives = false;
        window->execDialog = [this](QDialog &d) {
            d.show();
            if (auto *w = qobject_cast<accounting::TFPagReg *>(&d)) {
                paymentsSeen = true;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
                EXPECT_GT(w->Grid->rowCount(), 0);
                walkOrLeave(d);
            }
            d.reject();
            return d.result();
        };
    }

    // "Nuova" on a sales invoice runs the VAT document, whose rows (one added
    // with "+") are walked or left by the way being tried.
    bool vatDocumentSeen = false;
    void runTheVatDocument()
    {
        window->execDialog = [this](QDialog &d) {
            d.show();
            if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                c->ComboBox1->setCurrentIndex(c->ComboBox1->findText("01) Fattura di VENDITA"));
                QTest::keyClicks(c->Edit1, "15");
                QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            } else if (auto *v = qobject_cast<accounting::TFFattura *>(&d)) {
                vatDocumentSeen = true;
                EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
                QTest::mouseClick(v->BAggiungi, Qt::LeftButton);
                // The row's amount opens for typing; Escape leaves it to the walk.
                if (QWidget *editor = QApplication::focusWidget(); editor && v->Grid->isAncestorOf(editor))
                    QTest::keyClick(editor, Qt::Key_Escape);
                walker.tableColumns["Grid"] = QStringList{"Imponibile", "% IVA", "IVA", "% Non ded."};
                for (const char *column : {"Grid.Imponibile", "Grid.% IVA", "Grid.IVA", "Grid.% Non ded."})
                    walker.limits[column].decimals = 2;
                walkOrLeave(d);
                if (d.isVisible())
                    QTest::mouseClick(v->BitBtn2, Qt::LeftButton);
            }
            if (d.isVisible())
                d.close();
            return d.result();
        };
    }

    // The VAT period's settlement, its credit asked, walked or left by the
    // way being tried.
    bool periodSeen = false;
    void runTheVatPeriod()
    {
        walker.plainNumberEdits << "RxCredito";
        walker.limits["RxCredito"].decimals = 2;
        window->execDialog = [this](QDialog &d) {
            d.show();
            periodSeen = true;
            // The credit is asked with the settlement.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            if (auto *vat = qobject_cast<accounting::TFIntIVA *>(&d))
                QTest::mouseClick(vat->CheckBox1, Qt::LeftButton, {}, QPoint(6, vat->CheckBox1->height() / 2));
            walkOrLeave(d);
            d.reject();
            return d.result();
        };
    }

    void expectNoFailures()
    {
        testsupport::expectEveryFieldReadsAlike(walker);
    }
    void expectWalked(const QStringList &names)
    {
        for (const QString &n : names)
            EXPECT_TRUE(walker.walkedNames().contains(n)) << n.toStdString() << " not walked; walked:\n"
                                                          << walker.walked.join(u'\n').toStdString();
    }
};

} // namespace acctfixture
