#pragma once

#include "ui/DateLineEdit.h"
#include "accounting/VatDocument.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class TDM;
struct PostingAccounts;

// "Inserimento / Modifica DOCUMENTO IVA": the VAT part of a registration of
// causals 1 to 6. The counterpart, the document's date and number and one row
// per VAT code are typed; OK writes the counterpart and VAT lines into
// TDM.TUnaReg and keeps the VAT rows with the registration, which the
// registration editor then completes and stores with them in one change.
class TFFattura : public QDialog {
    Q_OBJECT
public:
    TFFattura(TDM &dm, const PostingAccounts &conti, platform::IUserInteraction *ui, QWidget *parent = nullptr);

    int NReg = 0; // 0: new; after OK the registration's number, after Cancel 0
    int Causale = 1;
    int LibroIVA = 0;
    QDate DataReg;
    QDate DataDoc;
    QString AnnoReg;
    QString Valuta = QStringLiteral("EUR");

    // Opens the chart in pick mode with a text; the chosen key.
    std::function<std::optional<QString>(const QString &)> pickAccount;

    QLabel *LCausale;
    QLineEdit *Edit1, *Edit4, *Edit3, *Edit2, *NFatt, *NProt;
    ::ui::DateLineEdit *DFatt; // the document's date
    QToolButton *BConto;
    QTableWidget *Grid;
    QLabel *LTotale; // the document's total and deductible VAT as typed
    QPushButton *BAggiungi, *BElimina, *BModifica, *BitBtn1, *BitBtn2;

    enum Column { ColImponibile, ColOperazione, ColPerc, ColIva, ColNonDed };

    // The VAT rows as typed.
    QList<VatDocument::VatRow> rows() const;
    // Appends a VAT row with the new-row defaults; its row number.
    int AppendRow();
    // Sets a cell as typed (amounts in the Italian form, the code for the operation).
    void setCell(int row, Column column, const QString &text);
    QString cell(int row, Column column) const;
    // The VAT code of a row.
    QString code(int row) const;

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();
    void DeleteRow();
    void BContoClick();
    void LookupByTaxCode(const QString &text);
    void LookupByAccount();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct VatCode {
        QString code, descr;
        double rate = 0, nonDed = 0;
    };
    void loadVatCodes();
    const VatCode *findCode(const QString &code) const;
    void setRow(int row, const VatDocument::VatRow &r);
    void cellEdited(int row, int column);
    void codeChosen(int row);
    void recomputeVat(int row);
    void showTotals();
    QString amountText(double v) const;
    QString percentText(double v) const;
    int decimals() const;
    void fillFromAccount(const QString &csp, bool replace);

    TDM &m_dm;
    const PostingAccounts &m_conti;
    platform::IUserInteraction *m_ui;
    QList<VatCode> m_codes;
    QString m_oldCounterpart;
    bool m_started = false;
    bool m_filling = false;
};

} // namespace accounting
