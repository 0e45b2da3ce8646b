/*
 * Builds a record card's controls from CardField descriptions and binds each to the card's
 * dataset. addField picks the control by kind, registers it in m_controls under the upper-cased
 * field name and adds a form row. Chooser fields also register their button in m_buttons; the
 * action runs from m_choosers only when clicked, so setChooser may come before or after addField.
 * Tax-number kinds warn when their edit is left, and the rules given to addRule run in beforePost,
 * where the first failing one stops the post by throwing.
 */
#include "catalog/MasterCard.h"

#include "catalog/CatalogHost.h"
#include "core/Util.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "platform/UserInteraction.h"
#include "shell/AccountField.h"
#include "ui/DBCheckBox.h"
#include "ui/DBComboBox.h"
#include "ui/DBEdit.h"
#include "ui/DBMemo.h"
#include "ui/DBSupport.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>

namespace catalog {

MasterCard::MasterCard(const CatalogHost &host, engine::Dataset *dataset, const QString &objectName,
                       const QString &caption, QWidget *parent)
    : shell::RecordCard(dataset, host.ui, parent), m_host(host)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    BitBtn1->setDefault(true);
}

namespace {

// Object names follow the field, e.g. "Edit_CODICE" for CODICE.
template <typename T> T *bind(T *control, MasterCard &card, const QString &field)
{
    control->setObjectName(QStringLiteral("Edit_") + field);
    control->setUserInteraction(card.userInteraction());
    control->setDataSource(card.dataSource());
    control->setDataField(field);
    return control;
}

} // namespace

QWidget *MasterCard::addField(const CardField &spec, QFormLayout *form)
{
    form = form ? form : fieldsLayout();
    QWidget *widget = nullptr;
    QWidget *row = nullptr;
    switch (spec.kind) {
    case FieldKind::Text:
        widget = bind(new ui::DBEdit(this), *this, spec.field);
        break;
    case FieldKind::Upper:
    case FieldKind::VatNumber:
    case FieldKind::FiscalCode:
    case FieldKind::Iban:
        widget = bind(new ui::DBUpperEdit(this), *this, spec.field);
        // The cast relies on ui::DBUpperEdit being a QLineEdit.
        if (spec.kind != FieldKind::Upper)
            watchTaxNumber(static_cast<QLineEdit *>(widget), spec.kind);
        break;
    case FieldKind::Decimal:
        widget = bind(new ui::DBDecimalEdit(this), *this, spec.field);
        break;
    case FieldKind::Amount:
        widget = bind(new ui::DBAmountEdit(this), *this, spec.field);
        break;
    case FieldKind::Date: {
        auto *date = bind(new ui::DBDateEdit(this), *this, spec.field);
        // A widget shortcut, so F2 fires only while this date edit has focus.
        auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), date, nullptr, nullptr, Qt::WidgetShortcut);
        connect(f2, &QShortcut::activated, date, &ui::DBDateEdit::showCalendar);
        widget = date;
        break;
    }
    case FieldKind::Check: {
        // The label becomes the box's own text, so the form row gets an empty label; the box is
        // registered and added here, hence the early return.
        auto *box = bind(new ui::DBCheckBox(spec.label, this), *this, spec.field);
        m_controls.insert(spec.field.toUpper(), box);
        form->addRow(QString(), box);
        return box;
    }
    case FieldKind::Choice:
    case FieldKind::FixedList: {
        // The list first: the value shown is looked up among its entries.
        auto *combo = new ui::DBComboBox(this);
        // Choice accepts free text; FixedList limits the value to its entries.
        combo->setEditable(spec.kind == FieldKind::Choice);
        combo->setItems(spec.choices);
        widget = bind(combo, *this, spec.field);
        break;
    }
    case FieldKind::Memo:
        widget = bind(new ui::DBMemo(this), *this, spec.field);
        break;
    case FieldKind::Chooser: {
        auto *edit = bind(new ui::DBUpperEdit(this), *this, spec.field);
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("Chooser_") + spec.field);
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        const QString key = spec.field.toUpper();
        // The handler is looked up at click time under the upper-cased name, and a disabled button
        // also blocks F2, as showEvent disables account choosers without a chart.
        const auto choose = [this, key] {
            const auto handler = m_choosers.value(key);
            if (handler && m_buttons.value(key)->isEnabled())
                handler();
        };
        connect(button, &QToolButton::clicked, this, choose);
        auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), edit, nullptr, nullptr, Qt::WidgetShortcut);
        connect(f2, &QShortcut::activated, this, choose);
        row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        line->addWidget(edit, 1);
        line->addWidget(button);
        m_buttons.insert(key, button);
        widget = edit;
        break;
    }
    }
    // A second field of the same name replaces the first in m_controls.
    m_controls.insert(spec.field.toUpper(), widget);
    // For a chooser the row holds the edit and its button; the edit is still what m_controls and
    // the return value refer to.
    form->addRow(spec.label, row ? row : widget);
    return widget;
}

