#include "DataFormFixture.h"

#include "platform/ScriptedUserInteraction.h"
#include "ui/DBCheckBox.h"
#include "ui/DBEdit.h"
#include "ui/DBLookupCombo.h"
#include "ui/DBMemo.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"

#include <gtest/gtest.h>

#include <QFormLayout>
#include <QToolButton>
#include <QVBoxLayout>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace uitest;
using State = engine::Dataset::State;
using ui::DBNavigator;

namespace {

// A customer card: a grid, a navigator and one control of each kind, all on
// one data source, with the price-list types as the look-up table.
struct CardForm {
    FormData d;
    Table t{d.db};
    Table lists{d.db};
    DataSource src{&t};
    DataSource listSrc{&lists};
    platform::ScriptedUserInteraction ui;
    QWidget form;
    ui::DBGrid *grid = new ui::DBGrid;
    ui::DBNavigator *nav = new ui::DBNavigator;
    ui::DBEdit *code = new ui::DBEdit;
    ui::DBEdit *name = new ui::DBEdit;
    ui::DBCurrencyEdit *credit = new ui::DBCurrencyEdit;
    ui::DBDateEdit *since = new ui::DBDateEdit;
    ui::DBCheckBox *active = new ui::DBCheckBox(QStringLiteral("Attivo"));
    ui::DBLookupCombo *list = new ui::DBLookupCombo;
    ui::DBMemo *notes = new ui::DBMemo;

    CardForm()
    {
        t.setTableName("clienti.DBF");
        t.setIndexName("CODICE");
        t.open();
        t.fieldByName("RAGSOC").setDisplayLabel("Ragione sociale");
        t.fieldByName("NOTE").setVisible(false);
        lists.setTableName("Listini.DBF");
        lists.setIndexName("LISTINO");
        lists.open();

        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(nav);
        layout->addWidget(grid);
        auto *card = new QFormLayout;
        card->addRow(QStringLiteral("Codice"), code);
        card->addRow(QStringLiteral("Ragione sociale"), name);
        card->addRow(QStringLiteral("Fido"), credit);
        card->addRow(QStringLiteral("Cliente dal"), since);
        card->addRow(QString(), active);
        card->addRow(QStringLiteral("Listino"), list);
        card->addRow(QStringLiteral("Note"), notes);
        layout->addLayout(card);

        grid->setUserInteraction(&ui);
        grid->setDataSource(&src);
        nav->setUserInteraction(&ui);
        nav->setDataSource(&src);
        bind(code, "CODICE");
        bind(name, "RAGSOC");
        bind(credit, "FIDO");
        bind(since, "DATAINS");
        bind(active, "ATTIVO");
        bind(notes, "NOTE");
        list->setListSource(&listSrc);
        list->setKeyField("LISTINO");
        list->setListField("DESCRIZION");
        bind(list, "LISTINO");
        notes->setFixedHeight(60);
        form.resize(720, 620);
        showActive(form);
    }

    template <class Control>
    void bind(Control *c, const char *field)
    {
        c->setUserInteraction(&ui);
        c->setDataSource(&src);
        c->setDataField(QString::fromLatin1(field));
    }

    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
    void clickButton(DBNavigator::Button b) { click(nav->button(b)); }
    // Clicks into a line edit and selects its text, ready to type over it.
    void enter(QLineEdit *e)
    {
        click(e);
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    }
    QString codeNow() { return t.fieldByName("CODICE").asString(); }
};

} // namespace

