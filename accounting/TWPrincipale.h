#pragma once

#include "accounting/Period.h"
#include "accounting/PostingAccounts.h"
#include "accounting/TextReport.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;

namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}
namespace shell {
class TFStatus;
}
namespace ui {
class DBGrid;
class DBNavigator;
} // namespace ui

namespace accounting {

class IReportDialogs;
class TDM;
class TWAnte;
class TFPDC;
class TFStatus2;
class TFSelConto;
class TWSingolaReg;
struct RegistrationKey;


struct StartFolders {
    QString workstationFolder; // the last argument: the main program's per-workstation folder
    QString programFolder;     // the writable program folder shared with the main program
    QString executable;        // this program's file
};

// The accounting program's main window: the registrations of the working
// period, the working year and months, the settings read at start-up, the
// company header, the posting accounts and the menus of the program.
class TWPrincipale : public QMainWindow {
    Q_OBJECT
public:
    TWPrincipale(engine::Database &db, const StartFolders &folders, platform::IUserInteraction *ui = nullptr,
                 IReportDialogs *reportDialogs = nullptr, QWidget *parent = nullptr);
    ~TWPrincipale() override;

    TDM &dm() { return *m_dm; }
    TWAnte &ante() { return *m_ante; }
    platform::IUserInteraction *ui() const { return m_ui; }

    // Settings read at start-up.
    bool ServerMode = false;
    bool Compress = false;
    QDate EuroDate = QDate(2002, 1, 1);
    QString CurrentDB;
    int NotaAddebito = 0;
    PostingAccounts Conti;
    bool ProtocolloAutomatico() const { return Conti.protocolloAutomatico; }
    CompanyHeader Company;
    // The company as stored now (the data folder's record), kept in Company:
    // every print and the header's window read it afresh.
    const CompanyHeader &ReadCompany();
    QDate SystemDate;

    // The period fields and routines. The year is a whole number from
    // kFirstYear to kLastYear, a month one from 1 to 12 or empty.
    static constexpr int kFirstYear = 1000, kLastYear = 9999;
    QLineEdit *EAnno, *EM1, *EM2;
    QDateEdit *EDataSistema;
    Period period() const;

    // The program's start in the main window's order (run on the first showing).
    void FormShow();
    // The end: tables closed, the running flag cleared.
    void FormHide();
    // Writes the module's entries into the program folder's settings when missing or old.
    void RegisterModule();
    QString programSettingsFile() const;
    QString workstationSettingsFile() const;
    QString databaseIniFile() const;

    // Commands.
    void ApplyPeriod();
    // A period field left (or Return): a year or month is shown as it is
    // read and the period applied; anything else is refused naming the
    // field, which shows the period in use again.
    void PeriodFieldLeft(QLineEdit *edit);
    void DeleteRegistrationClick();
    void GoToDayClick();
    void PianoDeiContiClick();
    void ConfigurazioneContiClick();
    void IntestazioneDittaClick();
    void ProtocollazioneClick();
    void NotaDiDebitoClick(int value);
    void NewRegistrationClick();
    void EditRegistrationClick();
    void CausaliClick();
    // The main program's documents, payments and RiBa batches into the accounts.
    void ImportDocumentsClick();
    void ImportPaymentsClick();
    void ImportRibaClick();
    // The deferred-VAT transfer: asks the amount and puts its two lines into
    // TDM.TUnaReg; false when there is nothing to store. A negative number asks
    // for a new one, given back.
    bool DeferredVatTransfer(const QString &documentNumber, const QString &protocolNumber, int &registrationNumber,
                             const QString &currency, const QDate &documentDate, const QDate &registrationDate,
                             double proposedAmount);
    // Asks the print options and shows a report built by `build` in the preview.
    void PrintReport(const QString &caption, const std::function<void(TextReport &)> &build);

    // Hooks that tests replace to act without modal windows.
    std::function<std::optional<QDate>()> askDay;
    std::function<bool(TFPDC &)> runChart;           // shows the chart; true on OK
    std::function<bool()> askPrintOptions;            // the print options dialog; true on OK
    std::function<void(TWAnte &)> showPreview;
    // Runs a modal dialog (the causal choice, the registration editor); its result.
    std::function<int(QDialog &)> execDialog;
    // Runs an account picker of the guided entry; true on OK.
    std::function<bool(TFSelConto &)> runPicker;

    // Opens the chart in pick mode with a search text; the chosen key.
    std::optional<QString> PickAccount(const QString &searchText);

    ui::DBGrid *DBGrid1;
    ui::DBNavigator *Navigator;
    QPushButton *BNuova, *BCancella, *BModifica, *BGiornale, *BVaiGiorno, *BAggiorna;
    QAction *PianodeiCONTI1, *Causalicontabili1, *ConfigurazioneCONTI1, *Intestazioneditta1,
        *Controlloregistrazioni1, *Protocollazione1, *NotaNegativa1, *NotaNeutra1, *NotaPositiva1, *Uscita1, *Circa1,
        *NuovaScrittura1, *Importazionedocumenti1, *Importazionepagamenti1, *ImportazioneRIBA1;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Whether a stored registration has any line on a final print (of the
    // journal only, with journalOnly).
    bool printedOnBooks(const RegistrationKey &key, bool journalOnly);
    void buildMenus();
    void buildBody();
    bool configureChart(TFPDC &pdc);
    void prepareEditor(TWSingolaReg &editor);
    // For the guided causals, the guided entry that writes the first lines;
    // false when nothing is to be edited.
    bool openGuidedEntry(TWSingolaReg &editor);

    engine::Database &m_db;
    StartFolders m_folders;
    std::unique_ptr<platform::IUserInteraction> m_ownUi;
    platform::IUserInteraction *m_ui;
    std::unique_ptr<IReportDialogs> m_ownDialogs;
    IReportDialogs *m_reportDialogs;
    shell::TFStatus *m_status = nullptr;
    TFStatus2 *m_wait = nullptr;
    std::unique_ptr<TDM> m_dm;
    TWAnte *m_ante = nullptr;
    bool m_started = false;
    bool m_ended = false;
    bool m_refusingPeriod = false;
};


} // namespace accounting
