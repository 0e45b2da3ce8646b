/*
 * Drives the main cash-book window, TFContab, as a person would, with QTest keys and mouse clicks,
 * over a CashData database and a temporary program folder that holds Tarvello.ini. Window builds
 * the main window. By default each dialog passes through runModal, which records its object name
 * and hands it to onModal, and each report is captured as its title and rows instead of being
 * shown. With realModal, dialogs run with exec() and tests script them in opening order through
 * testsupport::ModalScripts. Messages go to the scripted answers unless messages points to the
 * program's own boxes. start() reads these switches once, so they must be set first.
 */
#include "cashbook/Dati.h"
#include "cashbook/TFCalcolatrice.h"
#include "cashbook/TFContab.h"
#include "cashbook/TFDettMov.h"
#include "cashbook/TFGrafico.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTabWidget>
#include <QValueAxis>
#include "cashbook/TFScad.h"
#include "cashbook/TFormTipi.h"
#include "tests/cashbook/CashFixture.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/Settle.h"

#include "engine/Table.h"
#include "platform/IniFile.h"
#include "platform/ScriptedUserInteraction.h"
#include "reports/ReportDialogs.h"
#include "reports/TFPreview.h"
#include "shell/MessageDialog.h"
#include "ui/DBCheckBox.h"
#include "ui/DBComboBox.h"
#include "ui/DBEdit.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"

#include <QAction>
#include <QListWidget>
#include <QMessageBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace cashbook;
using namespace cashtest;

namespace {

struct Window {
    CashData d;
    testsupport::TempDir prg;
    platform::ScriptedUserInteraction ui;
    std::unique_ptr<TFContab> w;
    // What each modal window does when it opens; by default it is cancelled.
    std::function<int(QDialog &)> onModal;
    // Object names of the dialogs passed to runModal, in the order they opened.
    QStringList opened;
    // The title and rows of each report the window asked to show, while previews is off.
    std::vector<std::pair<QString, std::vector<StampeRow>>> reports;
    // Reports go to their real preview instead of the list above.
    bool previews = false;
    // Dialogs run modally as the program runs them (tests script them with ModalScripts).
    bool realModal = false;
    // The messages, when not the scripted answers above.
    platform::IUserInteraction *messages = nullptr;
    // File names given to the preview's save dialog; a test pushes a path before it clicks the
    // save button.
    reports::ScriptedReportDialogs reportDialogs;

    void start()
    {
        // The message target is chosen here, once; setting messages after start() has no effect on
        // this window.
        w = std::make_unique<TFContab>(d.db, CassolvaFolders{prg.path(), "Cassolva", {}}, messages ? *messages : ui);
        if (!realModal)
            w->runModal = [this](QDialog &dialog) {
                opened << dialog.objectName();
                dialog.show();
                dialog.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
                // Without a script the dialog is rejected, as if cancelled.
                const int result = onModal ? onModal(dialog) : (dialog.reject(), int(QDialog::Rejected));
                // The dialog is hidden again so that it doesn't stay on screen over the next one.
                dialog.hide();
                return result;
            };
        if (previews)
            w->setReportDialogs(&reportDialogs);
        else
            w->showReport = [this](const QString &title, const std::vector<StampeRow> &rows) {
                // Only what the window would print is kept, so tests can compare the rows exactly.
                reports.emplace_back(title, rows);
            };
        w->show();
    }

    // The movements dataset behind the main grid; tests read its current record and state.
    engine::Table &movements() { return *w->Dati->TContab; }
    QString ini(const char *section, const char *key)
    {
        // The file is loaded anew on each call, so it shows what the window has written since.
        platform::IniFile f(prg.file("Tarvello.ini"));
        f.load();
        return f.readString(section, key);
    }
    void key(const char *text)
    {
        // Keys go to the movements grid, where "+" and "-" zoom the view in and out.
        QTest::keyClicks(w->RxDBGrid1, text);
    }
};

// Types into a data-aware line edit or combo box as a person would.
void typeInto(QWidget *widget, const QString &text)
{
    // Focus comes first so that leaving the field later reads what was typed, as it does for a
    // person.
    widget->setFocus();
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit()) {
        // In an editable combo box the old text is selected, so the keys replace it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), text);
        return;
    }
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        line->selectAll();
        // In a line edit the old text is selected and then erased; any other widget gets the keys
        // as they are.
        QTest::keyClick(line, Qt::Key_Backspace);
    }
    QTest::keyClicks(widget, text);
}

// A movement imported from the invoice FA 5 of 2024, with its instalments:
// number, amount and amount paid (none: nothing paid yet).
void addImportedMovement(CashData &d, const std::vector<std::tuple<const char *, double, QVariant>> &instalments)
{
    // The movement and its instalments share TIPODOC, ANNO and NMRO; an empty QVariant is passed
    // for an amount paid that was left empty.
    d.db.exec("INSERT INTO " + d.table("MOVIMENT.DBF")
              + " (DTEM, CIFR, SPEC, TIPODOC, ANNO, NMRO, RATA) VALUES ('2024-03-15', 1000, 'Fattura', 'FA', '2024', '         5', ' 0')");
    for (const auto &[rata, importo, imppag] : instalments)
        d.db.exec("INSERT INTO " + d.table("scadenze.DBF")
                      + " (TIPODOC, ANNO, NMRO, RATA, IMPORTO, IMPPAG) VALUES ('FA', '2024', '         5', ?, ?, ?)",
                  {rata, importo, imppag});
}

// The texts of a grid's column, top to bottom.
QStringList columnTexts(const QAbstractItemModel &m, const QString &title)
{
    int column = -1;
    // If several columns share the title, the last one wins; with none, column stays −1 and the
    // list comes back empty.
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.headerData(c, Qt::Horizontal).toString() == title)
            column = c;
    QStringList texts;
    for (int row = 0; column >= 0 && row < m.rowCount(); ++row)
        texts << m.index(row, column).data().toString().trimmed();
    return texts;
}

// What a person does to add an instalment in the grid: Insert, and Down on
// the last row (twice, as a second Down would post a new row); then the
// navigator's edit, which on an empty list would start a new row.
void tryToAddInstalments(TFScad &scad)
{
    ui::DBGrid *grid = scad.DBGrid1;
    const int rows = grid->model()->rowCount();
    grid->setFocus();
    // The last row is clicked so that Down is pressed from the last row, where a grid would
    // normally append.
    if (rows > 0)
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(rows - 1, 1)).center());
    for (Qt::Key key : {Qt::Key_Insert, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(grid, key);
        // Insert and both Downs must each leave the row count unchanged and the dataset in Browse.
        EXPECT_EQ(grid->model()->rowCount(), rows) << "after key " << key;
        EXPECT_EQ(grid->dataSource()->dataset()->state(), engine::Dataset::State::Browse) << "after key " << key;
    }
    if (rows == 0) {
        // On an empty list the Edit button is disabled, and clicking it anyway must still start no
        // row.
        EXPECT_FALSE(scad.DBNavigator1->button(ui::DBNavigator::Edit)->isEnabled());
        scad.DBNavigator1->clickButton(ui::DBNavigator::Edit);
        EXPECT_EQ(grid->dataSource()->dataset()->state(), engine::Dataset::State::Browse);
    }
}

