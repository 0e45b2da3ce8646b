#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace engine {
class Database;
struct FieldDef;
} // namespace engine

namespace core {

// Reads rows of a catalogue table by key without moving any shared dataset:
// the key values are stored the way the engine stores them (text cut to the
// field and right-trimmed, blank as NULL), so a seek finds what an index seek
// finds; the fields read come back as their field types. Rows come in index
// order (the key fields, then the order they were written).
class RowLookup {
public:
    RowLookup(engine::Database &db, const QString &table, const QStringList &keyFields,
              const QStringList &resultFields, bool caseInsensitive = false);

    // The first row whose key fields equal the values (fewer values: the
    // leading key fields only).
    std::optional<QVariantList> find(const QVariantList &key) const;
    // Every such row.
    QList<QVariantList> findAll(const QVariantList &key) const;

private:
    QString sql(int keyCount, bool firstOnly) const;
    QList<QVariantList> run(const QVariantList &key, bool firstOnly) const;

    engine::Database &m_db;
    QString m_table;
    QList<const engine::FieldDef *> m_keys;
    QList<const engine::FieldDef *> m_results;
    bool m_caseInsensitive;
    // The statements' text by (key fields used, first row only), made once.
    mutable QList<QString> m_sqlByShape;
};

} // namespace core
