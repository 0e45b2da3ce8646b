#pragma once

#include "ui/DBFieldLink.h"
#include "ui/DateTyping.h"
#include "ui/TypedInput.h"

#include <QLineEdit>

#include <functional>

namespace engine {
class DataSource;
class Field;
}

namespace ui {

// A line edit bound to a field of a data source. It shows the current
// record's value (as the field displays it; as it is edited while the control
// has the focus: a number keeps the text it is shown with when that reads
// back to its value, so the keyboard arriving moves nothing under the
// caret; else the caret stays by the same digit), puts the dataset in edit
// state when the user types, and
// writes the field when the user leaves the control, presses Enter, or the
// dataset posts. Escape drops what was typed. Read-only when the field or the
// dataset is. A number is held with the decimals the control shows it with.
// A number that cannot be taken is refused and the field shows its value
// again; the refusal holds back Return and the click that left the field
// (see TypedInput).
class DBEdit : public QLineEdit, public TypedInput {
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
    // Shows the field without letting it be typed into, whatever the state
    // of its record (a number worked out, a key given by the program): a
    // field shown only (see makeShownOnly).
    void keepReadOnly();

    bool takeTyped() override;

    // A code chosen in a list (payment terms, a bank, a customer): what is
    // typed is taken by `take`, the routine that the list's choice runs,
    // which fills what the code stands for; false for a code that the list,
    // named `listCaption`, does not have. Such a code is refused as a number
    // that cannot be read is (see TypedInput), saying
    // «field»: «code» non è nella «list».
    void takeCodesWith(const QString &listCaption, std::function<bool(const QString &code)> take);

protected:
    // The text shown for the field's value, with or without the focus.
    virtual QString textFor(const engine::Field &field, bool focused) const;
    // The decimals a number is shown with when not being edited (-1: all it has).
    virtual int shownDecimals(const engine::Field &field) const;
    // What the user typed, as a value for the field (throws on bad input).
    virtual QVariant inputValue(const engine::Field &field) const;
    void showValue();

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // A number, a date or a code with a list: a refusal puts its value back
    // (see TypedInput).
    bool isTypedValueField() const;
    // Shows another text of the value with the caret by the same digit.
    void setTextInPlace(const QString &shown);
    // The edit form of the value held back for the click that brought the keyboard.
    void showEditForm();

    DBFieldLink m_link;
    QString m_shownText; // the text last shown for the value
    bool m_taking = false; // taking what was typed, its refusal maybe on screen
    bool m_takesCodes = false; // see takeCodesWith
    bool m_editFormAfterPress = false; // the keyboard came by a click not yet placed
};

// A date field edited as dd/MM/yyyy; an empty date is allowed. The button at
// its end (or Alt+Down) opens a calendar; a day picked there is written at once.
// The date is edited as a text box and read as every date box reads it
// (DateTyping) when the field is left.
class DBDateEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget *parent = nullptr);

    // Opens the calendar on the shown date (today when empty).
    void showCalendar();
    // The calendar while it is open (tests pick a day on it).
    QWidget *calendarPopup() const { return m_popup; }
    // Writes a date as though the user had picked it.
    bool pickDate(const QDate &date);

protected:
    QString textFor(const engine::Field &field, bool focused) const override;
    QVariant inputValue(const engine::Field &field) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // The date the record holds; invalid when it holds none.
    QDate shownDate() const;

    QWidget *m_popup = nullptr;
    DateTyping *m_typing = nullptr;
};

// An amount: typed as every number is (platform::ReadTypedNumber), shown with
// the field's display format when not being edited.
class DBCurrencyEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBCurrencyEdit(QWidget *parent = nullptr);
};

// A decimal number, typed as every number is (platform::ReadTypedNumber).
class DBDecimalEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBDecimalEdit(QWidget *parent = nullptr);
};

// A money amount or a price, typed as a decimal number and shown, when not
// being edited, with two decimals at least and up to four when the value
// has them ("1,20", "12.500,00", "0,1234"): a card reads as the grids do,
// whatever decimals the field is stored with.
class DBAmountEdit : public DBDecimalEdit {
    Q_OBJECT
public:
    explicit DBAmountEdit(QWidget *parent = nullptr);

    static QString amountText(double value);

protected:
    QString textFor(const engine::Field &field, bool focused) const override;
    int shownDecimals(const engine::Field &field) const override;
    // The text of a number when the field is not being edited.
    virtual QString shownText(double value) const { return amountText(value); }
};

// A text field whose typed letters a to z turn upper case.
class DBUpperEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBUpperEdit(QWidget *parent = nullptr);
};

} // namespace ui