// A modal script for a movement's detail: it opens the instalments
// ("&Scadenze"), which `onInstalments` works, and then closes the detail.
std::function<int(QDialog &)> instalmentsFromTheDetail(std::function<void(TFScad &)> onInstalments)
{
    // One script serves both dialogs: the detail's "&Scadenze" opens the instalments, which pass
    // through runModal into this same function, and the qobject_cast tells which dialog is
    // running.
    return [onInstalments](QDialog &dialog) {
        if (auto *detail = qobject_cast<TFDettMov *>(&dialog)) {
            detail->BitBtn3->click(); // "&Scadenze"
            // The detail is then cancelled with BitBtn2, so the movement itself is left unchanged.
            detail->BitBtn2->click();
            return dialog.result();
        }
        onInstalments(static_cast<TFScad &>(dialog));
        return dialog.result();
    };
}

} // namespace

TEST(TFContab, StartsOnAllMovementsAtTheLatestAndRegistersItself)
{
    Window t;
    t.d.addMovement({2024, 1, 5}, 10, "primo");
    t.d.addMovement({2024, 2, 5}, 20, "ultimo");
    // The window opens on the latest movement and writes its registration and index keys into
    // Tarvello.ini.
    t.start();
    EXPECT_EQ(t.w->windowTitle(), "Tutti i movimenti");
    EXPECT_EQ(t.movements().fieldByName("SPEC").asString(), "ultimo");
    EXPECT_EQ(t.ini("Moduli", "Cassolva"), "Cassolva");
    EXPECT_EQ(t.ini("Cassolva", "Installato"), "S");
    EXPECT_EQ(t.ini("Cassolva", "Attivo"), "S");
    EXPECT_EQ(t.ini("iCassolva", "MOVIMENT_DTEM"), "TARVELLO,MOVIMENT,DTEM,DTEM,F,T");
    EXPECT_TRUE(t.w->Dati->ShowDetail);
    EXPECT_EQ(t.w->RxDBGrid1->model()->headerData(0, Qt::Horizontal).toString(), "Giorno");
    // Closing sets "Attivo" back to "N" and closes the movements dataset.
    t.w->close();
    EXPECT_EQ(t.ini("Cassolva", "Attivo"), "N");
    EXPECT_FALSE(t.movements().isActive());
}

TEST(TFContab, KeysZoomThroughYearMonthWeekAndDay)
{
    Window t;
    t.d.addMovement({2006, 3, 12}, 1, "domenica prima");
    t.d.addMovement({2006, 3, 15}, 2, "mercoledì");
    t.d.addMovement({2006, 3, 19}, 3, "domenica");
    t.d.addMovement({2006, 3, 20}, 4, "lunedì dopo");
    t.d.addMovement({2007, 1, 1}, 5, "anno dopo");
    t.start();
    t.movements().first();
    // Each "+" narrows the view: the year 2006 holds four movements (2007 is out), March holds the
    // same four, the week from Monday 13 to Sunday 19 holds two and the day holds one. A "+" at
    // the day stays there, and "-" goes back to the week. The current record stays on Wednesday
    // throughout.
    t.movements().next(); // Wednesday 15 March 2006
    struct Step {
        const char *key;
        const char *caption;
        int rows;
    } steps[] = {
        {"+", "Movimenti dell'anno 2006", 4},
        {"+", "Movimenti del mese di Marzo 2006", 4},
        {"+", "Movimenti della settimana dal 13/03/2006 al 19/03/2006", 2},
        {"+", "Movimenti del giorno 15 Marzo 2006", 1},
        {"+", "Movimenti del giorno 15 Marzo 2006", 1},
        {"-", "Movimenti della settimana dal 13/03/2006 al 19/03/2006", 2},
    };
    for (const Step &s : steps) {
        t.key(s.key);
        EXPECT_EQ(t.w->windowTitle(), QString::fromUtf8(s.caption));
        EXPECT_EQ(t.w->RxDBGrid1->model()->rowCount(), s.rows) << s.caption;
        EXPECT_EQ(t.movements().fieldByName("SPEC").asString(), QString::fromUtf8("mercoledì"));
    }
    // The toolbar buttons do the same.
    t.w->ToolButton3->click();
    // Four clicks from the week view end on all movements, with all five rows.
    t.w->ToolButton3->click();
    t.w->ToolButton3->click();
    t.w->ToolButton3->click();
    EXPECT_EQ(t.w->windowTitle(), "Tutti i movimenti");
    EXPECT_EQ(t.w->RxDBGrid1->model()->rowCount(), 5);
}

TEST(TFContab, DoubleClickEditsAMovementInTheDetailForm)
{
    Window t;
    t.d.addMovement({2024, 5, 2}, 10, "Benzina", "Auto", "Carburante");
    t.start();
    t.onModal = [&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        EXPECT_TRUE(f.EditMode);
        EXPECT_EQ(f.DBComboBox1->text(), "Auto");
        // The comma is the decimal point, so "-45,5" is stored as −45.5.
        typeInto(f.RxDBCalcEdit1, "-45,5");
        typeInto(f.DBEdit1, "Gasolio");
        typeInto(f.DBComboBox4, "Bancomat");
        f.BitBtn1->click();
        return dialog.result();
    };
    const QRect cell = t.w->RxDBGrid1->visualRect(t.w->RxDBGrid1->model()->index(0, 1));
    // A double click on the first row's description opens that movement's detail in edit mode.
    QTest::mouseDClick(t.w->RxDBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(t.opened, QStringList({"FDettMov"}));
    EXPECT_EQ(t.d.db.scalar("SELECT CIFR FROM " + t.d.table("MOVIMENT.DBF")).toDouble(), -45.5);
    EXPECT_EQ(t.d.db.scalar("SELECT SPEC FROM " + t.d.table("MOVIMENT.DBF")).toString(), "Gasolio");
    // The means typed on OK is added to the window's list of means.
    EXPECT_EQ(t.w->Dati->means(), QStringList({"Bancomat"}));
    EXPECT_EQ(t.movements().state(), engine::Dataset::State::Browse);
    EXPECT_TRUE(t.ui.texts().isEmpty()) << t.ui.texts().join("|").toStdString();
}

TEST(TFContab, TheAmountReadsAMillionWithItsPointsAndRefusesWhatIsNoNumber)
{
    Window t;
    t.d.addMovement({2024, 5, 2}, 10, "Benzina", "Auto", "Carburante");
    t.start();
    QStringList refusals;
    t.onModal = [&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        // "1,2,3" has two commas and is no number. The FocusOut sent below reads the field, the
        // refusal is recorded, and the stored amount stays 10.
        typeInto(f.RxDBCalcEdit1, "1,2,3");
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason); // leaving the field reads it
        QApplication::sendEvent(f.RxDBCalcEdit1, &out);
        refusals = t.ui.texts();
        EXPECT_EQ(t.d.db.scalar("SELECT CIFR FROM " + t.d.table("MOVIMENT.DBF")).toDouble(), 10);
        // Points separate thousands, so "1.000.000" is read as one million.
        typeInto(f.RxDBCalcEdit1, "1.000.000");
        f.BitBtn1->click();
        return dialog.result();
    };
    t.w->RxDBGrid1DblClick();
    EXPECT_EQ(refusals, QStringList{"«Importo»: «1,2,3» non è un numero valido."});
    EXPECT_EQ(t.d.db.scalar("SELECT CIFR FROM " + t.d.table("MOVIMENT.DBF")).toDouble(), 1000000);
}

