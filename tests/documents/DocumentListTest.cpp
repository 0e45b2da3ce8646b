// The document list, the selective line import and the commands that bring
// lines in: finding and opening a document, hostile filter text, taking two
// lines of a delivery note into an invoice (abandoned, then saved), fast entry
// by barcode, barcode-quantity files, PR4 files, and the line tools.

#include "DocumentsFixture.h"

#include "core/DocumentStore.h"
#include "documents/LineTools.h"
#include "documents/TFIns.h"
#include "documents/TFImpSel.h"
#include "documents/TFLTDoc.h"
#include "engine/MemTable.h"
#include "shell/TFListaTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// This fixture adds delivery-note cleanup and a single file answer, chosenFile, which is returned
// to every open box.
class DocumentListTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        // These tests number and list delivery notes of their own: the
        // sample's one is taken away, its series back at the start.
        db().exec(QStringLiteral("DELETE FROM docd00 WHERE NUMERO IN (SELECT NUMERO FROM doct00 WHERE TIPODOC = 'BO')"));
        db().exec(QStringLiteral("DELETE FROM doct00 WHERE TIPODOC = 'BO'"));
        db().exec(QStringLiteral("UPDATE Num00 SET NUM = 0 WHERE CODNUM = '2024BO'"));
        // The title and filter are ignored. The box returns chosenFile, which stays empty, a
        // cancel, until writeFile sets it.
        commands->host().chooseFile = [this](const QString &, const QString &) -> std::optional<QString> {
            return chosenFile;
        };
    }
    // This returns the number the command left in riga for the new line.
    double line(const QString &code, double quantity)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        return riga;
    }
    // A stored document of its own, moved to a year and a date.
    qint64 storedDocument(const QString &type, const QString &number, const QString &customer,
                          const QStringList &codes, const QDate &date = QDate(2024, 3, 15))
    {
        const qint64 numero = newDocument(type, number, customer);
        for (const QString &code : codes)
            line(code, 2);
        EXPECT_TRUE(commands->SaveDocument());
        db().exec(QStringLiteral("UPDATE doct00 SET ANNO = ?1, DATA = ?2 WHERE NUMERO = ?3"),
                  {QString::number(date.year()), date.toString(Qt::ISODate), double(numero)});
        return numero;
    }
    // This walks the dataset behind the list's grid and collects NUMERO in grid order. It gives an
    // empty list when there is no dataset or it is not active. The walk leaves the cursor at eof.
    static QList<qint64> listed(documents::TFLTDoc &list)
    {
        QList<qint64> out;
        engine::Dataset *t = list.DBGrid1->datasetModel()->dataset();
        if (!t || !t->isActive())
            return out;
        for (t->first(); !t->eof(); t->next())
            out << qint64(t->fieldByName(QStringLiteral("NUMERO")).asFloat());
        return out;
    }
    // Each row is added to the selection by its first column's index, and processEvents lets the
    // view react to the new selection.
    static void selectRows(QAbstractItemView *grid, const QList<int> &rows)
    {
        grid->clearSelection();
        for (int row : rows)
            grid->selectionModel()->select(grid->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QApplication::processEvents();
    }
    // This builds IMPORTATO and FATTURATO, with "-" for null, followed by the count of lines with
    // IMP = 1. For example, "--0" means nothing is marked, and "112" means the note is imported,
    // invoiced, and both of its lines were taken.
    QString imported(qint64 numero)
    {
        return scalar(QStringLiteral("SELECT COALESCE(IMPORTATO, '-') || COALESCE(FATTURATO, '-') || "
                                     "(SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1 AND IMP = 1) "
                                     "FROM doct00 WHERE NUMERO = ?1"),
                      {double(numero)})
            .toString();
    }
    void writeFile(const QString &name, const QByteArray &content)
    {
        // chosenFile is set before the write, so the next file box opened picks this file.
        chosenFile = dir.file(name);
        QFile f(*chosenFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    std::optional<QString> chosenFile;
};

TEST_F(DocumentListTest, LastYearsInvoicesOfOneCustomerAreFoundAndOneIsOpened)
{
    const qint64 old1 = storedDocument("FA", "1", "C0002", {"PRESA16"}, QDate(2023, 4, 10));
    storedDocument("FA", "2", "C0001", {"PRESA16"}, QDate(2023, 5, 10));
    const qint64 old3 = storedDocument("FA", "3", "C0002", {"INTER1P", "MAGN16"}, QDate(2023, 11, 20));
    // This fourth invoice is dated 2024, so it is the only one counted before the year is changed.
    storedDocument("FA", "4", "C0002", {"PRESA16"}); // this year
    newDocument("PR", "1");

    // The drivers run in the order the dialogs open: first the type chooser, then the document
    // list.
    drivers.push_back(chooseType("FA"));
    drivers.push_back([&](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        EXPECT_EQ(list.windowTitle(), QStringLiteral("Apri documento : Fattura"));
        EXPECT_EQ(list.SpinEdit1->value(), 2024);
        EXPECT_EQ(list.Count(), 1);
        list.SpinEdit1->setValue(2023);
        EXPECT_EQ(list.DataDa->date(), QDate(2023, 1, 1)); // the range follows the year, keeping day and month
        EXPECT_EQ(list.DataA->date(), QDate(2024, 12, 31));
        // With the year set to 2023, the list counts three: the two 2023 invoices of C0002 and the
        // 2023 invoice of C0001.
        EXPECT_EQ(list.Count(), 3);
        // The code is typed in lower case and the field shows it in upper case; the filter then
        // keeps only C0002's 2023 invoices.
        type(list.EditCliente, QStringLiteral("c0002"));
        EXPECT_EQ(list.EditCliente->text(), QStringLiteral("C0002"));
        EXPECT_EQ(listed(list), (QList<qint64>{old1, old3}));
        EXPECT_FALSE(list.BtnStampa->isVisible()); // one row selected at most
        EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("NUMDOC"), QStringLiteral("3")));
        click(d, "BitBtn1");
    });
    answers.yesNoAnswers.push_back(false); // the new quote is not saved
    trigger("FileApri");
    EXPECT_EQ(session().NrInt(), old3);
    EXPECT_EQ(lines().size(), 2);
}

