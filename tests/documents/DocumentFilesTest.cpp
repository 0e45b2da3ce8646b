// The open document's files and outputs: exchange files out and back in,
// damaged files, the plug-in import of a file set as a new document, work
// blocks saved, previewed and inserted, a text-layout print to a file printer
// and a document's PDF mailed through an SMTP server.

#include "DocumentsFixture.h"

#include "core/DocumentStore.h"
#include "documents/DocumentFiles.h"
#include "documents/TFPreviewBlocco.h"
#include "engine/MemTable.h"
#include "reports/ReportDialogs.h"
#include "shell/PrintCommands.h"
#include "shell/Session.h"
#include "tests/platform/TestSmtpServer.h"
#include "tests/support/DataRules.h"

#include <QFile>
#include <QLabel>

namespace {

class DocumentFilesTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        // This driver is queued before start() and clicks BitBtn2 on the first dialog it is
        // handed, the chooser, so start() can go ahead without a person answering.
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
        // The file commands are looked up by object name; the ASSERT_NE ends SetUp at once if no
        // such child exists, so no test runs with a null files pointer.
        files = commands->findChild<documents::DocumentFiles *>(QStringLiteral("DocumentFiles"));
        ASSERT_NE(files, nullptr);
        // Both file boxes, the save box of DocumentFiles and the host's open box, record their
        // title in asked and take their answer from next(). A test therefore queues names in
        // fileNames in the same order the boxes will open.
        files->chooseSaveFile = [this](const QString &title, const QString &, const QString &) {
            asked << title;
            return next();
        };
        commands->host().chooseFile = [this](const QString &title, const QString &) {
            asked << title;
            return next();
        };
    }
    // The next queued answer of a file box: a name, or none to cancel it.
    std::optional<QString> next()
    {
        // When the queue is empty, an unexpected box gets a cancel rather than a made-up name, and
        // the test goes on to fail on its own checks.
        if (fileNames.empty())
            return std::nullopt;
        // An empty optional in the queue still uses up its place. For example, with the queue
        // {none, "a"} the first box is cancelled and the second one gets "a".
        const bool given = fileNames.front().has_value();
        const QString name = fileNames.front().value_or(QString());
        fileNames.pop_front();
        if (!given)
            return std::nullopt;
        return name;
    }
    // riga starts at -1 and is passed to the command. Any number the command leaves in it is
    // dropped here, because these tests read the lines back through lines().
    void line(const QString &code, double quantity)
    {
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
    }
    void comment(const QString &text)
    {
        double riga = -1;
        ASSERT_TRUE(commands->InsertCommentLine(text, riga));
    }
    // PositionHeader must succeed before edit(), so that the edit and post land on the open
    // document's header record and not on wherever the table was left.
    void setHeader(const char *field, const QVariant &value)
    {
        engine::Table &h = *dati().DocT00;
        ASSERT_TRUE(commands->PositionHeader());
        h.edit();
        h.fieldByName(QLatin1String(field)).setValue(value);
        h.post();
    }
    // EXPECT_TRUE is used rather than ASSERT_TRUE because gtest's ASSERT macros can only be used
    // in functions that return void, and this one returns the field's text.
    QString header(const char *field)
    {
        EXPECT_TRUE(commands->PositionHeader());
        return dati().DocT00->fieldByName(QLatin1String(field)).asString();
    }
    QString path(const QString &name) { return dir.file(name); }
    // A file that cannot be opened reads as an empty array, so a missing output shows up as failed
    // content checks instead of an error inside the helper.
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // QFile opened WriteOnly replaces any earlier content. Tests rely on this to overwrite a
    // damaged exchange file or a layout with a new version.
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    documents::DocumentFiles *files = nullptr;
    // These are the queued answers for file boxes, taken from the front by next(). An empty
    // optional stands for a cancelled box.
    std::deque<std::optional<QString>> fileNames;
    // This holds the title of every file box opened, in order, so a test can check which boxes
    // appeared and how many.
    QStringList asked;
};