TEST(TFContab, NewMovementAddsItsAreaAndObjectOnce)
{
    Window t;
    t.start();
    auto enter = [&](const char *date, const char *area, const char *object) {
        // The texts are copied into the script, which stays in onModal after enter returns.
        t.onModal = [&, date, area, object](QDialog &dialog) {
            auto &f = static_cast<TFDettMov &>(dialog);
            EXPECT_FALSE(f.EditMode);
            typeInto(f.DBDateEdit1, date);
            typeInto(f.RxDBCalcEdit1, "12");
            typeInto(f.DBComboBox1, area);
            typeInto(f.DBComboBox2, object);
            f.BitBtn1->click();
            return dialog.result();
        };
        t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
    };
    // " Auto " with its blanks and "Auto" count as one area, and the object "Carburante" is
    // entered twice, so only one row of each is added.
    enter("01/03/2024", " Auto ", "Carburante");
    enter("02/03/2024", "Auto", "Carburante");
    EXPECT_EQ(t.opened, QStringList({"FDettMov", "FDettMov"}));
    EXPECT_TRUE(t.ui.texts().isEmpty()) << t.ui.texts().join("|").toStdString();
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 2);
    EXPECT_EQ(t.d.count("AREE.DBF"), 1);
    EXPECT_EQ(t.d.count("OGGETTI.DBF"), 1);
    EXPECT_EQ(t.w->Dati->areas(), QStringList({"Auto"}));
    // The movement takes the area without its blanks, so both are one area;
    // the currency follows its date.
    EXPECT_EQ(t.d.count("MOVIMENT.DBF", "AREA = 'Auto' AND VALUTA = 'EUR'"), 2);
    // No means was typed, so no means row is added.
    EXPECT_EQ(t.d.count("MEZZI.DBF"), 0);

    // Leaving the area box lists that area's objects.
    t.onModal = [&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        typeInto(f.DBComboBox1, "Auto");
        // Moving the focus to the description leaves the area box, and that refills the objects
        // for the typed area: one for Auto, none for Casa.
        f.DBEdit1->setFocus();
        EXPECT_EQ(f.DBComboBox2->count(), 1);
        EXPECT_EQ(f.DBComboBox2->itemText(0), "Carburante");
        typeInto(f.DBComboBox1, "Casa");
        f.DBEdit1->setFocus();
        EXPECT_EQ(f.DBComboBox2->count(), 0);
        f.BitBtn2->click();
        return dialog.result();
    };
    t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
    // The cancelled new movement is not stored, and the dataset is back in Browse.
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 2); // cancelled
    EXPECT_EQ(t.movements().state(), engine::Dataset::State::Browse);
}

// A means, area or object typed with other blanks or letters of another case
// takes the listed one: the movement stores it as listed and no second entry
// appears beside it.
TEST(TFContab, ATypedMeansAreaOrObjectTakesTheListedOneWhateverItsCaseAndBlanks)
{
    Window t;
    t.d.addMovement({2024, 3, 1}, 12, "Benzina", "Auto", "Carburante");
    t.d.db.exec("INSERT INTO " + t.d.table("MEZZI.DBF") + " (MEZZ) VALUES ('CONTANTI')");
    t.d.db.exec("INSERT INTO " + t.d.table("AREE.DBF") + " (AREA) VALUES ('Auto')");
    t.d.db.exec("INSERT INTO " + t.d.table("OGGETTI.DBF") + " (AREA, OGGE) VALUES ('Auto', 'Carburante')");
    t.start();
    const struct {
        const char *means, *area, *object;
    } typed[] = {{"contanti ", "auto ", "carburante"}, {" Contanti", " AUTO", " Carburante "}, {"CONTANTI", "Auto", "Carburante"}};
    int n = 0;
    for (const auto &c : typed) {
        t.onModal = [&](QDialog &dialog) {
            auto &f = static_cast<TFDettMov &>(dialog);
            typeInto(f.DBDateEdit1, "02/03/2024");
            typeInto(f.RxDBCalcEdit1, "5");
            typeInto(f.DBComboBox1, c.area);
            typeInto(f.DBComboBox2, c.object);
            typeInto(f.DBComboBox4, c.means);
            f.BitBtn1->click();
            return dialog.result();
        };
        t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
        ++n;
        // After n entries, n movements hold the listed spellings and the lists still have one
        // entry each.
        EXPECT_EQ(t.d.count("MOVIMENT.DBF", "MEZZ = 'CONTANTI' AND AREA = 'Auto' AND OGGE = 'Carburante'"), n)
            << "typed «" << c.means << "», «" << c.area << "», «" << c.object << "»";
        EXPECT_EQ(t.w->Dati->means(), QStringList({"CONTANTI"})) << c.means;
        EXPECT_EQ(t.w->Dati->areas(), QStringList({"Auto"})) << c.area;
        EXPECT_EQ(t.d.count("OGGETTI.DBF"), 1) << c.object;
    }
    EXPECT_TRUE(t.ui.texts().isEmpty()) << t.ui.texts().join("|").toStdString();
}

// A new movement opens with the keyboard in its date: the digits typed at
// once are the date stored; a date that is none is refused naming the field,
// and the movement stays in the form, unstored, until it is mended.
TEST(TFContab, TheNewMovementsDateIsTypedAtOnceOrRefusedNamingTheField)
{
    Window t;
    t.start();
    QStringList refusals;
    bool stayed = false;
    t.onModal = [&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        // The new movement opens with the keyboard already in its date.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == f.DBDateEdit1; }));
        // The digits "31022026" make 31/02/2026, a day that doesn't exist; the Tab that leaves the
        // field brings the refusal.
        QTest::keyClicks(QApplication::focusWidget(), "31022026");
        QTest::keyClick(f.DBDateEdit1, Qt::Key_Tab);
        refusals = t.ui.texts(); // on leaving the date
        t.ui.clear();
        // The keyboard stays in the date, its value selected whole.
        EXPECT_TRUE(f.DBDateEdit1->hasFocus());
        EXPECT_EQ(f.DBDateEdit1->selectedText(), f.DBDateEdit1->displayText());
        typeInto(f.RxDBCalcEdit1, "12");
        // The same date typed with slashes is refused again, this time on OK, and the form stays
        // open.
        typeInto(f.DBDateEdit1, "31/02/2026");
        f.BitBtn1->click();
        refusals += t.ui.texts(); // on OK, the date as typed
        stayed = f.isVisible() && f.result() != QDialog::Accepted;
        // Typed next without selecting first: it replaces what is shown.
        QTest::keyClicks(QApplication::focusWidget(), "15122026");
        f.BitBtn1->click();
        return dialog.result();
    };
    t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
    const QString refusal = QString::fromUtf8("«Data movimento»: «31/02/2026» non è una data valida.");
    EXPECT_EQ(refusals, QStringList({refusal, refusal}));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 1);
    EXPECT_EQ(t.d.count("MOVIMENT.DBF", "DTEM = '2026-12-15' AND CIFR = 12"), 1);
}

