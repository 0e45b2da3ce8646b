/*
 * Builds the program's modal message boxes and one-line input prompts on Qt widgets, and maps a
 * requested set of buttons onto the questions of a user-interaction service. ButtonResults,
 * ButtonCaption and DialogTitle turn a button bit set and a kind into the buttons, captions and
 * title that MessageDlg lays out, and MessageDlg returns the result code of the button that closed
 * the box. AskThrough goes the other way and picks one IUserInteraction question from the bits.
 * PlainDialogs implements that interface by calling MessageDlg and InputQuery on its owner window.
 */
#include "shell/MessageDialog.h"

#include "ui/AskingWindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace shell {

QList<int> ButtonResults(int buttons)
{
    // The table fixes the left-to-right order of the buttons whichever bits are set, and mbLeave
    // has no entry, so it adds no visible button here. For example, mbYesNoCancel (0x0B) gives
    // {mrYes, mrNo, mrCancel}.
    static const std::pair<int, int> order[] = {
        {mbYes, mrYes},     {mbNo, mrNo},       {mbOK, mrOk},         {mbCancel, mrCancel},
        {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore},
    };
    QList<int> results;
    for (const auto &[bit, result] : order)
        if (buttons & bit)
            results << result;
    // A set that names no shown button, such as 0 or mbLeave alone, still gets an OK button so
    // that the box can be answered with a click.
    if (results.isEmpty())
        results << mrOk;
    return results;
}

QString ButtonCaption(int result)
{
    switch (result) {
    case mrYes: return QStringLiteral("&Sì");
    case mrNo: return QStringLiteral("&No");
    case mrCancel: return QStringLiteral("&Annulla");
    case mrAbort: return QStringLiteral("&Interrompi");
    case mrRetry: return QStringLiteral("&Riprova");
    case mrIgnore: return QStringLiteral("&Ignora");
    // Both mrOk and any unknown code land here.
    default: return QStringLiteral("OK");
    }
}

QString DialogTitle(int type)
{
    switch (type) {
    case mtError: return QStringLiteral("Errore");
    case mtInformation: return QStringLiteral("Informazione");
    case mtConfirmation: return QStringLiteral("Conferma");
    // mtWarning and any unknown kind share the warning title.
    default: return QStringLiteral("Attenzione");
    }
}

int MessageDlg(QWidget *parent, const QString &text, int type, int buttons)
{
    // The box belongs to the window the person works in, so that window stays
    // in front and gets the keyboard back after the answer. It may close
    // while the box is open: the box goes with it and counts as cancelled.
    const ui::KeyboardHolder asking(ui::AskingWindow(parent));
    // The QPointer becomes null when the box is deleted during exec, and the check after exec then
    // skips every use of it.
    QPointer<QMessageBox> box = new QMessageBox(ui::AskingWindow(parent));
    box->setObjectName(QStringLiteral("MessageDlg"));
    box->setWindowTitle(DialogTitle(type));
    // Message texts break their lines with a carriage return.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box->setText(shown);
    switch (type) {
    case mtError: box->setIcon(QMessageBox::Critical); break;
    case mtInformation: box->setIcon(QMessageBox::Information); break;
    case mtConfirmation: box->setIcon(QMessageBox::Question); break;
    default: box->setIcon(QMessageBox::Warning); break;
    }
    // Maps each added button back to its result code, because QMessageBox only reports which
    // button was clicked.
    QHash<QAbstractButton *, int> results;
    const QList<int> all = ButtonResults(buttons);
    for (int result : all) {
        // Yes, OK and Retry accept, and every other button rejects.
        const auto role = result == mrYes || result == mrOk || result == mrRetry ? QMessageBox::AcceptRole
                                                                               : QMessageBox::RejectRole;
        QPushButton *button = box->addButton(ButtonCaption(result), role);
        results.insert(button, result);
        // The first button in table order is the default, so Enter picks Yes before No and OK
        // before Cancel.
        if (result == all.first())
            box->setDefaultButton(button);
    }
    if (buttons & mbLeave) {
        // Escape and the close button go to a button not shown, not to No.
        QPushButton *leave = box->addButton(ButtonCaption(mrCancel), QMessageBox::RejectRole);
        leave->setObjectName(QStringLiteral("Leave"));
        leave->hide();
        results.insert(leave, mrCancel);
        box->setEscapeButton(leave);
    }
    box->exec();
    // This is the answer when no listed button decided. It is mrCancel when Cancel is shown or the
    // question may be left, otherwise mrNone. For example, with mbYesNo alone, closing the box
    // gives mrNone (0).
    const int cancelled = all.contains(mrCancel) || (buttons & mbLeave) ? int(mrCancel) : int(mrNone);
    if (!box)
        return cancelled;
    // A close without a click gives a null clickedButton, which is not in the hash and so yields
    // the fallback.
    const int result = results.value(box->clickedButton(), cancelled);
    delete box;
    asking.giveBack();
    return result;
}

