// What holds a stored document (read-only mark, a due date made from it, a
// registration of the books that booked it), read from the rows that the due
// dates and the books write, for the same invoice number of two customers.

#include "core/DocumentHold.h"

#include "tests/core/DocumentFixture.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    QString customer;     // the invoice's CODCLI
    bool readOnly = false;
    bool booked = true;   // BloccoDoc
    QStringList rows;     // statements that book it (or another document)
    QString held;         // "" (free), "sola lettura", "scadenza <key>", "registrazione <n>/<year>"
};

QString describe(const core::DocumentHold &h)
{
    using K = core::DocumentHold::Kind;
    switch (h.kind) {
    case K::None:
        return {};
    case K::ReadOnly:
        return QStringLiteral("sola lettura");
    case K::DueDate:
        return QStringLiteral("scadenza ") + h.dueDateKey;
    case K::Registration:
        return QStringLiteral("registrazione %1/%2").arg(h.registration).arg(h.registrationYear);
    }
    return {};
}

const QString Identity = QStringLiteral("'2024FA") + QString(14, u' ') + QStringLiteral("5'");

QString registration(int nReg, int riga, const QString &partitario)
{
    return QStringLiteral("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, CodiceInt, Partitario) VALUES "
                          "(%1, %2, %3, '2024-04-02', %4, %5)")
        .arg(nReg * 10 + riga)
        .arg(nReg)
        .arg(riga)
        .arg(Identity, partitario.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + partitario + QLatin1Char('\''));
}

// A registration line naming the document it books (its internal number).
QString referenced(int nReg, int riga, const QString &partitario, int numero)
{
    return QStringLiteral("INSERT INTO Registrazioni (Codice, NReg, NRiga, Data, CodiceInt, Partitario, NumeroDoc) VALUES "
                          "(%1, %2, %3, '2024-04-02', %4, %5, %6)")
        .arg(nReg * 10 + riga)
        .arg(nReg)
        .arg(riga)
        .arg(Identity, partitario.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + partitario + QLatin1Char('\''))
        .arg(numero);
}

TEST(DocumentHold, TheDueDatesAndTheBooksHoldTheirOwnDocumentOnly)
{
    const QString dueByInstalment = QStringLiteral(
        "INSERT INTO SCADENZE (CHIAVE, DATA, TIPODOC, CODDOC, IMPORTO) VALUES ('4-2024', '2024-04-30', 'FA', '%1', 61)")
                                        .arg(QStringLiteral("5"), 15);
    // C1's own invoice FA 5 of 2024, beside C2's.
    const QString otherCustomersInvoice = QStringLiteral(
        "INSERT INTO doct00 (NUMERO, ANNO, TIPODOC, NUMDOC, CODCLI) VALUES (901, '2024', 'FA', '%1', 'C1')").arg(QStringLiteral("5"), 15);
    const Case cases[] = {
        {"libero", "C1", false, true, {}, ""},
        {"sola lettura", "C1", true, false, {}, "sola lettura"},
        {"scadenza del documento", "C1", false, true,
         {"INSERT INTO SCADENZE (CHIAVE, NUMERO, IMPORTO) VALUES ('2-2024', 900, 61)"}, "scadenza 2-2024"},
        {"scadenza di una rata, senza numero interno", "C1", false, true, {dueByInstalment}, "scadenza 4-2024"},
        {"registrazione sul cliente", "C1", false, true, {registration(3, 1, "C1"), registration(3, 2, {})},
         "registrazione 3/2024"},
        {"registrazione sul sottoconto del cliente", "C2", false, true, {registration(4, 1, "R02")},
         "registrazione 4/2024"},
        {"stesso numero di un altro cliente", "C2", false, true,
         {registration(5, 1, "C1"), registration(5, 2, {}), otherCustomersInvoice}, ""},
        // The document alone with its number: its registration, whatever
        // customer its line was moved to since.
        {"riga del cliente spostata", "C1", false, true, {registration(7, 1, "C9"), registration(7, 2, {})},
         "registrazione 7/2024"},
        // A registration naming its document holds it and no other, whatever
        // customer its lines name.
        {"registrazione che nomina il documento, sul cliente dell'altro", "C2", false, true,
         {referenced(8, 1, "C1", 900), referenced(8, 2, {}, 900), otherCustomersInvoice}, "registrazione 8/2024"},
        {"registrazione che nomina l'altro documento, sul cliente", "C2", false, true,
         {referenced(9, 1, "C2", 901), otherCustomersInvoice}, ""},
        {"corrispettivi, senza cliente", "C1", false, true, {registration(6, 1, {}), registration(6, 2, {})},
         "registrazione 6/2024"},
        {"senza BloccoDoc", "C1", false, false, {registration(3, 1, "C1"), dueByInstalment}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        docfixture::DocumentFixture f;
        engine::Database &db = f.ws->db;
        db.exec("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, CONTO) VALUES ('C2', 'C', 'Bianchi', '1200-0001-R02')");
        for (const QString &sql : c.rows)
            db.exec(sql);
        const QVariantMap header{{"NUMERO", 900.0},
                                 {"ANNO", "2024"},
                                 {"TIPODOC", "FA"},
                                 {"NUMDOC", QStringLiteral("5").rightJustified(15)},
                                 {"CODCLI", c.customer},
                                 {"DATA", QDate(2024, 3, 15)},
                                 {"DOC_RO", c.readOnly},
                                 {"IMP1", 61.0},
                                 {"SCAD1", QDate(2024, 4, 30)}};
        const core::HeaderValues values = [&header](const char *field) { return header.value(QLatin1String(field)); };
        EXPECT_EQ(describe(core::FindDocumentHold(db, values, c.booked)), c.held);
    }
}

} // namespace
