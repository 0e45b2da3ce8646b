/*
 * The catalogue is built on the first call, area by area in a fixed order, and every later call
 * returns that same instance.
 */
#include "schema/Schema.h"

#include "schema/SchemaParts.h"

namespace schema {

const engine::Catalogue &catalogue()
{
    static const engine::Catalogue c = [] {
        engine::Catalogue built;
        addWarehouseTables(built);
        addDocumentTables(built);
        addDueDateTables(built);
        addAccountingTables(built);
        addCashBookTables(built);
        addTempTables(built);
        addProgramTables(built);
        return built;
    }();
    return c;
}

} // namespace schema
