#pragma once

#include <QString>

class QAbstractItemModel;
class QWidget;

namespace ui {

// The name a message gives an input widget, the label the person reads
// beside it, first found of:
// - the label whose buddy it is;
// - its row's label in a form layout;
// - in a grid layout, the nearest label before it in its row, else the one
//   above it in its column, else the label of the rows it continues (the
//   second of two "Importi" on the row below the first is still "Importi");
// - in any other layout, the nearest label before it;
// - for a data-aware edit, the display label given to its field (never the
//   stored field name);
// - its accessible name, its tool tip, the window's title.
// Never empty: a widget with none of these is "Valore".
QString fieldCaption(const QWidget *widget);

// The name of a cell of a table: its column's title ("Colonna 3" when the
// column has none).
QString fieldCaption(const QAbstractItemModel &model, int column);

// What refuses a code typed in a field that its list does not hold, the same
// in every window: "«Banca»: «B02B02» non è nella «Lista banche»."
QString unlistedCodeText(const QString &field, const QString &code, const QString &listCaption);

} // namespace ui
