/*
 * Implements the main window's service commands, including toolbar customizing. Toolbar contents
 * travel as a list of action object names, with "-" for a separator. ToolbarActionNames reads such
 * a list, SetToolbarActions rebuilds a toolbar from one, and TCustomizeDlg edits it in two list
 * widgets and applies it only on OK. ServiceCommands wires each command name to a handler that
 * opens its dialog through the window's RunModal, fills the dialog's hooks with window calls, and
 * follows an accepted dialog with the refreshes it needs. serverModeChanged moves the window to
 * another data folder after the server setting changes.
 */
#include "shell/ServiceCommands.h"

#include "core/StockCount.h"
#include "shell/TFDatiAzienda.h"

#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "shell/MessageDialog.h"
#include "shell/Session.h"
#include "shell/TFConfigTarvello.h"
#include "shell/TFImpEuro.h"
#include "shell/TFListaTab.h"
#include "shell/TFTarvello.h"
#include "shell/WorkingYear.h"
#include "ui/NumberBox.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace shell {

namespace {

// This name stands for a separator in a toolbar name list, since every other entry is an action's
// objectName.
const QString Separator = QStringLiteral("-");

// Drops mnemonic markers so that captions read as they are shown, for example "&File" becomes
// "File".
QString plainText(const QAction *action)
{
    QString text = action->text();
    return text.remove(QLatin1Char('&'));
}

} // namespace

// ---- Toolbar ---------------------------------------------------------------------------

QStringList ToolbarActionNames(const QToolBar &toolbar)
{
    QStringList names;
    for (const QAction *a : toolbar.actions()) {
        // Actions without an object name cannot be looked up again by name, so they are left out
        // of the list.
        if (a->isSeparator())
            names << Separator;
        else if (!a->objectName().isEmpty())
            names << a->objectName();
    }
    return names;
}

void SetToolbarActions(QToolBar &toolbar, const QStringList &names,
                       const std::function<QAction *(const QString &)> &action)
{
    // The toolbar is emptied first, so the list replaces it completely. Names with no action are
    // skipped.
    toolbar.clear();
    for (const QString &name : names) {
        if (name == Separator) {
            toolbar.addSeparator();
        } else if (QAction *a = action(name)) {
            toolbar.addAction(a);
        }
    }
}

TCustomizeDlg::TCustomizeDlg(TFTarvello &window, QToolBar &toolbar, QWidget *parent)
    : QDialog(parent), m_window(window), m_toolbar(toolbar)
{
    setObjectName(QStringLiteral("CustomizeDlg1"));
    setWindowTitle(QStringLiteral("Personalizza Toolbar"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Comandi"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Barra degli strumenti"), this), 0, 2);
    Commands = new QListWidget(this);
    Commands->setObjectName(QStringLiteral("Commands"));
    Toolbar = new QListWidget(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    for (QListWidget *list : {Commands, Toolbar}) {
        list->setIconSize(QSize(16, 16));
        list->setUniformItemSizes(true);
    }
    grid->addWidget(Commands, 1, 0);
    grid->addWidget(Toolbar, 1, 2);
    auto *middle = new QVBoxLayout;
    // Each button is added below the previous one, and none becomes the default on focus, leaving
    // Enter to OK.
    const auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        middle->addWidget(b);
        return b;
    };
    BAggiungi = button("BAggiungi", QStringLiteral("Aggiungi >"));
    BSeparatore = button("BSeparatore", QStringLiteral("Separatore >"));
    BRimuovi = button("BRimuovi", QStringLiteral("< Rimuovi"));
    BSu = button("BSu", QStringLiteral("Su"));
    BGiu = button("BGiu", QStringLiteral("Giù"));
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Annulla"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    bottom->addWidget(btnOk);
    bottom->addWidget(BtnCancel);
    grid->addLayout(bottom, 2, 0, 1, 3);

    // Every command of the menu bar, under its menu's caption.
    const std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &path) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu()) {
                walk(a->menu(), path + QStringLiteral(" > ") + plainText(a));
                continue;
            }
            // Only actions that the window returns for their own name are offered, so whatever is
            // chosen can be found again from the saved names.
            if (a->objectName().isEmpty() || m_window.Action(a->objectName()) != a)
                continue;
            auto *item = new QListWidgetItem(path + QStringLiteral(" > ") + plainText(a), Commands);
            item->setIcon(a->icon());
            item->setData(Qt::UserRole, a->objectName());
        }
    };
    // Menus that the window does not have are skipped.
    for (const char *name : {"File1", "Tabelle1", "Visualizza1", "Inserisci1", "Calcoliereport1", "Magazzino1",
                             "Servizi1", "N16"})
        if (QMenu *m = m_window.Menu(QString::fromLatin1(name)))
            walk(m, plainText(m->menuAction()));
    // The list starts from the toolbar as it is now, and addItem drops names that have no action.
    for (const QString &name : ToolbarActionNames(m_toolbar))
        addItem(name, Toolbar->count());

    connect(BAggiungi, &QPushButton::clicked, this, &TCustomizeDlg::AddClick);
    connect(Commands, &QListWidget::itemDoubleClicked, this, &TCustomizeDlg::AddClick);
    connect(BSeparatore, &QPushButton::clicked, this, &TCustomizeDlg::AddSeparatorClick);
    connect(BRimuovi, &QPushButton::clicked, this, &TCustomizeDlg::RemoveClick);
    connect(BSu, &QPushButton::clicked, this, [this] { MoveClick(-1); });
    connect(BGiu, &QPushButton::clicked, this, [this] { MoveClick(1); });
    // The toolbar changes only here; Cancel and closing the dialog leave it as it was.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 420);
}

