// A key with Alt that no button takes types nothing into any field: bound
// number and text fields, number boxes, cell editors, text boxes and combo
// boxes alike. AltGr still types "@", "#" and "[", and a button's mnemonic
// still presses it.

#include "DataFormFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "ui/DBEdit.h"
#include "ui/DBMemo.h"
#include "ui/DatasetGrid.h"
#include "ui/NumberBox.h"
#include "ui/NumberCellDelegate.h"
#include "ui/TextInput.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace uitest;

namespace altkeys {

// Holds one field of each kind under test. All of them share one ScriptedUserInteraction, so any
// message a field raises shows up in ui.texts(). The first test builds a fresh AltForm for each
// field case, so a key that slipped through in one case cannot change the starting text of the
// next.
struct AltForm {
    FormData d;
    // Members are initialized in declaration order, so t needs d above it and src needs t above
    // it; reordering these lines would hand them unbuilt objects.
    Table t{d.db};
    DataSource src{&t};
    platform::ScriptedUserInteraction ui;
    // The widgets below are created without a parent and become children of form once the layouts
    // take them. Members are destroyed in reverse order, so form deletes those widgets before ui,
    // src, t and d, which they point to, go away.
    QWidget form;
    ui::DBDecimalEdit *credit = new ui::DBDecimalEdit;
    ui::DBEdit *name = new ui::DBEdit;
    ui::DBMemo *notes = new ui::DBMemo;
    // box and year take &ui in their constructors, which works only because ui is declared above
    // them.
    ui::NumberBox *box = new ui::NumberBox(nullptr, &ui);
    ui::IntegerBox *year = new ui::IntegerBox(nullptr, &ui);
    QLineEdit *vatCredit = new QLineEdit;
    QLineEdit *plain = new QLineEdit;
    QComboBox *choice = new QComboBox;
    QComboBox *typedChoice = new QComboBox;
    QTableWidget *table = new QTableWidget(1, 1);
    ui::DBGrid *grid = new ui::DBGrid;
    // The & marks R as the mnemonic, so Alt+R presses the button; AButtonsMnemonicStillPressesIt
    // relies on this. None of the keys in the first test is Alt+R.
    QPushButton *save = new QPushButton(QStringLiteral("&Registra"));
    // Counts clicks of save. The first test expects it to stay 0, and the mnemonic test expects it
    // to rise by one per press.
    int saved = 0;

    AltForm()
    {
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        auto *layout = new QVBoxLayout(&form);
        auto *card = new QFormLayout;
        card->addRow(QStringLiteral("Fido"), credit);
        card->addRow(QStringLiteral("Ragione sociale"), name);
        card->addRow(QStringLiteral("Note"), notes);
        card->addRow(QStringLiteral("Imponibile"), box);
        card->addRow(QStringLiteral("Anno"), year);
        card->addRow(QStringLiteral("Credito IVA"), vatCredit);
        card->addRow(QStringLiteral("Testo"), plain);
        card->addRow(QStringLiteral("Scelta"), choice);
        card->addRow(QStringLiteral("Voce"), typedChoice);
        layout->addLayout(card);
        layout->addWidget(table);
        layout->addWidget(grid);
        layout->addWidget(save);
        // The cast gives the braced list one element type, since credit is a DBDecimalEdit and
        // name a DBEdit; both then get the shared ui and src.
        for (ui::DBEdit *e : {static_cast<ui::DBEdit *>(credit), name}) {
            e->setUserInteraction(&ui);
            e->setDataSource(&src);
        }
        credit->setDataField("FIDO");
        name->setDataField("RAGSOC");
        notes->setDataSource(&src);
        notes->setDataField("NOTE");
        notes->setFixedHeight(50);
        box->setRange(0, 1e6);
        // The range 1990–2100 with the value 2026 gives the year box a valid starting value. A
        // digit that got through, such as the 5 of Alt+5, would show as 20265.
        year->setRange(1990, 2100);
        year->setValue(2026);
        ui::makeRefusingNumberEdit(vatCredit, &ui);
        // choice is not editable, so a plain q typed into it would jump from "aperto" to "quinto",
        // the item starting with q. Alt+Q leaking through therefore shows up as a change in
        // currentText().
        choice->addItems({QStringLiteral("aperto"), QStringLiteral("quinto"), QStringLiteral("saldato")});
        typedChoice->setEditable(true);
        // Only column 0 gets the NumberCellDelegate, and openCell opens row 0 of that column, so
        // the editor under test is the delegate's.
        table->setItemDelegateForColumn(0, new ui::NumberCellDelegate(&ui, table));
        grid->setUserInteraction(&ui);
        grid->setDataSource(&src);
        QObject::connect(save, &QPushButton::clicked, [this] { ++saved; });
        form.resize(640, 820);
        showActive(form);
    }

