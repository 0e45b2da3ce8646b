#pragma once

#include "ui/DBFieldLink.h"

#include <QPlainTextEdit>

namespace ui {

// A multi-line text bound to a (memo) field: shows the current record's text,
// puts the dataset in edit state when the user types, writes the field when
// the control is left or the dataset posts. Escape drops what was typed.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

    engine::DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataSource(engine::DataSource *source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    void setUserInteraction(platform::IUserInteraction *ui) { m_link.setUserInteraction(ui); }

    engine::Field *field() const { return m_link.field(); }
    DBFieldLink &link() { return m_link; }

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showValue();
    void textChangedByUser();

    DBFieldLink m_link;
    bool m_showing = false;
};

} // namespace ui
