#include "ui/DatasetGrid.h"

#include "engine/Dataset.h"
#include "engine/Field.h"
#include "ui/DBSupport.h"
#include "ui/DatasetModel.h"
#include "ui/DateTyping.h"
#include "ui/TypedCellDelegate.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace ui {

using engine::Field;
using engine::FieldType;

// Cell editors of the grid: a line edit holding the cell's text (a number
// as shown when it reads back to its value, see textToEdit), a
// typed input as every field. The dataset enters edit state when an editor
// opens; the text is written back only when the user changed it.
class DBGridDelegate : public TypedCellDelegate {
public:
    explicit DBGridDelegate(DBGrid *grid) : TypedCellDelegate(grid), m_grid(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const Field *f = m_grid->m_model->fieldAt(index.column());
        // Booleans toggle on a click; memo text keeps its line breaks only in a memo control.
        if (!f || f->type() == FieldType::Boolean || f->type() == FieldType::Memo)
            return nullptr;
        if (m_grid->canEditCell && !m_grid->canEditCell(index))
            return nullptr;
        if (!m_grid->m_model->beginEditing(index))
            return nullptr;
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        if (f->type() == FieldType::Char && f->size() > 0)
            editor->setMaxLength(f->size());
        editor->setAlignment(isRightAligned(*f) ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
        if (m_grid->prepareEditor)
            m_grid->prepareEditor(editor, *f);
        if (f->type() == FieldType::Date)
            new DateTyping(editor); // edited and read as every date box
        watchEditor(editor, index);
        m_editor = editor;
        m_failed = false;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = qobject_cast<QLineEdit *>(editor);
        const Field *f = m_grid->m_model->fieldAt(index.column());
        if (!line || !f)
            return;
        // What the person typed and was not taken (a refused text) stays
        // when the row is drawn again.
        const QVariant original = line->property(OriginalText);
        if (original.isValid() && line->text() != original.toString())
            return;
        const QString text = keptText(index);
        if (line->text() != text) // the same text drawn again keeps its selection
            line->setText(text);
        line->setProperty(OriginalText, text);
    }

    bool writeTyped(QLineEdit *line, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        m_failed = false;
        if (line->text() == line->property(OriginalText).toString())
            return true;
        const QString typed = typedText(line, index);
        const bool written = m_grid->writeCell ? m_grid->writeCell(index, typed)
                                               : model->setData(index, typed, Qt::EditRole);
        if (written)
            line->setProperty(OriginalText, line->text());
        else
            m_failed = true;
        return written;
    }

    // The text a cell's editor stands for: a date the person typed whole
    // at once where the text reads as no date (DateTyping), else the text.
    static QString typedText(QLineEdit *line, const QModelIndex &index)
    {
        const auto *typing = line->findChild<DateTyping *>(QString(), Qt::FindDirectChildrenOnly);
        if (!typing)
            return line->text();
        const DateReading reading = typing->read(index.data(Qt::EditRole).toDate());
        return reading.kind == DateReading::Taken ? reading.date.toString(QStringLiteral("dd/MM/yyyy")) : line->text();
    }

    // A number cell is edited as it is shown when it reads back to its value.
    QString keptText(const QModelIndex &index) const override
    {
        const Field *f = m_grid->m_model->fieldAt(index.column());
        if (!f)
            return index.data(Qt::EditRole).toString();
        return textToEdit(*f, index.data(Qt::EditRole), index.data(Qt::DisplayRole).toString(),
                          m_grid->m_model->decimalsShown(*f));
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == m_editor)
            m_editor = nullptr;
        TypedCellDelegate::destroyEditor(editor, index);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const Field *f = m_grid->m_model->fieldAt(index.column());
        if (!f || f->type() != FieldType::Boolean)
            return TypedCellDelegate::editorEvent(event, model, option, index);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return false; // the view makes the row current first
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint()))
                m_grid->toggleBoolean(index);
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Select) {
                m_grid->toggleBoolean(index);
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // Ctrl+Delete in an open cell takes the row away as on the grid.
        if (event->type() == QEvent::KeyPress && DBGrid::isDeleteRowKey(*static_cast<QKeyEvent *>(event))
            && m_grid->deletesRows()) {
            m_grid->deleteCurrentRow();
            return true;
        }
        return TypedCellDelegate::eventFilter(object, event);
    }

public:
    static constexpr const char *OriginalText = "dbOriginalText";
    mutable QPointer<QLineEdit> m_editor;
    mutable bool m_failed = false;

private:
    DBGrid *m_grid;
};