void TCustomizeDlg::addItem(const QString &name, int row)
{
    auto *item = new QListWidgetItem;
    // The name is kept in UserRole so that ChosenNames can rebuild the list without reading
    // captions.
    item->setData(Qt::UserRole, name);
    if (name == Separator) {
        item->setText(QStringLiteral("────────"));
    } else if (QAction *a = m_window.Action(name)) {
        item->setText(plainText(a));
        item->setIcon(a->icon());
    } else {
        // A name with no action is dropped instead of showing an empty row.
        delete item;
        return;
    }
    Toolbar->insertItem(row, item);
    // Selecting the new row makes the next add go right after it.
    Toolbar->setCurrentItem(item);
}

void TCustomizeDlg::AddClick()
{
    QListWidgetItem *chosen = Commands->currentItem();
    if (!chosen)
        return;
    const QString name = chosen->data(Qt::UserRole).toString();
    // A command is on the toolbar once.
    for (int i = 0; i < Toolbar->count(); ++i)
        if (Toolbar->item(i)->data(Qt::UserRole).toString() == name)
            return;
    // Inserts after the selected row, or at the end when none is selected. For example, with row 2
    // selected the command goes to row 3.
    addItem(name, Toolbar->currentRow() < 0 ? Toolbar->count() : Toolbar->currentRow() + 1);
}

void TCustomizeDlg::AddSeparatorClick()
{
    addItem(Separator, Toolbar->currentRow() < 0 ? Toolbar->count() : Toolbar->currentRow() + 1);
}

void TCustomizeDlg::RemoveClick()
{
    const int row = Toolbar->currentRow();
    if (row >= 0)
        delete Toolbar->takeItem(row);
}

void TCustomizeDlg::MoveClick(int by)
{
    const int row = Toolbar->currentRow();
    const int to = row + by;
    // Moves stop at either end: moving row 0 up gives -1, and nothing happens.
    if (row < 0 || to < 0 || to >= Toolbar->count())
        return;
    QListWidgetItem *item = Toolbar->takeItem(row);
    Toolbar->insertItem(to, item);
    // Keeps the moved row selected, so repeated clicks keep moving the same entry.
    Toolbar->setCurrentRow(to);
}

QStringList TCustomizeDlg::ChosenNames() const
{
    QStringList names;
    for (int i = 0; i < Toolbar->count(); ++i)
        names << Toolbar->item(i)->data(Qt::UserRole).toString();
    return names;
}

void TCustomizeDlg::Apply()
{
    // Names are looked up in the window again here, so the toolbar receives the window's own
    // actions.
    SetToolbarActions(m_toolbar, ChosenNames(), [this](const QString &name) { return m_window.Action(name); });
}

