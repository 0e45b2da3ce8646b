// Work vouchers chosen in the document list and printed together with the
// program's own print dialog, to a PDF file: the file holds every voucher
// with every copy, in order, and the dialog proposes a file name that any
// folder accepts.

#include "DocumentsFixture.h"

#include "documents/TFLTDoc.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportDialogs.h"
#include "shell/PrintCommands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

namespace {

// Qt's dialogs, with the fixture's drivers for the windows the program shows
// modally; the print dialog stays Qt's own.
class DrivenDialogs : public reports::QtReportDialogs {
public:
    // runModal passes every modal dialog shown through these dialogs to the given function. The
    // test passes the fixture's runDialog, so queued drivers answer them. All other behaviour
    // comes from QtReportDialogs.
    explicit DrivenDialogs(std::function<int(QDialog &)> run) : m_run(std::move(run)) {}
    int runModal(QDialog &dialog) override { return m_run(dialog); }

private:
    std::function<int(QDialog &)> m_run;
};

// Works Qt's print dialog as a person does once it opens: the file printer,
// the file name typed in, the copies left as proposed, then "Print".
class PrintDialogDriver : public QObject {
public:
    // proposed is the file name the dialog showed before it is overwritten, copies is the value of
    // its copies box, and seen becomes true once the dialog is found.
    QString proposed;
    int copies = 0;
    bool seen = false;

    explicit PrintDialogDriver(QString file) : m_file(std::move(file))
    {
        // The dialog runs its own modal loop, so it is driven from a timer that fires inside that
        // loop every 20 ms.
        connect(&m_timer, &QTimer::timeout, this, &PrintDialogDriver::poll);
        m_timer.start(20);
    }

private:
    void poll()
    {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Never wait on a window that does not come.
            if (++m_ticks > 1500)
                m_timer.stop();
            return;
        }
        seen = true;
        // The timer stops before the dialog is worked, so a later tick cannot drive it a second
        // time.
        m_timer.stop();
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        auto *count = dialog->findChild<QSpinBox *>(QStringLiteral("copies"));
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        if (!printers || !file || !count || !buttons) {
            ADD_FAILURE() << "the print dialog lacks its controls";
            // Rejecting the dialog ends its modal loop, so the test goes on after the recorded
            // failure instead of hanging.
            dialog->reject();
            return;
        }
        printers->setCurrentIndex(printers->count() - 1); // "Print to File (PDF)" ends the list
        // The pending events are processed so that the name field shows what goes with the file
        // printer before proposed is read.
        QApplication::processEvents();
        proposed = file->text();
        copies = count->value();
        file->setFocus();
        // All the text is selected and deleted before typing, so the typed path replaces the
        // proposed name rather than being added to it.
        file->selectAll();
        QTest::keyClick(file, Qt::Key_Delete);
        QTest::keyClicks(file, m_file);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    QString m_file;
    QTimer m_timer;
    int m_ticks = 0;
};

class BatchPrintTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // The template is copied into the program folder, where printing looks for Documento.rtm.
        // QFile::copy fails if the target already exists, and the ASSERT then stops the setup.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVELLO_SOURCE_DIR "/templates/Documento.rtm"),
                                prg + QStringLiteral("/Documento.rtm")));
    }
    // The text of each page of a PDF file.
    static QStringList pdfPages(const QString &path)
    {
        QProcess p;
        // pdftotext writes to stdout ("-") and ends each page with a form feed. For example,
        // "A\fB\f" splits into A, B and an empty piece, which is dropped, giving 2 pages. A
        // timeout after 20 s or a nonzero exit returns no pages.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {};
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    static int pdfPageCount(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {path});
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return -1;
        // The number is taken from the "Pages:" line of pdfinfo's output. -1 means the tool failed
        // or printed no such line.
        const QRegularExpression pagesLine(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
        const auto m = pagesLine.match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }
};

TEST_F(BatchPrintTest, TwoVouchersWithTwoCopiesEachGoIntoOneFileInOrder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    // Two vouchers are created for different customers, each with 2 LED18, and each is saved. This
    // gives the list two rows to select.
    for (const auto &[number, customer] : {std::pair{"1", "C0001"}, std::pair{"2", "C0002"}}) {
        newDocument(QStringLiteral("VL"), QString::fromLatin1(number), QString::fromLatin1(customer));
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 2));
        ASSERT_TRUE(commands->SaveDocument());
    }

    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    DrivenDialogs dialogs([this](QDialog &d) { return runDialog(d); });
    // dialogs lives on the stack and stays set on PrintCommands for the rest of the test.
    print->setDialogs(&dialogs);
    const QString pdf = dir.file(QStringLiteral("buoni.pdf"));
    // The driver is created only inside the print form's driver, just before Button3 is clicked.
    // Its timer therefore starts just before the print dialog opens, and the driver outlives the
    // call so its fields can be checked.
    std::unique_ptr<PrintDialogDriver> printDialog;

    // The drivers are used in the order the dialogs open after FileApri: the type chooser, then
    // the document list, then the print form.
    drivers.push_back(chooseType(QStringLiteral("VL")));
    drivers.push_back([&](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        // Both vouchers: Ctrl and a click on each.
        const int column = list.DBGrid1->datasetModel()->columnOf(QStringLiteral("NUMDOC"));
        for (const QString &number : {QStringLiteral("1"), QStringLiteral("2")})
            for (int row = 0; row < list.DBGrid1->model()->rowCount(); ++row) {
                const QModelIndex index = list.DBGrid1->model()->index(row, column);
                if (list.DBGrid1->model()->data(index).toString().trimmed() == number)
                    QTest::mouseClick(list.DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                      list.DBGrid1->visualRect(index).center());
            }
        // Pending events are processed so the two clicks take effect before the print button is
        // checked and clicked.
        QApplication::processEvents();
        ASSERT_TRUE(list.BtnStampa->isVisible());
        click(list, "BtnStampa");
    });
    drivers.push_back([&](QDialog &d) {
        auto *form = qobject_cast<printing::TFStampaDoc *>(&d);
        ASSERT_NE(form, nullptr);
        // The print form proposes 2. The print dialog is then expected to show the same 2 copies.
        EXPECT_EQ(form->RxSpinEdit2->value(), 2);
        printDialog = std::make_unique<PrintDialogDriver>(pdf);
        click(*form, "Button3");
    });
    trigger("FileApri");
    // seen is false when the print dialog never came up within the driver's time limit.
    ASSERT_TRUE(printDialog && printDialog->seen);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();

    // The proposed file: the job's name without what a Windows folder refuses.
    const QString proposed = QFileInfo(printDialog->proposed).fileName();
    EXPECT_EQ(proposed, QStringLiteral("Stampa Buono di lavoro.pdf"));
    for (const QChar c : QStringLiteral("<>:\"/\\|?*"))
        EXPECT_FALSE(proposed.contains(c)) << proposed.toStdString();
    EXPECT_EQ(printDialog->copies, 2);

    // Voucher 1 twice, then voucher 2 twice, one page each.
    EXPECT_EQ(pdfPageCount(pdf), 4);
    const QStringList pages = pdfPages(pdf);
    ASSERT_EQ(pages.size(), 4);
    const QStringList customers{QStringLiteral("ROSSI IMPIANTI SRL"), QStringLiteral("ROSSI IMPIANTI SRL"),
                                QStringLiteral("BIANCHI COSTRUZIONI SPA"), QStringLiteral("BIANCHI COSTRUZIONI SPA")};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].contains(customers[i])) << "page " << i + 1 << ":\n" << pages[i].toStdString();
}

