#pragma once

#include "duedates/DueDateWidgets.h"
#include "duedates/TDMTabelleScad.h"

#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace core {
class TDati;
}
namespace engine {
class Database;
class DataSource;
class MemTable;
class Query;
} // namespace engine
namespace platform {
class IProgress;
class IUserInteraction;
} // namespace platform
namespace reports {
class IReportDialogs;
}
namespace ui {
class DateEdit;
class DBGrid;
class DBNavigator;
} // namespace ui

namespace duedates {

class TWInsePagRisc;
class TWInseScad;
class TWTotaliScadenze;

// What the register needs of the program around it.
struct DueDateServices {
    engine::Database *db = nullptr;
    core::TDati *dati = nullptr;
    platform::IUserInteraction *ui = nullptr;
    platform::IProgress *progress = nullptr;
    std::function<QString()> workingYear;
    QString workstationFolder;  // DirPrgLoc: where the mailed PDF is written
    QString templateFolder;     // the shipped print templates, only read
    // DirPrg: where the print templates are kept and saved, a shipped one
    // copied there on first use (empty: the shipped folder itself).
    QString programFolder;
    // How dialogs are run modally (exec() when empty).
    shell::ModalRunner runModal;
    // The record cards of the customer and bank lists (none: the lists have no card).
    std::function<QDialog *(QWidget *parent)> customerCard;
    std::function<QDialog *(QWidget *parent)> bankCard;
    // The save-file dialog: title, proposed name, filter; empty when cancelled.
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFile;
    // Prints or mails what the register has filled (the template dialog).
    std::function<void(class TWScadenze &, const QString &printKind)> printTemplates;
    // The print, file and preview dialogs of the reports (Qt's own when null).
    reports::IReportDialogs *reportDialogs = nullptr;
    // The mail form with a file attached; none: printouts are not mailed.
    std::function<void(const QString &attachment)> mail;
};

// "Scadenzario": the due-date register. A filtered list of the due dates with
// their payments, the commands on them, the import from documents, the totals
// and prints, and the panel of bank-receipt batches with their CBI file.
class TWScadenze : public QMainWindow {
    Q_OBJECT
public:
    explicit TWScadenze(DueDateServices services, QWidget *parent = nullptr);
    ~TWScadenze() override;

    TDMTabelleScad &store() { return *m_store; }
    const DueDateServices &services() const { return m_services; }
    engine::Query *QScad = nullptr;
    engine::Query *QPR = nullptr;
    engine::MemTable *QRiba = nullptr;
    engine::DataSource *DSScad = nullptr;
    engine::DataSource *DSPR = nullptr;
    engine::DataSource *DSRiba = nullptr;

    // --- Components --------------------------------------------------------------
    QTabWidget *PageControl1 = nullptr;
    QPushButton *BVaria = nullptr;
    QPushButton *BInserisci = nullptr;
    QPushButton *BCancella = nullptr;
    QPushButton *BImporta = nullptr;
    ui::DBNavigator *DBNavigator1 = nullptr;
    // filter
    QDateEdit *EDaData = nullptr;
    QDateEdit *EAData = nullptr;
    QCheckBox *CBCompetenza = nullptr;
    QRadioButton *RGAPTutti = nullptr;
    QRadioButton *RGAPAttive = nullptr;
    QRadioButton *RGAPPassive = nullptr;
    QLineEdit *EDSOGG = nullptr;
    QLabel *LabelSogg = nullptr;
    QComboBox *CBTipoPag = nullptr;
    QComboBox *CBRiba = nullptr;
    QCheckBox *CNP = nullptr;
    QCheckBox *CPP = nullptr;
    QCheckBox *CTP = nullptr;
    QCheckBox *CA = nullptr;
    QLineEdit *CBContoCorrente = nullptr;
    QCheckBox *CBTuttiPrezzi = nullptr;
    AmountEdit *DaEuro = nullptr;
    AmountEdit *AEuro = nullptr;
    QPushButton *BitBtn1 = nullptr;
    ui::DBGrid *RxDBGrid1 = nullptr;
    QPushButton *BCalcolaTotali = nullptr;
    // second page
    QLabel *LabelScadenza = nullptr;
    ui::DBGrid *DBGridPR = nullptr;
    QLabel *LabelTotale = nullptr;
    ui::DateEdit *MaskEdit1 = nullptr; // the batches listed are those made from this date on
    QToolButton *SpeedButton1 = nullptr;
    ui::DBGrid *DBGridRiba = nullptr;
    ui::DBNavigator *DBNavigator2 = nullptr;
    QPushButton *BContoRiba = nullptr;
    QLabel *LabelContoRiba = nullptr;
    QPushButton *ToolbarButton971 = nullptr;
    QPushButton *ToolbarButton972 = nullptr;
    // menus
    QAction *Inserimento1 = nullptr;
    QAction *Modifica1 = nullptr;
    QAction *Cancellazione1 = nullptr;
    QAction *Eseguiquery1 = nullptr;
    QAction *Uscita1 = nullptr;
    QAction *Generale1 = nullptr;
    QAction *Dettaglio1 = nullptr;
    QAction *Stampascadenze1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Inseriscinelladistinta1 = nullptr;
    QAction *Estraidalladistinta1 = nullptr;
    QAction *Includitutte1 = nullptr;
    QAction *Escluditutte1 = nullptr;
    QAction *ImpostacomescadenzaconpagamentodiversodaRiBa1 = nullptr;
    QAction *Impostacomepagatatuttelescadenzefiltrate1 = nullptr;
    QAction *Impostacomepagata1 = nullptr;
    QAction *Selezionatutti1 = nullptr;
    QAction *Deselezionatutti1 = nullptr;
    QAction *Accorpaselezionati1 = nullptr;

