#include "documents/LinesGridEditing.h"

#include "core/ChartAccount.h"
#include "core/Dati.h"
#include "core/DocumentSession.h"
#include "core/WorkingCopy.h"
#include "documents/DocumentCommands.h"
#include "documents/LinesGrid.h"
#include "engine/Dataset.h"
#include "engine/EngineError.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "shell/TFTarvello.h"
#include "ui/DBSupport.h"
#include "ui/DatasetGrid.h"
#include "ui/TextInput.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>

namespace documents {

LinesGridEditing::LinesGridEditing(DocumentCommands &commands) : QObject(&commands), m_commands(commands)
{
    setObjectName(QStringLiteral("LinesGridEditing"));
    ui::DBGrid &grid = commands.linesGrid().grid();
    grid.setUserInteraction(commands.host().ui());
    grid.canEditCell = [this](const QModelIndex &) { return mayChange(); };
    grid.prepareEditor = [this](QLineEdit *editor, const engine::Field &field) { prepareEditor(editor, field); };
    grid.writeCell = [this](const QModelIndex &index, const QString &text) { return writeCell(index, text); };
    // Tab posts the line before the cursor moves on along it.
    grid.beforeTabMove = [this] { finishPendingLine(); };
    // Ctrl+Delete on a line is "Cancella riga": the working copy asks its
    // own question and marks the line cancelled, and the document is changed.
    grid.deleteRow = [this] {
        if (QAction *command = m_commands.host().main.Action(QStringLiteral("DocumentoCancellaRiga")))
            command->trigger();
    };
    connect(&grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (LinesGrid::IsPictureField(fieldAt(index)) && !fieldAt(index).isEmpty())
            TogglePicture(index);
    });
    grid.installEventFilter(this);
}

QString LinesGridEditing::fieldAt(const QModelIndex &index) const
{
    return m_commands.linesGrid().Columns().value(index.column()).field.trimmed().toUpper();
}

// Makes the line of the cell the current one of the working lines.
bool LinesGridEditing::moveToLineOf(const QModelIndex &index)
{
    ui::DatasetModel &model = *m_commands.linesGrid().grid().datasetModel();
    return index.row() == model.currentRow() || model.moveToRow(index.row());
}

bool LinesGridEditing::mayChange()
{
    if (m_commands.linesGrid().SelectionMode())
        return false;
    engine::Table &lines = *m_commands.host().tmp().Documento;
    if (!lines.isActive() || lines.isEmpty() || m_commands.host().session().NrInt() < 0)
        return false;
    return !m_commands.IsDocumentReadOnly();
}

void LinesGridEditing::prepareEditor(QLineEdit *editor, const engine::Field &field)
{
    // The line editor's rules: numbers are typed as in every field, the
    // counter-account is upper case.
    if (field.name().compare(QLatin1String("CSP"), Qt::CaseInsensitive) == 0)
        ui::makeUpperCase(editor);
    else if (field.type() == engine::FieldType::Numeric || field.type() == engine::FieldType::Float)
        ui::makeNumberEdit(editor);
}

