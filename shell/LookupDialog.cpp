/*
 * Offers two ways to reach a master-table row: RunLookup shows the list window in select mode and
 * returns the chosen row's result fields, while LookupRow finds the row for a typed code with no
 * window, on a cursor of its own over the same database and table name. Both return values in the
 * order of Lookup::results, or nullopt when there is nothing to take.
 */
#include "shell/LookupDialog.h"

#include "core/ListedCode.h"
#include "engine/Table.h"
#include "shell/ListFilter.h"

#include <memory>

namespace shell {

std::optional<QVariantList> RunLookup(const Lookup &lookup, platform::IUserInteraction *ui, QWidget *parent,
                                      const ModalRunner &run, core::TDati *dati)
{
    // Without a table no window is shown.
    if (!lookup.table)
        return std::nullopt;
    TFListaTab list(ui, parent);
    list.ListCaption = lookup.caption;
    list.Table = lookup.table;
    list.KeyIndexName = lookup.keyIndex;
    list.KeyFieldName = lookup.keyField;
    list.KeyValue = lookup.keyValue;
    list.SecondIndexName = lookup.secondIndex;
    list.SecondFieldName = lookup.secondField;
    list.ColumnFields = lookup.columns;
    list.ColumnTitles = lookup.titles;
    list.ResultFields = lookup.results;
    list.FilterText = lookup.filter;
    list.SelectMode = true;
    list.SelectPopup = lookup.selectPopup;
    list.KeepTableOpen = lookup.table->isActive();
    list.Dati = dati;
    if (run)
        list.RunModal = run;
    // The record card is deleted when this call returns.
    std::unique_ptr<QDialog> card;
    if (lookup.card) {
        card.reset(lookup.card(&list));
        list.DetailForm = card.get();
    }
    // When a ModalRunner is given it runs the dialog here and is also handed to the list as
    // RunModal; without one the list's own exec runs it.
    const int result = run ? run(list) : list.exec();
    list.hide();
    // A count of values other than the number of result fields is treated as no choice, so callers
    // can rely on one value per result field by position.
    if (result != QDialog::Accepted || list.ResultValues.size() != lookup.results.size())
        return std::nullopt;
    return list.ResultValues;
}

std::optional<QVariantList> LookupRow(const Lookup &lookup, const QString &code)
{
    if (!lookup.table || lookup.keyField.isEmpty())
        return std::nullopt;
    // A separate Table on the same database, so the caller's table keeps its cursor and open
    // state.
    engine::Table rows(lookup.table->database());
    rows.setTableName(lookup.table->tableName());
    // The look-up's filter is applied here too, so a code matches only rows the list would offer;
    // a filter parse cannot read throws its EngineError out of this call.
    if (!lookup.filter.isEmpty()) {
        const ListFilter::Condition offered = ListFilter::parse(rows.tableDef(), lookup.filter);
        rows.setCondition(offered.sql, offered.params);
    }
    rows.setIndexFieldNames(lookup.keyField);
    rows.open();
    // After an exact key miss, every key the filtered table offers is collected for ListedCode.
    if (!rows.findKey({code})) {
        // A code typed with other blanks or in other letters takes the row
        // the list shows for it.
        QStringList keys;
        for (rows.first(); !rows.eof(); rows.next())
            keys << rows.fieldByName(lookup.keyField).asString();
        const std::optional<QString> listed = core::ListedCode(keys, code);
        // The code ListedCode picks must still be found by key; otherwise no row is returned.
        if (!listed || !rows.findKey({*listed}))
            return std::nullopt;
    }
    QVariantList values;
    for (const QString &field : lookup.results)
        values << rows.fieldByName(field).value();
    return values;
}

} // namespace shell
