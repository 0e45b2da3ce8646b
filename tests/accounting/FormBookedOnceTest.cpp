// A document is booked once whatever changed since: the card's account, the
// registration's customer line, a supplier's number shared with another
// supplier. And only on accounts that take postings.

#include "ImportWindowFixture.h"
#include "YearEndBookings.h"

#include "accounting/TFConfigConti.h"
#include "accounting/TFFattura.h"
#include "accounting/TFPagReg.h"
#include "accounting/TFRibaTReg.h"
#include "accounting/TFTipoRegistro.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace acctfixture;
using Shown = platform::ScriptedUserInteraction::Shown;

namespace {

// The books as they stand: every registration line, VAT row, booked payment and batch.
QString booksDump(engine::Database &db)
{
    QStringList out;
    for (const char *sql : {"SELECT NReg || '|' || Data || '|' || NRiga || '|' || ContoSottoconto || '|' || COALESCE(Dare, 0) || "
                            "'|' || COALESCE(Avere, 0) || '|' || COALESCE(CodiceInt, '') FROM Registrazioni ORDER BY Data, NReg, NRiga",
                            "SELECT NReg || '|' || AnnoReg || '|' || COALESCE(CodIva, '') || '|' || Imponibile || '|' || IVA FROM Fatt "
                            "ORDER BY AnnoReg, NReg, CodIva",
                            "SELECT Chiave || '|' || COALESCE(NReg, 0) FROM PAGRISC ORDER BY Chiave",
                            "SELECT CodiceUnic || '|' || COALESCE(NReg, 0) FROM RIBAT ORDER BY CodiceUnic"}) {
        engine::Statement st = db.prepare(QString::fromLatin1(sql));
        while (st.next())
            out << st.textValue(0);
    }
    return out.join('\n');
}

// Semprulo on the main program's data with two suppliers, each with an
// invoice FF 15 of 10/06/2024 (51,24 and 90,77), and a customer invoice.
struct BookedOnceFixture : ImportWindowFixture {
    QStringList offered;
    std::function<void(const QString &)> onOffered; // before a document's registration is confirmed
    BookedOnceFixture()
    {
        engine::Database &db = ws->db;
        db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, PIVA) VALUES ('F2', 'F', 'Gialli Forniture', '05555555555')");
        document(1, "FF", "15", QDate(2024, 6, 10), "F1", 42, 0);
        document(2, "FF", "15", QDate(2024, 6, 10), "F2", 74.40, 0);
        document(3, "FT", "1", QDate(2024, 6, 12), "C7", 1000, 500);
        window->execDialog = [this](QDialog &d) -> int {
            d.show();
            if (auto *c = qobject_cast<accounting::TFTipoRegistro *>(&d)) {
                offered << c->Edit1->text();
                if (onOffered)
                    onOffered(c->Edit1->text());
                QTest::mouseClick(c->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
            } else if (auto *w = qobject_cast<accounting::TFPagReg *>(&d)) {
                // The first payment listed, if any, is booked.
                if (w->Grid->rowCount() > 0) {
                    w->selectRows({0});
                    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                }
            } else if (auto *w = qobject_cast<accounting::TFRibaTReg *>(&d)) {
                if (w->Grid->rowCount() > 0) {
                    w->Grid->selectRow(0);
                    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                }
            }
            if (d.isVisible())
                d.close();
            return d.result();
        };
    }
    // Runs "Importazione documenti"; the documents it offered.
    QStringList importDocuments()
    {
        offered.clear();
        window->Importazionedocumenti1->trigger();
        return offered;
    }
    QString summary() const { return ws->ui.texts(Shown::Message).value(ws->ui.texts(Shown::Message).size() - 1); }
};

} // namespace

