/*
 * Drives a TWRichEdit window with simulated typing, clicks, drags, drops and action triggers, then
 * checks the document, the status labels, the files written and the printed output. The fixture
 * builds a new window for each test on scripted report dialogs and scripted user answers. Each
 * test queues file names, yes/no answers or printer settings into those scripts before the step
 * that uses them, and afterwards reads back what was asked. Widgets and actions are found by
 * object name. Saved files are loaded into a second window to check that formatting survives RTF
 * or plain text.
 */
#include "platform/ScriptedUserInteraction.h"
#include "reports/ReportDialogs.h"
#include "tests/support/TempDir.h"
#include "worksites/TWRichEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using worksites::RichEditRuler;
using worksites::TWRichEdit;

namespace {

// Returns an empty array when the file cannot be opened, so a missing output file fails the
// content checks instead of stopping the test.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from this helper on failure; the calling test goes on
// to its next line.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class TWRichEditTest : public ::testing::Test {
protected:
    // Each test gets a new top-level window. The dialogs and answers members are declared before
    // window, so the window is destroyed first and never outlives them.
    void SetUp() override
    {
        window = std::make_unique<TWRichEdit>(dialogs, answers);
    }

    // QTest key events go to the focused widget, so the window is shown and made active before any
    // typing. The exposure result is not checked; processEvents still runs afterwards.
    void showActive()
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(window.get());
        QApplication::processEvents();
    }

    // Returns nullptr when no action in the window has that object name.
    QAction *action(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }

    // Clicks a tool bar button as a person would.
    void clickTool(const char *name)
    {
        auto *bar = window->findChild<QToolBar *>(QStringLiteral("StandardToolBar"));
        ASSERT_TRUE(bar);
        // widgetForAction gives the tool button this bar made for the action, or null when the
        // action is not on the bar; the name is then printed with the failure.
        QWidget *button = bar->widgetForAction(action(name));
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Types as a keyboard would; letters beyond ASCII come as key events with their text.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            // keyClicks works from key codes, so only ASCII goes through it. Other characters,
            // such as Ø, are sent as a press and a release with Key_unknown and the character as
            // the event text, which the editor inserts.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(window->editor(), QString(c));
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(window->editor(), &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(window->editor(), &release);
            }
        }
        QApplication::processEvents();
    }

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(window->editor(), Qt::Key(k), m);
        QApplication::processEvents();
    }

    QString status(const char *name)
    {
        // The label is used without a null check, so the name must match a QLabel inside the
        // window.
        return window->findChild<QLabel *>(QLatin1String(name))->text();
    }

    // The fragments of the text with their weight: "text" or "*bold*".
    QString marked(QTextDocument *doc)
    {
        QString out;
        // Blocks are joined with '|': typing "a", Return, "b" reads "a|b".
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b != doc->begin())
                out += u'|';
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                // A fragment is a run with one character format, and any weight from QFont::Bold
                // up counts as bold. A bold word typed between plain text therefore reads
                // "*mondo*" between two plain runs.
                const bool bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
                out += bold ? u'*' + it.fragment().text() + u'*' : it.fragment().text();
            }
        }
        return out;
    }

    // Temporary folder for every file the tests write; dir.file names a path inside it.
    testsupport::TempDir dir;
    // Gives the window the queued file names and printer settings, and records each dialog title
    // and overwrite flag it was asked with.
    reports::ScriptedReportDialogs dialogs;
    // Gives the queued yes/no and yes/no/cancel answers in order, and records each message shown
    // with its buttons.
    platform::ScriptedUserInteraction answers;
    std::unique_ptr<TWRichEdit> window;
};