    // Satellite windows, while the register is shown.
    TWInseScad *InseScad() const { return m_inseScad; }
    TWInsePagRisc *InsePagRisc() const { return m_insePagRisc; }
    TWTotaliScadenze *Totali() const { return m_totali; }

    // The totals row and the batch print of the last print (for the templates).
    QStringList TotalsRow;
    BatchPrint LastBatchPrint;

    // The selection for a merge (keys).
    const QSet<QString> &Selected() const { return m_selected; }

    // --- Operations -------------------------------------------------------------
    void BuildFilter();
    void RunFilter();
    void NewDueDate(const QStringList &presetFields = {}, const QVariantList &presetValues = {},
                    const QStringList &mergeKeys = {});
    void EditDueDate();
    void DeleteDueDate();
    void NewPayment();
    void EditPayment();
    void DeletePayment();
    void ReloadPayments();
    void EnableEditing();
    void DisableEditing();
    void SelectCurrent();
    void UnselectCurrent();
    void ToggleCurrent();
    // The current due date of the list as a row (empty when none).
    Row CurrentDueDate() const;
    QString CurrentKey() const;
    QString CurrentBatchCode() const;
    // Computes the totals of the listed due dates into the totals window's slots.
    void ComputeTotals(bool euroAndLireFirst);
    // Reloads the batch list from the date of MaskEdit1; a text there that
    // is no date is refused naming the field, and the list stays as it was.
    void SpeedButton1Click();

public Q_SLOTS:
    void FormShow();
    void BImportaClick();
    void BCalcolaTotaliClick();
    void Stampascadenze1Click();
    void Inserimento1Click();
    void Modifica1Click();
    void Cancellazione1Click();
    void Impostacomepagata1Click();
    void Impostacomepagatatuttelescadenzefiltrate1Click();
    void Selezionatutti1Click();
    void Deselezionatutti1Click();
    void Accorpaselezionati1Click();
    void Inseriscinelladistinta1Click();
    void Estraidalladistinta1Click();
    void Includitutte1Click();
    void Escluditutte1Click();
    void ImpostacomescadenzaconpagamentodiversodaRiBa1Click();
    void ToolbarButton971Click();
    void ToolbarButton972Click();
    void BContoRibaClick();
    void CBContoCorrenteButtonClick();
    void EDSOGGButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createComponents();
    QWidget *createFilter(QWidget *parent);
    QWidget *createDetailPage(QWidget *parent);
    void createMenus();
    int runModal(QDialog &dialog);
    void warn(const QString &text);
    void info(const QString &text);
    // "Includi nella distinta" with no batch chosen says how to make one.
    void tellToMakeABatchFirst();
    // What "Includi tutte" says about the due dates it left out.
    static QString skippedText(const IncludeAllSkipped &skipped, const QString &code);
    bool ask(const QString &text);
    // Asked before any payment is recorded on a due date in a batch; true to go on.
    bool confirmPaymentInBatch(const Row &due);
    // Asked before a payment takes a receipt waiting for a batch out of the
    // receipts; true to go on.
    bool confirmPaymentOutOfRiba(const Row &due);
public:
    // The question asked before a payment takes a receipt waiting for a
    // batch out of the receipts ("La scadenza X" / "La nuova scadenza").
    static QString PaidOutOfRibaText(const QString &which);
private:
    // The entry form's values of a due date in a batch (a batch code typed in
    // "Pag. con Ri.Ba.", or a change of one already there): the batch's
    // account, the batch's rule, and the payment question when set as
    // totally paid. False keeps the form open.
    bool confirmEntry(Row &values, const QString &editKey);
    bool editingBatchOrPayment() const;
    // The one check on registered batches for a command on the batch
    // `batchCode`: its refusal said; true when refused.
    bool refusedAsRegistered(const QString &batchCode);
    // A change of batches whose bank file was written goes on only after the
    // question naming them is answered: false when declined; `accepted`
    // tells the store that it was answered.
    bool writtenBatchesAgreed(const QStringList &codes, bool &accepted);
    // Warns with the refusal when the payment is booked in the accounts.
    bool refusedAsBooked(const QString &paymentKey);
    // PAGCONRIBA of the current due date.
    QString currentChannel() const;
    void locateKey(const QString &key);
    void offerWithholding(const PaymentResult &result);
    void onCurrentDueDateChanged();
    void fillChannels();
    void fillBatchCodes();
    void showCustomerName();
    QStringList listedKeys();
    void updateBatchCaption();
    void updateAmountFilter();
    PickerContext pickers();

    DueDateServices m_services;
    std::unique_ptr<TDMTabelleScad> m_store;
    TWInseScad *m_inseScad = nullptr;
    TWInsePagRisc *m_insePagRisc = nullptr;
    TWTotaliScadenze *m_totali = nullptr;
    QSet<QString> m_selected;
    QString m_proposedBatchCode;
    QString m_batchCodeBeforeEdit;
    // The entry form's change of a batch with a written file was accepted.
    bool m_rewriteAccepted = false;
    QStringList m_mergingKeys; // the due dates the entry form is merging, while it is open
    bool m_editing = false;
    bool m_shownOnce = false;
};

} // namespace duedates
