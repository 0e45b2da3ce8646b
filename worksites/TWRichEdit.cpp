/*
 * Edits rich text in a window whose ruler sets paragraph indents. RichEditRuler draws tab ticks
 * and three indent markers and emits indentsChanged when a dragged marker is released. TWRichEdit
 * merges those indents into the block format at the cursor, and selectionChanged carries the
 * cursor's format back to the ruler, toolbar and status bar. The m_updating flag keeps that
 * refresh from feeding back into the toolbar's own handlers. Files are saved as RTF or plain text
 * according to their suffix and read as RTF when their header says so. A local file dropped on the
 * editor replaces the document after an offer to save.
 */
#include "worksites/TWRichEdit.h"

#include "platform/NumberText.h"
#include "platform/UserInteraction.h"
#include "platform/Windows1252.h"
#include "reports/ReportDialogs.h"
#include "reports/RtfReader.h"
#include "reports/RtfWriter.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace worksites {

namespace {

// The first and left markers stand 2 pixels right of their indent; the right
// marker 12 pixels left of the ruler's right edge less its indent.
constexpr int LeftOffset = 2;
// Distance of the right marker from the ruler's right edge when the right indent is 0.
constexpr int RightOffset = 12;
// Half the width of a marker triangle, and also the hit tolerance: a press within 6 pixels on
// either side of a marker picks it.
constexpr int MarkerHalf = 6;
// The largest font size the size box takes, in points.
constexpr int kLargestFontSize = 999;

// The object name lets the action be found by name; an empty shortcut is left unset.
QAction *makeAction(QObject *parent, const char *name, const QString &text, const QKeySequence &shortcut = {})
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

} // namespace

RichEditRuler::RichEditRuler(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setMinimumHeight(26);
    // With tracking off, move events arrive only while a button is held, which is all a drag
    // needs.
    setMouseTracking(false);
}

QSize RichEditRuler::sizeHint() const
{
    return {400, 26};
}

void RichEditRuler::setIndents(double first, double left, double right)
{
    m_first = first;
    m_left = left;
    m_right = right;
    update();
}

// Indents are in pixels. A first indent of 10.4 gives x = 10 + 2 = 12; with a width of 400 and a
// right indent of 0 the right marker is at 388. None gives -1.
int RichEditRuler::markerX(Marker marker) const
{
    switch (marker) {
    case FirstIndent:
        return int(std::lround(m_first)) + LeftOffset;
    case LeftIndent:
        return int(std::lround(m_left)) + LeftOffset;
    case RightIndent:
        return width() - int(std::lround(m_right)) - RightOffset;
    case None:
        break;
    }
    return -1;
}

// The right marker is tested first, over the whole height. The first and left markers can share an
// x, so the top half picks the first indent and the bottom half the left indent; at a height of
// 26, y below 13 is the top.
RichEditRuler::Marker RichEditRuler::markerAt(const QPoint &pos) const
{
    const bool top = pos.y() < height() / 2;
    if (std::abs(pos.x() - markerX(RightIndent)) <= MarkerHalf)
        return RightIndent;
    if (top && std::abs(pos.x() - markerX(FirstIndent)) <= MarkerHalf)
        return FirstIndent;
    if (!top && std::abs(pos.x() - markerX(LeftIndent)) <= MarkerHalf)
        return LeftIndent;
    return None;
}

void RichEditRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int mid = height() / 2;
    // The tick line: a mark at each tab stop, as the ruler's 100 tab stops show.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
    p.setPen(palette().color(QPalette::WindowText));
    // At most 100 ticks are drawn, stopping past the right edge; a tab stop of 0 or less draws
    // none. With a tab stop of 80, ticks fall at 82, 162, 242 and so on.
    for (int i = 1; i <= 100 && m_tabStop > 0; ++i) {
        const int x = LeftOffset + int(std::lround(i * m_tabStop));
        if (x > width())
            break;
        p.drawLine(x, mid - 3, x, mid + 3);
    }
    // While a marker is dragged it is drawn at the pointer, not at its stored indent, until
    // release.
    auto markerPos = [&](Marker m) { return m == m_dragging ? m_dragX : markerX(m); };
    p.setBrush(palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::WindowText));
    // First indent: pointing down from the top; left and right: pointing up from the bottom.
    const int fx = markerPos(FirstIndent);
    p.drawPolygon(QPolygon({QPoint(fx - MarkerHalf, 1), QPoint(fx + MarkerHalf, 1), QPoint(fx, mid - 1)}));
    for (Marker m : {LeftIndent, RightIndent}) {
        const int x = markerPos(m);
        p.drawPolygon(QPolygon(
            {QPoint(x - MarkerHalf, height() - 2), QPoint(x + MarkerHalf, height() - 2), QPoint(x, mid + 1)}));
    }
}