bool LinesGridEditing::writeCell(const QModelIndex &index, const QString &text)
{
    const QString field = fieldAt(index);
    if (!LinesGrid::EditableFields().contains(field))
        return false;
    Host &host = m_commands.host();
    engine::Table &lines = *host.tmp().Documento;
    if (!moveToLineOf(index))
        return false;
    const bool done = ui::runUserAction(host.ui(), [&] {
        engine::Field &f = lines.fieldByName(field);
        const QString title = index.model()->headerData(index.column(), Qt::Horizontal).toString();
        QVariant value = ui::parseInput(f, text, title);
        if (field == QLatin1String("CSP") && host.dati().IsSemprulo()) {
            // The counter-account: an account of the chart, in its form.
            const std::optional<QString> account = core::ChartAccount::For(host.dati().database(), text);
            if (!account)
                throw engine::EngineError(core::ChartAccount::Refusal(host.dati().database(), title, text));
            value = account->isEmpty() ? QVariant() : QVariant(*account);
        }
        if (!lines.isEditing())
            lines.edit();
        if (field == QLatin1String("COSTTOT")) {
            // The working copy makes the total cost from the unit cost on
            // post: the unit cost follows what is typed, so the total stays.
            const double qta = lines.fieldByName(QStringLiteral("QTA")).asFloat();
            const double total = value.isNull() ? 0.0 : value.toDouble();
            if (qta == 0 && total != 0)
                throw engine::EngineError(
                    QStringLiteral("Con quantità zero il costo totale non può essere diverso da zero."));
            lines.fieldByName(QStringLiteral("COSTUNI")).setValue(qta == 0 ? 0.0 : total / qta);
        }
        f.setValue(value);
    });
    // The line is posted (or, refused, put back) once the cell editor has
    // closed, so that the grid's rows are read anew without it. A refused
    // text changed nothing: what was taken before it is posted.
    m_pendingLine = m_pendingLine.value_or(false) || done;
    QMetaObject::invokeMethod(this, &LinesGridEditing::finishPendingLine, Qt::QueuedConnection);
    return done;
}

void LinesGridEditing::finishPendingLine()
{
    if (!m_pendingLine)
        return;
    const bool written = *m_pendingLine;
    m_pendingLine.reset();
    finishLine(written);
}

bool LinesGridEditing::WriteOpenCell()
{
    ui::DBGrid &grid = m_commands.linesGrid().grid();
    if (grid.isCellOpen() && !grid.writeOpenCell())
        return false;
    finishPendingLine();
    return true;
}

void LinesGridEditing::writeOpenCellNow()
{
    ui::DBGrid &grid = m_commands.linesGrid().grid();
    if (grid.isCellOpen() && grid.writeOpenCell())
        finishPendingLine(); // the running total is right at once
}

bool LinesGridEditing::finishLine(bool written)
{
    Host &host = m_commands.host();
    engine::Table &lines = *host.tmp().Documento;
    if (written && lines.isEditing())
        written = ui::runUserAction(host.ui(), [&] { lines.post(); });
    if (!written) {
        // A refused value leaves the line as it was.
        if (lines.isEditing())
            ui::runUserAction(host.ui(), [&] { lines.cancel(); });
        return false;
    }
    // The working copy says whether the document stays calculated, by what
    // the calculation reads of the line.
    host.session().SetModificato(true);
    return true;
}

bool LinesGridEditing::TogglePicture(const QModelIndex &index)
{
    const QString field = fieldAt(index);
    if (field.isEmpty() || !LinesGrid::IsPictureField(field) || !mayChange())
        return false;
    Host &host = m_commands.host();
    engine::Table &lines = *host.tmp().Documento;
    if (!moveToLineOf(index))
        return false;
    const bool done = ui::runUserAction(host.ui(), [&] {
        if (!lines.isEditing())
            lines.edit();
        engine::Field &f = lines.fieldByName(field);
        f.setValue(!f.asBoolean());
    });
    return finishLine(done);
}

bool LinesGridEditing::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    ui::DBGrid &grid = m_commands.linesGrid().grid();
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    if (m_commands.linesGrid().SelectionMode())
        return false;
    const QModelIndex current = grid.currentIndex();
    switch (key->key()) {
    case Qt::Key_Space:
        // The space bar turns a picture over, as a click does.
        if (current.isValid() && LinesGrid::IsPictureField(fieldAt(current)) && !fieldAt(current).isEmpty()) {
            TogglePicture(current);
            return true;
        }
        return false;
    case Qt::Key_Insert:
        // New lines come from the line commands, never as blank grid rows;
        // an open cell is written all the same.
        writeOpenCellNow();
        return true;
    case Qt::Key_Down:
        if (!current.isValid() || current.row() != grid.model()->rowCount() - 1)
            return false;
        writeOpenCellNow();
        return true;
    default:
        return false;
    }
}

} // namespace documents
