#include "ui/DBEdit.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DBSupport.h"

#include <QDate>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace ui {

using engine::Field;
using engine::FieldType;

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    m_link.onRefresh = [this] { showValue(); };
    m_link.onReadOnlyChanged = [this](bool readOnly) { setReadOnly(readOnly); };
    m_link.pendingValue = [this] {
        const Field *f = m_link.field();
        return f ? inputValue(*f) : QVariant();
    };
    connect(this, &QLineEdit::textEdited, this, [this] { m_link.userStartsEditing(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { m_link.writePending(); });
    m_link.reset();
}

QString DBEdit::textFor(const Field &field, bool focused) const
{
    return focused ? editText(field, field.value()) : field.displayText();
}

QVariant DBEdit::inputValue(const Field &field) const
{
    return parseInput(field, text());
}

void DBEdit::showValue()
{
    const Field *f = m_link.field();
    if (!f) {
        setText(QString());
        return;
    }
    setMaxLength(f->type() == FieldType::Char && f->size() > 0 ? f->size() : 32767);
    setAlignment(isRightAligned(*f) ? Qt::AlignRight | Qt::AlignVCenter
                                    : Qt::AlignLeft | Qt::AlignVCenter);
    const QString shown = textFor(*f, hasFocus());
    if (shown != text())
        setText(shown);
}

void DBEdit::focusInEvent(QFocusEvent *event)
{
    // Show the edit form of the value before the line edit selects it.
    if (!m_link.isModified())
        showValue();
    QLineEdit::focusInEvent(event);
}

void DBEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_link.isModified())
        m_link.writePending();
    else
        showValue();
}

void DBEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_link.isModified()) {
        m_link.reset();
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// ---- dates -----------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget *parent) : DBEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
    showValue();
}

QString DBDateEdit::textFor(const Field &field, bool focused) const
{
    Q_UNUSED(focused)
    return field.isNull() ? QString() : field.asDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QVariant DBDateEdit::inputValue(const Field &field) const
{
    QString t = text();
    t.remove(QLatin1Char('/'));
    if (t.trimmed().isEmpty())
        return {};
    return parseInput(field, text());
}

// ---- amounts ---------------------------------------------------------------

DBCurrencyEdit::DBCurrencyEdit(QWidget *parent) : DBEdit(parent)
{
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[+-]?[0-9.,]*$")), this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace ui
