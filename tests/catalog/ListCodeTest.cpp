// The code of the master-record lists of the "Tabelle" commands: the code a
// new record is asked for, and the typing search on it.

#include "WindowFixture.h"

#include "shell/TFSearch.h"
#include "tests/support/ModalScripts.h"

namespace {

class ListCode : public WindowFixture {
protected:
    int count(const char *table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    // "Nuovo" with each answer in turn, then "Esci".
    static std::function<void(QDialog &)> insertEach(int times)
    {
        // Captures times by value, so the returned driver still works after insertEach has
        // returned.
        return [times](QDialog &list) {
            for (int i = 0; i < times; ++i)
                click(list, "BitBtn3");
            click(list, "BitBtn2");
        };
    }
};

TEST_F(ListCode, AnEmptyOrBlankCodeIsRefusedInEveryList)
{
    startCatalog();
    const int customers = count("CLI00"), banks = count("Banca");
    // The same message is expected for every refusal, in both lists.
    const QString said = QStringLiteral("Il codice non può essere vuoto: nessuna scheda inserita.");
    for (const char *command : {"TabellaClienti", "TabellaBanche"}) {
        SCOPED_TRACE(command);
        answers.clear();
        // A null answer and a blank one, used by the two "Nuovo" clicks in turn; both are refused,
        // giving the message twice.
        answers.inputAnswers = {QString(), QStringLiteral("   ")};
        drivers.push_back(insertEach(2));
        trigger(command);
        EXPECT_TRUE(drivers.empty()); // no card was opened
        EXPECT_EQ(warnings(), (QStringList{said, said}));
    }
    EXPECT_EQ(count("CLI00"), customers);
    EXPECT_EQ(count("Banca"), banks);
    // Makes sure neither a null code nor an all-blank code got into CLI00.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM CLI00 WHERE CODICE IS NULL OR TRIM(CODICE) = ''").toInt(), 0);
}

// The same, with the list and its card run by the program's own exec().
TEST_F(ListCode, AnEmptyCodeIsRefusedWithTheRealModalList)
{
    startCatalog();
    catalogue->host().runModal = nullptr;
    const int customers = count("CLI00");
    testsupport::ModalScripts modal;
    modal.scripts.push_back(insertEach(1));
    answers.inputAnswers = {QString()};
    trigger("TabellaClienti");
    // Only the list was shown, so the refused code opened no card.
    EXPECT_EQ(modal.seen, QStringList{"FListaTab"});
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
    EXPECT_EQ(warnings(), QStringList{"Il codice non può essere vuoto: nessuna scheda inserita."});
    EXPECT_EQ(count("CLI00"), customers);
}

TEST_F(ListCode, TheTypingSearchFindsACodeWhateverTheCaseTyped)
{
    startCatalog();
    for (const char *typed : {"C", "c", "c0002", "C0002"}) {
        SCOPED_TRACE(typed);
        QString found, shown;
        drivers.push_back([&](QDialog &list) {
            auto *grid = child<ui::DBGrid>(list, "DBGrid1");
            drivers.push_back([&](QDialog &box) {
                auto *edit = static_cast<shell::TFSearch &>(box).EditSearch;
                // The first character went to the grid and opened the search box, so only the
                // rest, from mid(1), is typed into it.
                QTest::keyClicks(edit, QString::fromLatin1(typed).mid(1));
                shown = edit->text();
                QTest::keyClick(edit, Qt::Key_Return);
            });
            grid->setFocus();
            QTest::keyClicks(grid, QString::fromLatin1(typed).left(1));
            QApplication::processEvents();
            // The search moves the Cli00 table's current record, which is read here as the result.
            found = dati().Cli00->fieldByName(QStringLiteral("CODICE")).asString().trimmed();
            click(list, "BitBtn2");
        });
        trigger("TabellaClienti");
        EXPECT_TRUE(drivers.empty());
        // A single letter finds the first code that starts with it (C0001); the full code finds
        // C0002.
        const QString expected = QString::fromLatin1(typed).size() == 1 ? "C0001" : "C0002";
        EXPECT_EQ(found, expected);
        EXPECT_EQ(shown, QString::fromLatin1(typed).toUpper()); // the box shows it in capitals
    }
}

// "?" and a name in any case, typed in the customer list of the menu, with
// the list and the search box run by the program's own exec().
TEST_F(ListCode, TheSecondFieldSearchFindsANameWhateverTheCaseTyped)
{
    startCatalog();
    catalogue->host().runModal = nullptr;
    const struct {
        const char *typed;
        const char *found;
    } cases[] = {{"ross", "C0001"},  {"ROSS", "C0001"},    {"RoSsI i", "C0001"}, {"verdi", "C0003"},
                 {"bianchi", "C0002"}, {"r", "C0001"}, {"v", "C0003"}}; // one letter: not completed by the box
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        testsupport::ModalScripts modal;
        QString found, name;
        modal.scripts.push_back([&](QDialog &list) {
            auto *grid = child<ui::DBGrid>(list, "DBGrid1");
            // Moving to the last row first means that finding C0001 shows the search really moved
            // the cursor, instead of it staying on the first row.
            grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0));
            modal.scripts.push_back([&](QDialog &box) {
                auto *edit = static_cast<shell::TFSearch &>(box).EditSearch;
                QTest::keyClicks(edit, QString::fromLatin1(c.typed));
                QTest::keyClick(edit, Qt::Key_Return);
            });
            grid->setFocus();
            // "?" opens the search on the second field, the name, instead of on the code.
            QTest::keyClicks(grid, QStringLiteral("?"));
            QApplication::processEvents();
            found = dati().Cli00->fieldByName(QStringLiteral("CODICE")).asString().trimmed();
            const QModelIndex current = grid->currentIndex();
            name = grid->model()->index(current.row(), 1).data().toString().trimmed();
            click(list, "BitBtn2");
        });
        trigger("TabellaClienti");
        EXPECT_EQ(modal.seen, (QStringList{"FListaTab", "FSearch"}));
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        EXPECT_EQ(found, QString::fromLatin1(c.found));
        // Checks that the grid row shown matches the record found, by comparing its name with that
        // customer's RAGIONE.
        EXPECT_EQ(name, scalar(QStringLiteral("SELECT RAGIONE FROM CLI00 WHERE CODICE = ?1"), {found}).toString())
            << "the grid shows the customer found";
    }
}

} // namespace
