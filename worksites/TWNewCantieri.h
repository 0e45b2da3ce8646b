#pragma once

#include "shell/LookupDialog.h"
#include "worksites/SitePrintouts.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace catalog {
struct CatalogHost;
}
namespace core {
class TDati;
}
namespace documents {
class DocumentCommands;
}
namespace engine {
class DataSource;
class MemTable;
} // namespace engine
namespace reports {
class IReportDialogs;
}
namespace ui {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBGrid;
class DBMemo;
class DatasetModel;
} // namespace ui

namespace worksites {

struct SiteDocumentsFilter;

// "Finestra di gestione cantieri": the work sites (Cantieri.DB) as cards
// with their filter and order, and per site its intervention reports, its
// documents and the search of articles and labour used on sites. Reports
// are exported from here into a new delivery note or invoice of the main
// window. Shown modally by the main window's "Gestione CANTIERI".
class TWNewCantieri : public QDialog {
    Q_OBJECT
public:
    TWNewCantieri(documents::DocumentCommands &commands, reports::IReportDialogs &dialogs, QWidget *parent = nullptr);
    ~TWNewCantieri() override;

    core::TDati &dati() const;
    // Where shipped templates are read (beside the programs unless set).
    QString ShippedFolder;

    // The printouts of the report and search pages and the rich-text editor
    // are built apart; these are how the window reaches them. A printout
    // button without its hook is disabled.
    std::function<void(TWNewCantieri &)> printDetailed, printMerged, runSearch;
    // Makes the rich-text editor (owned by this window, created hidden).
    static std::function<QWidget *(QWidget *owner)> &richEditFactory();
    QWidget *RichEdit = nullptr;

    // --- Top bar and the "&Operazioni" menu ----------------------------------
    QPushButton *BVaria = nullptr, *BInserisci = nullptr, *BConferma = nullptr, *BAnnulla = nullptr,
                *BCancella = nullptr, *BUscita = nullptr, *BStampaBuono = nullptr;
    QMenu *Operazioni = nullptr;
    QAction *Modifica1 = nullptr, *Inserimento1 = nullptr, *Salva1 = nullptr, *Annulla1 = nullptr,
            *Cancellazione1 = nullptr, *Uscita1 = nullptr;
    QTabWidget *PageControl1 = nullptr;

    // --- CANTIERE ----------------------------------------------------------------
    QCheckBox *CBStatoApe = nullptr, *CBStatoChiu = nullptr;
    QLineEdit *EdInteCantiere = nullptr, *EdInteCantiere2 = nullptr;
    QToolButton *BInteCantiere2 = nullptr, *BTuttiInteCantieri = nullptr;
    QCheckBox *CBAttivaMese = nullptr, *CBAttivaMese2 = nullptr;
    QComboBox *CBMese = nullptr, *CBMese2 = nullptr;
    QSpinBox *RXSpinAnno = nullptr, *RxSpinAnno2 = nullptr;
    QRadioButton *OrdCliData = nullptr, *OrdProgrData = nullptr, *OrdCodice = nullptr;
    QPushButton *AggiornaCantieri = nullptr;
    QListView *DBCtrlGrid1 = nullptr;
    ui::DatasetModel *SitesModel = nullptr;
    engine::DataSource *DCantiere = nullptr;
    // The current site's card.
    ui::DBEdit *EdNumero = nullptr, *EdCodice = nullptr, *EdDescrizione = nullptr, *EdDestDoc = nullptr,
               *EdDestMerce = nullptr, *EdRagSoc1 = nullptr, *EdCap1 = nullptr, *EdCitta1 = nullptr,
               *EdProv1 = nullptr, *EdRagSoc2 = nullptr, *EdCap2 = nullptr, *EdCitta2 = nullptr, *EdProv2 = nullptr;
    ui::DBDateEdit *EdDataApe = nullptr, *EdDataChiu = nullptr;
    QToolButton *BDestDoc = nullptr, *BDestMerce = nullptr;
    ui::DBMemo *MemoNote = nullptr;
    QCheckBox *CBStato = nullptr;

    // --- VERBALI COLLEGATI -------------------------------------------------------
    QDateEdit *DataDal_VER = nullptr, *DataAl_VER = nullptr;
    QLineEdit *Numero_VER = nullptr, *EdNumCantiere_VER = nullptr, *EdRagSoc_VER = nullptr;
    QCheckBox *CBFatturati = nullptr, *CBDaFatturare = nullptr, *CBEmessi = nullptr, *CBDaEmettere = nullptr;
    QRadioButton *OrdData_VER = nullptr, *OrdNumero_VER = nullptr;
    QPushButton *AggiornaVerbali = nullptr, *BEsportaDDT = nullptr, *BEsportaFattura = nullptr;
    ui::DBGrid *DBGridVerbali = nullptr;
    QMenu *PopupVerbali = nullptr;
    QAction *DaBollettare1 = nullptr, *DaFatturare1 = nullptr, *Bollettato1 = nullptr, *Fatturato1 = nullptr;
    // Printouts of the listed reports.
    QRadioButton *RBPrezzi = nullptr, *RBCosti = nullptr;
    QCheckBox *CBIncludiRif = nullptr, *CBMostraCodici = nullptr;
    QPushButton *BDettagliata = nullptr, *BAccorpa = nullptr;

