#pragma once

#include "shell/TFListaTab.h"

#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace shell {

// A look-up in a table of master records: the list window in select mode,
// positioned on a key, whose chosen row hands back the result fields. The
// record card, when there is one, lets the user add or change a record from
// the list.
struct Lookup {
    QString caption;
    engine::Table *table = nullptr;
    QString keyIndex;
    QString keyField;
    QVariant keyValue;
    QString secondIndex;
    QString secondField;
    QStringList columns;
    QStringList titles;
    QStringList results;
    QString filter;           // a ListFilter expression; empty: none
    bool selectPopup = true;  // the insert/modify/delete pop-up
    // Makes the record card for the list (owned by the caller's parent).
    std::function<QDialog *(QWidget *parent)> card;
};

// Shows the look-up modally through `run`; the chosen row's result values in
// the order of `results`, or none when the user left without choosing. The
// table is left open or closed as it was found.
std::optional<QVariantList> RunLookup(const Lookup &lookup, platform::IUserInteraction *ui, QWidget *parent,
                                      const ModalRunner &run, core::TDati *dati = nullptr);

// What choosing the row of a code in the list gives: the result values, in
// the order of `results`, of the row of the look-up's table whose key field
// holds the code (or, failing that, names it as core::ListedCode reads a
// typed code) and that the list's filter offers; none when there is no such
// row. The shared table's cursor does not move.
std::optional<QVariantList> LookupRow(const Lookup &lookup, const QString &code);

} // namespace shell
