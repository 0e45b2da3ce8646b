#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace engine {
class Database;
class Table;
}

namespace core {

// Where a master record is used: documents, their lines, due dates, bank
// receipts, price lists, the stock, work sites and the books. One routine
// answers for every table whose records others name; each delete path asks
// it before the row goes.
class RecordUses {
public:
    // The uses of the record of `table` (a catalogue file name: "IVA.dbf",
    // "CLI00.DBF", "Listino.dbf", "PAG00.DBF", "DOC00.DBF", "CAUSMAG.DBF",
    // "Banca.DBF", "TutteCausali.db") whose key is `key`, each as a text such
    // as "3 righe di documenti (FA 1/2026, FA 2/2026, ...)"; none for a record
    // nobody names, or a table with no uses known.
    static QStringList Of(engine::Database &db, const QString &table, const QVariant &key);
    // The refusal to delete it, naming its uses; empty when it is not used.
    // `what` names the record ("il codice IVA \"22\"").
    static QString DeleteRefusal(engine::Database &db, const QString &table, const QVariant &key,
                                 const QString &what);
    // The refusal to delete the current row of `table`, named by its code
    // ("il codice IVA \"22\""); empty when it is not used, or the table is
    // not guarded here. Asked before the delete is asked, and again where the
    // row is written.
    static QString RowDeleteRefusal(engine::Table &table);
    // The key of the current row of a guarded `table` (invalid when it is not guarded).
    static QVariant RowKey(engine::Table &table);
    // The refusal to change the key of the current row of `table` away from
    // `storedKey`, the key it is stored under, while others name that key;
    // empty when the key stays, or nobody names it.
    static QString RowKeyChangeRefusal(engine::Table &table, const QVariant &storedKey);
    // Whether the table's records are guarded here.
    static bool Guards(const QString &table);
};

} // namespace core