TEST_F(DocumentListTest, HostileFilterTextFindsWhatItSaysAndChangesNothing)
{
    const qint64 plain = storedDocument("FA", "1", "C0002", {"PRESA16"});
    const qint64 odd = storedDocument("FA", "2", "C0001", {"PRESA16"});
    // A code with an apostrophe, a double quote, a percent sign, a semicolon and a double dash. It
    // is written both as the customer and as the job of the second invoice.
    const QString oddCode = QStringLiteral("O'B\"%;--");
    db().exec(QStringLiteral("UPDATE doct00 SET CODCLI = ?1, CCOMMESSA = ?1 WHERE NUMERO = ?2"), {oddCode, double(odd)});
    const int headers = scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt();

    // The list is built and shown directly, with no command, so its filters can be changed and
    // counted in place.
    documents::TFLTDoc list(commands->host(), window.get());
    list.TypeFilter = QStringLiteral("FA");
    list.TypeDescription = QStringLiteral("Fattura");
    list.show();
    QApplication::processEvents();
    ASSERT_EQ(listed(list), (QList<qint64>{plain, odd}));
    const QStringList hostile = {QStringLiteral("\" OR 1=1 OR \""), QStringLiteral("%"), QStringLiteral("'; DROP TABLE doct00; --"),
                                 QStringLiteral("C0002\" OR CODCLI LIKE \"%"), QStringLiteral("SELECT"), QStringLiteral("_")};
    // Every hostile text, used as the customer filter or as the job filter, must count 0 rows. A
    // result of 0 for "%" and "_" also shows they are not treated as wildcards matching
    // everything.
    for (const QString &text : hostile) {
        list.EditCliente->setText(text);
        EXPECT_EQ(list.Count(), 0) << text.toStdString();
        list.EditCliente->clear();
        list.EditCommessa->setText(text);
        EXPECT_EQ(list.Count(), 0) << text.toStdString();
        list.EditCommessa->clear();
    }
    // The odd code itself, used as either filter, finds exactly the document that holds it.
    list.EditCliente->setText(oddCode);
    EXPECT_EQ(listed(list), QList<qint64>{odd});
    list.EditCliente->clear();
    list.EditCommessa->setText(oddCode);
    EXPECT_EQ(listed(list), QList<qint64>{odd});
    list.hide();
    // The header count is unchanged, so no filter text changed the store.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt(), headers);
}