void RichEditRuler::mousePressEvent(QMouseEvent *event)
{
    // A press away from every marker sets None, so the following moves and the release are
    // ignored.
    m_dragging = markerAt(event->position().toPoint());
    m_dragX = event->position().toPoint().x();
    update();
}

void RichEditRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging == None)
        return;
    m_dragX = event->position().toPoint().x();
    update();
}

void RichEditRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging == None)
        return;
    const int x = event->position().toPoint().x();
    switch (m_dragging) {
    case FirstIndent:
        // The pointer position is turned back into an indent, never below 0.
        m_first = qMax(0, x - LeftOffset);
        break;
    case LeftIndent:
        m_left = qMax(0, x - LeftOffset);
        break;
    case RightIndent:
        // With a width of 400, releasing at x 350 gives a right indent of 400 − 350 − 12 = 38.
        m_right = qMax(0, width() - x - RightOffset);
        break;
    case None:
        break;
    }
    m_dragging = None;
    update();
    // Emitted only after the stored indents change, so listeners read the new values.
    Q_EMIT indentsChanged(m_first, m_left, m_right);
}

TWRichEdit::TWRichEdit(reports::IReportDialogs &dialogs, platform::IUserInteraction &ui, QWidget *owner)
    : QMainWindow(owner, Qt::Window), m_dialogs(dialogs), m_ui(ui)
{
    setObjectName(QStringLiteral("TWRichEdit"));
    setWindowTitle(QStringLiteral("Rich Edit Control Demo"));

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Ruler = new RichEditRuler(central);
    Editor = new QTextEdit(central);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // With no wrapping, lines run as wide as the right indent allows, and the horizontal scroll
    // bar reaches the rest.
    Editor->setLineWrapMode(QTextEdit::NoWrap);
    // The viewport's events pass through eventFilter, which takes dropped files.
    Editor->viewport()->installEventFilter(this);
    Editor->setAcceptDrops(true);
    // The ruler spaces its ticks like the editor's tabs.
    Ruler->setTabStop(Editor->tabStopDistance());
    layout->addWidget(Ruler);
    layout->addWidget(Editor, 1);
    setCentralWidget(central);

    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusModified = new QLabel(this);
    StatusModified->setObjectName(QStringLiteral("StatusModified"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(StatusLine, 1);
    statusBar()->addWidget(StatusModified);

    buildMenus();
    buildToolBar();

    // A replaceable font chooser; a cancelled dialog gives no font, and EditFont then changes
    // nothing.
    chooseFont = [](const QFont &current, QWidget *parent) -> std::optional<QFont> {
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, current, parent);
        if (!ok)
            return std::nullopt;
        return font;
    };

    // Cursor moves, selection changes and format changes all refresh the controls through
    // selectionChanged.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TWRichEdit::selectionChanged);
    connect(Editor, &QTextEdit::selectionChanged, this, &TWRichEdit::selectionChanged);
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TWRichEdit::selectionChanged);
    connect(Editor, &QTextEdit::copyAvailable, EditCopyItem, &QAction::setEnabled);
    connect(Editor, &QTextEdit::copyAvailable, EditCutItem, &QAction::setEnabled);
    connect(Editor->document(), &QTextDocument::modificationChanged, this,
            [this](bool modified) { StatusModified->setText(modified ? QStringLiteral("Modified") : QString()); });
    // The window follows the clipboard, so that "&Incolla" knows what it can paste.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TWRichEdit::updatePaste);
    connect(Ruler, &RichEditRuler::indentsChanged, this, &TWRichEdit::applyIndents);

    // Nothing is selected at the start, so cut and copy begin disabled until copyAvailable reports
    // text.
    EditCopyItem->setEnabled(false);
    EditCutItem->setEnabled(false);
    // Sets the ruler, buttons and status bar from the empty document.
    selectionChanged();
    resize(640, 480);
}

TWRichEdit::~TWRichEdit()
{
    // Leaves the clipboard's listeners.
    disconnect(QApplication::clipboard(), nullptr, this, nullptr);
}