DBGrid::DBGrid(QWidget *parent) : QTableView(parent)
{
    m_model = new DatasetModel(this);
    m_delegate = new DBGridDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_model->followSelection(selectionModel());
    connect(m_model, &DatasetModel::newRowStarted, this, &DBGrid::goToFirstEditableColumn);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // Fixed row heights: the view never measures rows, so a million of them cost nothing.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('W')) + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const bool byContent = std::any_of(m_codeColumns.cbegin(), m_codeColumns.cend(), [](int c) { return c == 0; });
        if (m_model->columnFields() != m_fittedFields || m_fittedFields.isEmpty() || byContent)
            fitColumns();
    });
    // A width the window sets (or the user drags) is shared out again once it settles.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (m_sharing)
            return;
        if (logical == stretchColumn()) {
            m_stretchNatural = columnWidth(logical);
            m_stretchNaturalColumn = logical;
        } else {
            scheduleShareWidth();
        }
    });
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, &DBGrid::scheduleShareWidth);
}

DBGrid::~DBGrid() = default;

engine::DataSource *DBGrid::dataSource() const
{
    return m_model->dataSource();
}

void DBGrid::setDataSource(engine::DataSource *source)
{
    m_fittedFields.clear();
    m_model->setDataSource(source);
    connectSource();
}

void DBGrid::connectSource()
{
    if (m_flushSource)
        disconnect(m_flushSource, nullptr, this, nullptr);
    m_flushSource = m_model->dataSource();
    if (m_flushSource)
        connect(m_flushSource, &engine::DataSource::updateRecord, this, &DBGrid::flushEditor);
}

void DBGrid::setColumns(const QStringList &fields, const QStringList &titles)
{
    m_fittedFields.clear();
    m_model->setColumns(fields, titles);
}

void DBGrid::setUserInteraction(platform::IUserInteraction *ui)
{
    m_model->setUserInteraction(ui);
}

platform::IUserInteraction *DBGrid::userInteraction() const
{
    return m_model->userInteraction();
}

bool DBGrid::isReadOnly() const
{
    return m_model->isReadOnly();
}

void DBGrid::setReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
}

bool DBGrid::allowsNewRows() const
{
    return m_model->allowsNewRows();
}

void DBGrid::setAllowsNewRows(bool allows)
{
    m_model->setAllowsNewRows(allows);
}

void DBGrid::fitColumns()
{
    const QFontMetrics fm = fontMetrics();
    QStringList fitted;
    const bool sharing = m_sharing;
    m_sharing = true;
    m_textWidths.fill(0, m_model->columnCount());
    m_textSizes.fill(0, m_model->columnCount());
    m_taken.clear();
    m_stretchNaturalColumn = -1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Field *f = m_model->fieldAt(c);
        const int title = titleWidth(c);
        if (!f) {
            // No list open yet: its title shows whole meanwhile.
            if (columnWidth(c) < title)
                setColumnWidth(c, std::min(title, 400));
            continue;
        }
        fitted << f->name();
        const auto code = m_codeColumns.constFind(f->name().toUpper());
        const bool byContent = code != m_codeColumns.cend() && *code == 0;
        int chars = code != m_codeColumns.cend() ? *code : f->displayWidth();
        if (chars <= 0) {
            switch (f->type()) {
            case FieldType::Char: chars = std::clamp(f->size(), 4, 30); break;
            case FieldType::Memo: chars = 30; break;
            case FieldType::Boolean: chars = 3; break;
            case FieldType::Date: chars = 10; break;
            case FieldType::Timestamp: chars = 19; break;
            case FieldType::Time: chars = 8; break;
            case FieldType::SmallInt: chars = 6; break;
            case FieldType::Integer:
            case FieldType::AutoInc: chars = 9; break;
            default: chars = 12; break;
            }
        }
        const int cell = byContent ? contentWidth(c) : fm.horizontalAdvance(QLatin1Char('0')) * chars + 12;
        setColumnWidth(c, std::min(std::max(cell, title), 400));
        if (f->type() == FieldType::Char || f->type() == FieldType::Memo) {
            m_textWidths[c] = columnWidth(c);
            m_textSizes[c] = f->type() == FieldType::Char ? f->size() : 0;
        }
    }
    m_sharing = sharing;
    // Columns set before their list is open have no fields yet: they are
    // fitted again when it opens.
    const engine::DataSource *source = m_model->dataSource();
    if (fitted.isEmpty() || !source || !source->dataset() || !source->dataset()->isActive())
        m_fittedFields.clear();
    else
        m_fittedFields = m_model->columnFields().isEmpty() ? fitted : m_model->columnFields();
    shareWidth();
}

