/*
 * Puts report data behind one row interface. DatasetSource reads an engine dataset's current row,
 * and RowsSource holds rows in memory. ReportData collects the sources, keeps one of them as the
 * detail source, and resolves field names, either plain or written as "source.field", to a source
 * and a field index.
 */
#include "reports/ReportData.h"

#include "engine/Dataset.h"

namespace reports {

DatasetSource::DatasetSource(const QString &name, engine::Dataset &dataset)
    : m_name(name), m_dataset(dataset)
{
}

QStringList DatasetSource::fieldNames() const
{
    QStringList out;
    for (int i = 0; i < m_dataset.fieldCount(); ++i)
        out << m_dataset.field(i).name();
    return out;
}

int DatasetSource::fieldIndex(const QString &field) const
{
    const engine::Field *f = m_dataset.findField(field);
    return f ? f->index() : -1;
}

QVariant DatasetSource::value(int field) const
{
    // A closed dataset, an index out of range or an empty dataset gives a null value instead of
    // reading a field.
    if (!m_dataset.isActive() || field < 0 || field >= m_dataset.fieldCount())
        return {};
    if (m_dataset.isEmpty())
        return {};
    return m_dataset.field(field).value();
}

int DatasetSource::decimals(int field) const
{
    if (field < 0 || field >= m_dataset.fieldCount())
        return -1;
    const engine::Field &f = m_dataset.field(field);
    // Only Numeric and Float fields report decimals, and only positive counts; every other case
    // gives -1.
    if (f.type() == engine::FieldType::Numeric || f.type() == engine::FieldType::Float)
        return f.decimals() > 0 ? f.decimals() : -1;
    return -1;
}

void DatasetSource::first()
{
    // Moving a closed dataset does nothing and eof reports true for it, so a loop over a closed
    // source ends at once.
    if (m_dataset.isActive())
        m_dataset.first();
}

void DatasetSource::next()
{
    if (m_dataset.isActive())
        m_dataset.next();
}

bool DatasetSource::eof() const
{
    return !m_dataset.isActive() || m_dataset.eof();
}

RowsSource::RowsSource(const QString &name, const QStringList &fields)
    : m_name(name), m_fields(fields), m_decimals(size_t(fields.size()), -1)
{
}

void RowsSource::addRow(const QVariantList &values)
{
    QVariantList row = values;
    // Short rows are padded with nulls up to the field count, so 2 values for 4 fields get 2
    // nulls; longer rows are kept whole, but value reads only indexes below the field count.
    while (row.size() < m_fields.size())
        row << QVariant();
    m_rows.push_back(row);
}

void RowsSource::setDecimals(int field, int decimals)
{
    if (field >= 0 && field < int(m_decimals.size()))
        m_decimals[size_t(field)] = decimals;
}

int RowsSource::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant RowsSource::value(int field) const
{
    if (m_pos < 0 || m_pos >= int(m_rows.size()) || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[size_t(m_pos)][field];
}

int RowsSource::decimals(int field) const
{
    return field >= 0 && field < int(m_decimals.size()) ? m_decimals[size_t(field)] : -1;
}

void ReportData::add(ReportSource *source, bool detail)
{
    // A null source is ignored.
    if (!source)
        return;
    m_sources << source;
    // The first source added becomes the detail until a source is added with detail set, which
    // then replaces it.
    if (detail || !m_detail)
        m_detail = source;
}

void ReportData::add(std::unique_ptr<ReportSource> source, bool detail)
{
    // The raw pointer is taken before the move; m_owned keeps the source alive while m_sources
    // points to it.
    ReportSource *s = source.get();
    m_owned.push_back(std::move(source));
    add(s, detail);
}

ReportSource *ReportData::detail() const
{
    return m_detail;
}

ReportSource *ReportData::source(const QString &name) const
{
    for (ReportSource *s : m_sources)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

bool ReportData::setDetail(const QString &name)
{
    if (ReportSource *s = source(name)) {
        m_detail = s;
        return true;
    }
    return false;
}

ReportData::FieldRef ReportData::resolve(const QString &field) const
{
    FieldRef ref;
    const int dot = field.indexOf(u'.');
    // A prefix names a source only when the dot is not the first character. With a known source,
    // its index is returned even when it is -1, without looking further; an unknown prefix falls
    // through, and the whole string is searched as a field name.
    if (dot > 0) {
        if (ReportSource *s = source(field.left(dot))) {
            ref.source = s;
            ref.index = s->fieldIndex(field.mid(dot + 1));
            return ref;
        }
    }
    // The detail source is searched first, then every source in the order they were added.
    if (m_detail) {
        const int i = m_detail->fieldIndex(field);
        if (i >= 0)
            return {m_detail, i};
    }
    for (ReportSource *s : m_sources) {
        const int i = s->fieldIndex(field);
        if (i >= 0)
            return {s, i};
    }
    return ref;
}

QStringList ReportData::qualifiedFieldNames() const
{
    QStringList out;
    for (ReportSource *s : m_sources)
        for (const QString &f : s->fieldNames())
            out << s->name() + u'.' + f;
    return out;
}

} // namespace reports
