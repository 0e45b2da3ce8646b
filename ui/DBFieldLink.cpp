/*
 * Keeps one control in step with one field of a data source. Signals from the source call refresh,
 * which drops the pending flag, updates the read-only look and asks the control to show the value
 * again. userStartsEditing puts the dataset in edit state and marks input as pending. writePending
 * and writeValue write into the field through runUserAction, which reports any refusal. m_busy
 * holds refresh off while the link's own edit or write runs. onUpdateRecord writes pending input
 * when the dataset asks for it, and rejects the update when that fails.
 */
#include "ui/DBFieldLink.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DBSupport.h"

namespace ui {

using engine::DataSource;

DBFieldLink::DBFieldLink(QObject *parent) : QObject(parent) {}

void DBFieldLink::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &DBFieldLink::refresh);
        connect(source, &DataSource::currentChanged, this, &DBFieldLink::refresh);
        connect(source, &DataSource::stateChanged, this, &DBFieldLink::refresh);
        connect(source, &DataSource::recordChanged, this, [this](int changed) {
            const engine::Field *f = field();
            // A negative index, or no bound field, stands for the whole record; a change to
            // another field leaves the control alone.
            if (changed < 0 || !f || f->index() == changed)
                refresh();
        });
        connect(source, &DataSource::updateRecord, this, &DBFieldLink::onUpdateRecord);
        connect(source, &QObject::destroyed, this, [this] {
            m_modified = false;
            refresh();
        });
    }
    // Input pending for the previous source is dropped, as it cannot be written into the new one.
    m_modified = false;
    refresh();
}

void DBFieldLink::setFieldName(const QString &name)
{
    m_fieldName = name;
    m_modified = false;
    refresh();
}

engine::Dataset *DBFieldLink::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

engine::Field *DBFieldLink::field() const
{
    engine::Dataset *ds = dataset();
    if (!ds || !ds->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return ds->findField(m_fieldName);
}

bool DBFieldLink::canModify() const
{
    const engine::Field *f = field();
    return f && !f->isReadOnly() && !f->isCalculated() && !f->dataset().isReadOnly();
}

bool DBFieldLink::isEditing() const
{
    const engine::Dataset *ds = dataset();
    return ds && ds->isEditing();
}

void DBFieldLink::refresh()
{
    if (m_busy)
        return;
    m_modified = false;
    updateReadOnly();
    if (onRefresh)
        onRefresh();
}

void DBFieldLink::updateReadOnly()
{
    const bool readOnly = !canModify();
    // The first call always reports, so the control gets its read-only look as soon as it is
    // built.
    if (m_readOnlyKnown && readOnly == m_lastReadOnly)
        return;
    m_readOnlyKnown = true;
    m_lastReadOnly = readOnly;
    if (onReadOnlyChanged)
        onReadOnlyChanged(readOnly);
}

void DBFieldLink::reset()
{
    m_modified = false;
    refresh();
}

bool DBFieldLink::userStartsEditing()
{
    if (m_modified)
        return true;
    if (!canModify()) {
        refresh();
        return false;
    }
    // edit() emits stateChanged; without m_busy that refresh would show the stored value over the
    // text just typed.
    m_busy = true;
    const bool ok = runUserAction(m_ui, [this] { dataset()->edit(); });
    m_busy = false;
    if (!ok || !isEditing()) {
        refresh();
        return false;
    }
    m_modified = true;
    return true;
}

bool DBFieldLink::writePending()
{
    if (!m_modified)
        return true;
    engine::Field *f = field();
    if (!f || !isEditing() || !pendingValue) {
        // The edit ended elsewhere (cancelled, dataset closed): nothing to write into.
        refresh();
        return true;
    }
    // setValue emits recordChanged; m_busy keeps that echo from refreshing until the whole write
    // is done.
    m_busy = true;
    const bool ok = runUserAction(m_ui, [this, f] {
        const QVariant value = pendingValue();
        if (writeTyped)
            writeTyped(*f, value);
        else
            f->setValue(value);
    });
    m_busy = false;
    // On failure m_modified stays set, so the typed text remains and can be tried again.
    if (ok)
        refresh();
    return ok;
}

bool DBFieldLink::writeValue(const QVariant &value)
{
    engine::Field *f = field();
    if (!f || !canModify()) {
        refresh();
        return false;
    }
    m_busy = true;
    const bool ok = runUserAction(m_ui, [this, f, &value] {
        dataset()->edit();
        f->setValue(value);
    });
    m_busy = false;
    // The refresh runs even after a refusal, so the control shows what the field really holds.
    refresh();
    return ok;
}

void DBFieldLink::onUpdateRecord()
{
    // rejectRecordUpdate stops the post or scroll that asked for the write.
    if (m_modified && !writePending()) {
        if (engine::Dataset *ds = dataset())
            ds->rejectRecordUpdate();
        if (onRefusedOnUpdate)
            onRefusedOnUpdate();
    }
}

} // namespace ui
