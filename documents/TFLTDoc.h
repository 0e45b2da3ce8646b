#pragma once

#include <QDate>
#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;

namespace engine {
class DataSource;
class MemTable;
class SqlStatement;
} // namespace engine
namespace ui {
class DBGrid;
}

namespace documents {

struct Host;

// The filters of the document list.
struct DocumentListFilter {
    QString type;     // DOC; blank: every type
    QString year;     // ANNO
    QString customer; // CODCLI; blank: every customer
    QString job;      // CCOMMESSA; blank: every job
    QDate from, to;   // DATA range
    bool imported = true; // false: imported documents are left out
    Qt::CheckState stamped = Qt::PartiallyChecked;  // BOLLATO: true, false or empty, either
    Qt::CheckState invoiced = Qt::PartiallyChecked; // FATTURATO
};

// The list statement: headers with their type's VAT form (Scorporo) and
// description, ordered by year, date, type and number. Every filter value
// is a bound value.
engine::SqlStatement DocumentListStatement(const DocumentListFilter &filter);

// "Lista documenti": the stored documents of a year, filtered by type,
// customer, job, date range and the imported / stamped / invoiced flags.
// By ListMode the chosen document is opened (0), the chosen documents' lines
// are added to the open document (1: one type, 2: every type of the open
// document's customer), or the chosen documents are deleted (3). In every
// mode several documents can be printed together ("Stampa").
//
// Every filter value goes into the statement as a bound value: no typed text
// becomes SQL.
class TFLTDoc : public QDialog {
    Q_OBJECT
public:
    TFLTDoc(Host &host, QWidget *parent = nullptr);
    ~TFLTDoc() override;

    // Set by the opener before the form is shown.
    int ListMode = 0;
    QString TypeFilter;
    QString TypeDescription;
    bool VatInclusive = false;
    QString YearText;
    QString CustomerFilter;
    QString JobFilter;

    // Form state.
    QDate DateFrom, DateTo;
    QString PrintExt, PrintFile;

    // The list statement for the filters as they stand (bound values).
    void BuildAndRun();
    // Reads the list again from the controls.
    void Reload();
    // Puts the list on a document; false when it is not listed.
    bool SelectNumero(qint64 numero);
    int Count() const;
    // The internal numbers of the selected rows, in list order.
    QList<qint64> SelectedNumbers() const;

    // Controls.
    QSpinBox *SpinEdit1 = nullptr;      // "Anno"
    QLineEdit *EditCliente = nullptr;   // "Codice cliente / fornitore"
    QPushButton *BtnCliente = nullptr;
    QLineEdit *EditCommessa = nullptr;  // "Commessa"
    QPushButton *BtnCommessa = nullptr;
    QDateEdit *DataDa = nullptr;        // "Da data"
    QDateEdit *DataA = nullptr;         // "A data"
    QCheckBox *CheckImportati = nullptr;
    QCheckBox *CheckBollati = nullptr;
    QCheckBox *CheckFatturati = nullptr;
    QCheckBox *CheckSelettiva = nullptr; // "Importazione selettiva dei documenti"
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *BitBtn1 = nullptr;    // OK
    QPushButton *BitBtn2 = nullptr;    // "&Esci"
    QPushButton *BtnImporta = nullptr; // "&Importa"
    QPushButton *BtnAnnulla = nullptr; // "&Annulla"
    QPushButton *BtnStampa = nullptr;  // "Stampa"
    QMenu *PopupMenu1 = nullptr;
    QAction *SelezionaTutto = nullptr;

public Q_SLOTS:
    void BitBtn1Click();
    void BtnImportaClick();
    void BtnStampaClick();
    void ClienteLookup();
    void CommessaLookup();
    void SelezionaTuttoClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qint64 currentNumero() const;
    void openCurrent();
    void deleteSelected();
    void importSelected();
    void updatePrintButton();
    void fitWidth();

    Host &m_host;
    engine::MemTable *m_list = nullptr;
    std::unique_ptr<engine::DataSource> m_source;
    bool m_showing = false;   // filter changes refresh only once the form is up
    bool m_settingDates = false;
};

} // namespace documents
