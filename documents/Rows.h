#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace core {
class TDati;
}
namespace engine {
class SqlStatement;
}

namespace documents {

// The rows a statement gives, through the data module's SQL gateway (local
// or on the data server), as maps of upper-case field names to values. A
// statement that fails has shown its message and gives no rows.
QList<QVariantMap> ReadRows(core::TDati &dati, const engine::SqlStatement &statement);
// The first row, or none.
std::optional<QVariantMap> ReadRow(core::TDati &dati, const engine::SqlStatement &statement);
// The first row of a table whose key field holds the value.
std::optional<QVariantMap> ReadByKey(core::TDati &dati, const QString &table, const QString &keyField,
                                     const QVariant &value);

// The header fields that a payment term fills (DESPAG, SCPAG, SPESEBANCA,
// IVASPBANCA), by field name; a term that does not exist clears the first three.
QList<std::pair<QString, QVariant>> PaymentTermsFields(core::TDati &dati, const QVariant &code);

} // namespace documents
