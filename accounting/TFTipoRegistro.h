#pragma once

#include "ui/DateEdit.h"
#include "ui/DateLineEdit.h"
#include "ui/TypedInput.h"

#include <QDate>
#include <QDialog>
#include <QLineEdit>

class QComboBox;
class QRadioButton;

namespace platform {
class IUserInteraction;
}

namespace accounting {

class TDM;

// The document's date: typed dd/mm/yyyy or left empty.
using DocumentDateEdit = ui::DateLineEdit;

// "Scelta CAUSALE": the first step of a new registration: registration date,
// document date and number, currency and causal, with the proposed VAT
// protocol; dates on which the registers no longer accept a registration are
// refused.
class TFTipoRegistro : public QDialog {
    Q_OBJECT
public:
    TFTipoRegistro(TDM &dm, platform::IUserInteraction *ui, int workingYear, QWidget *parent = nullptr);

    int Causale = 0;
    QDate DataReg;
    QDate DataDoc;
    bool FixedDocument = false;

    ui::DateEdit *DateEdit1;
    DocumentDateEdit *DateEdit2; // may stay empty
    QLineEdit *Edit1, *Edit2;
    QRadioButton *RBLire, *RBEuro;
    QComboBox *ComboBox1;

    // The document date as taken, invalid when empty.
    QDate documentDate() const;
    QString currency() const;
    // The number in the first two characters of a causal text; `fallback` when none.
    static int CausalOf(const QString &text, int fallback);

public Q_SLOTS:
    void ComboBox1Change();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Proposes in Edit2 the next protocol of the causal's register in a year.
    void proposeProtocol(int year);

    TDM &m_dm;
    platform::IUserInteraction *m_ui;
    int m_year;
    QString m_proposed; // the protocol last proposed, and the year it was proposed for
    int m_proposedFor = 0;
};

} // namespace accounting