// A round trip. The quoted comment, the accented letter and the two-line note with quotes are the
// values that exercise the exchange format's quoting and encoding.
TEST_F(DocumentFilesTest, AnExportedDocumentImportsBackFieldForField)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("7"));
    line(QStringLiteral("PRESA16"), 3);
    comment(QStringLiteral("Posa \"a regola d'arte\", città"));
    setHeader("NOTE", QStringLiteral("prima riga\r\nseconda, con \"virgolette\""));
    const QStringList before = lines();
    // The name is given without an extension. The checks that follow find the export as
    // scambio.es1 plus the "(Testata)" and "(Dettaglio)" text files next to it.
    fileNames.push_back(path(QStringLiteral("scambio")));
    trigger("FileEsporta");
    // Exactly one file box opened, and it had the export title. The export asked nothing else.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Esportazione documento")});
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    // The set: the caption, the header without its identity, the lines.
    EXPECT_TRUE(read(path(QStringLiteral("scambio.es1"))).startsWith('"'));
    const QByteArray head = read(path(QStringLiteral("scambio (Testata).txt")));
    // The header file must not carry NUMDOC, TIPODOC or NUMERO. Those fields are the document's
    // identity, and an import keeps the receiving document's own.
    EXPECT_FALSE(head.contains("\"NUMDOC\"") || head.contains("\"TIPODOC\"") || head.contains("\"NUMERO\""));
    EXPECT_TRUE(head.contains("\"RAGSOC\""));
    const QByteArray detail = read(path(QStringLiteral("scambio (Dettaglio).txt")));
    EXPECT_TRUE(detail.contains("citt\xe0")) << "Windows-1252";
    // Each record, the last one included, ends with CR LF.
    EXPECT_TRUE(detail.endsWith("\r\n"));
    // A double quote inside a value is written as two apostrophes, as other programs expect.
    EXPECT_TRUE(detail.contains("\"Posa ''a regola d'arte'', citt\xe0\"")) << detail.toStdString();
    EXPECT_TRUE(head.contains("seconda, con ''virgolette''\"")) << head.toStdString();

    // Into another document: its header and lines become the file's, its own identity stays.
    newDocument(QStringLiteral("OC"), QStringLiteral("8"), QStringLiteral("C0001"));
    // The target document is given a line of its own and saved, so the test can check that the
    // import replaces this line rather than adding to it.
    comment(QStringLiteral("da sostituire"));
    ASSERT_TRUE(commands->SaveDocument());
    // The yes answers the confirmation the import asks for, and the .es1 name is the answer to its
    // file box.
    answers.yesNoAnswers.push_back(true);
    fileNames.push_back(path(QStringLiteral("scambio.es1")));
    trigger("FileImporta");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    // The quotes come back as the two apostrophes written in their place.
    QStringList expected = before;
    // The lines expected are the exported ones with each double quote replaced by two apostrophes,
    // the same change the export made when writing them.
    expected.replaceInStrings(QStringLiteral("\""), QStringLiteral("''"));
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(header("NOTE"), QStringLiteral("prima riga\r\nseconda, con ''virgolette''"));
    // The target document was created for C0001, yet the customer now reads C0002, the customer of
    // the exported quote, while TIPODOC keeps the target's OC.
    EXPECT_EQ(header("CODCLI").trimmed(), QStringLiteral("C0002"));
    EXPECT_EQ(header("TIPODOC").trimmed(), QStringLiteral("OC"));
    EXPECT_TRUE(session().Modificato());
    // Saved, only the imported lines are stored.
    ASSERT_TRUE(commands->SaveDocument());
    // The stored line count equals the exported count, so the target's own "da sostituire" line
    // was not kept after the save.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {session().NrInt()}).toInt(),
              before.size());
}

