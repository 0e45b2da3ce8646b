/*
 * Defines the column layout of the working-lines grid and how it is bound to the grid and painted.
 * SetColumns, NormaliseMarkers and SetSupplierCodeShown each change m_columns and then call
 * apply(). apply() binds the fields and titles to the DBGrid, makes every non-editable field
 * read-only and fits the columns, then applyWidths() places the picture delegate and sets widths
 * by position. A model reset queues applyWidths() again. SetSelectionMode switches the grid
 * between whole-row multi-selection (read-only) and single-cell editing.
 */
#include "documents/LinesGrid.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DatasetGrid.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>

namespace documents {

// Both values are trimmed and compared case-sensitively. For example, listino "Magazzino" with
// listest "ABC" gives "collegato", and with a blank or "Magazzino" listest it gives "magazzino".
// Any other kind, including an empty one, gives "listino".
QString LineKindPicture(const QString &listino, const QString &listest)
{
    const QString kind = listino.trimmed();
    const QString source = listest.trimmed();
    if (kind == QLatin1String("Magazzino"))
        return source.isEmpty() || source == QLatin1String("Magazzino") ? QStringLiteral("magazzino")
                                                                         : QStringLiteral("collegato");
    if (kind == QLatin1String("Commento"))
        return QStringLiteral("commento");
    if (kind == QLatin1String("Fuori listino"))
        return QStringLiteral("fuorilistino");
    return QStringLiteral("listino");
}

namespace {

// Paints the picture columns: the line kind, and the true/false pictures of
// NOCALC, NOPRINT and FIX.
class PictureDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps a reference to the LinesGrid and reads its columns on each paint, so a
    // new column set takes effect without creating a new delegate.
    PictureDelegate(LinesGrid &grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QList<LineColumn> &columns = m_grid.Columns();
        // A column index outside the configured list gets the default painting.
        if (index.column() < 0 || index.column() >= columns.size()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QString field = columns[index.column()].field.toUpper();
        QStyle *style = QApplication::style();
        painter->save();
        // The base paint is not called for picture columns, so the background is filled here,
        // using the highlight colour for selected cells.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        else
            painter->fillRect(option.rect, option.palette.base());
        QIcon icon;
        QIcon::Mode mode = QIcon::Normal;
        // The blank-field column is bound to KindField, so its display text is one of the names
        // LineKindPicture returns. Each name maps to a standard style icon, and any other text
        // gets the "listino" icon.
        if (field.isEmpty()) {
            const QString picture = index.data(Qt::DisplayRole).toString();
            const QStyle::StandardPixmap p = picture == QLatin1String("magazzino")      ? QStyle::SP_DriveHDIcon
                : picture == QLatin1String("collegato")                                 ? QStyle::SP_DriveNetIcon
                : picture == QLatin1String("commento")                                  ? QStyle::SP_FileDialogInfoView
                : picture == QLatin1String("fuorilistino")                              ? QStyle::SP_FileIcon
                                                                                        : QStyle::SP_FileDialogDetailedView;
            icon = style->standardIcon(p);
        } else {
            // For the boolean columns the check state decides the look: off draws the same icon
            // disabled at a quarter opacity. Every picture field other than NOCALC and NOPRINT
            // (that is, FIX) gets the apply icon.
            const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            const QStyle::StandardPixmap p = field == QLatin1String("NOCALC") ? QStyle::SP_BrowserStop
                : field == QLatin1String("NOPRINT")                          ? QStyle::SP_DialogDiscardButton
                                                                             : QStyle::SP_DialogApplyButton;
            icon = style->standardIcon(p);
            mode = on ? QIcon::Normal : QIcon::Disabled;
            if (!on)
                painter->setOpacity(0.25);
        }
        // The icon is always 14x14, inset by one pixel, whatever the cell size; the 16-wide marker
        // columns fit it exactly.
        const QRect r(option.rect.topLeft() + QPoint(1, 1), QSize(14, 14));
        icon.paint(painter, r, Qt::AlignCenter, mode);
        // Restoring before the focus frame keeps the 0.25 opacity from fading the frame.
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.state = option.state;
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter);
        }
    }

private:
    LinesGrid &m_grid;
};

} // namespace

// A blank name counts as a picture field, so callers that want only the columns that can be
// toggled also check that the name is not empty.
bool LinesGrid::IsPictureField(const QString &field)
{
    const QString f = field.trimmed().toUpper();
    return f.isEmpty() || f == QLatin1String("NOCALC") || f == QLatin1String("NOPRINT") || f == QLatin1String("FIX");
}

QStringList LinesGrid::EditableFields()
{
    // Callers compare upper-cased field names against this list.
    return {QStringLiteral("RIGA"), QStringLiteral("COSTUNI"), QStringLiteral("COSTTOT"), QStringLiteral("CSP")};
}

