#pragma once

#include "ui/DatasetModel.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

#include <functional>

class QKeyEvent;
class QLineEdit;

namespace platform {
class IUserInteraction;
}

namespace ui {

class DBGridDelegate;

// Writes the open cell editor of any item view (the current cell's, whose
// delegate writes it) and closes it: what a key that leaves the cell does.
// True when a cell was open.
bool writeOpenCell(QAbstractItemView &view);

// The data-aware grid: a table view over a DatasetModel whose current row is
// the dataset's current record. Typing in a cell (or F2, or a double click)
// puts the dataset in edit state and the cell's text is written into the
// field when the editor closes, and whatever key leaves the cell (Tab, Up,
// Down, Insert, a click elsewhere) writes it first; moving to another row
// posts the record (or drops it when nothing changed); Escape in an open
// cell puts back that cell only, Escape on the grid cancels the record's
// edit; Insert starts a new record at the current row and Down on the last
// row appends one, unless the grid may not add rows. Down on a new last row
// with something typed in it posts it and starts the next one, so that
// rows are typed one after the other. A new row, however it was started,
// is entered at its first editable column. A click on a Boolean cell inverts it.
// Ctrl+Delete takes the current row away once the person has said Yes to
// "Cancellare il record?". Refusals are shown through the user interaction;
// aborts show nothing.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    engine::DataSource *dataSource() const;
    void setDataSource(engine::DataSource *source);
    DatasetModel *datasetModel() const { return m_model; }

    // The columns: these fields with these titles; none means every visible field.
    void setColumns(const QStringList &fields, const QStringList &titles = {});
    void setUserInteraction(platform::IUserInteraction *ui);
    platform::IUserInteraction *userInteraction() const;

    // A read-only grid changes nothing: no cell editing, no check boxes, no new records.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    // A grid that may not add rows starts no new record by any key (Insert,
    // Down on the last row, typing into an empty list); its rows come from
    // elsewhere (an import, a button of the form). Editing stays as it is.
    bool allowsNewRows() const;
    void setAllowsNewRows(bool allows);
    // When set, a click on a Boolean cell posts the record at once.
    bool booleanClickPosts() const { return m_booleanClickPosts; }
    void setBooleanClickPosts(bool posts) { m_booleanClickPosts = posts; }

    // Sets the column widths from the fields' sizes and display widths.
    void fitColumns();
    // The narrowest a column may be with its title whole (the floor of every fit).
    int titleWidth(int column) const;
    // A column of codes that must read whole (an account's key, a supplier's
    // code): fitted to codes of `chars` characters, or with 0 to the longest
    // code of its first rows (fitted again whenever the rows are read anew),
    // and to its title; it never gives up width to a narrow viewport nor
    // takes the spare width.
    void setCodeColumn(const QString &field, int chars);
    // A text column that keeps at least `chars` characters when the grid is
    // narrow (others keep ten): where it cannot, the grid scrolls sideways.
    void setTextColumnFloor(const QString &field, int chars);

    // Writes the text of an open cell editor into its field and closes the
    // editor (the focus back on the grid). False when the text was refused:
    // the editor stays open to be corrected. True when no cell was open.
    bool writeOpenCell();
    // Whether a cell editor is open.
    bool isCellOpen() const { return state() == EditingState; }

    // Whether rows may be taken away here: the grid and its dataset may be
    // changed. A read-only grid, or one over a dataset that cannot be
    // changed, takes none away by any key.
    bool deletesRows() const;
    // Ctrl+Delete: with deleteRow set, that command. Otherwise the current
    // row (also a new one not yet stored) goes once the person has answered
    // Yes to "Cancellare il record?"; No, Escape or the box's close button
    // keep it, and a cell open with what was typed stays so. Without a
    // user interaction to ask through, or without a row, nothing goes.
    // True when the row went (or the command ran).
    bool deleteCurrentRow();

    // The columns share the viewport's width: the stretch column takes the
    // width the others leave, and when the viewport is narrow the text
    // columns give up width (the stretch column first) down to their titles,
    // so that figures stay in sight. On unless turned off, and never on a
    // header that stretches its sections itself.
    bool fillsWidth() const { return m_fillsWidth; }
    void setFillsWidth(bool on);
    // The column that takes the spare width: by default the widest text
    // column of the last fit; -1 gives it back to that choice.
    int stretchColumn() const;
    void setStretchColumn(int column);
    // The width the shown columns ask for: as fitted or set, before sharing.
    int naturalWidth() const;

    // Asked before a cell editor opens or a Boolean cell turns over; false
    // leaves the cell as it is (the hook says why, if it wants).
    std::function<bool(const QModelIndex &index)> canEditCell;
    // Given each cell editor as it opens, with its field: the input rules
    // of the column (upper case, decimal key).
    std::function<void(QLineEdit *editor, const engine::Field &field)> prepareEditor;
    // Writes a typed text in place of the model (a cell whose value sets
    // other fields too); false when refused. None: the model writes it.
    std::function<bool(const QModelIndex &index, const QString &text)> writeCell;
    // Asked when Tab (in a cell or its editor) would leave the last column
    // of a row; true keeps the cursor where it is (the hook acts instead).
    std::function<bool()> tabPastLastColumn;
    // Called when Tab or Shift+Tab has written a cell and closed its editor,
    // before the cursor moves on to the next (previous) cell: a grid that
    // posts its row as soon as a cell is written does it here, so that the
    // cursor moves on from the cell it left, on the same row.
    std::function<void()> beforeTabMove;
    // Asked when Down is pressed on the last row, once its open cell is
    // written; true when the hook acted (a form that adds its rows its own
    // way), false leaves the key to the grid.
    std::function<bool()> downPastLastRow;
    // The window's own command that deletes the current row (one that asks
    // its own question and keeps the window's rules, as a "Cancella riga"
    // button): Ctrl+Delete runs it in place of the grid's question and
    // delete, once an open cell is written, as a click on the button would.
    std::function<void()> deleteRow;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool viewportEvent(QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class DBGridDelegate;
    static bool isDeleteRowKey(const QKeyEvent &event);
    void flushEditor();
    void goToFirstEditableColumn(int row);
    void toggleBoolean(const QModelIndex &index);
    void connectSource();
    void shareWidth();
    void scheduleShareWidth();
    int textColumnFloor(int column) const;
    bool isCodeColumn(int column) const;
    int contentWidth(int column) const;

    DatasetModel *m_model = nullptr;
    DBGridDelegate *m_delegate = nullptr;
    QPointer<engine::DataSource> m_flushSource;
    QStringList m_fittedFields;
    bool m_booleanClickPosts = false;
    // Widths of the text columns at the last fit (0 for other columns).
    QList<int> m_textWidths;
    QList<int> m_textSizes; // their fields' sizes (0 for memos)
    QHash<QString, int> m_codeColumns; // characters of the code columns, by upper-case field name
    QHash<QString, int> m_textFloors;  // least characters of a text column, by upper-case field name
    // Width the other text columns gave up to a narrow viewport, by column.
    QHash<int, int> m_taken;
    int m_stretchColumn = -1;
    // The stretch column's width as fitted or set, before it was shared.
    int m_stretchNatural = -1;
    int m_stretchNaturalColumn = -1;
    bool m_fillsWidth = true;
    bool m_sharing = false;
    bool m_sharePending = false;
};

} // namespace ui