    // Opens a cell's editor as a person does (a double click); the editor.
    static QLineEdit *openCell(QAbstractItemView *view, const QModelIndex &index)
    {
        // The single click makes the cell current and gives the view focus; the double click then
        // opens the editor. processEvents lets the editor take focus. Anything other than a line
        // edit inside the view gives nullptr, which the caller's ASSERT_NE reports.
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && view->isAncestorOf(editor) ? editor : nullptr;
    }
};

// A key as the keyboard gives it once no shortcut took it.
void sendKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // The key goes to whichever widget holds focus. Press and release both carry the same key,
    // modifiers and text, so a field that read the text alone would type it; only a field that
    // checks the modifiers passes.
    QWidget *target = QApplication::focusWidget();
    // ASSERT_NE returns from sendKey alone, not from the calling test, which then goes on to its
    // own checks.
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
}

// A field of the form, given the keyboard with its text's caret at the end;
// what it shows.
struct FieldCase {
    // enter gives the field the keyboard and returns the widget that received it, or nullptr when
    // it could not. shown reads what the person would see, and the test compares it before and
    // after each key.
    const char *name;
    std::function<QWidget *(AltForm &)> enter;
    std::function<QString(AltForm &)> shown;
};

// Gives an empty string when focus is not on a line edit, for example when a key closed the cell's
// editor. The shown text then changes from its starting value and the case fails.
QString lineText(QWidget *w)
{
    auto *line = qobject_cast<QLineEdit *>(w);
    return line ? line->text() : QString();
}

// End goes to whichever widget holds focus after setFocus, which need not be w itself. Leaving the
// caret at the end means any character that got through would be appended where the shown text
// reveals it.
void focusEnd(QWidget *w)
{
    w->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
}

const FieldCase fieldCases[] = {
    {"numero legato", [](AltForm &f) { focusEnd(f.credit); return f.credit; },
     [](AltForm &f) { return f.credit->text(); }},
    {"testo legato", [](AltForm &f) { focusEnd(f.name); return f.name; },
     [](AltForm &f) { return f.name->text(); }},
    {"nota", [](AltForm &f) { f.notes->setFocus(); QApplication::processEvents(); f.notes->moveCursor(QTextCursor::End); return f.notes; },
     [](AltForm &f) { return f.notes->toPlainText(); }},
    {"casella numerica", [](AltForm &f) { focusEnd(f.box); return f.box; },
     [](AltForm &f) { return f.box->text(); }},
    {"anno", [](AltForm &f) { focusEnd(f.year); return f.year; },
     [](AltForm &f) { return f.year->text(); }},
    {"Credito IVA", [](AltForm &f) { focusEnd(f.vatCredit); return f.vatCredit; },
     [](AltForm &f) { return f.vatCredit->text(); }},
    {"testo semplice", [](AltForm &f) { focusEnd(f.plain); return f.plain; },
     [](AltForm &f) { return f.plain->text(); }},
    {"scelta", [](AltForm &f) { f.choice->setFocus(); QApplication::processEvents(); return f.choice; },
     [](AltForm &f) { return f.choice->currentText(); }},
    {"scelta scrivibile", [](AltForm &f) { focusEnd(f.typedChoice); return f.typedChoice; },
     [](AltForm &f) { return f.typedChoice->currentText(); }},
    {"cella di tabella",
     [](AltForm &f) -> QWidget * {
         QLineEdit *editor = AltForm::openCell(f.table, f.table->model()->index(0, 0));
         if (editor)
             QTest::keyClick(editor, Qt::Key_End);
         return editor;
     },
     [](AltForm &f) { return lineText(QApplication::focusWidget()); }},
    {"cella di griglia",
     [](AltForm &f) -> QWidget * {
         QLineEdit *editor = AltForm::openCell(f.grid, f.grid->model()->index(0, f.grid->datasetModel()->columnOf("FIDO")));
         if (editor)
             QTest::keyClick(editor, Qt::Key_End);
         return editor;
     },
     [](AltForm &f) { return lineText(QApplication::focusWidget()); }},
    {"griglia senza cella aperta",
     [](AltForm &f) -> QWidget * {
         // A single click only, with no double click, so no editor opens and the grid itself must
         // keep focus. If a key then opened the editor, focus leaves the grid and shown appends "
         // (aperta)", making the compare fail.
         const QModelIndex credit = f.grid->model()->index(0, f.grid->datasetModel()->columnOf("FIDO"));
         QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, {}, f.grid->visualRect(credit).center());
         QApplication::processEvents();
         return f.grid->hasFocus() ? f.grid : nullptr;
     },
     [](AltForm &f) -> QString {
         // The cell's value, and whether a key opened its editor.
         return f.grid->currentIndex().data().toString() + (f.grid->hasFocus() ? QString() : QStringLiteral(" (aperta)"));
     }},
};