TEST_F(DocumentListTest, FlagBoxesFilterStampedAndInvoicedInThreeStates)
{
    const qint64 a = storedDocument("BO", "1", "C0002", {"PRESA16"});
    const qint64 b = storedDocument("BO", "2", "C0002", {"PRESA16"});
    const qint64 c = storedDocument("BO", "3", "C0002", {"PRESA16"});
    // a is stamped, b is explicitly unstamped and invoiced, and c is left with empty flags.
    db().exec(QStringLiteral("UPDATE doct00 SET BOLLATO = 1 WHERE NUMERO = ?1"), {double(a)});
    db().exec(QStringLiteral("UPDATE doct00 SET BOLLATO = 0, FATTURATO = 1 WHERE NUMERO = ?1"), {double(b)});
    documents::TFLTDoc list(commands->host(), window.get());
    list.TypeFilter = QStringLiteral("BO");
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(listed(list), (QList<qint64>{a, b, c})); // greyed: all
    list.CheckBollati->click();                        // ticked
    EXPECT_EQ(list.CheckBollati->checkState(), Qt::Checked);
    EXPECT_EQ(listed(list), QList<qint64>{a});
    list.CheckBollati->click(); // unticked: false or empty
    EXPECT_EQ(list.CheckBollati->checkState(), Qt::Unchecked);
    EXPECT_EQ(listed(list), (QList<qint64>{b, c}));
    // setCheckState does not emit clicked, so the signal is emitted by hand to make the list
    // filter again.
    list.CheckFatturati->setCheckState(Qt::Checked);
    list.CheckFatturati->clicked();
    EXPECT_EQ(listed(list), QList<qint64>{b});
    list.hide();
}

TEST_F(DocumentListTest, TwoLinesOfADeliveryNoteGoIntoAnInvoiceAndMarkItOnlyWhenSaved)
{
    const qint64 note = storedDocument("BO", "1", "C0002", {"PRESA16", "INTER1P"});
    const qint64 other = storedDocument("BO", "2", "C0002", {"LED18"});
    // The three drivers answer, in order, the type chooser, the document list and the line picker.
    // customer is captured by reference, which is valid because the drivers run inside trigger,
    // before the lambda returns.
    const auto importBothLines = [&](const QString &customer) {
        drivers.push_back(chooseType("BO"));
        drivers.push_back([&](QDialog &d) {
            auto &list = static_cast<documents::TFLTDoc &>(d);
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Importazione documento : Documento di trasporto"));
            EXPECT_TRUE(list.BtnImporta->isVisible());
            EXPECT_FALSE(list.BitBtn1->isVisible());
            EXPECT_FALSE(list.CheckImportati->isChecked());
            EXPECT_EQ(list.EditCliente->text(), customer);
            EXPECT_EQ(listed(list), (QList<qint64>{note, other}));
            // Selective import is switched on so that BtnImporta leads to the line picker rather
            // than taking the whole note.
            list.CheckSelettiva->setChecked(true);
            EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("NUMDOC"), QStringLiteral("1")));
            click(d, "BtnImporta");
        });
        drivers.push_back([&](QDialog &d) {
            auto &form = static_cast<documents::TFImpSel &>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Importazione righe documento : Documento di trasporto"));
            EXPECT_EQ(form.Count(), 2);
            form.SelezionaTutto->trigger();
            click(d, "BtnImporta");
        });
        trigger("InserisciDocumento");
    };

    newDocument("FA", "1");
    importBothLines(QStringLiteral("C0002"));
    // The invoice gets an empty comment at 100, then the note's reference comment, then the two
    // picked lines, each two pieces at the listed price.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Commento  0 0"),
                                    QStringLiteral("200 Commento RIF. DOCUMENTO DI TRASPORTO N° 1 DEL 15/03/2024 0 0"),
                                    QStringLiteral("300 Magazzino PRESA BIPASSO 10/16A BIANCA 2 9.8"),
                                    QStringLiteral("400 Magazzino INTERRUTTORE UNIPOLARE 16A 2 7.6")}));
    // Nothing on the note is marked until the invoice is saved.
    EXPECT_EQ(imported(note), QStringLiteral("--0"));
    // Abandoned: a new document, the changes not saved.
    answers.yesNoAnswers.push_back(false);
    drivers.push_back(chooseType("FA"));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    answers.inputAnswers.push_back(QStringLiteral("2"));
    trigger("FileNuovo");
    EXPECT_EQ(imported(note), QStringLiteral("--0"));

    // The new invoice has no customer yet: the list shows every customer's, and
    // the invoice takes the customer data of the delivery note.
    importBothLines(QString());
    // The second invoice was created without a customer, so the list filter was empty and showed
    // every customer's notes. The import then filled in the note's customer.
    EXPECT_EQ(lines().size(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CODCLI || ' ' || RAGSOC FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()})
                  .toString(),
              QStringLiteral("C0002 BIANCHI COSTRUZIONI SPA"));
    trigger("FileSalva");
    // The save marks the note as imported and invoiced, with both lines taken; the other note is
    // untouched.
    EXPECT_EQ(imported(note), QStringLiteral("112")); // every line taken: imported and invoiced
    EXPECT_EQ(imported(other), QStringLiteral("--0"));

    // Once imported it is no longer offered.
    drivers.push_back(chooseType("BO"));
    drivers.push_back([&](QDialog &d) {
        auto &list = static_cast<documents::TFLTDoc &>(d);
        EXPECT_EQ(listed(list), QList<qint64>{other});
        // Ticking CheckImportati brings already imported notes back into the list.
        list.CheckImportati->click();
        EXPECT_EQ(listed(list), (QList<qint64>{note, other}));
        click(d, "BtnAnnulla");
    });
    trigger("InserisciDocumento");
}