TEST(DBControls, AnEditShowsTheValueFollowsScrollingAndWritesWhatIsTyped)
{
    CardForm f;
    EXPECT_EQ(f.name->text(), "Alfa Impianti");
    EXPECT_EQ(f.name->maxLength(), 40);
    f.t.next();
    EXPECT_EQ(f.name->text(), "Beta Elettrica");

    // Typing starts the edit; the post writes what was typed, focus still in the edit.
    f.enter(f.name);
    typeText(f.name, "Beta Due");
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_EQ(f.t.fieldByName("RAGSOC").asString(), "Beta Elettrica"); // not written yet
    f.clickButton(DBNavigator::Post);
    EXPECT_TRUE(f.name->hasFocus());
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.d.stored("C2", "RAGSOC").toString(), "Beta Due");
    EXPECT_EQ(f.grid->datasetModel()->index(1, 1).data().toString(), "Beta Due");

    // Leaving the control writes the field; Escape drops what was typed.
    f.enter(f.name);
    typeText(f.name, "Beta Tre");
    pressKey(f.name, Qt::Key_Tab);
    EXPECT_EQ(f.t.fieldByName("RAGSOC").asString(), "Beta Tre");
    f.enter(f.name);
    typeText(f.name, "Sbagliato");
    pressKey(f.name, Qt::Key_Escape);
    EXPECT_EQ(f.name->text(), "Beta Tre");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.d.stored("C2", "RAGSOC").toString(), "Beta Tre");

    // Moving to another record posts pending text first.
    f.enter(f.name);
    typeText(f.name, "Beta Quattro");
    f.clickButton(DBNavigator::Next);
    EXPECT_EQ(f.d.stored("C2", "RAGSOC").toString(), "Beta Quattro");
    EXPECT_EQ(f.name->text(), "Gamma Srl");
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

TEST(DBControls, ControlsAreReadOnlyWhenTheFieldOrDatasetIsOrClosed)
{
    CardForm f;
    EXPECT_FALSE(f.name->isReadOnly());
    EXPECT_TRUE(f.active->isEnabled());
    f.t.close();
    f.t.setReadOnly(true);
    f.t.open();
    EXPECT_TRUE(f.name->isReadOnly());
    EXPECT_TRUE(f.notes->isReadOnly());
    EXPECT_FALSE(f.active->isEnabled());
    EXPECT_FALSE(f.list->isEnabled());
    EXPECT_FALSE(f.nav->button(DBNavigator::Insert)->isEnabled());
    f.click(f.name);
    typeText(f.name, "x");
    EXPECT_EQ(f.name->text(), "Alfa Impianti");
    EXPECT_EQ(f.t.state(), State::Browse);

    f.t.close();
    EXPECT_EQ(f.name->text(), "");
    EXPECT_FALSE(f.nav->button(DBNavigator::Next)->isEnabled());
    f.t.setReadOnly(false);
    f.t.open();
    f.t.fieldByName("CODICE").setReadOnly(true);
    f.code->setDataField("CODICE"); // a field's read-only flag is read when bound or refreshed
    EXPECT_TRUE(f.code->isReadOnly());
    EXPECT_FALSE(f.name->isReadOnly());
}

TEST(DBControls, AmountsAreTypedTheItalianWayAndShownWithTheFormat)
{
    CardForm f;
    EXPECT_EQ(f.credit->text(), "1.234,50");
    EXPECT_TRUE(f.credit->alignment() & Qt::AlignRight);
    f.click(f.credit);
    EXPECT_EQ(f.credit->text(), "1.234,50"); // edited as it is shown
    QTest::keyClick(f.credit, Qt::Key_A, Qt::ControlModifier);
    typeText(f.credit, "2.500,75");
    pressKey(f.credit, Qt::Key_Tab);
    EXPECT_EQ(f.credit->text(), "2.500,75");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.d.stored("C1", "FIDO").toDouble(), 2500.75);

    f.t.fieldByName("FIDO").setDisplayFormat("#,##0.000");
    f.t.next();
    EXPECT_EQ(f.credit->text(), "0,000");
    const QVariant before = f.d.stored("C2", "FIDO");
    f.enter(f.credit);
    typeText(f.credit, "99.5x"); // typed as it is, refused when read
    EXPECT_EQ(f.credit->text(), "99.5x");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.ui.texts(), QStringList{"«Fido»: «99.5x» non è un numero valido."});
    EXPECT_EQ(f.d.stored("C2", "FIDO"), before); // nothing stored in its place
    f.enter(f.credit);
    typeText(f.credit, "1.000.000");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.d.stored("C2", "FIDO").toDouble(), 1000000);
}

