#pragma once

#include "ui/DBFieldLink.h"

#include <QLineEdit>

namespace engine {
class DataSource;
class Field;
}

namespace ui {

// A line edit bound to a field of a data source. It shows the current
// record's value (as the field displays it; as it is edited while the control
// has the focus), puts the dataset in edit state when the user types, and
// writes the field when the user leaves the control, presses Enter, or the
// dataset posts. Escape drops what was typed. Read-only when the field or the
// dataset is.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

    engine::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(engine::DataSource *source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    void setUserInteraction(platform::IUserInteraction *ui) { m_link.setUserInteraction(ui); }

    engine::Field *field() const { return m_link.field(); }
    DBFieldLink &link() { return m_link; }

protected:
    // The text shown for the field's value, with or without the focus.
    virtual QString textFor(const engine::Field &field, bool focused) const;
    // What the user typed, as a value for the field (throws on bad input).
    virtual QVariant inputValue(const engine::Field &field) const;
    void showValue();

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DBFieldLink m_link;
};

// A date field edited as dd/MM/yyyy; an empty date is allowed.
class DBDateEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

protected:
    QString textFor(const engine::Field &field, bool focused) const override;
    QVariant inputValue(const engine::Field &field) const override;
};

// An amount: typed in the Italian way (a comma or a point as the decimal
// separator), shown with the field's display format when not being edited.
class DBCurrencyEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBCurrencyEdit(QWidget *parent = nullptr);
};

} // namespace ui
