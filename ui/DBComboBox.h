#pragma once

#include "ui/DBFieldLink.h"

#include <QComboBox>

namespace ui {

// A combo box bound to a text field. Its list holds suggestions set by the
// owner (setItems); when editable, any text may be typed as well. It shows
// the current record's value, puts the dataset in edit state when the user
// types or picks an entry, and writes the field when the control is left,
// an entry is picked, or the dataset posts.
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);

    engine::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(engine::DataSource *source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    void setUserInteraction(platform::IUserInteraction *ui) { m_link.setUserInteraction(ui); }
    engine::Field *field() const { return m_link.field(); }
    DBFieldLink &link() { return m_link; }

    // The entries of the list (sorted when `sorted`), keeping the text shown.
    void setItems(const QStringList &items, bool sorted = false);
    // The text shown (typed or picked).
    QString text() const { return currentText(); }

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void showValue();
    DBFieldLink m_link;
    bool m_showing = false;
};

} // namespace ui
