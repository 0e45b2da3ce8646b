// The document commands one by one: numbering of inserted lines, copy and
// paste, folding a selection, deleting selected lines, the header form's
// cancel, a recalculation not saved, the refusals of "Totalizza righe", and
// a document open on another workstation.

#include "DocumentsFixture.h"

#include "catalog/CatalogCommands.h"
#include "core/DocumentStore.h"
#include "core/Stock.h"
#include "documents/LinesGrid.h"
#include "documents/TFRiga.h"
#include "documents/TFTDoc.h"
#include "engine/MemTable.h"
#include "engine/RecordLocks.h"
#include "schema/Schema.h"
#include "ui/DBEdit.h"
#include "archive/TExtractor.h"
#include "tests/support/ArchiveEntries.h"

#include <QFile>
#include <QFileInfo>

#include <QItemSelectionModel>

namespace {

class DocumentCommandsTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        DocumentsFixture::SetUp();
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        start();
    }
    double line(const QString &code, double quantity)
    {
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(code, riga, quantity));
        return riga;
    }
    // Selects the grid rows of these line numbers, in selection mode.
    void selectLines(const QList<double> &rigas)
    {
        if (!commands->linesGrid().SelectionMode())
            trigger("DocumentoBloccaSblocca");
        ui::DBGrid *grid = window->DBGrid1;
        grid->clearSelection();
        const int column = grid->datasetModel()->columnOf(QStringLiteral("RIGA"));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const double riga = grid->model()->data(grid->model()->index(row, column), Qt::EditRole).toDouble();
            if (rigas.contains(riga))
                grid->selectionModel()->select(grid->model()->index(row, column),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    double storedTotal()
    {
        return scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()}).toDouble();
    }
    // A stored document as the database holds it: its header row and its lines, every field.
    QString stored(qint64 numero)
    {
        QString out;
        for (const char *sql : {"SELECT * FROM doct00 WHERE NUMERO = ?1", "SELECT * FROM docd00 WHERE NUMERO = ?1 ORDER BY RIGA"}) {
            engine::Statement st = db().prepare(QLatin1String(sql));
            st.bind(1, numero);
            while (st.next()) {
                for (int i = 0; i < st.columnCount(); ++i)
                    out += st.value(i).toString() + u'|';
                out += u'\n';
            }
        }
        return out;
    }
};

TEST_F(DocumentCommandsTest, InsertedLinesAreNumberedAboveTheLastAndNeverTwice)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    EXPECT_EQ(line(QStringLiteral("PRESA16"), 1), 100); // the first line of an empty document
    double riga = 250;
    EXPECT_TRUE(commands->InsertCommentLine(QStringLiteral("nota"), riga));
    EXPECT_EQ(riga, 350);
    riga = 250; // 350 is taken now: the next free number above the last
    EXPECT_TRUE(commands->InsertCommentLine(QStringLiteral("altra nota"), riga));
    EXPECT_EQ(riga, 450);
    riga = -1;
    EXPECT_TRUE(commands->InsertCommentLine(QStringLiteral("in coda"), riga));
    EXPECT_EQ(riga, 550);
    EXPECT_FALSE(commands->InsertWarehouseLine(QStringLiteral("NONCE"), riga, 1));
    EXPECT_EQ(lines().size(), 4);
}

TEST_F(DocumentCommandsTest, CopiedRowsPasteAfterTheLastLineAlsoIntoAnotherDocument)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    for (int i = 0; i < 7; ++i)
        line(QStringLiteral("CAVO3G15"), i + 1);
    selectLines({100, 300, 500});
    trigger("DocumentoCopiaRighe");
    trigger("DocumentoIncollaRighe");
    QStringList tail = lines().mid(7);
    EXPECT_EQ(tail, (QStringList{QStringLiteral("800 Magazzino CAVO FG16OR16 3G1,5 MMQ 1 1.2"),
                                 QStringLiteral("900 Magazzino CAVO FG16OR16 3G1,5 MMQ 3 3.6"),
                                 QStringLiteral("1000 Magazzino CAVO FG16OR16 3G1,5 MMQ 5 6")}));
    // The clipboard outlives the document.
    newDocument(QStringLiteral("PR"), QStringLiteral("2"));
    trigger("DocumentoIncollaRighe");
    EXPECT_EQ(lines().size(), 3);
    EXPECT_EQ(lines().first(), QStringLiteral("100 Magazzino CAVO FG16OR16 3G1,5 MMQ 1 1.2"));
}

