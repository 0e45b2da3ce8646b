#pragma once

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QLineEdit;

namespace ui {

// What the text of a date box reads as, once the person leaves the box.
struct DateReading {
    enum Kind { Taken, Blank, Refused };
    Kind kind = Refused;
    QDate date; // the date taken
    // The text read, as day/month/year with what the date shown gave it
    // ("31/11" over a date of 2025 reads "31/11/2025", "31022026" reads
    // "31/02/2026"): what a refusal names.
    QString text;
};

// The one reading of a date typed into any date box: dd/mm/yyyy (a day and
// a month of one or two digits, a year of four), eight digits ddmmyyyy, a
// day and a month ("30/06", the year of the date shown) or a day alone (the
// month and year of the date shown). Blanks are ignored; a text of no digit
// at all is Blank, for the box to take as empty or refuse as it may. A date
// the calendar lacks, one outside [min, max] where given, or a part without
// a date shown to take it from is Refused.
DateReading readDate(const QString &text, const QDate &shown, const QDate &min = QDate(), const QDate &max = QDate());

// The keys a person types into a date box, watched on the line edit that
// shows the text. The box edits as a text box: keys go to the caret or
// replace the selection, and the text is read when the box is left. On top
// of that it keeps the keys typed since the keyboard arrived by Tab or
// Shift+Tab, or since the last click that left nothing selected, as long as
// only digits and "/" followed: any other edit (BackSpace, Delete, a move, a
// selection, a paste) forgets them. When the text does not read as a date
// but those keys are a whole date (a day and a month at least), the date
// they give is taken, so that a date typed at once after a click anywhere
// in the box replaces the one shown.
// The watcher sees the focus, keys and clicks of its line edit; a box whose
// line edit does not receive them itself (a spin box's) calls arrived() and
// keyPress() from its own handlers.
class DateTyping : public QObject {
    Q_OBJECT
public:
    explicit DateTyping(QLineEdit *edit);

    // The keyboard arrived in the box for `reason`.
    void arrived(Qt::FocusReason reason);
    // A key pressed in the box, before the text takes it: true when it goes
    // no further (Alt with a character types nothing into a date).
    bool keyPress(const QKeyEvent *event);
    // The box shows a date given to it (set, taken, put back after a
    // refusal): the keys typed before are forgotten.
    void stop();
    // Whether keys typed since the keyboard arrived or the last click are kept.
    bool isTyping() const { return m_recording && !m_keys.isEmpty(); }

    // The text of the box read (readDate), or, where the text reads as no
    // date, the whole date typed since the keyboard arrived or the last
    // click: taken, or refused by its own text.
    DateReading read(const QDate &shown, const QDate &min = QDate(), const QDate &max = QDate()) const;


protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QLineEdit> m_edit;
    const QObject *m_watched; // the same, for telling its events apart
    bool m_recording = false;
    QString m_keys;
};

// The date of a text typed as dd/MM/yyyy (or eight digits ddMMyyyy): a
// four-digit year and a day the month has, inside [min, max] where given;
// invalid otherwise.
QDate typedDate(const QString &text, const QDate &min = QDate(), const QDate &max = QDate());

// Whether a date box's text holds no digit: only separators and blanks.
bool isBlankDate(const QString &text);

// The refusal of a text that is no date, naming the field by its caption:
// «Data»: «31/02/2026» non è una data valida. / «Data»: manca la data.
QString dateRefusal(const QString &caption, const QString &text);

} // namespace ui