void TWRichEdit::buildMenus()
{
    FileSaveItem = makeAction(this, "FileSaveItem", QStringLiteral("&Save"), QKeySequence(Qt::CTRL | Qt::Key_S));
    FilePrintItem = makeAction(this, "FilePrintItem", QStringLiteral("&Print"), QKeySequence(Qt::CTRL | Qt::Key_P));
    FileExitItem = makeAction(this, "FileExitItem", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X));
    EditUndoItem = makeAction(this, "EditUndoItem", QStringLiteral("&Annulla"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EditCutItem = makeAction(this, "EditCutItem", QStringLiteral("&Taglia"), QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopyItem = makeAction(this, "EditCopyItem", QStringLiteral("&Copia"), QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPasteItem = makeAction(this, "EditPasteItem", QStringLiteral("&Incolla"), QKeySequence(Qt::CTRL | Qt::Key_V));
    EditSelectAllItem = makeAction(this, "EditSelectAllItem", QStringLiteral("Seleziona tutto"));
    EditFontItem = makeAction(this, "EditFontItem", QStringLiteral("&Font..."));

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addAction(FileSaveItem);
    file->addAction(FilePrintItem);
    file->addSeparator();
    file->addAction(FileExitItem);
    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    edit->addAction(EditUndoItem);
    edit->addSeparator();
    edit->addAction(EditCutItem);
    edit->addAction(EditCopyItem);
    edit->addAction(EditPasteItem);
    edit->addAction(EditSelectAllItem);
    edit->addSeparator();
    edit->addAction(EditFontItem);

    // The editor has its own clipboard and undo keys: the menu's shortcuts
    // act for the whole window, so the editor's are the same commands.
    for (QAction *a : {EditUndoItem, EditCutItem, EditCopyItem, EditPasteItem})
        a->setShortcutContext(Qt::WindowShortcut);

    // The lambda drops FileSave's result, which the action does not need.
    connect(FileSaveItem, &QAction::triggered, this, [this] { FileSave(); });
    connect(FilePrintItem, &QAction::triggered, this, &TWRichEdit::FilePrint);
    connect(FileExitItem, &QAction::triggered, this, &TWRichEdit::FileExit);
    connect(EditUndoItem, &QAction::triggered, this, &TWRichEdit::EditUndo);
    connect(EditCutItem, &QAction::triggered, this, &TWRichEdit::EditCut);
    connect(EditCopyItem, &QAction::triggered, this, &TWRichEdit::EditCopy);
    connect(EditPasteItem, &QAction::triggered, this, &TWRichEdit::EditPaste);
    connect(EditSelectAllItem, &QAction::triggered, this, &TWRichEdit::EditSelectAll);
    connect(EditFontItem, &QAction::triggered, this, &TWRichEdit::EditFont);
}

void TWRichEdit::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("StandardToolBar"));
    bar->setMovable(false);

    FontName = new QComboBox(bar);
    FontName->setObjectName(QStringLiteral("FontName"));
    // Font families are listed alphabetically, ignoring case.
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);
    FontName->setMinimumContentsLength(16);
    FontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(FontName);

    FontSize = new QComboBox(bar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setEditable(true);
    for (int s : {7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSize->addItem(QString::number(s));
    FontSize->setMinimumContentsLength(3);
    // A typed size is applied by Return (below), not added to the list.
    FontSize->setInsertPolicy(QComboBox::NoInsert);
    FontSize->setAccessibleName(QStringLiteral("Dimensione carattere"));
    FontSize->setToolTip(QStringLiteral("Dimensione carattere"));
    bar->addWidget(FontSize);
    bar->addSeparator();

    // Each checkable action is added to the toolbar as soon as it is made, so the call order sets
    // the button order.
    auto checkable = [&](const char *name, const QString &text, const QKeySequence &key = {}) {
        QAction *a = makeAction(this, name, text, key);
        a->setCheckable(true);
        bar->addAction(a);
        return a;
    };
    BoldButton = checkable("BoldButton", QStringLiteral("G"), QKeySequence(Qt::CTRL | Qt::Key_B));
    ItalicButton = checkable("ItalicButton", QStringLiteral("C"), QKeySequence(Qt::CTRL | Qt::Key_I));
    UnderlineButton = checkable("UnderlineButton", QStringLiteral("S"), QKeySequence(Qt::CTRL | Qt::Key_U));
    {
        // Each style button shows its letter in its own style, bold, italic or underlined.
        QFont f = bar->font();
        f.setBold(true);
        BoldButton->setFont(f);
        f.setBold(false);
        f.setItalic(true);
        ItalicButton->setFont(f);
        f.setItalic(false);
        f.setUnderline(true);
        UnderlineButton->setFont(f);
    }
    BoldButton->setToolTip(QStringLiteral("Grassetto"));
    ItalicButton->setToolTip(QStringLiteral("Corsivo"));
    UnderlineButton->setToolTip(QStringLiteral("Sottolineato"));
    bar->addSeparator();
    // The group is exclusive by default, so checking one alignment unchecks the others.
    auto *alignment = new QActionGroup(this);
    LeftAlign = checkable("LeftAlign", QStringLiteral("Sx"));
    CenterAlign = checkable("CenterAlign", QStringLiteral("Centro"));
    RightAlign = checkable("RightAlign", QStringLiteral("Dx"));
    LeftAlign->setToolTip(QStringLiteral("Allinea a sinistra"));
    CenterAlign->setToolTip(QStringLiteral("Centra"));
    RightAlign->setToolTip(QStringLiteral("Allinea a destra"));
    for (QAction *a : {LeftAlign, CenterAlign, RightAlign})
        alignment->addAction(a);
    bar->addSeparator();
    BulletsButton = checkable("BulletsButton", QStringLiteral("\u2022 Elenco"));

    connect(BoldButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(f);
    });
    connect(ItalicButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontItalic(on);
        mergeFormat(f);
    });
    connect(UnderlineButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat f;
        f.setFontUnderline(on);
        mergeFormat(f);
    });
    connect(LeftAlign, &QAction::triggered, this, [this] { setAlignment(Qt::AlignLeft); });
    connect(CenterAlign, &QAction::triggered, this, [this] { setAlignment(Qt::AlignHCenter); });
    connect(RightAlign, &QAction::triggered, this, [this] { setAlignment(Qt::AlignRight); });
    connect(BulletsButton, &QAction::triggered, this, &TWRichEdit::toggleBullets);
    connect(FontName, &QComboBox::textActivated, this, [this](const QString &family) {
        // Ignores activations while selectionChanged is refreshing the box, so that refresh does
        // not reformat text.
        if (m_updating)
            return;
        QTextCharFormat f;
        f.setFontFamilies({family});
        mergeFormat(f);
    });
    connect(FontSize, &QComboBox::textActivated, this, &TWRichEdit::applyFontSize);
    // Return on a size that is not listed: see eventFilter().
    FontSize->lineEdit()->installEventFilter(this);
}

