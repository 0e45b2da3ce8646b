/*
 * Presents a dataset, reached through a DataSource, as a Qt table model and keeps a view's current
 * index in step with the dataset's cursor. The source's signals drive resetAll, onStateChanged,
 * onRecordChanged and onCurrentChanged, which keep m_rows, m_newRow, m_currentRow and m_state
 * matching the dataset. Reads go through fieldAt, recordOfRow and cellData; the row being edited
 * is read from the fields themselves rather than from a stored record. While a record is inserted,
 * an extra row sits at m_newRow and the rows after it map to record numbers shifted by one.
 * Changes run through runUserAction with m_ui, and followSelection links a selection model both
 * ways, with m_syncing and m_viewMoving keeping the two directions from echoing each other.
 */
#include "ui/DatasetModel.h"

#include "engine/Field.h"
#include "platform/NumberText.h"
#include "ui/DBSupport.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>

namespace ui {

using engine::DataSource;
using engine::Dataset;
using engine::Field;
using engine::FieldType;
using State = engine::Dataset::State;

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

DatasetModel::~DatasetModel()
{
    // The data source of our own goes with us: hear nothing from it on the way.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
}

// Every connection to the old source is dropped before the switch, so its signals no longer reach
// this model. Any actual change ends in a full reset.
void DatasetModel::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // The owned source is released only when it is not the one being installed; setDataset relies
    // on this in its second call.
    if (m_ownSource && m_ownSource.get() != source)
        m_ownSource.reset();
    if (source) {
        connect(source, &DataSource::dataSetChanged, this, &DatasetModel::resetAll);
        connect(source, &DataSource::stateChanged, this, &DatasetModel::onStateChanged);
        connect(source, &DataSource::recordChanged, this, &DatasetModel::onRecordChanged);
        connect(source, &DataSource::currentChanged, this, &DatasetModel::onCurrentChanged);
        // m_source is a QPointer, so once the source is gone, dataset() reads null and the reset
        // leaves no rows or columns.
        connect(source, &QObject::destroyed, this, &DatasetModel::resetAll);
    }
    resetAll();
}

void DatasetModel::setDataset(Dataset *dataset)
{
    auto own = std::make_unique<DataSource>(dataset);
    DataSource *source = own.get();
    // Detaching first releases any previous own source while nothing points at it, so the move
    // below never destroys a source that m_source still names.
    setDataSource(nullptr);
    m_ownSource = std::move(own);
    setDataSource(source);
}

Dataset *DatasetModel::dataset() const
{
    return m_source ? m_source->dataset() : nullptr;
}

void DatasetModel::setColumns(const QStringList &fields, const QStringList &titles)
{
    m_columnFields = fields;
    m_columnTitles = titles;
    resetAll();
}

void DatasetModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // The size check keeps index() from being asked for row or column -1 on an empty model.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DatasetModel::setReadOnlyFields(const QStringList &fields)
{
    m_readOnlyFields.clear();
    for (const QString &f : fields)
        m_readOnlyFields << f.trimmed().toUpper();
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DatasetModel::setColumnLook(const QString &field, ColumnLook look)
{
    m_looks.insert(field.trimmed().toUpper(), look);
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int DatasetModel::decimalsShown(const Field &field) const
{
    // A field with no look defaults to Right, which falls through to the field's own decimals; for
    // example, a Price column gives 4 whatever the field declares.
    switch (m_looks.value(field.name().toUpper(), ColumnLook::Right)) {
    case ColumnLook::Money:
    case ColumnLook::MoneyOrZero:
        return 2;
    case ColumnLook::Price:
        return 4;
    case ColumnLook::Right:
        break;
    }
    return shownDecimals(field);
}

Field *DatasetModel::fieldAt(int column) const
{
    Dataset *ds = dataset();
    if (!ds || column < 0 || column >= m_columns.size())
        return nullptr;
    const int i = m_columns[column];
    // This guards against a field index computed before the dataset lost fields.
    return i < ds->fieldCount() ? &ds->field(i) : nullptr;
}

int DatasetModel::columnOf(const QString &fieldName) const
{
    // The search is linear and case-insensitive; the first matching column wins, and -1 means the
    // field is not shown.
    for (int c = 0; c < m_columns.size(); ++c)
        if (const Field *f = fieldAt(c); f && f->name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// ---- following the dataset ---------------------------------------------------

void DatasetModel::computeColumns()
{
    m_columns.clear();
    Dataset *ds = dataset();
    if (!ds)
        return;
    // With no list, the visible fields appear in dataset order. With a list, names the dataset
    // lacks are left out, and a name listed twice gives two columns.
    if (m_columnFields.isEmpty()) {
        for (int i = 0; i < ds->fieldCount(); ++i)
            if (ds->field(i).isVisible())
                m_columns << i;
        return;
    }
    for (const QString &name : m_columnFields)
        if (const Field *f = ds->findField(name))
            m_columns << f->index();
}

int DatasetModel::computeCurrentRow() const
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive())
        return -1;
    // While inserting, the new row is current, whatever recNo reports.
    if (m_newRow >= 0)
        return m_newRow;
    try {
        const int recNo = ds->recNo();
        // recNo is 1-based: record 3 is row 2. Record 0, or one past m_rows, gives no current row.
        return recNo > 0 && recNo <= m_rows ? recNo - 1 : -1;
    } catch (const std::exception &) {
        return -1;
    }
}

void DatasetModel::resetAll()
{
    beginResetModel();
    Dataset *ds = dataset();
    const State before = m_state;
    m_state = ds ? ds->state() : State::Inactive;
    computeColumns();
    m_rows = 0;
    if (ds && ds->isActive()) {
        try {
            m_rows = ds->recordCount();
        } catch (const std::exception &) {
            m_rows = 0;
        }
    }
    // For example, if the dataset was already inserting at row 4 and now has 10 records, the new
    // row stays at 4. If this reset is the first to see Insert, or the old place lies past the
    // end, the new row goes after the last record.
    if (m_state == State::Insert) {
        // Still inserting: keep the new record where it was started.
        if (before != State::Insert || m_newRow < 0 || m_newRow > m_rows)
            m_newRow = m_rows;
    } else {
        m_newRow = -1;
    }
    m_currentRow = computeCurrentRow();
    endResetModel();
    // This is emitted even when unchanged, so a followed selection is placed again after the
    // reset.
    Q_EMIT currentRowChanged(m_currentRow);
}

void DatasetModel::onStateChanged()
{
    Dataset *ds = dataset();
    const State now = ds ? ds->state() : State::Inactive;
    const State before = m_state;
    if (now == before)
        return;
    if (now == State::Insert) {
        m_state = now;
        // An appended record is drawn at the end, an inserted one where the cursor is.
        const int at = m_appendNext || (ds && ds->isAppending()) || m_currentRow < 0 ? m_rows : m_currentRow;
        // The flag serves only the state change it was set for.
        m_appendNext = false;
        beginInsertRows({}, at, at);
        m_newRow = at;
        endInsertRows();
        setCurrentRow(at);
        // When the insert comes from editing a cell (m_cellEditing), no signal goes out, so the
        // view keeps that cell.
        if (!m_cellEditing)
            Q_EMIT newRowStarted(at);
        return;
    }
    // Leaving Insert, or going to or from Inactive, changes the row count, so only a full reset
    // keeps the view consistent.
    if (before == State::Insert || before == State::Inactive || now == State::Inactive) {
        resetAll();
        return;
    }
    // Browse and edit: the current row changes its look and its values.
    m_state = now;
    onRecordChanged(-1);
}

void DatasetModel::onRecordChanged(int field)
{
    // The whole row is repainted along with its header marker, because the edited/browse marker
    // and calculated values may change.
    Q_UNUSED(field) // calculated fields may follow any change: repaint the row
    if (m_currentRow < 0 || m_currentRow >= rowCount() || columnCount() == 0)
        return;
    Q_EMIT dataChanged(index(m_currentRow, 0), index(m_currentRow, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, m_currentRow, m_currentRow);
}

void DatasetModel::onCurrentChanged()
{
    setCurrentRow(computeCurrentRow());
}

void DatasetModel::setCurrentRow(int row)
{
    const int old = m_currentRow;
    m_currentRow = row;
    // Both the old and new header markers are repainted; currentRowChanged is emitted even when
    // the row is unchanged.
    if (old != row) {
        if (old >= 0 && old < rowCount())
            Q_EMIT headerDataChanged(Qt::Vertical, old, old);
        if (row >= 0 && row < rowCount())
            Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    }
    Q_EMIT currentRowChanged(row);
}

// ---- rows ---------------------------------------------------------------------

int DatasetModel::recNoOfRow(int row) const
{
    // For example, with the new row at 3, row 2 is record 3, row 4 is record 4 and row 3 has no
    // record; with no new row, row r is record r + 1.
    return m_newRow >= 0 && row > m_newRow ? row : row + 1;
}

const engine::Record *DatasetModel::recordOfRow(int row) const
{
    Dataset *ds = dataset();
    // The new row has no stored record; it is shown only through showsActiveRecord, from the
    // fields.
    if (!ds || !ds->isActive() || row < 0 || row == m_newRow)
        return nullptr;
    return ds->recordAt(recNoOfRow(row));
}

bool DatasetModel::showsActiveRecord(int row) const
{
    const Dataset *ds = dataset();
    // The edited row shows the field values as typed, not what the dataset stored.
    return ds && ds->isEditing() && row == m_currentRow;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_rows + (m_newRow >= 0 ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::cellData(int row, const Field &field, int role) const
{
    const bool active = showsActiveRecord(row);
    const engine::Record *record = nullptr;
    if (!active) {
        record = recordOfRow(row);
        if (!record || field.index() >= int(record->values.size()))
            return {};
    }
    // When not active, record is non-null here, because the checks above returned otherwise.
    const QVariant value = active ? field.value() : record->values[size_t(field.index())];
    switch (role) {
    case Qt::DisplayRole: {
        if (field.type() == FieldType::Boolean)
            return {};
        // The hash lookup is skipped when no looks are set.
        const auto look = m_looks.isEmpty() ? m_looks.constEnd() : m_looks.constFind(field.name().toUpper());
        if (look != m_looks.constEnd() && *look != ColumnLook::Right && engine::isNumericType(field.type())) {
            if (value.isNull() || !value.isValid())
                return *look == ColumnLook::MoneyOrZero ? platform::MoneyText(0) : QString();
            return *look == ColumnLook::Price ? platform::PriceText(value.toDouble())
                                              : platform::MoneyText(value.toDouble());
        }
        // Booleans never reach this point; they have no text and show through CheckStateRole.
        return active ? field.displayText() : field.dataset().displayText(*record, field.index());
    }
    case Qt::EditRole:
        return value;
    case Qt::CheckStateRole:
        if (field.type() != FieldType::Boolean)
            return {};
        return value.toBool() ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

QVariant DatasetModel::styleData(const QModelIndex &index, const Field &field, int role) const
{
    try {
        const int row = index.row();
        const bool active = showsActiveRecord(row);
        const engine::Record *record = active ? nullptr : recordOfRow(row);
        if (!active && !record)
            return {};
        const engine::Dataset &ds = field.dataset();
        // valueOf reads other fields of the same row from the same place cellData does: the live
        // fields for the edited row, otherwise the stored record.
        const auto valueOf = [&](const QString &name) -> QVariant {
            const Field *g = ds.findField(name);
            if (!g)
                return {};
            if (active)
                return g->value();
            return g->index() < int(record->values.size()) ? record->values[size_t(g->index())] : QVariant();
        };
        // Any exception from the reads or the callback yields the default look.
        return m_cellStyle(field, valueOf, role, row == m_currentRow);
    } catch (const std::exception &) {
        return {};
    }
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Field *f = fieldAt(index.column());
    if (!f)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(isRightAligned(*f) || (!m_looks.isEmpty() && m_looks.contains(f->name().toUpper()))
                                       ? Qt::AlignRight | Qt::AlignVCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole
        || role == Qt::DecorationRole)
        return m_cellStyle ? styleData(index, *f, role) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::CheckStateRole)
        return {};
    try {
        return cellData(index.row(), *f, role);
    } catch (const std::exception &) {
        // A failed read shows an empty cell; the next action reports the fault.
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        // A title is used only when the section is also within the columns and an explicit field
        // list; with the all-visible default, titles are ignored.
        if (section < m_columnTitles.size() && !m_columnTitles[section].isEmpty()
            && section < m_columns.size() && section < m_columnFields.size())
            return m_columnTitles[section];
        const Field *f = fieldAt(section);
        return f ? f->displayLabel() : QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    if (role != Qt::DisplayRole)
        return {};
    // The row marker: the current record, the one being edited, the new one.
    if (section != m_currentRow)
        return QString();
    if (section == m_newRow)
        return QStringLiteral("*");
    const Dataset *ds = dataset();
    return ds && ds->isEditing() ? QStringLiteral("I") : QStringLiteral("\u25B8");
}

bool DatasetModel::isEditable(const QModelIndex &index) const
{
    const Field *f = fieldAt(index.column());
    const Dataset *ds = dataset();
    // Only the column decides: the row is not checked. AutoInc, Blob and calculated fields are
    // never edited here.
    return !m_readOnly && f && ds && ds->isActive() && !ds->isReadOnly() && !f->isReadOnly()
        && !f->isCalculated() && f->type() != FieldType::AutoInc && f->type() != FieldType::Blob
        && !m_readOnlyFields.contains(f->name().toUpper());
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (isEditable(index)) {
        const Field *f = fieldAt(index.column());
        // Booleans are toggled by the view through CheckStateRole, so they are made checkable
        // rather than editable.
        flags |= f->type() == FieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return flags;
}

// ---- changes ------------------------------------------------------------------

bool DatasetModel::moveToRow(int row)
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || row < 0 || row >= rowCount())
        return false;
    // Staying on the current row needs no action and counts as success.
    if (row == m_currentRow)
        return true;
    const bool ok = runUserAction(m_ui, [&] {
        if (ds->isEditing()) {
            // Remember the target by identity: posting may reorder the rows.
            std::optional<qint64> target;
            // The target is taken by rowid before posting, since posting may reorder the rows; if
            // its bookmark is no longer valid, the dataset stays where posting left it.
            if (const engine::Record *r = recordOfRow(row))
                target = r->rowid;
            ds->checkBrowseMode();
            if (target && ds->bookmarkValid({*target, true}))
                ds->gotoBookmark({*target, true});
        } else {
            // In browse state, the row maps straight to a record number, skipping the new row.
            ds->setRecNo(recNoOfRow(row));
        }
    });
    // Show where the dataset is now, also when the move was refused.
    setCurrentRow(computeCurrentRow());
    return ok;
}

bool DatasetModel::beginEditing(const QModelIndex &index)
{
    Dataset *ds = dataset();
    if (!ds || !isEditable(index))
        return false;
    // The dataset must first be on the row's record, which may post a pending edit and so be
    // refused.
    if (index.row() != m_currentRow && !moveToRow(index.row()))
        return false;
    if (!mayEditCurrent())
        return false;
    const QScopedValueRollback cell(m_cellEditing, true);
    // Success needs both an accepted action and the dataset actually ending up in edit state.
    return runUserAction(m_ui, [ds] { ds->edit(); }) && ds->isEditing();
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *f = fieldAt(index.column());
    Dataset *ds = dataset();
    if (!f || !ds || !isEditable(index))
        return false;
    const bool boolean = f->type() == FieldType::Boolean;
    if (role == Qt::CheckStateRole && !boolean)
        return false;
    if (role != Qt::CheckStateRole && role != Qt::EditRole)
        return false;
    // The move happens before the value is read, so a refused post leaves the cell untouched.
    if (index.row() != m_currentRow && !moveToRow(index.row()))
        return false;
    if (!mayEditCurrent())
        return false;
    const QScopedValueRollback cell(m_cellEditing, true);
    return runUserAction(m_ui, [&] {
        QVariant v = value;
        if (role == Qt::CheckStateRole)
            v = value.toInt() == Qt::Checked;
        else if (value.typeId() == QMetaType::QString)
            v = parseInput(*f, value.toString(), fieldCaption(*this, index.column()), decimalsShown(*f));
        // edit() comes before setValue inside the same action, so a refusal to edit also stops the
        // value.
        ds->edit();
        f->setValue(v);
    });
}

void DatasetModel::revert()
{
    Dataset *ds = dataset();
    if (ds && ds->isActive() && ds->isEditing())
        runUserAction(m_ui, [ds] { ds->cancel(); });
}

bool DatasetModel::mayEditCurrent() const
{
    // Without a current record an edit starts a new one.
    const Dataset *ds = dataset();
    // For example, on an empty list that allows no new rows, editing is refused.
    return ds && (m_allowsNewRows || ds->isEditing() || ds->currentRecord());
}

bool DatasetModel::appendRow()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || m_readOnly || !m_allowsNewRows)
        return false;
    // The flag tells onStateChanged, for the state change signalled during append(), to place the
    // new row at the end; it is cleared afterwards in case no change came.
    m_appendNext = true;
    const bool ok = runUserAction(m_ui, [ds] { ds->append(); });
    m_appendNext = false;
    return ok;
}

bool DatasetModel::insertRowAtCurrent()
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || m_readOnly || !m_allowsNewRows)
        return false;
    // No flag is set here, so the new row goes to the current row unless the dataset reports
    // appending or there is no current row.
    return runUserAction(m_ui, [ds] { ds->insert(); });
}

void DatasetModel::followSelection(QItemSelectionModel *selection)
{
    if (!selection)
        return;
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) {
                // Indexes of other models are ignored.
                if (!current.isValid() || current.model() != this)
                    return;
                // The column is remembered even when the row is unchanged, so resets can put it
                // back.
                m_currentColumn = current.column();
                // m_syncing is set while this model positions the selection itself, so that move
                // does not steer the dataset back.
                if (m_syncing || current.row() == m_currentRow)
                    return;
                // The view moved: it keeps its own selection (a Ctrl or
                // Shift click adds rows to it).
                const QScopedValueRollback moving(m_viewMoving, current.row());
                moveToRow(current.row());
            });
    connect(this, &DatasetModel::currentRowChanged, selection, [this, selection](int row) {
        if (selection->model() != this)
            return;
        if (row >= 0 && row == m_viewMoving && selection->currentIndex().row() == row)
            return;
        const QScopedValueRollback guard(m_syncing, true);
        // With no current row, or an empty model, nothing is selected.
        if (row < 0 || row >= rowCount() || columnCount() == 0) {
            selection->clear();
            return;
        }
        const QModelIndex cur = selection->currentIndex();
        // After a reset the view has no current index: keep the user's column.
        const int column = cur.isValid() ? cur.column() : m_currentColumn;
        // The selection is not touched when it is already on the row and the row is selected.
        if (cur.isValid() && cur.row() == row && selection->isRowSelected(row, {}))
            return;
        // The column is clamped to the last one; for example, a remembered column 5 with 3 columns
        // gives column 2.
        selection->setCurrentIndex(index(row, std::min(column, std::max(0, columnCount() - 1))),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    // This places the selection on the current row as soon as it is linked.
    Q_EMIT currentRowChanged(m_currentRow);
}

} // namespace ui
