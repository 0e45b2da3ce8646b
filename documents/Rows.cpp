/*
 * Turns query results into plain maps so callers need no open dataset. ReadRows runs the statement
 * into a temporary in-memory table and copies every row. The other functions narrow that down to
 * the first row, a lookup by one key value, or the header fields of a payment term.
 */
#include "documents/Rows.h"

#include "core/Dati.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/SqlStatement.h"

namespace documents {

QList<QVariantMap> ReadRows(core::TDati &dati, const engine::SqlStatement &statement)
{
    engine::MemTable table(dati.database());
    table.setName(QStringLiteral("DocumentiLettura"));
    QList<QVariantMap> rows;
    // When OpenSql fails, the result is an empty list, the same as a query that matches nothing.
    if (!dati.OpenSql(statement.serverText(), &table, true))
        return rows;
    if (!table.isActive())
        table.open();
    for (table.first(); !table.eof(); table.next()) {
        QVariantMap row;
        for (int i = 0; i < table.fieldCount(); ++i)
            row.insert(table.field(i).name().toUpper(), table.field(i).value());
        rows << row;
    }
    table.close();
    return rows;
}

std::optional<QVariantMap> ReadRow(core::TDati &dati, const engine::SqlStatement &statement)
{
    const QList<QVariantMap> rows = ReadRows(dati, statement);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QVariantMap> ReadByKey(core::TDati &dati, const QString &table, const QString &keyField,
                                     const QVariant &value)
{
    engine::SqlStatement st(QStringLiteral("SELECT * FROM ") + table);
    // The key value goes through the statement's value() call, while the table and field names are
    // joined into the text as given.
    st.line(QStringLiteral("WHERE ") + keyField + QStringLiteral(" = ")).value(value);
    return ReadRow(dati, st);
}

QList<std::pair<QString, QVariant>> PaymentTermsFields(core::TDati &dati, const QVariant &code)
{
    const auto terms = ReadByKey(dati, QStringLiteral("PAG00"), QStringLiteral("CODICE"), code);
    // A missing term gives three entries and leaves IVASPBANCA out, so a caller applying the list
    // keeps whatever that field held. A found term gives all four.
    if (!terms)
        return {{QStringLiteral("DESPAG"), QVariant()}, {QStringLiteral("SCPAG"), 0}, {QStringLiteral("SPESEBANCA"), 0}};
    return {{QStringLiteral("DESPAG"), terms->value(QStringLiteral("DESCRIZION"))},
            {QStringLiteral("SCPAG"), terms->value(QStringLiteral("SCONTO"))},
            {QStringLiteral("SPESEBANCA"), terms->value(QStringLiteral("SPESEINC"))},
            {QStringLiteral("IVASPBANCA"), terms->value(QStringLiteral("CODIVA"))}};
}

} // namespace documents
