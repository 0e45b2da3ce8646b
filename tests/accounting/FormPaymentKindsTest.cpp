// Every receipt that is neither waiting for a RiBa batch nor in one, and is
// not registered yet, is offered by "Importazione pagamenti" whatever its
// kind text: the sample's "RIMESSA DIRETTA", a bank transfer, cash, an empty
// kind, one set by the register's "Imposta come scadenza con pagamento diverso
// da Ri.Ba.", and a receipt marked as waiting for a batch that was paid
// before any batch took it (in full or in part: it can no longer join one).
// The receipts are drawn at random (the seed is printed on a
// failure; TARVELLO_SEED runs one again) and held against a plain model of the
// rule; the offered ones are then registered through the window, once.

#include "ImportWindowFixture.h"

#include "accounting/TFPagReg.h"
#include "duedates/TDMTabelleScad.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/QtPrinters.h"

using namespace acctfixture;

namespace {

struct DrawnReceipt {
    QString key;
    QString type;      // TIPOSCAD
    QVariant kind;     // PAGCONRIBA as stored (null: none)
    QString markFrom;  // the kind before the register's not-RiBa command, when it ran
    QVariant nreg;     // NREG of the payment
    QString state;     // STATOPAG
    double payment = 0; // IMPORTO of its one payment
};

quint32 seedOfRun()
{
    const QByteArray fixed = qgetenv("TARVELLO_SEED");
    return fixed.isEmpty() ? QRandomGenerator::global()->generate() : fixed.toUInt();
}

} // namespace

TEST(FormPaymentKinds, EveryReceiptThatIsNotRibaIsOfferedWhateverItsKindText)
{
    const quint32 seed = seedOfRun();
    SCOPED_TRACE("TARVELLO_SEED=" + std::to_string(seed));
    QRandomGenerator random(seed);
    ImportWindowOptions options;
    options.dueDates = false;
    ImportWindowFixture f(options);
    engine::Database &db = f.ws->db;
    const QString batch = QStringLiteral("2024-06-01/1");
    db.exec("INSERT INTO RIBAT (CODICEUNIC, DATACREAZ, DATAPRES, CCINTERESS, VALUTAEI) VALUES "
            "(?, '2024-06-01', '2024-06-03', 'B1', 'E')",
            QVariantList{batch});
    duedates::TDMTabelleScad store(db, [] { return QStringLiteral("2024"); });

    // Kind texts as the sample, the register's forms, imported documents and
    // older data write them; "mark:" runs the register's not-RiBa command on
    // the due date first.
    const QStringList kinds = {"RI. BA.", "S", batch, "RIMESSA DIRETTA", "BONIFICO", "CONTANTI", "", "<null>", "N",
                               "RID", "Rimessa diretta", "2023-01-05/1", "mark:N", "mark:RIMESSA DIRETTA",
                               "mark:RI. BA.", "mark:BONIFICO"};
    const QList<QVariant> nregs = {QVariant(), QVariant(), QVariant(), 0, 5, -1};
    // Paid in full, in part, or not at all by its state; a payment of nothing
    // leaves a receipt with no state paid.
    const QStringList states = {"T", "T", "P", "", "N"};
    QList<DrawnReceipt> receipts;
    for (int i = 1; i <= 30; ++i) {
        DrawnReceipt r;
        r.key = QStringLiteral("%1-2024").arg(i);
        r.type = random.bounded(3) == 0 ? QStringLiteral("P") : QStringLiteral("A");
        QString kind = kinds[random.bounded(int(kinds.size()))];
        if (kind.startsWith(QLatin1String("mark:")))
            r.markFrom = kind = kind.mid(5);
        r.kind = kind == QLatin1String("<null>") ? QVariant() : QVariant(kind);
        r.nreg = nregs[random.bounded(int(nregs.size()))];
        const bool active = r.type == QLatin1String("A");
        r.state = states[random.bounded(int(states.size()))];
        r.payment = random.bounded(4) == 0 ? 0.0 : (active ? 10.0 * i : -10.0 * i);
        db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, BANCACLI, TIPODOC, CODDOC, PAGCONRIBA, "
                "IMPORTO, IFRIT, STATOPAG, VALUTA) VALUES (?, ?, ?, ?, ?, 'B2', ?, ?, ?, ?, 0, ?, 'E')",
                QVariantList{r.key, r.type, QDate(2024, 5, 1 + i % 28), active ? QStringLiteral("C1") : QStringLiteral("F1"),
                 active ? QStringLiteral("Rossi") : QStringLiteral("Verdi Forniture"),
                 active ? QStringLiteral("FT") : QStringLiteral("FF"), QString::number(100 + i), r.kind, QVariant(10.0 * i), r.state});
        db.exec("INSERT INTO PAGRISC (CHIAVE, RIFSCADENZ, NRIGA, DATAPAGRIS, IMPORTO, PRP, CCINTERESS, NREG, ANNOREG, "
                "IMP_RIT) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, 0)",
                QVariantList{QString(r.key + QStringLiteral("/1")), r.key, QDate(2024, 6, 1 + i % 28), QVariant(r.payment),
                 active ? QStringLiteral("R") : QStringLiteral("P"), i % 2 ? QVariant(QStringLiteral("B1")) : QVariant(),
                 r.nreg, r.nreg.toInt() > 0 ? QVariant(2024) : QVariant()});
        if (!r.markFrom.isEmpty())
            store.MarkNotRiba(r.key);
        receipts << r;
    }

    // The model: a receipt waits for a batch when it is marked "RI. BA." or
    // "S" on money to collect (money to pay is never a receipt) and nothing
    // of it is paid (by its state or its payment), is in one when its kind
    // is the code of a batch; the register's command leaves the marked ones
    // as they are and empties the others. Every other receipt not
    // registered is offered.
    QStringList expected;
    for (const DrawnReceipt &r : receipts) {
        QString kind = r.markFrom.isEmpty() ? r.kind.toString() : r.markFrom;
        const auto waiting = [&r](const QString &k) {
            return (k == QLatin1String("RI. BA.") || k == QLatin1String("S")) && r.type == QLatin1String("A");
        };
        if (!r.markFrom.isEmpty() && !waiting(kind))
            kind.clear();
        EXPECT_EQ(store.DueDate(r.key)->value("PAGCONRIBA").toString(), kind) << r.key.toStdString();
        const bool paid = r.state == QLatin1String("T") || r.state == QLatin1String("P") || r.payment != 0;
        const bool riba = (waiting(kind) && !paid) || kind == batch;
        const bool registered = r.nreg.isValid() && r.nreg.toInt() != 0;
        if (!riba && !registered)
            expected << r.key + QStringLiteral("/1");
    }

    QStringList offered, afterReload;
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFPagReg *>(&d);
        EXPECT_TRUE(w);
        if (!w)
            return 0;
        d.show();
        for (const accounting::PaymentImport::Payment &p : w->payments())
            offered << p.chiave.trimmed();
        // All of them on one day, registered at once.
        QList<int> all;
        for (int row = 0; row < w->Grid->rowCount(); ++row) {
            w->Grid->item(row, accounting::TFPagReg::ColDataReg)->setText("30/06/2024");
            all << row;
        }
        if (!all.isEmpty()) {
            w->selectRows(all);
            QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        }
        QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
        for (const accounting::PaymentImport::Payment &p : w->payments())
            afterReload << p.chiave.trimmed();
        QTest::mouseClick(w->BChiudi, Qt::LeftButton);
        return d.result();
    };
    f.window->Importazionepagamenti1->trigger();
    offered.sort();
    expected.sort();
    EXPECT_EQ(offered, expected);
    EXPECT_TRUE(afterReload.isEmpty()) << afterReload.join(QLatin1Char(',')).toStdString();
    // Each offered receipt is booked once, in one registration.
    for (const QString &key : expected)
        EXPECT_EQ(db.scalar("SELECT NREG FROM PAGRISC WHERE CHIAVE = ?", QVariantList{key}).toInt(), 1) << key.toStdString();
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty())
        << f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Warning).join(QLatin1Char('|')).toStdString();
}

