/*
 * Exercises DocumentStore on a real data folder built by DocumentFixture. It covers number series,
 * new headers, saving, deleting and importing documents, and record locks between workstations. It
 * also checks that a save or delete stays all-or-nothing under injected failures and killed
 * processes. Tests that need another workstation start this same binary with "--child" and a name;
 * the matching TARVELLO_CHILD body runs there, reads its args, and talks back through stdout,
 * stdin, exit codes and a start file. Failure tests set the store's faultInjection hook, which the
 * store calls with a step name, and compare a snapshot of every touched table before and after.
 */
#include "tests/core/DocumentFixture.h"

#include "engine/Statement.h"
#include "engine/TableStore.h"
#include "platform/XmlRpcClient.h"
#include "tests/platform/TestDataServer.h"
#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>

#include <cmath>
#include <random>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace engine;
using core::DocumentStore;
using docfixture::DocumentFixture;
using docfixture::Workstation;

// A second workstation that creates and saves documents of one type.
// Arguments: data folder, temporary folder, documents, lines per document,
// and a file whose appearance starts the work (so both start together).
TARVELLO_CHILD(saveDocuments)
{
    // The child has its own temporary folder, so its working copy never collides with the
    // parent's.
    Workstation ws(args.at(0), args.at(1));
    // Whenever the store offers to retry a step held up by the other workstation, the scripted
    // user says yes.
    ws.ui.defaultRetry = true; // a patient user waits for the other workstation
    QTextStream out(stdout);
    // The parent waits for "ready" from both children before creating the start file, so the two
    // loops begin together.
    out << "ready" << Qt::endl;
    while (!QFile::exists(args.at(4)))
        QThread::msleep(2);
    for (int i = 0; i < args.at(2).toInt(); ++i) {
        // Exit codes 2 and 3 tell the parent which step failed; each saved document prints its
        // internal number and its document number.
        const qint64 numero = ws.newDocument("FA");
        if (numero < 0)
            return 2;
        for (int l = 0; l < args.at(3).toInt(); ++l)
            ws.addLine("Magazzino", "A1", 1, 10);
        if (!ws.store->SaveDocument())
            return 3;
        out << numero << ' ' << ws.session.NrDoc() << Qt::endl;
    }
    return 0;
}

// A workstation that keeps a document open until told to stop (a line on stdin).
TARVELLO_CHILD(holdDocument)
{
    Workstation ws(args.at(0), args.at(1));
    // -1 means no document is being left. The document stays open, and so locked, while the child
    // blocks on stdin below.
    if (!ws.store->OpenDocument(-1, args.at(2).toLongLong(), "FA", "Fattura", false))
        return 2;
    QTextStream(stdout) << "open" << Qt::endl;
    QTextStream(stdin).readLine();
    return 0;
}

// A workstation that writes to the data folder once, waiting at most a short
// while for another's write to end. Exit code 0: written; 3: the data folder
// stayed busy.
TARVELLO_CHILD(writeOnce)
{
    // A bare database connection without the workstation's modules, enough for one write.
    Database db(schema::catalogue());
    db.openDataFolder(args.at(0), QString());
    // Waits at most 300 ms for a lock held elsewhere.
    db.setBusyTimeout(300);
    try {
        Transaction tx(db);
        db.exec("INSERT INTO CAUSMAG (CODICE, DESCRIZION) VALUES ('ZZ', 'Scritta da un altro')");
        tx.commit();
    } catch (const EngineError &e) {
        // Busy means another connection still held the data folder after the timeout; any other
        // engine error exits with 4.
        return e.kind() == EngineError::Kind::Busy ? 3 : 4;
    }
    return 0;
}

// A workstation that saves one document again and again, changing its lines,
// until it is killed. Arguments: data folder, temporary folder, document.
TARVELLO_CHILD(keepSaving)
{
    Workstation ws(args.at(0), args.at(1));
    ws.ui.defaultRetry = true;
    // Deleting a working line then asks the user nothing.
    ws.tmp->setCheckDelRiga(false);
    const qint64 numero = args.at(2).toLongLong();
    if (!ws.store->OpenDocument(-1, numero, "FA", "Fattura", false))
        return 2;
    QTextStream out(stdout);
    out << "saving" << Qt::endl;
    Table &d = *ws.tmp->Documento;
    // Never ends by itself; the parent kills the process at a random moment.
    for (int round = 0;; ++round) {
        // Alternates A1 and A2 with quantities 1 to 3, so every save changes stock.
        ws.addLine("Magazzino", round % 2 ? "A1" : "A2", 1 + round % 3, 5);
        // Once the document has more than three lines, each round also rewrites the first line's
        // quantity and removes the second-to-last line, so each save mixes inserted, changed and
        // deleted lines.
        if (d.recordCount() > 3) {
            d.first();
            d.edit();
            d.fieldByName("QTA").setValue(double(1 + round % 5));
            d.post();
            d.last();
            d.prior();
            try {
                d.remove();
            } catch (const AbortException &) {
            }
        }
        if (!ws.store->SaveDocument())
            return 3;
    }
}

namespace {

// Records the super-journals that SQLite makes: a file it opens for a commit
// that spans several database files.
struct SuperJournalWatch {
    // Static because SQLite calls open as a plain function with no object; it forwards every open
    // to the VFS that was the default before.
    static inline sqlite3_vfs *original = nullptr;
    static inline QStringList seen;
    sqlite3_vfs vfs{};

    // SQLite passes a null name for some temporary files; it is recorded as an empty string. Every
    // open is forwarded unchanged, so only super-journals are noted.
    static int open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        if (flags & SQLITE_OPEN_SUPER_JOURNAL)
            seen << QString::fromUtf8(name ? name : "");
        return original->xOpen(original, name, file, flags, outFlags);
    }
    // Copies the default VFS, replaces only xOpen, and registers the copy as the new default.
    // Every connection opened afterwards goes through open(), so the watch must exist before the
    // fixture opens its databases.
    SuperJournalWatch()
    {
        original = sqlite3_vfs_find(nullptr);
        seen.clear();
        vfs = *original;
        vfs.zName = "superjournalwatch";
        vfs.pNext = nullptr;
        vfs.xOpen = &SuperJournalWatch::open;
        sqlite3_vfs_register(&vfs, 1);
    }
    // Puts the previous VFS back as the default for the tests that follow.
    ~SuperJournalWatch()
    {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(original, 1);
    }
};

// SQLite names a super-journal after its database file followed by "-mj"; leftovers of a cut-off
// commit stay in the folder.
QStringList superJournalsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*-mj*")}, QDir::Files);
}

// Every row of the tables a save or a delete touches, as text.
QString snapshot(Database &db)
{
    QString out;
    for (const char *table : {"doct00", "docd00", "Listino", "Tarvello", "Num00", "QUIRATMP.dett00"}) {
        Statement st = db.prepare(QString("SELECT * FROM %1 ORDER BY rowid").arg(table));
        out += QString::fromLatin1(table) + ":\n";
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i)
                out += st.value(i).toString() + '|';
            out += '\n';
        }
    }
    return out;
}

QString states(Workstation &ws)
{
    return ws.db.scalar("SELECT GROUP_CONCAT(COALESCE(STATO, '-'), '') FROM (SELECT STATO FROM QUIRATMP.dett00 "
                        "ORDER BY RIGA)")
        .toString();
}