int DBGrid::titleWidth(int column) const
{
    return horizontalHeader()->fontMetrics().horizontalAdvance(m_model->headerData(column, Qt::Horizontal).toString())
           + 16;
}

void DBGrid::setTextColumnFloor(const QString &field, int chars)
{
    m_textFloors.insert(field.trimmed().toUpper(), chars);
    shareWidth();
}

void DBGrid::setCodeColumn(const QString &field, int chars)
{
    m_codeColumns.insert(field.trimmed().toUpper(), chars);
    m_fittedFields.clear();
    if (m_model->columnCount() > 0)
        fitColumns();
}

int DBGrid::contentWidth(int column) const
{
    // The rows of a screenful or two: a list of a million rows costs no more.
    const QFontMetrics fm = fontMetrics();
    int widest = fm.horizontalAdvance(QLatin1Char('0')) * 3;
    for (int row = 0, rows = std::min(m_model->rowCount(), 200); row < rows; ++row)
        widest = std::max(widest, fm.horizontalAdvance(m_model->index(row, column).data().toString()));
    return widest + 12;
}

bool DBGrid::isCodeColumn(int column) const
{
    const Field *f = m_codeColumns.isEmpty() ? nullptr : m_model->fieldAt(column);
    return f && m_codeColumns.contains(f->name().toUpper());
}

void DBGrid::setFillsWidth(bool on)
{
    m_fillsWidth = on;
    shareWidth();
}

int DBGrid::stretchColumn() const
{
    if (m_stretchColumn >= 0 && m_stretchColumn < m_model->columnCount())
        return m_stretchColumn;
    // The widest text column of the last fit that shows; of equals, the
    // longest text (a memo last), then the first.
    int best = -1;
    for (int c = 0; c < m_textWidths.size() && c < m_model->columnCount(); ++c) {
        if (m_textWidths[c] <= 0 || isColumnHidden(c) || isCodeColumn(c))
            continue;
        if (best < 0 || m_textWidths[c] > m_textWidths[best]
            || (m_textWidths[c] == m_textWidths[best] && m_textSizes[c] > m_textSizes[best]))
            best = c;
    }
    return best;
}

int DBGrid::naturalWidth() const
{
    const QHeaderView *header = horizontalHeader();
    const int stretch = stretchColumn();
    int width = 0;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        if (c == stretch)
            width += m_stretchNaturalColumn == c                                 ? m_stretchNatural
                     : c < m_textWidths.size() && m_textWidths[c] > 0 ? m_textWidths[c]
                                                                      : columnWidth(c);
        else
            width += columnWidth(c) + m_taken.value(c);
    }
    return width;
}

void DBGrid::setStretchColumn(int column)
{
    m_stretchColumn = column;
    shareWidth();
}

int DBGrid::textColumnFloor(int column) const
{
    // A text column keeps its title whole and at least ten characters (or
    // those it was given), or its own fitted width when that is less; a code
    // column all of it.
    const Field *f = m_textFloors.isEmpty() ? nullptr : m_model->fieldAt(column);
    const int chars = f ? m_textFloors.value(f->name().toUpper(), 10) : 10;
    const int least = fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 12;
    const int fitted = column < m_textWidths.size() && m_textWidths[column] > 0 ? m_textWidths[column] : least;
    return std::max(titleWidth(column), isCodeColumn(column) ? fitted : std::min(least, fitted));
}

void DBGrid::scheduleShareWidth()
{
    if (m_sharePending || !m_fillsWidth)
        return;
    m_sharePending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_sharePending = false;
        shareWidth();
    }, Qt::QueuedConnection);
}

