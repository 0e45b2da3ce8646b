#include "ui/DateEdit.h"

#include "ui/DBSupport.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace ui {

DateEdit::DateEdit(QWidget *parent, platform::IUserInteraction *ui) : DateEdit(QDate(), parent, ui) {}

DateEdit::DateEdit(const QDate &date, QWidget *parent, platform::IUserInteraction *ui) : QDateEdit(parent), m_ui(ui)
{
    setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    if (date.isValid())
        setDate(date);
}

QString DateEdit::typedText() const
{
    if (m_typedDay == 0 || date().day() == m_typedDay)
        return lineEdit()->text();
    return QStringLiteral("%1/%2/%3")
        .arg(m_typedDay, 2, 10, QLatin1Char('0'))
        .arg(sectionText(MonthSection), sectionText(YearSection));
}

void DateEdit::keepTypedDay()
{
    const QDate shown = date();
    // Only a date wholly typed: the box shows the date it holds.
    if (m_typedDay == 0 || shown.day() == m_typedDay || lineEdit()->text() != textFromDateTime(dateTime()))
        return;
    const QDate typed(shown.year(), shown.month(), m_typedDay);
    if (!typed.isValid())
        return; // the month and year typed lack that day: refused if left so
    const Section section = currentSection();
    setDate(typed);
    setSelectedSection(section); // the next keys go where they went
}

bool DateEdit::takeTyped()
{
    if (!acceptShownText())
        return false;
    m_committed = date();
    return true;
}

std::optional<QDate> DateEdit::takenDate()
{
    if (!takeTyped())
        return std::nullopt;
    return date();
}

bool DateEdit::acceptShownText()
{
    QString shown = lineEdit()->text();
    int pos = 0;
    if (validate(shown, pos) == QValidator::Acceptable && (m_typedDay == 0 || date().day() == m_typedDay))
        return true;
    shown = typedText();
    bool digits = false;
    for (const QChar c : shown)
        digits = digits || c.isDigit();
    const QString name = fieldCaption(this);
    const QString sentence = digits ? QStringLiteral("«%1» non è una data valida.").arg(shown.trimmed())
                                    : QStringLiteral("manca la data.");
    // The date goes back before the message shows, so that the focus leaving
    // for the message finds nothing more to refuse.
    m_typedDay = 0;
    setDate(m_committed.isValid() ? m_committed : date());
    lineEdit()->setText(textFromDateTime(dateTime()));
    setSelectedSection(sectionAt(0)); // typed again from its first place
    showError(m_ui, name.isEmpty() ? sentence.left(1).toUpper() + sentence.mid(1)
                                   : QStringLiteral("«%1»: %2").arg(name, sentence));
    return false;
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_movedOn = false;
        if (!acceptShownText()) {
            // Refused: Enter does not go on to the dialog's default button.
            event->accept();
            return;
        }
        m_typedDay = 0;
        QDateEdit::keyPressEvent(event);
        m_committed = date();
        return;
    }
    const QString typed = event->text();
    if (typed == QLatin1String("/")) {
        m_dayDigits.clear();
        // A day or month that filled its place has already moved the box on:
        // this "/" is the one that ends it, not a further move.
        if (!m_movedOn && currentSectionIndex() + 1 < sectionCount())
            setSelectedSection(sectionAt(currentSectionIndex() + 1));
        m_movedOn = false;
        event->accept();
        keepTypedDay();
        return;
    }
    const bool digit = typed.size() == 1 && typed.front().isDigit();
    const Section section = currentSection();
    const int index = currentSectionIndex();
    QDateEdit::keyPressEvent(event);
    m_movedOn = digit && currentSectionIndex() != index;
    // The box puts a day the month shown lacks back to one it has ("31" in
    // November, "29" before February): the day typed is kept aside and given
    // back once the month and year typed have it.
    if (digit && section == DaySection) {
        // A second digit after the first one of the day; else a day begun.
        m_dayDigits = m_dayDigits.size() == 1 ? m_dayDigits + typed : typed;
        m_typedDay = m_dayDigits.toInt();
    } else {
        m_dayDigits.clear();
        if (!digit)
            m_typedDay = 0;
    }
    keepTypedDay();
}

void DateEdit::focusInEvent(QFocusEvent *event)
{
    m_committed = date();
    m_typedDay = 0;
    m_dayDigits.clear();
    QDateEdit::focusInEvent(event);
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    m_movedOn = false;
    // The calendar pop-up belongs to the box: going to it refuses nothing.
    if (event->reason() != Qt::PopupFocusReason) {
        acceptShownText();
        m_typedDay = 0;
    }
    QDateEdit::focusOutEvent(event);
    m_committed = date();
}

} // namespace ui