int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Locks are keyed by the header's rowid as text, under the table name "doct00.DBF".
qint64 headerRowid(Database &db, qint64 numero)
{
    return db.scalar("SELECT rowid FROM doct00 WHERE NUMERO = ?1", {numero}).toLongLong();
}

TEST(DocumentStore, NumberSeriesProposeStoreAndTakeTheNextNumber)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    DocumentStore &store = *ws.store;
    QString number;
    bool progressive = false;
    // The first request for a series creates its Num00 row at 0 under the type's CODNUM, and
    // proposes 1.
    store.NextDocNumber("FA", "2024", number, progressive);
    EXPECT_EQ(number, "1");
    EXPECT_TRUE(progressive);
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM Num00 WHERE CODNUM = '202401' AND NUM = 0"), 1);
    ws.db.exec("UPDATE Num00 SET NUM = 41, SUFFISSO = 'B' WHERE CODNUM = '202401'");
    // NUM 41 with suffix B proposes 42 with the suffix after a slash.
    store.NextDocNumber("FA", "2024", number, progressive);
    EXPECT_EQ(number, "42/B");
    // A type missing from DOC00 still gets "1", but is not progressive.
    store.NextDocNumber("XX", "2024", number, progressive);
    EXPECT_EQ(number, "1");
    EXPECT_FALSE(progressive);

    // "43/C" is stored split into NUM 43 and SUFFISSO C.
    store.SetDocNumber("FA", "43/C");
    EXPECT_EQ(ws.db.scalar("SELECT NUM || SUFFISSO FROM Num00 WHERE CODNUM = '202401'").toString(), "43C");
    // A number that does not start with digits leaves the FA series at 43, and the OR call creates
    // no Num00 row (the count stays 1).
    store.SetDocNumber("FA", "abc");
    store.SetDocNumber("OR", "x/1");
    EXPECT_EQ(ws.db.scalar("SELECT NUM FROM Num00 WHERE CODNUM = '202401'").toInt(), 43);
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM Num00"), 1);
    // Stored numbers are upper-cased and right-justified to 15 characters, leading blanks
    // included: " ab1" becomes 11 spaces + " AB1".
    EXPECT_EQ(DocumentStore::StoredNumber(" ab1"), QString(11, ' ') + " AB1");
    EXPECT_TRUE(ws.warnings().isEmpty());
}

TEST(DocumentStore, NewHeadersTakeTheirNumberWhenStored)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    DocumentStore &store = *ws.store;
    Table &h = *ws.dati->DocT00;
    // Each call appends a fresh header row and stores it with the given numbering.
    auto post = [&](const char *year, const char *type, const char *number, DocumentStore::Numbering n) {
        h.append();
        return store.PostNewHeader(year, type, number, n);
    };
    QString proposal;
    bool progressive = false;
    store.NextDocNumber("FA", "2024", proposal, progressive);
    ASSERT_EQ(proposal, "1");
    store.SetDocNumber("FA", "50"); // another workstation stored 50 meanwhile
    // TakeNext ignores the stale proposal "1" and takes NUM + 1 = 51 from the series, writing 51
    // back into it.
    EXPECT_EQ(post("2024", "FA", "1", DocumentStore::Numbering::TakeNext), "51");
    EXPECT_EQ(ws.db.scalar("SELECT NUM FROM Num00 WHERE CODNUM = '202401'").toInt(), 51);
    const qint64 numero = qint64(h.fieldByName("NUMERO").asFloat());
    EXPECT_EQ(ws.db.scalar("SELECT NUMDOC FROM doct00 WHERE NUMERO = ?1", {numero}).toString(),
              QString(13, ' ') + "51");
    // The new header is locked for this workstation at once.
    RecordLocks other(f.dataFolder());
    EXPECT_TRUE(other.isLockedByOther("doct00.DBF", QString::number(headerRowid(ws.db, numero))));

    // A progressive type refuses a number it has; another type accepts it.
    EXPECT_FALSE(post("2024", "FA", "51", DocumentStore::Numbering::AsTyped));
    EXPECT_EQ(ws.warnings().last(), "Documento Fattura già inserito.");
    EXPECT_EQ(h.state(), Dataset::State::Insert);
    h.cancel();
    // PR is not progressive, so the same number "7a" is stored twice, upper-cased both times.
    EXPECT_EQ(post("2024", "PR", "7a", DocumentStore::Numbering::AsTyped), "7A");
    EXPECT_EQ(post("2024", "PR", "7a", DocumentStore::Numbering::AsTyped), "7A");
    // A document of another year moves that year's series only.
    EXPECT_EQ(post("2023", "FA", "9", DocumentStore::Numbering::AsTyped), "9");
    EXPECT_EQ(ws.db.scalar("SELECT NUM FROM Num00 WHERE CODNUM = '202301'").toInt(), 9);
    EXPECT_EQ(ws.db.scalar("SELECT NUM FROM Num00 WHERE CODNUM = '202401'").toInt(), 51);
    // FindDocument looks up year, type and stored number together, so the same number of another
    // year is not found.
    EXPECT_TRUE(store.FindDocument("2023", "FA", DocumentStore::StoredNumber("9")));
    EXPECT_FALSE(store.FindDocument("2024", "FA", DocumentStore::StoredNumber("9")));
}

// While the user reads "Documento … già inserito." another workstation can write.
TEST(DocumentStore, TheDuplicateNumberWarningWaitsForNoTransaction)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ASSERT_GT(ws.newDocument("FA"), 0);
    // The number this workstation's invoice already holds, reused below to force the duplicate
    // warning.
    const QString taken = ws.session.NrDoc();

    struct OtherWorkstationWrites : platform::ScriptedUserInteraction {
        QString dataFolder;
        int childExit = -1;
        // While the warning is on screen, a second process tries one write. Exit 0 means the data
        // folder was free during the warning, not held by the refused insert.
        void showWarning(const QString &text) override
        {
            ScriptedUserInteraction::showWarning(text);
            QProcess child;
            child.start(testsupport::selfPath(), {"--child", "writeOnce", dataFolder});
            if (child.waitForFinished(30000))
                childExit = child.exitCode();
        }
    } ui;
    ui.dataFolder = f.dataFolder();
    // A second store on the same modules, so only its warnings reach this scripted interaction.
    DocumentStore store(*ws.dati, *ws.tmp, *ws.locks, ws.session, &ui);
    ws.dati->DocT00->append();
    EXPECT_FALSE(store.PostNewHeader("2024", "FA", taken, DocumentStore::Numbering::AsTyped));
    EXPECT_EQ(ui.texts(), QStringList{"Documento Fattura già inserito."});
    EXPECT_EQ(ui.childExit, 0);
    // The other process's row really committed.
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM CAUSMAG WHERE CODICE = 'ZZ'"), 1);
    ws.dati->DocT00->cancel();
}