// Leaving the line picker without taking a line ("&Annulla" or Escape)
// leaves the open delivery note as it was: no reference lines, no change to
// save, nothing of the order marked at the next save.
TEST_F(DocumentListTest, ALinePickerLeftWithoutTakingALineChangesNothing)
{
    const qint64 order = storedDocument("OC", "1", "C0002", {"PRESA16", "INTER1P"});
    const qint64 note = newDocument("BO", "1");
    line(QStringLiteral("LED18"), 3);
    ASSERT_TRUE(commands->SaveDocument());
    const QStringList before = lines();
    ASSERT_EQ(before.size(), 1);
    ASSERT_FALSE(session().Modificato());
    // The two ways out of the picker: the "&Annulla" button and the Escape key.
    const std::function<void(QDialog &)> leave[] = {
        [](QDialog &d) { click(d, "BtnAnnulla"); },
        [](QDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); },
    };
    for (const auto &how : leave) {
        drivers.push_back(chooseType("OC"));
        drivers.push_back([&](QDialog &d) {
            auto &list = static_cast<documents::TFLTDoc &>(d);
            list.CheckSelettiva->setChecked(true);
            EXPECT_TRUE(clickRow(list.DBGrid1, QStringLiteral("NUMDOC"), QStringLiteral("1")));
            click(d, "BtnImporta");
        });
        drivers.push_back([&](QDialog &d) {
            EXPECT_EQ(static_cast<documents::TFImpSel &>(d).Count(), 2);
            how(d);
        });
        trigger("InserisciDocumento");
        // An empty driver queue means all three dialogs opened and were answered. Nothing was left
        // waiting for a later trigger.
        EXPECT_TRUE(drivers.empty());
        EXPECT_EQ(lines(), before);
        EXPECT_FALSE(session().Modificato());
    }
    // After a save the order is still unmarked and the note still holds only its own line.
    ASSERT_TRUE(commands->SaveDocument());
    EXPECT_EQ(imported(order), QStringLiteral("--0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {double(note)}).toInt(), 1);
}

TEST_F(DocumentListTest, FastEntryTakesThreeScannedCodesOneAfterAnother)
{
    // Each code's barcode becomes the same prefix followed by the code itself.
    db().exec(QStringLiteral("UPDATE Listino SET BARCODE = '800000000001' || CODICE WHERE CODICE IN "
                             "('PRESA16', 'INTER1P', 'LED18')"));
    newDocument("PR", "1");
    line(QStringLiteral("CAVO3G15"), 10);
    drivers.push_back([&](QDialog &d) {
        auto &form = static_cast<documents::TFIns &>(d);
        EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("MAGAZZINO"));
        // BitBtn3 is enabled only after CheckBox1 is ticked.
        EXPECT_FALSE(form.BitBtn3->isEnabled());
        form.CheckBox1->click();
        EXPECT_TRUE(form.BitBtn3->isEnabled());
        for (const char *code : {"800000000001PRESA16", "800000000001INTER1P", "800000000001LED18"}) {
            // A scanner types the code and Enter; the focus stays on the code, selected.
            QTest::keyClicks(form.Edit1, QString::fromLatin1(code));
            QTest::keyClick(form.Edit1, Qt::Key_Return);
            EXPECT_TRUE(form.Edit1->hasSelectedText() || form.Edit1->text().isEmpty());
            form.Edit1->clear();
        }
        QTest::keyClicks(form.Edit1, QStringLiteral("NONESISTE"));
        QTest::keyClick(form.Edit1, Qt::Key_Return);
        // An unknown code does not accept the dialog; it gives the single warning checked at the
        // end.
        EXPECT_EQ(d.result(), QDialog::Rejected);
        click(d, "BitBtn2");
    });
    trigger("DocumentoInserimentoVeloce");
    // Each scanned code adds a line of quantity 1 after the existing cable line, numbered 200, 300
    // and 400.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Magazzino CAVO FG16OR16 3G1,5 MMQ 10 12"),
                                    QStringLiteral("200 Magazzino PRESA BIPASSO 10/16A BIANCA 1 4.9"),
                                    QStringLiteral("300 Magazzino INTERRUTTORE UNIPOLARE 16A 1 3.8"),
                                    QStringLiteral("400 Magazzino PLAFONIERA LED 18W IP65 1 32")}));
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Articolo non trovato !!!")});
}

