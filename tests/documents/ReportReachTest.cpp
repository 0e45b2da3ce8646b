// How a person reaches the reports and the mail from the main window: the
// customer reports ask for the type through the document-type chooser with
// their own captions, the report wizard they open mails its PDF through the
// mail form, and a closing due date is moved through its day/month/year form.

#include "DocumentsFixture.h"

#include "printing/CustomerReports.h"
#include "reports/ReportDialogs.h"
#include "reports/TFWizReport.h"
#include "shell/PrintCommands.h"
#include "ui/TFMail.h"

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

class ReportReachTest : public DocumentsFixture {
protected:
    // Started without a document; printing's windows go to the scripted dialogs.
    void startWithoutDocument()
    {
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);
        answers.clear();
    }
    reports::ScriptedReportDialogs dialogs;
};

TEST_F(ReportReachTest, TheCustomerReportsAskTheTypeThroughTheChooserWithTheirCaptions)
{
    startWithoutDocument();
    const struct {
        const char *action;
        const char *caption;
        const char *form;
    } cases[] = {
        {"ReportTotaliCliente", "Totale al cliente", "TFTotCli"},
        {"ReportConsegnatoCliente", "Scelta documento", "TFConsCli"},
        {"ReportProvvigioni", "Report delle provvigioni", "TFRepProvv"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        QString chooserCaption, chooserClass;
        drivers.push_back([&](QDialog &d) {
            chooserCaption = d.windowTitle();
            chooserClass = QString::fromLatin1(d.metaObject()->className());
            EXPECT_TRUE(clickType(d, QStringLiteral("FA")));
            click(d, "BitBtn1");
        });
        QStringList forms;
        QString typeShown;
        dialogs.onModal = [&](QDialog &d) {
            forms << QString::fromLatin1(d.metaObject()->className()).section(QStringLiteral("::"), -1);
            if (auto *form = qobject_cast<printing::DocumentReportForm *>(&d))
                typeShown = form->TypeCode;
            return int(QDialog::Rejected);
        };
        trigger(c.action);
        EXPECT_EQ(chooserCaption, QString::fromUtf8(c.caption));
        EXPECT_EQ(chooserClass, "documents::TFormTipi");
        EXPECT_EQ(forms, QStringList{QString::fromLatin1(c.form)});
        EXPECT_EQ(typeShown, "FA");
    }
    // Cancel in the chooser opens no report.
    drivers.push_back([](QDialog &d) { click(d, "BitBtn2"); });
    int opened = 0;
    dialogs.onModal = [&](QDialog &) { return ++opened, int(QDialog::Rejected); };
    trigger("ReportTotaliCliente");
    EXPECT_EQ(opened, 0);
}

TEST_F(ReportReachTest, TheWizardOfACustomerReportMailsItsPdfThroughTheMailForm)
{
    startWithoutDocument();
    drivers.push_back(chooseType(QStringLiteral("FA")));
    const QString pdf = QDir(ws).filePath(QStringLiteral("Documento.pdf"));
    QStringList seen, attachments;
    bool mailEnabled = false;
    dialogs.onModal = [&](QDialog &d) {
        seen << QString::fromLatin1(d.metaObject()->className()).section(QStringLiteral("::"), -1);
        d.show();
        QApplication::processEvents();
        if (auto *report = qobject_cast<printing::TFTotCli *>(&d)) {
            QTest::mouseClick(report->Stampa, Qt::LeftButton);
            return int(QDialog::Accepted);
        }
        if (auto *wizard = qobject_cast<reports::TFWizReport *>(&d)) {
            mailEnabled = wizard->EMail->isEnabled();
            QTest::mouseClick(wizard->EMail, Qt::LeftButton);
            return int(QDialog::Rejected);
        }
        if (auto *mail = qobject_cast<ui::TFMail *>(&d)) {
            attachments = mail->attachments();
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    };
    trigger("ReportTotaliCliente");
    EXPECT_EQ(seen, (QStringList{"TFTotCli", "TFWizReport", "TFMail"}));
    EXPECT_TRUE(mailEnabled);
    EXPECT_EQ(attachments, QStringList{pdf});
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
}

// An invoice of 15 June paying RiBa 30/60/90 end of month falls due on
// 31 July, 31 August and 30 September: the 31 August date is offered in
// "Fissa scadenza" when the document is calculated.
TEST_F(ReportReachTest, FixingAClosingDueDateRefusesADayTheMonthHasNot)
{
    clock.set(QDate(2024, 6, 15).startOfDay());
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    answers.clear();
    newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 3));
    answers.clear();

    QString shownDate;
    QStringList refusals;
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); }); // "Ricalcolo documento"
    drivers.push_back([&](QDialog &form) {
        EXPECT_EQ(form.windowTitle(), "Fissa scadenza");
        EXPECT_EQ(child<QPushButton>(form, "BitBtn2")->text(), "&Annulla");
        auto *day = child<QSpinBox>(form, "Giorno");
        auto *month = child<QSpinBox>(form, "Mese");
        auto *year = child<QSpinBox>(form, "Anno");
        shownDate = QStringLiteral("%1/%2/%3").arg(day->value()).arg(month->value()).arg(year->value());
        // 31 September does not exist: refused, the form stays open.
        month->setValue(9);
        click(form, "BitBtn1");
        refusals = warnings();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        // 10 September is taken.
        day->setValue(10);
        click(form, "BitBtn1");
    });
    trigger("CalcoliDocumento");
    EXPECT_EQ(shownDate, "31/8/2024");
    EXPECT_EQ(refusals, QStringList{"Il giorno 31 non esiste nel mese 9/2024."});
    EXPECT_TRUE(answers.texts(platform::ScriptedUserInteraction::Shown::Input).isEmpty());
    trigger("FileSalva"); // the dates are stored with the document
    const QVariant numero = session().NrInt();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCAD1 FROM doct00 WHERE NUMERO = ?1"), {numero}).toDate(), QDate(2024, 7, 31));
    EXPECT_EQ(scalar(QStringLiteral("SELECT SCAD2 FROM doct00 WHERE NUMERO = ?1"), {numero}).toDate(), QDate(2024, 9, 10));
}

} // namespace