TEST(DocumentStore, AFailureWhileStoringANewHeaderLeavesNoHeaderNumberOrLock)
{
    // Each step gets a fresh fixture, so one failure cannot leak into the next.
    for (const char *failAt : {"header", "series", "commit"}) {
        DocumentFixture f;
        Workstation &ws = *f.ws;
        Table &h = *ws.dati->DocT00;
        h.append();
        // Taken after append(): the appended row is not stored yet, so the snapshot holds no
        // header.
        const QString before = snapshot(ws.db);
        // The rowid the new header would have taken: the highest plus one, or 1 when doct00 is
        // empty.
        const double rowid = ws.db.scalar("SELECT COALESCE(MAX(rowid), 0) + 1 FROM doct00").toDouble();
        ws.store->faultInjection = [&](const QString &step) {
            if (step == QLatin1String(failAt))
                throw EngineError("Disco pieno.");
        };
        EXPECT_FALSE(ws.store->PostNewHeader("2024", "FA", "5", DocumentStore::Numbering::AsTyped)) << failAt;
        EXPECT_EQ(snapshot(ws.db), before) << failAt;
        EXPECT_TRUE(ws.warnings().last().startsWith("Impossibile registrare la testata del documento."));
        RecordLocks other(f.dataFolder());
        // No lock is left on that rowid, and the dataset has dropped the appended row (count 0).
        EXPECT_FALSE(other.isLockedByOther("doct00.DBF", QString::number(qint64(rowid)))) << failAt;
        EXPECT_EQ(h.recordCount(), 0) << failAt;
    }
}

TEST(DocumentStore, ADocumentsWholeLifeMovesStockAndCountersAndEndsWhereItStarted)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    DocumentStore &store = *ws.store;
    core::TDatiTmp &tmp = *ws.tmp;
    // Stock and sold quantity of every article, compared again after the invoice is deleted.
    QString before = ws.db.scalar("SELECT GROUP_CONCAT(CODICE || '=' || QUANT || '/' || COALESCE(SVENDITA, 0)) "
                                        "FROM Listino").toString();

    // A new invoice with a warehouse line, a supplier line, a free line and a comment.
    const qint64 numero = ws.newDocument("FA");
    ASSERT_GT(numero, 0);
    EXPECT_EQ(ws.session.NrInt(), numero);
    EXPECT_EQ(ws.session.NrDoc(), "1");
    EXPECT_EQ(ws.caption, "Tarvello [Fattura 1]");
    EXPECT_EQ(ws.session.ControPartita(), "40-1");
    EXPECT_EQ(tmp.Documento->recordCount(), 0);
    // A1 3 for 15, X100 2 for 24, a free line for 50 at 20% VAT, and a comment with no amount: the
    // total before VAT is 15 + 24 + 50 = 89.
    ws.addLine("Magazzino", "A1", 3, 15);
    ws.addLine("F1", "X100", 2, 24);
    ws.addLine("Fuori listino", "", 1, 50, "Manodopera", false, "20");
    ws.addLine("Commento", "", 0, 0, "Consegna al piano");
    EXPECT_EQ(states(ws), "IIII");
    EXPECT_DOUBLE_EQ(ws.session.TotIpo(), 89);

    // The recalculation: lines repriced, two VAT slots, bank charges, withholding, two instalments.
    ws.db.exec("UPDATE doct00 SET CODPAG = 'R2', SPESEBANCA = 2, IVASPBANCA = '22', AL_RIT = 20 WHERE NUMERO = ?1",
               {numero});
    ws.dati->DocT00->refresh();
    core::RecalcOptions all;
    all.precisione = true;
    // Covers every line: RIGA values here run from 100 to 400.
    all.toRiga = 999999;
    ASSERT_TRUE(ws.recalc->RecalcDocument(all, *tmp.Documento));
    EXPECT_TRUE(ws.session.Calcolato());
    EXPECT_EQ(states(ws), "IIII"); // repriced lines are still new lines
    auto sum = [&](const char *where) {
        return ws.db.scalar(QString("SELECT COALESCE(SUM(PREZZO2), 0) FROM QUIRATMP.dett00 WHERE %1").arg(where))
            .toDouble();
    };
    // The free line keeps its 50 at 20%; the lines repriced at 22% make up the rest of the total.
    const double s22 = sum("IVA = '22'"), s20 = sum("IVA = '20'");
    EXPECT_DOUBLE_EQ(s20, 50);
    EXPECT_GT(s22, 0);
    auto header = [&](const char *field) {
        return ws.db.scalar(QString("SELECT %1 FROM doct00 WHERE NUMERO = ?1").arg(field), {numero});
    };
    // The header's new values wait for the save; the stored header keeps what goes with the stored lines.
    EXPECT_TRUE(header("TOTALE").isNull());
    EXPECT_TRUE(header("IMP1").isNull());
    // The recalculated header values held per document until the save, not yet in doct00.
    auto working = [&](const char *field) { return ws.dati->workingTotals().Value(*ws.dati->DocT00, field); };
    // Rounds to cents: 12.3456 gives 12.35.
    auto cents = [](double v) { return std::round(v * 100) / 100; };
    EXPECT_EQ(working("ALIVA1").toString(), "22%");
    EXPECT_EQ(working("ALIVA2").toString(), "20%");
    // The 2 of bank charges carry code 22, so they join the 22% taxable amount.
    EXPECT_NEAR(working("IMPONIB1").toDouble(), cents(s22 + 2), 1e-9); // with the bank charges
    EXPECT_NEAR(working("IVA1").toDouble(), cents(0.22 * (s22 + 2)), 1e-9);
    EXPECT_NEAR(working("IMPONIB2").toDouble(), 50, 1e-9);
    EXPECT_NEAR(working("IVA2").toDouble(), 10, 1e-9);
    const double taxable = working("IMPONIBILE").toDouble(), vat = working("IVA").toDouble();
    EXPECT_NEAR(taxable, working("IMPONIB1").toDouble() + 50, 1e-9);
    EXPECT_NEAR(vat, working("IVA1").toDouble() + 10, 1e-9);
    // AL_RIT 20 withholds 20% of the whole taxable amount, and that withholding is taken off the
    // total.
    EXPECT_NEAR(working("IMP_RIT").toDouble(), cents(0.2 * taxable), 1e-9);
    const double total = working("TOTALE").toDouble();
    EXPECT_NEAR(total, taxable + vat - working("IMP_RIT").toDouble(), 1e-9);
    // The two instalments of R2 split the total between them; there is no third.
    EXPECT_NEAR(working("IMP1").toDouble() + working("IMP2").toDouble(), total, 1e-9);
    EXPECT_EQ(working("SCAD1").toDate(), QDate(2024, 4, 30));
    EXPECT_EQ(working("SCAD2").toDate(), QDate(2024, 5, 31));
    EXPECT_EQ(working("IMP3").toDouble(), 0);
    EXPECT_NEAR(working("TOTIPO").toDouble(), s22 + s20, 1e-9);
    EXPECT_NEAR(ws.session.TotIpo(), s22 + s20, 1e-9);
    const double soldA1 = sum("CODART = 'A1'");

    ASSERT_TRUE(store.SaveDocument());
    EXPECT_FALSE(ws.session.Modificato());
    EXPECT_EQ(states(ws), "----");
    // The stored lines take AUTOINC 1 to 4 from the counter, and the working copy takes the same
    // values back.
    EXPECT_EQ(ws.db.scalar("SELECT GROUP_CONCAT(AUTOINC) FROM (SELECT AUTOINC FROM docd00 WHERE NUMERO = ?1 "
                           "ORDER BY RIGA)", {numero}).toString(),
              "1,2,3,4");
    EXPECT_EQ(ws.db.scalar("SELECT GROUP_CONCAT(AUTOINC) FROM (SELECT AUTOINC FROM QUIRATMP.dett00 ORDER BY RIGA)")
                  .toString(),
              "1.0,2.0,3.0,4.0");
    // The counters hold the next values: 5 for line AUTOINC, and the invoice's NUMERO + 1 for
    // headers.
    EXPECT_EQ(count(ws.db, "SELECT NUM FROM Tarvello WHERE \"TABLE\" = 'docd00.DBF' AND FIELD = 'AUTOINC'"), 5);
    EXPECT_EQ(count(ws.db, "SELECT NUM FROM Tarvello WHERE \"TABLE\" = 'doct00.DBF' AND FIELD = 'NUMERO'"),
              numero + 1);
    EXPECT_EQ(count(ws.db, "SELECT CALCOLATO FROM doct00 WHERE NUMERO = ?1", {numero}), 1);
    // The save stores the header's values with the lines.
    EXPECT_EQ(header("TOTALE").toDouble(), total);
    EXPECT_EQ(header("SCAD2").toString(), "2024-05-31");
    EXPECT_NEAR(header("TOTIPO").toDouble(), s22 + s20, 1e-9);
    // The working totals for the invoice are dropped once they are stored.
    EXPECT_TRUE(ws.dati->workingTotals().For(numero).isEmpty());
    // A1 leaves stock: 10 - 3 = 7 on hand and 3 sold, with the sold amount and the clock's day as
    // the last sale. A2 is untouched.
    EXPECT_DOUBLE_EQ(ws.stock("A1"), 7);
    EXPECT_DOUBLE_EQ(ws.stock("A1", "SVENDITA"), 3);
    EXPECT_DOUBLE_EQ(ws.stock("A1", "SCARICO_VA"), soldA1);
    EXPECT_DOUBLE_EQ(ws.stock("A2"), 5);
    EXPECT_EQ(ws.db.scalar("SELECT DUSCARICO FROM Listino WHERE CODICE = 'A1'").toString(), "2024-03-15");
    EXPECT_TRUE(ws.warnings().isEmpty()) << ws.warnings().join("|").toStdString();

    // Another document, then the invoice again.
    const qint64 quote = ws.newDocument("PR");
    ASSERT_GT(quote, 0);
    // The new quote has not been recalculated, so the flag is off again.
    EXPECT_FALSE(ws.session.Calcolato());
    // Leaves the quote and reopens the invoice: the quote's lock is released and the invoice's
    // taken.
    ASSERT_TRUE(store.OpenDocument(quote, numero, "FA", "Fattura", false));
    EXPECT_TRUE(ws.session.Calcolato()); // as it was saved
    RecordLocks other(f.dataFolder());
    EXPECT_FALSE(other.isLockedByOther("doct00.DBF", QString::number(headerRowid(ws.db, quote))));
    EXPECT_TRUE(other.isLockedByOther("doct00.DBF", QString::number(headerRowid(ws.db, numero))));
    Table &d = *tmp.Documento;
    EXPECT_EQ(d.recordCount(), 4);
    EXPECT_EQ(states(ws), "----");
    EXPECT_FALSE(ws.session.Modificato());

    // Change the warehouse line, delete the free line, add another article.
    ASSERT_TRUE(d.locate("CODART", {"A1"}));
    d.edit();
    d.fieldByName("QTA").setValue(5);
    d.fieldByName("PREZZO2").setValue(25);
    d.post();
    ASSERT_TRUE(d.locate("LISTINO", {"Fuori listino"}));
    // The single yes answers the question asked before a working line is deleted.
    ws.ui.yesNoAnswers = {true};
    EXPECT_THROW(d.remove(), AbortException);
    ws.addLine("Magazzino", "A2", 2, 8);
    EXPECT_EQ(states(ws), "M-C-I");
    ASSERT_TRUE(store.SaveDocument());
    // One line appended, one rewritten, one deleted, one untouched.
    EXPECT_EQ(states(ws), "----");
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM QUIRATMP.dett00 WHERE AUTOINC < 0"), 0);
    // The kept lines keep their AUTOINC (1, 2, 4), the deleted line's 3 is gone, and the new A2
    // line takes 5.
    EXPECT_EQ(ws.db.scalar("SELECT GROUP_CONCAT(AUTOINC || ':' || QTA) FROM (SELECT AUTOINC, QTA FROM docd00 "
                           "WHERE NUMERO = ?1 ORDER BY RIGA)", {numero}).toString(),
              "1:5.0,2:2.0,4:0.0,5:2.0");
    // The save applies the change, not the new lines again: A1 goes from 7 to 10 - 5 = 5, and A2
    // from 5 to 3.
    EXPECT_DOUBLE_EQ(ws.stock("A1"), 5);
    EXPECT_DOUBLE_EQ(ws.stock("A1", "SVENDITA"), 5);
    EXPECT_DOUBLE_EQ(ws.stock("A2"), 3);

    // Deleting the invoice from the other document takes its stock back.
    ASSERT_TRUE(store.OpenDocument(numero, quote, "PR", "Preventivo", false));
    EXPECT_FALSE(ws.session.Calcolato()); // never calculated
    ASSERT_TRUE(store.DeleteDocument(numero));
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1", {numero}), 0);
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM doct00 WHERE NUMERO = ?1", {numero}), 0);
    // SVENDITA of A1 and A2 was NULL at the start and is a stored 0.0 after the round trip. The
    // expected text is adjusted for those two only.
    EXPECT_EQ(ws.db.scalar("SELECT GROUP_CONCAT(CODICE || '=' || QUANT || '/' || COALESCE(SVENDITA, 0)) "
                           "FROM Listino").toString(),
              before.replace("=10.0/0", "=10.0/0.0").replace("=5.0/0", "=5.0/0.0"));
    EXPECT_TRUE(ws.warnings().isEmpty());
}