bool InputQuery(QWidget *parent, const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    QWidget *window = ui::AskingWindow(parent);
    const ui::KeyboardHolder asking(window);
    // The caller's value seeds the field.
    const QString entered = QInputDialog::getText(window, caption, prompt, QLineEdit::Normal, value, &ok);
    asking.giveBack();
    // On cancel, value keeps what the caller passed in.
    if (ok)
        value = entered;
    return ok;
}

int AskThrough(platform::IUserInteraction &ui, const QString &text, int type, int buttons)
{
    // The order of the tests matters. Yes with Leave, or Yes with Cancel, must be caught before
    // the plain Yes/No case, and any Yes bit takes precedence over OK and Retry. For example,
    // mbYesNo | mbLeave goes to askYesNoOrLeave.
    if ((buttons & mbYes) && (buttons & mbLeave)) {
        const std::optional<bool> answer = ui.askYesNoOrLeave(text);
        // A missing answer means the question was left.
        return !answer ? mrCancel : *answer ? mrYes : mrNo;
    }
    if ((buttons & mbYes) && (buttons & mbCancel)) {
        const std::optional<bool> answer = ui.askYesNoCancel(text);
        return !answer ? mrCancel : *answer ? mrYes : mrNo;
    }
    if (buttons & mbYes) {
        // Only the warning kind gets the warning-style question; error, information and
        // confirmation all use askYesNo.
        const bool yes = type == mtWarning ? ui.askWarningYesNo(text) : ui.askYesNo(text);
        return yes ? mrYes : mrNo;
    }
    if ((buttons & mbOK) && (buttons & mbCancel))
        return ui.askOkCancel(text) ? mrOk : mrCancel;
    // mbRetryCancel lands here, and so does Retry alone.
    if (buttons & mbRetry)
        return ui.askRetry(text) ? mrRetry : mrCancel;
    // Every other set, including OK alone, Abort or Ignore, only shows the text and reports mrOk.
    // Error and warning kinds share showWarning.
    if (type == mtWarning || type == mtError)
        ui.showWarning(text);
    else
        ui.showMessage(text);
    return mrOk;
}

PlainDialogs::PlainDialogs(QWidget *owner) : m_parent(owner)
{
    ui::FollowWorkingWindow();
}

void PlainDialogs::showWarning(const QString &text)
{
    MessageDlg(m_parent, text, mtWarning, mbOK);
}

void PlainDialogs::showMessage(const QString &text)
{
    MessageDlg(m_parent, text, mtInformation, mbOK);
}

std::optional<bool> PlainDialogs::askYesNoCancel(const QString &text)
{
    // Anything but Yes or No comes back as no answer, including mrCancel and the mrNone of a box
    // closed without a click.
    const int result = MessageDlg(m_parent, text, mtConfirmation, mbYesNoCancel);
    if (result == mrYes)
        return true;
    if (result == mrNo)
        return false;
    return std::nullopt;
}

std::optional<bool> PlainDialogs::askYesNoOrLeave(const QString &text)
{
    // The hidden Leave button carries mrCancel, so Escape or the close button give std::nullopt
    // rather than false.
    const int result = MessageDlg(m_parent, text, mtConfirmation, mbYesNo | mbLeave);
    if (result == mrYes)
        return true;
    if (result == mrNo)
        return false;
    return std::nullopt;
}

bool PlainDialogs::askYesNo(const QString &text)
{
    // Closing the box without a click counts as No.
    return MessageDlg(m_parent, text, mtConfirmation, mbYesNo) == mrYes;
}

bool PlainDialogs::askOkCancel(const QString &text)
{
    return MessageDlg(m_parent, text, mtConfirmation, mbOK | mbCancel) == mrOk;
}

bool PlainDialogs::askWarningYesNo(const QString &text)
{
    return MessageDlg(m_parent, text, mtWarning, mbYesNo) == mrYes;
}

bool PlainDialogs::askRetry(const QString &text)
{
    // Cancel and a box closed without a click both give false.
    return MessageDlg(m_parent, text, mtWarning, mbRetryCancel) == mrRetry;
}

std::optional<QString> PlainDialogs::askInput(const QString &caption, const QString &prompt,
                                              const QString &defaultValue)
{
    QString value = defaultValue;
    // A cancelled prompt gives no value at all, which is distinct from an empty string that was
    // entered.
    if (!InputQuery(m_parent, caption, prompt, value))
        return std::nullopt;
    return value;
}

} // namespace shell
