#pragma once

#include "ui/DateEdit.h"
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

// The document's date: typed dd/mm/yyyy or left empty. A text that is no
// date is refused, with a message naming the field, when the box is left,
// Enter is pressed or the dialog is confirmed; the box shows again what it
// held, selected whole, so that what is typed next replaces it.
class DocumentDateEdit : public QLineEdit, public ui::TypedInput {
    Q_OBJECT
public:
    DocumentDateEdit(QWidget *parent, platform::IUserInteraction *ui);

    bool takeTyped() override;
    // The date shown; invalid when the box is empty or holds no date.
    QDate date() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isBlank() const;

    platform::IUserInteraction *m_ui;
    QString m_taken; // the text last taken: what a refusal puts back
};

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
    TDM &m_dm;
    platform::IUserInteraction *m_ui;
    int m_year;
};

} // namespace accounting