// Sizes run from 1 to 999 points: "0" or "1500" gets the out-of-range message, "abc" the
// not-a-number message. After a refusal selectionChanged puts the selection's size back, and the
// text is selected for retyping.
void TWRichEdit::applyFontSize(const QString &text)
{
    if (m_updating)
        return;
    // A size typed in the box reads as every typed number ("10,5"); one that
    // cannot be a size is refused and the box shows the selection's size again.
    const std::optional<double> size = platform::ReadTypedNumber(text);
    if (!size || *size < 1 || *size > kLargestFontSize) {
        const QString name = FontSize->accessibleName();
        m_ui.showWarning(size ? QStringLiteral("«%1»: %2 è fuori dall'intervallo ammesso (da 1 a %3).")
                                    .arg(name, text.trimmed())
                                    .arg(kLargestFontSize)
                              : platform::NotANumberMessage(name, text));
        selectionChanged();
        FontSize->setFocus();
        FontSize->lineEdit()->selectAll();
        return;
    }
    QTextCharFormat f;
    f.setFontPointSize(*size);
    mergeFormat(f);
}

void TWRichEdit::setDocumentName(const QString &name)
{
    m_documentName = name;
    setWindowTitle(name);
}

void TWRichEdit::mergeFormat(const QTextCharFormat &format)
{
    // With a selection the selection takes it, else the typing attributes.
    Editor->mergeCurrentCharFormat(format);
    // Returns focus to the editor, so typing continues after a toolbar click.
    Editor->setFocus();
}

void TWRichEdit::setAlignment(Qt::Alignment alignment)
{
    Editor->setAlignment(alignment);
    Editor->setFocus();
}

