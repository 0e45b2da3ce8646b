#include "ui/NumberBox.h"

#include "platform/NumberText.h"
#include "ui/DBSupport.h"
#include "ui/DateEdit.h"
#include "ui/TextInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <cmath>
#include <functional>

namespace ui {

namespace {

// The number in a spin box's text, without its prefix and suffix.
std::optional<double> readBoxText(const QString &text, const QString &prefix, const QString &suffix)
{
    QString t = text.trimmed();
    const QString before = prefix.trimmed(), after = suffix.trimmed();
    if (!before.isEmpty() && t.startsWith(before))
        t = t.mid(before.size());
    if (!after.isEmpty() && t.endsWith(after))
        t.chop(after.size());
    return platform::ReadTypedNumber(t);
}

// Why a spin box's text is refused: no number, too large a number to be
// held, or out of its range.
QString refusalText(const QWidget *box, const QString &shown, const QString &suffix, const std::optional<double> &read,
                const QString &minimum, const QString &maximum, const std::function<QString(double)> &show)
{
    const QString name = fieldCaption(box);
    QString typed = shown.trimmed();
    if (!suffix.trimmed().isEmpty() && typed.endsWith(suffix.trimmed()))
        typed = typed.chopped(suffix.trimmed().size()).trimmed();
    if (read && std::fabs(*read) >= platform::TooLargeNumber)
        return platform::TooLargeMessage(name, typed);
    if (read)
        return QStringLiteral("«%1»: %2 è fuori dall'intervallo ammesso (da %3 a %4).")
            .arg(name, show(*read), minimum, maximum);
    return platform::NotANumberMessage(name, typed);
}

} // namespace

template <class SpinBox>
RefusingBox<SpinBox>::RefusingBox(QWidget *parent, platform::IUserInteraction *ui) : SpinBox(parent), m_ui(ui)
{
    this->setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    this->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    // A value set by the program (not one being typed) is the one to go back to.
    QObject::connect(this, &SpinBox::valueChanged, this, [this](Value v) {
        if (!this->lineEdit()->isModified())
            m_committed = v;
    });
}

template <class SpinBox>
bool RefusingBox<SpinBox>::acceptShownText()
{
    const QString shown = this->lineEdit()->text();
    QString probe = shown;
    int pos = 0;
    if (this->validate(probe, pos) == QValidator::Acceptable)
        return true;
    const QString message = refusal(shown);
    // The last value goes back before the message shows, so that the focus
    // leaving for the message finds nothing more to refuse.
    this->setValue(m_committed);
    this->lineEdit()->setText(this->prefix() + this->textFromValue(m_committed) + this->suffix());
    showError(m_ui, message);
    return false;
}

template <class SpinBox>
void RefusingBox<SpinBox>::focusInEvent(QFocusEvent *event)
{
    m_committed = this->value();
    SpinBox::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        // The number selected as a text box selects it, the caret at its
        // end, so that Shift with an arrow shrinks the selection from there
        // (the spin box leaves the caret at the start).
        QLineEdit *line = this->lineEdit();
        const int from = int(this->prefix().size());
        const int to = int(line->text().size() - this->suffix().size());
        if (to > from)
            line->setSelection(from, to - from);
    }
}

template <class SpinBox>
void RefusingBox<SpinBox>::focusOutEvent(QFocusEvent *event)
{
    if (this->keyboardGoesAway(event->reason())) {
        // Not the spin box's own: it would put back its value unsaid.
        QCoreApplication::sendEvent(this->lineEdit(), event);
        this->QWidget::focusOutEvent(event);
        return;
    }
    const bool taken = this->keyboardLeaves(event->reason());
    SpinBox::focusOutEvent(event);
    if (taken)
        m_committed = this->value();
    else
        this->comeBack(event->reason());
}

