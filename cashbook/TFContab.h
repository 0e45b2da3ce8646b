#pragma once

#include "cashbook/ReportRows.h"

#include <QDate>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QMenu;
class QToolButton;

namespace core {
class ModuleActivity;
}
namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}
namespace reports {
class IReportDialogs;
}
namespace shell {
class TFStatus;
}
namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

namespace cashbook {

class TDati;
class TFDettMov;
class TFGrafico;
class TFScad;

// Where the main window finds the suite's files.
struct CassolvaFolders {
    QString programFolder;  // holds Tarvello.ini (written)
    QString executable;     // the name the main program starts ([Cassolva] Eseguibile)
    QStringList iconFolders; // where document-type icons are looked for
};

// The cash book's main window: the movements of the current view in a grid,
// with the zoom through year, month, week and day, the reports, the charts
// and the import of the main program's documents.
class TFContab : public QMainWindow {
    Q_OBJECT
public:
    TFContab(engine::Database &db, CassolvaFolders folders, platform::IUserInteraction &ui,
             QWidget *parent = nullptr);
    ~TFContab() override;

    TDati *Dati = nullptr;
    TFDettMov *FDettMov = nullptr;
    TFScad *FScad = nullptr;
    TFGrafico *FGrafico = nullptr;
    shell::TFStatus *FStatus = nullptr;

    // The first date whose movements are in euro.
    QDate EuroDate{2002, 1, 1};

    ui::DBNavigator *DBNavigator1 = nullptr;
    ui::DBGrid *RxDBGrid1 = nullptr;
    QToolButton *ToolButton2 = nullptr;  // "Zoom data in avanti"
    QToolButton *ToolButton3 = nullptr;  // "Zoom data in dietro"
    QToolButton *ToolButton4 = nullptr;  // "Stampa report"
    QToolButton *ToolButton5 = nullptr;  // "Grafici"
    QToolButton *ToolButton10 = nullptr; // "Importazione documenti"
    QMenu *PopupMenu1 = nullptr;         // reports
    QMenu *PopupMenu2 = nullptr;         // charts

    // Shows a dialog modally and gives its result (tests drive the dialog here).
    std::function<int(QDialog &)> runModal;
    // Shows a report's rows under its title and waits until it is closed
    // (the report's preview, from which it prints or is saved as PDF).
    std::function<void(const QString &title, const std::vector<StampeRow> &rows)> showReport;
    // The print and file dialogs of the report preview (Qt's own unless set;
    // tests script them).
    void setReportDialogs(reports::IReportDialogs *dialogs) { m_reportDialogs = dialogs; }

    // Writes the module's entry into the program folder's Tarvello.ini.
    void RegisterModule();
    // The first showing: registration, euro date, running flag, tables.
    void FormShow();
    // Closing: tables closed, running flag cleared.
    void FormHide();
    void ToolButton2Click(); // zoom in
    void ToolButton3Click(); // zoom out
    void ToolButton10Click(); // import
    void RxDBGrid1DblClick();
    void BuildReport(int kind, const QDate &date);
    void BuildChart(int kind, const QDate &date);

    // Whether the text is a dd/MM/yyyy date on or after the euro date.
    bool IsEuroDate(const QString &text) const;
    // The date of the grid's current movement (invalid when the view is empty).
    QDate currentDate() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void zoom(bool in);
    void showDetail(bool editMode);
    void showInstalments();
    std::vector<Movement> scan(const Scope &scope, const QDate &date, bool report, Period &period);
    template <typename F>
    bool runStep(F &&step);

    engine::Database &m_db;
    CassolvaFolders m_folders;
    platform::IUserInteraction &m_ui;
    std::unique_ptr<core::ModuleActivity> m_activity;
    std::unique_ptr<reports::IReportDialogs> m_qtReportDialogs;
    reports::IReportDialogs *m_reportDialogs = nullptr;
    bool m_shown = false;
    bool m_open = false;
};

} // namespace cashbook