TEST_F(TWRichEditTest, CreatedHiddenByItsOwner)
{
    QWidget owner;
    auto *editor = new TWRichEdit(dialogs, answers, &owner);
    owner.show();
    QApplication::processEvents();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Rich Edit Control Demo"));
    // -1 is the orientation the window starts with, and it returns to -1 on close, as the print
    // test checks.
    EXPECT_EQ(editor->printOrientation, -1);
    EXPECT_TRUE(editor->isWindow());
    // The font list holds the installed fonts, sorted.
    auto *names = editor->findChild<QComboBox *>(QStringLiteral("FontName"));
    QStringList fonts;
    for (int i = 0; i < names->count(); ++i)
        fonts << names->itemText(i);
    QStringList sorted = fonts;
    // Sorted without regard to case, so the combo has to be ordered the same way to compare equal.
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_FALSE(fonts.isEmpty());
    EXPECT_EQ(fonts, sorted);
}

TEST_F(TWRichEditTest, TypeBoldSaveAsRtfAndReload)
{
    showActive();
    type(QStringLiteral("Ciao "));
    clickTool("BoldButton"); // nothing selected: the typing attributes
    type(QStringLiteral("mondo"));
    clickTool("BoldButton");
    type(QStringLiteral(" {caro} Ø"));
    // The braces and Ø are special or non-ASCII in RTF, so the reload below checks that they come
    // back unchanged.
    key(Qt::Key_Return);
    type(QStringLiteral("seconda"));
    EXPECT_EQ(marked(window->editor()->document()), QStringLiteral("Ciao *mondo* {caro} Ø|seconda"));
    EXPECT_EQ(status("StatusModified"), QStringLiteral("Modified"));
    // The cursor is after "seconda" on the second line. That word has 7 characters, so the column
    // counted from 1 is 8.
    EXPECT_EQ(status("StatusLine"), QStringLiteral("Line:   2   Col:   8"));

    const QString path = dir.file(QStringLiteral("lettera.rtf"));
    // Ctrl+S on an unnamed document opens the save-as dialog, which takes this queued path; its
    // title is what asked records.
    dialogs.fileNames.push_back(path);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.asked, QStringList{QStringLiteral("Salva con nome")});
    // Written as RTF, as its opening control word shows.
    EXPECT_TRUE(readBytes(path).startsWith("{\\rtf1"));
    EXPECT_EQ(window->windowTitle(), path);
    EXPECT_EQ(window->documentName(), path);
    // Saving clears the modified flag, so the label goes empty.
    EXPECT_EQ(status("StatusModified"), QString());

    TWRichEdit other(dialogs, answers);
    ASSERT_TRUE(other.loadFile(path));
    EXPECT_EQ(marked(other.editor()->document()), QStringLiteral("Ciao *mondo* {caro} Ø|seconda"));
}

TEST_F(TWRichEditTest, SaveAsTextAndTheOverwriteQuestion)
{
    showActive();
    type(QStringLiteral("riga uno"));
    key(Qt::Key_Return);
    type(QStringLiteral("perché"));
    const QString path = dir.file(QStringLiteral("nota.TXT"));
    // An existing file makes each save ask before it overwrites.
    writeFile(path, "vecchio");

    struct Step {
        bool overwrite;
        QByteArray content;
    };
    // First the answer is no and the file keeps "vecchio". Then the answer is yes and the file
    // holds the two lines joined by a single newline. The upper-case .TXT still gives plain text.
    for (const Step &s : {Step{false, "vecchio"}, Step{true, "riga uno\nperché"}}) {
        dialogs.fileNames.push_back(path);
        answers.yesNoAnswers.push_back(s.overwrite);
        // Each trigger uses one queued file name and one yes/no answer.
        window->findChild<QAction *>(QStringLiteral("FileSaveItem"))->trigger();
        EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question).last(),
                  QStringLiteral("OK to overwrite %1").arg(path));
        EXPECT_EQ(readBytes(path), s.content);
    }
    // The question is this window's only: its save dialog does not ask too.
    EXPECT_EQ(dialogs.saveAsksOverwrite, (QList<bool>{false, false}));
    TWRichEdit other(dialogs, answers);
    ASSERT_TRUE(other.loadFile(path));
    EXPECT_EQ(other.editor()->toPlainText(), QStringLiteral("riga uno\nperché"));
}