template <class SpinBox>
void RefusingBox<SpinBox>::keyPressEvent(QKeyEvent *event)
{
    if (this->refusesEnter(event)) {
        // Refused: Enter does not go on to the dialog's default button.
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && event->modifiers() == Qt::ShiftModifier) {
        // Shift+Home and Shift+End extend the selection from where it
        // started, as in a text box, to the first or the last place of the
        // number (the spin box's own would start it anew from the caret).
        QLineEdit *line = this->lineEdit();
        const int anchor = selectionAnchor(*line);
        const int to = event->key() == Qt::Key_Home ? int(this->prefix().size())
                                                   : int(line->text().size() - this->suffix().size());
        if (to == anchor)
            line->setCursorPosition(to);
        else
            line->setSelection(anchor, to - anchor);
        event->accept();
        return;
    }
    SpinBox::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_committed = this->value();
}

template class RefusingBox<QDoubleSpinBox>;
template class RefusingBox<QSpinBox>;

NumberBox::NumberBox(QWidget *parent, platform::IUserInteraction *ui) : RefusingBox(parent, ui)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void NumberBox::makePercent()
{
    setDecimals(2);
    setRange(0, 100);
    setSuffix(QStringLiteral(" %"));
}

std::optional<double> NumberBox::read(const QString &text) const
{
    // Held with the decimals the box shows, so that what it shows is what it holds.
    const std::optional<double> v = readBoxText(text, prefix(), suffix());
    if (!v)
        return v;
    return asShown(*v, decimals());
}

QValidator::State NumberBox::validate(QString &text, int &) const
{
    // Anything may be typed; only a number within the range is taken.
    const std::optional<double> v = read(text);
    return v && *v >= minimum() && *v <= maximum() && std::fabs(*v) < platform::TooLargeNumber
               ? QValidator::Acceptable
               : QValidator::Intermediate;
}

double NumberBox::valueFromText(const QString &text) const
{
    return read(text).value_or(value());
}

QString NumberBox::textFromValue(double value) const
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(value, 'f', decimals());
}

QString NumberBox::refusal(const QString &shown) const
{
    return refusalText(this, shown, suffix(), read(shown), textFromValue(minimum()), textFromValue(maximum()),
                       [this](double v) { return textFromValue(v); });
}

// ---- whole numbers -----------------------------------------------------------------

IntegerBox::IntegerBox(QWidget *parent, platform::IUserInteraction *ui) : RefusingBox(parent, ui) {}

std::optional<double> IntegerBox::read(const QString &text) const
{
    return readBoxText(text, prefix(), suffix());
}

QValidator::State IntegerBox::validate(QString &text, int &) const
{
    const std::optional<double> v = read(text);
    return v && *v == std::floor(*v) && *v >= minimum() && *v <= maximum() ? QValidator::Acceptable
                                                                             : QValidator::Intermediate;
}

int IntegerBox::valueFromText(const QString &text) const
{
    const std::optional<double> v = read(text);
    return v && *v == std::floor(*v) && std::fabs(*v) < 2147483647.0 ? int(*v) : value();
}

QString IntegerBox::textFromValue(int value) const
{
    // Rows and years read better without the thousands point.
    return QString::number(value);
}

QString IntegerBox::refusal(const QString &shown) const
{
    const std::optional<double> v = read(shown);
    if (v && *v != std::floor(*v) && std::fabs(*v) < platform::TooLargeNumber)
        return QStringLiteral("«%1»: «%2» non è un numero intero.").arg(fieldCaption(this), shown.trimmed());
    return refusalText(this, shown, suffix(), v, textFromValue(minimum()), textFromValue(maximum()),
                       [](double d) { return QString::number(d, 'f', 0); });
}

void ShowNumberRefusalsThrough(QWidget *window, platform::IUserInteraction *ui)
{
    if (!window || !ui)
        return;
    for (NumberBox *box : window->findChildren<NumberBox *>())
        if (!box->userInteraction())
            box->setUserInteraction(ui);
    for (IntegerBox *box : window->findChildren<IntegerBox *>())
        if (!box->userInteraction())
            box->setUserInteraction(ui);
    for (DateEdit *box : window->findChildren<DateEdit *>())
        if (!box->userInteraction())
            box->setUserInteraction(ui);
}

} // namespace ui
