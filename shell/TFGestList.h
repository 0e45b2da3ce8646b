#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QPushButton;
class QTreeWidget;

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
// workstation folder; "Nuovo listino" starts Orvetta on the METEL template
// to set up a new supplier. "Elimina Listino" removes a list's imported rows.
class TFGestList : public QDialog {
    Q_OBJECT
public:
    TFGestList(engine::Database &db, platform::IUserInteraction &ui, QWidget *parent = nullptr);

    QString DirPrg;        // working folder of the started programs
    QString DirPrgLoc;     // the workstation folder, passed on
    QString ImportProgram; // the path of Orvetta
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

private:
    void runImport(const QString &settingsFile);
    engine::Database &m_db;
    platform::IUserInteraction &m_ui;
};

} // namespace shell
