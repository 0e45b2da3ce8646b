/*
 * Turns short calls into the engine's field, index and table definitions. Names are read as
 * Latin-1, and designated initialisers leave every member not named at the struct's own default.
 * Field helpers give one type each, the index helpers differ only in the flag they set, and the
 * table helpers fix the file format and, for Paradox, the folder.
 */
#include "schema/TableBuilder.h"

namespace schema::build {

using engine::FieldType;

// The size is the CHAR width: text("CAP", 5) gives a 5-character field.
FieldDef text(const char *name, int size)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Char, .size = size};
}

FieldDef required(FieldDef field)
{
    field.required = true;
    return field;
}

// No size or decimals are set, so both keep the struct's defaults, unlike the three-argument form
// used for e.g. IMP_RIT (17, 4).
FieldDef real(const char *name)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Float};
}

FieldDef real(const char *name, int size, int decimals)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Float, .size = size,
            .decimals = decimals};
}

FieldDef small(const char *name)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::SmallInt};
}

FieldDef whole(const char *name)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Integer};
}

FieldDef flag(const char *name)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Boolean};
}

FieldDef date(const char *name)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Date};
}

FieldDef memo(const char *name)
{
    return {.name = QString::fromLatin1(name), .type = FieldType::Memo};
}

namespace {
// Keeps the given order, which is the key order of the index.
QStringList names(std::initializer_list<const char *> fields)
{
    QStringList out;
    for (const char *f : fields)
        out << QString::fromLatin1(f);
    return out;
}
} // namespace

IndexDef index(const char *name, std::initializer_list<const char *> fields)
{
    return {.name = QString::fromLatin1(name), .fields = names(fields)};
}

// Built from a plain index, so name and field order match index(); only the unique flag differs.
IndexDef uniqueIndex(const char *name, std::initializer_list<const char *> fields)
{
    IndexDef ix = index(name, fields);
    ix.unique = true;
    return ix;
}

IndexDef caseInsensitiveIndex(const char *name, std::initializer_list<const char *> fields)
{
    IndexDef ix = index(name, fields);
    ix.caseInsensitive = true;
    return ix;
}

// dBase tables may be placed in any folder, as INDICI.DBF in the program folder and the temporary
// tables show.
TableDef dbase(const char *fileName, QList<FieldDef> fields, QList<IndexDef> indexes,
               engine::TableLocation location)
{
    return {.fileName = QString::fromLatin1(fileName), .format = engine::TableFormat::Dbase,
            .location = location, .fields = std::move(fields), .indexes = std::move(indexes)};
}

// Paradox tables take no location: they are always put in the data folder.
TableDef paradox(const char *fileName, QList<FieldDef> fields, QList<IndexDef> indexes)
{
    return {.fileName = QString::fromLatin1(fileName), .format = engine::TableFormat::Paradox,
            .location = engine::TableLocation::DataFolder, .fields = std::move(fields),
            .indexes = std::move(indexes)};
}

// The left list is taken by value, so the caller's list stays as it was; 3 fields plus 2 gives 5,
// the left ones first.
QList<FieldDef> operator+(QList<FieldDef> fields, const QList<FieldDef> &more)
{
    fields.append(more);
    return fields;
}

} // namespace schema::build
