#pragma once

#include "shell/TFListaTab.h"

#include <QLineEdit>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace core {
class TDati;
}
namespace platform {
class IUserInteraction;
}

namespace duedates {

// An amount field: a "," or "." typed becomes the decimal comma of the
// Italian locale, so an amount reads the same however it is typed.
class AmountEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);
    double value() const;
    void setValue(double value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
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
std::optional<QVariantList> PickCustomer(const PickerContext &context, const QString &code, QWidget *parent);

} // namespace duedates