TEST(DocumentStore, AFailureAnywhereInASaveChangesNothingStored)
{
    // The five steps of a save; each run starts a fresh fixture.
    for (const char *failAt : {"header", "counters", "line", "stock", "commit"}) {
        DocumentFixture f;
        Workstation &ws = *f.ws;
        DocumentStore &store = *ws.store;
        ws.newDocument("FA");
        ws.addLine("Magazzino", "A1", 3, 15);
        ws.addLine("Fuori listino", "", 1, 50);
        ASSERT_TRUE(store.SaveDocument());
        Table &d = *ws.tmp->Documento;
        ASSERT_TRUE(d.locate("CODART", {"A1"}));
        d.edit();
        d.fieldByName("QTA").setValue(4);
        d.post();
        // Deleting the free line then asks no question.
        ws.tmp->setCheckDelRiga(false);
        ASSERT_TRUE(d.locate("LISTINO", {"Fuori listino"}));
        EXPECT_THROW(d.remove(), AbortException);
        ws.addLine("Magazzino", "A2", 2, 8);
        // A recalculation's header values go with the lines, in the same transaction.
        core::RecalcOptions all;
        all.precisione = true;
        all.toRiga = 999999;
        ASSERT_TRUE(ws.recalc->RecalcDocument(all, d));
        const double total = ws.dati->workingTotals().Value(*ws.dati->DocT00, "TOTALE").toDouble();
        ASSERT_GT(total, 0);
        // The stored state with the first save's lines, before the failing save.
        const QString before = snapshot(ws.db);

        store.faultInjection = [&](const QString &step) {
            if (step == QLatin1String(failAt))
                throw EngineError("Disco pieno.");
        };
        EXPECT_FALSE(store.SaveDocument()) << failAt;
        EXPECT_EQ(snapshot(ws.db), before) << failAt;
        ASSERT_FALSE(ws.warnings().isEmpty());
        EXPECT_TRUE(ws.warnings().last().startsWith("Errore durante il salvataggio del documento:\rDisco pieno."));
        // The document stays modified and the working lines keep their states. The deleted line is
        // still there (state C) though recordCount shows only the two visible ones.
        EXPECT_TRUE(ws.session.Modificato());
        EXPECT_EQ(d.recordCount(), 2);
        EXPECT_EQ(states(ws), "MCI");

        store.faultInjection = nullptr;
        // The retry stores everything the failed save had: the recalculated total, A1 at 10 - 4 =
        // 6 and A2 at 5 - 2 = 3.
        ASSERT_TRUE(store.SaveDocument()) << failAt;
        EXPECT_EQ(states(ws), "--");
        EXPECT_DOUBLE_EQ(ws.db.scalar("SELECT TOTALE FROM doct00").toDouble(), total);
        EXPECT_DOUBLE_EQ(ws.stock("A1"), 6);
        EXPECT_DOUBLE_EQ(ws.stock("A2"), 3);
    }
}