TEST_F(DocumentListTest, ABarcodeFileWithABadLineIsRefusedWithItsNumberAndAGoodOneIsAdded)
{
    db().exec(QStringLiteral("UPDATE Listino SET BARCODE = '8000000000011' WHERE CODICE = 'PRESA16'"));
    db().exec(QStringLiteral("UPDATE Listino SET BARCODE = '8000000000028' WHERE CODICE = 'LED18'"));
    newDocument("PR", "1");
    const auto runImport = [&] {
        drivers.push_back([&](QDialog &d) {
            auto &form = static_cast<documents::TFIns &>(d);
            form.CheckBox1->click();
            click(d, "BitBtn3");
            click(d, "BitBtn2");
        });
        trigger("DocumentoInserimentoVeloce");
    };
    writeFile(QStringLiteral("distinta.txt"), "8000000000011,3\n8000000000028,2,5\n8000000000099,1\n");
    runImport();
    const QString error = answers.texts().join(QLatin1Char('|'));
    // Both bad lines are reported in the same text, each with its line number.
    EXPECT_TRUE(error.contains(QStringLiteral("Riga 2: Attenzione. Riga senza codice o quantità."))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Riga 3: Attenzione. 8000000000099 non è un codice barcode esistente.")))
        << error.toStdString();
    // Because one line was bad, no line of the file was added.
    EXPECT_TRUE(lines().isEmpty());

    answers.clear();
    // The quantity in quotes, "2,5", is read as 2.5 with a decimal comma, and CR LF line ends are
    // accepted.
    writeFile(QStringLiteral("distinta2.txt"), "8000000000011,3\r\n8000000000028,\"2,5\"\r\n");
    answers.yesNoAnswers.push_back(false); // not line by line
    runImport();
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Confermare inserimenti riga per riga?")));
    // The prices are the quantity times the unit price: 3 × 4.9 = 14.7 and 2.5 × 32 = 80.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Magazzino PRESA BIPASSO 10/16A BIANCA 3 14.7"),
                                    QStringLiteral("200 Magazzino PLAFONIERA LED 18W IP65 2.5 80")}));
}

TEST(BarcodeQtyFile, EveryBadLineIsReportedWithItsNumber)
{
    // Only the barcode 111 exists for these cases.
    const auto exists = [](const QString &code) { return code == QLatin1String("111"); };
    struct Case {
        const char *content;
        const char *error;
        int lines;
    } cases[] = {
        {"111,2\n111 3\n", "", 2},
        {"111,2\n\n", "Riga 2: Attenzione. Riga senza codice o quantità.", 0},
        {"111,2,5\n", "Riga 1: Attenzione. Riga senza codice o quantità.", 0},
        {"111,\"2,5\"\n", "", 1},
        {"111,due\n", "Riga 1: Attenzione. due non è un numero valido.", 0},
        {"999,1\n111,1\n\"\",1", "Riga 1: Attenzione. 999 non è un codice barcode esistente.\n"
                                 "Riga 3: Attenzione.  non è un codice barcode esistente.", 0},
    };
    // A blank also separates code and quantity. An empty line or a third item is refused. Every
    // bad line is listed, joined by newlines, and an empty quoted code is reported as an empty
    // barcode. Whenever error is not empty, lines is empty.
    for (const Case &c : cases) {
        const documents::BarcodeQtyCheck check = documents::CheckBarcodeQtyFile(QByteArray(c.content), exists);
        EXPECT_EQ(check.error, QString::fromUtf8(c.error)) << c.content;
        EXPECT_EQ(check.lines.size(), c.lines) << c.content;
    }
    const auto check = documents::CheckBarcodeQtyFile("111,\"2,5\"\n", exists);
    ASSERT_EQ(check.lines.size(), 1);
    EXPECT_DOUBLE_EQ(check.lines[0].quantity, 2.5);
}