// Turning bullets on makes a disc list of the blocks under the cursor or selection; the whole
// change is one edit block and so one undo step.
void TWRichEdit::toggleBullets(bool on)
{
    QTextCursor c = Editor->textCursor();
    c.beginEditBlock();
    if (on) {
        c.createList(QTextListFormat::ListDisc);
    } else if (QTextList *list = c.currentList()) {
        // Every paragraph of the selection leaves its list.
        const int start = c.selectionStart(), end = c.selectionEnd();
        // Walks from the block holding the selection's start through the last block starting at or
        // before its end, so partly selected paragraphs count too.
        for (QTextBlock b = Editor->document()->findBlock(start); b.isValid() && b.position() <= end;
             b = b.next()) {
            if (QTextList *l = b.textList()) {
                l->remove(b);
                QTextCursor bc(b);
                QTextBlockFormat bf = bc.blockFormat();
                // Indent is reset to 0 because a block's list indentation would otherwise remain
                // after it leaves the list.
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
        }
        Q_UNUSED(list);
    }
    c.endEditBlock();
    Editor->setFocus();
    selectionChanged();
}

void TWRichEdit::applyIndents(double first, double left, double right)
{
    QTextCursor c = Editor->textCursor();
    QTextBlockFormat bf;
    bf.setLeftMargin(left);
    // The ruler gives the first line's absolute position, while Qt's text indent is relative to
    // the left margin: first 30 and left 10 give a text indent of 20.
    bf.setTextIndent(first - left);
    bf.setRightMargin(right);
    // Merging applies the margins to every block the selection touches and keeps their other block
    // properties.
    c.mergeBlockFormat(bf);
    Editor->setTextCursor(c);
    // Redraws the ruler from the format now stored, so the markers show what was actually applied.
    selectionChanged();
}

void TWRichEdit::selectionChanged()
{
    if (m_updating)
        return;
    // Setting the buttons and boxes below can raise their own signals; the flag makes those
    // handlers and nested calls return at once.
    m_updating = true;
    const QTextCursor c = Editor->textCursor();
    const QTextCharFormat f = Editor->currentCharFormat();
    const QTextBlockFormat bf = c.blockFormat();
    // First indent = left margin + text indent, the inverse of applyIndents.
    Ruler->setIndents(bf.leftMargin() + bf.textIndent(), bf.leftMargin(), bf.rightMargin());
    BoldButton->setChecked(f.fontWeight() >= QFont::Bold);
    ItalicButton->setChecked(f.fontItalic());
    UnderlineButton->setChecked(f.fontUnderline());
    BulletsButton->setChecked(c.currentList() != nullptr);
    const Qt::Alignment a = Editor->alignment() & Qt::AlignHorizontal_Mask;
    (a & Qt::AlignHCenter ? CenterAlign : a & Qt::AlignRight ? RightAlign : LeftAlign)->setChecked(true);
    const QFont font = f.font();
    const int at = FontName->findText(font.family(), Qt::MatchFixedString);
    if (at >= 0)
        FontName->setCurrentIndex(at);
    else
        FontName->setEditText(font.family());
    // A point size of 0 means none set in the format, so the document's default size is shown.
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    FontSize->setEditText(QString::number(size));
    // Line and column are shown from 1.
    StatusLine->setText(QString::asprintf("Line: %3d   Col: %3d", c.blockNumber() + 1, c.positionInBlock() + 1));
    EditCopyItem->setEnabled(c.hasSelection());
    EditCutItem->setEnabled(c.hasSelection());
    m_updating = false;
    // Runs after the flag is cleared; it only touches the paste action.
    updatePaste();
}

void TWRichEdit::updatePaste()
{
    EditPasteItem->setEnabled(Editor->canPaste());
}

bool TWRichEdit::writeFile(const QString &path)
{
    // A ".txt" suffix, in any case, saves plain UTF-8 text; every other name is written as RTF.
    const bool text = QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    const QByteArray bytes = text ? Editor->toPlainText().toUtf8() : reports::WriteRtf(*Editor->document());
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_ui.showWarning(QStringLiteral("Impossibile salvare il file %1.").arg(path));
        return false;
    }
    return true;
}

bool TWRichEdit::FileSave()
{
    // The overwrite question is this window's own, below.
    const auto chosen = m_dialogs.saveFileNameUnconfirmed(this, QStringLiteral("Salva con nome"),
                                                          QStringLiteral("Rich Text Files (*.RTF);;Text Files (*.TXT)"),
                                                          m_documentName);
    // A cancelled dialog or an empty name saves nothing and returns false.
    if (!chosen || chosen->isEmpty())
        return false;
    QString path = *chosen;
    // A name with no suffix gets ".RTF" and is written as RTF: "nota" becomes "nota.RTF".
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".RTF");
    // The overwrite question is asked after the suffix is added, so it names the file that would
    // really be replaced.
    if (QFileInfo::exists(path) && !m_ui.askYesNo(QStringLiteral("OK to overwrite %1").arg(path)))
        return false;
    if (!writeFile(path))
        return false;
    // The name and the unmodified state change only after the write has succeeded.
    setDocumentName(path);
    Editor->document()->setModified(false);
    return true;
}

