#pragma once

#include "ui/FieldCaption.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

namespace engine {
class Dataset;
class Field;
} // namespace engine
namespace platform {
class IUserInteraction;
}

namespace ui {

// The text a field's value is edited as: numbers in the Italian locale with a
// decimal comma and no grouping, dates as dd/MM/yyyy, everything else as text.
QString editText(const engine::Field &field, const QVariant &value);

// The text a field's value is edited as where the person types into it: a
// number keeps the text it is shown with (`shown`: "1.250,00", "-850,00")
// when the field reads that text back to the value it holds, held with
// `decimals` as parseInput holds what is typed; so the keyboard arriving
// changes nothing on screen and a click keeps its character. Otherwise, and
// for every other kind of field, the edit text of the value (editText).
QString textToEdit(const engine::Field &field, const QVariant &value, const QString &shown, int decimals);

// The place in `to` of the place `position` of `from`, two texts of one
// number: after as many digits and signs as stand before it in `from`
// ("12.5|00" is "125|00" in "12500,00").
int samePlaceIn(const QString &from, int position, const QString &to);

// The decimals a number field shows its values with: those of its display
// format ("#,##0.00": two, "#,##0.00##": four, "#,##0": none), else its own
// decimals; -1 when it shows every digit it has.
int shownDecimals(const engine::Field &field);

// A typed number as a field that shows `decimals` decimals holds it: rounded
// half away from zero to them, so that what the field shows is what it
// stores ("0,005" shown as "0,01" is 0,01). With negative decimals, as it is.
double asShown(double value, int decimals);

// Reads what the user typed into a value for the field. Numbers are read by
// platform::ReadTypedNumber ("1.234,50", "1234.5", "1.000.000") and held with
// the decimals the control shows (`decimals`, else the field's own shown
// decimals); one too large for the field is refused. Dates are read by
// readDate (DateTyping.h), a day or a day and month alone over the date the
// field holds; blank input is a null value (text fields keep it as typed).
// Throws engine::EngineError with an Italian message that names the field
// (`caption`, else the field's label) when the text is not valid.
QVariant parseInput(const engine::Field &field, const QString &text, const QString &caption = {},
                    std::optional<int> decimals = std::nullopt);

// A date typed dd/MM/yyyy (day and month of one or two digits, the year of
// four); an invalid date when the text is none.
QDate parseDate(const QString &text);

// Whether values of the field are shown right-aligned (numbers).
bool isRightAligned(const engine::Field &field);

// Runs a user action: an engine::AbortException is a silent cancel, an
// engine::EngineError is shown through `ui` (or logged when there is none).
// True when the action completed.
bool runUserAction(platform::IUserInteraction *ui, const std::function<void()> &action);

// Asks whether the current record is to be deleted ("Cancellare il
// record?"), as the navigator's delete button and a grid's Ctrl+Delete ask
// it: true for Yes; No, Escape and the box's close button keep the record.
bool askDeleteRecord(platform::IUserInteraction &ui);

// Shows an error text through `ui`, or logs it when there is none; nothing
// while a QuietRefusals lives.
void showError(platform::IUserInteraction *ui, const QString &text);

// While one lives, the refusals of what was typed are not shown: a field
// left by a leaving command drops a text it cannot take without a word.
class QuietRefusals {
public:
    QuietRefusals();
    ~QuietRefusals();
    QuietRefusals(const QuietRefusals &) = delete;
    QuietRefusals &operator=(const QuietRefusals &) = delete;
    static bool active();
};

// A pop-up menu's move through the rows: its object name and its text.
struct MoveAction {
    const char *name;
    QString text;
};
// Adds the moves to the first, prior, next and last row of the dataset to the
// menu, named and worded in that order; a move does nothing while the dataset
// is closed.
void addMoveActions(QMenu *menu, engine::Dataset *dataset, const MoveAction (&moves)[4]);

} // namespace ui
