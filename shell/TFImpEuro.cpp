/*
 * Holds two small dialogs. TFImpEuro edits the stored euro start date: FormShow loads it from the
 * session into a date box, a calendar built on first use can pick a day, and OK writes the date
 * through the session. If the write fails, the previous in-memory value is put back. TFRicAgg
 * shows a reminder with an address label; an event filter catches a double-click on it and passes
 * the address to a replaceable openUrl function. Its two buttons end it with accept or reject.
 */
#include "shell/TFImpEuro.h"

#include "platform/Clock.h"
#include "shell/Session.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace shell {

namespace {

// The same format is used to read and to write, so a stored date round-trips unchanged.
const QString DateFormat = QStringLiteral("dd/MM/yyyy");

} // namespace

TFImpEuro::TFImpEuro(Session &session, QWidget *parent, platform::IUserInteraction *ui)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("FImpEuro"));
    setWindowTitle(QStringLiteral("Impostazione EURO"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("Data inizio EURO"), this);
    // The box gets the user-interaction pointer to show its own refusals of typed text.
    DateEdit1 = new ui::DateLineEdit(this, ui);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    QAction *calendar =
        DateEdit1->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("Calendario"));
    calendar->setToolTip(QStringLiteral("Calendario"));
    connect(calendar, &QAction::triggered, this, &TFImpEuro::showCalendar);
    label->setBuddy(DateEdit1);
    row->addWidget(label);
    row->addWidget(DateEdit1, 1);
    layout->addLayout(row);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Annulla"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
    // The dialog closes only on success. A failure reports only a non-empty error: a refused text
    // has already been shown by the box and leaves `error` empty.
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        QString error;
        if (BitBtn1Click(&error))
            accept();
        else if (reportError && !error.isEmpty())
            reportError(error);
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

void TFImpEuro::FormShow()
{
    // The date the settings hold; none stored shows none, rather than the
    // default the program goes by meanwhile.
    const QDate date = QDate::fromString(m_session.StoredDataEuro(), DateFormat);
    DateEdit1->setDate(date);
    adjustSize();
}

void TFImpEuro::showCalendar()
{
    // The popup is built on first use and reused. As a child of the dialog, it is destroyed with
    // it.
    if (!m_popup) {
        m_popup = new QCalendarWidget(this);
        m_popup->setObjectName(QStringLiteral("CalendarioPopup"));
        // As a Qt::Popup the calendar closes when the user clicks outside it.
        m_popup->setWindowFlags(Qt::Popup);
        m_popup->setGridVisible(true);
        m_popup->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        const auto pick = [this](const QDate &date) {
            m_popup->hide();
            DateEdit1->setDate(date);
            DateEdit1->setFocus();
        };
        // A single click and activation (Enter or double-click) both pick the day.
        connect(m_popup, &QCalendarWidget::clicked, this, pick);
        connect(m_popup, &QCalendarWidget::activated, this, pick);
    }
    const QDate typed = DateEdit1->date();
    // Today comes from the platform clock rather than the system date directly.
    const QDate shown = typed.isValid() ? typed : platform::clock().today();
    m_popup->setCurrentPage(shown.year(), shown.month());
    m_popup->setSelectedDate(shown);
    m_popup->adjustSize();
    // Places the popup just under the box's bottom-left corner.
    m_popup->move(DateEdit1->mapToGlobal(QPoint(0, DateEdit1->height())));
    m_popup->show();
    m_popup->setFocus();
}

bool TFImpEuro::BitBtn1Click(QString *error)
{
    // A text that is no date has been refused by the box, naming the field.
    if (!DateEdit1->takeTyped()) {
        DateEdit1->setFocus();
        return false;
    }
    const QDate date = DateEdit1->date();
    // A cleared date is taken and stored empty: the program then goes by the
    // start it uses whenever no date is set (1 January 2001). With none
    // stored before, there is nothing to clear.
    if (!date.isValid() && m_session.StoredDataEuro().isEmpty())
        return true;
    // An invalid date becomes an empty text, which clears the stored date.
    const QString text = date.isValid() ? date.toString(DateFormat) : QString();
    // The previous value is kept to restore on failure. SetDataEuro runs first so that
    // WriteDataEuro writes the new value.
    const QString before = m_session.DataEuro();
    m_session.SetDataEuro(text);
    try {
        m_session.WriteDataEuro();
    } catch (const std::exception &e) {
        m_session.SetDataEuro(before);
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// ---- TFRicAgg --------------------------------------------------------------------------

const QString TFRicAgg::Address = QStringLiteral("www.marbeno.it");

TFRicAgg::TFRicAgg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRicAgg"));
    setWindowTitle(QStringLiteral("Richiesta aggiornamenti"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Vi informiamo che ci potrebbero essere degli aggiornamenti al programma.\r\n"
                                       "Vi consigliamo vivamente di collegarvi al sito internet:"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(Address, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setCursor(Qt::PointingHandCursor);
    QFont font = Label2->font();
    font.setUnderline(true);
    Label2->setFont(font);
    // QLabel has no double-click signal, so the dialog filters the label's events.
    Label2->installEventFilter(this);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("Posponi"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // With autoDefault off, Enter goes to "Chiudi" rather than "Posponi".
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(QStringLiteral("Chiudi"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setDefault(true); // Enter and Escape both close
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // This is the default opener; it can be replaced with another function.
    openUrl = [](const QString &url) { QDesktopServices::openUrl(QUrl(url)); };
    adjustSize();
}

void TFRicAgg::Label2DblClick()
{
    // The scheme is prepended because the label shows a bare host. With openUrl emptied, the
    // double-click does nothing.
    if (openUrl)
        openUrl(QStringLiteral("http://") + Label2->text());
}

bool TFRicAgg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label2 && event->type() == QEvent::MouseButtonDblClick) {
        Label2DblClick();
        // The double-click is consumed; every other event goes on to the base filter.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace shell
