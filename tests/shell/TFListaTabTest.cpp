#include "ListaTabFixture.h"

#include "engine/MemTable.h"
#include "shell/TFSearch.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBNavigator.h"
#include "ui/DatasetGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

// After every header: the checks below report to GoogleTest.
#include "tests/support/QtChecks.h"

using namespace listtest;
using platform::ScriptedUserInteraction;
using shell::TFListaTab;
using shell::TFSearch;
using Kind = ScriptedUserInteraction::Shown::Kind;

namespace {

// The script of the customer card: types into the company name (and the
// town, when given) and clicks OK.
std::function<void(QDialog &)> fillCard(const QString &name, const QString &town = {})
{
    return [name, town](QDialog &d) {
        auto &card = static_cast<CustomerCard &>(d);
        typeInto(card.ragione, name, true);
        if (!town.isEmpty())
            typeInto(card.citta, town, true);
        click(card.BitBtn1);
    };
}

// The script of the search box: types the rest and presses Enter, keeping
// the text shown before Enter.
std::function<void(QDialog &)> search(const QString &rest, QString *shown = nullptr)
{
    return [rest, shown](QDialog &d) {
        auto &box = static_cast<TFSearch &>(d);
        QTest::keyClicks(box.EditSearch, rest);
        if (shown)
            *shown = box.EditSearch->text();
        QTest::keyClick(box.EditSearch, Qt::Key_Return);
        QApplication::processEvents();
    };
}

} // namespace

TEST(TFListaTab, ShowsTheColumnsTheButtonsOfEditModeAndTheHint)
{
    ListFixture f;
    f.customers().setIndexName(QStringLiteral("RAGIONE")); // the caller's choice
    showActive(*f.list);
    TFListaTab &l = *f.list;
    EXPECT_EQ(l.windowTitle(), "Lista clienti / fornitori");
    EXPECT_EQ(f.customers().indexName(), "CODICE");
    EXPECT_TRUE(f.customers().isActive());
    ASSERT_EQ(l.DBGrid1->model()->columnCount(), 4);
    EXPECT_EQ(l.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "Ragione sociale");
    EXPECT_EQ(f.rows(), 4);
    EXPECT_EQ(l.DBGrid1->model()->index(0, 1).data().toString(), "BIANCHI LUIGI");
    EXPECT_TRUE(l.BitBtn3->isVisible());
    EXPECT_TRUE(l.BitBtn4->isVisible());
    EXPECT_TRUE(l.BitBtn5->isVisible());
    EXPECT_FALSE(l.BitBtn6->isVisible()); // no report
    EXPECT_FALSE(l.BitBtn1->isVisible());
    EXPECT_TRUE(l.BitBtn2->isVisible());
    EXPECT_EQ(l.StatusText->text(), TFListaTab::SearchHint);
    EXPECT_EQ(l.BitBtn3->text(), "Nuovo");
    EXPECT_EQ(l.BitBtn2->text(), "Esci");
    // The columns fill the grid: the last one takes what is left.
    EXPECT_TRUE(l.DBGrid1->horizontalHeader()->stretchLastSection());
    EXPECT_GE(l.width(), l.Panel1->sizeHint().width());

    // Hiding gives the table back closed, on its own index.
    l.reject();
    EXPECT_FALSE(f.customers().isActive());
    EXPECT_EQ(f.customers().indexName(), "RAGIONE");
    EXPECT_EQ(l.result(), QDialog::Rejected);
}

