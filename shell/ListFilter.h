#pragma once

#include <QString>
#include <QVariant>

namespace engine {
struct TableDef;
}

namespace shell {

// The filter expression of a list window, read into a condition on the
// table's stored fields whose values are bound, never pasted into SQL.
//
// The expression is the usual one of table filters: comparisons of a field
// with a value, `FIELD = 'text'`, `PREZZO >= 10.5`, `DATA < '31/12/2024'`,
// `ATTIVO = TRUE`, joined by AND, OR and NOT with parentheses. Texts stand
// between single or double quotes (the quote doubled inside); dates are
// written dd/mm/yyyy or yyyy-mm-dd. A blank text equals an empty field.
// Anything else (an unknown field, a stray character, a missing quote) is
// refused with a clear message.
class ListFilter {
public:
    struct Condition {
        QString sql;         // in SQLite's dialect, on the table's columns
        QVariantList params; // the values, in order
    };

    // Throws engine::EngineError ("Filtro non valido: ...") for text it cannot read.
    static Condition parse(const engine::TableDef &table, const QString &expression);

    // The expression that keeps the rows whose field equals the value; any
    // value, quotes included, reads back as itself.
    static QString equals(const QString &fieldName, const QVariant &value);
};

} // namespace shell
