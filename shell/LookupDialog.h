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

} // namespace shell
