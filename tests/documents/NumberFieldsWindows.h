#pragma once

// The document windows opened for the field walker from their menu
// commands on a document of the sample company (see walkCommand). Shared by
// the walk of the program's own calls and the walk by hand through the
// window system.

#include "DocumentsFixture.h"

#include "printing/CustomerReports.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportDialogs.h"
#include "reports/TFDesigner.h"
#include "reports/TFPreview.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/DataRules.h"
#include "tests/support/FieldWalker.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

class DocumentNumberFieldsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        programsWithTheShippedTemplate();
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        answers.clear();
        walker.readMessagesFrom(answers);
        walker.dataRules = [this] { return rules.check(db().dataFolder()); };
    }
    testsupport::DataRules rules;

    // Opens the window of a command, walks it and leaves it with its cancel button.
    void walkCommand(const char *action, const char *cancel, QStringList *names = nullptr)
    {
        bool seen = false;
        drivers.push_back([&](QDialog &d) {
            seen = true;
            walker.walk(d);
            if (names)
                *names = walker.walkedNames();
            click(d, cancel);
        });
        trigger(action);
        EXPECT_TRUE(seen) << action;
        answers.clear();
    }

    // Opens the window of a command once for each way of leaving it.
    void leaveCommandEveryWay(const char *action)
    {
        for (const auto exit : testsupport::FieldWalker::exits) {
            bool left = false;
            drivers.push_back([&, exit](QDialog &d) {
                left = true;
                walker.leave(d, exit);
            });
            trigger(action);
            EXPECT_TRUE(left) << action;
            answers.clear();
        }
    }

    void newDocumentWithLines()
    {
        newDocument(QStringLiteral("PR"), QStringLiteral("11"));
        for (const char *code : {"MAGN16", "DIFF25"}) {
            double riga = -1;
            ASSERT_TRUE(commands->InsertWarehouseLine(QString::fromLatin1(code), riga, 4));
        }
    }

    // "Totale al cliente" and "Provvigioni" run with exec(), as the program
    // runs them, through `modal`: the type chosen, the report's window walked.
    void walkTheCustomerReports(testsupport::ModalScripts &modal)
    {
        commands->host().runModal = [](QDialog &d) { return d.exec(); };
        for (const char *action : {"ReportTotaliCliente", "ReportProvvigioni"}) {
            bool seen = false;
            modal.scripts.push_back(chooseType(QStringLiteral("VL")));
            modal.scripts.push_back([&](QDialog &d) {
                seen = true;
                walker.walk(d);
                click(d, "Esci");
            });
            trigger(action);
            EXPECT_TRUE(seen) << action;
        }
    }

    // "Totale al cliente" printed through `dialogs`: its report wizard
    // walked, then the designer its "Modifica report" opens, on a text of a
    // new band. The windows met, by class.
    QStringList walkTheReportWizardAndTheDesigner(reports::ScriptedReportDialogs &dialogs)
    {
        drivers.push_back(chooseType(QStringLiteral("FA")));
        QStringList seen;
        dialogs.onModal = [&](QDialog &d) {
            seen << QString::fromLatin1(d.metaObject()->className()).section(QStringLiteral("::"), -1);
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            if (auto *report = qobject_cast<printing::TFTotCli *>(&d)) {
                QTest::mouseClick(report->Stampa, Qt::LeftButton);
                return int(QDialog::Accepted);
            }
            if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d)) {
                walker.walk(d);
                QTest::mouseClick(wizard->ModificaReport, Qt::LeftButton);
            } else if (auto *designer = qobject_cast<reports::TFDesigner *>(&d)) {
                designer->NewBandType->setCurrentIndex(designer->NewBandType->findText(QStringLiteral("Riepilogo")));
                QTest::mouseClick(designer->AddBandButton, Qt::LeftButton);
                QTest::mouseClick(designer->AddLabelButton, Qt::LeftButton);
                walker.walk(d);
            }
            d.hide();
            return int(QDialog::Rejected);
        };
        trigger("ReportTotaliCliente");
        return seen;
    }

    // "Stampa documento" through `dialogs`: its rows and copies, then the
    // preview's page, each walked. The windows met, by name.
    QStringList walkThePrintFormAndThePreview(reports::ScriptedReportDialogs &dialogs)
    {
        QStringList seen;
        dialogs.onModal = [&](QDialog &d) {
            d.show();
            QApplication::processEvents();
            seen << d.objectName();
            walker.walk(d);
            if (auto *form = qobject_cast<printing::TFStampaDoc *>(&d))
                click(*form, "Button2"); // "Anteprima"
            d.hide();
            return 0;
        };
        trigger("FileStampaDocumento");
        return seen;
    }

    void expectWalked(const QStringList &names)
    {
        for (const QString &n : names)
            EXPECT_TRUE(walker.walkedNames().contains(n)) << n.toStdString() << " not walked; walked: "
                                                          << walker.walked.join(u'\n').toStdString();
    }
    void expectNoFailures()
    {
        testsupport::expectEveryFieldReadsAlike(walker);
    }

    testsupport::FieldWalker walker;
};
