#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QLineEdit;
class QModelIndex;

namespace engine {
class Field;
}

namespace documents {

class DocumentCommands;

// The lines grid in line mode: the cells a person may change there (line
// number, unit and total cost, counter-account) take what is typed with the
// line editor's input rules (decimal key, upper case), and the NOCALC,
// NOPRINT and FIX pictures turn over on a click or the space bar. Every
// change is posted at once and marks the document changed and not
// calculated, as the line editor's OK does; nothing changes without an open
// document that may be changed. A typed total cost sets the unit cost from
// it, since the working copy derives the total from the unit cost on post.
// Ctrl+Delete on a line runs "Cancella riga".
class LinesGridEditing : public QObject {
    Q_OBJECT
public:
    explicit LinesGridEditing(DocumentCommands &commands);

    // Turns over the picture of the cell's line; false when refused.
    bool TogglePicture(const QModelIndex &index);
    // Writes the text of an open cell, and posts the line of a cell written
    // before, as leaving the cell does; false when the typed text was
    // refused (it stays in its cell to be corrected).
    bool WriteOpenCell();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString fieldAt(const QModelIndex &index) const;
    bool mayChange();
    bool moveToLineOf(const QModelIndex &index);
    bool writeCell(const QModelIndex &index, const QString &text);
    // Posts the line being edited when `written`, else puts it back; true when posted.
    bool finishLine(bool written);
    // Finishes the line of the last cell written, once its editor has closed.
    void finishPendingLine();
    // A key that leaves an open cell without moving (Insert, Down on the
    // last line): the cell is written and its line posted at once.
    void writeOpenCellNow();
    void prepareEditor(QLineEdit *editor, const engine::Field &field);

    DocumentCommands &m_commands;
    // A cell was written and its line waits to be finished: whether any
    // text was taken.
    std::optional<bool> m_pendingLine;
};

} // namespace documents
