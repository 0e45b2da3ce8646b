#pragma once

// A small accounting data folder: a chart of accounts with conti, sottoconti
// and partitari, VAT codes, and the accounting data module of one workstation.

#include "accounting/PostingAccounts.h"
#include "accounting/TDM.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Statement.h"
#include "platform/IniFile.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"

#include <QDir>

#include <memory>

namespace acctfixture {

inline void seedChart(engine::Database &db)
{
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
            "('10', NULL, NULL, '10', 'P', 'Crediti'),"
            "('10', '1', NULL, '10-1', 'P', 'Clienti'),"
            "('10', '1', 'C1', '10-1-C1', 'P', 'Rossi'),"
            "('10', '1', 'C2', '10-1-C2', 'P', 'Bianchi'),"
            "('10', '10', NULL, '10-10', 'P', 'Crediti diversi'),"
            "('20', NULL, NULL, '20', 'P', 'Debiti'),"
            "('20', '1', NULL, '20-1', 'P', 'Erario c/IVA'),"
            "('40', NULL, NULL, '40', 'E', 'Ricavi'),"
            "('40', '1', NULL, '40-1', 'E', 'Vendite'),"
            "('50', NULL, NULL, '50', 'E', 'Costi'),"
            "('50', '1', NULL, '50-1', 'E', 'Acquisti')");
    db.exec("INSERT INTO IVA (CODICEIVA, DESCRIZION, DESCBREVE, IVA) VALUES ('22', 'Iva 22', '22%', 22), "
            "('10', 'Iva 10', '10%', 10)");
}

// Adds to the chart the accounts a fixture books on that its chart lacks,
// in the chart's form: each key's conto, sottoconto and partitario rows
// ("70-1-X" makes 70, 70-1 and 70-1-X), a conto of the balance sheet.
inline void chartHolds(engine::Database &db, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QStringList parts = key.trimmed().split(QLatin1Char('-'));
        for (qsizetype level = 1; level <= parts.size() && level <= 3; ++level) {
            const QString csp = parts.mid(0, level).join(QLatin1Char('-'));
            if (db.scalar("SELECT COUNT(*) FROM PDC WHERE CSP = ?1", QVariantList{csp}).toInt() > 0)
                continue;
            db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                    QVariantList{parts[0], level >= 2 ? QVariant(parts[1]) : QVariant(), level >= 3 ? QVariant(parts[2]) : QVariant(), csp,
                     level == 1 ? QVariant(QStringLiteral("P")) : QVariant(), QString(QStringLiteral("Conto ") + csp)});
        }
    }
}

// The year end's accounts in the chart (the result, the profit and the loss,
// the closing and opening balance sheets), and its posting accounts set to
// them.
inline void seedYearEndAccounts(engine::Database &db, accounting::PostingAccounts &conti)
{
    db.exec("INSERT INTO PDC (Conto, Sottoconto, Partitario, CSP, CEPP, Descr) VALUES "
            "('60', NULL, NULL, '60', 'P', 'Patrimonio netto'),"
            "('60', '1', NULL, '60-1', NULL, 'Utile d''esercizio'),"
            "('60', '2', NULL, '60-2', NULL, 'Perdita d''esercizio'),"
            "('90', NULL, NULL, '90', 'E', 'Risultato'),"
            "('90', '1', NULL, '90-1', NULL, 'Profitti e perdite'),"
            "('92', NULL, NULL, '92', 'P', 'Stato patrimoniale'),"
            "('92', '1', NULL, '92-1', NULL, 'Stato patrimoniale finale'),"
            "('92', '2', NULL, '92-2', NULL, 'Stato patrimoniale iniziale')");
    for (auto [key, csp] : {std::pair{"Profitti_Perdite", "90-1"}, {"Utile", "60-1"}, {"Perdita", "60-2"},
                            {"Stato_Patrimoniale_Finale", "92-1"}, {"Stato_Patrimoniale_Iniziale", "92-2"}})
        conti.setAccount(QString::fromLatin1(key), QString::fromLatin1(csp));
}

// One workstation on a data folder.
struct Workstation {
    engine::Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    std::unique_ptr<accounting::TDM> dm;

    Workstation(const QString &dataFolder, const QString &tempFolder)
    {
        QDir().mkpath(tempFolder);
        db.openDataFolder(dataFolder, tempFolder);
        dm = std::make_unique<accounting::TDM>(db, &ui, nullptr);
    }
    QStringList warnings() const { return ui.texts(platform::ScriptedUserInteraction::Shown::Warning); }
};