TEST(DBControls, DatesAreTypedAsDayMonthYearAndMayBeEmpty)
{
    CardForm f;
    EXPECT_EQ(f.since->text(), "05/03/2024");
    f.t.next();
    EXPECT_EQ(f.since->text(), ""); // no date
    f.enter(f.since);
    typeText(f.since, "31022024");
    f.clickButton(DBNavigator::Post);
    // The impossible date is named as read and stays shown as typed, as in
    // any text box; the record stays in edit, unwritten.
    EXPECT_EQ(f.ui.texts(), QStringList{"«Cliente dal»: «31/02/2024» non è una data valida."});
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_TRUE(f.d.stored("C2", "DATAINS").isNull());
    EXPECT_EQ(f.since->text(), "31022024");

    f.enter(f.since);
    typeText(f.since, "01022024");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.t.state(), State::Browse);
    EXPECT_EQ(f.d.stored("C2", "DATAINS").toString(), "2024-02-01");

    // Emptied: the date is removed.
    f.enter(f.since);
    pressKey(f.since, Qt::Key_Delete);
    f.clickButton(DBNavigator::Post);
    EXPECT_TRUE(f.d.stored("C2", "DATAINS").isNull());
}

// However the date is entered - by the keyboard, by the program's focus or
// by a click past its text - the digits typed at once fill it from its
// first place: over the whole date shown, or into an empty one.
TEST(DBControls, ADateIsTypedFromItsFirstPlaceHoweverTheFieldIsEntered)
{
    enum class Entry { Tab, Program, Click };
    const struct {
        const char *name;
        Entry entry;
        const char *code; // C1 has a date, C2 none
    } cases[] = {
        {"Tab, empty", Entry::Tab, "C2"},         {"program, empty", Entry::Program, "C2"},
        {"click, empty", Entry::Click, "C2"},     {"Tab, with a date", Entry::Tab, "C1"},
        {"program, with a date", Entry::Program, "C1"},
    };
    for (const auto &c : cases) {
        CardForm f;
        if (QLatin1String(c.code) == QLatin1String("C2"))
            f.t.next();
        ASSERT_EQ(f.codeNow(), QLatin1String(c.code)) << c.name;
        switch (c.entry) {
        case Entry::Tab:
            f.credit->setFocus();
            QTRY_VERIFY(f.credit->hasFocus());
            QTest::keyClick(f.credit, Qt::Key_Tab);
            break;
        case Entry::Program:
            f.since->setFocus();
            break;
        case Entry::Click:
            QTest::mouseClick(f.since, Qt::LeftButton, {}, QPoint(f.since->width() / 2, f.since->height() / 2));
            break;
        }
        QTRY_VERIFY2(f.since->hasFocus(), c.name);
        QTest::keyClicks(f.since, QStringLiteral("15/12/2026"));
        EXPECT_EQ(f.since->text(), "15/12/2026") << c.name;
        f.clickButton(DBNavigator::Post);
        EXPECT_EQ(f.d.stored(QLatin1String(c.code), "DATAINS").toString(), "2026-12-15") << c.name;
        EXPECT_TRUE(f.ui.texts().isEmpty()) << c.name << ": " << f.ui.texts().join('|').toStdString();
    }
}