// FF 15 of F1 and FF 15 of F2: each booked once with its own VAT, the check
// asks nothing, and the next import offers neither.
TEST(FormBookedOnce, TwoSuppliersInvoicesWithOneNumberAreBookedOnceEach)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    EXPECT_EQ(f.importDocuments(), (QStringList{"15", "15", "1"}));
    EXPECT_TRUE(f.ws->ui.texts(Shown::Question).isEmpty()) << f.ws->ui.texts(Shown::Question).join('|').toStdString();
    EXPECT_TRUE(f.summary().contains("Totale DOCUMENTI aggiunti : 3")) << f.summary().toStdString();
    const QString ff15 = QString("2024FF" + storedNumber("15"));
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni WHERE CodiceInt = ?1", QVariantList{ff15}), 2);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE CodiceInt = ?1 AND Partitario = 'F1' AND Avere = 51.24", QVariantList{ff15}), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE CodiceInt = ?1 AND Partitario = 'F2' AND Avere = 90.77", QVariantList{ff15}), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt WHERE Imponibile IN (42, 74.4)"), 2);

    const QString before = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty()) << "nothing offered twice";
    EXPECT_EQ(booksDump(db), before);
}

// A registration of one of the two changed by the person before the check:
// the check names that one alone, and the summary counts what it deleted.
TEST(FormBookedOnce, TheCheckNamesOnlyTheRegistrationThatDiffersFromItsOwnDocument)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    // F2's registration changed by hand while FT 1 is offered: its VAT row no
    // longer holds its document's taxable amount.
    f.onOffered = [&](const QString &number) {
        if (number == "1")
            db.exec("UPDATE Fatt SET Imponibile = 70 WHERE Imponibile = 74.4");
    };
    f.ws->ui.yesNoAnswers = {true};
    f.importDocuments();
    const QStringList questions = f.ws->ui.texts(Shown::Question);
    ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    const QString f2 = db.scalar("SELECT NReg FROM Registrazioni WHERE Partitario = 'F2'").toString();
    EXPECT_TRUE(f2.isEmpty()) << "deleted on Yes";
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE Partitario = 'F1'"), 1) << "F1's stays";
    EXPECT_TRUE(f.summary().contains("Totale DOCUMENTI aggiunti : 2")) << f.summary().toStdString();
    EXPECT_TRUE(f.summary().contains("Totale REGISTRAZIONI cancellate : 1")) << f.summary().toStdString();
    EXPECT_TRUE(f.summary().contains("del documento FF 15 cancellata in quanto non congrua")) << f.summary().toStdString();
}

// The cards' accounts changed after booking, and a registration's customer
// line moved to another customer: every import run again books nothing twice.
TEST(FormBookedOnce, ChangedCardsAndAMovedCustomerLineBookNothingTwice)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    f.importDocuments();
    f.window->Importazionepagamenti1->trigger();
    f.window->ImportazioneRIBA1->trigger();
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NReg > 0"), 1);
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM RIBAT WHERE NReg > 0"), 1);

    // Each card now names another ledger account of the chart.
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES ('10', '1', 'BIANCHI', '10-1-BIANCHI', 'Bianchi'), "
            "('30', '1', 'GIALLI', '30-1-GIALLI', 'Gialli'), ('30', '1', 'VERDI', '30-1-VERDI', 'Verdi')");
    db.exec("UPDATE CLI00 SET CONTO = '10-1-BIANCHI' WHERE CODICE = 'C7'");
    db.exec("UPDATE CLI00 SET CONTO = '30-1-GIALLI' WHERE CODICE = 'F2'");
    db.exec("UPDATE CLI00 SET CONTO = '30-1-VERDI' WHERE CODICE = 'F1'");
    const QString before = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), before) << "the documents, their VAT rows and the balances are as they were";

    // FT 1's customer line moved to Rossi, as "Modifica" would leave it.
    db.exec("UPDATE Registrazioni SET ContoSottoconto = '10-1-C1', Partitario = 'C1' WHERE CodiceInt = ?1 AND NRiga = 1",
            QVariantList{QString("2024FT" + storedNumber("1"))});
    const QString moved = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), moved);

    // F2's line moved to a third party that names neither supplier: the
    // registration still names its document, nothing booked twice. Stored by
    // an older version (no document named), the invoice is named instead.
    db.exec("UPDATE Registrazioni SET ContoSottoconto = '10-1-C1', Partitario = 'C1', PartitaIVA = NULL "
            "WHERE Partitario = 'F2'");
    const QString third = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), third);
    EXPECT_FALSE(f.summary().contains("non importato")) << f.summary().toStdString();
    db.exec("UPDATE Registrazioni SET NumeroDoc = NULL");
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), third);
    EXPECT_TRUE(f.summary().contains("Documento FF 15 del 10/06/2024 di F2 non importato")) << f.summary().toStdString();
}

