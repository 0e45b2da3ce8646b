#pragma once

#include "ui/DateLineEdit.h"

#include <QDate>
#include <QDialog>

#include <functional>

class QCalendarWidget;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class Session;

// "Impostazione EURO": the date from which documents are in euro, kept in the
// session (DataEuro, dd/MM/yyyy) and in the local Tarvello.ini. Cancel
// changes nothing.
class TFImpEuro : public QDialog {
    Q_OBJECT
public:
    // Refusals of the date are shown through `ui`.
    TFImpEuro(Session &session, QWidget *parent = nullptr, platform::IUserInteraction *ui = nullptr);

    void FormShow();
    // Stores the typed date; false (session unchanged) when the text is no
    // date (refused by the box, naming it) or the file cannot be written
    // (`error` set in Italian). A
    // blank field clears a stored date (stored empty); with none stored it
    // stores nothing.
    bool BitBtn1Click(QString *error = nullptr);
    // Opens the calendar on the date typed, else on today.
    void showCalendar();
    // The calendar while it is open (tests pick a day on it).
    QCalendarWidget *calendarPopup() const { return m_popup; }

    ui::DateLineEdit *DateEdit1 = nullptr; // dd/MM/yyyy, a button at its end opens the calendar
    QPushButton *BitBtn1 = nullptr; // OK
    QPushButton *BitBtn2 = nullptr; // Cancel
    std::function<void(const QString &)> reportError;

private:
    Session &m_session;
    QCalendarWidget *m_popup = nullptr;
};

// "Richiesta aggiornamenti": the update reminder of the start-up. "Posponi"
// closes with OK (the next reminder in fourteen days), "Chiudi" with Cancel
// (the reminder stays due). A double-click on the address opens it in the
// web browser.
class TFRicAgg : public QDialog {
    Q_OBJECT
public:
    explicit TFRicAgg(QWidget *parent = nullptr);

    static const QString Address;

    void Label2DblClick();
    // Opens a web address (the desktop's browser unless a test sets another).
    std::function<void(const QString &url)> openUrl;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *Button1 = nullptr; // "Posponi"
    QPushButton *Button2 = nullptr; // "Chiudi"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace shell
