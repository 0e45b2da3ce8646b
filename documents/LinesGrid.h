#pragma once

#include <QList>
#include <QString>
#include <QStyledItemDelegate>

namespace engine {
class DataSource;
}
namespace ui {
class DBGrid;
}

namespace documents {

// One column of the lines grid: its field ("" for the line-kind picture),
// title and width (-1: the grid's default).
struct LineColumn {
    QString field;
    QString title;
    int width = -1;
};

// The lines grid of the main window over the working lines: its columns (as
// designed, or the default set of "Ripristina griglia"), the pictures of the
// line kind and of NOCALC, NOPRINT and FIX, and its two modes (line mode:
// one current line; selection mode: whole rows, several at once).
class LinesGrid {
public:
    static constexpr int DefaultWidth = 64;
    // The calculated field of the working lines that names the line's picture.
    static constexpr const char *KindField = "TIPORIGA";

    LinesGrid(ui::DBGrid &grid, engine::DataSource &source);
    ~LinesGrid();

    // The fields typed into in line mode; every other column is shown only
    // (the pictures turn over through the grid's own click).
    static QStringList EditableFields();
    // Whether a field is shown by a picture: the line kind (blank), NOCALC,
    // NOPRINT, FIX.
    static bool IsPictureField(const QString &field);

    // The columns as the window is designed (twenty, pictures first).
    static QList<LineColumn> DesignedColumns();
    // The set "Ripristina griglia" puts back.
    static QList<LineColumn> DefaultColumns(bool showSupplierCode);

    void SetColumns(const QList<LineColumn> &columns);
    const QList<LineColumn> &Columns() const { return m_columns; }
    // The first column bound to the field (upper-case compare); with a blank
    // name, the first column without a field; -1 when none.
    int ColumnIndex(const QString &field) const;
    // The start-up's normalisation: the picture, NOCALC and NOPRINT columns
    // at positions 0 to 2 when missing, each untitled and 16 wide; the
    // supplier-code column 128 or 0 wide.
    void NormaliseMarkers(bool showSupplierCode);
    void SetSupplierCodeShown(bool shown);

    bool SelectionMode() const { return m_selection; }
    // Selection mode edits nothing; line mode edits the editable fields.
    void SetSelectionMode(bool on);

    ui::DBGrid &grid() const { return m_grid; }

private:
    void apply();
    void applyWidths();

    ui::DBGrid &m_grid;
    engine::DataSource &m_source;
    QList<LineColumn> m_columns;
    QStyledItemDelegate *m_pictures;
    bool m_selection = false;
};

// Which picture a line shows for its kind: "magazzino", "collegato",
// "commento", "fuorilistino" or "listino".
QString LineKindPicture(const QString &listino, const QString &listest);

} // namespace documents
