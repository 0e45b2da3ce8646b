#pragma once

#include "shell/LookupDialog.h"

#include <QDialog>
#include <QHash>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace engine {
class DataSource;
class Table;
} // namespace engine
namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupCombo;
} // namespace ui

namespace documents {

class DocumentCommands;
struct Host;

// The header form of the open document ("Testata documento"): a wizard-like
// form over the current row of the headers table, which the opener has put
// in insert or edit state. The document type decides which of the five pages
// show. "&Fine" posts the row (through `postHeader`; a refused post keeps the
// form open with what was typed), "&Annulla" drops the changes; both then run
// the closing steps (job code, warehouse causal, counter-account).
class TFTDoc : public QDialog {
    Q_OBJECT
public:
    TFTDoc(Host &host, DocumentCommands &commands, QWidget *parent = nullptr);
    ~TFTDoc() override;

    // Stores the row; true when it was stored. Default: the table's post.
    std::function<bool()> postHeader;

    // Components.
    QTabWidget *PageControl1 = nullptr;
    QWidget *Tabcliente = nullptr, *TabPag = nullptr, *TabDest = nullptr, *TabTrasp = nullptr, *TabSheet1 = nullptr;
    QPushButton *Indietro = nullptr; // "< &Indietro"
    QPushButton *Avanti = nullptr;   // "A&vanti >"
    QPushButton *Fine = nullptr;     // "&Fine"
    QPushButton *Annulla = nullptr;  // "&Annulla"
    QComboBox *ComboTrasporto = nullptr; // TRASP_CURA
    QComboBox *ComboValuta = nullptr;    // VALUTA
    QLabel *LabelCosti = nullptr, *LabelGuadagno = nullptr, *LabelMargine = nullptr, *LabelTotale = nullptr;
    ui::DBCheckBox *CheckFixPag = nullptr;
    ui::DBLookupCombo *ComboIvaSpBanca = nullptr; // IVASPBANCA, over the VAT codes

    // The bound edit of a header field (null when the form has none).
    ui::DBEdit *Edit(const QString &field) const { return m_edits.value(field.toUpper()); }
    // Whether page n (1 to 5) is shown for the document type.
    bool PageShown(int page) const;

public Q_SLOTS:
    void FormShow();
    void FineClick();
    void AnnullaClick();
    void AvantiClick();
    void IndietroClick();
    void refreshVettor();
    void ComputeSummary();
    // The look-ups.
    void ClienteLookup();
    void DestinatarioLookup();
    void PagamentoLookup();
    void BancaLookup();
    void CausaleLookup();
    void AgenteLookup();
    void ListinoLookup();
    void CommessaLookup();

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    ui::DBEdit *addEdit(QWidget *page, QGridLayout *grid, int row, int column, const QString &label,
                        const QString &field, int kind, int span = 1);
    QPushButton *lookupButton(QWidget *page, QGridLayout *grid, int row, int column, void (TFTDoc::*slot)());
    void buildPages();
    void setField(const QString &field, const QVariant &value);
    QString text(const QString &field) const;
    void closingSteps();
    // Fills the header from a customer row (upper-case field names).
    void takeCustomer(const QVariantMap &customer);
    // A header field whose code is chosen in a list (payment terms, bank,
    // agent, price list, warehouse causal): the list, and the header fields that the chosen row's result
    // values fill, in their order, the code first.
    struct CodeList {
        shell::Lookup lookup;
        QStringList fills;
    };
    CodeList codeList(const QString &field) const;
    // The list's choice: the list opened on the field's code, the row chosen taken.
    void chooseCode(const QString &field);
    // Fills the header from a row's result values: the one routine of both
    // the list's choice and a typed code.
    void takeCode(const CodeList &list, const QVariantList &values);
    // A code typed into the field: its row taken as the list's choice takes
    // it; false for a code the list does not have.
    bool takeTypedCode(const QString &field, const QString &code);
    // A customer's code typed: its customer of the document's kind taken as
    // the list's choice takes it; any other text is refused with its message.
    bool takeTypedCustomer(const QString &code);
    // The job look-up of CommessaLookup.
    void jobLookup();
    void checkVat();
    void checkFiscalCode();
    // Takes what is still typed in every field before "&Fine" stores the
    // header; a refused field is shown on its page with the keyboard in it.
    bool takeTypedFields();
    // The transport date changed: the time of the change goes beside it.
    void stampTransportTime();
    int pageIndex(QWidget *page) const;
    void updateButtons();

    Host &m_host;
    DocumentCommands &m_commands;
    engine::Table &m_header;
    std::unique_ptr<engine::DataSource> m_source;
    std::unique_ptr<engine::DataSource> m_vatSource; // the VAT codes
    QHash<QString, ui::DBEdit *> m_edits;
    QString m_oldCausal, m_oldJob, m_oldCsp;
    QString m_shownCsp; // the session's counter-account when the form was shown
    // The warehouse causal the person chose for the document type, written
    // with the header by "&Fine".
    std::optional<QString> m_typeCausal;
    void storeTypeCausal();
    QString m_customerFilter;
    // The code whose customer the header holds: the customer stored, or the
    // last one taken by any path (a typed code, the list, the job look-up).
    // A code is looked up again only when the person changes it.
    QString m_customerTaken;
    void customerTaken(const QString &code) { m_customerTaken = code.trimmed(); }
    bool isCustomerTaken(const QString &code) const { return code.trimmed() == m_customerTaken; }
    bool m_shown = false;
    bool m_closing = false;
    bool m_stampTime = false;
    QVariant m_transportDate; // the transport date the time was stamped for
    int m_tipotest = 0;
};

} // namespace documents
