#include "ui/NumberBox.h"

#include "platform/NumberText.h"
#include "ui/DBSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace ui {

NumberBox::NumberBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // A value set by the program (not one being typed) is the one to go back to.
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!lineEdit()->isModified())
            m_committed = v;
    });
}

void NumberBox::makePercent()
{
    setDecimals(2);
    setRange(0, 100);
    setSuffix(QStringLiteral(" %"));
}

std::optional<double> NumberBox::read(const QString &text) const
{
    QString t = text.trimmed();
    const QString before = prefix().trimmed(), after = suffix().trimmed();
    if (!before.isEmpty() && t.startsWith(before))
        t = t.mid(before.size());
    if (!after.isEmpty() && t.endsWith(after))
        t.chop(after.size());
    return platform::ReadTypedNumber(t);
}

QValidator::State NumberBox::validate(QString &text, int &) const
{
    // Anything may be typed; only a number within the range is taken.
    const std::optional<double> v = read(text);
    return v && *v >= minimum() && *v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

double NumberBox::valueFromText(const QString &text) const
{
    return read(text).value_or(value());
}

QString NumberBox::textFromValue(double value) const
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(value, 'f', decimals());
}

void NumberBox::fixup(QString &) const
{
    // Nothing is guessed: an unreadable text is refused, not mended.
}

bool NumberBox::acceptShownText()
{
    const QString shown = lineEdit()->text();
    QString probe = shown;
    int pos = 0;
    if (validate(probe, pos) == QValidator::Acceptable)
        return true;
    const std::optional<double> v = read(shown);
    QString name = fieldCaption(this);
    QString message;
    if (v) {
        message = QStringLiteral("«%1»: %2 è fuori dall'intervallo ammesso (da %3 a %4).")
                      .arg(name, textFromValue(*v), textFromValue(minimum()), textFromValue(maximum()));
    } else {
        QString typed = shown.trimmed();
        if (!suffix().trimmed().isEmpty() && typed.endsWith(suffix().trimmed()))
            typed = typed.chopped(suffix().trimmed().size()).trimmed();
        message = platform::NotANumberMessage(name, typed);
    }
    // The last value goes back before the message shows, so that the focus
    // leaving for the message finds nothing more to refuse.
    setValue(m_committed);
    lineEdit()->setText(prefix() + textFromValue(m_committed) + suffix());
    showError(m_ui, message);
    return false;
}

void NumberBox::focusInEvent(QFocusEvent *event)
{
    m_committed = value();
    QDoubleSpinBox::focusInEvent(event);
}

void NumberBox::focusOutEvent(QFocusEvent *event)
{
    acceptShownText();
    QDoubleSpinBox::focusOutEvent(event);
    m_committed = value();
}

void NumberBox::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !acceptShownText()) {
        // Refused: Enter does not go on to the dialog's default button.
        event->accept();
        return;
    }
    QDoubleSpinBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_committed = value();
}

} // namespace ui