// A purchase's file taken into a stored sale: the header, its warehouse
// causal with it, is stored at once while the stored lines stay until the
// save; the stock is what the stored documents count at every step.
TEST_F(DocumentFilesTest, AFileOfAnotherCausalImportedKeepsTheStockToWhatIsStored)
{
    // DataRules checks the data folder after each import and after each save; an empty list means
    // no rule was broken.
    testsupport::DataRules rules;
    const QString folder = prg + QStringLiteral("/Doc");
    // This is a worked example with the starting stock as s. The purchase of 5 gives s+5. The sale
    // of 3 gives s+5-3. After the import the stored 3 counts under AC, giving s+5+3. Once saved,
    // the imported 5 replaces it, giving s+5+5.
    const double start = stock(QStringLiteral("LED18"));
    newDocument(QStringLiteral("FF"), QStringLiteral("5"));
    line(QStringLiteral("LED18"), 5);
    ASSERT_TRUE(commands->SaveDocument());
    fileNames.push_back(path(QStringLiteral("acquisto")));
    trigger("FileEsporta");
    ASSERT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();

    newDocument(QStringLiteral("FA"), QStringLiteral("9"));
    line(QStringLiteral("LED18"), 3);
    ASSERT_TRUE(commands->SaveDocument());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("LED18")), start + 5 - 3);
    // This precondition makes the change of causal visible: the sale is stored under VE before the
    // purchase file comes in.
    ASSERT_EQ(header("COD_CAUS").trimmed(), QStringLiteral("VE"));
    answers.yesNoAnswers.push_back(true);
    fileNames.push_back(path(QStringLiteral("acquisto.es1")));
    trigger("FileImporta");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(header("COD_CAUS").trimmed(), QStringLiteral("AC"));
    // The stored line of 3 now loads under the purchase's causal.
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("LED18")), start + 5 + 3);
    EXPECT_EQ(rules.check(folder), QStringList());
    // Saved, the imported line of 5 takes its place.
    ASSERT_TRUE(commands->SaveDocument());
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("LED18")), start + 5 + 5);
    EXPECT_EQ(rules.check(folder), QStringList());
}

// The header goes out with the totals of the lines written beside it, also
// when their recalculation is not saved yet.
TEST_F(DocumentFilesTest, AnExportAfterARecalculationNotYetSavedCarriesItsTotals)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("7"), QStringLiteral("C0001"));
    line(QStringLiteral("LED18"), 3);
    // The driver clicks BitBtn1 on the calculations dialog, the recalculation. The result is not
    // saved before the export.
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); }); // "Ricalcolo documento"
    trigger("CalcoliDocumento");
    // The total is read from the working totals in memory, not from the store, where TOTALE is
    // still null (this is checked at the end of the test).
    const QVariant total = dati().workingTotals().Value(*dati().DocT00, QStringLiteral("TOTALE"));
    ASSERT_GT(total.toDouble(), 0);
    fileNames.push_back(path(QStringLiteral("ricalcolato")));
    trigger("FileEsporta");
    const QList<QByteArray> records = read(path(QStringLiteral("ricalcolato (Testata).txt"))).split('\n');
    ASSERT_GE(records.size(), 2);
    // A record: values in double quotes, separated by commas.
    const auto items = [](const QByteArray &record) {
        QList<QByteArray> out{QByteArray()};
        bool quoted = false;
        for (const char c : record.trimmed()) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                out << QByteArray();
            else
                out.last() += c;
        }
        return out;
    };
    const QList<QByteArray> names = items(records[0]), values = items(records[1]);
    const qsizetype at = names.indexOf(QByteArray("TOTALE"));
    ASSERT_GE(at, 0);
    // Equal sizes make the name index valid for the values record as well.
    ASSERT_EQ(values.size(), names.size());
    // The exported value must be the working total as Field::text formats it, converted to Latin-1
    // for a byte comparison.
    EXPECT_EQ(values[at], engine::Field::text(total).toLatin1());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()}).isNull());
}

