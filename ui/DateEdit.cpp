#include "ui/DateEdit.h"

#include "ui/DBSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

namespace ui {

namespace {

const QString DayMonthYear = QStringLiteral("dd/MM/yyyy");

// The text of the line edit with its caret and selection, to put back where
// the spin box writes the date's own text over the one typed.
struct TypedText {
    explicit TypedText(const QLineEdit &line)
        : text(line.text()), cursor(line.cursorPosition()), start(line.selectionStart()),
          length(int(line.selectedText().size()))
    {
    }
    void putBack(QLineEdit &line) const
    {
        if (line.text() != text)
            line.setText(text);
        if (start >= 0)
            line.setSelection(start == cursor ? start + length : start, start == cursor ? -length : length);
        else
            line.setCursorPosition(cursor);
    }
    QString text;
    int cursor, start, length;
};

} // namespace

DateEdit::DateEdit(QWidget *parent, platform::IUserInteraction *ui) : DateEdit(QDate(), parent, ui) {}

DateEdit::DateEdit(const QDate &date, QWidget *parent, platform::IUserInteraction *ui) : QDateEdit(parent), m_ui(ui)
{
    setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    setDisplayFormat(DayMonthYear);
    // A date box offers its calendar, never the spin box's arrows: they would
    // step the date held and write it over a text being typed.
    setCalendarPopup(true);
    if (date.isValid())
        setDate(date);
    m_committed = this->date();
    // The line edits as a text box: the spin box neither reads the text
    // while it is typed nor moves the caret to its sections, and no validator
    // refuses a key. The text is read when the box is left.
    QLineEdit *line = lineEdit();
    disconnect(line, SIGNAL(textChanged(QString)), this, nullptr);
    disconnect(line, SIGNAL(cursorPositionChanged(int, int)), this, nullptr);
    connect(line, &QLineEdit::cursorPositionChanged, this, [this] { updateMicroFocus(); });
    line->setValidator(nullptr);
    m_typing = new DateTyping(line);
    connect(line, &QLineEdit::textEdited, this, &DateEdit::followText);
    // A date set from outside (the program, the calendar) ends the typing,
    // and is the date a refusal puts back.
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing) {
            m_typing->stop();
            m_committed = this->date();
        }
    });
}

QString DateEdit::shownText(const QDate &date) const
{
    return date.toString(displayFormat());
}

void DateEdit::putBack(const QDate &date)
{
    m_typing->stop();
    {
        const QScopedValueRollback showing(m_showing, true);
        setDate(date);
    }
    if (lineEdit()->text() != shownText(this->date()))
        lineEdit()->setText(shownText(this->date()));
}

void DateEdit::followText()
{
    const QDate shown = m_committed.isValid() ? m_committed : date();
    const DateReading reading = m_typing->read(shown, minimumDate(), maximumDate());
    if (reading.kind != DateReading::Taken || reading.date == date())
        return;
    // The spin box writes the date's own text over the one typed: that text
    // goes back as it was, with its caret and selection.
    QLineEdit *line = lineEdit();
    const TypedText typed(*line);
    const QScopedValueRollback showing(m_showing, true);
    const QSignalBlocker quiet(line);
    setDate(reading.date);
    typed.putBack(*line);
}

bool DateEdit::takeTyped()
{
    const QDate shown = m_committed.isValid() ? m_committed : date();
    const DateReading reading = m_typing->read(shown, minimumDate(), maximumDate());
    if (reading.kind == DateReading::Taken) {
        putBack(reading.date);
        m_committed = reading.date;
        return true;
    }
    // The date goes back before the message shows, so that the focus leaving
    // for the message finds nothing more to refuse.
    putBack(shown);
    lineEdit()->selectAll(); // the next keys replace it
    showError(m_ui, dateRefusal(fieldCaption(this), reading.text));
    return false;
}

std::optional<QDate> DateEdit::takenDate()
{
    if (!takeTyped())
        return std::nullopt;
    return date();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (refusesEnter(event)) {
            // Refused: Enter does not go on to the dialog's default button.
            event->accept();
            return;
        }
        // Taken: the text stays as it is, and the key goes on to the window.
        Q_EMIT editingFinished();
        event->ignore();
        return;
    }
    if (key == Qt::Key_Escape) {
        // What was typed goes; the key goes on to the window.
        if (lineEdit()->text() != shownText(m_committed))
            putBack(m_committed);
        event->ignore();
        return;
    }
    if (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier) && calendarPopup()) {
        showCalendar();
        event->accept();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (m_typing->keyPress(event)) {
        event->accept();
        return;
    }
    // Every other key edits the text as in any text box; one the text takes
    // no action on goes on to the window.
    lineEdit()->event(event);
}

void DateEdit::showCalendar()
{
    // The spin box opens its calendar on a press of its arrow only: the
    // press is made where the arrow is.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    if (!arrow.isValid())
        return;
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(this, &release);
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    m_typing->arrived(reason);
    QLineEdit *line = lineEdit();
    // Back with a text being typed (from a message, the calendar, another
    // window): it waits as it was, with its caret.
    const TypedText typed(*line);
    const bool typing = typed.text != shownText(date());
    if (!typing)
        m_committed = date();
    QDateEdit::focusInEvent(event);
    if (typing) {
        typed.putBack(*line);
        return;
    }
    // Entered by the keyboard or the program, the whole date is selected:
    // what is typed replaces it.
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        line->selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    if (keyboardGoesAway(event->reason())) {
        // Not the box's own: it would show its date again over what is typed.
        QCoreApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);
        return;
    }
    const bool taken = keyboardLeaves(event->reason());
    QDateEdit::focusOutEvent(event);
    m_committed = date();
    if (!taken)
        comeBack(event->reason());
}

void DateEdit::wheelEvent(QWheelEvent *event)
{
    // A text box: the wheel does not step the date.
    event->ignore();
}

bool DateEdit::focusNextPrevChild(bool next)
{
    return QWidget::focusNextPrevChild(next);
}

} // namespace ui
