#pragma once

#include "engine/TableDef.h"

#include <initializer_list>

// Small helpers that keep the table definitions of the catalogue compact.
namespace schema::build {

using engine::FieldDef;
using engine::IndexDef;
using engine::TableDef;

// Fields.
FieldDef text(const char *name, int size);                // CHAR(size)
FieldDef required(FieldDef field);                        // the same field, required
FieldDef real(const char *name);                          // FLOAT, not rounded
FieldDef real(const char *name, int size, int decimals);  // FLOAT rounded to decimals (e.g. 17.4)
FieldDef small(const char *name);                         // SMALLINT
FieldDef whole(const char *name);                         // INTEGER (32-bit)
FieldDef flag(const char *name);                          // BOOLEAN
FieldDef date(const char *name);                          // DATE
FieldDef memo(const char *name);                          // MEMO

// Indexes: an index on key fields in order; unique and case-insensitive variants.
IndexDef index(const char *name, std::initializer_list<const char *> fields);
IndexDef uniqueIndex(const char *name, std::initializer_list<const char *> fields);
IndexDef caseInsensitiveIndex(const char *name, std::initializer_list<const char *> fields);

// Tables. The SQLite name is the file's base name unless given.
TableDef dbase(const char *fileName, QList<FieldDef> fields, QList<IndexDef> indexes = {},
               engine::TableLocation location = engine::TableLocation::DataFolder);
TableDef paradox(const char *fileName, QList<FieldDef> fields, QList<IndexDef> indexes = {});

// Appends the fields of `more` to `fields`.
QList<FieldDef> operator+(QList<FieldDef> fields, const QList<FieldDef> &more);

} // namespace schema::build
