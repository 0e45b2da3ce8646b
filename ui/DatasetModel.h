#pragma once

#include "engine/Dataset.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QItemSelectionModel;

namespace platform {
class IUserInteraction;
}

namespace ui {

// A table model over a dataset, read through its data source: one column per
// visible field (or per field listed by setColumns), one row per record, plus
// the record being inserted at the place where it was started. Rows are read
// with Dataset::recordAt(), a window at a time, so a table of a million rows
// shows at once. The row of the dataset's current record is currentRow();
// moveToRow() moves the dataset (posting a pending edit first), and
// followSelection() keeps a view's current index and the dataset's current
// record together both ways.
//
// Roles: DisplayRole is the field's display text (empty for Booleans, which
// give CheckStateRole), EditRole the value, TextAlignmentRole right for
// numbers. The row being edited shows the values as typed. A refused change
// is shown through the user interaction; an aborted one shows nothing.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);
    ~DatasetModel() override;

    engine::DataSource *dataSource() const { return m_source; }
    void setDataSource(engine::DataSource *source);
    // Shows a dataset through a data source of the model's own.
    void setDataset(engine::Dataset *dataset);
    engine::Dataset *dataset() const;

    // The columns: these fields with these titles (a missing or empty title is
    // the field's display label). No fields means every visible field.
    void setColumns(const QStringList &fields, const QStringList &titles = {});
    QStringList columnFields() const { return m_columnFields; }
    engine::Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;

    platform::IUserInteraction *userInteraction() const { return m_ui; }
    void setUserInteraction(platform::IUserInteraction *ui) { m_ui = ui; }
    // A read-only model changes nothing (no editing, no check boxes).
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Whether new records may be started here (appended, inserted, or an edit
    // of an empty list, which the dataset turns into an insert). A list whose
    // rows come only from elsewhere says no.
    bool allowsNewRows() const { return m_allowsNewRows; }
    void setAllowsNewRows(bool allows) { m_allowsNewRows = allows; }
    // Fields shown but never changed here, whatever the dataset allows
    // (upper-case names compared).
    void setReadOnlyFields(const QStringList &fields);

    // How a column's values read beyond their field's own format: an amount
    // of money (two decimals, thousands separators), a unit price (two to
    // four decimals), or only aligned right (numbers kept as text, such as
    // an instalment's number), or an amount of money where nothing (NULL)
    // reads 0,00. All of them align right.
    enum class ColumnLook { Money, Price, Right, MoneyOrZero };
    void setColumnLook(const QString &field, ColumnLook look);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Puts the dataset in edit state on the index's record and sets the
    // field: EditRole takes a value or the text typed (read as the field's
    // type), CheckStateRole a Boolean's check state.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Drops the record's pending edit (Escape on the grid; Escape in a cell
    // editor puts back that cell only and leaves the record to this).
    void revert() override;

    // The decimals a column shows its field's numbers with: what is typed
    // in it is held with them.
    int decimalsShown(const engine::Field &field) const;
    // Whether the user may change the cell (model, dataset and field allow it).
    bool isEditable(const QModelIndex &index) const;
    // The row of the dataset's current record (the new record while
    // inserting); -1 when there is none.
    int currentRow() const { return m_currentRow; }
    // The row of the record being inserted; -1 when none.
    int newRow() const { return m_newRow; }
    // Moves the dataset to the row's record, posting (or dropping, when
    // unchanged) a pending edit first. False when that was refused or aborted.
    bool moveToRow(int row);
    // Puts the dataset in edit state for a cell about to be edited.
    bool beginEditing(const QModelIndex &index);
    // Starts a new record shown after the last row / at the current row.
    bool appendRow();
    bool insertRowAtCurrent();
    // Keeps the selection's current index on the dataset's current record
    // and moves the dataset when the current index moves to another row.
    void followSelection(QItemSelectionModel *selection);
    // Reads the columns and rows again.
    void reload() { resetAll(); }

    // The looks of a cell beyond its text (colours, font, image), as a list
    // window paints its rows by their state: called for BackgroundRole,
    // ForegroundRole, FontRole and DecorationRole with the cell's field, a
    // reader of the row's fields by name and whether the row is the current
    // one. A null value keeps the default look.
    using CellStyle = std::function<QVariant(const engine::Field &field,
                                             const std::function<QVariant(const QString &)> &valueOf,
                                             int role, bool current)>;
    void setCellStyle(CellStyle style) { m_cellStyle = std::move(style); }

Q_SIGNALS:
    // The dataset's current record is now shown by this row (-1: none).
    void currentRowChanged(int row);
    // A new record was started, shown by this row, by a key, a button or the
    // program: not by editing a cell of an empty list, which keeps its cell.
    void newRowStarted(int row);

private:
    void resetAll();
    bool mayEditCurrent() const;
    void onStateChanged();
    void onRecordChanged(int field);
    void onCurrentChanged();
    void computeColumns();
    int computeCurrentRow() const;
    void setCurrentRow(int row);
    int recNoOfRow(int row) const;
    const engine::Record *recordOfRow(int row) const;
    bool showsActiveRecord(int row) const;
    QVariant cellData(int row, const engine::Field &field, int role) const;

    QVariant styleData(const QModelIndex &index, const engine::Field &field, int role) const;

    QPointer<engine::DataSource> m_source;
    std::unique_ptr<engine::DataSource> m_ownSource;
    CellStyle m_cellStyle;
    platform::IUserInteraction *m_ui = nullptr;
    QStringList m_columnFields;
    QStringList m_columnTitles;
    QList<int> m_columns; // field indexes
    bool m_readOnly = false;
    bool m_allowsNewRows = true;
    QStringList m_readOnlyFields;
    QHash<QString, ColumnLook> m_looks; // by upper-case field name

    engine::Dataset::State m_state = engine::Dataset::State::Inactive;
    int m_rows = 0;        // records of the dataset (without the new one)
    int m_newRow = -1;     // row of the record being inserted
    int m_currentRow = -1;
    bool m_appendNext = false;
    bool m_cellEditing = false; // a cell being edited may start the new record
    int m_currentColumn = 0; // the view's current column, kept across resets
    bool m_syncing = false;
    int m_viewMoving = -1; // the row the dataset is moved to after the view's current index
};

} // namespace ui
