#pragma once

#include "shell/RecordCard.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <initializer_list>

class QFormLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace catalog {

struct CatalogHost;

// How one field appears on a card.
enum class FieldKind {
    Text,       // edit
    Upper,      // edit, typed letters upper case
    Decimal,    // number edit: a typed comma or point is the decimal separator
    Amount,     // Decimal shown with two decimals at least (prices, money)
    Date,       // date edit with calendar (button, Alt+Down or F2)
    Check,      // check box; the label is its text
    Choice,     // drop-down with free text over `choices`
    FixedList,  // drop-down limited to `choices`
    Memo,       // several lines of free text
    VatNumber,  // upper edit holding an Italian VAT number
    FiscalCode, // upper edit holding a fiscal code (or a company's VAT number)
    Iban,       // upper edit holding a bank account number
    Chooser,    // upper edit with a chooser button (also F2)
};

// One row of a card: label, field and control.
struct CardField {
    QString label;
    QString field;
    FieldKind kind = FieldKind::Text;
    QStringList choices = {};
};

// A record card described by its rows: the controls are made from the
// descriptors, bound to the card's dataset, and the checks that go with a
// kind are applied. Tax numbers are checked when the edit is left (a
// warning) and again at OK, where a wrong one refuses the save with the same
// message and leaves everything typed on the card.
class MasterCard : public shell::RecordCard {
    Q_OBJECT
public:
    MasterCard(const CatalogHost &host, engine::Dataset *dataset, const QString &objectName, const QString &caption,
               QWidget *parent = nullptr);

    const CatalogHost &host() const { return m_host; }

    // Adds rows to a form (the card's own when none is given).
    void addFields(std::initializer_list<CardField> fields, QFormLayout *form = nullptr);
    QWidget *addField(const CardField &spec, QFormLayout *form = nullptr);

    // The control of a field, and its chooser button (Chooser kind).
    QWidget *control(const QString &field) const { return m_controls.value(field.toUpper()); }
    template <typename T> T *control(const QString &field) const { return qobject_cast<T *>(control(field)); }
    QToolButton *chooserButton(const QString &field) const { return m_buttons.value(field.toUpper()); }
    // What the chooser button (and F2 in its edit) runs.
    void setChooser(const QString &field, std::function<void()> handler);
    // A chooser of the chart of accounts: enabled only while the chart
    // exists; writes the chosen key into `target`, starting on `start`.
    void setAccountChooser(const QString &field, const QString &start, const QString &target);

    // A check run at OK before the post: the message, or empty when the row
    // may be saved.
    void addRule(std::function<QString()> rule) { m_rules.push_back(std::move(rule)); }

    // The tax-number check of a kind; empty when the text passes.
    static QString taxNumberFault(FieldKind kind, const QString &text);

protected:
    void beforePost() override;
    void showEvent(QShowEvent *event) override;
    // Writes a value into the current row, putting it into edit state.
    void setFieldValue(const QString &field, const QVariant &value);

private:
    void watchTaxNumber(QLineEdit *edit, FieldKind kind);

    const CatalogHost &m_host;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, std::function<void()>> m_choosers;
    QStringList m_accountChoosers;
    std::vector<std::function<QString()>> m_rules;
};

} // namespace catalog
