#pragma once

#include "engine/Catalogue.h"

// The catalogue is put together by area; each function adds the tables of one area.
namespace schema {

void addWarehouseTables(engine::Catalogue &catalogue);  // articles, price lists, causals
void addDocumentTables(engine::Catalogue &catalogue);   // documents and master records
void addDueDateTables(engine::Catalogue &catalogue);    // due dates, payments, RiBa, work sites
void addAccountingTables(engine::Catalogue &catalogue); // the accounting program's tables
void addCashBookTables(engine::Catalogue &catalogue);   // the cash book's tables
void addTempTables(engine::Catalogue &catalogue);       // the temporary folder's working tables
void addProgramTables(engine::Catalogue &catalogue);    // the program folder's tables

// Field lists shared by more than one table.
QList<engine::FieldDef> documentHeaderFields(); // doct00.DBF and its print copy Test01.dbf
// docd00.DBF; with the line state STATO the working lines dett00.DBF and Dett01.dbf.
QList<engine::FieldDef> documentLineFields(bool withState);

} // namespace schema