// A calculated document's file taken into another one: its figures are not
// the calculation of what the document holds until it is calculated again.
TEST_F(DocumentFilesTest, AHeaderImportedIntoTheOpenDocumentIsStoredNotCalculated)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("7"), QStringLiteral("C0001"));
    line(QStringLiteral("LED18"), 3);
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); }); // "Ricalcolo documento"
    trigger("CalcoliDocumento");
    ASSERT_TRUE(commands->SaveDocument());
    fileNames.push_back(path(QStringLiteral("calcolato")));
    trigger("FileEsporta");

    newDocument(QStringLiteral("FA"), QStringLiteral("8"), QStringLiteral("C0002"));
    line(QStringLiteral("PRESA16"), 1);
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
    trigger("CalcoliDocumento");
    ASSERT_TRUE(commands->SaveDocument());
    const qint64 numero = session().NrInt();
    // The saved target starts out marked as calculated in the store.
    ASSERT_EQ(scalar(QStringLiteral("SELECT CALCOLATO FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);
    answers.yesNoAnswers.push_back(true);
    fileNames.push_back(path(QStringLiteral("calcolato.es1")));
    trigger("FileImporta");
    // CALCOLATO is already 0 in the store right after the import, without a save, so the imported
    // header is written to the store at once.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CALCOLATO FROM doct00 WHERE NUMERO = ?1"), {numero}).toInt(), 0);
    EXPECT_FALSE(session().Calcolato());
}

TEST_F(DocumentFilesTest, ADamagedExchangeFileChangesNothingAndSaysWhere)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("9"));
    comment(QStringLiteral("resta"));
    const QStringList before = lines();
    const QString ragsoc = header("RAGSOC");
    // The header file is well formed. The detail file's third record, "due,2, opens a quote it
    // never closes.
    write(path(QStringLiteral("rotto (Testata).txt")), "\"RAGSOC\"\r\n\"ALTRO NOME\"\r\n");
    write(path(QStringLiteral("rotto (Dettaglio).txt")), "\"DESCRIZION\",\"QTA\"\r\n\"uno\",\"1\"\r\n\"due,2\r\n");
    EXPECT_FALSE(files->ImportIntoCurrentDocument(path(QStringLiteral("rotto.es1"))));
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].startsWith(QStringLiteral("Non posso caricare il file Dettaglio.")));
    // The warning names the detail file and includes the number 3, the record that could not be
    // read.
    EXPECT_TRUE(warnings()[0].contains(QLatin1String("3"))) << warnings()[0].toStdString();
    // Even though the header file was readable, neither the lines nor RAGSOC changed. A file that
    // cannot be loaded applies nothing.
    EXPECT_EQ(lines(), before);
    EXPECT_EQ(header("RAGSOC"), ragsoc);

    // A value that does not fit drops its line only, and says which.
    answers.clear();
    write(path(QStringLiteral("rotto (Dettaglio).txt")),
          "\"DESCRIZION\",\"QTA\"\r\n\"uno\",\"1,5\"\r\n\"due\",\"molti\"\r\n");
    // The import still reports failure, but unlike a file that cannot be loaded, it keeps the good
    // line and applies the header.
    EXPECT_FALSE(files->ImportIntoCurrentDocument(path(QStringLiteral("rotto.es1"))));
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].contains(QLatin1String("riga 3"))) << warnings()[0].toStdString();
    ASSERT_EQ(lines().size(), 1);
    EXPECT_TRUE(lines()[0].contains(QLatin1String("uno 1.5")));
    EXPECT_EQ(header("RAGSOC").trimmed(), QStringLiteral("ALTRO NOME"));
}

TEST_F(DocumentFilesTest, APluginImportStoresANewDocumentWithItsStockInOneGo)
{
    newDocument(QStringLiteral("BO"), QStringLiteral("3"));
    line(QStringLiteral("PRESA16"), 4);
    // The name given to the save box includes ".es1", yet the text files are still written as
    // "uscita (Testata).txt" and "uscita (Dettaglio).txt", as the renames below show.
    fileNames.push_back(path(QStringLiteral("uscita.es1")));
    trigger("FileEsporta");
    // The plug-in files have no blank before the parenthesis.
    QFile::rename(path(QStringLiteral("uscita (Testata).txt")), path(QStringLiteral("uscita(Testata).txt")));
    QFile::rename(path(QStringLiteral("uscita (Dettaglio).txt")), path(QStringLiteral("uscita(Dettaglio).txt")));
    const int open = session().NrInt();
    const double stockBefore = stock(QStringLiteral("PRESA16"));
    const int headers = scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt();

    // The import is given the base name without an extension, the type BO, and true. It returns
    // the new document's NUMERO, which must be greater than 0, or -1 on failure.
    const qint64 numero = files->ImportDocumentFiles(path(QStringLiteral("uscita")), QStringLiteral("BO"), true);
    ASSERT_GT(numero, 0) << warnings().join(QLatin1Char('|')).toStdString();
    // The open document stays the current one in the session; the imported document is stored
    // apart from it.
    EXPECT_EQ(session().NrInt(), open);
    EXPECT_EQ(header("NUMDOC").toInt(), 3) << "the open document stays current";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT RAGSOC FROM doct00 WHERE NUMERO = ?1"), {numero}).toString().trimmed(),
              QStringLiteral("BIANCHI COSTRUZIONI SPA"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), stockBefore - 4) << "a delivery note takes from stock";

    // A line that cannot be read stores nothing at all.
    write(path(QStringLiteral("uscita(Dettaglio).txt")), "\"DESCRIZION\",\"QTA\"\r\n\"uno\",\"tanti\"\r\n");
    answers.clear();
    EXPECT_EQ(files->ImportDocumentFiles(path(QStringLiteral("uscita")), QStringLiteral("BO"), true), -1);
    // Only the header stored by the first import was added; the failed import left no header
    // behind.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt(), headers + 1);
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings()[0].startsWith(QStringLiteral("Non posso caricare il file Dettaglio.")));
}