// The list's batch print through a text layout (.prn) leaves out, naming
// it, a voucher whose figures are not its lines' (its type reaches the due
// dates), as the batch through a template does; the other one prints.
TEST_F(BatchPrintTest, ATextLayoutBatchLeavesOutADocumentNotCalculatedNamingIt)
{
    drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
    start();
    QFile layout(prg + QStringLiteral("/Buono.prn"));
    ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
    // The text layout puts RAGSOC in the header and DESCRIZION in the detail. The printed output
    // can therefore be searched for customer names.
    layout.write("[Options]\r\nPageSize=10\r\nHeaderLine=2\r\nFooterLine=1\r\n"
                 "[Header]\r\nRAGSOC=1,1,C,30\r\n[Detail]\r\nDESCRIZION=1,1,C,28\r\n");
    layout.close();
    QList<qint64> numbers;
    for (const auto &[number, customer] : {std::pair{"1", "C0001"}, std::pair{"2", "C0002"}}) {
        numbers << newDocument(QStringLiteral("VL"), QString::fromLatin1(number), QString::fromLatin1(customer));
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("LED18"), riga, 2));
        ASSERT_TRUE(commands->SaveDocument());
    }
    // The VL type is switched to the text layout. Voucher 1 is marked calculated; voucher 2 is
    // marked not calculated with a TOTALE of 64, which does not match its lines.
    db().exec(QStringLiteral("UPDATE DOC00 SET DLLSTAMPA = 'Buono.prn', SCADENZE = '1' WHERE DOC = 'VL'"));
    db().exec(QStringLiteral("UPDATE doct00 SET CALCOLATO = 1 WHERE NUMERO = ?1"), {numbers[0]});
    db().exec(QStringLiteral("UPDATE doct00 SET CALCOLATO = 0, TOTALE = 64 WHERE NUMERO = ?1"), {numbers[1]});
    reports::ScriptedReportDialogs dialogs;
    // The scripted dialogs send printer output to this file, which is read back below.
    dialogs.printerOutput = dir.file(QStringLiteral("stampante.txt"));
    window->findChild<shell::PrintCommands *>()->setDialogs(&dialogs);

    drivers.push_back(chooseType(QStringLiteral("VL")));
    drivers.push_back([&](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        const int column = list.DBGrid1->datasetModel()->columnOf(QStringLiteral("NUMDOC"));
        for (const QString &number : {QStringLiteral("1"), QStringLiteral("2")})
            for (int row = 0; row < list.DBGrid1->model()->rowCount(); ++row) {
                const QModelIndex index = list.DBGrid1->model()->index(row, column);
                if (list.DBGrid1->model()->data(index).toString().trimmed() == number)
                    QTest::mouseClick(list.DBGrid1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                                      list.DBGrid1->visualRect(index).center());
            }
        QApplication::processEvents();
        ASSERT_TRUE(list.BtnStampa->isVisible());
        click(list, "BtnStampa");
    });
    answers.clear();
    trigger("FileApri");
    // An empty queue means that each queued dialog was actually shown.
    EXPECT_TRUE(drivers.empty());
    ASSERT_EQ(warnings().size(), 1) << warnings().join(u'|').toStdString();
    EXPECT_TRUE(warnings().first().startsWith(QStringLiteral("Questi documenti non vengono stampati:\nBuono di lavoro n. 2 del ")))
        << warnings().first().toStdString();
    EXPECT_TRUE(warnings().first().contains(QStringLiteral("documento non calcolato"))) << warnings().first().toStdString();
    QFile printed(dialogs.printerOutput);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(printed.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("ROSSI IMPIANTI SRL"))) << text.toStdString();
    // Only voucher 1 reaches the printer: ROSSI appears in the output and BIANCHI, the customer of
    // the voucher left out, does not.
    EXPECT_FALSE(text.contains(QStringLiteral("BIANCHI COSTRUZIONI SPA"))) << text.toStdString();
}

} // namespace