TEST_F(DocumentCommandsTest, PastedRowsFollowTheLastLineShownNotACancelledOne)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    for (int i = 0; i < 9; ++i)
        line(QStringLiteral("PRESA16"), 1);
    selectLines({500, 600, 700, 800, 900});
    answers.yesNoAnswers.push_back(true);
    trigger("DocumentoEliminaRighe");
    ASSERT_EQ(lines().size(), 4);
    selectLines({100});
    trigger("DocumentoCopiaRighe");
    trigger("DocumentoIncollaRighe");
    ASSERT_EQ(lines().size(), 5);
    EXPECT_EQ(lines().last(), QStringLiteral("500 Magazzino PRESA BIPASSO 10/16A BIANCA 1 4.9"));
    // A new line goes on from there, and the saved document holds what is shown.
    EXPECT_EQ(line(QStringLiteral("PRESA16"), 1), 600);
    ASSERT_TRUE(commands->SaveDocument());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(RIGA, ',') FROM (SELECT RIGA FROM docd00 WHERE NUMERO = ?1 "
                                    "ORDER BY RIGA)"),
                     {session().NrInt()})
                  .toString(),
              "100,200,300,400,500,600");
}

TEST_F(DocumentCommandsTest, TotalizingASelectionFoldsItIntoOneLineOrRefusesMixedVat)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    line(QStringLiteral("PRESA16"), 2);
    line(QStringLiteral("INTER1P"), 1);
    double riga = -1;
    commands->InsertCommentLine(QStringLiteral("commento"), riga);
    selectLines({100, 200, 300});
    trigger("TotalizzaSelezioneSenzaDistinta");
    EXPECT_TRUE(warnings().contains(QStringLiteral("Aliquote IVA diverse. Impossibile accorpare.")));
    EXPECT_EQ(lines().size(), 3);

    selectLines({100, 200});
    trigger("TotalizzaSelezioneConDistinta");
    EXPECT_EQ(lines().last(), QStringLiteral("400 Fuori listino TOTALE A CORPO 1 13.6"));
    engine::Table &d = *tmp().Documento;
    ASSERT_TRUE(d.locate(QStringLiteral("RIGA"), {100.0}));
    EXPECT_TRUE(d.fieldByName(QStringLiteral("NOCALC")).asBoolean());
    EXPECT_FALSE(d.fieldByName(QStringLiteral("NOPRINT")).asBoolean()); // with the bill of materials: printed
}

TEST_F(DocumentCommandsTest, DeletingSelectedLinesTakesOnlyThoseRows)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    for (int i = 0; i < 4; ++i)
        line(QStringLiteral("PRESA16"), 1);
    selectLines({200, 400});
    answers.yesNoAnswers.push_back(true);
    trigger("DocumentoEliminaRighe");
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Vuoi veramente cancellare le righe selezionate?")));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Magazzino PRESA BIPASSO 10/16A BIANCA 1 4.9"),
                                    QStringLiteral("300 Magazzino PRESA BIPASSO 10/16A BIANCA 1 4.9")}));
    // No further question per line, and the running total follows.
    EXPECT_EQ(answers.texts().count(QStringLiteral("Vuoi veramente cancellare la riga del documento?")), 0);
    EXPECT_NEAR(session().TotIpo(), 9.8, 1e-9);
}