TEST_F(TWRichEditTest, ADroppedFileAsksToSaveAModifiedText)
{
    const QString dropped = dir.file(QStringLiteral("arrivo.rtf"));
    // A short RTF with one bold word, so the replaced text shows in marked().
    writeFile(dropped, "{\\rtf1\\ansi {\\b nuovo} testo}");
    showActive();
    type(QStringLiteral("mio"));
    // This name appears in the save question below.
    window->setDocumentName(QStringLiteral("bozza"));

    // Sends a drag-enter and then the drop to the viewport at its centre, the same order as a real
    // drag, then processes events so the window finishes reacting.
    auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        QWidget *viewport = window->editor()->viewport();
        const QPoint at = viewport->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
        QApplication::processEvents();
    };

    // Cancel: the text stays.
    answers.yesNoCancelAnswers.push_back(std::nullopt);
    drop();
    EXPECT_EQ(answers.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{QStringLiteral("Salvare le modifiche a bozza?")});
    // The question offers Yes, No and Cancel.
    EXPECT_EQ(answers.lastButtons(), platform::ScriptedUserInteraction::Shown::YesNoCancel);
    EXPECT_EQ(window->editor()->toPlainText(), QStringLiteral("mio"));

    // Yes: saved first, then replaced.
    const QString saved = dir.file(QStringLiteral("mio.rtf"));
    answers.yesNoCancelAnswers.push_back(true);
    // Yes still takes a file name from the save dialog, although the document is named "bozza".
    // The typed text is written there before the dropped file loads.
    dialogs.fileNames.push_back(saved);
    drop();
    EXPECT_TRUE(readBytes(saved).contains("mio"));
    EXPECT_EQ(marked(window->editor()->document()), QStringLiteral("*nuovo* testo"));
    // The dropped file's path becomes the document name.
    EXPECT_EQ(window->documentName(), dropped);

    // Not modified: no question at all.
    answers.clear();
    drop();
    EXPECT_TRUE(answers.shown.isEmpty());

    // No: replaced without saving.
    type(QStringLiteral("x"));
    answers.yesNoCancelAnswers.push_back(false);
    drop();
    EXPECT_EQ(window->editor()->toPlainText(), QStringLiteral("nuovo testo"));
}

TEST_F(TWRichEditTest, ClipboardCommandsFollowTheSelection)
{
    showActive();
    // The clipboard is emptied so that Paste is enabled only by the cut below.
    QApplication::clipboard()->clear();
    type(QStringLiteral("copia me"));
    // With no selection, Copy and Cut are disabled.
    EXPECT_FALSE(action("EditCopyItem")->isEnabled());
    EXPECT_FALSE(action("EditCutItem")->isEnabled());
    // Two Shift+Left presses select "me", the last two characters.
    key(Qt::Key_Left, Qt::ShiftModifier);
    key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_TRUE(action("EditCopyItem")->isEnabled());
    EXPECT_TRUE(action("EditCutItem")->isEnabled());
    action("EditCutItem")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(window->editor()->toPlainText(), QStringLiteral("copia "));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("me"));
    EXPECT_TRUE(action("EditPasteItem")->isEnabled());
    // Home moves to the start, so the paste gives "mecopia ".
    key(Qt::Key_Home);
    action("EditPasteItem")->trigger();
    EXPECT_EQ(window->editor()->toPlainText(), QStringLiteral("mecopia "));
    // Undo removes only the paste, not the earlier cut.
    action("EditUndoItem")->trigger();
    EXPECT_EQ(window->editor()->toPlainText(), QStringLiteral("copia "));
    action("EditSelectAllItem")->trigger();
    EXPECT_EQ(window->editor()->textCursor().selectedText(), QStringLiteral("copia "));
    QApplication::clipboard()->clear();
    // Paste follows the clipboard: once the clipboard is emptied and events are processed, the
    // action turns off.
    QApplication::processEvents();
    EXPECT_FALSE(action("EditPasteItem")->isEnabled());
}

