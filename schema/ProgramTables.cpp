#include "schema/SchemaParts.h"
#include "schema/TableBuilder.h"

// The program folder's own table: the index definitions that the index
// rebuild reads and the start-up copies into Tarvello.ini.

namespace schema {

using namespace build;

void addProgramTables(engine::Catalogue &c)
{
    c.add(dbase("INDICI.DBF",
                {whole("ID"), text("PRG", 20), text("SEZIONE", 40), text("TITOLO", 40),
                 text("DATABASE", 20), text("TABELLA", 40), text("TIPO", 5), text("INDICE", 40),
                 text("CAMPI", 254), flag("PRIMARY"), flag("UNIQUE"), flag("DESCENDING"),
                 flag("CASEINSENS"), flag("EXPRESSION"), flag("FIRST")},
                {index("ID", {"ID"})}, engine::TableLocation::ProgramFolder));
}

} // namespace schema