// Ctrl+Delete on a line of the lines grid does what "Cancella riga" does:
// the working copy's own question (not a second one of the grid's), the
// line gone from the grid and the document changed; "Annulla" keeps the
// line. In selection mode the grid changes nothing and the key asks nothing.
TEST_F(DocumentCommandsTest, CtrlDeleteOnALineRunsCancellaRiga)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    for (const char *code : {"PRESA16", "INTER1P", "CAVO3G15"})
        line(QLatin1String(code), 1);
    ASSERT_TRUE(commands->SaveDocument());
    ASSERT_FALSE(commands->linesGrid().SelectionMode());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ui::DBGrid *grid = window->DBGrid1;
    // A click on the line's description, and the keyboard on the grid as
    // the click gives it on the screen.
    const auto clickLine = [grid](int row) {
        const QModelIndex cell = grid->model()->index(row, grid->datasetModel()->columnOf(QStringLiteral("DESCRIZION")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        grid->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    };
    const auto ctrlDelete = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
    };
    const QStringList before = lines();
    ASSERT_EQ(before.size(), 3);
    const QString question = QStringLiteral("Vuoi veramente cancellare la riga del documento?");

    clickLine(1);
    ASSERT_EQ(grid->currentIndex().row(), 1);
    answers.yesNoAnswers = {false};
    ctrlDelete();
    EXPECT_EQ(answers.texts(), QStringList{question});
    EXPECT_EQ(lines(), before);

    clickLine(1); // reading the lines moved the working copy
    answers.clear();
    answers.yesNoAnswers = {true};
    ctrlDelete();
    EXPECT_EQ(answers.texts(), QStringList{question});
    EXPECT_EQ(lines(), (QStringList{before.at(0), before.at(2)}));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_TRUE(session().Modificato());

    trigger("DocumentoBloccaSblocca");
    ASSERT_TRUE(commands->linesGrid().SelectionMode());
    clickLine(0);
    answers.clear();
    answers.yesNoAnswers = {true};
    ctrlDelete();
    EXPECT_TRUE(answers.texts().isEmpty()) << answers.texts().join(u'|').toStdString();
    EXPECT_EQ(lines(), (QStringList{before.at(0), before.at(2)}));

    // Saved, the document holds the lines shown.
    ASSERT_TRUE(commands->SaveDocument());
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(RIGA, ',') FROM (SELECT RIGA FROM docd00 WHERE NUMERO = ?1 "
                                    "ORDER BY RIGA)"),
                     {session().NrInt()})
                  .toString(),
              "100,300");
}