TEST_F(TWRichEditTest, TheRulerSetsAndFollowsTheIndents)
{
    showActive();
    type(QStringLiteral("primo paragrafo"));
    key(Qt::Key_Return);
    type(QStringLiteral("secondo"));
    RichEditRuler *ruler = window->ruler();
    struct Drag {
        RichEditRuler::Marker marker;
        int by;
    };
    // The left marker 30 pixels right, the first-line marker 45, the right 24 left.
    for (const Drag &d : {Drag{RichEditRuler::LeftIndent, 30}, Drag{RichEditRuler::FirstIndent, 45},
                          Drag{RichEditRuler::RightIndent, -24}}) {
        // Each press is on the marker's current x. The first-line marker is grabbed near the top,
        // at y 3, and the other markers near the bottom edge.
        const int x = ruler->markerX(d.marker);
        const int y = d.marker == RichEditRuler::FirstIndent ? 3 : ruler->height() - 4;
        QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(x, y));
        QTest::mouseMove(ruler, QPoint(x + d.by, y));
        QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(x + d.by, y));
        QApplication::processEvents();
    }
    // Left margin 30. The first-line marker at 45 is stored relative to the left margin, so
    // textIndent is 45 − 30 = 15. The right margin is 24 from the 24-pixel drag to the left. Only
    // the paragraph holding the cursor changes.
    const QTextBlockFormat second = window->editor()->document()->lastBlock().blockFormat();
    EXPECT_DOUBLE_EQ(second.leftMargin(), 30);
    EXPECT_DOUBLE_EQ(second.textIndent(), 15);
    EXPECT_DOUBLE_EQ(second.rightMargin(), 24);
    EXPECT_DOUBLE_EQ(window->editor()->document()->firstBlock().blockFormat().leftMargin(), 0);

    // Moving into the first paragraph brings its own indents to the ruler.
    key(Qt::Key_Up);
    EXPECT_EQ(ruler->leftIndent(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(ruler->leftIndent(), 30);
    // firstIndent reads back the absolute 45, not the stored 15.
    EXPECT_EQ(ruler->firstIndent(), 45);

    // Indents survive RTF.
    const QString path = dir.file(QStringLiteral("rientri.rtf"));
    dialogs.fileNames.push_back(path);
    // The document has no name, so FileSave takes the queued path.
    ASSERT_TRUE(window->FileSave());
    TWRichEdit other(dialogs, answers);
    ASSERT_TRUE(other.loadFile(path));
    const QTextBlockFormat back = other.editor()->document()->lastBlock().blockFormat();
    EXPECT_DOUBLE_EQ(back.leftMargin(), 30);
    EXPECT_DOUBLE_EQ(back.textIndent(), 15);
    EXPECT_DOUBLE_EQ(back.rightMargin(), 24);
}

TEST_F(TWRichEditTest, StylesAlignmentBulletsAndFonts)
{
    showActive();
    type(QStringLiteral("titolo"));
    // Centre alignment goes to the first paragraph. The paragraph after Return is set back to left
    // before bullets are turned on.
    clickTool("CenterAlign");
    key(Qt::Key_Return);
    clickTool("LeftAlign");
    clickTool("BulletsButton");
    type(QStringLiteral("voce uno"));
    key(Qt::Key_Return);
    type(QStringLiteral("voce due"));
    // Home, then Shift+End selects the whole "voce due", so italic and underline apply to it
    // alone.
    key(Qt::Key_Home);
    key(Qt::Key_End, Qt::ShiftModifier);
    clickTool("ItalicButton");
    clickTool("UnderlineButton");
    QFont chosen(QStringLiteral("Serif"));
    chosen.setPointSize(18);
    // Replaces the font dialog with a callable that returns Serif at 18 points.
    window->chooseFont = [&](const QFont &, QWidget *) -> std::optional<QFont> { return chosen; };
    action("EditFontItem")->trigger();
    auto *size = window->findChild<QComboBox *>(QStringLiteral("FontSize"));
    // The size box follows the font just applied.
    EXPECT_EQ(size->currentText(), QStringLiteral("18"));

    const QString path = dir.file(QStringLiteral("stili.rtf"));
    dialogs.fileNames.push_back(path);
    ASSERT_TRUE(window->FileSave());
    TWRichEdit other(dialogs, answers);
    ASSERT_TRUE(other.loadFile(path));
    QTextDocument *doc = other.editor()->document();
    // Three paragraphs: the title and two bullet items.
    ASSERT_EQ(doc->blockCount(), 3);
    EXPECT_EQ(doc->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc->firstBlock().textList(), nullptr);
    ASSERT_NE(doc->findBlockByNumber(1).textList(), nullptr);
    // Both bullet items belong to one list.
    EXPECT_EQ(doc->findBlockByNumber(1).textList(), doc->findBlockByNumber(2).textList());
    const QTextCharFormat last = doc->lastBlock().begin().fragment().charFormat();
    EXPECT_TRUE(last.fontItalic());
    EXPECT_TRUE(last.fontUnderline());
    EXPECT_DOUBLE_EQ(last.fontPointSize(), 18);
    EXPECT_EQ(last.fontFamilies().toStringList().value(0), chosen.family());
    // The first bullet item was outside the selection and stays upright.
    EXPECT_FALSE(doc->findBlockByNumber(1).begin().fragment().charFormat().fontItalic());

    // Bullets off again for the last paragraph.
    clickTool("BulletsButton");
    // Only the paragraph holding the cursor leaves the list; the other item keeps it.
    EXPECT_EQ(window->editor()->document()->lastBlock().textList(), nullptr);
    EXPECT_NE(window->editor()->document()->findBlockByNumber(1).textList(), nullptr);
}

// A decimal comma is accepted: "10,5" gives 10.5 points.
TEST_F(TWRichEditTest, AFontSizeTypedWithADecimalCommaIsApplied)
{
    showActive();
    type(QStringLiteral("testo"));
    // Ctrl+A selects all the text, so the size applies to all of it.
    key(Qt::Key_A, Qt::ControlModifier);
    auto *size = window->findChild<QComboBox *>(QStringLiteral("FontSize"));
    ASSERT_TRUE(size);
    // The box text is selected first, so the typed value replaces it.
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("10,5"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    const QTextCharFormat f = window->editor()->document()->firstBlock().begin().fragment().charFormat();
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 10.5);
}

// A size that cannot be one is refused with a message naming the box; the
// text keeps its size and the box shows it again, with the keyboard in it.
TEST_F(TWRichEditTest, AFontSizeThatIsNoSizeIsRefusedNamingTheBox)
{
    showActive();
    type(QStringLiteral("testo"));
    key(Qt::Key_A, Qt::ControlModifier);
    auto *size = window->findChild<QComboBox *>(QStringLiteral("FontSize"));
    ASSERT_TRUE(size);
    const auto sizeOfText = [&] {
        return window->editor()->document()->firstBlock().begin().fragment().charFormat().fontPointSize();
    };
    const double before = sizeOfText();
    const QString shown = size->currentText();
    const int listed = size->count();
    // Three entries are not numbers at all. 0 and -5 are numbers below 1. "1.000.000" reads as one
    // million, with '.' as the group separator, which is above 999.
    const struct {
        const char *typed;
        const char *refusal;
    } cases[] = {
        {"12a", "«Dimensione carattere»: «12a» non è un numero valido."},
        {"abc", "«Dimensione carattere»: «abc» non è un numero valido."},
        {"1,2,3", "«Dimensione carattere»: «1,2,3» non è un numero valido."},
        {"0", "«Dimensione carattere»: 0 è fuori dall'intervallo ammesso (da 1 a 999)."},
        {"-5", "«Dimensione carattere»: -5 è fuori dall'intervallo ammesso (da 1 a 999)."},
        {"1.000.000", "«Dimensione carattere»: 1.000.000 è fuori dall'intervallo ammesso (da 1 a 999)."},
    };
    for (const auto &c : cases) {
        // Cleared for each case so that only this case's message is compared.
        answers.clear();
        size->lineEdit()->selectAll();
        QTest::keyClicks(size->lineEdit(), QString::fromUtf8(c.typed));
        QTest::keyClick(size->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(answers.texts(), QStringList{QString::fromUtf8(c.refusal)}) << c.typed;
        EXPECT_DOUBLE_EQ(sizeOfText(), before) << c.typed;
        EXPECT_EQ(size->currentText(), shown) << c.typed;
        EXPECT_EQ(size->count(), listed) << c.typed << ": the refused text is not added to the list";
        // The keyboard returns to the box after the refusal.
        EXPECT_TRUE(size->lineEdit()->hasFocus()) << c.typed;
    }
    // A listed size typed and confirmed is applied once, with no message.
    answers.clear();
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), QStringLiteral("14"));
    QTest::keyClick(size->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(answers.texts().isEmpty());
    EXPECT_DOUBLE_EQ(sizeOfText(), 14);
}

TEST_F(TWRichEditTest, ShowAppliesTheInitialFontSize)
{
    struct Case {
        QString size;
        double expected;
    };
    // "12" gives 12 points. A word or an empty string gives 7.
    for (const Case &c : {Case{QStringLiteral("12"), 12}, Case{QStringLiteral("grande"), 7}, Case{QString(), 7}}) {
        TWRichEdit w(dialogs, answers);
        w.editor()->setPlainText(QStringLiteral("testo esistente"));
        // Cleared so the check below shows that applying the size on show leaves the document
        // unmodified.
        w.editor()->document()->setModified(false);
        w.initialFontSize = c.size;
        w.show();
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(w.editor()->document()->firstBlock().begin().fragment().charFormat().fontPointSize(),
                         c.expected);
        // After show, the cursor is at the start with nothing selected.
        EXPECT_EQ(w.editor()->textCursor().position(), 0);
        EXPECT_FALSE(w.editor()->textCursor().hasSelection());
        EXPECT_FALSE(w.editor()->document()->isModified());
        w.close();
    }
}

TEST_F(TWRichEditTest, PrintsUnderTheDocumentNameInTheChosenOrientation)
{
    showActive();
    type(QStringLiteral("da stampare"));
    window->setDocumentName(QStringLiteral("Verbale"));
    struct Case {
        int orientation;
        bool landscape;
    };
    // Orientation 1 prints landscape and -1 portrait.
    for (const Case &c : {Case{1, true}, Case{-1, false}}) {
        const QString pdf = dir.file(QStringLiteral("stampa%1.pdf").arg(c.orientation));
        // The printer writes to this PDF path.
        dialogs.printerOutput = pdf;
        window->printOrientation = c.orientation;
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        QApplication::processEvents();
        const QByteArray bytes = readBytes(pdf);
        ASSERT_TRUE(bytes.startsWith("%PDF")) << pdf.toStdString();
        // The title, plain or as UTF-16.
        QByteArray utf16("\xFE\xFF");
        for (const char ch : QByteArray("Verbale"))
            utf16.append('\0').append(ch);
        EXPECT_TRUE(bytes.contains("Verbale") || bytes.contains(utf16));
        // A4 is 595 x 842 points; landscape turns it.
        const qsizetype box = bytes.indexOf("/MediaBox");
        ASSERT_GE(box, 0);
        // Takes the four numbers between the brackets after the first /MediaBox. The third is the
        // width and the fourth the height, so 842 over 595 means landscape.
        const QList<QByteArray> numbers =
            bytes.mid(bytes.indexOf('[', box) + 1, bytes.indexOf(']', box) - bytes.indexOf('[', box) - 1)
                .simplified()
                .split(' ');
        ASSERT_EQ(numbers.size(), 4);
        EXPECT_EQ(numbers[2].toDouble() > numbers[3].toDouble(), c.landscape);
    }
    // Cancelled: nothing printed.
    dialogs.printerAccepted = false;
    dialogs.printerOutput = dir.file(QStringLiteral("nulla.pdf"));
    action("FilePrintItem")->trigger();
    EXPECT_FALSE(QFile::exists(dialogs.printerOutput));

    // Closing the window resets the orientation for the next caller.
    window->printOrientation = 1;
    // Exit hides the window and sets the orientation back to -1.
    action("FileExitItem")->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->printOrientation, -1);
}

} // namespace