TEST(AltKeys, AKeyWithAltTypesNothingInAnyField)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
    };
    // Alt with a digit, a letter, Shift and a letter, and a comma, plus Meta with a letter. Each
    // key carries the text the same key would give without modifiers, so a field that ignored the
    // modifiers would type it.
    const Key keys[] = {{Qt::Key_5, Qt::AltModifier, "5"},
                        {Qt::Key_Q, Qt::AltModifier, "q"},
                        {Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, "Q"},
                        {Qt::Key_Comma, Qt::AltModifier, ","},
                        {Qt::Key_Q, Qt::MetaModifier, "q"}};
    for (const FieldCase &c : fieldCases) {
        AltForm f;
        // The table cell, the number box and both plain line edits start non-empty, so a character
        // that got through changes a visible value rather than an empty one.
        f.table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1,5")));
        f.box->setValue(1.5);
        f.plain->setText(QStringLiteral("1,5"));
        f.vatCredit->setText(QStringLiteral("1,5"));
        QWidget *field = c.enter(f);
        ASSERT_NE(field, nullptr) << c.name;
        // Read after enter, so the comparisons see only what the modified keys change.
        const QString before = c.shown(f);
        for (const Key &k : keys) {
            sendKey(k.key, k.modifiers, QString::fromLatin1(k.text));
            EXPECT_EQ(c.shown(f).toStdString(), before.toStdString())
                << c.name << ": " << QKeySequence(QKeyCombination(k.modifiers, k.key)).toString().toStdString();
        }
        EXPECT_EQ(f.saved, 0) << c.name;
    }
}

// "%Provv." 1,5, End, Alt+5, Tab: 1,5 is stored, with no word.
TEST(AltKeys, ANumberLeftAfterAKeyWithAltKeepsItsValue)
{
    AltForm f;
    focusEnd(f.credit);
    // Ctrl+A selects the field's current value, so "1,5" replaces it instead of being appended to
    // it.
    QTest::keyClick(f.credit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.credit, QStringLiteral("1,5"));
    sendKey(Qt::Key_5, Qt::AltModifier, QStringLiteral("5"));
    sendKey(Qt::Key_Q, Qt::AltModifier, QStringLiteral("q"));
    // Tab takes focus away from the field, and post then writes the record. The test expects a
    // stored 1.5 from the comma-decimal "1,5", with no message raised.
    QTest::keyClick(f.credit, Qt::Key_Tab);
    f.t.post();
    EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 1.5);
    EXPECT_TRUE(f.ui.texts().isEmpty()) << f.ui.texts().join(u'|').toStdString();
}

// AltGr comes without Alt on X11 (with the group switch, or with nothing)
// and as Ctrl+Alt on Windows: it types its character.
TEST(AltKeys, AltGrStillTypesItsCharacters)
{
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *text;
    };
    // Models AltGr: the group switch alone, no modifier at all, Ctrl+Alt, and the group switch
    // with Shift. Each must type its character, while Alt alone in the first test types nothing.
    const Key keys[] = {{Qt::Key_At, Qt::GroupSwitchModifier, "@"},
                        {Qt::Key_NumberSign, Qt::NoModifier, "#"},
                        {Qt::Key_BracketLeft, Qt::ControlModifier | Qt::AltModifier, "["},
                        {Qt::Key_BracketRight, Qt::GroupSwitchModifier | Qt::ShiftModifier, "}"}};
    AltForm f;
    for (QWidget *field : {static_cast<QWidget *>(f.name), static_cast<QWidget *>(f.plain)}) {
        focusEnd(field);
        auto *line = static_cast<QLineEdit *>(field);
        // Clearing first makes the expected text exactly the four characters sent.
        line->clear();
        for (const Key &k : keys)
            sendKey(k.key, k.modifiers, QString::fromLatin1(k.text));
        EXPECT_EQ(line->text(), "@#[}");
    }
}

// A mnemonic is a shortcut: it comes before the key would reach the field.
TEST(AltKeys, AButtonsMnemonicStillPressesIt)
{
    AltForm f;
    for (QWidget *field : {static_cast<QWidget *>(f.name), static_cast<QWidget *>(f.plain),
                           static_cast<QWidget *>(f.box)}) {
        focusEnd(field);
        const int before = f.saved;
        // Alt+R matches the R marked by the & in the button's text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        // The button is pressed as a click shows it, a moment later.
        QTRY_COMPARE(f.saved, before + 1);
    }
    // plain starts empty in this form, so it staying empty shows that Alt+R typed no r into it.
    EXPECT_EQ(f.plain->text(), QString());
}

} // namespace altkeys