// ---- Commands --------------------------------------------------------------------------

ServiceCommands::ServiceCommands(TFTarvello &window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("ServiceCommands"));
    const std::pair<const char *, void (ServiceCommands::*)()> commands[] = {
        {"ServiziDatiAzienda", &ServiceCommands::ServiziDatiAziendaExecute},
        {"ServiziGestioneAnnoContabile", &ServiceCommands::ServiziGestioneAnnoContabileExecute},
        {"ServiziImpostazioneEuro", &ServiceCommands::ServiziImpostazioneEuroExecute},
        {"ServiziPersonalizzaToolbar", &ServiceCommands::ServiziPersonalizzaToolbarExecute},
        {"ServiziConfigurazioneTarvello", &ServiceCommands::ServiziConfigurazioneTarvelloExecute},
    };
    for (const auto &[name, handler] : commands)
        window.WireCommand(name, this, [this, handler = handler] { (this->*handler)(); });
}

void ServiceCommands::ServiziDatiAziendaExecute()
{
    // Both the data module and an open database are needed; otherwise only a warning is shown.
    if (!m_window.Dati() || !m_window.database().isOpen()) {
        m_window.ShowWarning(QStringLiteral("Nessun archivio aperto."));
        return;
    }
    TFDatiAzienda dialog(m_window.database(), &m_window);
    dialog.reportError = [this](const QString &text) { m_window.ShowWarning(text); };
    dialog.FormShow();
    m_window.RunModal(dialog);
}

void ServiceCommands::ServiziGestioneAnnoContabileExecute()
{
    if (!m_window.Dati() || !m_window.database().isOpen()) {
        m_window.ShowWarning(QStringLiteral("Nessun archivio aperto."));
        return;
    }
    TFGestAnno dialog(m_window.session(), m_window.database(), &m_window);
    ::ui::ShowNumberRefusalsThrough(&dialog, &m_window);
    QString error;
    // A dialog that fails FormShow reports the error text and is not run.
    if (!dialog.FormShow(&error)) {
        m_window.ShowWarning(error);
        return;
    }
    dialog.reportError = [this](const QString &text) { m_window.ShowWarning(text); };
    // A year not opened yet goes on from the stock of the years before: said
    // before the change, so that the stock can be carried over first.
    dialog.confirmYear = [this](const QString &year) {
        // A year that does not carry stock over is changed without a question.
        if (!core::YearCarriesStockOver(m_window.database(), year))
            return true;
        return m_window.askYesNo(core::StockCarryOverNotice(year)
                                 + QStringLiteral("\nCambiare comunque l'anno contabile?"));
    };
    // A cancelled dialog skips the refreshes below.
    if (m_window.RunModal(dialog) != QDialog::Accepted)
        return;
    // The tables' components show the new numbering.
    core::TDati &d = *m_window.Dati();
    // Tables that are closed or in edit state are not refreshed, so a pending row is left as it
    // is.
    for (engine::Table *t : {d.Doc00, d.Num00})
        if (t->isActive() && !t->isEditing())
            t->refresh();
    // The stock of the current year, with its own confirmation.
    QAction *stock = m_window.Action(QStringLiteral("MagazzinoCalcoloEsistenzeAnnoCorrente"));
    // The stock command runs only when the window has it and it is enabled.
    if (stock && stock->isEnabled())
        stock->trigger();
}

void ServiceCommands::ServiziImpostazioneEuroExecute()
{
    TFImpEuro dialog(m_window.session(), &m_window, &m_window);
    dialog.reportError = [this](const QString &text) { m_window.ShowWarning(text); };
    m_window.RunModal(dialog);
}

void ServiceCommands::ServiziPersonalizzaToolbarExecute()
{
    // Without a toolbar the command does nothing.
    if (!m_window.ToolBar1)
        return;
    TCustomizeDlg dialog(m_window, *m_window.ToolBar1, &m_window);
    m_window.RunModal(dialog);
}