void DBGrid::shareWidth()
{
    QHeaderView *header = horizontalHeader();
    // A grid not yet shown has no viewport width to share.
    if (!m_fillsWidth || m_sharing || !isVisible() || header->stretchLastSection() || header->count() == 0)
        return;
    for (int c = 0; c < header->count(); ++c)
        if (header->sectionResizeMode(c) != QHeaderView::Interactive)
            return;
    const int stretch = stretchColumn();
    if (stretch < 0 || isColumnHidden(stretch))
        return;
    int spare = viewport()->width() - header->length();
    if (spare == 0)
        return;
    m_sharing = true;
    if (m_stretchNaturalColumn != stretch) {
        m_stretchNatural = columnWidth(stretch);
        m_stretchNaturalColumn = stretch;
    }
    if (spare > 0) {
        // Room again: what the other columns gave goes back to them first.
        for (auto it = m_taken.begin(); it != m_taken.end() && spare > 0;) {
            const int back = std::min(spare, it.value());
            if (it.key() < header->count())
                setColumnWidth(it.key(), columnWidth(it.key()) + back);
            spare -= back;
            it.value() -= back;
            it = it.value() > 0 ? std::next(it) : m_taken.erase(it);
        }
        if (spare > 0)
            setColumnWidth(stretch, columnWidth(stretch) + spare);
    } else {
        // Too narrow: the widest text columns give, a pixel at a time, so
        // that they end up alike; none goes below its floor.
        QList<int> widths(header->count(), 0), floors(header->count(), 0);
        for (int c = 0; c < header->count(); ++c) {
            if (c < m_textWidths.size() && m_textWidths[c] > 0 && !isColumnHidden(c)) {
                widths[c] = columnWidth(c);
                floors[c] = std::min(widths[c], textColumnFloor(c));
            }
        }
        int canGive = 0;
        for (int c = 0; c < widths.size(); ++c)
            canGive += widths[c] - floors[c];
        if (canGive < -spare) {
            // The columns cannot fit even at their floors: the grid scrolls
            // sideways anyway, so every column keeps the width it asks for.
            for (auto it = m_taken.cbegin(); it != m_taken.cend(); ++it)
                if (it.key() < header->count())
                    setColumnWidth(it.key(), columnWidth(it.key()) + it.value());
            m_taken.clear();
            if (m_stretchNatural > columnWidth(stretch))
                setColumnWidth(stretch, m_stretchNatural);
            m_sharing = false;
            return;
        }
        while (spare < 0) {
            int widest = -1;
            for (int c = 0; c < widths.size(); ++c)
                if (widths[c] > floors[c]
                    && (widest < 0 || widths[c] > widths[widest] || (widths[c] == widths[widest] && c == stretch)))
                    widest = c;
            if (widest < 0)
                break;
            --widths[widest];
            ++spare;
        }
        for (int c = 0; c < widths.size(); ++c) {
            const int give = widths[c] > 0 ? columnWidth(c) - widths[c] : 0;
            if (give <= 0)
                continue;
            setColumnWidth(c, widths[c]);
            if (c != stretch)
                m_taken[c] += give;
        }
    }
    m_sharing = false;
}

bool DBGrid::viewportEvent(QEvent *event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        shareWidth();
    return handled;
}

void DBGrid::flushEditor()
{
    // A cell being edited while the record is posted writes its text first.
    QLineEdit *editor = m_delegate->m_editor;
    if (!editor)
        return;
    m_delegate->m_failed = false;
    commitData(editor);
    if (m_delegate->m_failed) {
        m_delegate->m_failed = false;
        if (engine::Dataset *ds = m_model->dataset())
            ds->rejectRecordUpdate();
    }
}

bool DBGrid::writeOpenCell()
{
    QLineEdit *editor = m_delegate->m_editor;
    if (!editor) {
        // A cell of a column with its own editor (a choice list).
        if (state() == EditingState)
            ui::writeOpenCell(*this);
        return true;
    }
    m_delegate->m_failed = false;
    commitData(editor);
    if (m_delegate->m_failed) {
        m_delegate->m_failed = false;
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    setFocus();
    return true;
}

void DBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool byTab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool refused = editor && editor == m_delegate->m_editor && m_delegate->m_failed;
    if (byTab && refused) {
        // Tab on a refused text: it stays in its cell to be corrected.
        m_delegate->m_failed = false;
        return;
    }
    if (hint == QAbstractItemDelegate::SubmitModelCache && refused) {
        // Return on a refused text: the cell shows its value again, selected
        // whole so that what is typed next replaces it, and the keyboard
        // stays in it (the refusal's message would otherwise hand it to the
        // window's first field).
        m_delegate->m_failed = false;
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(line->property(DBGridDelegate::OriginalText).toString());
            line->selectAll();
        }
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (byTab && beforeTabMove) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        beforeTabMove();
        QTableView::closeEditor(nullptr, hint); // the move alone
        return;
    }
    if (hint != QAbstractItemDelegate::RevertModelCache) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // Escape in a cell puts back that cell only: its text was never
    // written, and the rest of the record (a new row above all) stays.
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // A record the cell alone put in edit, with nothing changed, goes back
    // to browsing.
    engine::Dataset *ds = m_model->dataset();
    if (ds && ds->isActive() && ds->state() == engine::Dataset::State::Edit && !ds->isModified())
        m_model->revert();
}

