#pragma once

#include "shell/TFListaTab.h"
#include "ui/TypedInput.h"

#include <QLineEdit>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace core {
class TDati;
}
namespace engine {
class Database;
}
namespace platform {
class IUserInteraction;
}

namespace duedates {

// An amount field: shown with two decimals and the thousands grouped
// ("1.234,50"), typed as every number is (platform::ReadTypedNumber), and held
// as it is shown, rounded to two decimals. Leaving it (or Enter) shows a typed
// amount the same way; a text that is no number, or too large an amount, is
// refused with the message naming the field (its label's text) and the field
// goes back to its amount; the refusal holds back Return and the click that
// left the field (ui::TypedInput). Empty is 0.
class AmountEdit : public QLineEdit, public ui::TypedInput {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);
    // Where a refusal is shown; without one it is logged.
    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }
    double value() const;
    void setValue(double value);

    bool takeTyped() override;

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The amount of a typed text, rounded as shown; none when it is no amount.
    static std::optional<double> amountOf(const QString &text);

    platform::IUserInteraction *m_ui = nullptr;
    double m_value = 0;
};

// What the pickers need: the shared data module, the user interaction and how
// the list window is run modally.
struct PickerContext {
    core::TDati *dati = nullptr;
    platform::IUserInteraction *ui = nullptr;
    shell::ModalRunner runModal;
    // The record cards of the lists (made with the list as parent), so that a
    // customer or a bank can be added or changed from them; none: no card.
    std::function<QDialog *(QWidget *parent)> customerCard;
    std::function<QDialog *(QWidget *parent)> bankCard;
};

// The bank list ("Lista banche") in select mode, positioned on a code; the
// chosen bank's CODBANCA, DESCRIZION, AGENZIA, ABI, CAB.
std::optional<QVariantList> PickBank(const PickerContext &context, const QString &code, QWidget *parent);
// The customer and supplier list ("Lista clienti/fornitori"); the chosen
// record's CODICE, RAGIONE, RAGIONE2, INDIRIZZO, CAP, CITTA, PROVINCIA,
// COD_PAG, CODBANCA, BANCA, AGENZIA, ABI, CAB, CC, PIVA, CF, CODAGE, AGENTE,
// PROVV, LISTINO.
// With `withType` the list shows TIPO before the code (the register's filter).
std::optional<QVariantList> PickCustomer(const PickerContext &context, const QString &code, QWidget *parent,
                                         bool withType = false);
// The customer or supplier of that code as the list hands it back (the same
// fields in the same order); nothing when no card has the code.
std::optional<QVariantList> CustomerByCode(engine::Database &db, const QString &code);

} // namespace duedates
