#pragma once

#include "accounting/RegistrationService.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace platform {
class IUserInteraction;
}
namespace ui {
class DBGrid;
class DBNavigator;
class DBEdit;
class DBDateEdit;
} // namespace ui

namespace accounting {

class TDM;

// "Inserimento/Modifica registrazione": the double-entry editor of one
// registration. Its lines live in TDM.TUnaReg while the window is open; the
// registration is stored when the window closes, in one change. When its debit
// and credit totals differ the person is warned first and may stay to balance
// it. A line printed on a VAT register cannot be changed in any way here, and a
// document's VAT line is changed through the VAT document window.
class TWSingolaReg : public QDialog {
    Q_OBJECT
public:
    TWSingolaReg(TDM &dm, platform::IUserInteraction *ui, QWidget *parent = nullptr);
    ~TWSingolaReg() override;

    int NReg = 0;
    QDate DataReg;
    QString AnnoReg;
    QDate DataDoc;
    QString NFatt, NProt;
    int Causale = 0;
    int LibroIVA = 0;
    QString Valuta = QStringLiteral("EUR");

    // Opens the chart in pick mode with a text; the chosen key.
    std::function<std::optional<QString>(const QString &)> pickAccount;
    // Opens the VAT document window on the registration's VAT part (a VAT
    // line was chosen for a change).
    std::function<void(int nReg, int causale, const QDate &data, const QString &valuta)> editVatDocument;

    ui::DBGrid *Grid;
    ui::DBNavigator *Navigator;
    QPushButton *BN, *BM, *BC, *BS, *BA, *BConto, *BEsci;
    QLabel *LTotDare, *LTotAvere;
    // The current line's journal number ("N° reg.") and registration date.
    ui::DBEdit *ENRegBol;
    ui::DBDateEdit *EData;

    struct Totals {
        double dare = 0, avere = 0;
    };
    Totals ComputeTotals();
    // True when the registration was stored (or had nothing to store).
    bool saved() const { return m_saved; }

public Q_SLOTS:
    void BNClick();
    void BMClick();
    void BCClick();
    void BSClick();
    void BAClick();
    void BContoClick();
    // Leaves without storing: the registration is put back as it was stored
    // when the window opened (nothing, for a new one), also after "Salva".
    // Deleting the last line leaves the same way.
    void BEsciClick();
    // Buttons and edits follow the state of the lines.
    void DataSource1StateChange();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool tryClose();
    // Closes without storing anything more (the books as they are).
    void leaveUnsaved();
    // "Salva" without its question: checks the line being typed, posts it
    // and stores a balanced registration. False when refused (the message
    // shown, the focus on the missing value).
    bool saveLine();
    // Whether the current line may be changed in place. A line printed on a
    // VAT register may not (the message says so); a document's VAT line is
    // changed in the VAT document window, opened now or, with `later`, once
    // the event that asked has been handled.
    bool lineChangeAllowed(bool later);
    void openVatDocument();
    void showTotals();
    // An amount as the totals show it, in the registration's currency.
    QString amountText(double v) const;
    // Puts the focus on the control of a line's field ("NReg", "Data",
    // "NRiga", "ContoSottoconto").
    void focusField(const QString &field);
    // The stored values of the line being typed (calculated ones left out).
    QVariantList lineValues() const;
    // Notes the line just started by the window, as it started it.
    void noteStartedLine();
    // Whether the line being added is still as the window started it, with
    // nothing typed into it nor waiting in an open cell or edit.
    bool lineUntouched() const;
    TDM &m_dm;
    platform::IUserInteraction *m_ui;
    bool m_started = false;
    bool m_saved = false;
    bool m_leaving = false;
    bool m_vatPending = false;
    // The registration as stored when the window opened, and whether the
    // window has stored it since.
    std::optional<RegistrationService::Stored> m_before;
    bool m_storedHere = false;
    // The line started by the window, as it started it, while it is added.
    std::optional<QVariantList> m_startedLine;
};

} // namespace accounting
