/*
 * A start-up dialog that offers three ways to begin: open an existing document, reopen the last
 * one (checked by default) or create a new one. Each choice has a stock style icon beside it. When
 * the program shows the dialog, FormShow centres it and, if the session holds no last document,
 * moves the choice to opening one. OK runs ConfirmChoice, which calls the matching IWelcomeActions
 * routine. The open and create routines go through untilDocument's retry loop. The dialog then
 * closes as accepted whatever the choice returned.
 */
#include "shell/TFWelcome.h"

#include "platform/UserInteraction.h"
#include "shell/Session.h"
#include "shell/WelcomeActions.h"
#include "ui/FormUtil.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace shell {

namespace {
// The text shown with the retry question when an open or create attempt gave no document.
const QString NoDocumentText = QStringLiteral("Bisogna selezionare un documento ...");

// The icon is drawn at 32x32 in a fixed 40x40 cell so the three grid rows line up; the label
// belongs to parent.
QLabel *picture(QWidget *parent, QStyle::StandardPixmap which, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    label->setFixedSize(40, 40);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

TFWelcome::TFWelcome(Session &session, IWelcomeActions &actions, platform::IUserInteraction *ui, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_session(session), m_actions(actions), m_ui(ui)
{
    setObjectName(QStringLiteral("FWelcome"));
    setWindowTitle(QStringLiteral("Benvenuti a Tarvello"));

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    RadioButton1 = new QRadioButton(QStringLiteral("Aprire un documento esistente"), group);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Aprire l'ultimo documento"), group);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Creare un nuovo documento"), group);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    grid->addWidget(picture(group, QStyle::SP_DialogOpenButton, "Image1"), 0, 0);
    grid->addWidget(RadioButton1, 0, 1);
    grid->addWidget(picture(group, QStyle::SP_BrowserReload, "Image2"), 1, 0);
    grid->addWidget(RadioButton2, 1, 1);
    grid->addWidget(picture(group, QStyle::SP_FileIcon, "Image3"), 2, 0);
    grid->addWidget(RadioButton3, 2, 1);
    grid->setColumnStretch(1, 1);
    RadioButton2->setChecked(true);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFWelcome::BitBtn1Click);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFWelcome::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Only a show made by the program runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TFWelcome::FormShow()
{
    ui::FitFormHeight(this);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The last document counts as missing only when its year, type and number are all blank. Any
    // one of them set keeps the reopen choice.
    if (m_session.AnnoDoc().trimmed().isEmpty() && m_session.TipoDoc().trimmed().isEmpty()
        && m_session.NrDoc().trimmed().isEmpty()) {
        RadioButton1->setChecked(true);
        RadioButton1->setFocus();
        RadioButton2->setEnabled(false);
    }
}

void TFWelcome::BitBtn1Click()
{
    // A second click while a choice is still running (its dialogs let events
    // through) does nothing.
    if (m_confirmed)
        return;
    m_confirmed = true;
    ConfirmChoice();
    m_confirmed = false;
    // done() closes the dialog directly, so it does not go through the empty reject() override.
    done(QDialog::Accepted);
}

bool TFWelcome::ConfirmChoice()
{
    if (RadioButton1->isChecked())
        return untilDocument(&IWelcomeActions::OpenDocumentDialog);
    if (RadioButton2->isChecked()) {
        // Reopening uses the document the session last recorded and gets no retry. A failure shows
        // a warning, when there is a UI to show it, and returns false.
        if (m_actions.OpenDocument(m_session.NrInt(), m_session.TipoDoc(), m_session.DescDoc(),
                                   m_session.ScorporoIVA()))
            return true;
        if (m_ui)
            m_ui->showWarning(QStringLiteral("Il documento selezionato non può essere aperto."));
        return false;
    }
    if (RadioButton3->isChecked())
        return untilDocument(&IWelcomeActions::NewDocumentDialog);
    return false;
}

bool TFWelcome::untilDocument(bool (IWelcomeActions::*attempt)())
{
    for (;;) {
        // Calls the chosen member of m_actions through the pointer, for example
        // OpenDocumentDialog.
        if ((m_actions.*attempt)())
            return true;
        // The user may give up: the program then goes on with no document open.
        if (!m_ui || !m_ui->askRetry(NoDocumentText))
            return false;
    }
}

} // namespace shell