// A card naming a sottoconto that has ledger accounts: the document is left
// out and named, the payment and the batch are refused naming it; nothing is booked.
TEST(FormBookedOnce, ACardNamingASottocontoWithLedgerAccountsBooksNothing)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    db.exec("UPDATE CLI00 SET CONTO = '10-1' WHERE CODICE IN ('C1', 'C7')");
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES ('10', '1', 'C7', '10-1-C7', 'Bianchi')");
    f.importDocuments();
    EXPECT_TRUE(f.summary().contains("Documento FT 1 del 12/06/2024 non importato: il conto \"10-1\" non accetta registrazioni"))
        << f.summary().toStdString();
    f.window->Importazionepagamenti1->trigger();
    f.window->ImportazioneRIBA1->trigger();
    const QString warnings = f.ws->warnings().join('|') + f.ws->ui.texts(Shown::Message).join('|');
    EXPECT_EQ(warnings.count("il conto \"10-1\""), 3) << warnings.toStdString();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE ContoSottoconto LIKE '10%'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM PAGRISC WHERE NReg > 0 AND RifScadenz = '1-2024'"), 0);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM RIBAT WHERE NReg > 0"), 0);
}

// "CONTI": a conto or a sottoconto with ledger accounts is refused for an
// account the program posts on, naming the field; the ledgers' parent is one.
TEST(FormBookedOnce, TheContiConfigurationRefusesAccountsThatTakeNoPostings)
{
    ImportWindowFixture f;
    const struct {
        const char *key, *typed;
        bool taken;
    } cases[] = {{"Iva_Vendite", "40", false},
                 {"Iva_Vendite", "10-1", false},
                 {"Iva_Vendite", "10-10", true},
                 {"Crediti_Clienti", "10-1", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        f.ws->ui.clear();
        const bool accepted = typeInContiConfiguration(*f.window, c.key, c.typed);
        EXPECT_EQ(accepted, c.taken);
        if (!c.taken) {
            const QString shown = f.ws->ui.texts().join('|');
            EXPECT_TRUE(shown.contains("«IVA C/VENDITA»") && shown.contains(QString("«%1»").arg(c.typed))
                        && shown.contains("non accetta registrazioni"))
                << shown.toStdString();
        }
    }
}

// F1's invoice's line moved onto F2's ledger, as "Modifica" may leave it: both
// registrations now name F2, none F1. Each still names its document: nothing
// is booked again. Stored by an older version (no document named), F1's
// invoice is named, not booked again.
TEST(FormBookedOnce, ALineMovedOntoTheOtherSupplierBooksNothingTwice)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    f.importDocuments();
    db.exec("UPDATE Registrazioni SET ContoSottoconto = '30-1-F2', Partitario = 'F2', PartitaIVA = '05555555555' "
            "WHERE Partitario = 'F1'");
    const QString before = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), before);
    EXPECT_FALSE(f.summary().contains("non importato")) << f.summary().toStdString();
    db.exec("UPDATE Registrazioni SET NumeroDoc = NULL");
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), before);
    EXPECT_TRUE(f.summary().contains("Documento FF 15 del 10/06/2024 di F1 non importato")) << f.summary().toStdString();
}

namespace {

// The document each registration of FF 15 books, as stored: "NReg:NumeroDoc" by registration.
QString references(engine::Database &db)
{
    return db
        .scalar("SELECT GROUP_CONCAT(r, ' ') FROM (SELECT DISTINCT NReg || ':' || COALESCE(NumeroDoc, '-') AS r FROM "
                "Registrazioni WHERE CodiceInt IS NOT NULL ORDER BY NReg)")
        .toString();
}

// Both suppliers' cards name one ledger account of the chart.
void shareOneLedger(engine::Database &db)
{
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, Descr) VALUES ('30', '1', 'FORN', '30-1-FORN', 'Fornitori vari')");
    db.exec("UPDATE CLI00 SET CONTO = '30-1-FORN' WHERE CODICE IN ('F1', 'F2')");
}

} // namespace

