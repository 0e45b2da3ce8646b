/*
 * Gives the due-date screens an amount field and modal pickers for banks and customers. AmountEdit
 * keeps in m_value the last accepted amount, rounded to two decimals. takeTyped accepts or refuses
 * the typed text and reformats it. value() reads a text still being typed without storing it.
 * Every picker goes through runList, which sets up a shell::TFListaTab in select mode on a table
 * of the shared data module, runs it modally and returns the chosen record's result fields in the
 * order asked. CustomerByCode reads those same customer fields straight from CLI00.DBF, with no
 * window.
 */
#include "duedates/DueDateWidgets.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "duedates/TableRows.h"
#include "engine/Table.h"
#include "platform/NumberText.h"
#include "ui/DBSupport.h"
#include "ui/TextInput.h"

#include <QKeyEvent>

namespace duedates {

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    ui::makeNumberEdit(this);
}

// The platform reader decides whether the text is a number at all; the result is then rounded with
// ui::asShown to two decimals, so the amount matches what the field will show.
std::optional<double> AmountEdit::amountOf(const QString &text)
{
    const std::optional<double> v = platform::ReadTypedNumber(text);
    if (!v)
        return v;
    return ui::asShown(*v, 2);
}

// Empty or blank text is accepted as 0 and leaves the text as it is. Otherwise TypedNumberRefusal
// decides. An empty refusal stores the rounded amount and reformats the text. A refusal puts the
// previous m_value back in the text, shows the message and returns false, which keyboardLeaves and
// refusesEnter in ui::TypedInput use to hold back the move.
bool AmountEdit::takeTyped()
{
    const QString typed = text();
    if (typed.trimmed().isEmpty()) {
        m_value = 0;
        return true;
    }
    // The field's caption goes into the message, so the user knows which field refused the text.
    const QString refusal = platform::TypedNumberRefusal(ui::fieldCaption(this), typed);
    if (refusal.isEmpty()) {
        setValue(*amountOf(typed));
        return true;
    }
    setValue(m_value);
    ui::showError(m_ui, refusal);
    return false;
}

// The base handler runs whatever keyboardLeaves decided. Only afterwards does an untaken text
// bring focus back, with the same reason the focus left by.
void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    const bool taken = keyboardLeaves(event->reason());
    QLineEdit::focusOutEvent(event);
    if (!taken)
        comeBack(event->reason());
}

