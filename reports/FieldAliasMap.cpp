/*
 * Reads and writes field-alias maps as JSON: an object with a format tag, a version and a "fields"
 * array of table, field and alias rows. load refuses a file that cannot be opened, exceeds 8 MiB,
 * is not a JSON object, has another format tag, a version above 1 or a row without a field name,
 * throwing TemplateError. save writes the rows sorted by field name. find and aliasOf look names
 * up without regard to case, and pathFor names the map's file in the data folder.
 */
#include "reports/FieldAliasMap.h"

#include "reports/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace reports {

namespace {
constexpr const char *FormatName = "tarvello-fieldmap";
constexpr qint64 MaxAliasFileSize = 8 * 1024 * 1024;

// Every content check in load fails through here, so all such messages share one wording naming
// the path.
[[noreturn]] void fail(const QString &path, const QString &why)
{
    throw TemplateError(QStringLiteral("Mappa dei campi %1 non valida: %2.").arg(path, why));
}
} // namespace

FieldAliasMap FieldAliasMap::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TemplateError(QStringLiteral("Impossibile leggere la mappa dei campi %1.").arg(path));
    // Checked before readAll, so an oversized file is never read into memory.
    if (f.size() > MaxAliasFileSize)
        fail(path, QStringLiteral("file troppo grande"));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        fail(path, QStringLiteral("testo illeggibile"));
    const QJsonObject root = doc.object();
    if (root.value(QLatin1String("format")).toString() != QLatin1String(FormatName))
        fail(path, QStringLiteral("non è una mappa dei campi"));
    // A missing version reads as 0 and is accepted; only numbers above 1 are refused.
    if (root.value(QLatin1String("version")).toInt() > 1)
        fail(path, QStringLiteral("versione più recente di quella del programma"));
    FieldAliasMap map;
    for (const QJsonValue &v : root.value(QLatin1String("fields")).toArray()) {
        // A non-object entry becomes an empty object; its field is then empty and the file is
        // refused below.
        const QJsonObject o = v.toObject();
        FieldAlias row{o.value(QLatin1String("table")).toString(), o.value(QLatin1String("field")).toString(),
                       o.value(QLatin1String("alias")).toString()};
        if (row.field.isEmpty())
            fail(path, QStringLiteral("riga senza nome di campo"));
        map.rows << row;
    }
    return map;
}

void FieldAliasMap::save(const QString &path) const
{
    QList<FieldAlias> sorted = rows;
    // stable_sort keeps rows whose field names differ only in case in their existing order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const FieldAlias &a, const FieldAlias &b) {
        return a.field.compare(b.field, Qt::CaseInsensitive) < 0;
    });
    QJsonArray fields;
    for (const FieldAlias &r : sorted)
        fields << QJsonObject{{QStringLiteral("table"), r.table},
                              {QStringLiteral("field"), r.field},
                              {QStringLiteral("alias"), r.alias.trimmed().isEmpty() ? r.field : r.alias}};
    const QJsonObject root{{QStringLiteral("format"), QString::fromLatin1(FormatName)},
                           {QStringLiteral("version"), 1},
                           {QStringLiteral("fields"), fields}};
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the path only on commit, so a failed save
    // leaves the earlier map in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 ||
        !f.commit())
        throw TemplateError(QStringLiteral("Impossibile salvare la mappa dei campi %1.").arg(path));
}

const FieldAlias *FieldAliasMap::find(const QString &field) const
{
    // When two rows differ only in case, the first one in the list wins.
    for (const FieldAlias &r : rows)
        if (r.field.compare(field, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

QString FieldAliasMap::aliasOf(const QString &field) const
{
    const FieldAlias *r = find(field);
    // A missing row or an empty alias gives back the field name unchanged.
    return r && !r->alias.isEmpty() ? r->alias : field;
}

QString FieldAliasMap::pathFor(const QString &dataFolder, const QString &mapName)
{
    const QFileInfo info(mapName);
    // Any folder part of mapName is dropped. For example, "maps/Testata.map" gives "Testata",
    // "Testata" stays as it is, and "a.b.c" gives "a.b"; ".dv" is then appended.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(dataFolder).filePath(base + QStringLiteral(".dv"));
}

} // namespace reports