// Two suppliers whose cards name one ledger account, each with FF 15 of one
// date: booked once each, each registration naming its own document; the
// next import books nothing and the check asks nothing.
TEST(FormBookedOnce, TwoSuppliersOnOneLedgerAreBookedOnceEach)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    shareOneLedger(db);
    EXPECT_EQ(f.importDocuments(), (QStringList{"15", "15", "1"}));
    EXPECT_TRUE(f.ws->ui.texts(Shown::Question).isEmpty()) << f.ws->ui.texts(Shown::Question).join('|').toStdString();
    EXPECT_TRUE(f.summary().contains("Totale DOCUMENTI aggiunti : 3")) << f.summary().toStdString();
    EXPECT_EQ(references(db), "1:1 2:2 3:3");
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE ContoSottoconto = '30-1-FORN' AND Avere IN (51.24, 90.77)"), 2);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Fatt WHERE Imponibile IN (42, 74.4)"), 2);

    const QString before = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty()) << "nothing offered twice";
    EXPECT_TRUE(f.ws->ui.texts(Shown::Question).isEmpty());
    EXPECT_EQ(booksDump(db), before);
}

// The same two suppliers, F2's registration changed by hand while FT 1 is
// offered in the same run: the check names F2's registration alone.
TEST(FormBookedOnce, OnOneLedgerTheCheckNamesOnlyTheChangedRegistration)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    shareOneLedger(db);
    f.onOffered = [&](const QString &number) {
        if (number == "1")
            db.exec("UPDATE Fatt SET Imponibile = 70 WHERE Imponibile = 74.4");
    };
    f.ws->ui.yesNoAnswers = {false};
    f.importDocuments();
    const QStringList questions = f.ws->ui.texts(Shown::Question);
    ASSERT_EQ(questions.size(), 1) << questions.join('|').toStdString();
    const int f2 = db.scalar("SELECT NReg FROM Registrazioni WHERE NumeroDoc = 2").toInt();
    EXPECT_EQ(questions[0], QString("Eseguo la cancellazione della registrazione N. %1 in quanto non congrua?")
                                .arg(f2, 10, 10, QLatin1Char('0')));
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni"), 3) << "kept on No";
    EXPECT_TRUE(f.importDocuments().isEmpty());
}

// "Modifica" moves F2's supplier line onto F1's ledger and saves: the
// registration still names its document, so no import books either twice,
// and the main program still holds it read-only.
TEST(FormBookedOnce, TheEditorKeepsTheDocumentARegistrationBooks)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    f.importDocuments();
    const int nReg = db.scalar("SELECT NReg FROM Registrazioni WHERE NumeroDoc = 2").toInt();
    const QDate data = db.scalar("SELECT Data FROM Registrazioni WHERE NumeroDoc = 2").toDate();
    YearEndWindow w{f};
    ASSERT_TRUE(w.select(nReg, data));
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *e = qobject_cast<accounting::TWSingolaReg *>(&d);
        if (!e) {
            // The VAT rows' window the editor may open: left as it is.
            EXPECT_TRUE(qobject_cast<accounting::TFFattura *>(&d)) << d.metaObject()->className();
            return QDialog::Rejected;
        }
        d.show();
        enum { ColConto = 2 };
        QAbstractItemModel *m = e->Grid->model();
        e->Grid->setCurrentIndex(m->index(0, ColConto));
        QTest::mouseClick(e->BM, Qt::LeftButton);
        EXPECT_TRUE(m->setData(m->index(0, ColConto), "30-1-F1", Qt::EditRole));
        QTest::mouseClick(e->BS, Qt::LeftButton);
        e->close();
        if (e->isVisible()) {
            f.ws->ui.yesNoAnswers = {true};
            QTest::mouseClick(e->BEsci, Qt::LeftButton);
        }
        return d.result();
    };
    QTest::mouseClick(f.window->BModifica, Qt::LeftButton);
    f.window->execDialog = nullptr;
    ASSERT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = ?1 AND ContoSottoconto = '30-1-F1'", {nReg}), 1)
        << f.ws->warnings().join('|').toStdString();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM Registrazioni WHERE NReg = ?1 AND NumeroDoc = 2", {nReg}), 2)
        << "the supplier line and the VAT line name their document";
    const QString before = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), before);
    EXPECT_EQ(f.summary().count("non importato"), 0) << f.summary().toStdString();
}

