#include "duedates/DueDateWidgets.h"

#include "core/Dati.h"
#include "core/Util.h"
#include "engine/Table.h"

#include <QKeyEvent>

namespace duedates {

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
}

double AmountEdit::value() const
{
    return core::ParseDecimal(text());
}

void AmountEdit::setValue(double value)
{
    setText(core::italianLocale().toString(value, 'f', 2).remove(core::italianLocale().groupSeparator()));
}

void AmountEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->text() == QLatin1String(",") || event->text() == QLatin1String(".")) {
        insert(core::italianLocale().decimalPoint());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace {

std::optional<QVariantList> runList(const PickerContext &context, engine::Table *table, const QString &caption,
                                    const QString &keyIndex, const QString &secondIndex, const QStringList &columns,
                                    const QStringList &titles, const QStringList &results, const QString &code,
                                    const std::function<QDialog *(QWidget *)> &makeCard, QWidget *parent)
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
    const int result = context.runModal ? context.runModal(list) : list.exec();
    if (result != QDialog::Accepted || list.ResultValues.size() != results.size())
        return std::nullopt;
    return list.ResultValues;
}

} // namespace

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

std::optional<QVariantList> PickCustomer(const PickerContext &context, const QString &code, QWidget *parent)
{
    engine::Table *cli = context.dati ? context.dati->Cli00 : nullptr;
    std::optional<QVariantList> r = runList(
        context, cli, QStringLiteral("Lista clienti/fornitori"), QStringLiteral("CODICE"), QStringLiteral("RAGIONE"),
        {QStringLiteral("CODICE"), QStringLiteral("RAGIONE")},
        {QStringLiteral("Codice cliente"), QStringLiteral("Ragione sociale")},
        {QStringLiteral("CODICE"), QStringLiteral("RAGIONE"), QStringLiteral("RAGIONE2"), QStringLiteral("INDIRIZZO"),
         QStringLiteral("CAP"), QStringLiteral("CITTA"), QStringLiteral("PROVINCIA"), QStringLiteral("COD_PAG"),
         QStringLiteral("CODBANCA"), QStringLiteral("BANCA"), QStringLiteral("AGENZIA"), QStringLiteral("ABI"),
         QStringLiteral("CAB"), QStringLiteral("CC"), QStringLiteral("PIVA"), QStringLiteral("CF"),
         QStringLiteral("CODAGE"), QStringLiteral("AGENTE"), QStringLiteral("PROVV"), QStringLiteral("LISTINO")},
        code, context.customerCard, parent);
    // The customers stay ordered by code for whoever reads them next.
    if (cli && cli->indexName() != QLatin1String("CODICE"))
        cli->setIndexName(QStringLiteral("CODICE"));
    return r;
}

} // namespace duedates