TEST_F(DocumentListTest, APr4FileAppendsAfterTheLinesAlreadyThere)
{
    newDocument("PR", "1");
    line(QStringLiteral("PRESA16"), 1);
    line(QStringLiteral("INTER1P"), 1);
    // supplier(3) code(16) number(7) description(40) skip(9) qty(10) price(15) costs(15) skip(7) list(16)
    const auto pr4 = [](const char *supplier, const char *code, const char *number, const char *description,
                        const char *qty, const char *price, const char *costs, const char *list) {
        // QString::arg with a negative width pads on the right, so the text is left-aligned, and
        // with a positive width it pads on the left. The two skipped fields are blanks of 9 and 7,
        // making each record 138 characters.
        return QStringLiteral("%1%2%3%4%5%6%7%8%9%10")
            .arg(QString::fromLatin1(supplier), -3)
            .arg(QString::fromLatin1(code), -16)
            .arg(QString::fromLatin1(number), -7)
            .arg(QString::fromLatin1(description), -40)
            .arg(QString(), 9)
            .arg(QString::fromLatin1(qty), 10)
            .arg(QString::fromLatin1(price), 15)
            .arg(QString::fromLatin1(costs), 15)
            .arg(QString(), 7)
            .arg(QString::fromLatin1(list), -16);
    };
    // The prices are given with a decimal comma in some records and a decimal point in others, and
    // the second record's number is not zeros.
    const QString text = pr4("BTI", "N4301", "0000000", "MAGNETOTERMICO C10", "2", "24,60", "10", "ELN") + "\r\n"
                         + pr4("VIM", "20201", "1234", "INTERRUTTORE PLANA", "3", "6.3", "0", "ELN") + "\r\n"
                         + pr4("VIM", "20203", "", "PRESA PLANA", "1", "7,10", "5,5", "ELN") + "\r\n";
    writeFile(QStringLiteral("preventivo.gad"), text.toLatin1());
    trigger("InserisciFilePR4");
    // The imported lines follow the existing 200, and each price is quantity times unit price: 2 ×
    // 24.60 = 49.2 and 3 × 6.3 = 18.9. The costs, 10 + 0 + 5.5 = 15.5, come together as one line
    // numbered 999999.
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Magazzino PRESA BIPASSO 10/16A BIANCA 1 4.9"),
                                    QStringLiteral("200 Magazzino INTERRUTTORE UNIPOLARE 16A 1 3.8"),
                                    QStringLiteral("300 ELN MAGNETOTERMICO C10 2 49.2"),
                                    QStringLiteral("400 ELN INTERRUTTORE PLANA 3 18.9"),
                                    QStringLiteral("500 ELN PRESA PLANA 1 7.1"),
                                    QStringLiteral("999999 Fuori listino MANODOPERA E ALTRE SPESE 1 15.5")}));
    engine::Table &d = *tmp().Documento;
    QStringList codes;
    for (d.first(); !d.eof(); d.next())
        codes << d.fieldByName("CODART").asString() + "/" + d.fieldByName("CODFORN").asString().trimmed() + "/"
                     + (d.fieldByName("FIX").asBoolean() ? "F" : "-");
    // Each line is shown as CODART/CODFORN/FIX. CODFORN is the supplier and the code joined by a
    // blank, an empty number gives 0000000, and every imported line is fixed.
    EXPECT_EQ(codes.mid(2), (QStringList{"0000000/BTI N4301/F", "20201/VIM 20201/F", "0000000/VIM 20203/F", "//F"}));
    EXPECT_TRUE(session().Modificato());
}