LinesGrid::LinesGrid(ui::DBGrid &grid, engine::DataSource &source)
    : m_grid(grid), m_source(source), m_pictures(new PictureDelegate(*this, &grid))
{
    m_grid.setDataSource(&m_source);
    // A model reset makes the grid read its columns anew, which drops the per-column delegates and
    // widths. applyWidths is queued so it runs after the grid has finished its own handling of the
    // reset.
    QObject::connect(m_grid.model(), &QAbstractItemModel::modelReset, m_pictures,
                     [this] { QMetaObject::invokeMethod(m_pictures, [this] { applyWidths(); }, Qt::QueuedConnection); });
    m_grid.horizontalHeader()->setMinimumSectionSize(8);
    m_grid.verticalHeader()->setDefaultSectionSize(20);
    SetColumns(DesignedColumns());
}

LinesGrid::~LinesGrid() = default;

// A width of 0 hides a column (CODFORN here), and -1 asks applyWidths to compute one.
QList<LineColumn> LinesGrid::DesignedColumns()
{
    return {
        {QString(), QString(), 16},
        {QStringLiteral("NOCALC"), QString(), 16},
        {QStringLiteral("NOPRINT"), QString(), 16},
        {QStringLiteral("FIX"), QString(), 16},
        {QStringLiteral("RIGA"), QStringLiteral("Riga"), 38},
        {QStringLiteral("CODFORN"), QStringLiteral("Codice"), 0},
        {QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), 329},
        {QStringLiteral("UM"), QStringLiteral("U.M."), -1},
        {QStringLiteral("QTA"), QStringLiteral("Q.tà"), -1},
        {QStringLiteral("NPEZZI"), QStringLiteral("N. Pz."), -1},
        {QStringLiteral("PREZZO1"), QStringLiteral("Prz. unitario"), -1},
        {QStringLiteral("PREZZO2"), QStringLiteral("Totale riga"), -1},
        {QStringLiteral("COSTUNI"), QStringLiteral("Costo unitario"), 64},
        {QStringLiteral("COSTTOT"), QStringLiteral("Costo totale"), -1},
        {QStringLiteral("UTILE"), QStringLiteral("Utile / perdita"), 64},
        {QStringLiteral("UTILEPERC"), QStringLiteral("% Utile / perdita"), 64},
        {QStringLiteral("IVA"), QStringLiteral("% Iva"), 64},
        {QStringLiteral("CCOMMESSA"), QStringLiteral("Commessa"), 64},
        {QStringLiteral("NOTE"), QStringLiteral("Note"), 64},
        {QStringLiteral("CSP"), QStringLiteral("Contropartita"), 64},
    };
}

// Differs from the designed set: NOPRINT comes before NOCALC, a RAEE column is added, and CODFORN
// is 128 wide when the supplier code is shown.
QList<LineColumn> LinesGrid::DefaultColumns(bool showSupplierCode)
{
    return {
        {QString(), QString(), 16},
        {QStringLiteral("NOPRINT"), QString(), 16},
        {QStringLiteral("NOCALC"), QString(), 16},
        {QStringLiteral("FIX"), QString(), 16},
        {QStringLiteral("RIGA"), QStringLiteral("Riga"), 38},
        {QStringLiteral("CODFORN"), QStringLiteral("Codice"), showSupplierCode ? 128 : 0},
        {QStringLiteral("DESCRIZION"), QStringLiteral("Descrizione"), 329},
        {QStringLiteral("UM"), QStringLiteral("U.M."), 27},
        {QStringLiteral("QTA"), QStringLiteral("Q.tà"), -1},
        {QStringLiteral("NPEZZI"), QStringLiteral("N. Pz."), -1},
        {QStringLiteral("PREZZO1"), QStringLiteral("Prz. unitario"), -1},
        {QStringLiteral("PREZZO2"), QStringLiteral("Totale riga"), -1},
        {QStringLiteral("COSTUNI"), QStringLiteral("Costo unitario"), 68},
        {QStringLiteral("COSTTOT"), QStringLiteral("Costo totale"), -1},
        {QStringLiteral("UTILE"), QStringLiteral("Utile / perdita"), 68},
        {QStringLiteral("UTILEPERC"), QStringLiteral("% Utile / perdita"), 79},
        {QStringLiteral("IVA"), QStringLiteral("% Iva"), -1},
        {QStringLiteral("RAEE"), QStringLiteral("Raee"), -1},
        {QStringLiteral("CCOMMESSA"), QStringLiteral("Commessa"), -1},
        {QStringLiteral("NOTE"), QStringLiteral("Note"), -1},
        {QStringLiteral("CSP"), QStringLiteral("Contropartita"), -1},
    };
}

