#pragma once

#include <QList>
#include <QString>

namespace reports {

// The display names of a dataset's fields for the designer and the report
// wizard (a ".dv" file): rows of table name, field name and alias. Stored as
// UTF-8 JSON text ("format": "tarvello-fieldmap", "version": 1) with the rows
// in ascending order of field name, compared without regard to case.
struct FieldAlias {
    QString table; // the name the fields are grouped under ("Tabella")
    QString field;
    QString alias;
};

class FieldAliasMap {
public:
    QList<FieldAlias> rows;

    // Reads a map; a file that cannot be read or is damaged raises TemplateError.
    static FieldAliasMap load(const QString &path);
    // Writes the rows sorted by field name; a row without alias gets its field name.
    void save(const QString &path) const;

    // The alias of a field (its name when it has none or no row).
    QString aliasOf(const QString &field) const;
    const FieldAlias *find(const QString &field) const;

    // <data folder>/<map name with its extension replaced by ".dv">.
    static QString pathFor(const QString &dataFolder, const QString &mapName);
};

} // namespace reports