TEST(TFListaTab, AddFindChangeAndDeleteACustomer)
{
    ListFixture f;
    showActive(*f.list);
    TFListaTab &l = *f.list;

    // New: the code asked first (typed in lower case), then the card.
    f.ui.inputAnswers.push_back(QStringLiteral("ros01"));
    f.dialogs.scripts.push_back(fillCard(QStringLiteral("rossi mario"), QStringLiteral("Pavia")));
    click(l.BitBtn3);
    EXPECT_EQ(f.dialogs.seen, QStringList{"FDClienti"});
    EXPECT_EQ(f.ui.texts(Kind::Input), QStringList{"Codice"});
    EXPECT_EQ(f.stored("ROS01", "RAGIONE").toString(), "ROSSI MARIO"); // the card's edit is upper case
    EXPECT_EQ(f.stored("ROS01", "CITTA").toString(), "PAVIA");
    EXPECT_EQ(f.customers().state(), engine::Dataset::State::Browse);
    EXPECT_EQ(f.rows(), 5);

    // A code that exists is refused in a plain message; nothing is added.
    f.ui.inputAnswers.push_back(QStringLiteral("ver01"));
    click(l.BitBtn3);
    EXPECT_EQ(f.ui.texts(Kind::Message), QStringList{"Codice già inserito."});
    EXPECT_EQ(f.dialogs.seen.size(), 1);
    EXPECT_EQ(f.count(), 5);

    // Cancel in the code question adds nothing either.
    click(l.BitBtn3);
    EXPECT_EQ(f.count(), 5);

    // Find: typing "R" on the grid opens the search box, which completes the
    // key as the user types on.
    f.customers().first();
    QString completed;
    f.dialogs.scripts.push_back(search(QStringLiteral("OS"), &completed));
    f.typeOnGrid(QStringLiteral("R"));
    EXPECT_EQ(f.dialogs.seen.last(), "FSearch");
    EXPECT_EQ(completed, "ROS01");
    EXPECT_EQ(f.current(), "ROS01");
    EXPECT_EQ(f.gridRow(), 3);
    EXPECT_FALSE(TFSearch::IsOpen());

    // "?" searches the second field, the company name.
    f.dialogs.scripts.push_back(search(QStringLiteral("CAR")));
    f.typeOnGrid(QStringLiteral("?"));
    EXPECT_EQ(f.current(), "C0001");
    EXPECT_EQ(f.customers().indexName(), "RAGIONE");

    // Change: the card over the current record; OK writes it.
    f.dialogs.scripts.push_back(fillCard(QStringLiteral("CARLI & FIGLI SNC")));
    click(l.BitBtn4);
    EXPECT_EQ(f.stored("C0001", "RAGIONE").toString(), "CARLI & FIGLI SNC");

    // "&Annulla" on the card leaves the record as it was.
    f.dialogs.scripts.push_back([](QDialog &d) {
        auto &card = static_cast<CustomerCard &>(d);
        typeInto(card.citta, QStringLiteral("XX"));
        click(card.BitBtn2);
    });
    click(l.BitBtn4);
    EXPECT_EQ(f.stored("C0001", "CITTA").toString(), "TORINO");
    EXPECT_EQ(f.customers().state(), engine::Dataset::State::Browse);

    // Delete: the question first; No keeps the record, Yes deletes it.
    f.dialogs.scripts.push_back(search(QStringLiteral("OS01")));
    f.typeOnGrid(QStringLiteral("R"));
    ASSERT_EQ(f.current(), "ROS01");
    f.ui.yesNoAnswers = {false, true};
    click(l.BitBtn5);
    EXPECT_EQ(f.count(), 5);
    click(l.BitBtn5);
    EXPECT_EQ(f.ui.texts(Kind::Question),
              QStringList({"Vuoi cancellare la scheda selezionata?", "Vuoi cancellare la scheda selezionata?"}));
    EXPECT_EQ(f.ui.lastButtons(), platform::ScriptedUserInteraction::Shown::WarningYesNo); // the warning box
    EXPECT_EQ(f.count(), 4);
    EXPECT_TRUE(f.stored("ROS01", "CODICE").isNull());
    EXPECT_EQ(f.rows(), 4);
    EXPECT_TRUE(f.ui.texts(Kind::Warning).isEmpty());
}

