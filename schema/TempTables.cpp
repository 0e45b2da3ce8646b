#include "schema/SchemaParts.h"
#include "schema/TableBuilder.h"

// The per-workstation temporary folder: the open document's working lines and
// the print copies of a header and its printable lines. The print copies are
// made anew from the datasets they copy; these are their usual layouts.

namespace schema {

using namespace build;

void addTempTables(engine::Catalogue &c)
{
    const auto temp = engine::TableLocation::TempFolder;
    c.add(dbase("dett00.DBF", documentLineFields(true), {index("RIGA", {"RIGA"})}, temp));
    c.add(dbase("Test01.dbf", documentHeaderFields(), {}, temp));
    c.add(dbase("Dett01.dbf", documentLineFields(true), {index("RIGA", {"RIGA"})}, temp));
}

} // namespace schema
