#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace ui {

// A date typed as a person types it into any date box (dd/MM/yyyy). The
// first key typed into the box starts the date anew from its first place,
// wherever the keyboard came in or the click put the cursor: "15/12/2026",
// "15122026" and "5/3/2026" alike, a "/" after a day or month that filled
// its place ending it, a day the month shown lacks ("30" over a February)
// kept as typed. What is not typed of it (a day alone, "15/12") comes from
// the date shown; a box with no date leaves it blank, so the date is
// refused. "/" and digits never move the keyboard out of the box.
class DateTyping {
public:
    bool isTyping() const { return m_typing; }
    // Starts a date anew: the keys typed replace the date shown.
    void start();
    void stop();
    void add(const QString &keys) { m_typed += keys; }
    // Takes the last key back; false when nothing typed is left.
    bool backspace();
    // The text the box stands for: the places typed, the others from `shown`.
    QString text(const QDate &shown) const;
    // Where the cursor stands in text(): after the last place typed into.
    int cursor(const QDate &shown) const;

    // Whether a key is a character with Alt or Meta (and no Ctrl): a
    // mnemonic that no button took.
    static bool isLetterWithAlt(const QKeyEvent *event);

    // A line edit holding a date: a key typed starts or goes on with the
    // date being typed, shown in the edit. `starting` runs before the first
    // key of a date and may refuse it (a read-only record); `putBack` shows
    // the date again when Backspace takes back the last key. True when the
    // key was taken as typing (the caller accepts the event).
    bool keyPress(QLineEdit *edit, QKeyEvent *event, const QDate &shown, const std::function<bool()> &starting,
                  const std::function<void()> &putBack);

private:
    bool m_typing = false;
    QString m_typed;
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