TEST(TFListaTab, WithoutARunnerOfItsOwnTheSearchBoxAndTheCardRunModally)
{
    ListFixture f;
    f.list->RunModal = nullptr; // as a caller that has no runner of its own may leave it
    showActive(*f.list);
    testsupport::ModalScripts modal;
    modal.scripts.push_back(search(QStringLiteral("E")));
    f.typeOnGrid(QStringLiteral("V"));
    EXPECT_EQ(f.current(), "VER01");
    f.ui.inputAnswers.push_back(QStringLiteral("ros01"));
    modal.scripts.push_back(fillCard(QStringLiteral("rossi mario")));
    click(f.list->BitBtn3);
    EXPECT_EQ(modal.seen, (QStringList{"FSearch", "FDClienti"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(f.stored("ROS01", "RAGIONE").toString(), "ROSSI MARIO");
    EXPECT_TRUE(f.ui.texts(Kind::Warning).isEmpty()) << f.ui.texts().join(" | ").toStdString();
}

TEST(TFListaTab, ACardThatCannotBeShownIsSaidAndNothingChanges)
{
    struct Case {
        const char *name;
        bool withCard;
        QString said;
    } const cases[] = {
        {"no card", false, "Questa lista non ha una scheda in cui inserire o modificare i record."},
        {"card refused", true, "Impossibile aprire la scheda del record: Tabella in uso da un altro utente."},
    };
    for (const Case &c : cases) {
        ListFixture f;
        if (!c.withCard)
            f.list->DetailForm = nullptr;
        else
            f.list->RunModal = [](QDialog &) -> int {
                throw engine::EngineError(QStringLiteral("Tabella in uso da un altro utente."));
            };
        showActive(*f.list);
        f.ui.inputAnswers.push_back(QStringLiteral("ros01"));
        click(f.list->BitBtn3);
        click(f.list->BitBtn4);
        EXPECT_EQ(f.ui.texts(Kind::Warning), (QStringList{c.said, c.said})) << c.name;
        EXPECT_EQ(f.count(), 4) << c.name;
        EXPECT_EQ(f.customers().state(), engine::Dataset::State::Browse) << c.name;
    }
}

TEST(TFListaTab, SearchBoxCompletesAndCancelLeavesTheListWhereItWas)
{
    ListFixture f;
    showActive(*f.list);
    f.customers().last();

    // Escape in the box: nothing moves.
    f.dialogs.scripts.push_back([](QDialog &d) {
        QTest::keyClick(static_cast<TFSearch &>(d).EditSearch, Qt::Key_Escape);
    });
    f.typeOnGrid(QStringLiteral("B"));
    EXPECT_EQ(f.current(), "VER01");

    // Backspace removes the completion instead of bringing it back; the list
    // goes to the nearest key at or after what is left.
    QString shown;
    f.dialogs.scripts.push_back([&shown](QDialog &d) {
        auto &box = static_cast<TFSearch &>(d);
        EXPECT_EQ(box.EditSearch->text(), "C"); // the key that opened the box
        QTest::keyClicks(box.EditSearch, QStringLiteral("00"));
        EXPECT_EQ(box.EditSearch->text(), "C0001"); // completed from the third character
        QTest::keyClick(box.EditSearch, Qt::Key_Backspace);
        EXPECT_EQ(box.EditSearch->text(), "C00");
        QTest::keyClicks(box.EditSearch, QStringLiteral("02"));
        shown = box.EditSearch->text();
        QTest::keyClick(box.EditSearch, Qt::Key_Return);
    });
    f.typeOnGrid(QStringLiteral("C"));
    EXPECT_EQ(shown, "C0002");
    EXPECT_EQ(f.current(), "C0002");

    // A key after every code: the last record.
    f.dialogs.scripts.push_back(search(QStringLiteral("ZZ")));
    f.typeOnGrid(QStringLiteral("Z"));
    EXPECT_EQ(f.current(), "VER01");

    // "?" with no second index: nothing moves.
    f.list->reject();
    f.list->SecondIndexName.clear();
    showActive(*f.list);
    f.customers().first();
    f.dialogs.scripts.push_back(search(QStringLiteral("VERDI")));
    f.typeOnGrid(QStringLiteral("?"));
    EXPECT_EQ(f.current(), "BIA01");
}

TEST(TFListaTab, TheSecondFieldSearchFindsNamesWhateverTheCaseTyped)
{
    ListFixture f;
    f.db.exec(QStringLiteral("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE) VALUES ('ROS01', 'C', 'ROSSI MARIO'), "
                             "('VER02', 'C', 'VERDI MARIA'), ('F0001', 'F', 'Ferri e Figli')"));
    showActive(*f.list);
    const struct {
        const char *typed;     // after the "?" that opens the box
        const char *completed; // the box's text before Enter ("" when not completed)
        const char *found;
    } cases[] = {
        {"ross", "?ROSSI MARIO", "ROS01"},
        {"ROSS", "?ROSSI MARIO", "ROS01"},
        {"RoSs", "?ROSSI MARIO", "ROS01"},
        {"verdi m", "?VERDI MARIA", "VER02"}, // past VERDI ANNA
        {"c", "", "C0001"},                   // one letter: no completion, the nearest name
        {"ferri", "?Ferri e Figli", "F0001"}, // a name stored as it was typed
        {"zz", "", "VER02"},                  // after every name: the last
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        f.customers().first();
        QString shown;
        f.dialogs.scripts.push_back(search(QString::fromLatin1(c.typed), &shown));
        f.typeOnGrid(QStringLiteral("?"));
        if (*c.completed) {
            EXPECT_EQ(shown, QString::fromLatin1(c.completed));
        }
        EXPECT_EQ(f.current(), QString::fromLatin1(c.found));
        EXPECT_EQ(f.customers().indexName(), "RAGIONE");
        EXPECT_EQ(f.list->DBGrid1->model()->index(f.gridRow(), 0).data().toString(), QString::fromLatin1(c.found))
            << "the grid shows the record found";
    }
}

TEST(TFListaTab, ALowerCaseSecondFieldSearchInTheRealSearchBoxFindsTheName)
{
    ListFixture f;
    f.db.exec(QStringLiteral("INSERT INTO CLI00 (CODICE, TIPO, RAGIONE) VALUES ('ROS01', 'C', 'ROSSI MARIO'), "
                             "('VER02', 'C', 'VERDI MARIA')"));
    f.list->RunModal = nullptr; // the box runs with exec(), as in the program
    showActive(*f.list);
    testsupport::ModalScripts modal;
    for (const char *typed : {"ross", "ROSS", "rOSs"}) {
        SCOPED_TRACE(typed);
        f.customers().first();
        modal.scripts.push_back(search(QString::fromLatin1(typed)));
        f.typeOnGrid(QStringLiteral("?"));
        EXPECT_EQ(f.current(), "ROS01");
        EXPECT_EQ(f.current("RAGIONE"), "ROSSI MARIO");
    }
    EXPECT_EQ(modal.seen, QStringList({"FSearch", "FSearch", "FSearch"}));
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
}

TEST(TFListaTab, WithoutKeyFieldNoHintNoSearchAndNewRecordsWithoutCode)
{
    ListFixture f;
    f.customers().addCalculatedField(QStringLiteral("NOMECITTA"), engine::FieldType::Char, 60);
    f.list->KeyFieldName.clear();
    f.list->SecondFieldName.clear();
    f.list->AskCodeOnInsert = false;
    showActive(*f.list);
    EXPECT_TRUE(f.list->StatusText->text().isEmpty());
    f.typeOnGrid(QStringLiteral("V"));
    EXPECT_TRUE(f.dialogs.seen.isEmpty());

    // The record is appended with the calculated fields switched off.
    int insertCalcs = 0, calcsAtCard = -1;
    f.customers().onCalcFields = [&](engine::Dataset &d) {
        if (d.state() == engine::Dataset::State::Insert)
            ++insertCalcs;
    };
    auto fill = fillCard(QStringLiteral("SENZA CODICE"));
    f.dialogs.scripts.push_back([&](QDialog &d) {
        calcsAtCard = insertCalcs;
        fill(d);
    });
    click(f.list->BitBtn3);
    EXPECT_EQ(calcsAtCard, 0);
    EXPECT_GT(insertCalcs, 0); // and on again while the card is filled in
    EXPECT_TRUE(f.customers().autoCalcFields());
    EXPECT_TRUE(f.ui.texts(Kind::Input).isEmpty());
    EXPECT_EQ(f.count(), 5);
    EXPECT_EQ(f.db.scalar("SELECT COUNT(*) FROM CLI00 WHERE CODICE IS NULL AND RAGIONE = 'SENZA CODICE'").toInt(), 1);
}

TEST(TFListaTab, CodesWithPercentTakeTheNextFreeCode)
{
    ListFixture f;
    showActive(*f.list);
    f.ui.inputAnswers.push_back(QStringLiteral("c%"));
    f.dialogs.scripts.push_back(fillCard(QStringLiteral("NUOVO CLIENTE")));
    click(f.list->BitBtn3);
    EXPECT_EQ(f.stored("C0003", "RAGIONE").toString(), "NUOVO CLIENTE");

    // Without the data module such a code cannot be worked out: refused.
    f.list->Dati = nullptr;
    f.ui.inputAnswers.push_back(QStringLiteral("c%"));
    click(f.list->BitBtn3);
    EXPECT_EQ(f.ui.texts(Kind::Warning), QStringList{"Impossibile calcolare il prossimo codice."});
    EXPECT_EQ(f.count(), 5);
}

TEST(TFListaTab, ARefusedPostKeepsTheCardOpenWithWhatWasTyped)
{
    ListFixture f;
    f.customers().beforePost = [&f](engine::Dataset &ds) {
        if (ds.fieldByName(QStringLiteral("RAGIONE")).asString().isEmpty()) {
            f.ui.showWarning(QStringLiteral("Ragione sociale mancante."));
            engine::Abort();
        }
    };
    showActive(*f.list);
    f.ui.inputAnswers.push_back(QStringLiteral("NEW01"));
    bool stillOpen = false;
    f.dialogs.scripts.push_back([&](QDialog &d) {
        auto &card = static_cast<CustomerCard &>(d);
        typeInto(card.citta, QStringLiteral("LODI"));
        click(card.BitBtn1); // refused: no company name
        stillOpen = card.isVisible();
        EXPECT_EQ(card.citta->text(), "LODI");
        typeInto(card.ragione, QStringLiteral("NERI"));
        click(card.BitBtn1);
    });
    click(f.list->BitBtn3);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(f.ui.texts(Kind::Warning), QStringList{"Ragione sociale mancante."});
    EXPECT_EQ(f.stored("NEW01", "CITTA").toString(), "LODI");
    EXPECT_EQ(f.stored("NEW01", "RAGIONE").toString(), "NERI");

    // A card closed without OK drops the new row.
    f.ui.inputAnswers.push_back(QStringLiteral("NEW02"));
    f.dialogs.scripts.push_back([](QDialog &d) {
        typeInto(static_cast<CustomerCard &>(d).ragione, QStringLiteral("MAI SALVATO"));
        d.close();
    });
    click(f.list->BitBtn3);
    EXPECT_TRUE(f.stored("NEW02", "CODICE").isNull());
    EXPECT_EQ(f.customers().state(), engine::Dataset::State::Browse);
}

TEST(TFListaTab, FilterWithQuotesAndSqlLookingTextIsOnlyAValue)
{
    ListFixture f;
    const QString hostile = QStringLiteral("O'BRIEN\"; DROP TABLE CLI00; --");
    f.db.exec(QStringLiteral("INSERT INTO CLI00 (CODICE, RAGIONE) VALUES ('OBR01', ?1), ('X1', 'ALTRO')"), {hostile});

    // The safe form built from a value: only that customer.
    f.list->FilterText = shell::ListFilter::equals(QStringLiteral("RAGIONE"), hostile);
    showActive(*f.list);
    EXPECT_EQ(f.rows(), 1);
    EXPECT_EQ(f.current(), "OBR01");
    f.list->reject();
    EXPECT_EQ(f.count(), 6);

    // Text that tries to break out of its value, or that is no filter: the
    // message, an empty list, and the table untouched.
    const QStringList broken{
        QStringLiteral("RAGIONE='x' OR 1=1"),
        QStringLiteral("RAGIONE='x'; DROP TABLE CLI00"),
        QStringLiteral("RAGIONE='x"),
        QStringLiteral("NOSUCH='x'"),
        QStringLiteral("RAGIONE=x"),
    };
    for (const QString &text : broken) {
        SCOPED_TRACE(text.toStdString());
        f.ui.clear();
        f.list->FilterText = text;
        showActive(*f.list);
        EXPECT_EQ(f.rows(), 0);
        ASSERT_EQ(f.ui.texts().size(), 1);
        EXPECT_TRUE(f.ui.texts().first().startsWith("Filtro non valido: "));
        f.list->reject();
        EXPECT_EQ(f.count(), 6);
    }

    // After the list hides, the table is unfiltered again.
    f.customers().open();
    EXPECT_EQ(f.customers().recordCount(), 6);
    f.customers().close();

    // A filter limits the key search too: the search box completes only with
    // keys the list shows.
    f.list->FilterText = QStringLiteral("TIPO = 'C' AND CITTA <> 'COMO'");
    showActive(*f.list);
    EXPECT_EQ(f.rows(), 2);
    QString shown;
    f.dialogs.scripts.push_back(search(QStringLiteral("ER"), &shown));
    f.typeOnGrid(QStringLiteral("V"));
    EXPECT_EQ(shown, "VER");

    // Shown again without a filter: every row, and the search sees them all.
    f.list->reject();
    f.list->FilterText.clear();
    showActive(*f.list);
    EXPECT_EQ(f.rows(), 6);
    f.dialogs.scripts.push_back(search(QStringLiteral("ER"), &shown));
    f.typeOnGrid(QStringLiteral("V"));
    EXPECT_EQ(shown, "VER01");
    EXPECT_EQ(f.current(), "VER01");
}

TEST(TFListaTab, SelectModeHandsBackTheChosenValues)
{
    ListFixture f;
    TFListaTab &l = *f.list;
    l.SelectMode = true;
    l.KeyValue = QStringLiteral("C0002");
    l.ResultFields = QStringList{"CODICE", "RAGIONE", "CITTA", "INDIRIZZO"};
    showActive(l);
    EXPECT_EQ(f.current(), "C0002"); // positioned on the key value
    EXPECT_TRUE(l.BitBtn1->isVisible());
    EXPECT_FALSE(l.BitBtn3->isVisible());
    EXPECT_EQ(l.contextMenuPolicy(), Qt::CustomContextMenu);
    click(l.BitBtn1);
    EXPECT_EQ(l.result(), QDialog::Accepted);
    EXPECT_FALSE(l.isVisible());
    ASSERT_EQ(l.ResultValues.size(), 4);
    EXPECT_EQ(l.ResultValues[0].toString(), "C0002");
    EXPECT_EQ(l.ResultValues[1].toString(), "DELTA FORNITURE");
    EXPECT_EQ(l.ResultValues[2].toString(), "BERGAMO");
    EXPECT_TRUE(l.ResultValues[3].isNull());

    // The popup's "&Inserisci" works as Nuovo; without the popup only OK and Esci.
    showActive(l);
    f.ui.inputAnswers.push_back(QStringLiteral("POP01"));
    f.dialogs.scripts.push_back(fillCard(QStringLiteral("DAL MENU")));
    l.Inseriscinuovorecord1->trigger();
    EXPECT_EQ(f.stored("POP01", "RAGIONE").toString(), "DAL MENU");
    l.reject();
    l.SelectPopup = false;
    showActive(l);
    EXPECT_NE(l.contextMenuPolicy(), Qt::CustomContextMenu);
    l.reject();
}

TEST(TFListaTab, BooleanCellsToggleAndPostOnClick)
{
    ListFixture f;
    f.db.exec(QStringLiteral("UPDATE CLI00 SET DOCEMAIL = 1 WHERE CODICE = 'C0001'"));
    f.list->ColumnFields << QStringLiteral("DOCEMAIL");
    f.list->ColumnTitles << QStringLiteral("Mail");
    showActive(*f.list);
    QAbstractItemModel *m = f.list->DBGrid1->model();
    const QModelIndex cell = m->index(1, 4);
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::mouseClick(f.list->DBGrid1->viewport(), Qt::LeftButton, {},
                      f.list->DBGrid1->visualRect(cell).center());
    QApplication::processEvents();
    EXPECT_EQ(f.stored("C0001", "DOCEMAIL").toInt(), 0);
    EXPECT_EQ(f.customers().state(), engine::Dataset::State::Browse);
    // A click on a text cell changes nothing.
    QTest::mouseClick(f.list->DBGrid1->viewport(), Qt::LeftButton, {},
                      f.list->DBGrid1->visualRect(m->index(1, 1)).center());
    EXPECT_EQ(f.customers().state(), engine::Dataset::State::Browse);
}

TEST(TFListaTab, PrintRunsTheWiredReportWizard)
{
    ListFixture f;
    f.list->ReportName = QStringLiteral("Clienti");
    showActive(*f.list);
    EXPECT_TRUE(f.list->BitBtn6->isVisible());
    EXPECT_FALSE(f.list->BitBtn6->isEnabled()); // nothing wired yet
    f.list->reject();

    QString printed;
    f.list->ReportWizard = [&](engine::Table &t, const QString &report) { printed = t.tableName() + "/" + report; };
    showActive(*f.list);
    ASSERT_TRUE(f.list->BitBtn6->isEnabled());
    click(f.list->BitBtn6);
    EXPECT_EQ(printed, "CLI00.DBF/Clienti");
}

TEST(TFListaTab, KeepTableOpenLeavesTheCallersTableAsItWas)
{
    ListFixture f;
    f.customers().open();
    f.customers().setIndexName(QStringLiteral("RAGIONE"));
    f.list->KeepTableOpen = true;
    f.list->KeyValue = QStringLiteral("BIA01");
    showActive(*f.list);
    EXPECT_EQ(f.current(), "BIA01");
    f.list->reject();
    EXPECT_TRUE(f.customers().isActive());
    EXPECT_EQ(f.customers().indexName(), "RAGIONE");
    EXPECT_EQ(f.current(), "BIA01"); // the record the user moved to
}

TEST(TFListaTab, NoSecondSearchBoxWhileOneIsOpen)
{
    ListFixture f;
    showActive(*f.list);
    int boxes = 0;
    f.dialogs.scripts.push_back([&](QDialog &) {
        ++boxes;
        f.list->DBGrid1KeyPress(QLatin1Char('V')); // a key reaching the grid meanwhile
    });
    f.typeOnGrid(QStringLiteral("B"));
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(f.dialogs.seen, QStringList{"FSearch"});
}

TEST(TFListaTab, ListsAMemoryTable)
{
    ListFixture f;
    engine::MemTable mem(f.db);
    mem.setObjectName(QStringLiteral("QListino"));
    mem.addFieldDef(QStringLiteral("CODICE"), engine::FieldType::Char, 10);
    mem.addFieldDef(QStringLiteral("PREZZO"), engine::FieldType::Float, 0, 2);
    mem.addIndexDef({QStringLiteral("CODICE"), {QStringLiteral("CODICE")}});
    mem.createTable();
    mem.open();
    for (const char *code : {"A10", "B20", "B25", "C30"})
        mem.appendRecord({QString::fromLatin1(code), 1.5});
    f.list->Table = &mem;
    f.list->KeepTableOpen = true;
    f.list->KeyIndexName = f.list->KeyFieldName = QStringLiteral("CODICE");
    f.list->SecondIndexName = f.list->SecondFieldName = QString();
    f.list->ColumnFields = QStringList{"CODICE", "PREZZO"};
    f.list->ColumnTitles = QStringList{"Codice", "Prezzo"};
    f.list->DetailForm = nullptr;
    showActive(*f.list);
    EXPECT_EQ(f.rows(), 4);
    QString shown;
    f.dialogs.scripts.push_back(search(QStringLiteral("2"), &shown));
    f.typeOnGrid(QStringLiteral("B"));
    EXPECT_EQ(shown, "B2") << "two characters: not completed";
    EXPECT_EQ(mem.fieldByName(QStringLiteral("CODICE")).asString(), "B20") << "the nearest code";
    EXPECT_EQ(f.list->DBGrid1->model()->index(2, 1).data().toString(), "1,50");
    f.list->reject();
}

TEST(TFListaTab, OpensAMillionRowsAtOnce)
{
    ListFixture f;
    f.db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
        "INSERT INTO CLI00 (CODICE, RAGIONE) SELECT printf('K%07d', i), printf('CLIENTE %07d', 1000001 - i) FROM n"));
    showActive(*f.list);
    EXPECT_EQ(f.rows(), 1000004);
    f.dialogs.scripts.push_back(search(QStringLiteral("0999999")));
    f.typeOnGrid(QStringLiteral("K"));
    EXPECT_EQ(f.current(), "K0999999");
    EXPECT_EQ(f.gridRow(), 3 + 999999 - 1);
    f.dialogs.scripts.push_back(search(QStringLiteral("CLIENTE 0000002")));
    f.typeOnGrid(QStringLiteral("?"));
    EXPECT_EQ(f.current(), "K0999999");
    QTest::keyClick(f.list->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(f.gridRow(), f.rows() - 1);
}

// The list as a person sees it: the columns asked for, each titled and at
// least as wide as its title, rows in sight, the mail flag drawn as a check.
TEST(TFListaTab, ShowsItsColumnsTitledWholeWithRowsInSight)
{
    ListFixture f;
    f.list->ReportName = QStringLiteral("Clienti");
    f.list->ColumnFields = QStringList{"CODICE", "RAGIONE", "CITTA", "DOCEMAIL"};
    f.list->ColumnTitles = QStringList{"Codice", "Ragione sociale", "Città", "Mail"};
    f.db.exec(QStringLiteral("UPDATE CLI00 SET DOCEMAIL = 1 WHERE TIPO = 'C'"));
    showActive(*f.list);
    f.list->resize(f.list->width(), 300);
    QTRY_VERIFY(f.list->DBGrid1->isVisible());
    QAbstractItemModel *model = f.list->DBGrid1->model();
    QHeaderView *header = f.list->DBGrid1->horizontalHeader();
    QStringList titles;
    int mail = -1;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString title = model->headerData(c, Qt::Horizontal).toString();
        titles << title;
        if (title == QLatin1String("Mail"))
            mail = c;
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(title)) << title.toStdString();
    }
    EXPECT_EQ(titles, f.list->ColumnTitles);
    ASSERT_GT(model->rowCount(), 0);
    EXPECT_TRUE(f.list->DBGrid1->viewport()->rect().intersects(f.list->DBGrid1->visualRect(model->index(0, 0))));
    ASSERT_GE(mail, 0);
    bool checked = false;
    for (int r = 0; r < model->rowCount(); ++r)
        checked = checked || model->index(r, mail).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    EXPECT_TRUE(checked);
}