bool DBGrid::isDeleteRowKey(const QKeyEvent &event)
{
    return event.key() == Qt::Key_Delete && (event.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

bool DBGrid::deletesRows() const
{
    const engine::Dataset *ds = m_model->dataset();
    return ds && ds->isActive() && !m_model->isReadOnly() && !ds->isReadOnly();
}

bool DBGrid::deleteCurrentRow()
{
    if (!deletesRows())
        return false;
    if (deleteRow) {
        // As a click on the command's button: the open cell is written
        // first, and a text it refuses stays there to be corrected.
        if (!writeOpenCell())
            return false;
        deleteRow();
        return true;
    }
    engine::Dataset *ds = m_model->dataset();
    platform::IUserInteraction *ui = userInteraction();
    if (!ui || (!ds->currentRecord() && ds->state() != engine::Dataset::State::Insert))
        return false;
    // The question leaves an open cell as it is, so that No keeps what was typed.
    if (!askDeleteRecord(*ui) || !deletesRows())
        return false;
    // What the open cell holds goes with the row, unwritten.
    if (QWidget *editor = isCellOpen() ? indexWidget(currentIndex()) : nullptr)
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    return runUserAction(ui, [ds] { ds->remove(); });
}

void DBGrid::goToFirstEditableColumn(int row)
{
    // Typing goes on at the start of the new row, whatever column the
    // cursor was in when it was started.
    for (int c = 0; row >= 0 && row < m_model->rowCount() && c < m_model->columnCount(); ++c) {
        const QModelIndex index = m_model->index(row, c);
        if (!isColumnHidden(c) && columnWidth(c) > 0 && m_model->isEditable(index)) {
            if (index != currentIndex())
                setCurrentIndex(index);
            return;
        }
    }
}

void DBGrid::toggleBoolean(const QModelIndex &index)
{
    if (!m_model->isEditable(index) || (canEditCell && !canEditCell(index)))
        return;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    if (!m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole))
        return;
    if (m_booleanClickPosts) {
        engine::Dataset *ds = m_model->dataset();
        runUserAction(m_model->userInteraction(), [ds] { ds->post(); });
    }
}

QModelIndex DBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveNext && tabPastLastColumn && currentIndex().isValid()) {
        int last = m_model->columnCount() - 1;
        while (last > 0 && isColumnHidden(last))
            --last;
        if (currentIndex().column() == last && tabPastLastColumn())
            return {};
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void DBGrid::keyPressEvent(QKeyEvent *event)
{
    engine::Dataset *ds = m_model->dataset();
    const bool active = ds && ds->isActive();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool canAdd = active && !m_model->isReadOnly() && !ds->isReadOnly() && m_model->allowsNewRows();
    if (isDeleteRowKey(*event) && deletesRows()) {
        deleteCurrentRow();
        event->accept();
        return;
    }
    if (active && plain) {
        const int row = currentIndex().row();
        const bool lastRow = row >= 0 && row == m_model->rowCount() - 1;
        switch (event->key()) {
        case Qt::Key_Escape:
            if (ds->isEditing()) {
                m_model->revert();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Insert:
            // The cell is written whether or not a row may be started here;
            // a refused text stays in its cell to be corrected.
            if (!canAdd && state() != EditingState)
                break;
            if (writeOpenCell() && canAdd)
                m_model->insertRowAtCurrent();
            event->accept();
            return;
        case Qt::Key_Up:
            // On the first row Up leads nowhere, but it still leaves the cell.
            if (row == 0 && state() == EditingState) {
                writeOpenCell();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Down: {
            if (!lastRow)
                break;
            const bool editing = state() == EditingState;
            if (!writeOpenCell() || (downPastLastRow && downPastLastRow())) {
                event->accept();
                return;
            }
            if (canAdd) {
                if (row != m_model->newRow())
                    m_model->appendRow();
                else if (ds->isModified()) // the row typed is posted, the next one starts
                    m_model->appendRow();
                event->accept();
                return;
            }
            if (editing) {
                event->accept();
                return;
            }
            break;
        }
        default:
            break;
        }
    }
    QTableView::keyPressEvent(event);
}

bool writeOpenCell(QAbstractItemView &view)
{
    // The view's widget for its current cell is its open editor (the grids
    // here set no widgets of their own on cells).
    const QModelIndex current = view.currentIndex();
    QWidget *editor = current.isValid() ? view.indexWidget(current) : nullptr;
    QAbstractItemDelegate *delegate = editor ? view.itemDelegateForIndex(current) : nullptr;
    if (!delegate)
        return false;
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

} // namespace ui
