#pragma once

#include <QFont>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace platform {
class IUserInteraction;
}
namespace reports {
class IReportDialogs;
}

namespace worksites {

// The ruler above the editor: tick marks at the tab stops and three markers
// for the current paragraph's first-line, left and right indents. Dragging a
// marker and releasing it sets that indent.
class RichEditRuler : public QWidget {
    Q_OBJECT
public:
    enum Marker { None = -1, FirstIndent, LeftIndent, RightIndent };

    explicit RichEditRuler(QWidget *parent = nullptr);

    // The indents in pixels of the editor's layout.
    void setIndents(double first, double left, double right);
    double firstIndent() const { return m_first; }
    double leftIndent() const { return m_left; }
    double rightIndent() const { return m_right; }
    void setTabStop(double pixels) { m_tabStop = pixels; update(); }

    // Where each marker stands on the ruler (its centre), and back.
    int markerX(Marker marker) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    // A marker was released: the paragraph takes the new indents.
    void indentsChanged(double first, double left, double right);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Marker markerAt(const QPoint &pos) const;

    double m_first = 0, m_left = 0, m_right = 0;
    double m_tabStop = 80;
    Marker m_dragging = None;
    int m_dragX = 0;
};

// A small word processor over a rich-text editor: ruler with indent markers,
// font name and size, bold, italic, underline, alignment, bullets, clipboard
// commands, save as RTF or text, print. The work-site window keeps one,
// hidden, for callers that fill its public fields and show it.
class TWRichEdit : public QMainWindow {
    Q_OBJECT
public:
    TWRichEdit(reports::IReportDialogs &dialogs, platform::IUserInteraction &ui, QWidget *owner = nullptr);
    ~TWRichEdit() override;

    // Public fields for a caller.
    // The document name: the window's caption and the print job's title.
    void setDocumentName(const QString &name);
    QString documentName() const { return m_documentName; }
    // 1 = landscape for the next print; reset to -1 when the window closes.
    int printOrientation = -1;
    // The font size applied to the whole text when the window is shown.
    QString initialFontSize;

    // The font dialog ("&Font..."); tests replace it.
    std::function<std::optional<QFont>(const QFont &current, QWidget *parent)> chooseFont;

    QTextEdit *editor() const { return Editor; }
    RichEditRuler *ruler() const { return Ruler; }

    // Reads a file into the editor: RTF when it is RTF, else text.
    bool loadFile(const QString &path);
    // A file dropped on the editor: a modified text is offered for saving
    // first (Cancel keeps it and drops nothing).
    bool dropFile(const QString &path);

public Q_SLOTS:
    bool FileSave();
    void FilePrint();
    void FileExit();
    void EditUndo();
    void EditCut();
    void EditCopy();
    void EditPaste();
    void EditSelectAll();
    void EditFont();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void mergeFormat(const QTextCharFormat &format);
    // The size picked or typed in the font size box, or its refusal.
    void applyFontSize(const QString &text);
    void selectionChanged();
    void updatePaste();
    void applyIndents(double first, double left, double right);
    void setAlignment(Qt::Alignment alignment);
    void toggleBullets(bool on);
    bool writeFile(const QString &path);

    reports::IReportDialogs &m_dialogs;
    platform::IUserInteraction &m_ui;
    QString m_documentName;
    bool m_updating = false;

    RichEditRuler *Ruler;
    QTextEdit *Editor;
    QLabel *StatusLine, *StatusModified;
    QComboBox *FontName = nullptr, *FontSize = nullptr;
    QAction *BoldButton, *ItalicButton, *UnderlineButton, *LeftAlign, *CenterAlign, *RightAlign, *BulletsButton;
    QAction *FileSaveItem, *FilePrintItem, *FileExitItem;
    QAction *EditUndoItem, *EditCutItem, *EditCopyItem, *EditPasteItem, *EditSelectAllItem, *EditFontItem;
};

} // namespace worksites