TEST_F(DocumentFilesTest, ABlockIsSavedPreviewedAndInsertedAfterTheLastLine)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("11"));
    line(QStringLiteral("PRESA16"), 2);
    comment(QStringLiteral("kit"));
    fileNames.push_back(path(QStringLiteral("kit")));
    // The block is saved to kit.bl1, with the extension added to the name given in the box.
    trigger("FileSalvaBlocco");
    // Only the working lines' own fields, never the grid's picture column.
    const QByteArray names = read(path(QStringLiteral("kit.bl1"))).split('\r').value(0);
    // The block's field names start at LISTEST, with no RIGA. The numbering is given again when
    // the block is inserted.
    EXPECT_EQ(names, "\"LISTEST\",\"LISTINO\",\"CODART\",\"CODARTF\",\"CODFORN\",\"DESCRIZION\",\"UM\",\"QTA\","
                     "\"NPEZZI\",\"PREZZO\",\"RICEXT\",\"SCOEXT\",\"PREZZO1\",\"SCONTO1\",\"RICARICO\",\"IVA\","
                     "\"PREZZO2\",\"FIX\",\"IMP\",\"PREZZO3\",\"RAEE\",\"CCOMMESSA\",\"NOTE\",\"CSP\",\"COSTUNI\","
                     "\"COSTTOT\",\"UTILE\",\"UTILEPERC\",\"NOPRINT\",\"NOCALC\"");

    newDocument(QStringLiteral("OC"), QStringLiteral("12"));
    comment(QStringLiteral("prima"));
    // "&Esci" inserts nothing.
    fileNames.push_back(path(QStringLiteral("kit")));
    // The preview shows the block's name and its two rows. BitBtn2 is "&Esci".
    drivers.push_back([](QDialog &preview) {
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Anteprima blocco"));
        EXPECT_EQ(child<QLabel>(preview, "Label1")->text(), QStringLiteral("kit"));
        EXPECT_EQ(child<ui::DBGrid>(preview, "DBGrid1")->model()->rowCount(), 2);
        click(preview, "BitBtn2");
    });
    trigger("InserisciBlocco");
    EXPECT_EQ(lines().size(), 1);
    // "&Importa" appends the lines 100 apart above the last.
    fileNames.push_back(path(QStringLiteral("kit.bl1")));
    drivers.push_back([](QDialog &preview) { click(preview, "BitBtn1"); });
    trigger("InserisciBlocco");
    const QStringList now = lines();
    ASSERT_EQ(now.size(), 3);
    // The target's own line is 100, so the block's two lines follow it as 200 and 300.
    EXPECT_TRUE(now[1].startsWith(QLatin1String("200 ")));
    EXPECT_TRUE(now[2].startsWith(QLatin1String("300 ")));
    EXPECT_EQ(tmp().Blocco->recordCount(), 0) << "the preview's rows are dropped";
    EXPECT_TRUE(session().Modificato());
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
}