void ServiceCommands::ServiziConfigurazioneTarvelloExecute()
{
    Session &s = m_window.session();
    TfrmConfigTarvello dialog(s, &m_window);
    ::ui::ShowNumberRefusalsThrough(&dialog, &m_window);
    dialog.reportError = [this](const QString &text) { m_window.ShowWarning(text); };
    dialog.host.configureServer = [this, &s] {
        // Passes the server settings as they stand in the session when the hook is called, and
        // only when a data module exists.
        if (core::TDati *d = m_window.Dati())
            d->ConfigureServer(s.IfServer(), s.ServerName(), s.PortNumber(), s.Compress());
    };
    dialog.host.serverModeChanged = [this] { serverModeChanged(); };
    dialog.host.showAssistant = [this](bool on) { on ? m_window.StartAssistant() : m_window.StopAssistant(); };
    dialog.host.chooseVatCode = [this]() -> std::optional<QString> {
        // A chooseVatCode hook, when set, is used instead of the VAT code list.
        return chooseVatCode ? chooseVatCode() : listVatCodes();
    };
    dialog.FormShow();
    if (m_window.RunModal(dialog) == QDialog::Accepted)
        m_window.ServiziGestioneArchiviUpdate(); // the data-folder manager is for local folders only
}

// Returns no code when there is no data module or open database, when the list is cancelled, or
// when it gives no result. Otherwise it returns the first result value, trimmed.
std::optional<QString> ServiceCommands::listVatCodes()
{
    core::TDati *d = m_window.Dati();
    if (!d || !m_window.database().isOpen())
        return std::nullopt;
    // The card is declared before the list, so it is destroyed after the list that points to it.
    // Without a vatCodeCard factory the list has no detail form.
    std::unique_ptr<QDialog> card(vatCodeCard ? vatCodeCard() : nullptr);
    TFListaTab list(&m_window, &m_window);
    list.ListCaption = QStringLiteral("Lista Codice IVA");
    list.Table = d->T_IVA;
    // Tells the list whether the VAT table was already open before it ran.
    list.KeepTableOpen = d->T_IVA->isActive();
    list.ColumnFields = {QStringLiteral("CODICEIVA"), QStringLiteral("DESCRIZION"), QStringLiteral("IVA"),
                         QStringLiteral("DEDUZIONE")};
    list.ColumnTitles = {QStringLiteral("Codice"), QStringLiteral("Descrizione"), QStringLiteral("%IVA"),
                         QStringLiteral("% Non ded.")};
    list.KeyIndexName = QStringLiteral("CODICEIVA");
    list.KeyFieldName = QStringLiteral("CODICEIVA");
    list.ResultFields = {QStringLiteral("CODICEIVA")};
    list.DetailForm = card.get();
    list.SelectMode = true;
    list.Dati = d;
    // Dialogs that the list opens also go through the window's RunModal.
    list.RunModal = [this](QDialog &dialog) { return m_window.RunModal(dialog); };
    if (m_window.RunModal(list) != QDialog::Accepted || list.ResultValues.isEmpty())
        return std::nullopt;
    return list.ResultValues.first().toString().trimmed();
}

void ServiceCommands::serverModeChanged()
{
    Session &s = m_window.session();
    core::TDati *d = m_window.Dati();
    if (!d)
        return;
    // In server mode the server names the folder; a server that cannot be
    // reached has been reported and server mode is off again.
    QString folder;
    // With server mode on, the folder is first asked of the server. If the data module is not in
    // server mode afterwards, the session's fallback folder is used.
    if (s.IfServer()) {
        folder = d->ServerDataPath(s.DirPrgLoc(), s.DirPrg());
        if (!d->ServerMode())
            folder = s.FallBackFromServer();
    } else {
        folder = s.LocalDataFolder();
    }
    // The status panel shows the data location even when the folder does not change.
    m_window.SetStatusPanelText(1, s.DataLocationText());
    // An empty folder, or the folder already in use, leaves nothing to switch.
    if (folder.trimmed().isEmpty() || folder == s.TarvelloDir())
        return;
    // The open document is saved or left as the user says before its folder goes.
    if (!m_window.SaveChangesBeforeLeaving())
        return;
    // The modified flag is cleared before the switch, since the user has already decided what
    // happens to the open document.
    s.SetModificato(false);
    // The folder of server mode is the server's: the local choice stays as it is.
    m_window.SwitchDataFolder(s.CurrentDB(), folder, !s.IfServer());
}

} // namespace shell