TEST_F(DocumentCommandsTest, CancelInTheHeaderFormChangesNothingStored)
{
    const int headers = scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt();
    answers.inputAnswers.push_back(QStringLiteral("5"));
    drivers.push_back(chooseType(QStringLiteral("FA")));
    drivers.push_back([](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        type(f.Edit(QStringLiteral("RAGSOC")), QStringLiteral("da non salvare"));
        click(form, "Annulla");
    });
    EXPECT_FALSE(commands->NewDocumentDialog());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt(), headers);
    EXPECT_EQ(session().NrInt(), -1);

    newDocument(QStringLiteral("FA"), QStringLiteral("5"));
    drivers.push_back([](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        type(f.Edit(QStringLiteral("NOTE")), QStringLiteral("cambiata"));
        click(form, "Annulla");
    });
    trigger("FileTestata");
    EXPECT_TRUE(scalar(QStringLiteral("SELECT NOTE FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()}).isNull());
    drivers.push_back([](QDialog &form) {
        auto &f = static_cast<documents::TFTDoc &>(form);
        type(f.Edit(QStringLiteral("NOTE")), QStringLiteral("cambiata"));
        click(form, "Fine");
    });
    trigger("FileTestata");
    EXPECT_EQ(scalar(QStringLiteral("SELECT NOTE FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()}).toString(),
              QStringLiteral("CAMBIATA"));
}

TEST_F(DocumentCommandsTest, ARecalculationNotSavedLeavesTheStoredHeaderAndLinesAsTheyWere)
{
    const qint64 first = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    line(QStringLiteral("DIFF25"), 1);
    // A price typed in the line editor, which the recalculation takes from the list again.
    drivers.push_back([](QDialog &editor) {
        type(static_cast<documents::TFRiga &>(editor).Edit(QStringLiteral("PREZZO")), QStringLiteral("0,385"));
        click(editor, "BitBtn1");
    });
    trigger("DocumentoModificaRiga");
    trigger("FileSalva");
    const QString before = stored(first);
    ASSERT_TRUE(before.contains(QLatin1String("|0.385|"))) << before.toStdString();
    answers.clear();
    answers.yesNoCancelAnswers = {true}; // the typed price, named, repriced
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
    trigger("CalcoliDocumento");
    EXPECT_TRUE(session().Calcolato());
    ASSERT_NE(tmp().Documento->fieldByName(QStringLiteral("PREZZO")).asFloat(), 0.385); // repriced
    EXPECT_EQ(stored(first), before); // nothing is stored before the save
    // "No" to the save question when another document is made.
    answers.yesNoAnswers.push_back(false);
    answers.inputAnswers.push_back(QStringLiteral("2"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    trigger("FileNuovo");
    EXPECT_TRUE(answers.texts().contains(QStringLiteral("Documento modificato. Vuoi salvare le modifiche?")));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    EXPECT_NE(session().NrInt(), first);
    EXPECT_EQ(stored(first), before);
}

TEST_F(DocumentCommandsTest, NoToTheSaveQuestionKeepsTheDocumentChangedUntilItIsLeft)
{
    const qint64 numero = newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    line(QStringLiteral("PRESA16"), 1);
    trigger("FileSalva");
    line(QStringLiteral("CAVO3G15"), 2); // not saved
    const QStringList shown = lines();
    const QStringList asked{QStringLiteral("Documento modificato. Vuoi salvare le modifiche?")};
    using Shown = platform::ScriptedUserInteraction::Shown;
    // "No", then the type chooser left: the document stays, changed.
    for (const char *name : {"FileNuovo", "FileApri"}) {
        answers.clear();
        answers.yesNoAnswers = {false};
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        trigger(name);
        EXPECT_EQ(answers.texts(Shown::Question), asked) << name;
        EXPECT_EQ(session().NrInt(), numero) << name;
        EXPECT_TRUE(session().Modificato()) << name;
        EXPECT_EQ(lines(), shown) << name;
    }
    // The question left unanswered (Escape): "Nuovo" and "Apri" stop there,
    // no chooser opens, and the document stays as it is.
    for (const char *name : {"FileNuovo", "FileApri"}) {
        answers.clear();
        answers.yesNoCancelAnswers = {std::nullopt};
        bool chooser = false;
        drivers.push_back([&chooser](QDialog &d) {
            chooser = true;
            click(d, "BitBtn2");
        });
        trigger(name);
        EXPECT_EQ(answers.texts(Shown::Question), asked) << name;
        EXPECT_FALSE(chooser) << name;
        drivers.clear();
        EXPECT_EQ(session().NrInt(), numero) << name;
        EXPECT_TRUE(session().Modificato()) << name;
        EXPECT_EQ(lines(), shown) << name;
    }
    // Closing with the question left unanswered (Escape): the program goes
    // on with the document, its typed line neither stored nor lost.
    answers.clear();
    answers.yesNoCancelAnswers = {std::nullopt};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(answers.texts(Shown::Question), asked);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(session().NrInt(), numero);
    EXPECT_TRUE(session().Modificato());
    EXPECT_EQ(lines(), shown);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);
    // Closing asks again, and "Sì" stores the line that was kept.
    answers.clear();
    answers.yesNoAnswers = {true};
    window->close();
    EXPECT_EQ(answers.texts(Shown::Question), asked);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 2);
}

TEST_F(DocumentCommandsTest, TotalizingTheLinesNeedsAFreshCalculation)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    line(QStringLiteral("PRESA16"), 2);
    double riga = -1;
    commands->InsertCommentLine(QStringLiteral("prima"), riga);
    trigger("CalcoliTotalizzaRighe");
    EXPECT_TRUE(warnings().contains(
        QStringLiteral("Impossibile totalizzare il documento perchè\rnon è stato eseguito il ricalcolo")));
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
    trigger("CalcoliDocumento");
    line(QStringLiteral("PRESA16"), 1); // changed since
    answers.clear();
    trigger("CalcoliTotalizzaRighe");
    EXPECT_TRUE(warnings().contains(
        QStringLiteral("Impossibile totalizzare il documento perchè\rnon è stato eseguito il ricalcolo")));
    drivers.push_back([](QDialog &d) { click(d, "BitBtn1"); });
    trigger("CalcoliDocumento");
    answers.yesNoAnswers.push_back(true);
    trigger("CalcoliTotalizzaRighe");
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("100 Commento prima 0 0"),
                                    QStringLiteral("200 Fuori listino TOTALE DOCUMENTO 1 14.7")}));
}