TEST_F(DocumentFilesTest, ATextLayoutPrintsTheOpenDocumentToAFilePrinter)
{
    // In the layout, the header prints RAGSOC and each detail line prints DESCRIZION and a
    // right-aligned QTA, on pages of 10 lines with 2 header lines and 1 footer line.
    write(prg + QStringLiteral("/Bolla.prn"),
          "[Options]\r\nPageSize=10\r\nHeaderLine=2\r\nFooterLine=1\r\n"
          "[Header]\r\nRAGSOC=1,1,C,30\r\n[Detail]\r\nDESCRIZION=1,1,C,28\r\nQTA=1,30,N,5,0,R\r\n");
    // The layout is tied to the BO document type through DLLSTAMPA in DOC00, so printing a BO uses
    // Bolla.prn.
    db().exec(QStringLiteral("UPDATE DOC00 SET DLLSTAMPA = 'Bolla.prn' WHERE DOC = 'BO'"));
    newDocument(QStringLiteral("BO"), QStringLiteral("21"));
    line(QStringLiteral("PRESA16"), 5);
    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    // The scripted dialogs send the print to a file and ask for two copies, so each printed value
    // is expected to appear exactly twice.
    reports::ScriptedReportDialogs dialogs;
    dialogs.printerOutput = path(QStringLiteral("stampante.txt"));
    dialogs.copies = 2;
    print->setDialogs(&dialogs);
    answers.defaultYesNo = false; // not recalculated now
    // A file already there is replaced by the print, not added to.
    write(dialogs.printerOutput, "STAMPA PRECEDENTE");
    trigger("FileStampaDocumento");
    const QByteArray out = read(dialogs.printerOutput);
    EXPECT_FALSE(out.contains("STAMPA PRECEDENTE"));
    // The count is 2 because copies is 2; the earlier file content was replaced.
    EXPECT_EQ(out.count("BIANCHI COSTRUZIONI SPA"), 2) << out.toStdString();
    EXPECT_EQ(out.count("PRESA BIPASSO 10/16A BIANCA"), 2);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();

    // A layout with no room for lines is refused with a message, the last print kept.
    write(prg + QStringLiteral("/Bolla.prn"), "[Options]\r\nPageSize=2\r\nHeaderLine=2\r\n");
    answers.clear();
    answers.defaultYesNo = false;
    trigger("FileStampaDocumento");
    EXPECT_EQ(warnings().size(), 1);
    // The refused layout produced one warning and left the output file exactly as the previous
    // print wrote it.
    EXPECT_EQ(read(dialogs.printerOutput), out);
}