TEST_F(DocumentListTest, RangeToolsChangeOnlyTheLinesInTheRangeAndRefuseWhenTheyMust)
{
    newDocument("PR", "1");
    for (int i = 0; i < 3; ++i)
        line(QStringLiteral("PRESA16"), 1);
    db().exec(QStringLiteral("UPDATE QUIRATMP.dett00 SET RIGA = RIGA / 10")); // lines 10, 20, 30
    tmp().Documento->refresh();
    drivers.push_back([](QDialog &d) {
        auto &form = static_cast<documents::TFFixIVA &>(d);
        EXPECT_EQ(form.SpinEdit1->value(), 10);
        EXPECT_EQ(form.SpinEdit2->value(), 30);
        form.SpinEdit1->setValue(15);
        const int at = form.ComboIva->findText(QStringLiteral("10"), Qt::MatchStartsWith);
        ASSERT_GE(at, 0);
        form.ComboIva->setCurrentIndex(at);
        click(d, "BitBtn1");
    });
    // Marked as calculated beforehand, so the check below shows the tool clears the mark.
    session().SetCalcolato(true);
    trigger("DocumentoFissaIva");
    QStringList vat;
    engine::Table &d = *tmp().Documento;
    for (d.first(); !d.eof(); d.next())
        vat << d.fieldByName("IVA").asString() + (d.fieldByName("FIX").asBoolean() ? "F" : "");
    EXPECT_EQ(vat, (QStringList{"22", "10F", "10F"}));
    EXPECT_FALSE(session().Calcolato());

    // A job in the header: the job tool changes nothing.
    db().exec(QStringLiteral("UPDATE doct00 SET CCOMMESSA = 'S1' WHERE NUMERO = ?1"), {session().NrInt()});
    dati().DocT00->refresh();
    drivers.push_back([](QDialog &d) {
        type(static_cast<documents::TFFixComm &>(d).EditCommessa, QStringLiteral("J9"));
        click(d, "BitBtn1");
    });
    trigger("DocumentoFissaCommessa");
    EXPECT_TRUE(warnings().contains(QStringLiteral("Impossibile cambiare il riferimento della commessa.")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QUIRATMP.dett00 WHERE CCOMMESSA = 'J9'")).toInt(), 0);
}

TEST_F(DocumentListTest, TheJobToolLooksUpTheJobsOrTheProgramsOwnWorkSites)
{
    newDocument("PR", "1");
    line(QStringLiteral("PRESA16"), 1);
    db().exec(QStringLiteral("INSERT INTO Commesse (CCOMMESSA, DCOMMESSA, CODCLI, RAGSOC) "
                             "VALUES ('J1', 'Impianto uffici', 'C0001', 'ROSSI IMPIANTI SRL')"));
    db().exec(QStringLiteral("INSERT INTO Cantieri (NUMERO, CCOMMESSA, DCOMMESSA, FILIDESTDOC, RAGSOC1) "
                             "VALUES (1, 'S7', 'Cantiere scuola', 'C0002', 'VERDI COSTRUZIONI')"));
    // One job and one work site are stored, each with its own code, so the list shown can be told
    // apart by the code picked.
    dati().setIsLombreto(true);
    const struct {
        bool sites;
        QString code;
    } cases[] = {{false, QStringLiteral("J1")}, {true, QStringLiteral("S7")}};
    for (const auto &c : cases) {
        // With internal work sites switched off, the list offers the job J1. With them switched
        // on, it offers the site S7.
        window->session().SetcCantieriInterno(c.sites);
        drivers.push_back([&c](QDialog &d) {
            auto &form = static_cast<documents::TFFixComm &>(d);
            // BtnCommessa opens the list, and the second driver runs while this click is still in
            // progress. After the list closes, the form shows the picked code and BitBtn2 leaves
            // it.
            click(d, "BtnCommessa");
            EXPECT_EQ(form.EditCommessa->text(), c.code);
            click(d, "BitBtn2");
        });
        drivers.push_back([&c](QDialog &list) {
            EXPECT_EQ(list.windowTitle(), QStringLiteral("Lista commesse"));
            EXPECT_TRUE(clickRow(static_cast<shell::TFListaTab &>(list).DBGrid1, QStringLiteral("CCOMMESSA"), c.code));
            click(list, "BitBtn1");
        });
        trigger("DocumentoFissaCommessa");
    }
}

TEST_F(DocumentListTest, ALongCommentBecomesUpperCaseLinesAfterTheLast)
{
    // Words are joined while they fit the width, and a word longer than the width is cut. For
    // example, "abcdefghij" at width 4 gives abcd, efgh, ij.
    EXPECT_EQ(documents::TFLongComm::WrapLines(QStringLiteral("uno due tre quattro"), 7),
              (QStringList{"uno due", "tre", "quattro"}));
    EXPECT_EQ(documents::TFLongComm::WrapLines(QStringLiteral("abcdefghij"), 4), (QStringList{"abcd", "efgh", "ij"}));
    newDocument("PR", "1");
    line(QStringLiteral("PRESA16"), 1);
    // The only line is moved to 250, so the comment lines are expected at 350, 450 and 550.
    db().exec(QStringLiteral("UPDATE QUIRATMP.dett00 SET RIGA = 250"));
    tmp().Documento->refresh();
    // With a width of 20, the first memo line wraps after "A", because adding "regola" would make
    // 22 characters. The memo's own newline starts "CON CERTIFICAZIONE" on a line of its own.
    window->session().SetMaxRiga(20);
    drivers.push_back([](QDialog &d) {
        auto &form = static_cast<documents::TFLongComm &>(d);
        form.Memo1->setPlainText(QStringLiteral("posa in opera a regola d'arte\ncon certificazione"));
        click(d, "BitBtn1");
    });
    trigger("DocumentoCommentoLungo");
    EXPECT_EQ(lines().mid(1), (QStringList{QStringLiteral("350 Commento POSA IN OPERA A 0 0"),
                                           QStringLiteral("450 Commento REGOLA D'ARTE 0 0"),
                                           QStringLiteral("550 Commento CON CERTIFICAZIONE 0 0")}));
}

} // namespace

namespace {

TEST_F(DocumentListTest, ASupplierCodeWithAConnectionAsksAndBecomesTheWarehouseArticleOnYes)
{
    // The connection ties the supplier code BTI N4316 of list ELN to the warehouse article MAGN16.
    db().exec(QStringLiteral("INSERT INTO Conness (CODICE, LISTINO, CODICEINT, SIGF, CODF) "
                             "VALUES ('MAGN16', 'ELN', 'BTI-N4316', 'BTI', 'N4316')"));
    newDocument("PR", "1");
    // answer is the reply to the connection question, and editorOk chooses between BitBtn1 and
    // BitBtn2 on the line editor that follows. The supplier and code are typed in lower case.
    const auto enter = [&](bool answer, bool editorOk) {
        answers.yesNoAnswers.push_back(answer);
        drivers.push_back([](QDialog &d) {
            auto &form = static_cast<documents::TFIns &>(d);
            form.ComboBox1->setCurrentText(QStringLiteral("ELN"));
            EXPECT_FALSE(form.CheckBox1->isEnabled());
            type(form.Edit2, QStringLiteral("bti"));
            type(form.Edit1, QStringLiteral("n4316"));
            type(form.Edit3, QStringLiteral("2"));
            QTest::keyClick(form.Edit3, Qt::Key_Return);
            click(d, "BitBtn2");
        });
        drivers.push_back([editorOk](QDialog &editor) { click(editor, editorOk ? "BitBtn1" : "BitBtn2"); });
        trigger("DocumentoInserimentoVeloce");
    };
    enter(false, true); // No: the supplier line stays
    enter(true, true);  // Yes: the warehouse article's line
    // The total is kept before the editor is cancelled, to show that the cancelled entry adds
    // nothing to it.
    const double total = session().TotIpo();
    enter(true, false); // the editor cancelled: no line, the same total
    EXPECT_TRUE(answers.texts().contains(QStringLiteral(
        "Trovata CONNESSIONE associata al codice articolo.\n Vuoi modificare il seguente inserimento con la CONNESSIONE?")));
    QStringList got;
    engine::Table &d = *tmp().Documento;
    for (d.first(); !d.eof(); d.next())
        got << d.fieldByName("RIGA").asString() + " " + d.fieldByName("LISTINO").asString() + " "
                   + d.fieldByName("CODART").asString() + " " + d.fieldByName("QTA").asString();
    // The No kept the supplier line, and the Yes made a warehouse line of MAGN16 with the same
    // quantity.
    EXPECT_EQ(got, (QStringList{"100 ELN BTI-N4316 2", "200 Magazzino MAGN16 2"}));
    EXPECT_NEAR(session().TotIpo(), total, 1e-9);

    // "Associa a connessioni" turns the line kept by the No as well.
    answers.clear();
    trigger("DocumentoAssociaConnessioni");
    got.clear();
    for (d.first(); !d.eof(); d.next())
        got << d.fieldByName("RIGA").asString() + " " + d.fieldByName("LISTINO").asString() + " "
                   + d.fieldByName("CODART").asString() + " " + d.fieldByName("QTA").asString();
    EXPECT_EQ(got, (QStringList{"100 Magazzino MAGN16 2", "200 Magazzino MAGN16 2"}));
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Associazione alle connessioni terminata.")));
}

} // namespace
