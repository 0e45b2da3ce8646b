/*
 * Builds one catalogue of table definitions, shared by all engine tests, and a fixture that
 * creates a data folder from that catalogue and opens a connection on it. smallCatalogue builds
 * its catalogue on the first call and returns the same instance after that. DataFolder's members
 * are initialized in declaration order. The temporary directory exists before the two folder paths
 * are derived from it, and the Database is built on the catalogue before the constructor body
 * creates and opens the folder.
 */
#pragma once

#include "engine/Catalogue.h"
#include "engine/Database.h"
#include "tests/support/TempDir.h"

#include <QDir>

namespace enginetest {

using namespace engine;

// A small catalogue: the counters table, a document header table, the supplier
// articles and a working table of the temporary folder.
inline const Catalogue &smallCatalogue()
{
    // A function-local static set by an immediately invoked lambda is built once, on the first
    // call, and is thread-safe. The returned reference therefore stays valid for the rest of the
    // program.
    static const Catalogue c = [] {
        Catalogue cat;
        cat.add({.fileName = "Tarvello.dbf",
                 .fields = {{"TABLE", FieldType::Char, 40}, {"FIELD", FieldType::Char, 20},
                            {"NUM", FieldType::Integer}}});
        cat.add({.fileName = "doct00.DBF",
                 .fields = {{"NUMERO", FieldType::Float},
                            {"ANNO", FieldType::Char, 4},
                            {"TIPODOC", FieldType::Char, 2},
                            {"NUMDOC", FieldType::Char, 15},
                            {"DATA", FieldType::Date},
                            {"TOTALE", FieldType::Float, 0, 2},
                            {"PROVV", FieldType::Numeric, 6, 2},
                            {"DOC_RO", FieldType::Boolean},
                            {"NOTE", FieldType::Memo}},
                 .indexes = {{"NUMDOC", {"ANNO", "TIPODOC", "NUMDOC"}},
                             {"NUMERO", {"NUMERO"}, {}, true}}});
        cat.add({.fileName = "mag00.dbf",
                 .fields = {{"LISTINO", FieldType::Char, 10},
                            {"CODICE", FieldType::Char, 23},
                            {"DESCRIZION", FieldType::Char, 45},
                            {"PREZZO", FieldType::Float},
                            {"NPEZZI", FieldType::SmallInt}},
                 .indexes = {{"CODICE", {"LISTINO", "CODICE"}}}});
        cat.add({.fileName = "Listini.DBF",
                 .fields = {{"LISTINO", FieldType::Char, 2},
                            {"DESCRIZION", FieldType::Char, 40},
                            {"FISSO", FieldType::Boolean}},
                 .rows = {{"01", "Listino base", true}, {"02", "Listino rivenditori", true}}});
        cat.add({.fileName = "SCADENZE.DB",
                 .format = TableFormat::Paradox,
                 .fields = {{"NUMERO", FieldType::Integer}, {"DATA", FieldType::Date}}});
        // This is the only entry placed in TableLocation::TempFolder, so it depends on the second
        // folder passed to openDataFolder.
        cat.add({.fileName = "dett00.DBF",
                 .location = TableLocation::TempFolder,
                 .fields = {{"NUMERO", FieldType::Float}, {"RIGA", FieldType::Float},
                            {"STATO", FieldType::Char, 1}},
                 .indexes = {{"RIGA", {"RIGA"}}}});
        cat.add({.fileName = "INDICI.DB",
                 .format = TableFormat::Paradox,
                 .location = TableLocation::ProgramFolder,
                 .fields = {{"ID", FieldType::Integer}, {"TABELLA", FieldType::Char, 40}}});
        return cat;
    }();
    return c;
}

// A fresh data folder and temporary folder with an open connection.
struct DataFolder {
    // It must stay first: data and temp call dir.file during their own initialization, so moving
    // this member below them would use dir before it is constructed.
    testsupport::TempDir dir;
    QString data = dir.file("Dati");
    QString temp = dir.file("Tmp");
    Database db{smallCatalogue()};

    DataFolder()
    {
        // The tables must be created from the same catalogue before openDataFolder runs, because
        // the Database member was constructed before this body.
        Database::createDataFolder(smallCatalogue(), data);
        db.openDataFolder(data, temp);
    }
};

} // namespace enginetest