// The working copy takes the stored states after the data folder committed;
// when that fails the working copy is read again from the stored document.
TEST(DocumentStore, AWorkingCopyThatCannotTakeTheNewStatesIsReadAgain)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    const qint64 numero = ws.newDocument("FA");
    ws.addLine("Magazzino", "A1", 3, 15);
    ws.addLine("Fuori listino", "", 1, 50);
    // Fails only after the data folder has committed, at the step that hands the new states to the
    // working copy.
    ws.store->faultInjection = [](const QString &step) {
        if (step == QLatin1String("working copy"))
            throw EngineError("Disco pieno.");
    };
    // The save still succeeds; the working copy is read again from the stored lines, so it shows
    // no pending state and the stored AUTOINC values.
    EXPECT_TRUE(ws.store->SaveDocument());
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1", {numero}), 2);
    EXPECT_EQ(states(ws), "--");
    EXPECT_EQ(ws.db.scalar("SELECT GROUP_CONCAT(A) FROM (SELECT CAST(AUTOINC AS INTEGER) AS A FROM QUIRATMP.dett00 "
                           "ORDER BY RIGA)")
                  .toString(),
              ws.db.scalar("SELECT GROUP_CONCAT(AUTOINC) FROM (SELECT AUTOINC FROM docd00 WHERE NUMERO = ?1 "
                           "ORDER BY RIGA)", {numero})
                  .toString());
    EXPECT_EQ(ws.tmp->Documento->recordCount(), 2);
    EXPECT_DOUBLE_EQ(ws.stock("A1"), 7);
    EXPECT_TRUE(ws.warnings().isEmpty());
}

TEST(DocumentStore, AFailureAnywhereInADeleteChangesNothingStored)
{
    // Each step of a delete; the quote opened below keeps the invoice from being open here.
    for (const char *failAt : {"stock", "line", "header", "commit"}) {
        DocumentFixture f;
        Workstation &ws = *f.ws;
        DocumentStore &store = *ws.store;
        const qint64 invoice = ws.newDocument("FA");
        ws.addLine("Magazzino", "A1", 3, 15);
        ws.addLine("Magazzino", "A2", 1, 5);
        ASSERT_TRUE(store.SaveDocument());
        ASSERT_GT(ws.newDocument("PR"), 0);
        const QString before = snapshot(ws.db);
        store.faultInjection = [&](const QString &step) {
            if (step == QLatin1String(failAt))
                throw EngineError("Disco pieno.");
        };
        EXPECT_FALSE(store.DeleteDocument(invoice)) << failAt;
        EXPECT_EQ(snapshot(ws.db), before) << failAt;
        EXPECT_TRUE(ws.warnings().last().startsWith("Errore durante la cancellazione del documento:"));
        // The lock taken for the delete is released again.
        RecordLocks other(f.dataFolder());
        EXPECT_FALSE(other.isLockedByOther("doct00.DBF", QString::number(headerRowid(ws.db, invoice))));
        store.faultInjection = nullptr;
        // The retried delete returns both lines' stock: A1 back to 10, A2 back to 5.
        ASSERT_TRUE(store.DeleteDocument(invoice));
        EXPECT_DOUBLE_EQ(ws.stock("A1"), 10);
        EXPECT_DOUBLE_EQ(ws.stock("A2"), 5);
    }
}

TEST(DocumentStore, TheSaveKeepsTheHeaderLockedAndWarnsOnlyAfterItsTransaction)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    const qint64 numero = ws.newDocument("FA");
    // ZZ is no article in Listino, so the stock update for those lines cannot be made.
    ws.addLine("Magazzino", "ZZ", 1, 5);
    ws.addLine("Magazzino", "ZZ", 2, 10);
    ws.addLine("Magazzino", "A1", 9, 45); // 1 left, under the minimum 2
    RecordLocks other(f.dataFolder());
    const QString key = QString::number(headerRowid(ws.db, numero));
    QStringList lockedAt;
    qsizetype warningsDuring = -1;
    // Notes each step at which the header is locked, and how many messages had been shown when the
    // commit came.
    ws.store->faultInjection = [&](const QString &step) {
        if (other.isLockedByOther("doct00.DBF", key))
            lockedAt << step;
        if (step == QLatin1String("commit"))
            warningsDuring = ws.ui.shown.size();
    };
    ASSERT_TRUE(ws.store->SaveDocument());
    EXPECT_TRUE(lockedAt.contains("header"));
    EXPECT_TRUE(lockedAt.contains("commit"));
    EXPECT_EQ(warningsDuring, 0);
    // Both warnings appear only after the transaction: one for the unknown article, and one
    // because A1 is now under its minimum.
    EXPECT_EQ(ws.warnings(), (QStringList{"Impossibile aggiornare il magazzino.\rListino:Magazzino CodArt:ZZ",
                                          "Alcuni articoli sono sotto scorta. Verificare..."}));
    EXPECT_TRUE(other.isLockedByOther("doct00.DBF", key)); // still held after the save
}

TEST(DocumentStore, DocumentsWithoutACausalMoveNoStock)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    // A causal code that CAUSMAG does not have moves no stock, like a type with no causal at all.
    ws.db.exec("UPDATE DOC00 SET CAUSALE = 'ZZ' WHERE DOC = 'OR'"); // a causal that does not exist
    for (const char *type : {"PR", "OR"}) {
        const qint64 numero = ws.newDocument(type);
        ws.addLine("Magazzino", "A1", 3, 15);
        ASSERT_TRUE(ws.store->SaveDocument());
        // Opening another document releases the one just saved, so it can be deleted.
        ASSERT_GT(ws.newDocument("PR"), 0);
        ASSERT_TRUE(ws.store->DeleteDocument(numero));
    }
    EXPECT_DOUBLE_EQ(ws.stock("A1"), 10);
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00"), 0);
}

