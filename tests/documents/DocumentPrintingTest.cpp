// "Stampa documento" on the open document and whether it is calculated: a
// document calculated and saved, opened again, prints as it was stored
// without being calculated again (its typed prices stay); one never
// calculated is still asked about; a recalculation not yet saved prints its
// own totals while the stored header keeps the ones that go with the stored
// lines.

#include "DocumentsFixture.h"

#include "documents/TFRRic.h"
#include "documents/TFRiga.h"
#include "printing/TFStampaDoc.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "shell/PrintCommands.h"
#include "tests/support/ModalScripts.h"

#include <QFile>
#include <QSpinBox>

namespace {

const QString RecalcQuestion = QStringLiteral("Documento non calcolato.  Vuoi eseguire il ricalcolo ora?");

class DocumentPrintingTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        programsWithTheShippedTemplate();
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
        ASSERT_NE(print, nullptr);
        answers.clear();
    }

    double line(const QString &code, double quantity)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        return riga;
    }
    // The price of the current line typed in the line editor.
    void typePrice(const QString &price)
    {
        drivers.push_back([price](QDialog &editor) {
            type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("PREZZO")), price);
            click(editor, "BitBtn1");
        });
        trigger("DocumentoModificaRiga");
    }
    // "Calcola documento" from a line on ("Dalla riga" typed), or over every line.
    void calculate(int fromRiga = -1)
    {
        drivers.push_back([fromRiga](QDialog &d) {
            if (fromRiga >= 0) {
                QSpinBox *from = static_cast<documents::TFRRic &>(d).DallaRiga;
                from->setFocus();
                from->selectAll();
                QTest::keyClicks(from, QString::number(fromRiga));
            }
            click(d, "BitBtn1");
        });
        trigger("CalcoliDocumento");
    }
    // "Apri documento": the type, then the document of that number in the list.
    void open(const QString &type, const QString &number)
    {
        drivers.push_back(chooseType(type));
        drivers.push_back([number](QDialog &list) {
            EXPECT_TRUE(clickRow(child<ui::DBGrid>(list, "DBGrid1"), QStringLiteral("NUMDOC"), number));
            click(list, "BitBtn1");
        });
        trigger("FileApri");
    }
    // "Stampa documento" through the program's own dialogs, worked as a
    // person does: "Anteprima" in the print form; the preview's pages.
    reports::PageModel printPreview()
    {
        reports::PageModel shown;
        testsupport::ModalScripts modal;
        modal.scripts.push_back([](QDialog &form) {
            EXPECT_TRUE(qobject_cast<printing::TFStampaDoc *>(&form)) << form.objectName().toStdString();
            click(form, "Button2");
        });
        modal.scripts.push_back([&shown](QDialog &d) {
            auto *preview = qobject_cast<reports::TFPreview *>(&d);
            ASSERT_NE(preview, nullptr) << d.objectName().toStdString();
            shown = preview->model();
            d.reject();
        });
        trigger("FileStampaDocumento");
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u'|').toStdString();
        EXPECT_TRUE(modal.scripts.empty()) << "the print form and its preview were shown";
        return shown;
    }
    // The same with scripted report dialogs in place of the program's own.
    reports::PageModel printPreviewScripted()
    {
        reports::ScriptedReportDialogs dialogs;
        print->setDialogs(&dialogs);
        reports::PageModel shown;
        dialogs.onModal = [&](QDialog &d) {
            d.show();
            QApplication::processEvents();
            if (auto *form = qobject_cast<printing::TFStampaDoc *>(&d))
                click(*form, "Button2");
            else if (auto *preview = qobject_cast<reports::TFPreview *>(&d))
                shown = preview->model();
            d.hide();
            return 0;
        };
        trigger("FileStampaDocumento");
        print->setDialogs(&realDialogs);
        return shown;
    }
    static QString printed(const reports::PageModel &model, const char *name)
    {
        const reports::PageItem *item = model.pageCount() ? model.pages.last().item(QLatin1String(name)) : nullptr;
        return item ? item->text : QStringLiteral("(non stampato)");
    }
    static QString money(double v) { return QLocale(QLocale::Italian).toString(v, 'f', 2); }
    // The stored lines' prices, in line order.
    QStringList storedPrices(qint64 numero)
    {
        QStringList out;
        engine::Statement st = db().prepare(
            QStringLiteral("SELECT RIGA, PREZZO, PREZZO1, PREZZO2 FROM docd00 WHERE NUMERO = ?1 ORDER BY RIGA"));
        st.bind(1, numero);
        while (st.next())
            out << QStringLiteral("%1: %2 %3 %4")
                       .arg(st.doubleValue(0))
                       .arg(st.doubleValue(1))
                       .arg(st.doubleValue(2))
                       .arg(st.doubleValue(3));
        return out;
    }
    QVariant storedHeader(qint64 numero, const char *field)
    {
        return scalar(QStringLiteral("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(QLatin1String(field)), {numero});
    }

    shell::PrintCommands *print = nullptr;
    reports::QtReportDialogs realDialogs;
};

TEST_F(DocumentPrintingTest, ADocumentCalculatedAndSavedIsNotCalculatedAgainWhenPrintedAfterOpening)
{
    // Prices typed by hand on two lines; the calculation reprices only the last line.
    const qint64 invoice = newDocument(QStringLiteral("FA"), QStringLiteral("1"), QStringLiteral("C0001"));
    const double socket = line(QStringLiteral("PRESA16"), 10);
    typePrice(QStringLiteral("0,385"));
    const double lamp = line(QStringLiteral("LED18"), 1);
    typePrice(QStringLiteral("1.234,50"));
    const double cable = line(QStringLiteral("CAVO3G15"), 25);
    calculate(int(cable));
    ASSERT_TRUE(session().Calcolato());
    trigger("FileSalva");
    const QStringList prices = storedPrices(invoice);
    const QString joined = prices.join(u'|');
    EXPECT_TRUE(joined.contains(QStringLiteral("%1: 0.385 ").arg(socket))) << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("%1: 1234.5 ").arg(lamp))) << joined.toStdString();
    const double total = storedHeader(invoice, "TOTALE").toDouble();
    ASSERT_GT(total, 0);

    // Another document, never calculated, then the invoice opened again.
    const qint64 quote = newDocument(QStringLiteral("PR"), QStringLiteral("1"), QStringLiteral("C0001"));
    line(QStringLiteral("PRESA16"), 2);
    trigger("FileSalva");
    open(QStringLiteral("FA"), QStringLiteral("1"));
    ASSERT_EQ(session().NrInt(), invoice);

    // Printed with every question answered "Sì": none about calculating is asked.
    answers.clear();
    answers.defaultYesNo = true;
    const reports::PageModel model = printPreview();
    EXPECT_FALSE(answers.texts().contains(RecalcQuestion)) << answers.texts().join(u'|').toStdString();
    EXPECT_EQ(printed(model, "TOTALE"), money(total));
    EXPECT_FALSE(session().Modificato());
    trigger("FileSalva");
    EXPECT_EQ(storedPrices(invoice), prices); // the typed prices stay
    EXPECT_DOUBLE_EQ(storedHeader(invoice, "TOTALE").toDouble(), total);

    // The quote, never calculated, is asked about; "No" prints it as it is.
    answers.defaultYesNo = false;
    open(QStringLiteral("PR"), QStringLiteral("1"));
    ASSERT_EQ(session().NrInt(), quote);
    EXPECT_FALSE(session().Calcolato());
    answers.clear();
    answers.yesNoAnswers = {false};
    EXPECT_GT(printPreview().pageCount(), 0);
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question), QStringList{RecalcQuestion});
}

