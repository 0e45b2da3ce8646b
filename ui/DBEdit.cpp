#include "ui/DBEdit.h"

#include <QScopedValueRollback>

#include "ui/TextInput.h"

#include <utility>

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QScopedValueRollback>
#include <QStyle>

#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/TableDef.h"
#include "platform/NumberText.h"
#include "ui/DBSupport.h"

#include <QDate>
#include <QKeyEvent>
#include <QLocale>

namespace ui {

using engine::Field;
using engine::FieldType;

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    m_link.onRefresh = [this] { showValue(); };
    m_link.onReadOnlyChanged = [this](bool readOnly) { setReadOnly(readOnly); };
    m_link.pendingValue = [this] {
        const Field *f = m_link.field();
        if (!f)
            return QVariant();
        // The text as it was shown is the value it was shown for, unrounded.
        return text() == m_shownText ? f->value() : inputValue(*f);
    };
    connect(this, &QLineEdit::textEdited, this, [this] { m_link.userStartsEditing(); });
    // A save that met a text that cannot be taken: the text stays shown, as
    // the save refused it, selected whole with the keyboard in the field, so
    // that the next keys replace it.
    m_link.onRefusedOnUpdate = [this] { keyboardBackAfterRefusal(this, Qt::OtherFocusReason); };
    m_link.reset();
}

void DBEdit::keepReadOnly()
{
    makeShownOnly(this);
    m_link.onReadOnlyChanged = [this](bool) { setReadOnly(true); };
}

QString DBEdit::textFor(const Field &field, bool focused) const
{
    if (!focused)
        return field.displayText();
    // A number is edited as it is shown when it reads back to what it holds
    // ("1.250,00"); else with the decimals it is held with, so that the text
    // being edited is what would be stored.
    return textToEdit(field, field.value(), textFor(field, false), shownDecimals(field));
}

int DBEdit::shownDecimals(const Field &field) const
{
    return ui::shownDecimals(field);
}

QVariant DBEdit::inputValue(const Field &field) const
{
    return parseInput(field, text(), fieldCaption(this), shownDecimals(field));
}

bool DBEdit::takeTyped()
{
    // The message of a refusal takes the keyboard from the field while the
    // text is still there: that focus change is not a second try.
    if (m_taking)
        return false;
    const QScopedValueRollback taking(m_taking, true);
    // A text left as it was shown is no change: the value is not rewritten
    // (a price keeps every decimal it holds).
    if (m_link.isModified() && text() == m_shownText) {
        m_link.reset();
        return true;
    }
    if (m_link.writePending())
        return true;
    // A number or a date that cannot be read has been refused with its
    // message; the field shows again what it holds, so that no unread text
    // is left behind for a later save to stumble on.
    if (isTypedValueField())
        m_link.reset();
    return false;
}

void DBEdit::showValue()
{
    const Field *f = m_link.field();
    if (!f) {
        setText(QString());
        return;
    }
    // Set only when they change: setting the length sets the text again,
    // which takes the caret to the end.
    const int length = f->type() == FieldType::Char && f->size() > 0 ? f->size() : 32767;
    if (maxLength() != length)
        setMaxLength(length);
    const Qt::Alignment alignment = isRightAligned(*f) ? Qt::AlignRight | Qt::AlignVCenter
                                                       : Qt::AlignLeft | Qt::AlignVCenter;
    if (this->alignment() != alignment)
        setAlignment(alignment);
    const QString shown = textFor(*f, hasFocus());
    if (shown != text()) {
        if (hasFocus())
            setTextInPlace(shown);
        else
            setText(shown);
    }
    m_shownText = text();
}

void DBEdit::setTextInPlace(const QString &shown)
{
    // The caret, and the selection's far end, stay by the same digit.
    const QString before = text();
    const int cursor = cursorPosition();
    const int anchor = selectionAnchor(*this);
    setText(shown);
    const int from = samePlaceIn(before, anchor, shown);
    const int to = samePlaceIn(before, cursor, shown);
    if (from == to)
        setCursorPosition(to);
    else
        setSelection(from, to - from);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // Where the edit form of the value differs from the text shown, it comes
    // before the line edit selects it; a click first places the caret in
    // the text shown (see mousePressEvent). A field shown only keeps the
    // text it shows.
    m_editFormAfterPress = false;
    if (!m_link.isModified() && !isReadOnly()) {
        if (event->reason() == Qt::MouseFocusReason)
            m_editFormAfterPress = true;
        else
            showValue();
    }
    QLineEdit::focusInEvent(event);
}

void DBEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    showEditForm();
}

void DBEdit::showEditForm()
{
    if (std::exchange(m_editFormAfterPress, false) && hasFocus() && !m_link.isModified())
        showValue();
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    m_editFormAfterPress = false;
    QLineEdit::focusOutEvent(event);
    if (!m_link.isModified()) {
        showValue();
        return;
    }
    if (!keyboardLeaves(event->reason()) && isTypedValueField())
        comeBack(event->reason());
}