// A movement without an amount, or with a zero amount and no description,
// is refused when the person confirms it: the detail form says why and
// stays, with what was typed, and nothing is stored; given a description,
// the zero movement is stored. Run as the program runs the detail form,
// modally.
TEST(TFContab, AnEmptyMovementIsRefusedWithAMessageAndNotStored)
{
    Window t;
    // The detail runs with exec() here, so its scripts come from ModalScripts instead of onModal.
    t.realModal = true;
    t.start();
    const QString refused = QString::fromUtf8("Il movimento non ha né importo né descrizione e non viene registrato.\n"
                                              "Scrivere l'importo o la descrizione, oppure scegliere Annulla.");
    testsupport::ModalScripts modal;
    bool stayed = false;
    // Confirmed empty, then given up with Annulla: the amount is what it lacks.
    modal.scripts.push_back([&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        typeInto(f.DBDateEdit1, "03/05/2024");
        // Only a date is given, so OK brings TDati::MissingAmount and the form stays open.
        f.BitBtn1->click();
        stayed = f.isVisible();
        // Annulla gives the movement up, and nothing is stored.
        f.BitBtn2->click();
    });
    t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
    EXPECT_TRUE(stayed) << "the form stays open";
    EXPECT_EQ(t.ui.texts(), QStringList{TDati::MissingAmount});
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 0);
    EXPECT_EQ(t.movements().state(), engine::Dataset::State::Browse);

    // Confirmed with a zero amount and no description, then given a
    // description: stored once.
    t.ui.clear();
    modal.scripts.push_back([&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        typeInto(f.DBDateEdit1, "03/05/2024");
        typeInto(f.RxDBCalcEdit1, "0");
        // A description of blanks counts as none, so a zero amount with it is refused with the
        // text above.
        typeInto(f.DBEdit1, "   ");
        f.BitBtn1->click();
        stayed = f.isVisible();
        // With a description, the zero movement is accepted and stored once.
        typeInto(f.DBEdit1, "Benzina");
        f.BitBtn1->click();
    });
    t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(t.ui.texts(), QStringList{refused});
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 1);
    EXPECT_EQ(t.d.count("MOVIMENT.DBF", "SPEC = 'Benzina' AND CIFR = 0"), 1);
    EXPECT_EQ(modal.seen, QStringList({"FDettMov", "FDettMov"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
}

// "+", a date, a description and a means of payment, the amount left empty:
// however the person keeps the movement (OK clicked, Return in a field or on
// OK, Space on OK) it is refused on the program's own box, naming the
// amount; the form stays with the keyboard in the amount and nothing is
// stored, not even the new means of payment. The amount typed next keeps it.
TEST(TFContab, AMovementWithoutAnAmountIsRefusedHoweverItIsKept)
{
    Window t;
    shell::PlainDialogs boxes;
    // The window talks through the program's own message boxes, which take the main window as
    // their owner once it exists.
    t.messages = &boxes;
    t.realModal = true;
    t.start();
    boxes.setOwner(t.w.get());
    struct Way {
        const char *name;
        std::function<void(TFDettMov &)> keep;
    };
    const Way ways[] = {
        {"OK clicked", [](TFDettMov &f) { QTest::mouseClick(f.BitBtn1, Qt::LeftButton); }},
        {"Return in the description",
         [](TFDettMov &f) {
             f.DBEdit1->setFocus();
             QTest::keyClick(f.DBEdit1, Qt::Key_Return);
         }},
        {"Return on OK",
         [](TFDettMov &f) {
             f.BitBtn1->setFocus();
             QTest::keyClick(f.BitBtn1, Qt::Key_Return);
         }},
        {"Space on OK",
         [](TFDettMov &f) {
             f.BitBtn1->setFocus();
             QTest::keyClick(f.BitBtn1, Qt::Key_Space);
         }},
    };
    int stored = 0;
    // Each way stores one movement once the amount is typed; stored counts the movements kept so
    // far.
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        testsupport::ModalScripts modal;
        QString refusal;
        bool stayed = false, keyboardInAmount = false;
        // The −1 values stay if the script never ran, which makes a failure easy to tell apart.
        int storedMeanwhile = -1, meansMeanwhile = -1;
        modal.scripts.push_back([&](QDialog &dialog) {
            auto &f = static_cast<TFDettMov &>(dialog);
            typeInto(f.DBDateEdit1, "03/05/2024");
            typeInto(f.DBEdit1, "Benzina");
            typeInto(f.DBComboBox4, "Contanti");
            // Keeping the movement opens the refusal box as a nested modal, which the second
            // script closes before this one goes on.
            way.keep(f);
            stayed = f.isVisible() && f.result() != QDialog::Accepted;
            storedMeanwhile = t.d.count("MOVIMENT.DBF");
            meansMeanwhile = t.d.count("MEZZI.DBF");
            keyboardInAmount = QTest::qWaitFor([&] { return QApplication::focusWidget() == f.RxDBCalcEdit1; });
            // "12,50" typed into the focused amount is stored as 12.5 when OK is clicked.
            QTest::keyClicks(QApplication::focusWidget(), "12,50");
            QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
        });
        // This script runs inside the detail's, on the message box: it records the box's text and
        // closes it with Return.
        modal.scripts.push_back([&](QDialog &d) {
            auto *box = qobject_cast<QMessageBox *>(&d);
            ASSERT_NE(box, nullptr) << d.metaObject()->className();
            refusal = box->text();
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
        EXPECT_EQ(refusal, TDati::MissingAmount);
        EXPECT_TRUE(refusal.contains(QString::fromUtf8("«Importo»")));
        EXPECT_TRUE(stayed) << "the form stays open";
        EXPECT_EQ(storedMeanwhile, stored) << "nothing stored on the refusal";
        // "Contanti" is already stored once an earlier way has kept its movement, so the table
        // holds one means from the second way on, and none before.
        EXPECT_EQ(meansMeanwhile, stored ? 1 : 0) << "no means of payment added on the refusal";
        EXPECT_TRUE(keyboardInAmount);
        EXPECT_EQ(modal.seen, QStringList({"FDettMov", "MessageDlg"}));
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        ++stored;
        EXPECT_EQ(t.d.count("MOVIMENT.DBF"), stored);
        EXPECT_EQ(t.d.count("MOVIMENT.DBF", "CIFR IS NULL"), 0);
        EXPECT_EQ(t.d.count("MOVIMENT.DBF", "CIFR = 12.5 AND SPEC = 'Benzina' AND MEZZ = 'Contanti'"), stored);
        EXPECT_EQ(t.movements().state(), engine::Dataset::State::Browse);
    }
}

TEST(TFContab, InstalmentsFormMarksPaidInstalments)
{
    Window t;
    t.d.db.exec("INSERT INTO " + t.d.table("MOVIMENT.DBF")
                + " (DTEM, CIFR, SPEC, TIPODOC, ANNO, NMRO, RATA) VALUES ('2024-03-15', 1000, 'Fattura', 'FA', '2024', '         5', ' 0')");
    // Both instalments are due 100: the first is paid 100 and the second only 50.
    for (auto [rata, paid] : {std::pair{" 1", 100}, std::pair{" 2", 50}})
        t.d.db.exec("INSERT INTO " + t.d.table("scadenze.DBF")
                        + " (TIPODOC, ANNO, NMRO, RATA, IMPORTO, IMPPAG) VALUES ('FA', '2024', '         5', ?, 100, ?)",
                    {rata, paid});
    t.start();
    int shownRows = -1;
    QStringList shown;
    t.onModal = instalmentsFromTheDetail([&](TFScad &scad) {
        shownRows = scad.DBGrid1->model()->rowCount();
        // Amounts with two decimals; numbers, the instalment's too, on the right.
        const QAbstractItemModel &m = *scad.DBGrid1->model();
        for (int row = 0; row < m.rowCount(); ++row) {
            QStringList cells;
            // Columns 0, 2 and 4 are the instalment's number, its amount and the amount paid; each
            // must be aligned to the right.
            for (int c : {0, 2, 4}) {
                cells << m.index(row, c).data().toString().trimmed();
                EXPECT_TRUE(m.index(row, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
            }
            shown << cells.join(QLatin1Char('|'));
        }
        scad.BitBtn1->click();
    });
    t.w->RxDBGrid1DblClick();
    EXPECT_EQ(t.opened, QStringList({"FDettMov", "FScad"}));
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(shown, QStringList({"1|100,00|100,00", "2|100,00|50,00"}));
    // Only the instalment paid in full is marked paid.
    EXPECT_EQ(t.d.count("scadenze.DBF", "PAGATO = 1"), 1);
    EXPECT_EQ(t.d.count("scadenze.DBF", "PAGATO = 1 AND RATA = ' 1'"), 1);
    // The instalments dataset is closed again when the forms close.
    EXPECT_FALSE(t.w->Dati->Scadenze->isActive());
}

TEST(TFContab, TheInstalmentsGridAddsNoRowByAnyKey)
{
    // An imported movement shows its two instalments. A movement typed by hand shows none, even
    // though a stray row with no document key is stored.
    struct Case {
        const char *name;
        bool imported;
        int rows;
    } const cases[] = {{"imported", true, 2}, {"typed by hand", false, 0}};
    for (const Case &c : cases) {
        Window t;
        if (c.imported) {
            addImportedMovement(t.d, {{" 1", 100, 100}, {" 2", 100, QVariant()}});
        } else {
            t.d.addMovement({2024, 5, 2}, 10, "Benzina");
            // A row left without its document by an earlier version shows under no movement.
            t.d.db.exec("INSERT INTO " + t.d.table("scadenze.DBF") + " (IMPORTO) VALUES (70)");
        }
        // Counted before the window starts, so any row added by a key would show as a difference.
        const int stored = t.d.count("scadenze.DBF");
        t.start();
        int shownRows = -1;
        t.onModal = instalmentsFromTheDetail([&](TFScad &scad) {
            // The navigator's Insert button is hidden in the instalments form.
            EXPECT_TRUE(scad.DBNavigator1->button(ui::DBNavigator::Insert)->isHidden());
            shownRows = scad.DBGrid1->model()->rowCount();
            tryToAddInstalments(scad);
            scad.BitBtn1->click();
        });
        t.w->RxDBGrid1DblClick();
        EXPECT_EQ(t.opened, QStringList({"FDettMov", "FScad"})) << c.name;
        EXPECT_EQ(shownRows, c.rows) << c.name;
        EXPECT_EQ(t.d.count("scadenze.DBF"), stored) << c.name;
        // The stray row stays where it is, still without a document key.
        EXPECT_EQ(t.d.count("scadenze.DBF", "TIPODOC IS NULL AND ANNO IS NULL AND NMRO IS NULL"), c.imported ? 0 : 1)
            << c.name;
        EXPECT_TRUE(t.ui.texts().isEmpty()) << c.name << ": " << t.ui.texts().join("|").toStdString();
    }
}

// The same window as the program runs it, from the movement's detail.
TEST(TFContab, InstalmentsRunModallyWithNothingPaidShownAsZeroAndTakeNoNewRow)
{
    Window t;
    t.realModal = true;
    // The first instalment has no amount paid stored; its column must read 0,00.
    addImportedMovement(t.d, {{" 1", 1234.5, QVariant()}, {" 2", 100, 100}});
    t.start();
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &dialog) {
        auto &detail = static_cast<TFDettMov &>(dialog);
        detail.BitBtn3->click(); // "&Scadenze", worked by the next script
        detail.BitBtn2->click();
    });
    QStringList amounts, paid;
    modal.scripts.push_back([&](QDialog &dialog) {
        auto &scad = static_cast<TFScad &>(dialog);
        amounts = columnTexts(*scad.DBGrid1->model(), "Importo");
        paid = columnTexts(*scad.DBGrid1->model(), QString::fromUtf8("Già pagato"));
        tryToAddInstalments(scad);
        scad.BitBtn1->click();
    });
    t.w->RxDBGrid1DblClick();
    EXPECT_EQ(modal.seen, QStringList({"FDettMov", "FScad"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(amounts, QStringList({"1.234,50", "100,00"}));
    EXPECT_EQ(paid, QStringList({"0,00", "100,00"}));
    EXPECT_EQ(t.d.count("scadenze.DBF"), 2);
    EXPECT_EQ(t.d.count("scadenze.DBF", "PAGATO = 1"), 1);
    // Only instalment 2, paid 100 of 100, is marked paid.
    EXPECT_EQ(t.d.count("scadenze.DBF", "PAGATO = 1 AND RATA = ' 2'"), 1);
    EXPECT_TRUE(t.ui.texts().isEmpty()) << t.ui.texts().join("|").toStdString();
}

// The amount paid typed into the last instalment and Down: the grid, which
// may not add rows, writes the amount and adds none; OK marks it paid.
TEST(TFContab, DownOnTheLastInstalmentWritesTheAmountPaidAndAddsNoRow)
{
    Window t;
    t.realModal = true;
    addImportedMovement(t.d, {{" 1", 100, 100}, {" 2", 250, QVariant()}});
    t.start();
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &dialog) {
        auto &detail = static_cast<TFDettMov &>(dialog);
        detail.BitBtn3->click(); // "&Scadenze", worked by the next script
        detail.BitBtn2->click();
    });
    int rows = -1;
    QString shown;
    modal.scripts.push_back([&](QDialog &dialog) {
        auto &scad = static_cast<TFScad &>(dialog);
        ui::DBGrid *grid = scad.DBGrid1;
        // A person clicks once the window is up and the grid laid out.
        ASSERT_TRUE(testsupport::waitLaidOut(grid));
        // Row 1, column 4 is the amount paid on the second and last instalment.
        const QModelIndex paid = grid->model()->index(1, 4);
        const QPoint at = grid->visualRect(paid).center();
        ASSERT_EQ(grid->indexAt(at), paid);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(grid->currentIndex(), paid);
        // Typing on the current cell opens its editor with "2"; the "50" that follows makes 250.
        QTest::keyClicks(grid, "2");
        QWidget *cell = QApplication::focusWidget();
        ASSERT_NE(cell, nullptr);
        EXPECT_NE(cell, grid) << "the cell opened";
        QTest::keyClicks(cell, "50");
        // Down on the last row writes 250 into the record and must not append a row.
        QTest::keyClick(cell, Qt::Key_Down);
        rows = grid->model()->rowCount();
        shown = grid->model()->index(1, 4).data().toString();
        scad.BitBtn1->click();
    });
    t.w->RxDBGrid1DblClick();
    EXPECT_EQ(modal.seen, QStringList({"FDettMov", "FScad"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(shown, "250,00");
    EXPECT_EQ(t.d.count("scadenze.DBF"), 2);
    // On OK, the instalment paid 250 of 250 is marked paid.
    EXPECT_EQ(t.d.count("scadenze.DBF", "RATA = ' 2' AND IMPPAG = 250 AND PAGATO = 1"), 1);
    EXPECT_TRUE(t.ui.texts().isEmpty()) << t.ui.texts().join("|").toStdString();
}

TEST(TFContab, ChartsAndReportsFromTheMenus)
{
    Window t;
    t.d.addMovement({2024, 5, 1}, 100, "a", "Auto");
    t.d.addMovement({2024, 5, 1}, -40, "b", "Casa");
    t.d.addMovement({2024, 5, 2}, 25, "c", "Auto");
    t.start();
    int page = -1;
    QStringList legend;
    std::vector<StampeRow> points;
    // One script serves both charts: it records the page shown, the legend and the line's points,
    // then closes the chart.
    t.onModal = [&](QDialog &dialog) {
        auto &g = static_cast<TFGrafico &>(dialog);
        page = g.PageControl1->currentIndex();
        legend = g.legendLabels();
        // An Italian window: its caption, its tabs and the amounts of its axes.
        EXPECT_EQ(g.windowTitle(), "Grafico");
        EXPECT_EQ(g.PageControl1->tabText(TFGrafico::Bar), "Barre");
        EXPECT_EQ(g.PageControl1->tabText(TFGrafico::Line), "Linea");
        QChartView *view = page == TFGrafico::Bar ? g.BarView : g.LineView;
        EXPECT_TRUE(view->chart()->localizeNumbers());
        EXPECT_EQ(view->chart()->locale().toString(1234.5, 'f', 2), "1.234,50");
        points = g.linePoints();
        g.accept();
        return dialog.result();
    };
    // The chart from the second popup menu opens on the bar page, one bar per area.
    t.w->PopupMenu2->findChild<QAction *>("Grafico1")->trigger();
    EXPECT_EQ(page, TFGrafico::Bar);
    // The shares match 40 and 125 out of 165: Casa's −40 counts by its size, and Auto's 100 and 25
    // make 125.
    EXPECT_EQ(legend, QStringList({"Casa  24,2%", "Auto  75,8%"}));
    // The button's own click opens the running balance, on the line page.
    t.w->ToolButton5->click(); // the button itself: the running balance
    EXPECT_EQ(page, TFGrafico::Line);
    // Drawn from the earliest day on the left.
    const std::vector<StampeRow> expected{{"01/05/2024", 60.0}, {"02/05/2024", 85.0}};
    EXPECT_EQ(points, expected);
    // The chart form the window keeps is back on its bar page once the line chart has closed.
    EXPECT_EQ(t.w->FGrafico->PageControl1->currentIndex(), TFGrafico::Bar);

    t.w->PopupMenu1->findChild<QAction *>("Report1")->trigger();
    ASSERT_EQ(t.reports.size(), 1u);
    EXPECT_EQ(t.reports[0].first, "Totale importi");
    // The total report sums all three movements: 100 − 40 + 25 = 85.
    EXPECT_EQ(t.reports[0].second[0], (StampeRow{"Totale importi", 85.0}));

    // A period report on the day view: the view stays, back on its first row.
    t.key("++++");
    const QString caption = t.w->windowTitle();
    t.w->PopupMenu1->findChild<QAction *>("Report6")->trigger();
    ASSERT_EQ(t.reports.size(), 2u);
    // Report 6 covers the whole month, not only the day in view.
    EXPECT_EQ(t.reports[1].second.size(), 4u); // the month's three movements and the period line
    EXPECT_EQ(t.w->windowTitle(), caption);
    // The report leaves the view as it was and moves the current record back to its first row.
    EXPECT_EQ(t.movements().recNo(), 1);
}

TEST(TFContab, AReportOpensInItsPreviewAndSavesAsPdf)
{
    // The guard keeps the save folder remembered by this test out of the user's settings.
    testsupport::UserSettingsGuard settingsGuard; // the folder saved in is remembered
    Window t;
    t.d.addMovement({2024, 5, 1}, 1500, "a", "Auto");
    t.d.addMovement({2024, 5, 2}, -250.5, "b", "Casa");
    t.d.addMovement({2024, 5, 3}, 2000, "c", "Auto");
    // Reports open in their real preview, which passes through runModal under the name
    // "ReportMov".
    t.previews = true;
    t.start();
    const QString pdf = t.prg.file("area.pdf");
    QStringList labels, amounts, totals, title;
    int pages = 0;
    t.onModal = [&](QDialog &dialog) {
        auto *preview = qobject_cast<reports::TFPreview *>(&dialog);
        // Any other dialog is rejected; the save dialog itself takes its file name from
        // reportDialogs.
        if (!preview)
            return int(QDialog::Rejected);
        title << preview->windowTitle();
        pages = preview->model().pageCount();
        const reports::Page &page = preview->model().pages[0];
        for (const reports::PageItem *i : page.itemsNamed("DESCRIZION"))
            labels << i->text;
        for (const reports::PageItem *i : page.itemsNamed("CIFR"))
            amounts << i->text;
        for (const char *name : {"Titolo", "Totale", "Pagina"})
            totals << (page.item(name) ? page.item(name)->text : QString());
        // The file name is queued before the click, because the preview asks for it while saving.
        t.reportDialogs.fileNames.push_back(pdf);
        QTest::mouseClick(preview->SavePdf, Qt::LeftButton);
        preview->reject();
        return int(QDialog::Rejected);
    };
    t.w->PopupMenu1->findChild<QAction *>("Report4")->trigger();
    EXPECT_EQ(t.opened, QStringList{"ReportMov"});
    EXPECT_EQ(title, QStringList{"Bilancio per area di attività"});
    EXPECT_EQ(pages, 1);
    // The areas last met first, the view line at the bottom; amounts grouped.
    ASSERT_EQ(labels.size(), 3);
    EXPECT_EQ(labels[0], "Casa");
    EXPECT_EQ(labels[1], "Auto");
    EXPECT_TRUE(labels[2].startsWith("INTERVALLO : [")) << labels[2].toStdString();
    // The view line prints no amount, so its empty text is removed before comparing.
    amounts.removeAll(QString());
    // Auto totals 1500 + 2000 = 3.500,00, and the report's total is 3500 − 250.5 = 3.249,50.
    EXPECT_EQ(amounts, (QStringList{"-250,50", "3.500,00"}));
    EXPECT_EQ(totals, (QStringList{"Bilancio per area di attività", "3.249,50", "Pagina n. 1"}));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file saved must begin with the PDF header.
    EXPECT_TRUE(f.read(5).startsWith("%PDF"));
    EXPECT_TRUE(t.ui.shown.isEmpty());
}

TEST(TFContab, ImportThroughTheChooser)
{
    Window t;
    // The document types differ in SCADENZE: '1', '0', '-1' and 'S'. By the list checked below,
    // Bolla with '0' isn't offered, and Strano with 'S' is offered but refused on import.
    t.d.db.exec("INSERT INTO " + t.d.table("DOC00.DBF") + " (DOC, DESCRIZION, SCADENZE) VALUES "
                "('FA', 'Fattura', '1'), ('BO', 'Bolla', '0'), ('FF', 'Fattura fornitore', '-1'), ('XX', 'Strano', 'S')");
    addDocument(t.d, DocHeader{.numero = 1, .instalments = {{1220, {2024, 4, 30}}}});
    t.start();
    QStringList offered;
    QString pick = "Fattura";
    t.onModal = [&](QDialog &dialog) {
        auto &c = static_cast<TFormTipi &>(dialog);
        EXPECT_EQ(c.windowTitle(), "Importa documento");
        offered.clear();
        for (int i = 0; i < c.ListView1->count(); ++i)
            offered << c.ListView1->item(i)->text();
        // OK stays disabled until a type is selected.
        EXPECT_FALSE(c.BitBtn1->isEnabled());
        for (int i = 0; i < c.ListView1->count(); ++i) {
            if (c.ListView1->item(i)->text() == pick)
                c.ListView1->item(i)->setSelected(true);
        }
        EXPECT_TRUE(c.BitBtn1->isEnabled());
        c.BitBtn1->click();
        return dialog.result();
    };
    t.w->ToolButton10->click();
    EXPECT_EQ(offered, QStringList({"Fattura", "Fattura fornitore", "Strano"}));
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 2);
    EXPECT_EQ(t.w->RxDBGrid1->model()->rowCount(), 2);
    EXPECT_EQ(t.d.count("scadenze.DBF"), 1);
    EXPECT_TRUE(t.w->Dati->ShowDetail);
    ASSERT_EQ(t.ui.texts().size(), 1);
    // A single message reports the import, starting with the count of documents imported.
    EXPECT_TRUE(t.ui.texts().first().startsWith("Importazione completata: documenti importati 1"));

    // A type whose sign is no whole number is refused with a clear message.
    t.ui.clear();
    pick = "Strano";
    t.w->ToolButton10->click();
    // The refusal is a warning; no movement is added by it.
    ASSERT_EQ(t.ui.texts(platform::ScriptedUserInteraction::Shown::Warning).size(), 1);
    EXPECT_TRUE(t.ui.texts().first().contains("non è un numero intero"));
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 2);
}

// A document whose figures are not those of its lines (changed and saved
// without the calculation) is named and left out: nothing of its old
// calculation reaches the cash book; the next run offers it again.
TEST(TFContab, ADocumentNotCalculatedIsNamedAndLeftOut)
{
    Window t;
    t.d.db.exec("INSERT INTO " + t.d.table("DOC00.DBF") + " (DOC, DESCRIZION, SCADENZE) VALUES ('FA', 'Fattura', '1')");
    // Document 1 is saved without its calculation; only document 2 reaches the cash book, giving
    // two movements and one instalment.
    addDocument(t.d, DocHeader{.numero = 1, .imponibile = 105, .iva = 23.10, .instalments = {{128.10, {2024, 4, 30}}},
                               .calcolato = false});
    addDocument(t.d, DocHeader{.numero = 2, .numdoc = "   13", .instalments = {{1220, {2024, 4, 30}}}});
    t.start();
    t.onModal = [&](QDialog &dialog) {
        auto &c = static_cast<TFormTipi &>(dialog);
        c.ListView1->item(0)->setSelected(true);
        c.BitBtn1->click();
        return dialog.result();
    };
    t.w->ToolButton10->click();
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 2);
    EXPECT_EQ(t.d.count("scadenze.DBF"), 1);
    const QStringList warnings = t.ui.texts(platform::ScriptedUserInteraction::Shown::Warning);
    ASSERT_EQ(warnings.size(), 1) << t.ui.texts().join('|').toStdString();
    // The warning names the document left out and the reason.
    EXPECT_TRUE(warnings.first().contains("Fattura n. 12 del 15/03/2024: documento non calcolato"))
        << warnings.first().toStdString();
}

// The program's own message boxes, owned by the main window as the program
// wires them: the message that follows the import chooser shows over the main
// window, not at the centre of the screen, although no window has the
// keyboard once the chooser has closed.
TEST(TFContab, TheMessageAfterTheImportChooserShowsOverTheMainWindow)
{
    Window t;
    shell::PlainDialogs dialogs;
    t.messages = &dialogs;
    t.realModal = true;
    t.d.db.exec("INSERT INTO " + t.d.table("DOC00.DBF") + " (DOC, DESCRIZION, SCADENZE) VALUES ('FA', 'Fattura', '1')");
    addDocument(t.d, DocHeader{.numero = 1, .instalments = {{1220, {2024, 4, 30}}}});
    t.start();
    // The boxes are owned by the main window, which exists only once start() has run.
    dialogs.setOwner(t.w.get());
    t.w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t.w.get()));

    QWidget *owner = nullptr;
    QString said;
    testsupport::ModalScripts modal;
    modal.scripts.push_back([](QDialog &dialog) {
        auto &c = static_cast<TFormTipi &>(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&c));
        c.ListView1->item(0)->setSelected(true);
        QTest::mouseClick(c.BitBtn1, Qt::LeftButton);
        // As under a window manager: the chooser gone, no window has the
        // keyboard until the next one takes it.
        QApplication::setActiveWindow(nullptr);
    });
    modal.scripts.push_back([&](QDialog &dialog) {
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        ASSERT_TRUE(box) << dialog.metaObject()->className();
        // The box's parent is recorded to prove it opened over the main window.
        owner = box->parentWidget();
        said = box->text();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    // A real mouse click on the import button, as a person would give it.
    QTest::mouseClick(t.w->ToolButton10, Qt::LeftButton);
    EXPECT_EQ(modal.seen, QStringList({"FormTipi", "MessageDlg"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_TRUE(said.startsWith("Importazione completata")) << said.toStdString();
    EXPECT_EQ(owner, t.w.get());
}

TEST(TFContab, SuspendedMovementsAreLimeGreen)
{
    Window t;
    t.d.addMovement({2024, 1, 1}, 10, "sospeso", {}, {}, true);
    t.d.addMovement({2024, 1, 2}, 10, "pagato");
    t.start();
    // The window is widened so that column 5 is on screen to be sampled.
    t.w->resize(900, 500);
    t.movements().first();
    // With no selection and no current cell, each row is painted in its own colour.
    t.w->RxDBGrid1->clearSelection();
    t.w->RxDBGrid1->setCurrentIndex({});
    const QImage image = t.w->RxDBGrid1->viewport()->grab().toImage();
    auto colourOfRow = [&](int row) {
        const QRect r = t.w->RxDBGrid1->visualRect(t.w->RxDBGrid1->model()->index(row, 5));
        // The pixel is taken just inside the cell's right edge, on the row's centre line.
        return image.pixelColor(r.right() - 3, r.center().y());
    };
    // The second row is not selected: white; the first is lime unless selected.
    EXPECT_EQ(colourOfRow(1), QColor(Qt::white));
    const QColor first = colourOfRow(0);
    EXPECT_TRUE(first == QColor(0, 255, 0) || first == t.w->RxDBGrid1->palette().color(QPalette::Highlight))
        << first.name().toStdString();
}

TEST(TFContab, WhileANewMovementIsEnteredEachRowKeepsTheColourOfItsOwnRecord)
{
    Window t;
    t.realModal = true; // the detail runs with exec(), as in the program
    t.d.addMovement({2024, 1, 1}, 10, "pagato 1");
    t.d.addMovement({2024, 1, 2}, 10, "sospeso 2", {}, {}, true);
    t.d.addMovement({2024, 1, 3}, 10, "pagato 3");
    t.d.addMovement({2024, 1, 4}, 10, "sospeso 4", {}, {}, true);
    t.d.addMovement({2024, 1, 5}, 10, "sospeso 5", {}, {}, true);
    t.start();
    t.w->resize(900, 500);
    ui::DBGrid *grid = t.w->RxDBGrid1;
    t.movements().first();
    // Pending events run so the grid is laid out before it is read.
    QApplication::processEvents();

    // Each row as shown: the description, the colour the model gives and
    // the colour painted at the row's right end.
    struct Row {
        QString text;
        QColor given, painted;
    };
    const auto rows = [grid] {
        const QImage image = grid->viewport()->grab().toImage();
        std::vector<Row> out;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex spec = grid->model()->index(row, 1);
            const QRect r = grid->visualRect(grid->model()->index(row, 5));
            out.push_back({spec.data().toString().trimmed(), spec.data(Qt::BackgroundRole).value<QBrush>().color(),
                           image.pixelColor(r.right() - 3, r.center().y())});
        }
        return out;
    };
    const QColor lime(0, 255, 0), white(Qt::white);
    const auto expectOwnColours = [&](const std::vector<Row> &shown, int newRow, const QColor &newColour) {
        ASSERT_EQ(shown.size(), 6u);
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(row);
            // The new row must have the colour given for it; every other row is lime if its
            // description starts with "sospeso" and white otherwise.
            const QColor own = row == newRow ? newColour : shown[row].text.startsWith("sospeso") ? lime : white;
            EXPECT_EQ(shown[row].given.name(), own.name()) << shown[row].text.toStdString();
            if (row != newRow) { // the new row is the current one, drawn selected
                EXPECT_EQ(shown[row].painted.name(), own.name()) << shown[row].text.toStdString();
            }
        }
    };

    // A new movement before the first row: the rows below keep their colours.
    testsupport::ModalScripts modal;
    std::vector<Row> entering, ticked;
    modal.scripts.push_back([&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        QApplication::processEvents();
        entering = rows();
        // The click lands near the checkbox's left edge, on its tick box.
        QTest::mouseClick(f.DBCheckBox1, Qt::LeftButton, {}, QPoint(6, f.DBCheckBox1->height() / 2));
        QApplication::processEvents();
        ticked = rows();
        f.BitBtn2->click();
    });
    t.w->DBNavigator1->clickButton(ui::DBNavigator::Insert);
    EXPECT_EQ(modal.seen, QStringList{"FDettMov"});
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    ASSERT_FALSE(entering.empty());
    EXPECT_TRUE(entering[0].text.isEmpty()) << "the new row is the first";
    expectOwnColours(entering, 0, white);
    // Ticked as suspended while entered: the new row turns lime, the others stay.
    expectOwnColours(ticked, 0, lime);
    // The new movement was cancelled, so only the five stored ones remain.
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 5); // cancelled
}

TEST(TFContab, AmountCalculatorWritesItsResult)
{
    Window t;
    t.d.addMovement({2024, 5, 2}, 10, "Spesa");
    t.start();
    QString shown;
    t.onModal = [&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        // The calculator runs through this script instead of its own modal loop.
        f.runCalculator = [&](QDialog &c) {
            auto &calc = static_cast<TFCalcolatrice &>(c);
            shown = calc.Display->text();
            // Starting from 10,00: × 3 gives 30, and + 1,5 = gives 31,50.
            for (const char *key : {"*", "3", "+", "1", ",", "5", "="})
                calc.findChild<QPushButton *>(QStringLiteral("Key") + key)->click();
            EXPECT_EQ(calc.Display->text(), "31,50");
            // OK writes the result into the amount, and the detail's OK stores 31.5.
            calc.press("OK");
            return calc.result();
        };
        f.findChild<QToolButton *>("Calcolatrice")->click();
        f.BitBtn1->click();
        return dialog.result();
    };
    t.w->RxDBGrid1DblClick();
    EXPECT_EQ(shown, "10,00");
    EXPECT_EQ(t.d.db.scalar("SELECT CIFR FROM " + t.d.table("MOVIMENT.DBF")).toDouble(), 31.5);
}

TEST(TFContab, TheCalculatorReadsAnAmountAsItShowsIt)
{
    Window t;
    t.d.addMovement({2024, 5, 2}, 1234.5, "Spesa");
    t.start();
    QString shown, result;
    t.onModal = [&](QDialog &dialog) {
        auto &f = static_cast<TFDettMov &>(dialog);
        f.runCalculator = [&](QDialog &c) {
            auto &calc = static_cast<TFCalcolatrice &>(c);
            shown = calc.Display->text();
            // The calculator reads "1.234,50" as 1234.5, so + 1 gives 1.235,50, stored as 1235.5.
            for (const char *key : {"+", "1", "="})
                calc.findChild<QPushButton *>(QStringLiteral("Key") + key)->click();
            result = calc.Display->text();
            calc.press("OK");
            return calc.result();
        };
        f.findChild<QToolButton *>("Calcolatrice")->click();
        f.BitBtn1->click();
        return dialog.result();
    };
    t.w->RxDBGrid1DblClick();
    EXPECT_EQ(shown, "1.234,50");
    EXPECT_EQ(result, "1.235,50");
    EXPECT_EQ(t.d.db.scalar("SELECT CIFR FROM " + t.d.table("MOVIMENT.DBF")).toDouble(), 1235.5);
}

TEST(TFContab, ARibaInvoiceWithChargesIsImportedWhole)
{
    // Goods 1.000,00 + VAT 220,00 + exempt collection charges 3,00 = 1.223,00,
    // in two RiBa instalments of 611,50.
    Window t;
    t.d.db.exec("INSERT INTO " + t.d.table("DOC00.DBF") + " (DOC, DESCRIZION, SCADENZE) VALUES ('FA', 'Fattura', '1')");
    // The movements and the instalments must each total 1.223,00, the charges included.
    addDocument(t.d, DocHeader{.numero = 1,
                               .instalments = {{611.50, {2024, 4, 30}}, {611.50, {2024, 5, 31}}},
                               .totspdoc = 3});
    t.start();
    t.onModal = [&](QDialog &dialog) {
        auto &c = static_cast<TFormTipi &>(dialog);
        c.ListView1->item(0)->setSelected(true);
        c.BitBtn1->click();
        return dialog.result();
    };
    t.w->ToolButton10->click();
    EXPECT_EQ(t.d.count("MOVIMENT.DBF"), 3);
    const double movements =
        t.d.db.scalar("SELECT SUM(CIFR) FROM " + t.d.table("MOVIMENT.DBF")).toDouble();
    const double instalments =
        t.d.db.scalar("SELECT SUM(IMPORTO) FROM " + t.d.table("scadenze.DBF")).toDouble();
    EXPECT_DOUBLE_EQ(movements, 1223.00);
    EXPECT_DOUBLE_EQ(instalments, 1223.00);
    // The charges get a movement of their own, marked RATA 'SP' and described after their invoice.
    EXPECT_EQ(t.d.db.scalar("SELECT SPEC FROM " + t.d.table("MOVIMENT.DBF") + " WHERE RATA = 'SP'").toString(),
              "Spese della fattura n. 12 del 15/03/2024");
    EXPECT_DOUBLE_EQ(t.d.db.scalar("SELECT CIFR FROM " + t.d.table("MOVIMENT.DBF") + " WHERE RATA = 'SP'").toDouble(), 3.00);
}

TEST(TFContab, TheRunningBalanceOfASingleDayIsDrawn)
{
    // One day, 100,00 - 40,00 = 60,00: a level line at 60,00 with its point marked.
    Window t;
    t.d.addMovement({2024, 5, 1}, 100, "a", "Auto");
    t.d.addMovement({2024, 5, 1}, -40, "b", "Casa");
    t.start();
    int points = -1;
    bool marked = false;
    double low = 0, high = 0;
    t.onModal = [&](QDialog &dialog) {
        auto &g = static_cast<TFGrafico &>(dialog);
        QLineSeries *line = g.lineSeries();
        EXPECT_TRUE(line);
        if (line) {
            // A single day must still be drawn as a line with at least two points, its point
            // marked.
            points = int(line->count());
            marked = line->pointsVisible();
            for (const QPointF &p : line->points())
                EXPECT_DOUBLE_EQ(p.y(), 60.0);
        }
        if (QValueAxis *axis = g.lineValueAxis()) {
            low = axis->min();
            high = axis->max();
        }
        g.accept();
        return dialog.result();
    };
    t.w->ToolButton5->click();
    EXPECT_GE(points, 2) << "a line needs two ends";
    EXPECT_TRUE(marked);
    // The value axis must reach both below and above 60,00, so the level line is not drawn on its
    // edge.
    EXPECT_LT(low, 60.0);
    EXPECT_GT(high, 60.0);
}