TEST(DBControls, CheckBoxMemoAndLookupComboWriteTheirFields)
{
    CardForm f;
    EXPECT_TRUE(f.active->isChecked());
    EXPECT_EQ(f.notes->toPlainText(), "prima riga");
    ASSERT_EQ(f.list->count(), 3);
    EXPECT_EQ(f.list->itemText(1), "Listino rivenditori");
    EXPECT_EQ(f.list->currentText(), "Listino base");

    QTest::mouseClick(f.active, Qt::LeftButton, {}, QPoint(8, f.active->height() / 2));
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_FALSE(f.t.fieldByName("ATTIVO").asBoolean());
    f.notes->setFocus();
    f.notes->moveCursor(QTextCursor::End);
    pressKey(f.notes, Qt::Key_Return);
    typeText(f.notes, "seconda");
    f.list->setFocus();
    pressKey(f.list, Qt::Key_Down);
    EXPECT_EQ(f.t.fieldByName("LISTINO").asString(), "02");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.d.stored("C1", "ATTIVO").toInt(), 0);
    EXPECT_EQ(f.d.stored("C1", "NOTE").toString(), "prima riga\nseconda");
    EXPECT_EQ(f.d.stored("C1", "LISTINO").toString(), "02");

    // Following the records: a record without a list shows no entry.
    f.t.last();
    EXPECT_EQ(f.list->currentIndex(), -1);
    EXPECT_TRUE(f.notes->toPlainText().isEmpty());
    f.list->setFocus();
    pressKey(f.list, Qt::Key_Down);
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.d.stored("C3", "LISTINO").toString(), "01");

    // A new entry of the look-up table shows in the list.
    f.lists.appendRecord({"04", "Listino promozioni"});
    EXPECT_EQ(f.list->count(), 4);
    EXPECT_EQ(f.list->currentText(), "Listino base");
    EXPECT_TRUE(f.ui.shown.isEmpty());
}

TEST(DBControls, TheNavigatorMovesEditsAndAsksBeforeDeleting)
{
    CardForm f;
    auto enabled = [&f](DBNavigator::Button b) { return f.nav->button(b)->isEnabled(); };
    EXPECT_FALSE(enabled(DBNavigator::First));
    EXPECT_FALSE(enabled(DBNavigator::Prior));
    EXPECT_TRUE(enabled(DBNavigator::Next));
    EXPECT_FALSE(enabled(DBNavigator::Post));
    f.clickButton(DBNavigator::Next);
    EXPECT_EQ(f.codeNow(), "C2");
    EXPECT_EQ(f.grid->currentIndex().row(), 1);
    f.clickButton(DBNavigator::Last);
    f.clickButton(DBNavigator::Next);
    EXPECT_FALSE(enabled(DBNavigator::Next));
    EXPECT_TRUE(enabled(DBNavigator::Prior));
    f.clickButton(DBNavigator::First);
    EXPECT_EQ(f.codeNow(), "C1");

    f.clickButton(DBNavigator::Edit);
    EXPECT_EQ(f.t.state(), State::Edit);
    EXPECT_TRUE(enabled(DBNavigator::Post));
    EXPECT_FALSE(enabled(DBNavigator::Edit));
    EXPECT_TRUE(enabled(DBNavigator::Next)); // moving posts first
    f.clickButton(DBNavigator::Cancel);
    EXPECT_EQ(f.t.state(), State::Browse);

    // Deleting asks first; No keeps the record.
    f.ui.yesNoAnswers = {false, true};
    f.clickButton(DBNavigator::Delete);
    EXPECT_EQ(f.ui.texts(platform::ScriptedUserInteraction::Shown::Question),
              QStringList{"Cancellare il record?"});
    EXPECT_EQ(f.d.db.scalar("SELECT COUNT(*) FROM clienti").toInt(), 3);
    f.clickButton(DBNavigator::Delete);
    EXPECT_EQ(f.d.db.scalar("SELECT COUNT(*) FROM clienti").toInt(), 2);
    EXPECT_EQ(f.codeNow(), "C2");
    EXPECT_EQ(f.grid->datasetModel()->rowCount(), 2);

    // A refused post is shown and the new record stays.
    f.ui.clear();
    f.t.fieldByName("RAGSOC").setRequired(true);
    f.clickButton(DBNavigator::Insert);
    EXPECT_EQ(f.t.state(), State::Insert);
    EXPECT_EQ(f.name->text(), "");
    f.enter(f.code);
    typeText(f.code, "C7");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.ui.texts(), QStringList{"Il campo Ragione sociale deve avere un valore."});
    EXPECT_EQ(f.t.state(), State::Insert);
    f.enter(f.name);
    typeText(f.name, "Settimo");
    f.clickButton(DBNavigator::Post);
    EXPECT_EQ(f.d.stored("C7", "RAGSOC").toString(), "Settimo");
    EXPECT_EQ(f.grid->currentIndex().row(), 2);

    // Only the moving buttons, as the list window shows them.
    f.nav->setVisibleButtons(DBNavigator::MoveButtons);
    EXPECT_TRUE(f.nav->button(DBNavigator::Next)->isVisible());
    EXPECT_FALSE(f.nav->button(DBNavigator::Insert)->isVisible());
}