bool DBEdit::isTypedValueField() const
{
    const Field *f = m_link.field();
    return f && (m_takesCodes || engine::isNumericType(f->type()) || f->type() == FieldType::Date);
}

void DBEdit::takeCodesWith(const QString &listCaption, std::function<bool(const QString &code)> take)
{
    m_takesCodes = bool(take);
    if (!take) {
        m_link.writeTyped = nullptr;
        return;
    }
    m_link.writeTyped = [this, listCaption, take = std::move(take)](Field &, const QVariant &value) {
        const QString code = value.toString().trimmed();
        if (!take(code))
            throw engine::EngineError(unlistedCodeText(fieldCaption(this), code, listCaption));
    };
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    showEditForm();
    // Escape drops what was typed and goes on: the window leaves.
    if (event->key() == Qt::Key_Escape && m_link.isModified()) {
        m_link.reset();
        selectAll();
        event->ignore();
        return;
    }
    if (refusesEnter(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- dates -----------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget *parent) : DBEdit(parent)
{
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    QAction *calendar = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("Calendario"));
    calendar->setToolTip(QStringLiteral("Calendario"));
    connect(calendar, &QAction::triggered, this, &DBDateEdit::showCalendar);
    m_typing = new DateTyping(this);
    // The field shows its value again (taken, dropped, another record): the
    // keys typed before are forgotten.
    link().onRefresh = [this] {
        m_typing->stop();
        showValue();
    };
    showValue();
}

void DBDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) {
        showCalendar();
        return;
    }
    DBEdit::keyPressEvent(event);
}

QDate DBDateEdit::shownDate() const
{
    const Field *f = field();
    return f && !f->isNull() ? f->asDate() : QDate();
}

void DBDateEdit::focusInEvent(QFocusEvent *event)
{
    DBEdit::focusInEvent(event);
    // A date being typed keeps its caret; a click places it where clicked;
    // entered otherwise, the date is selected whole, as a text box selects it.
    const Qt::FocusReason reason = event->reason();
    if (link().isModified() || reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason
        || reason == Qt::ActiveWindowFocusReason)
        return;
    selectAll();
}

bool DBDateEdit::pickDate(const QDate &date)
{
    if (!link().canModify() || !link().userStartsEditing())
        return false;
    m_typing->stop();
    setText(date.toString(QStringLiteral("dd/MM/yyyy")));
    return link().writePending();
}

void DBDateEdit::showCalendar()
{
    if (!link().canModify())
        return;
    if (!m_popup) {
        auto *popup = new QCalendarWidget(this);
        popup->setObjectName(QStringLiteral("CalendarioPopup"));
        popup->setWindowFlags(Qt::Popup);
        popup->setGridVisible(true);
        popup->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        connect(popup, &QCalendarWidget::clicked, this, [this, popup](const QDate &date) {
            popup->hide();
            pickDate(date);
        });
        connect(popup, &QCalendarWidget::activated, this, [this, popup](const QDate &date) {
            popup->hide();
            pickDate(date);
        });
        m_popup = popup;
    }
    auto *popup = static_cast<QCalendarWidget *>(m_popup);
    const QDate shown = QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
    popup->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    popup->setFocus();
}

QString DBDateEdit::textFor(const Field &field, bool focused) const
{
    Q_UNUSED(focused)
    return field.isNull() ? QString() : field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QVariant DBDateEdit::inputValue(const Field &field) const
{
    const DateReading reading = m_typing->read(shownDate());
    if (reading.kind == DateReading::Taken)
        return reading.date;
    if (reading.kind == DateReading::Blank)
        return {};
    // Refused, naming the field as every typed value is.
    return parseInput(field, text(), fieldCaption(this));
}

// ---- amounts ---------------------------------------------------------------

DBCurrencyEdit::DBCurrencyEdit(QWidget *parent) : DBEdit(parent)
{
    makeNumberEdit(this);
}

DBDecimalEdit::DBDecimalEdit(QWidget *parent) : DBEdit(parent)
{
    makeNumberEdit(this);
}

DBAmountEdit::DBAmountEdit(QWidget *parent) : DBDecimalEdit(parent) {}

QString DBAmountEdit::amountText(double value)
{
    return platform::PriceText(value);
}

int DBAmountEdit::shownDecimals(const Field &) const
{
    return 4; // as amountText() shows them at most
}

QString DBAmountEdit::textFor(const Field &field, bool focused) const
{
    if (focused || field.isNull())
        return DBDecimalEdit::textFor(field, focused);
    bool number = false;
    const double value = field.value().toDouble(&number);
    return number ? shownText(value) : DBDecimalEdit::textFor(field, focused);
}

DBUpperEdit::DBUpperEdit(QWidget *parent) : DBEdit(parent)
{
    makeUpperCase(this);
}

} // namespace ui