TEST(DocumentStore, OpeningAMissingDocumentLeavesNoneOpen)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    const qint64 numero = ws.newDocument("FA");
    ws.addLine("Magazzino", "A1", 1, 5);
    ASSERT_TRUE(ws.store->SaveDocument());
    bool transformEnabled = false;
    // Records whether the window's transform command is enabled once no document is open.
    ws.session.window.setTransformEnabled = [&](bool on) { transformEnabled = on; };
    // 9999 is no stored document. The invoice being left is closed anyway and the session is reset
    // to no document.
    EXPECT_FALSE(ws.store->OpenDocument(numero, 9999, "FA", "Fattura", false));
    EXPECT_EQ(ws.session.NrInt(), -1);
    EXPECT_EQ(ws.session.TipoDoc(), "");
    EXPECT_EQ(ws.caption, "Tarvello");
    EXPECT_EQ(ws.session.TotIpo(), 0);
    EXPECT_TRUE(transformEnabled);
    EXPECT_FALSE(ws.store->SaveDocument()); // nothing is open
    // The previous document is not kept locked by a workstation that no longer has it open.
    RecordLocks other(f.dataFolder());
    EXPECT_FALSE(other.isLockedByOther("doct00.DBF", QString::number(headerRowid(ws.db, numero))));
}

TEST(DocumentStore, ADocumentOpenElsewhereCannotBeOpenedNorDeleted)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    const qint64 invoice = ws.newDocument("FA");
    ws.addLine("Magazzino", "A1", 1, 5);
    ASSERT_TRUE(ws.store->SaveDocument());
    const qint64 quote = ws.newDocument("PR");

    QProcess child;
    // The child workstation opens the invoice in its own temporary folder and holds it.
    child.start(testsupport::selfPath(),
                {"--child", "holdDocument", f.dataFolder(), f.dir.file("Tmp2"), QString::number(invoice)});
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.readLine().trimmed(), "open");

    // Every path that needs the document gives way while the child holds it: lock, delete with a
    // warning, and open.
    EXPECT_TRUE(ws.store->IsDocumentLockedByOther(invoice));
    EXPECT_FALSE(ws.store->LockDocument(invoice));
    EXPECT_FALSE(ws.store->DeleteDocument(invoice));
    EXPECT_EQ(ws.warnings().last(), "Non posso cancellare il documento perchè usato da un altro utente.");
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = ?1", {invoice}), 1);
    EXPECT_FALSE(ws.store->OpenDocument(quote, invoice, "FA", "Fattura", false));
    // The failed open has already left the quote, so no document is open.
    EXPECT_EQ(ws.session.NrInt(), -1);

    // Any line on stdin ends the child, which releases its lock on exit.
    child.write("stop\n");
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(ws.store->OpenDocument(-1, invoice, "FA", "Fattura", false));
    EXPECT_EQ(ws.tmp->Documento->recordCount(), 1);
}

TEST(DocumentStore, TwoWorkstationsSavingTogetherGetDifferentNumbersAndWholeDocuments)
{
    DocumentFixture f;
    const int documents = 4, lines = 20;
    const QString go = f.dir.file("go");
    QProcess a, b;
    for (auto [p, tmp] : {std::pair{&a, "TmpA"}, {&b, "TmpB"}})
        p->start(testsupport::selfPath(), {"--child", "saveDocuments", f.dataFolder(), f.dir.file(tmp),
                                           QString::number(documents), QString::number(lines), go});
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForReadyRead(30000)) << p->readAllStandardError().toStdString();
        ASSERT_EQ(p->readLine().trimmed(), "ready");
    }
    // Creating the file is the signal both children are polling for.
    QFile(go).open(QIODevice::WriteOnly);
    for (QProcess *p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    Database &db = f.ws->db;
    // 8 invoices with 8 distinct numbers, the highest being 8. The series ends at 8 too, so no
    // number was skipped or taken twice.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM doct00 WHERE TIPODOC = 'FA'"), 2 * documents);
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NUMDOC) FROM doct00 WHERE TIPODOC = 'FA'"), 2 * documents);
    EXPECT_EQ(count(db, "SELECT MAX(CAST(TRIM(NUMDOC) AS INTEGER)) FROM doct00 WHERE TIPODOC = 'FA'"), 2 * documents);
    EXPECT_EQ(count(db, "SELECT NUM FROM Num00 WHERE CODNUM = '202401'"), 2 * documents);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM (SELECT NUMERO FROM docd00 GROUP BY NUMERO HAVING COUNT(*) = ?1)",
                    {lines}),
              2 * documents);
    // 160 distinct line AUTOINC values, one per line.
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT AUTOINC) FROM docd00"), 2 * documents * lines);
    // Each line sells one A1, so stock falls 160 below its starting 10 and ends negative.
    EXPECT_DOUBLE_EQ(f.ws->stock("A1"), 10 - 2 * documents * lines);
}

