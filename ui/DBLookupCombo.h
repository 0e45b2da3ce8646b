#pragma once

#include "engine/Dataset.h"

#include "ui/DBFieldLink.h"

#include <QComboBox>
#include <QPointer>

namespace ui {

// A drop-down list bound to a field, whose entries come from a look-up
// dataset: each row shows `listField` (or the fields it names with ";"
// between them) and stands for the value of `keyField`.
// It shows the entry whose key is the bound field's value; choosing an entry
// puts the dataset in edit state and writes its key into the field. The list
// is read again when the look-up dataset changes. Meant for short look-up
// tables (codes, types): the whole list is read.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget *parent = nullptr);

    engine::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(engine::DataSource *source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    void setUserInteraction(platform::IUserInteraction *ui) { m_link.setUserInteraction(ui); }

    engine::DataSource *listSource() const { return m_listSource; }
    void setListSource(engine::DataSource *source);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    QString listField() const { return m_listField; }
    void setListField(const QString &name);

    engine::Field *field() const { return m_link.field(); }
    DBFieldLink &link() { return m_link; }

    // Reads the entries again from the look-up dataset.
    void reloadList();

private:
    void showValue();

    DBFieldLink m_link;
    QPointer<engine::DataSource> m_listSource;
    QString m_keyField;
    QString m_listField;
};

} // namespace ui
