#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QIcon;
class QPushButton;
class QTreeWidget;

namespace core {
class PriceSettings;
}
namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}

namespace shell {

// Starts a program and waits for it to end while the windows keep working.
// False when the program could not be started.
bool RunAndWait(const QString &program, const QStringList &arguments, const QString &folder,
                int *exitCode = nullptr);

// "Gestione listini": the supplier price lists of the registry (lis00), each
// brought up to date by its update file. A list kept by a settings file
// (".LIS") is imported again by Orvetta, started with the file's name and the
// workstation folder; one kept by an update library (".DLL") runs the
// library's "Go" from the program folder; one kept by a descriptor (".TRL")
// starts the outside updater Pevrando like Orvetta. "Nuovo listino" starts
// Orvetta on the METEL template to set up a new supplier. "Elimina Listino"
// removes a list's imported rows in one transaction. While a list is
// updated or removed the session's price switches show plain list prices;
// they are put back afterwards.
class TFGestList : public QDialog {
    Q_OBJECT
public:
    TFGestList(engine::Database &db, platform::IUserInteraction &ui, QWidget *parent = nullptr);

    QString DirPrg;        // working folder of the started programs
    QString DirPrgLoc;     // the workstation folder, passed on
    QString ImportProgram; // the path of Orvetta
    QString UpdaterProgram; // the path of Pevrando
    QString IconFolder;    // where the shipped list icons are (beside the programs)
    // The session's price switches and the refresh of the article grids.
    core::PriceSettings *Settings = nullptr;
    std::function<void()> RefreshGrids;
    // Around an update or a deletion: the main window closes and reopens
    // its supplier tables and drops the lists' branches of its tree.
    std::function<void()> BeforeUpdate;
    std::function<void()> AfterUpdate;

    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr; // "&Aggiorna"
    QPushButton *BitBtnNuovo = nullptr;
    QPushButton *BitBtn3 = nullptr; // "&Elimina Listino"
    QPushButton *BitBtn2 = nullptr; // "&Esci"

public Q_SLOTS:
    void FormShow();
    void ListView1Click();
    void BitBtn1Click();
    void NuovoClick();
    void BitBtn3Click();

protected:
    // Each showing reads the registry again (the caller has set the folders by then).
    void showEvent(QShowEvent *event) override;

private:
    void runImport(const QString &settingsFile);
    void runUpdate(const QString &program, const QString &updateFile);
    QIcon listIcon(const QString &updateFile) const;
    engine::Database &m_db;
    platform::IUserInteraction &m_ui;
};

} // namespace shell