TEST(DocumentStore, ImportedLinesAreConvertedNumberedAndMarkTheirSource)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    // A delivery note in lire with VAT-inclusive amounts and a job code.
    ws.db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, VALUTA, CCOMMESSA) VALUES "
               "(900, '2024', 'BO', '              7', '2024-02-20', 'LIT', 'S1')");
    ws.db.exec("INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO, PREZZO1, PREZZO2, IVA, CSP) "
               "VALUES (901, 900, 100, 'Magazzino', 'A1', 2, 11811.247, 11811.247, 23622.494, '22', '40-1'), "
               "(902, 900, 200, 'Fuori listino', NULL, 1, 0, 0, 0, '22', '70-9'), "
               "(903, 900, 300, 'Commento', NULL, 0, 0, 0, 0, NULL, NULL)");
    const qint64 target = ws.newDocument("FA");
    int counter = 500;
    // The counter starts at 500, and each line added takes the next hundred: 600 to 1000.
    ws.store->ImportDocLines(900, target, counter, true, false, true, true, *ws.tmp->Documento, "40-1", "EUR",
                             "Bolla");
    EXPECT_EQ(counter, 1000);
    EXPECT_TRUE(ws.session.Modificato());
    EXPECT_FALSE(ws.session.Calcolato());
    Statement st = ws.db.prepare("SELECT CAST(RIGA AS INTEGER), LISTINO, DESCRIZION, printf('%.4f', PREZZO1), "
                                 "printf('%.4f', PREZZO2), CCOMMESSA, CSP, IMP, STATO FROM QUIRATMP.dett00 ORDER BY RIGA");
    QStringList rows;
    while (st.next()) {
        QStringList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.value(i).toString();
        rows << row.join('|');
    }
    // Two comments come first: an empty one and one naming the source note. Then come the source's
    // three lines, with the job code S1 copied from the source header. The comments take the CSP
    // passed in, the imported lines keep their own, and the imported price has VAT removed (6.10 /
    // 1.22 = 5.00, 2 units = 10.00).
    EXPECT_EQ(rows, (QStringList{
                        "600|Commento||0.0000|0.0000||40-1||I",
                        QString::fromUtf8("700|Commento|RIF. BOLLA N° 7 DEL 20/02/2024|0.0000|0.0000||40-1||I"),
                        "800|Magazzino||5.0000|10.0000|S1|40-1|0|I", // 6.10 each and 12.20 with VAT
                        "900|Fuori listino||0.0000|0.0000|S1|70-9|0|I",
                        "1000|Commento||0.0000|0.0000|S1||0|I",
                    }));
    // The source is marked by the save of the document that took its lines.
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = 900 AND IMP = 1"), 0);
    // Until the save, the source is only noted as pending; docd00 is untouched.
    EXPECT_TRUE(ws.store->IsSourcePending(900));
    ASSERT_TRUE(ws.store->SaveDocument());
    EXPECT_FALSE(ws.store->IsSourcePending(900));
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = 900 AND IMP = 1"), 3);
    // The whole source was taken, so its header is marked as both imported and invoiced.
    EXPECT_EQ(ws.db.scalar("SELECT IMPORTATO || FATTURATO || COALESCE(BOLLATO, '-') FROM doct00 WHERE NUMERO = 900")
                  .toString(),
              "11-");

    // A selective import that leaves a line out marks the source as not wholly imported.
    ws.db.exec("UPDATE docd00 SET IMP = 0 WHERE NUMERO = 900");
    ws.db.exec("UPDATE doct00 SET IMPORTATO = NULL, FATTURATO = NULL WHERE NUMERO = 900");
    DocumentStore::SelectiveImport shown;
    ws.store->selectiveImport = [&](const DocumentStore::SelectiveImport &s) {
        shown = s;
        ws.store->TakeSourceLine(900, 100);
        ws.store->TakeSourceLine(900, 200);
    };
    counter = 0;
    ws.store->ImportDocLines(900, target, counter, true, true, true, false, *ws.tmp->Documento, "40-1", "EUR",
                             "Bolla");
    EXPECT_EQ(shown.source, 900);
    EXPECT_EQ(shown.targetCurrency, "EUR");
    EXPECT_TRUE(shown.markImported);
    // Only taken lines are pending.
    EXPECT_TRUE(ws.store->IsSourceLinePending(900, 200));
    EXPECT_FALSE(ws.store->IsSourceLinePending(900, 300));
    ASSERT_TRUE(ws.store->SaveDocument());
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = 900 AND IMP = 1"), 2);
    EXPECT_EQ(ws.db.scalar("SELECT IMPORTATO || COALESCE(FATTURATO, '-') FROM doct00 WHERE NUMERO = 900").toString(),
              "0-");

    // 12345 is no stored document, so the import warns and adds nothing.
    ws.store->ImportDocLines(12345, target, counter, false, false, false, false, *ws.tmp->Documento, "", "EUR", "");
    EXPECT_EQ(ws.warnings().last(), "Documento non trovato.");
}

// In server mode the source's lines are read on the data server, so they are
// marked there too; the workstation's own tables are not touched.
TEST(DocumentStore, ImportedLinesAreMarkedWhereTheyWereRead)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    const QString serverFolder = f.dir.file("Server");
    Database::createDataFolder(schema::catalogue(), serverFolder);
    const QString serverDb = QDir(serverFolder).filePath(Database::DataFileName);
    QString error;
    // The server's copy of the source has two lines; the local copy has only one, so the count
    // shows where they were read.
    ASSERT_TRUE(testsupport::TestDataServer::execSql(
        serverDb,
        "INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO, PREZZO1, PREZZO2, IVA) VALUES "
        "(901, 900, 100, 'Magazzino', 'A1', 2, 5, 5, 10, '22'), (902, 900, 200, 'Magazzino', 'A2', 1, 3, 3, 3, '22')",
        &error))
        << error.toStdString();
    const char *header = "INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, VALUTA) VALUES "
                         "(900, '2024', 'BO', '              7', '2024-02-20', 'EUR')";
    ASSERT_TRUE(testsupport::TestDataServer::execSql(serverDb, header, &error));
    ws.db.exec(header);
    ws.db.exec("INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA) VALUES (901, 900, 100, 'Magazzino', 'A1', 2)");
    const qint64 target = ws.newDocument("FA");

    testsupport::TestDataServer server(serverDb);
    ws.dati->ConfigureServer(true, "127.0.0.1", QString::number(server.port()), false);
    ws.dati->Client().setTimeout(5000);
    int counter = 0;
    ws.store->ImportDocLines(900, target, counter, false, false, true, false, *ws.tmp->Documento, "", "EUR", "Bolla");
    ASSERT_TRUE(ws.store->SaveDocument());
    // Server mode is switched off before the server's file is opened directly below.
    ws.dati->ConfigureServer(false, QString(), QString(), false);
    EXPECT_TRUE(ws.warnings().isEmpty()) << ws.warnings().join("|").toStdString();
    EXPECT_EQ(counter, 200); // the server's two lines came in
    Database onServer(schema::catalogue());
    onServer.openDataFolder(serverFolder, QString());
    EXPECT_EQ(count(onServer, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = 900 AND IMP = 1"), 2);
    // The lines are marked on the server and not locally, while the local header of the source
    // does get IMPORTATO 1.
    EXPECT_EQ(count(ws.db, "SELECT COUNT(*) FROM docd00 WHERE NUMERO = 900 AND IMP = 1"), 0);
    EXPECT_EQ(ws.db.scalar("SELECT IMPORTATO FROM doct00 WHERE NUMERO = 900").toInt(), 1);
}

// A source is marked only by the save of the document that took its lines:
// a save that fails, or a document left unsaved, leaves it as it was.
TEST(DocumentStore, ASourceIsMarkedOnlyWhenTheDocumentThatTookItIsSaved)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ws.db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, VALUTA) VALUES "
               "(900, '2024', 'BO', '              7', '2024-02-20', 'EUR')");
    ws.db.exec("INSERT INTO docd00 (AUTOINC, NUMERO, RIGA, LISTINO, CODART, QTA, PREZZO, PREZZO1, PREZZO2, IVA) "
               "VALUES (901, 900, 100, 'Fuori listino', NULL, 2, 5, 5, 10, '22')");
    // IMPORTATO, FATTURATO (or '-') and the number of source lines marked imported, as one string.
    const auto marks = [&] {
        return ws.db
            .scalar("SELECT COALESCE(IMPORTATO, '-') || COALESCE(FATTURATO, '-') || "
                    "(SELECT COUNT(*) FROM docd00 WHERE NUMERO = 900 AND IMP = 1) FROM doct00 WHERE NUMERO = 900")
            .toString();
    };
    const qint64 first = ws.newDocument("FA");
    int counter = 0;
    ws.store->ImportDocLines(900, first, counter, false, false, true, false, *ws.tmp->Documento, "", "EUR", "Bolla");
    // Abandoned: another document is made without saving this one.
    const qint64 second = ws.newDocument("FA");
    EXPECT_EQ(marks(), "--0");
    EXPECT_FALSE(ws.store->IsSourcePending(900));

    counter = 0;
    ws.store->ImportDocLines(900, second, counter, false, false, true, false, *ws.tmp->Documento, "", "EUR", "Bolla");
    // A plain std::runtime_error, not an EngineError, also fails the save and leaves the source as
    // it was.
    ws.store->faultInjection = [](const QString &step) {
        if (step == "commit")
            throw std::runtime_error("disco pieno");
    };
    EXPECT_FALSE(ws.store->SaveDocument());
    EXPECT_EQ(marks(), "--0");
    ws.store->faultInjection = nullptr;
    ASSERT_TRUE(ws.store->SaveDocument()); // the retry still marks it
    EXPECT_EQ(marks(), "111");
}

