#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace platform {
class IUserInteraction;
}

namespace shell {

class IWelcomeActions;
class Session;

// The dialog that asks how to begin work on a document: open an existing one,
// reopen the last one, or create a new one. OK runs the choice and closes the
// dialog. The start-up may also choose RadioButton2 and call ConfirmChoice
// without showing the dialog at all.
class TFWelcome : public QDialog {
    Q_OBJECT
public:
    TFWelcome(Session &session, IWelcomeActions &actions, platform::IUserInteraction *ui,
              QWidget *parent = nullptr);

    // Opens or creates the document chosen by the radio buttons. The open and
    // create choices try again while the user asks to; true when a document
    // was opened or created.
    bool ConfirmChoice();

    QRadioButton *RadioButton1 = nullptr; // "Aprire un documento esistente"
    QRadioButton *RadioButton2 = nullptr; // "Aprire l'ultimo documento"
    QRadioButton *RadioButton3 = nullptr; // "Creare un nuovo documento"
    QPushButton *BitBtn1 = nullptr;       // OK

public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;
    // The dialog is left only through OK: Escape and the window's close do nothing.
    void reject() override {}

private:
    // Runs a dialog until it gives a document or the user stops trying.
    bool untilDocument(bool (IWelcomeActions::*attempt)());

    Session &m_session;
    IWelcomeActions &m_actions;
    platform::IUserInteraction *m_ui;
    bool m_confirmed = false;
};

} // namespace shell