// A receipt's registration names its invoice by the invoice's own number and
// date, not the due date's: invoice 2 of 31/12/2026, due 31/01/2027.
TEST(FormPaymentKinds, AReceiptNamesItsInvoiceByTheInvoicesDate)
{
    ImportWindowOptions options;
    options.dueDates = false;
    options.today = QDate(2027, 2, 15);
    ImportWindowFixture f(options);
    engine::Database &db = f.ws->db;
    db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, PIVA) VALUES ('C0011', 'C', 'Neri spa', '01111111111')");
    db.exec("INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, DATA, CODCLI, RAGSOC, PIVA, VALUTA, TOTALE) VALUES "
            "(41, '2026', 'FT', ?, '2026-12-31', 'C0011', 'Neri spa', '01111111111', 'EUR', 39.16)",
            QVariantList{storedNumber("2")});
    db.exec("INSERT INTO SCADENZE (CHIAVE, TIPOSCAD, DATA, RIFSOGG, CLIENTE, TIPODOC, CODDOC, PAGCONRIBA, IMPORTO, IFRIT, "
            "STATOPAG, VALUTA, NUMERO) VALUES ('1-2027', 'A', '2027-01-31', 'C0011', 'Neri spa', 'FT', '2', 'BONIFICO', "
            "39.16, 0, 'T', 'E', 41)");
    db.exec("INSERT INTO PAGRISC (CHIAVE, RIFSCADENZ, NRIGA, DATAPAGRIS, IMPORTO, PRP, CCINTERESS, IMP_RIT) VALUES "
            "('1-2027/1', '1-2027', 1, '2027-01-31', 39.16, 'R', 'B1', 0)");
    f.window->execDialog = [&](QDialog &d) -> int {
        auto *w = qobject_cast<accounting::TFPagReg *>(&d);
        EXPECT_TRUE(w);
        if (!w)
            return 0;
        d.show();
        EXPECT_EQ(w->Grid->rowCount(), 1);
        w->selectRows({0});
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QTest::mouseClick(w->BChiudi, Qt::LeftButton);
        return d.result();
    };
    f.window->Importazionepagamenti1->trigger();
    EXPECT_TRUE(f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Warning).isEmpty())
        << f.ws->ui.texts(platform::ScriptedUserInteraction::Shown::Warning).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(db.scalar("SELECT DESCRIZIONE || '|' || DFATT FROM REGISTRAZIONI WHERE CONTOSOTTOCONTO = '10-1-C0011'").toString(),
              "Risc. fatt. C0011 n. 2 del 31/12/2026|2026-12-31");
}