// After a recalculation the running total is counted from the lines at the
// next idle moment, also when no line's values changed.
TEST(DocumentStore, TheTotalAfterARecalculationFollowsTheLinesChangedOrNot)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    ws.newDocument("FA");
    ws.addLine("Fuori listino", "", 1, 50, "Manodopera", false, "22");
    ws.addLine("Fuori listino", "", 2, 30, "Materiale", false, "22");
    core::RecalcOptions all;
    all.precisione = true;
    all.toRiga = 999999;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round); // the second time no line changes
        // Makes the running total current, as the idle handler would.
        ws.tmp->RecomputeRunningTotal(); // idle
        ASSERT_TRUE(ws.recalc->RecalcDocument(all, *ws.tmp->Documento));
        // 50 + 30 = 80, from the header the recalculation wrote.
        EXPECT_NEAR(ws.session.TotIpo(), 80, 1e-9); // the header's total, VAT excluded
        EXPECT_FALSE(ws.tmp->IpoOk()); // the idle handler counts the lines again
    }
}

// The data folder's transactions commit on the data folder's file alone:
// the workstation's working copy never takes part, so no super-journal is
// made beside the data folder.
TEST(DocumentStore, NoSuperJournalEverAppearsBesideTheDataFolder)
{
    // Built before the fixture, so every connection the fixture opens goes through the watched
    // VFS.
    SuperJournalWatch watch;
    {
        DocumentFixture f;
        Workstation &ws = *f.ws;
        const qint64 numero = ws.newDocument("FA");
        ws.addLine("Magazzino", "A1", 3, 15);
        ws.addLine("Fuori listino", "", 1, 50);
        ASSERT_TRUE(ws.store->SaveDocument());
        core::RecalcOptions all;
        all.toRiga = 999999;
        ASSERT_TRUE(ws.recalc->RecalcDocument(all, *ws.tmp->Documento));
        ws.tmp->Documento->first();
        ws.tmp->Documento->edit();
        ws.tmp->Documento->fieldByName("QTA").setValue(4);
        ws.tmp->Documento->post();
        ASSERT_TRUE(ws.store->SaveDocument());
        ASSERT_GT(ws.newDocument("PR"), 0);
        ASSERT_TRUE(ws.store->DeleteDocument(numero));
        const QString archive = f.dir.file("archivio.sqlite");
        // The archive round trip is checked too, alongside the save, recalculation and delete.
        ws.db.tables().exportTables(archive, {"doct00.DBF", "docd00.DBF"});
        ws.db.tables().importTables(archive, {"doct00.DBF", "docd00.DBF"});
        EXPECT_TRUE(ws.warnings().isEmpty()) << ws.warnings().join('|').toStdString();
        EXPECT_TRUE(superJournalsIn(f.dataFolder()).isEmpty());
    }
    // Checked after the fixture is gone, so every connection has closed by then.
    EXPECT_TRUE(SuperJournalWatch::seen.isEmpty()) << SuperJournalWatch::seen.join('\n').toStdString();
}

// A save killed at any moment leaves the stored document whole and the
// working copy, opened again, agreeing with it; the working copy's own file
// is mended when the kill left it damaged.
TEST(DocumentStore, AKilledSaveLeavesTheStoredDocumentAndTheWorkingCopyAgreeing)
{
    DocumentFixture f;
    const qint64 numero = f.ws->newDocument("FA");
    f.ws->addLine("Magazzino", "A1", 1, 5);
    ASSERT_TRUE(f.ws->store->SaveDocument());
    ASSERT_GT(f.ws->newDocument("PR"), 0); // the invoice is free for the other workstation
    const QString tmp = f.dir.file("TmpK");
    // A fixed seed gives the same kill moments on every run.
    std::mt19937 rng(20241213);
    for (int kill = 0; kill < 6; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        child.start(testsupport::selfPath(), {"--child", "keepSaving", f.dataFolder(), tmp, QString::number(numero)});
        ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.readLine().trimmed(), "saving");
        // Kills the child 20 to 169 ms into its saving loop.
        QThread::msleep(20 + rng() % 150);
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        // A crash exit shows the child was killed mid-loop rather than ending on its own with an
        // error code.
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardError().toStdString();

        EXPECT_TRUE(superJournalsIn(f.dataFolder()).isEmpty());
        // Reuses the killed child's temporary folder, so the working copy it left behind is opened
        // again.
        Workstation again(f.dataFolder(), tmp);
        EXPECT_TRUE(again.db.tables().checkIntegrity());
        // Stock moved by exactly the stored lines (sale: out of stock).
        for (const char *code : {"A1", "A2"}) {
            // Only this invoice holds lines, so each article's stock must equal its start minus
            // the stored quantities.
            const double sold = again.db.scalar("SELECT COALESCE(SUM(QTA), 0) FROM docd00 WHERE CODART = ?1",
                                                {QString(code)}).toDouble();
            EXPECT_DOUBLE_EQ(again.stock(code), (QString(code) == "A1" ? 10 : 5) - sold) << code;
        }
        ASSERT_TRUE(again.store->OpenDocument(-1, numero, "FA", "Fattura", false));
        const auto rows = [&](const QString &state, const QString &from) {
            return again.db.scalar(QString("SELECT GROUP_CONCAT(R, ';') FROM (SELECT CAST(AUTOINC AS INTEGER) || ':' "
                                           "|| CODART || ':' || printf('%.3f', QTA) || ':' || %1 AS R FROM %2 "
                                           "ORDER BY RIGA, AUTOINC)")
                                       .arg(state, from))
                .toString();
        };
        // An empty state for the stored lines: the working copy must show the same lines with no
        // pending state.
        const QString stored = rows("''", QString("docd00 WHERE NUMERO = %1").arg(numero));
        EXPECT_FALSE(stored.isEmpty());
        EXPECT_EQ(rows("COALESCE(STATO, '')", "QUIRATMP.dett00"), stored);
    }
}

TEST(DocumentStore, TypeFamiliesAndHeaderAddress)
{
    DocumentFixture f;
    Workstation &ws = *f.ws;
    const qint64 invoice = ws.newDocument("FA");
    const qint64 note = ws.newDocument("BO");
    EXPECT_TRUE(ws.store->IsInvoiceType(invoice));
    EXPECT_FALSE(ws.store->IsDeliveryNoteType(invoice));
    EXPECT_TRUE(ws.store->IsDeliveryNoteType(note));
    EXPECT_FALSE(ws.store->IsInvoiceType(note));
    // 777 is no stored document, so it is not an invoice.
    EXPECT_FALSE(ws.store->IsInvoiceType(777));

    Table &h = *ws.dati->DocT00;
    // This workstation already holds the delivery note, so the lock succeeds and moves the header
    // dataset onto it.
    ASSERT_TRUE(ws.store->LockDocument(note)); // held already: positions the header
    EXPECT_TRUE(ws.store->HeaderHasAddress()); // RAGSOC "Rossi"
    // A city of blanks only counts as no address.
    ws.db.exec("UPDATE doct00 SET RAGSOC = NULL, CITTA = '   ' WHERE NUMERO = ?1", {note});
    h.refresh();
    EXPECT_FALSE(ws.store->HeaderHasAddress());
}

} // namespace
