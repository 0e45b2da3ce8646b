/*
 * Keeps the header values a recalculation computed for one open document, keyed by its NUMERO, and
 * lays them over the stored header row. WorkingTotalsShown puts the waiting values into a row in
 * edit state, and Post stores the row with the old values back in place, so they keep waiting,
 * except those the user changed, which Drop then forgets.
 */
#include "core/WorkingTotals.h"

#include "engine/Dataset.h"

#include <algorithm>

namespace core {

namespace {

// The NUMERO of a header dataset's current row; -1 without one.
qint64 numeroOf(const engine::Dataset &header)
{
    // No active dataset or no current record gives -1, which For and Value never match because
    // they require a NUMERO of 0 or more.
    if (!header.isActive() || !header.currentRecord())
        return -1;
    const engine::Field *f = header.findField(QStringLiteral("NUMERO"));
    return f && !f->isNull() ? qint64(f->asFloat()) : -1;
}

} // namespace

void WorkingTotals::Set(qint64 numero, const Values &values)
{
    // A different NUMERO discards the earlier document's values first, so values of two headers
    // never mix.
    if (numero != m_numero) {
        m_values.clear();
        m_numero = numero;
    }
    for (const auto &[field, value] : values) {
        // Names match case-insensitively: a known field keeps its place and takes the new value,
        // and a new one goes at the end, so the write order is the order in which fields first
        // appeared.
        auto same = std::find_if(m_values.begin(), m_values.end(), [&field = field](const auto &v) {
            return v.first.compare(field, Qt::CaseInsensitive) == 0;
        });
        if (same != m_values.end())
            same->second = value;
        else
            m_values.append({field, value});
    }
}

void WorkingTotals::Drop(qint64 numero, const QStringList &fields)
{
    if (numero != m_numero)
        return;
    m_values.removeIf([&](const auto &v) { return fields.contains(v.first, Qt::CaseInsensitive); });
}

void WorkingTotals::Clear()
{
    m_numero = -1;
    m_values.clear();
}

WorkingTotals::Values WorkingTotals::For(qint64 numero) const
{
    // Clear sets m_numero to -1, but a negative NUMERO never matches, so nothing is returned then.
    return numero >= 0 && numero == m_numero ? m_values : Values{};
}

WorkingTotals::Values WorkingTotals::For(const engine::Dataset &header) const
{
    return For(numeroOf(header));
}

QVariant WorkingTotals::Value(const engine::Dataset &header, const QString &field) const
{
    const qint64 numero = numeroOf(header);
    if (numero >= 0 && numero == m_numero)
        for (const auto &[name, value] : m_values)
            if (name.compare(field, Qt::CaseInsensitive) == 0)
                return value;
    // With no waiting value, the row's own field is used; a field the dataset lacks gives a null
    // QVariant.
    const engine::Field *f = header.findField(field);
    return f ? f->value() : QVariant();
}

WorkingTotalsShown::WorkingTotalsShown(WorkingTotals &totals, engine::Dataset &header)
    : m_totals(totals), m_header(header), m_numero(numeroOf(header))
{
    for (const auto &[name, value] : totals.For(m_numero)) {
        engine::Field *f = header.findField(name);
        if (!f)
            continue;
        Shown s{name, f->value(), QVariant()};
        f->setValue(value);
        // Keeps the value as read back from the field, which may convert it; Post compares against
        // this.
        s.shown = f->value(); // as the field keeps it
        m_shown.append(s);
    }
}

void WorkingTotalsShown::Post()
{
    QStringList typedOver;
    QList<const Shown *> restored;
    for (const Shown &s : m_shown) {
        engine::Field &f = m_header.fieldByName(s.field);
        // A value that differs from the one shown means the user typed over it: it stays in the
        // row to be stored, and its name is collected for Drop.
        if (f.value() != s.shown) {
            typedOver << s.field;
            continue;
        }
        f.setValue(s.stored);
        restored << &s;
    }
    try {
        m_header.post();
    } catch (...) {
        // On a refused post, the restored fields get the shown values back while the row is still
        // in edit state, and the exception goes on.
        if (m_header.isEditing())
            for (const Shown *s : restored)
                m_header.fieldByName(s->field).setValue(s->shown);
        throw;
    }
    // Runs only after a successful post.
    m_totals.Drop(m_numero, typedOver);
}

} // namespace core
