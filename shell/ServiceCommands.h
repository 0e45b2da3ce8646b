#pragma once

#include <QDialog>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QListWidget;
class QPushButton;
class QToolBar;

namespace shell {

class TFTarvello;

// The toolbar's commands by name, a separator as "-".
QStringList ToolbarActionNames(const QToolBar &toolbar);
// Puts the named commands on the toolbar in that order; names the window no
// longer has are left out.
void SetToolbarActions(QToolBar &toolbar, const QStringList &names,
                       const std::function<QAction *(const QString &)> &action);

// "Personalizza Toolbar": which commands the toolbar shows and in what order.
// The window's commands are listed on the left under their menus, the
// toolbar's on the right; OK puts the right-hand list on the toolbar.
class TCustomizeDlg : public QDialog {
    Q_OBJECT
public:
    TCustomizeDlg(TFTarvello &window, QToolBar &toolbar, QWidget *parent = nullptr);

    // The toolbar as the right-hand list has it now.
    QStringList ChosenNames() const;
    // Puts the chosen commands on the toolbar.
    void Apply();

    QListWidget *Commands = nullptr; // left: every command
    QListWidget *Toolbar = nullptr;  // right: the toolbar
    QPushButton *BAggiungi = nullptr;
    QPushButton *BSeparatore = nullptr;
    QPushButton *BRimuovi = nullptr;
    QPushButton *BSu = nullptr;
    QPushButton *BGiu = nullptr;
    QPushButton *BRipristina = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *BtnCancel = nullptr;

    void AddClick();
    void AddSeparatorClick();
    void RemoveClick();
    void MoveClick(int by);

private:
    void addItem(const QString &name, int row);

    TFTarvello &m_window;
    QToolBar &m_toolbar;
};

// The main window's "Servizi" commands for the settings of this
// workstation and installation: "Dati azienda", "Gestione anno contabile", "Impostazione
// EURO", "Personalizza Toolbar", "Configurazione Tarvello". Lives as a
// child of the main window.
class ServiceCommands : public QObject {
    Q_OBJECT
public:
    explicit ServiceCommands(TFTarvello &window);

    // The VAT codes' list in select mode for the settings dialog; the chosen
    // code or none. Unset, a plain list of the VAT table is shown.
    std::function<std::optional<QString>()> chooseVatCode;
    // The record card of a VAT code, for the list (the catalogue's card).
    std::function<QDialog *()> vatCodeCard;

public Q_SLOTS:
    void ServiziDatiAziendaExecute();
    void ServiziGestioneAnnoContabileExecute();
    void ServiziImpostazioneEuroExecute();
    void ServiziPersonalizzaToolbarExecute();
    void ServiziConfigurazioneTarvelloExecute();

private:
    std::optional<QString> listVatCodes();
    void serverModeChanged();

    TFTarvello &m_window;
};

} // namespace shell