TEST_F(DocumentCommandsTest, AnArticleDroppedFromTheGridsBecomesALineUnlessTheEditorIsCancelled)
{
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    engine::Table &articles = *dati().Listini;
    articles.setIndexName(QStringLiteral("CODICE"));
    ASSERT_TRUE(articles.findKey({QStringLiteral("MAGN16")}));
    drivers.push_back([](QDialog &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Riga di dettaglio : Magazzino"));
        click(editor, "BitBtn1");
    });
    commands->DBGrid1DragDrop(window->DBGrid3);
    EXPECT_EQ(lines(), QStringList{QStringLiteral("100 Magazzino MAGNETOTERMICO 1P+N 16A 4,5KA 1 18.5")});
    drivers.push_back([](QDialog &editor) { click(editor, "BitBtn2"); });
    commands->DBGrid1DragDrop(window->DBGrid3);
    EXPECT_EQ(lines().size(), 1);
    EXPECT_NEAR(session().TotIpo(), 18.5, 1e-9);

    engine::Table &supplier = *dati().Magazzino;
    ASSERT_TRUE(supplier.isActive());
    supplier.setIndexName(QStringLiteral("CODICE"));
    ASSERT_TRUE(supplier.findKey({QStringLiteral("ELN"), QStringLiteral("VIM-20201")}));
    drivers.push_back([](QDialog &editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Riga di dettaglio : VIM20201"));
        click(editor, "BitBtn1");
    });
    commands->DBGrid1DragDrop(window->DBGrid2);
    EXPECT_EQ(lines().size(), 2);
    // Numbered after the last line shown: the cancelled drop's number is free again.
    EXPECT_TRUE(lines().last().startsWith(QStringLiteral("200 ELN INTERRUTTORE 1P 16AX PLANA BIANCO 1 ")))
        << lines().last().toStdString();
}

TEST_F(DocumentCommandsTest, CalculatingWhileAnotherWorkstationWritesWorksAndTheSaveWaitsForIt)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("8"));
    line(QStringLiteral("PRESA16"), 2);
    engine::Database other(schema::catalogue());
    other.openDataFolder(prg + QStringLiteral("/Doc"), dir.file(QStringLiteral("Tmp2")));
    std::optional<engine::Transaction> writing(std::in_place, other);
    db().setBusyTimeout(50);
    answers.clear();
    // The calculation writes only this workstation's working lines.
    drivers.push_back([](QDialog &dialog) { click(dialog, "BitBtn1"); }); // "Ricalcolo documento"
    trigger("CalcoliDocumento");
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'|').toStdString();
    EXPECT_TRUE(session().Calcolato());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()}).isNull());

    // The save must wait: "Annulla" to the busy question leaves everything stored as it was.
    answers.retryAnswers = {false};
    trigger("FileSalva");
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Retry),
              QStringList{QStringLiteral("Archivi in uso da un altro utente. Attendere.")});
    EXPECT_TRUE(session().Modificato());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT TOTALE FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()}).isNull());

    // Once the other workstation is done, the save stores the totals with the lines.
    writing->rollback();
    writing.reset();
    trigger("FileSalva");
    EXPECT_FALSE(session().Modificato());
    EXPECT_GT(storedTotal(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {session().NrInt()}).toInt(), 1);
}