void MasterCard::addFields(std::initializer_list<CardField> fields, QFormLayout *form)
{
    for (const CardField &f : fields)
        addField(f, form);
}

void MasterCard::setChooser(const QString &field, std::function<void()> handler)
{
    m_choosers.insert(field.toUpper(), std::move(handler));
}

void MasterCard::setAccountChooser(const QString &field, const QString &start, const QString &target)
{
    // Recorded so showEvent can enable or disable these buttons.
    m_accountChoosers << field.toUpper();
    // Typed or pasted, the field takes only an account of the chart.
    if (auto *edit = control<ui::DBEdit>(field); edit && m_host.dati)
        shell::TakeChartAccounts(edit, *m_host.dati);
    setChooser(field, [this, start, target] {
        if (!m_host.chartAvailable())
            return;
        // The picker starts on the current value of `start`; when it returns no account, nothing
        // is written.
        const auto account = m_host.pickAccount(dataset()->fieldByName(start).asString(), this);
        if (account)
            setFieldValue(target, *account);
    });
}

void MasterCard::setFieldValue(const QString &field, const QVariant &value)
{
    engine::Dataset *ds = dataset();
    ui::runUserAction(userInteraction(), [ds, field, value] {
        // A browsing dataset is put into edit first so the value can be set.
        if (!ds->isEditing())
            ds->edit();
        ds->fieldByName(field).setValue(value);
    });
}

QString MasterCard::taxNumberFault(FieldKind kind, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (kind) {
    case FieldKind::VatNumber: {
        // A foreign number (another country's letters first) follows its own rules.
        const bool foreign = t.size() > 2 && t.at(0).isLetter() && t.at(1).isLetter()
                          && !t.startsWith(QLatin1String("IT"), Qt::CaseInsensitive);
        const QString number = t.startsWith(QLatin1String("IT"), Qt::CaseInsensitive) ? t.mid(2) : t;
        return foreign || core::CheckVatNumber(number) ? QString() : QStringLiteral("Partita Iva non corretta.");
    }
    case FieldKind::FiscalCode: {
        // A company's fiscal code is its VAT number.
        const bool valid = t.size() >= 16 ? core::CheckFiscalCode(t) : core::CheckVatNumber(t);
        return valid ? QString() : QStringLiteral("Codice Fiscale non corretto.");
    }
    case FieldKind::Iban:
        return core::CheckIban(t) ? QString() : QStringLiteral("Codice IBAN non corretto.");
    default:
        return {};
    }
}

void MasterCard::watchTaxNumber(QLineEdit *edit, FieldKind kind)
{
    // Leaving the edit warns about a wrong number; the value stays as typed
    // and the card can still be saved (a number the check does not know may
    // well be real). A text already warned about is not warned about again
    // (the warning itself takes the focus away).
    auto *lastWarned = new QString;
    connect(edit, &QObject::destroyed, this, [lastWarned] { delete lastWarned; });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, kind, lastWarned] {
        const QString text = edit->text();
        const QString fault = taxNumberFault(kind, text);
        if (fault.isEmpty()) {
            // A passing text clears the memory, so a later wrong text warns again even if it was
            // warned about before.
            lastWarned->clear();
            return;
        }
        if (*lastWarned == text)
            return;
        *lastWarned = text;
        // Without a user interaction the fault is silent.
        if (userInteraction())
            userInteraction()->showWarning(fault);
    });
}

void MasterCard::beforePost()
{
    // Rules run in the order they were added; the first non-empty message is thrown and later
    // rules do not run.
    for (const auto &rule : m_rules) {
        const QString fault = rule();
        if (!fault.isEmpty())
            throw engine::EngineError(fault);
    }
}

void MasterCard::showEvent(QShowEvent *event)
{
    shell::RecordCard::showEvent(event);
    // Spontaneous show events, such as a restored window, are skipped; only the program's own show
    // rechecks the chart.
    if (event->spontaneous())
        return;
    // The accounts' choosers work only where the chart of accounts exists.
    for (const QString &key : m_accountChoosers)
        if (QToolButton *b = m_buttons.value(key))
            b->setEnabled(m_host.chartAvailable());
}

} // namespace catalog
