#pragma once

#include "ui/DBFieldLink.h"

#include <QCheckBox>

namespace ui {

// A check box bound to a Boolean field: checked when the current record's
// value is true; a click by the user puts the dataset in edit state and writes
// the field at once. Disabled when the field or the dataset is read-only.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    explicit DBCheckBox(const QString &text, QWidget *parent = nullptr);

    engine::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(engine::DataSource *source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    void setUserInteraction(platform::IUserInteraction *ui) { m_link.setUserInteraction(ui); }

    engine::Field *field() const { return m_link.field(); }
    DBFieldLink &link() { return m_link; }

private:
    void showValue();

    DBFieldLink m_link;
};

} // namespace ui