TEST_F(DocumentCommandsTest, ADocumentOpenHereIsRefusedOnAnotherWorkstation)
{
    newDocument(QStringLiteral("FA"), QStringLiteral("9"));
    line(QStringLiteral("PRESA16"), 1);
    trigger("FileSalva");
    const int numero = session().NrInt();
    // A second workstation on the same data folder: its own connection,
    // temporary folder, record locks and session.
    engine::Database other(schema::catalogue());
    other.openDataFolder(prg + QStringLiteral("/Doc"), dir.file(QStringLiteral("Tmp2")));
    platform::ScriptedUserInteraction ui2;
    core::TPropertyList values;
    values.setInt(QStringLiteral("NrInt"), -1);
    core::DocumentSession session2(values);
    core::TDati dati2(other, &ui2);
    dati2.OpenTables();
    core::TDatiTmp tmp2(other, session2, &ui2);
    tmp2.OpenTables();
    engine::RecordLocks locks2(prg + QStringLiteral("/Doc"));
    core::DocumentStore store2(dati2, tmp2, locks2, session2, &ui2);
    EXPECT_TRUE(store2.IsDocumentLockedByOther(numero));
    EXPECT_FALSE(store2.OpenDocument(-1, numero, QStringLiteral("FA"), QStringLiteral("Fattura"), false));
    EXPECT_FALSE(store2.DeleteDocument(numero));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1"), {numero}).toInt(), 1);
    // Once this workstation moves to another document, the other one may open it.
    newDocument(QStringLiteral("PR"), QStringLiteral("1"));
    EXPECT_TRUE(store2.OpenDocument(-1, numero, QStringLiteral("FA"), QStringLiteral("Fattura"), false));
    EXPECT_EQ(session2.NrInt(), numero);
}

// "Vai a" of the lines' menu puts the catalogue's article grids on the line's article.
TEST_F(DocumentCommandsTest, GoToPutsTheArticleGridsOnTheLinesArticle)
{
    new catalog::CatalogCommands(*window);
    newDocument(QStringLiteral("PR"), QStringLiteral("31"));
    line(QStringLiteral("LED18"), 1);
    commands->PopupMenu1Popup();
    QAction *go = window->Action(QStringLiteral("VaiA1"));
    ASSERT_TRUE(go->isEnabled());
    EXPECT_EQ(go->text().simplified(), QStringLiteral("Vai a Magazzino LED18"));
    EXPECT_TRUE(window->Action(QStringLiteral("DocumentoProprietaConnessione"))->isEnabled());
    go->trigger();
    QApplication::processEvents();
    engine::Table &articles = *dati().Listini;
    EXPECT_EQ(window->DBGrid3->dataSource()->dataset(), &articles);
    EXPECT_EQ(articles.fieldByName(QStringLiteral("CODICE")).asString().trimmed(), QStringLiteral("LED18"));

    // A comment line has nowhere to go.
    double riga = -1;
    ASSERT_TRUE(commands->InsertCommentLine(QStringLiteral("nota"), riga));
    commands->PopupMenu1Popup();
    EXPECT_FALSE(go->isEnabled());
    EXPECT_EQ(go->text(), QStringLiteral("Vai a ..."));
}