TEST(DBControls, TheCardRendersWithGridAndControls)
{
    CardForm f;
    f.t.setRecNo(2);
    QApplication::processEvents();
    const QPixmap shot = f.form.grab();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(f.name->text(), "Beta Elettrica");
    // Set TARVELLO_UI_SHOT to a file name to look at the card.
    const QString path = qEnvironmentVariable("TARVELLO_UI_SHOT");
    if (!path.isEmpty())
        shot.save(path);
}

// A list whose rows come from elsewhere: the navigator hides insert and the
// grid may not add rows. No key, click or edit of an empty list starts a
// record; the rows it has are still changed in place. Given back the right,
// the grid adds rows again.
TEST(DBControls, AGridAndNavigatorWithoutInsertStartNoRecord)
{
    CardForm f;
    f.nav->setVisibleButtons(DBNavigator::AllButtons & ~DBNavigator::Buttons(DBNavigator::Insert));
    f.grid->setAllowsNewRows(false);
    auto &m = *f.grid->datasetModel();
    f.grid->setFocus();
    f.grid->setCurrentIndex(m.index(2, 1));
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Down}) {
        pressKey(f.grid, key);
        EXPECT_EQ(f.t.state(), State::Browse) << key;
        EXPECT_EQ(m.rowCount(), 3) << key;
    }
    EXPECT_FALSE(m.appendRow());
    EXPECT_FALSE(m.insertRowAtCurrent());
    EXPECT_EQ(f.t.state(), State::Browse);
    typeText(f.grid, "Gamma Spa");
    pressKey(f.grid, Qt::Key_Up);
    EXPECT_EQ(f.d.stored("C3", "RAGSOC").toString(), "Gamma Spa");

    // An empty list: the navigator's edit would start a new record.
    f.d.db.exec("DELETE FROM clienti");
    f.t.refresh();
    ASSERT_EQ(m.rowCount(), 0);
    EXPECT_FALSE(f.nav->button(DBNavigator::Edit)->isEnabled());
    f.nav->clickButton(DBNavigator::Edit);
    EXPECT_EQ(f.t.state(), State::Browse);
    pressKey(f.grid, Qt::Key_Insert);
    EXPECT_EQ(f.t.state(), State::Browse);

    // With insert offered again, both start a record as before.
    f.nav->setVisibleButtons(DBNavigator::AllButtons);
    EXPECT_TRUE(f.nav->button(DBNavigator::Edit)->isEnabled());
    f.nav->clickButton(DBNavigator::Edit);
    EXPECT_EQ(f.t.state(), State::Insert);
    f.nav->clickButton(DBNavigator::Cancel);
    f.grid->setAllowsNewRows(true);
    f.grid->setFocus();
    pressKey(f.grid, Qt::Key_Insert);
    EXPECT_EQ(f.t.state(), State::Insert);
    EXPECT_TRUE(f.ui.shown.isEmpty());
}