TEST_F(DocumentPrintingTest, ARecalculationNotYetSavedPrintsItsOwnTotals)
{
    const qint64 invoice = newDocument(QStringLiteral("FA"), QStringLiteral("2"), QStringLiteral("C0001"));
    line(QStringLiteral("LED18"), 3);
    line(QStringLiteral("CAVO3G15"), 25);
    trigger("FileSalva");
    EXPECT_TRUE(storedHeader(invoice, "TOTALE").isNull());
    calculate();
    answers.clear();

    const reports::PageModel model = printPreviewScripted();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
    // The print copy and the page carry the recalculated totals ...
    const double copied = scalar(QStringLiteral("SELECT TOTALE FROM QUIRATMP.Test01")).toDouble();
    ASSERT_GT(copied, 0);
    EXPECT_EQ(printed(model, "TOTALE"), money(copied));
    // The taxable amount: the totals box's row of that name.
    QString taxable = QStringLiteral("(non stampato)");
    for (int n = 1; n <= 9; ++n)
        if (printed(model, QStringLiteral("TOT%1_TESTO").arg(n).toLatin1().constData()) == QLatin1String("Imponibile"))
            taxable = printed(model, QStringLiteral("TOT%1").arg(n).toLatin1().constData());
    EXPECT_EQ(taxable, money(scalar(QStringLiteral("SELECT IMPONIBILE FROM QUIRATMP.Test01")).toDouble()));
    EXPECT_FALSE(scalar(QStringLiteral("SELECT SCAD1 FROM QUIRATMP.Test01")).isNull());
    // ... while the stored header waits for the save.
    EXPECT_TRUE(storedHeader(invoice, "TOTALE").isNull());
    EXPECT_TRUE(storedHeader(invoice, "SCAD1").isNull());
    trigger("FileSalva");
    EXPECT_DOUBLE_EQ(storedHeader(invoice, "TOTALE").toDouble(), copied);
}

} // namespace