// A data folder of an older version: its registrations have no document
// reference. The start gives each the document it books where that is sure,
// in one change; a failing step leaves the folder as it was and the program
// books on, telling the documents apart by the registrations' lines.
TEST(FormBookedOnce, TheStartGivesOlderRegistrationsTheirDocumentOrLeavesTheFolderAsItWas)
{
    BookedOnceFixture f;
    engine::Database &db = f.ws->db;
    f.importDocuments();
    const auto older = [&db] { db.exec("ALTER TABLE Registrazioni DROP COLUMN NumeroDoc"); };

    older();
    db.exec("CREATE TRIGGER FailingDisk BEFORE UPDATE ON Registrazioni BEGIN SELECT RAISE(ABORT, 'disco guasto'); END");
    const QString before = booksDump(db);
    f.window->dm().UpgradeTables();
    ASSERT_EQ(f.ws->warnings().size(), 1);
    EXPECT_TRUE(f.ws->warnings()[0].endsWith("\nLe registrazioni restano come erano.")) << f.ws->warnings()[0].toStdString();
    EXPECT_FALSE(db.tables().hasField("Registrazioni.DB", "NumeroDoc"));
    EXPECT_EQ(booksDump(db), before);
    db.exec("DROP TRIGGER FailingDisk");
    // Without the field the import books on, and nothing twice.
    f.document(4, "FF", "16", QDate(2024, 6, 11), "F2", 10, 0);
    EXPECT_EQ(f.importDocuments(), QStringList{"16"});
    EXPECT_EQ(count(db, "SELECT COUNT(DISTINCT NReg) FROM Registrazioni"), 4);
    EXPECT_TRUE(f.importDocuments().isEmpty());

    f.window->dm().UpgradeTables();
    EXPECT_EQ(f.ws->warnings().size(), 1) << f.ws->warnings().join('|').toStdString();
    EXPECT_EQ(references(db), "1:1 2:2 3:3 4:4");
    EXPECT_TRUE(f.importDocuments().isEmpty());

    // One ledger for both suppliers: each registration's ledger names both,
    // its VAT number one; without a VAT number on the lines neither gets a
    // reference, and both are taken as booked: nothing is booked twice.
    older();
    shareOneLedger(db);
    db.exec("UPDATE Registrazioni SET ContoSottoconto = '30-1-FORN', Partitario = 'FORN' WHERE Partitario IN ('F1', 'F2')");
    f.window->dm().UpgradeTables();
    EXPECT_EQ(references(db), "1:1 2:2 3:3 4:4");
    older();
    db.exec("UPDATE Registrazioni SET PartitaIVA = NULL");
    f.window->dm().UpgradeTables();
    EXPECT_EQ(references(db), "1:- 2:- 3:3 4:4");
    const QString shared = booksDump(db);
    EXPECT_TRUE(f.importDocuments().isEmpty());
    EXPECT_EQ(booksDump(db), shared);

    // Both on F1's own ledger, registration 1 with F2's VAT number: its lines
    // name the two documents two ways, so neither gets a reference.
    db.exec("UPDATE Registrazioni SET ContoSottoconto = '30-1-F1', Partitario = 'F1', PartitaIVA = CASE NReg WHEN 1 THEN "
            "'05555555555' ELSE '09876543210' END WHERE Partitario = 'FORN'");
    older();
    f.window->dm().UpgradeTables();
    EXPECT_EQ(references(db), "1:- 2:- 3:3 4:4");
}