struct Fixture {
    testsupport::TempDir dir;
    std::unique_ptr<Workstation> ws;

    Fixture()
    {
        engine::Database::createDataFolder(schema::catalogue(), dataFolder());
        ws = std::make_unique<Workstation>(dataFolder(), dir.file("Tmp"));
        seedChart(ws->db);
    }
    QString dataFolder() const { return dir.file("Doc"); }
};

// A line of a registration.
inline accounting::Row line(int nRiga, const QString &csp, double dare, double avere, const QString &descr = {})
{
    accounting::Row r;
    r.insert("NRIGA", nRiga);
    r.insert("CONTOSOTTOCONTO", csp);
    r.insert("DARE", dare);
    r.insert("AVERE", avere);
    r.insert("DESCRIZIONE", descr);
    r.insert("VALUTA", "EUR");
    return r;
}

// Lines of older data stored as found, past the writer's checks (on a conto,
// or on a sottoconto that got ledger accounts later): number `nReg` of a day.
inline void storeAsFound(engine::Database &db, int nReg, const QDate &date, const QList<accounting::Row> &lines, int causale = 0)
{
    for (const accounting::Row &l : lines) {
        const QStringList parts = l.value("CONTOSOTTOCONTO").toString().split('-');
        db.exec("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, ContoSottoconto, Conto, Sottoconto, Partitario, Dare, Avere, "
                "Descrizione, Causale, Valuta) SELECT COALESCE(MAX(Codice), 0) + 1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
                "'EUR' FROM Registrazioni",
                {nReg, l.value("NRIGA"), date, l.value("CONTOSOTTOCONTO"), parts.value(0),
                 parts.size() > 1 ? QVariant(parts[1]) : QVariant(), parts.size() > 2 ? QVariant(parts[2]) : QVariant(),
                 l.value("DARE").toDouble() == 0 ? QVariant() : l.value("DARE"),
                 l.value("AVERE").toDouble() == 0 ? QVariant() : l.value("AVERE"), l.value("DESCRIZIONE"), causale});
    }
}

// A sales invoice: customer in debit, sales and VAT in credit.
inline accounting::Registration salesInvoice(const QDate &date, const QString &number, double taxable, double vat)
{
    accounting::Registration reg;
    reg.data = date;
    accounting::Row customer = line(1, "10-1-C1", taxable + vat, 0, "Fattura di vendita");
    customer.insert("FATTURA", true);
    customer.insert("CAUSALE", 1);
    customer.insert("LIBROIVA", 10);
    customer.insert("NFATT", number);
    customer.insert("DFATT", date);
    customer.insert("TFATT", taxable + vat);
    reg.lines << customer;
    accounting::Row sales = line(2, "40-1", 0, taxable, "Vendite");
    sales.insert("CAUSALE", 1);
    sales.insert("LIBROIVA", 10);
    reg.lines << sales;
    accounting::Row tax = line(3, "20-1", 0, vat, "IVA");
    tax.insert("CAUSALE", 1);
    tax.insert("LIBROIVA", 10);
    reg.lines << tax;
    accounting::Row v;
    v.insert("CODIVA", "22");
    v.insert("VALUTA", "EUR");
    v.insert("IVA_PERC", 22.0);
    v.insert("IMPONIBILE", taxable);
    v.insert("IVA", vat);
    v.insert("NONDED_PERC", 0.0);
    reg.vat << v;
    reg.replaceVat = true;
    return reg;
}

inline qint64 count(engine::Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toLongLong();
}

// The program folder's accounts for the books' prints: VAT on 20-1,
// customers below 10-10, no automatic protocol number.
inline void writeBooksSettings(const QString &programFolder)
{
    platform::IniFile prg(QDir(programFolder).filePath("Tarvello.ini"));
    prg.writeString("Conti", "Erario_IVA", "20-1");
    prg.writeString("Conti", "Crediti_Clienti", "10-10");
    prg.writeString("Conti", "Protocollo_Automatico", "N");
    prg.save();
}

// Every row of the accounting tables, as text.
inline QString snapshot(engine::Database &db)
{
    QString out;
    for (const char *table : {"Registrazioni", "Fatt", "PDC"}) {
        engine::Statement st = db.prepare(QString("SELECT * FROM %1 ORDER BY rowid").arg(table));
        out += QString::fromLatin1(table) + ":\n";
        while (st.next()) {
            for (int i = 0; i < st.columnCount(); ++i)
                out += st.value(i).toString() + '|';
            out += '\n';
        }
    }
    return out;
}

} // namespace acctfixture