// The day's archive of the document tables, made by the commands that change
// a document (new, save, transform) before they change it; later commands of
// the same day find it and add nothing.
TEST_F(DocumentCommandsTest, NewSaveAndTransformMakeTheDaysDocumentArchive)
{
    const QString archiveName = prg + QStringLiteral("/Doc/BackupDoc/20240315.mmm");
    const auto archived = [&] {
        return QFileInfo::exists(archiveName) ? testsupport::archiveEntries(archiveName) : QStringList();
    };
    ASSERT_TRUE(archived().isEmpty());

    // "Nuovo documento": the archive holds the documents as they were before it.
    const int headersBefore = scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt();
    answers.inputAnswers.push_back(QStringLiteral("41"));
    drivers.push_back(chooseType(QStringLiteral("PR")));
    drivers.push_back([](QDialog &form) { click(form, "Fine"); });
    trigger("FileNuovo");
    ASSERT_GE(session().NrInt(), 0);
    EXPECT_EQ(archived(), QStringList({QStringLiteral("Documenti.sqlite")}));
    {
        archive::TExtractor x;
        x.setFileName(archiveName);
        x.setExtractPath(dir.file(QStringLiteral("estratto")));
        x.open();
        x.extractFiles();
        x.close();
        db().exec(QStringLiteral("ATTACH DATABASE ?1 AS copia"), {dir.file(QStringLiteral("estratto/Documenti.sqlite"))});
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM copia.doct00 WHERE NUMERO = ?1"), {session().NrInt()})
                      .toInt(),
                  0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM copia.doct00")).toInt(), headersBefore);
        db().exec(QStringLiteral("DETACH DATABASE copia"));
    }

    // Three saves on a day without an archive: the first makes it, the others find it.
    QFile::remove(archiveName);
    for (int i = 0; i < 3; ++i) {
        line(QStringLiteral("PRESA16"), 1);
        trigger("FileSalva");
        EXPECT_FALSE(session().Modificato());
    }
    EXPECT_EQ(archived(), QStringList({QStringLiteral("Documenti.sqlite")}));
    EXPECT_FALSE(warnings().contains(QStringLiteral("Impossibile salvare il documento ...")));

    // "Trasforma documento".
    QFile::remove(archiveName);
    drivers.push_back(chooseType(QStringLiteral("OC")));
    answers.inputAnswers.push_back(QStringLiteral("42"));
    drivers.push_back([](QDialog &dateForm) { click(dateForm, "BitBtn1"); });
    trigger("DocumentoTrasforma");
    EXPECT_EQ(session().TipoDoc(), QStringLiteral("OC"));
    EXPECT_EQ(archived(), QStringList({QStringLiteral("Documenti.sqlite")}));
}

// "Trasforma documento" takes the stock back under the document's causal and
// moves it under the new type's. A document stored without its type's causal
// (made from work reports, whose own causal moved the material) stays without
// one, so its material moves once; a quote, whose type has none, takes the
// delivery note's.
TEST_F(DocumentCommandsTest, TheTransformMovesTheMaterialOnceWhateverTheDocumentBecomes)
{
    struct Case {
        const char *from;
        bool storedWithoutCausal;
        const char *to;
        double moved;
        const char *causal;
    };
    const Case cases[] = {{"BO", true, "FA", 0, ""}, {"BO", false, "FA", -3, "VE"}, {"PR", false, "BO", -3, "VE"}};
    int number = 80;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const double start = stock(QStringLiteral("PRESA16"));
        const qint64 numero = newDocument(QLatin1String(c.from), QString::number(++number));
        if (c.storedWithoutCausal) {
            engine::Table &h = *dati().DocT00;
            ASSERT_TRUE(commands->PositionHeader());
            h.edit();
            h.fieldByName(QStringLiteral("COD_CAUS")).setValue(QString());
            h.post();
        }
        line(QStringLiteral("PRESA16"), 3);
        trigger("FileSalva");
        ASSERT_FALSE(session().Modificato());
        drivers.push_back(chooseType(QLatin1String(c.to)));
        answers.inputAnswers.push_back(QString::number(++number));
        drivers.push_back([](QDialog &dateForm) { click(dateForm, "BitBtn1"); });
        trigger("DocumentoTrasforma");
        ASSERT_TRUE(drivers.empty());
        EXPECT_EQ(session().TipoDoc(), QLatin1String(c.to));
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("PRESA16")), start + c.moved);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COD_CAUS FROM doct00 WHERE NUMERO = ?1"), {numero}).toString().trimmed(),
                  QLatin1String(c.causal));
    }
}

} // namespace
