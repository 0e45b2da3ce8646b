/*
 * Binds a check box to a field through DBFieldLink: refresh shows the field's value, a read-only
 * change disables the box, and each click writes the new state.
 */
#include "ui/DBCheckBox.h"

#include "engine/Field.h"

namespace ui {

DBCheckBox::DBCheckBox(QWidget *parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    m_link.onRefresh = [this] { showValue(); };
    m_link.onReadOnlyChanged = [this](bool readOnly) { setEnabled(!readOnly); };
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { m_link.writeValue(checked); });
    m_link.reset();
}

void DBCheckBox::showValue()
{
    const engine::Field *f = m_link.field();
    // With no field linked, the box shows unchecked.
    setChecked(f && f->asBoolean());
}

} // namespace ui
