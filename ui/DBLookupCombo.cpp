/*
 * Fills a combo box from a look-up dataset and keeps its current entry matched to the bound field.
 * reloadList reads every row of the list source: the item text comes from the shown fields, and
 * the item data from the key field. showValue then selects the entry whose data matches the
 * field's value according to sameKey. A user's choice (activated) writes that entry's data through
 * the link's writeValue. Signals are blocked while the list is cleared, refilled or reselected.
 */
#include "ui/DBLookupCombo.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DBSupport.h"

#include <QSignalBlocker>

namespace ui {

using engine::DataSource;

namespace {

// Two nulls (invalid or null) match only each other. Strings are compared trimmed, so "A  "
// matches "A". Dates are compared as dates, and anything else as doubles, so 3 matches 3.0.
bool sameKey(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().trimmed() == b.toString().trimmed();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    return a.toDouble() == b.toDouble();
}

} // namespace

DBLookupCombo::DBLookupCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    m_link.onRefresh = [this] { showValue(); };
    m_link.onReadOnlyChanged = [this](bool readOnly) { setEnabled(!readOnly); };
    // The index is checked so that -1 never writes a value.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_link.writeValue(itemData(index));
    });
    m_link.reset();
}

void DBLookupCombo::setListSource(DataSource *source)
{
    if (m_listSource == source)
        return;
    if (m_listSource)
        disconnect(m_listSource, nullptr, this, nullptr);
    m_listSource = source;
    if (source) {
        // Only changes of the rows matter; moving through the look-up table does not.
        connect(source, &DataSource::dataSetChanged, this, &DBLookupCombo::reloadList);
        connect(source, &QObject::destroyed, this, &DBLookupCombo::reloadList);
    }
    reloadList();
}

void DBLookupCombo::setKeyField(const QString &name)
{
    m_keyField = name;
    reloadList();
}

void DBLookupCombo::setListField(const QString &name)
{
    m_listField = name;
    reloadList();
}

void DBLookupCombo::reloadList()
{
    const QSignalBlocker block(this);
    clear();
    engine::Dataset *ds = m_listSource ? m_listSource->dataset() : nullptr;
    engine::Field *key = ds && ds->isActive() ? ds->findField(m_keyField) : nullptr;
    // The entry shows one field, or several named with ";" between them.
    QList<int> shown;
    // With no list field the key field is shown. A value such as "CODE; NAME" gives two fields. If
    // any name is missing, the list stays empty.
    for (const QString &name : (m_listField.isEmpty() ? m_keyField : m_listField).split(QLatin1Char(';'))) {
        engine::Field *f = ds && ds->isActive() ? ds->findField(name.trimmed()) : nullptr;
        if (!f) {
            shown.clear();
            break;
        }
        shown << f->index();
    }
    if (key && !shown.isEmpty()) {
        runUserAction(m_link.userInteraction(), [&] {
            const int count = ds->recordCount();
            // Records are numbered from 1; a null record ends the read early.
            for (int i = 1; i <= count; ++i) {
                const engine::Record *r = ds->recordAt(i);
                if (!r)
                    break;
                QStringList texts;
                for (int index : shown)
                    texts << ds->displayText(*r, index).trimmed();
                // The entry "01 - Cash" comes from the texts "01" and "Cash". The item data is the
                // record's key value.
                addItem(texts.join(QStringLiteral(" - ")), r->values[size_t(key->index())]);
            }
        });
    }
    // After the list is refilled, the entry for the field's current value is selected again.
    showValue();
}

void DBLookupCombo::showValue()
{
    const QSignalBlocker block(this);
    const engine::Field *f = m_link.field();
    if (!f || f->isNull()) {
        setCurrentIndex(-1);
        return;
    }
    const QVariant value = f->value();
    for (int i = 0; i < count(); ++i) {
        if (sameKey(itemData(i), value)) {
            setCurrentIndex(i);
            return;
        }
    }
    // A value that has no entry leaves nothing selected rather than showing the previous entry.
    setCurrentIndex(-1);
}

} // namespace ui
