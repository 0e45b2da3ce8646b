#include "shell/LookupDialog.h"

#include "engine/Table.h"

#include <memory>

namespace shell {

std::optional<QVariantList> RunLookup(const Lookup &lookup, platform::IUserInteraction *ui, QWidget *parent,
                                      const ModalRunner &run, core::TDati *dati)
{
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
    std::unique_ptr<QDialog> card;
    if (lookup.card) {
        card.reset(lookup.card(&list));
        list.DetailForm = card.get();
    }
    const int result = run ? run(list) : list.exec();
    list.hide();
    if (result != QDialog::Accepted || list.ResultValues.size() != lookup.results.size())
        return std::nullopt;
    return list.ResultValues;
}

} // namespace shell
