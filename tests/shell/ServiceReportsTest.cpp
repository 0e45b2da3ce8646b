/*
 * Checks that the service-menu commands which open no window of their own report what they found
 * or changed as message text. startWithConnections() seeds a price list, one supplier list and six
 * connection rows. run() triggers a main-window action by its name and returns the last message it
 * showed. connections() counts the connection rows so each step can check what was deleted. The
 * first test runs the check and then each repair twice in a row. The second checks the tree
 * rebuild and the document backup against row counts read from the database.
 */
#include "MainWindowFixture.h"

#include "engine/Database.h"

#include <QAction>
#include <QFileInfo>
#include <QTreeWidget>

// The service commands without a window of their own say what they did and
// on how many rows; run from the main window's "Servizi" menu.
class ServiceReportsTest : public MainWindowFixture {
protected:
    // Must run before any run() call, since the reports are checked against exactly these rows. It
    // returns the started window so a test can reach its tree and session.
    shell::TFTarvello &startWithConnections()
    {
        shell::TFTarvello &w = start();
        engine::Database &db = w.database();
        db.exec("INSERT INTO Listino (CODICE, DESCRIZION) VALUES ('ART1', 'CAVO'), ('ART2', 'TUBO')");
        // Of the six connections, only those on AC1 differ from the supplier list in their
        // description: the stale copy and the row with no warehouse code both hold the old text.
        // That is why the update later reports 2 rows.
        db.exec("INSERT INTO mag00 (LISTINO, CODICE, SIGF, CODF, DESCRIZION) VALUES "
                "('ACME', 'AC1', 'AC', '100', 'CAVO ACME NUOVO'), ('ACME', 'AC2', 'AC', '200', 'TUBO ACME')");
        // Good, stale copy, missing warehouse article, two missing supplier
        // articles, and one without its warehouse code.
        db.exec("INSERT INTO Conness (CODICE, LISTINO, CODICEINT, SIGF, CODF, DESCRIZION) VALUES "
                "('ART2', 'ACME', 'AC2', 'AC', '200', 'TUBO ACME'),"
                "('ART1', 'ACME', 'AC1', 'AC', '100', 'CAVO ACME'),"
                "('GONE', 'ACME', 'AC2', 'AC', '200', 'TUBO ACME'),"
                "('ART1', 'ACME', 'AC9', 'AC', '900', 'VECCHIO'),"
                "('ART2', 'ACME', 'AC8', 'AC', '800', 'SCADUTO'),"
                "(NULL, 'ACME', 'AC1', 'AC', '100', 'CAVO ACME')");
        return w;
    }
    // Clears earlier messages first, so the text returned belongs to this action alone. An action
    // that shows nothing yields an empty QString instead of a leftover message.
    QString run(const char *action)
    {
        answers.shown.clear();
        window->Action(QString::fromLatin1(action))->trigger();
        return answers.shown.isEmpty() ? QString() : answers.shown.last().text;
    }
    // Counts every connection row, whatever its state.
    int connections() { return window->database().scalar("SELECT COUNT(*) FROM Conness").toInt(); }
};

TEST_F(ServiceReportsTest, TheConnectionCommandsSayWhatTheyFoundAndChanged)
{
    startWithConnections();
    // Each count in its own place: no two of them alike.
    EXPECT_EQ(run("ServiziVerificaConnessioni"),
              QString::fromUtf8("Verifica connessioni: 6 connessioni.\n"
                                "Nulle (senza articolo di magazzino o di listino): 1.\n"
                                "Orfane (l'articolo di magazzino non esiste più): 1.\n"
                                "Con l'articolo di listino assente dal suo listino: 2.\n"
                                "Nessuna connessione è stata modificata."));
    EXPECT_EQ(connections(), 6); // the check changes nothing

    // Each command appears twice: the second run must find nothing left to do. 'left' is the row
    // count expected after the step. Only the two delete commands lower it: 6 less the null row
    // gives 5, less the orphan gives 4.
    const struct {
        const char *action;
        const char *said;
        int left;
    } steps[] = {
        {"ServiziAggiornaProdottiGestiti",
         "Aggiornati 2 prodotti gestiti (sigla, codice e descrizione del fornitore ripresi dal listino).", 6},
        {"ServiziAggiornaProdottiGestiti", "Prodotti gestiti già aggiornati: nessuna connessione modificata.", 6},
        {"ServiziCancellaConnessiniNulle", "Cancellate 1 connessioni nulle (senza articolo di magazzino o di listino).",
         5},
        {"ServiziCancellaConnessiniNulle", "Nessuna connessione nulla da cancellare.", 5},
        {"ServiziCancellaConnessiniOrfane", "Cancellate 1 connessioni orfane (l'articolo di magazzino non esiste più).",
         4},
        {"ServiziCancellaConnessiniOrfane", "Nessuna connessione orfana da cancellare.", 4},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(run(s.action), QString::fromUtf8(s.said)) << s.action;
        EXPECT_EQ(connections(), s.left) << s.action;
    }
    // The stale copy now holds the description from the supplier list.
    EXPECT_EQ(window->database().scalar("SELECT DESCRIZION FROM Conness WHERE CODICE = 'ART1' AND CODICEINT = 'AC1'"),
              QVariant("CAVO ACME NUOVO"));
    // A connection to a supplier article missing from its list is kept.
    EXPECT_EQ(window->database().scalar("SELECT COUNT(*) FROM Conness WHERE CODICEINT = 'AC9'").toInt(), 1);
}

TEST_F(ServiceReportsTest, RebuildingTheTreeAndTheDocumentBackupSayHowManyRows)
{
    shell::TFTarvello &w = startWithConnections();
    // The tree is emptied first so that the three top-level entries can only come from the
    // rebuild.
    w.TreeView1->clear();
    EXPECT_EQ(run("ServiziRicreaAlbero"),
              "Albero ricreato: 2 articoli di magazzino, 0 listini esterni, 0 documenti; "
              "ogni ramo si legge quando lo si apre.");
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 3);

    // The counts are read from the database before the backup, so the expected message follows
    // whatever rows the fixture holds.
    const int documents = w.database().scalar("SELECT COUNT(*) FROM doct00").toInt();
    const int lines = w.database().scalar("SELECT COUNT(*) FROM docd00").toInt();
    const QString said = run("ServiziBackupDocumenti");
    const QString archive = w.session().TarvelloDir() + "/BackupDoc/20240315.mmm";
    EXPECT_EQ(said, QString("Backup documenti eseguito: %1 documenti e %2 righe salvati in %3.")
                        .arg(documents)
                        .arg(lines)
                        .arg(archive));
    // The archive must exist and hold data, not just be named in the message.
    EXPECT_TRUE(QFileInfo(archive).size() > 0);
}