// A refused Enter selects the whole text so that retyping replaces it. The key is accepted so it
// goes no further.
void AmountEdit::keyPressEvent(QKeyEvent *event)
{
    if (refusesEnter(event)) {
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Unlike takeTyped, nothing is stored or reformatted here. A typed text that reads as an amount
// and has no refusal gives its rounded amount; any other text gives the last accepted m_value.
double AmountEdit::value() const
{
    // The text still being typed counts when it reads as an amount.
    if (text().trimmed().isEmpty())
        return 0;
    const std::optional<double> v = amountOf(text());
    return v && platform::TypedNumberRefusal({}, text()).isEmpty() ? *v : m_value;
}

// Rounding before storing keeps m_value equal to the shown text. setText is called only when the
// formatted text differs, so a field already showing that amount is not rewritten.
void AmountEdit::setValue(double value)
{
    m_value = ui::asShown(value, 2);
    const QString shown = platform::MoneyText(m_value);
    if (shown != text())
        setText(shown);
}

namespace {

// Gives nothing when there is no table, when the list is not accepted, or when it hands back a
// different number of values than `results` names. Callers can therefore read the values by
// position. The key and second indexes are named after their own fields. A width above 0 widens
// the list and keeps its height. context.runModal, when set, is used instead of exec.
std::optional<QVariantList> runList(const PickerContext &context, engine::Table *table, const QString &caption,
                                    const QString &keyIndex, const QString &secondIndex, const QStringList &columns,
                                    const QStringList &titles, const QStringList &results, const QString &code,
                                    const std::function<QDialog *(QWidget *)> &makeCard, QWidget *parent,
                                    int width = 0)
{
    if (!table)
        return std::nullopt;
    shell::TFListaTab list(context.ui, parent);
    list.ListCaption = caption;
    list.Table = table;
    list.ColumnFields = columns;
    list.ColumnTitles = titles;
    list.KeyIndexName = keyIndex;
    list.KeyFieldName = keyIndex;
    list.KeyValue = code;
    list.SecondIndexName = secondIndex;
    list.SecondFieldName = secondIndex;
    list.ResultFields = results;
    list.SelectMode = true;
    list.Dati = context.dati;
    list.RunModal = context.runModal;
    // The card goes before the list it belongs to.
    std::unique_ptr<QDialog> card(makeCard ? makeCard(&list) : nullptr);
    list.DetailForm = card.get();
    if (width > 0)
        list.resize(width, list.height());
    const int result = context.runModal ? context.runModal(list) : list.exec();
    if (result != QDialog::Accepted || list.ResultValues.size() != results.size())
        return std::nullopt;
    return list.ResultValues;
}

} // namespace

// The returned order (CODBANCA, DESCRIZION, AGENZIA, ABI, CAB) differs from the column order the
// list shows, and callers read it by position.
std::optional<QVariantList> PickBank(const PickerContext &context, const QString &code, QWidget *parent)
{
    return runList(context, context.dati ? context.dati->Banca : nullptr, QStringLiteral("Lista banche"),
                   QStringLiteral("CODBANCA"), QStringLiteral("DESCRIZION"),
                   {QStringLiteral("CODBANCA"), QStringLiteral("ABI"), QStringLiteral("CAB"),
                    QStringLiteral("DESCRIZION"), QStringLiteral("AGENZIA")},
                   {QStringLiteral("Codice"), QStringLiteral("ABI"), QStringLiteral("CAB"), QStringLiteral("Banca"),
                    QStringLiteral("Agenzia")},
                   {QStringLiteral("CODBANCA"), QStringLiteral("DESCRIZION"), QStringLiteral("AGENZIA"),
                    QStringLiteral("ABI"), QStringLiteral("CAB")},
                   code, context.bankCard, parent);
}

// One list shared by PickCustomer and CustomerByCode, so both hand back the same fields at the
// same positions.
static const QStringList &customerResultFields()
{
    static const QStringList fields = {
        QStringLiteral("CODICE"), QStringLiteral("RAGIONE"), QStringLiteral("RAGIONE2"), QStringLiteral("INDIRIZZO"),
        QStringLiteral("CAP"), QStringLiteral("CITTA"), QStringLiteral("PROVINCIA"), QStringLiteral("COD_PAG"),
        QStringLiteral("CODBANCA"), QStringLiteral("BANCA"), QStringLiteral("AGENZIA"), QStringLiteral("ABI"),
        QStringLiteral("CAB"), QStringLiteral("CC"), QStringLiteral("PIVA"), QStringLiteral("CF"),
        QStringLiteral("CODAGE"), QStringLiteral("AGENTE"), QStringLiteral("PROVV"), QStringLiteral("LISTINO")};
    return fields;
}

// With `withType` the TIPO column goes first and the list is widened to 500.
std::optional<QVariantList> PickCustomer(const PickerContext &context, const QString &code, QWidget *parent,
                                         bool withType)
{
    engine::Table *cli = context.dati ? context.dati->Cli00 : nullptr;
    QStringList columns = {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")};
    QStringList titles = {QStringLiteral("Codice cliente"), QStringLiteral("Ragione sociale")};
    if (withType) {
        columns.prepend(QStringLiteral("TIPO"));
        titles.prepend(QStringLiteral("Tipo"));
    }
    std::optional<QVariantList> r =
        runList(context, cli, QStringLiteral("Lista clienti/fornitori"), QStringLiteral("CODICE"),
                QStringLiteral("RAGIONE"), columns, titles, customerResultFields(), code, context.customerCard, parent,
                withType ? 500 : 0);
    // The customers stay ordered by code for whoever reads them next.
    if (cli && cli->indexName() != QLatin1String("CODICE"))
        cli->setIndexName(QStringLiteral("CODICE"));
    return r;
}

std::optional<QVariantList> CustomerByCode(engine::Database &db, const QString &code)
{
    // A blank code gives nothing without a query; any other code is trimmed before the CODICE
    // lookup.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    TableRows cli(db, QStringLiteral("CLI00.DBF"));
    const std::optional<Row> c =
        cli.first(QStringLiteral("CODICE = ?"), cli.keyParams(QStringLiteral("CODICE"), code.trimmed()));
    if (!c)
        return std::nullopt;
    QVariantList values;
    for (const QString &f : customerResultFields())
        values << c->value(f);
    return values;
}

} // namespace duedates