TEST_F(DocumentFilesTest, ADocumentsPdfIsMailedThroughTheServerOfTheSettings)
{
    // A local SMTP test server that accepts only this user and password. Each connection it
    // receives is recorded as a session.
    testsupport::TestSmtpServer server("utente", "segreta");
    shell::Session &settings = window->session();
    // The mail settings point at the local server's port, and they use the same credentials the
    // server expects.
    settings.SetServerSMTP(QStringLiteral("127.0.0.1"));
    settings.SetPortaSMTP(QString::number(server.port()));
    settings.SetUserMail(QStringLiteral("utente"));
    settings.SetPassWordMail(QStringLiteral("segreta"));
    settings.SetEMailMittente(QStringLiteral("ufficio@esempio.it"));
    auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
    ASSERT_NE(print, nullptr);
    // sendMail is taken from the print commands' services and must be set, since the test calls it
    // directly.
    const printing::PrintServices services = print->services();
    ASSERT_TRUE(services.sendMail);
    write(path(QStringLiteral("Documento.pdf")), "%PDF-1.4 prova");
    answers.clear();
    // The address is given with blanks around it. The recorded recipient below is the trimmed
    // address in angle brackets.
    EXPECT_TRUE(services.sendMail(QStringLiteral(" cliente@esempio.it "), QStringLiteral("Fattura 1"),
                                  QStringLiteral("In allegato"), path(QStringLiteral("Documento.pdf"))));
    const auto sessions = server.sessions();
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(sessions[0].accepted);
    EXPECT_EQ(sessions[0].authUser, QByteArray("utente"));
    EXPECT_EQ(sessions[0].recipients, QList<QByteArray>{"<cliente@esempio.it>"});
    // The attachment's file name appears in the message data sent to the server.
    EXPECT_TRUE(sessions[0].data.contains("Documento.pdf"));

    // A bad address or a refusal is said, not passed off as sent.
    EXPECT_FALSE(services.sendMail(QStringLiteral("non un indirizzo"), QStringLiteral("x"), QString(),
                                   path(QStringLiteral("Documento.pdf"))));
    // With DATA refused, the call must return false. Together with the bad address this gives the
    // two warnings checked last.
    server.refuseData(true);
    EXPECT_FALSE(services.sendMail(QStringLiteral("cliente@esempio.it"), QStringLiteral("x"), QString(),
                                   path(QStringLiteral("Documento.pdf"))));
    EXPECT_EQ(warnings().size(), 2) << warnings().join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// The detail export names RIGA and every working line field. A file of the older layout, which
// lacks UTILE and UTILEPERC, must import to the same lines and the same margin.
TEST_F(DocumentFilesTest, TheLinesFileNamesEveryWorkingLineFieldButTheNumberingAndReadsOldFilesToo)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("13"));
    line(QStringLiteral("PRESA16"), 3);
    comment(QStringLiteral("a corpo"));
    const QStringList before = lines();
    fileNames.push_back(path(QStringLiteral("righe")));
    trigger("FileEsporta");
    const QList<QByteArray> detail = read(path(QStringLiteral("righe (Dettaglio).txt"))).split('\n');
    ASSERT_GE(detail.size(), 3);
    EXPECT_EQ(detail[0].trimmed(),
              "\"RIGA\",\"LISTEST\",\"LISTINO\",\"CODART\",\"CODARTF\",\"CODFORN\",\"DESCRIZION\",\"UM\",\"QTA\","
              "\"NPEZZI\",\"PREZZO\",\"RICEXT\",\"SCOEXT\",\"PREZZO1\",\"SCONTO1\",\"RICARICO\",\"IVA\",\"PREZZO2\","
              "\"FIX\",\"IMP\",\"RAEE\",\"CCOMMESSA\",\"NOTE\",\"CSP\",\"COSTUNI\",\"COSTTOT\",\"UTILE\",\"UTILEPERC\","
              "\"NOPRINT\",\"NOCALC\"");
    // The margin is written as the line shows it.
    engine::Table &d = *tmp().Documento;
    d.first();
    // The margin as the working line holds it; the export must write the same text in quotes.
    const QString utile = d.fieldByName(QStringLiteral("UTILE")).asString();
    EXPECT_FALSE(utile.isEmpty());
    EXPECT_TRUE(detail[1].contains(("\"" + utile + "\"").toLatin1())) << detail[1].toStdString();

    // A file of the earlier layout, without the two margin columns: the same lines.
    QByteArray old;
    // split('\n') leaves a trailing empty row, and rows with fewer than 28 items are skipped. The
    // names row also goes through the loop and loses the same two columns.
    for (const QByteArray &row : detail) {
        QList<QByteArray> items = row.trimmed().split(',');
        if (items.size() < 28)
            continue;
        // Index 27 is removed before 26, so that index 26 still points at UTILE when it is
        // removed.
        items.removeAt(27); // UTILEPERC
        items.removeAt(26); // UTILE
        old += items.join(',') + "\r\n";
    }
    write(path(QStringLiteral("vecchio (Testata).txt")), read(path(QStringLiteral("righe (Testata).txt"))));
    write(path(QStringLiteral("vecchio (Dettaglio).txt")), old);
    // Each import goes into a new quote, numbered 14 and then 15, and is saved before the next
    // one.
    int number = 14;
    for (const char *file : {"righe.es1", "vecchio.es1"}) {
        SCOPED_TRACE(file);
        newDocument(QStringLiteral("OC"), QString::number(number++));
        answers.yesNoAnswers.push_back(true);
        fileNames.push_back(path(QString::fromLatin1(file)));
        trigger("FileImporta");
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines(), before);
        d.first();
        // The old-layout file also gives back the same UTILE text as the file that carried it.
        EXPECT_EQ(d.fieldByName(QStringLiteral("UTILE")).asString(), utile);
        ASSERT_TRUE(commands->SaveDocument());
    }
}

} // namespace