void TWRichEdit::FilePrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_documentName);
    // Only 1 means landscape; any other value prints portrait.
    printer.setPageOrientation(printOrientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    // If no printer is chosen, nothing is printed.
    if (!m_dialogs.choosePrinter(printer, this))
        return;
    Editor->print(&printer);
}

void TWRichEdit::FileExit()
{
    close();
}

void TWRichEdit::EditUndo()
{
    Editor->undo();
}

void TWRichEdit::EditCut()
{
    Editor->cut();
}

void TWRichEdit::EditCopy()
{
    Editor->copy();
}

void TWRichEdit::EditPaste()
{
    Editor->paste();
}

void TWRichEdit::EditSelectAll()
{
    Editor->selectAll();
}

void TWRichEdit::EditFont()
{
    if (!chooseFont)
        return;
    const auto font = chooseFont(Editor->currentCharFormat().font(), this);
    if (!font)
        return;
    QTextCharFormat f;
    // Only the properties set in the chosen font are merged, so the text's other character
    // properties remain.
    f.setFont(*font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    mergeFormat(f);
}

bool TWRichEdit::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_ui.showWarning(QStringLiteral("Impossibile aprire il file %1.").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Leading whitespace is ignored when looking for the RTF header; anything else is read as
    // plain text.
    if (bytes.trimmed().startsWith("{\\rtf")) {
        reports::RtfReader reader;
        if (!reader.read(bytes, *Editor->document())) {
            m_ui.showWarning(reader.error());
            return false;
        }
    } else {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8.decode(bytes);
        // Bytes that are not valid UTF-8 are decoded as Windows-1252 instead, so every file yields
        // text.
        if (utf8.hasError())
            text = platform::Windows1252::decode(bytes);
        Editor->setPlainText(text);
    }
    setDocumentName(path);
    // Marks a freshly loaded document as unchanged and puts the cursor at its start.
    Editor->document()->setModified(false);
    Editor->moveCursor(QTextCursor::Start);
    selectionChanged();
    return true;
}

bool TWRichEdit::dropFile(const QString &path)
{
    // Cancel abandons the drop; yes must save successfully before loading; no discards the
    // changes.
    if (Editor->document()->isModified()) {
        const auto answer = m_ui.askYesNoCancel(QStringLiteral("Salvare le modifiche a %1?").arg(m_documentName));
        if (!answer)
            return false;
        if (*answer && !FileSave())
            return false;
    }
    return loadFile(path);
}

bool TWRichEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A listed size typed and confirmed with Return is activated by the box
    // itself; any other text is applied or refused here, and the key goes no
    // further.
    if (FontSize && watched == FontSize->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only unlisted text is handled here; a listed size goes on to the box, which activates
        // it.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FontSize->findText(FontSize->currentText()) < 0) {
            applyFontSize(FontSize->currentText());
            return true;
        }
    }
    if (watched == Editor->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *drag = static_cast<QDropEvent *>(event);
            // Only a drag whose first URL is a local file is accepted; other drags fall through to
            // the editor's own handling.
            if (drag->mimeData()->hasUrls() && !drag->mimeData()->urls().isEmpty()
                && drag->mimeData()->urls().first().isLocalFile()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(event);
            if (drop->mimeData()->hasUrls() && !drop->mimeData()->urls().isEmpty()
                && drop->mimeData()->urls().first().isLocalFile()) {
                drop->acceptProposedAction();
                dropFile(drop->mimeData()->urls().first().toLocalFile());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TWRichEdit::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    Editor->setFocus();
    bool ok = false;
    double size = initialFontSize.trimmed().toDouble(&ok);
    if (!ok || size <= 0)
        size = 7;
    // The whole document is resized on every show, and the modified flag is put back afterwards so
    // the resize does not count as a change.
    const bool modified = Editor->document()->isModified();
    Editor->selectAll();
    QTextCharFormat f;
    f.setFontPointSize(size);
    Editor->mergeCurrentCharFormat(f);
    Editor->moveCursor(QTextCursor::Start);
    Editor->document()->setModified(modified);
    selectionChanged();
}

void TWRichEdit::closeEvent(QCloseEvent *event)
{
    // Resets the orientation to -1 on close, so the next print is portrait unless it is set again.
    printOrientation = -1;
    QMainWindow::closeEvent(event);
}

} // namespace worksites
