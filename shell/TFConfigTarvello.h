#pragma once

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace shell {

class Session;

// "Configurazione Tarvello": the settings of this workstation, one page per
// area, each control bound to one session value. OK stores the values in the
// session and in the local Tarvello.ini and then hands over to the main
// window what follows from them (server client, data folder when server mode
// was switched, assistant); Cancel and the window's close change nothing.
class TfrmConfigTarvello : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConfigTarvello(Session &session, QWidget *parent = nullptr);

    // What the main window does after the values are stored.
    struct Host {
        // The server client gets the session's server settings.
        std::function<void()> configureServer;
        // Server mode was switched on or off: the data folder follows.
        std::function<void()> serverModeChanged;
        // The assistant is started or stopped by cViewAssistant.
        std::function<void(bool on)> showAssistant;
        // The list of VAT codes in select mode; the chosen code, or none.
        std::function<std::optional<QString>()> chooseVatCode;
    };
    Host host;

    // Loads every control from its session value.
    void FormShow();
    // Stores the values and writes the settings file; false (with the
    // message in `error`) when a port field holds no port number (1 to
    // 65535: the page of that field comes up with the keyboard in it) or the
    // file could not be written, and then the session keeps its earlier values.
    bool btnOkClick(QString *error = nullptr);
    void CEIvaDefaultButtonClick();

    // A control by its name ("CBUltimoDocumento", "EServerSMTP", ...).
    QWidget *Control(const QString &name) const { return m_controls.value(name); }
    QCheckBox *CheckBox(const QString &name) const;
    QLineEdit *Edit(const QString &name) const;

    QTabWidget *PageControl1 = nullptr;
    QSpinBox *RxSECommentoLungo = nullptr;
    QLineEdit *CEIvaDefault = nullptr;
    QToolButton *CEIvaDefaultButton = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
    // Failures of OK, shown to the user.
    std::function<void(const QString &)> reportError;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The port fields, each read as a whole number from 1 to 65535; false
    // with the reason for the first that holds none.
    bool acceptPorts(QString *error);

    Session &m_session;
    QHash<QString, QWidget *> m_controls;
    bool m_serverAtShow = false;
    bool m_loaded = false;
};

} // namespace shell
