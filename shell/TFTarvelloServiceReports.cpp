// The service commands that work on the data folder without a window of
// their own: the checks and clean-ups of the connections between supplier
// articles and warehouse articles, the rebuilt catalogue tree and the
// document backup. Each says what it did and on how many rows, so that a
// command never seems to do nothing.
#include "shell/TFTarvello.h"

#include "datafolders/TFBackupDoc.h"
#include "engine/Database.h"
#include "platform/Clock.h"

namespace shell {

namespace service_reports {

// Connections with a part of their key missing: no warehouse article, no
// price list or no supplier article code.
const char *const NullConnections = "CODICE IS NULL OR LISTINO IS NULL OR CODICEINT IS NULL";
// Connections whose warehouse article no longer exists.
const char *const WithoutWarehouseArticle =
    "CODICE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Listino a WHERE a.CODICE = Conness.CODICE)";
// Connections whose supplier article is not (or no longer) in its price list.
const char *const WithoutSupplierArticle =
    "LISTINO IS NOT NULL AND CODICEINT IS NOT NULL AND NOT EXISTS "
    "(SELECT 1 FROM mag00 m WHERE m.LISTINO = Conness.LISTINO AND m.CODICE = Conness.CODICEINT)";

int count(engine::Database &db, const char *where)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Conness WHERE ") + QLatin1String(where)).toInt();
}

} // namespace service_reports

void TFTarvello::ServiziVerificaConnessioniExecute()
{
    if (!m_db || !m_db->isOpen())
        return;
    engine::Database &db = *m_db;
    const int total = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Conness")).toInt();
    const int empty = service_reports::count(db, service_reports::NullConnections);
    const int orphans = service_reports::count(db, service_reports::WithoutWarehouseArticle);
    const int unlisted = service_reports::count(db, service_reports::WithoutSupplierArticle);
    showMessage(QStringLiteral("Verifica connessioni: %1 connessioni.\n"
                               "Nulle (senza articolo di magazzino o di listino): %2.\n"
                               "Orfane (l'articolo di magazzino non esiste più): %3.\n"
                               "Con l'articolo di listino assente dal suo listino: %4.\n"
                               "Nessuna connessione è stata modificata.")
                    .arg(total)
                    .arg(empty)
                    .arg(orphans)
                    .arg(unlisted));
}

void TFTarvello::ServiziCancellaConnessiniNulleExecute()
{
    if (!m_db || !m_db->isOpen())
        return;
    engine::Transaction transaction(*m_db);
    const int deleted = m_db->exec(QStringLiteral("DELETE FROM Conness WHERE ")
                                   + QLatin1String(service_reports::NullConnections));
    transaction.commit();
    showMessage(deleted == 0 ? QStringLiteral("Nessuna connessione nulla da cancellare.")
                             : QStringLiteral("Cancellate %1 connessioni nulle (senza articolo di magazzino o di "
                                              "listino).")
                                   .arg(deleted));
}

void TFTarvello::ServiziCancellaConnessiniOrfaneExecute()
{
    if (!m_db || !m_db->isOpen())
        return;
    // Only those whose warehouse article is gone: a supplier article missing
    // from its list comes back with the list's next import.
    engine::Transaction transaction(*m_db);
    const int deleted = m_db->exec(QStringLiteral("DELETE FROM Conness WHERE ")
                                   + QLatin1String(service_reports::WithoutWarehouseArticle));
    transaction.commit();
    showMessage(deleted == 0 ? QStringLiteral("Nessuna connessione orfana da cancellare.")
                             : QStringLiteral("Cancellate %1 connessioni orfane (l'articolo di magazzino non esiste "
                                              "più).")
                                   .arg(deleted));
}

void TFTarvello::ServiziAggiornaProdottiGestitiExecute()
{
    if (!m_db || !m_db->isOpen())
        return;
    // The connections keep a copy of their supplier article's prefix, code and
    // description: brought up to date with the price lists as they are now.
    const QString article = QStringLiteral(
        "FROM mag00 m WHERE m.LISTINO = Conness.LISTINO AND m.CODICE = Conness.CODICEINT");
    const QString sigf = QStringLiteral("NULLIF(TRIM(IFNULL(m.SIGF, '')), '')");
    const QString codf = QStringLiteral("NULLIF(TRIM(IFNULL(m.CODF, '')), '')");
    engine::Transaction transaction(*m_db);
    const int updated = m_db->exec(
        QStringLiteral("UPDATE Conness SET SIGF = (SELECT %1 %3), CODF = (SELECT %2 %3), "
                       "DESCRIZION = (SELECT m.DESCRIZION %3) "
                       "WHERE EXISTS (SELECT 1 %3 AND (%1 IS NOT Conness.SIGF OR %2 IS NOT Conness.CODF "
                       "OR m.DESCRIZION IS NOT Conness.DESCRIZION))")
            .arg(sigf, codf, article));
    transaction.commit();
    showMessage(updated == 0 ? QStringLiteral("Prodotti gestiti già aggiornati: nessuna connessione modificata.")
                             : QStringLiteral("Aggiornati %1 prodotti gestiti (sigla, codice e descrizione del "
                                              "fornitore ripresi dal listino).")
                                   .arg(updated));
}

void TFTarvello::ServiziRicreaAlberoExecute()
{
    BuildCatalogTree();
    if (!m_db || !m_db->isOpen())
        return;
    const int articles = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM Listino")).toInt();
    const int lists = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM lis00")).toInt();
    const int documents = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt();
    showMessage(QStringLiteral("Albero ricreato: %1 articoli di magazzino, %2 listini esterni, %3 documenti; "
                               "ogni ramo si legge quando lo si apre.")
                    .arg(articles)
                    .arg(lists)
                    .arg(documents));
}

void TFTarvello::ServiziBackupDocumentiExecute()
{
    if (!m_db || !m_db->isOpen())
        return;
    if (m_session.IfServer()) {
        showMessage(QStringLiteral("Backup documenti non eseguito: con il server dati il backup si fa sul server."));
        return;
    }
    const int documents = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM doct00")).toInt();
    const int lines = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM docd00")).toInt();
    BackupDocumentsToday(true);
    showMessage(QStringLiteral("Backup documenti eseguito: %1 documenti e %2 righe salvati in %3.")
                    .arg(documents)
                    .arg(lines)
                    .arg(datafolders::TFBackupDoc::archiveOf(m_session.TarvelloDir(), platform::clock().today())));
}

} // namespace shell