    // --- DOCUMENTI COLLEGATI -----------------------------------------------------
    QDateEdit *DataDal_DOC = nullptr, *DataAl_DOC = nullptr;
    QLineEdit *EdNumCantiere_DOC = nullptr, *EdRagSoc_DOC = nullptr;
    QRadioButton *OrdData_DOC = nullptr, *OrdNumero_DOC = nullptr;
    QPushButton *AggiornaDocumenti = nullptr;
    ui::DBGrid *DBGridDocumenti = nullptr;

    // --- RICERCA ARTICOLI && MANODOPERA ---------------------------------------------
    QLineEdit *EdNumCantiere_RIC = nullptr, *EdRagSoc_RIC = nullptr, *EdArticolo = nullptr;
    QCheckBox *CBSoloCantiere = nullptr, *CBCercaCategoria = nullptr;
    QToolButton *BArticolo = nullptr, *BTuttiArticoli = nullptr;
    QComboBox *CBCategoria = nullptr;
    QDateEdit *StatDal = nullptr, *StatAL = nullptr;
    QRadioButton *OrdCantiere_RIC = nullptr, *OrdData_RIC = nullptr, *OrdArticolo_RIC = nullptr;
    QPushButton *BEseguiRicerca = nullptr;

    // The two lists of the current site.
    engine::MemTable *Verbali() const { return m_reports.get(); }
    engine::MemTable *Documenti() const { return m_documents.get(); }
    // The internal numbers of the selected reports, top to bottom.
    QList<qint64> SelectedReports() const;
    // The printouts' options as the report page and the search page show them.
    SitePrintouts::ReportOptions reportOptions() const;
    SitePrintouts::SearchOptions searchOptions() const;

public Q_SLOTS:
    void FormShow();
    void AggiornaCantieriClick();
    void OrdinamentoCantieriClick();
    void VariaClick();
    void InserisciClick();
    void ConfermaClick();
    void AnnullaClick();
    void CancellaClick();
    void StampaBuonoClick();
    void DestDocClick();
    void DestMerceClick();
    void InteCantiereClick();
    void TuttiInteCantieriClick();
    void PageChanged(int index);
    void AggiornaVerbaliClick();
    void AggiornaDocumentiClick();
    void OrdinamentoVerbaliClick();
    void OrdinamentoDocumentiClick();
    void VerbaliDblClick();
    void DocumentiDblClick();
    void SetFlag(const QString &field, bool value);
    void EsportaDDTClick();
    void EsportaFatturaClick();
    void ArticoloClick();
    void LoadCategories();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildTopBar();
    QWidget *buildSitePage();
    QWidget *buildReportPage();
    QWidget *buildDocumentPage();
    QWidget *buildSearchPage();
    void updateButtons();
    void showStato();
    void fillSiteBoxes(QLineEdit *number, QLineEdit *name);
    void reopenSites(const QString &index);
    SiteDocumentsFilter reportFilter() const;
    void loadReports();
    void loadDocuments();
    void orderList(engine::MemTable *list, ui::DBGrid *grid, bool byNumber);
    void showLines(engine::MemTable *list);
    void exportTo(const QString &kind);
    void pickCustomer(bool addressee);
    // The customer list of the pickers.
    shell::Lookup customerLookup() const;
    // Fills the addressee's block and the work place's (or the work
    // place's alone) from the result values of a customer row: the one
    // routine of the list's choice and of a code typed.
    void takeCustomer(bool addressee, const QVariantList &values);
    // A customer code typed into the block's code: taken as the list's
    // choice takes it; false for a code the list does not have.
    bool takeTypedCustomer(bool addressee, const QString &code);
    void reportFailure(const QString &text);
    bool isEditing() const;

    documents::DocumentCommands &m_commands;
    reports::IReportDialogs &m_dialogs;
    std::unique_ptr<catalog::CatalogHost> m_catalog;
    std::unique_ptr<engine::MemTable> m_reports, m_documents;
    std::unique_ptr<engine::DataSource> m_reportsSource, m_documentsSource;
    QString m_savedIndex;
    bool m_wasOpen = false;
    bool m_closed = false;
};

} // namespace worksites