void LinesGrid::SetColumns(const QList<LineColumn> &columns)
{
    m_columns = columns;
    apply();
}

int LinesGrid::ColumnIndex(const QString &field) const
{
    const QString wanted = field.trimmed().toUpper();
    // A blank name matches the first column whose field trims to empty, which is the kind-picture
    // column.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.trimmed().toUpper() == wanted)
            return i;
    return -1;
}

void LinesGrid::NormaliseMarkers(bool showSupplierCode)
{
    const QStringList markers = {QString(), QStringLiteral("NOCALC"), QStringLiteral("NOPRINT")};
    // A missing marker is inserted at index i. For example, with no NOCALC column it goes in at 1,
    // and every later column shifts right. A marker that already exists keeps its position but is
    // made untitled and 16 wide.
    for (int i = 0; i < markers.size(); ++i) {
        int at = ColumnIndex(markers[i]);
        if (at < 0) {
            m_columns.insert(i, {markers[i], QString(), 16});
            at = i;
        }
        m_columns[at].title.clear();
        m_columns[at].width = 16;
    }
    const int code = ColumnIndex(QStringLiteral("CODFORN"));
    if (code > 0)
        m_columns[code].width = showSupplierCode ? 128 : 0;
    apply();
}

void LinesGrid::SetSupplierCodeShown(bool shown)
{
    const int code = ColumnIndex(QStringLiteral("CODFORN"));
    // Without a CODFORN column nothing changes and the grid is not re-applied.
    if (code < 0)
        return;
    m_columns[code].width = shown ? 128 : 0;
    apply();
}

void LinesGrid::apply()
{
    QStringList fields, titles;
    for (const LineColumn &c : std::as_const(m_columns)) {
        // The picture column shows the line's kind (a calculated field).
        fields << (c.field.isEmpty() ? QString::fromLatin1(KindField) : c.field);
        titles << (c.title.isEmpty() ? QStringLiteral(" ") : c.title);
    }
    // Delegates are cleared on all current sections before rebinding, so a position that is no
    // longer a picture column does not keep the picture painter; applyWidths sets them again at
    // the new positions.
    for (int i = 0; i < m_grid.horizontalHeader()->count(); ++i)
        m_grid.setItemDelegateForColumn(i, nullptr);
    m_grid.setColumns(fields, titles);
    // Only the editable fields take what is typed; the others are shown.
    QStringList shown;
    const QStringList editable = EditableFields();
    // The read-only list is built from the fields actually bound, so the KindField column is
    // read-only, and the upper-case compare lets "csp" count as editable too.
    for (const QString &f : std::as_const(fields))
        if (!editable.contains(f.trimmed().toUpper()))
            shown << f;
    m_grid.datasetModel()->setReadOnlyFields(shown);
    // A line is read by its description: rather than cut it to a few
    // letters, the grid scrolls sideways to its last columns.
    m_grid.setTextColumnFloor(QStringLiteral("DESCRIZION"), 30);
    m_grid.fitColumns();
    applyWidths();
}

void LinesGrid::applyWidths()
{
    // Also once the working lines open: the grid then reads its columns anew.
    for (int i = 0; i < m_columns.size(); ++i) {
        const LineColumn &c = m_columns[i];
        if (IsPictureField(c.field))
            m_grid.setItemDelegateForColumn(i, m_pictures);
        // A titled column is at least as wide as the grid needs to show its
        // title whole, whatever width it was given.
        const int floor = c.title.trimmed().isEmpty() ? 0 : m_grid.titleWidth(i);
        // Widths are worked out as follows. With -1, the width is the largest of 64, the title
        // floor and the header hint: a floor of 90 and a hint of 50 give 90. With 0 the column is
        // hidden even if it has a title. Any positive width is raised to at least the title floor.
        const int width = c.width < 0
            ? std::max({int(DefaultWidth), floor, m_grid.horizontalHeader()->sectionSizeHint(i)})
            : c.width == 0 ? 0 : std::max(c.width, floor);
        m_grid.setColumnHidden(i, width == 0);
        if (width > 0)
            m_grid.setColumnWidth(i, width);
    }
}

void LinesGrid::SetSelectionMode(bool on)
{
    m_selection = on;
    // Edit triggers are set only when leaving selection mode; entering it relies on the grid being
    // read-only.
    m_grid.setReadOnly(on);
    // A double click opens the line editor; typing (or F2) edits the cell.
    if (!on)
        m_grid.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Selection mode picks whole rows, several at once, and line mode picks a single cell.
    // Clearing the selection keeps a selection from one mode from carrying into the other.
    m_grid.setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    m_grid.setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    m_grid.clearSelection();
}

} // namespace documents
