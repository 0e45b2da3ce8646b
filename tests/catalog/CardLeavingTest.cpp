// The catalogue's cards with rows of their own (the customer's and the
// supplier's discounts, the article's pages, connections and group of
// alternatives) and the price-list card, worked as a person would and then
// left or kept: left by "&Annulla", Escape or the close box, every stored
// table is as it was; kept by OK, every change is stored.
//
// None of these cards asks whether to save: leaving it is the only "No".

#include "WindowFixture.h"

#include "catalog/TFNProdotto.h"
#include "core/Dati.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/ModalScripts.h"
#include "ui/DBNavigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace cardleaving {

// The order of these values matters: caseName indexes its array of names by int(Leave), so a new
// value must be added to both in the same position.
enum class Leave { Annulla, Escape, CloseBox, Ok };

// Leaves (or keeps) a card as a person does.
void leave(QDialog &card, Leave how)
{
    // Finds the button by object name and clicks it with the mouse; a missing button does nothing,
    // and the check at the end then fails because the card is still visible.
    const auto press = [&card](const char *button) {
        if (auto *b = card.findChild<QAbstractButton *>(QLatin1String(button)))
            QTest::mouseClick(b, Qt::LeftButton);
    };
    // Annulla and OK are buttons on the card; the close box and Escape go through the dialog
    // itself.
    switch (how) {
    case Leave::Annulla:
        press("BitBtn2");
        break;
    case Leave::Ok:
        press("BitBtn1");
        break;
    case Leave::CloseBox:
        // close() goes through the dialog's close event, as a click on the window's close box
        // does.
        card.close();
        break;
    case Leave::Escape:
        // Escape leaves the cell or field first, then the card.
        card.activateWindow();
        // The card must be the active window so that focusWidget() returns the field or grid
        // inside it and not a widget of another window.
        QApplication::setActiveWindow(&card);
        // Up to four Escapes, stopping as soon as the card is hidden: an open cell or a field may
        // take the first ones before the card itself closes. A key goes to the focused widget only
        // when that widget is inside the card; otherwise it goes to the card.
        for (int i = 0; i < 4 && card.isVisible(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && card.isAncestorOf(focus) ? focus : &card, Qt::Key_Escape);
            QApplication::processEvents();
        }
        break;
    }
    // Every way of leaving, OK included, must close the card.
    EXPECT_FALSE(card.isVisible()) << "the card is left";
}

// One card to test: how its list is reached, which record is opened, what is seeded, how the card
// is worked and what OK must store.
struct CardCase {
    const char *name;
    const char *command;     // the "Tabelle" command that lists the records
    const char *rowField;    // the list's column of the record's code
    // A null row makes the test press the list's "Nuovo" button (BitBtn3) instead of selecting a
    // record and pressing BitBtn4.
    const char *row;         // the record's code in the list; null: "Nuovo"
    // Given to the code prompt as a scripted input answer; ArticoloNuovo leaves this null and
    // types its code into the card's CODICE field.
    const char *newCode;     // the code typed for a new record
    QStringList seed;        // stored before the card opens
    // Works the card (fields and rows) as a person would.
    std::function<void(class CardLeaving &, QDialog &)> work;
    // Kept: the statements and what each reads back.
    QList<QPair<QString, QString>> kept;
};

// The parameter pairs an index into cards() with a way of leaving, so each card is run once per
// Leave value.
class CardLeaving : public WindowFixture, public ::testing::WithParamInterface<std::tuple<int, Leave>> {
public:
    using DocumentsFixture::answers;
    using DocumentsFixture::child;
    using DocumentsFixture::click;
    using DocumentsFixture::clickRow;
    using DocumentsFixture::type;
    // The card's edit fields are named "Edit_" followed by the table's field name.
    static QLineEdit *edit(QDialog &card, const char *field)
    {
        return child<QLineEdit>(card, (QStringLiteral("Edit_") + QLatin1String(field)).toLatin1().constData());
    }
    static ui::DBGrid *listGrid(QDialog &list) { return list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")); }

    // The discount list of the customer card: a row added, one changed and
    // one removed, through the list's own buttons and the discount card.
    void workDiscounts(QDialog &card, const QList<QStringList> &add, const QString &change, const QString &percent,
                       const QString &remove)
    {
        // The lambda captures by value because it runs later, when the card's BitBtn3 opens the
        // discount list, and must not depend on workDiscounts' arguments.
        drivers.push_back([=, this](QDialog &list) {
            EXPECT_EQ(list.windowTitle(), "Tabella sconti e ricarichi cliente / fornitore");
            for (const QStringList &row : add) {
                // One discount card per added row: its driver is queued just before the list's
                // BitBtn3 opens that card.
                drivers.push_back([row](QDialog &discount) {
                    type(edit(discount, "SIGF"), row[0]);
                    type(edit(discount, "FAMIGLIA"), row[1]);
                    type(edit(discount, "SCONTO1"), row[2]);
                    click(discount, "BitBtn1");
                });
                click(list, "BitBtn3");
            }
            // The row to change is selected first, so BitBtn4 opens its discount card, where only
            // SCONTO1 is retyped.
            EXPECT_TRUE(clickRow(listGrid(list), QStringLiteral("SIGF"), change));
            drivers.push_back([percent](QDialog &discount) {
                type(edit(discount, "SCONTO1"), percent);
                click(discount, "BitBtn1");
            });
            click(list, "BitBtn4");
            EXPECT_TRUE(clickRow(listGrid(list), QStringLiteral("SIGF"), remove));
            // Queued before BitBtn5, which asks to confirm the deletion; true answers yes.
            answers.yesNoAnswers.push_back(true);
            click(list, "BitBtn5");
            // The expected count covers only the two callers. Cliente: 2 seeded rows of C0002 plus
            // 1 added, minus 1 removed, gives 1 + 1 = 2. FornitoreNuovo: 0 seeded plus 3 added,
            // minus 1, gives 3 - 1 = 2.
            EXPECT_EQ(listGrid(list)->model()->rowCount(), add.size() + (add.size() > 1 ? -1 : 1));
            click(list, "BitBtn2");
        });
        click(card, "BitBtn3");
    }

    // Types rows into one of the article's grids, from its first editable cell.
    static void typeRow(catalog::TFNProdotto &card, ui::DBGrid *grid, const QStringList &cells)
    {
        // Shows the grid's page first, so the grid can take the focus and the keys.
        card.PageControl1->setCurrentWidget(grid->parentWidget());
        grid->setFocus();
        QApplication::processEvents();
        const auto press = [](Qt::Key key) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QApplication::processEvents();
        };
        // Insert starts a new row in the grid.
        press(Qt::Key_Insert);
        for (const QString &text : cells) {
            // Compares addresses, not text, so Tab comes before every cell except the first one,
            // even when two cells hold the same text.
            if (&text != &cells.first())
                press(Qt::Key_Tab);
            // Typed one character at a time, each as its own key click into whatever widget has
            // the focus.
            for (const QChar ch : text)
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
        }
        press(Qt::Key_Down); // the row is posted, the next one starts
    }
};

// Built once and shared by the test and caseName; the Range(0, 5) in the instantiation must match
// its five entries.
const QList<CardCase> &cards()
{
    static const QList<CardCase> list = {
        {"Cliente",
         "TabellaClienti",
         "CODICE",
         "C0002",
         nullptr,
         {"INSERT INTO sco00 (CODCLI, SIGF, FAMIGLIA, SCONTO1) VALUES ('C0002', 'ABB', 'FAM2', 5), "
          "('C0002', 'VIM', 'FAM3', 7), ('C0001', 'BTI', 'FAM1', 3)"},
         [](CardLeaving &t, QDialog &card) {
             // The kept checks read RAGIONE back in capitals, so the text typed here in mixed case
             // is compared as upper case.
             t.type(t.edit(card, "RAGIONE"), QStringLiteral("Rossi Impianti modificata"));
             // Typed with a decimal comma, "12,5" is read back as 12.5. After adding BTI, setting
             // ABB to 9 and removing VIM, C0002 holds ABB and BTI, while C0001's row is untouched.
             t.workDiscounts(card, {{"BTI", "FAM1", "12,5"}}, QStringLiteral("ABB"), QStringLiteral("9"),
                             QStringLiteral("VIM"));
         },
         {{"SELECT RAGIONE FROM cli00 WHERE CODICE = 'C0002'", "ROSSI IMPIANTI MODIFICATA"},
          {"SELECT group_concat(CODCLI || ' ' || SIGF || ' ' || FAMIGLIA || ' ' || SCONTO1, '|') FROM "
           "(SELECT * FROM sco00 ORDER BY CODCLI, SIGF)",
           "C0001 BTI FAM1 3.0|C0002 ABB FAM2 9.0|C0002 BTI FAM1 12.5"}}},
        {"FornitoreNuovo",
         "TabellaFornitori",
         "CODICE",
         nullptr,
         "F0010",
         {},
         [](CardLeaving &t, QDialog &card) {
             t.type(t.edit(card, "RAGIONE"), QStringLiteral("Nuovo fornitore"));
             // Three rows are added, ABB is changed to 6 and VIM is removed, so F0010 ends with
             // ABB and BTI.
             t.workDiscounts(card, {{"BTI", "FAM1", "12,5"}, {"ABB", "FAM2", "5"}, {"VIM", "FAM3", "3"}},
                             QStringLiteral("ABB"), QStringLiteral("6"), QStringLiteral("VIM"));
         },
         {{"SELECT TIPO || ' ' || RAGIONE FROM cli00 WHERE CODICE = 'F0010'", "F NUOVO FORNITORE"},
          {"SELECT group_concat(CODCLI || ' ' || SIGF || ' ' || FAMIGLIA || ' ' || SCONTO1, '|') FROM "
           "(SELECT * FROM sco00 ORDER BY CODCLI, SIGF)",
           "F0010 ABB FAM2 6.0|F0010 BTI FAM1 12.5"}}},
        {"Articolo",
         "TabellaMagazzino",
         "CODICE",
         "PRESA16",
         nullptr,
         {"INSERT INTO dtecnici (CODICE, RIGA, CLASSE, DESCRIZION) VALUES ('PRESA16', 1, 'COLORE', 'BIANCO')",
          "INSERT INTO Prod_Alt (CODICE, CODICEALT) VALUES ('PRESA16', 'INTER1P'), ('INTER1P', 'MAGN16')",
          "INSERT INTO Prod_Acc (CODICE, CODICEACC) VALUES ('PRESA16', 'LED18')",
          "INSERT INTO Conness (CODICE, LISTINO, CODICEINT, SIGF, CODF, DESCRIZION) VALUES "
          "('PRESA16', 'ELN', 'VIM-20201', 'VIM', '20201', 'PRESA VECCHIA')"},
         [](CardLeaving &t, QDialog &dialog) {
             // The cast relies on the warehouse list's "Modifica" opening a TFNProdotto.
             auto &card = static_cast<catalog::TFNProdotto &>(dialog);
             ASSERT_TRUE(card.HasOptionalPages());
             dialog.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
             t.type(t.edit(dialog, "DESCRIZION"), QStringLiteral("presa modificata"));
             // The navigator stays on this article and leaves the supplier articles as they are.
             auto *navigator = t.child<ui::DBNavigator>(dialog, "DBNavigator1");
             // The navigator's buttons are checked twice: first on the card, and again once the
             // supplier grid has the focus.
             for (const ui::DBNavigator::Button b : {ui::DBNavigator::Next, ui::DBNavigator::Post, ui::DBNavigator::Delete})
                 EXPECT_FALSE(navigator->button(b)->isVisible()) << int(b);
             card.DBGrid1->setFocus();
             QApplication::processEvents();
             for (const ui::DBNavigator::Button b : {ui::DBNavigator::Insert, ui::DBNavigator::Delete, ui::DBNavigator::Edit})
                 EXPECT_FALSE(navigator->button(b)->isVisible()) << int(b);
             // A barcode made by its button.
             t.click(dialog, "SpeedButton1");
             // The connection shown is removed from the navigator, another added.
             card.DBGrid2->setFocus();
             QApplication::processEvents();
             // One connection is seeded. After one is deleted and another added, the grid shows
             // one row again, and OK must store only the new BTI-N4316.
             EXPECT_EQ(card.DBGrid2->model()->rowCount(), 1);
             // Each yes is queued before the click that asks for it: first for the navigator's
             // delete, then for AggiungeConnessione.
             t.answers.yesNoAnswers.push_back(true);
             t.click(dialog, "nbDelete");
             card.Listini->setCurrentIndex(card.Listini->findText(QStringLiteral("ELN")));
             card.CodiceProdotto->setText(QStringLiteral("BTIN4316"));
             t.answers.yesNoAnswers.push_back(true);
             t.click(dialog, "AggiungeConnessione");
             EXPECT_EQ(card.DBGrid2->model()->rowCount(), 1);
             // The technical sheet replaced by "Via".
             card.PageControl1->setCurrentWidget(card.TabTecnica);
             // Two lines of "class: value" become two rows through "Via" (btnGo), replacing the
             // seeded COLORE=BIANCO with 1:Peso=3 kg and 2:Colore=grigio.
             card.TechnicalText->setPlainText(QStringLiteral("Peso: 3 kg.\nColore: grigio\n"));
             t.click(dialog, "btnGo");
             EXPECT_EQ(card.GridTecnici->model()->rowCount(), 2);
             // An accessory typed, a stored one taken away by Ctrl+Delete;
             // the group of alternatives closed.
             CardLeaving::typeRow(card, card.GridAccessori, {QStringLiteral("MAGN16")});
             // MAGN16 has just been typed and LED18 was stored; once Ctrl+Delete removes LED18,
             // one row remains.
             ASSERT_TRUE(CardLeaving::clickRow(card.GridAccessori, QStringLiteral("CODICEACC"), QStringLiteral("LED18")));
             card.GridAccessori->setFocus(Qt::MouseFocusReason);
             t.answers.yesNoAnswers.push_back(true);
             QTest::keyClick(card.GridAccessori, Qt::Key_Delete, Qt::ControlModifier);
             EXPECT_EQ(card.GridAccessori->model()->rowCount(), 1);
             card.PageControl1->setCurrentWidget(card.TabAlternativi);
             // BitBtn4 closes the group. The seeded PRESA16>INTER1P and INTER1P>MAGN16 become a
             // group of three in which each article lists the other two, so PRESA16's grid shows
             // two rows.
             t.click(dialog, "BitBtn4");
             EXPECT_EQ(card.GridAlternativi->model()->rowCount(), 2);
         },
         {{"SELECT COALESCE(DESCRIZION, '-') || ' ' || COALESCE(length(BARCODE), '-') FROM Listino WHERE CODICE = 'PRESA16'", "PRESA MODIFICATA 13"},
          {"SELECT group_concat(RIGA || ':' || CLASSE || '=' || DESCRIZION, '|') FROM "
           "(SELECT * FROM dtecnici WHERE CODICE = 'PRESA16' ORDER BY RIGA)",
           "1:Peso=3 kg|2:Colore=grigio"},
          {"SELECT group_concat(CODICEACC, '|') FROM (SELECT * FROM Prod_Acc WHERE CODICE = 'PRESA16' ORDER BY rowid)",
           "MAGN16"},
          {"SELECT group_concat(CODICE || '>' || CODICEALT, '|') FROM (SELECT * FROM Prod_Alt ORDER BY CODICE, rowid)",
           "INTER1P>PRESA16|INTER1P>MAGN16|MAGN16>PRESA16|MAGN16>INTER1P|PRESA16>INTER1P|PRESA16>MAGN16"},
          {"SELECT group_concat(CODICE || '>' || CODICEINT, '|') FROM (SELECT * FROM Conness WHERE CODICE = 'PRESA16')",
           "PRESA16>BTI-N4316"}}},
        {"ArticoloNuovo",
         "TabellaMagazzino",
         "CODICE",
         nullptr,
         nullptr,
         {},
         [](CardLeaving &t, QDialog &dialog) {
             auto &card = static_cast<catalog::TFNProdotto &>(dialog);
             dialog.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
             // The accessory is typed before the article has a code; the kept check expects it
             // stored under NUOVO1, the code typed afterwards.
             CardLeaving::typeRow(card, card.GridAccessori, {QStringLiteral("LED18")});
             card.PageControl1->setCurrentIndex(0);
             // No newCode is given for this case, so the code is typed into the card's field, and
             // the kept checks read it back as NUOVO1.
             t.type(t.edit(dialog, "CODICE"), QStringLiteral("nuovo1"));
             t.type(t.edit(dialog, "DESCRIZION"), QStringLiteral("articolo nuovo"));
             card.PageControl1->setCurrentWidget(card.TabTecnica);
             card.TechnicalText->setPlainText(QStringLiteral("Peso: 1 kg."));
             t.click(dialog, "btnGo");
         },
         {{"SELECT DESCRIZION FROM Listino WHERE CODICE = 'NUOVO1'", "ARTICOLO NUOVO"},
          {"SELECT group_concat(CODICE || ' ' || RIGA || ':' || CLASSE || '=' || DESCRIZION, '|') FROM dtecnici",
           "NUOVO1 1:Peso=1 kg"},
          {"SELECT group_concat(CODICE || '>' || CODICEACC, '|') FROM Prod_Acc", "NUOVO1>LED18"}}},
        {"Listino",
         "TabellaListini",
         "LISTINO",
         "L1",
         nullptr,
         {"INSERT INTO Listini (LISTINO, DESCRIZION, TIPOPRZ, SCGEN) VALUES ('L1', 'LISTINO UNO', 0, 0)"},
         [](CardLeaving &t, QDialog &card) {
             t.type(t.edit(card, "DESCRIZION"), QStringLiteral("listino rivenditori"));
             t.type(t.edit(card, "SCGEN"), QStringLiteral("7,5"));
             // Index 1 of the combo box is read back as TIPOPRZ 1, and the checkbox click as
             // SCCLIENTE 1.
             auto *kind = t.child<QComboBox>(card, "Edit_TIPOPRZ");
             kind->setCurrentIndex(1);
             QTest::mouseClick(t.child<QCheckBox>(card, "Edit_SCCLIENTE"), Qt::LeftButton);
         },
         {{"SELECT DESCRIZION || ' ' || TIPOPRZ || ' ' || SCGEN || ' ' || SCCLIENTE FROM Listini WHERE LISTINO = 'L1'",
           "LISTINO RIVENDITORI 1 7.5 1"}}},
    };
    return list;
}

TEST_P(CardLeaving, LeftItChangesNothingStoredKeptItStoresEveryChange)
{
    // The parameter selects the card to test and the way of leaving it.
    const CardCase &c = cards().at(std::get<0>(GetParam()));
    const Leave how = std::get<1>(GetParam());
    startCatalog();
    for (const QString &sql : c.seed)
        db().exec(sql);
    const QString folder = db().dataFolder();
    // The dump is taken after the seed, so only what the card does can differ from it; the check
    // below requires that the dump holds no "<error>" text.
    const testsupport::DatabaseDump before = testsupport::dumpDatabase(folder);
    ASSERT_FALSE(before.contains(QStringLiteral("<error>")));

    bool worked = false;
    // Answers the code prompt that the list's "Nuovo" shows.
    if (c.newCode)
        answers.inputAnswers.push_back(QString::fromLatin1(c.newCode));
    // The card's driver is queued from inside the list's driver, so it is ready before BitBtn4 or
    // BitBtn3 opens the card; BitBtn2 then closes the list once the card is left.
    drivers.push_back([&](QDialog &list) {
        if (c.row) {
            ASSERT_TRUE(clickRow(listGrid(list), QString::fromLatin1(c.rowField), QString::fromLatin1(c.row)));
        }
        drivers.push_back([&](QDialog &card) {
            c.work(*this, card);
            worked = true;
            leave(card, how);
        });
        click(list, c.row ? "BitBtn4" : "BitBtn3");
        click(list, "BitBtn2");
    });
    trigger(c.command);
    EXPECT_TRUE(worked);
    EXPECT_EQ(warnings(), QStringList());
    // An empty queue means every driver was used, including the discount ones queued by
    // workDiscounts.
    EXPECT_TRUE(drivers.empty());
    // Leaving must leave the data folder's dump unchanged; OK is checked only through the case's
    // kept queries, each compared to its expected text.
    if (how != Leave::Ok) {
        EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(folder)), QString());
    } else {
        for (const auto &[sql, expected] : c.kept)
            EXPECT_EQ(scalar(sql).toString(), expected) << sql.toStdString();
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Leave>> &info)
{
    // Indexed by int(Leave), so this list must stay in the enum's order.
    static const char *ways[] = {"Annulla", "Escape", "CloseBox", "Ok"};
    return std::string(cards().at(std::get<0>(info.param)).name) + "_" + ways[int(std::get<1>(info.param))];
}

// Five cards times four ways of leaving gives twenty cases, each named card_way.
INSTANTIATE_TEST_SUITE_P(Cards, CardLeaving,
                         ::testing::Combine(::testing::Range(0, 5), ::testing::Values(Leave::Annulla, Leave::Escape,
                                                                                     Leave::CloseBox, Leave::Ok)),
                         caseName);

// The same for the supplier card with its discounts, the lists and cards run
// by the program's own exec(): a new supplier with a discount typed, left by
// Escape and by the close box of the really modal card.
class CardLeavingModal : public WindowFixture {};

TEST_F(CardLeavingModal, ANewSupplierLeftWithItsDiscountLeavesNothingStored)
{
    startCatalog();
    // With runModal cleared, the lists and cards run through the program's own exec(), and
    // ModalScripts answers them in place of the drivers.
    catalogue->host().runModal = nullptr;
    const QString folder = db().dataFolder();
    const testsupport::DatabaseDump before = testsupport::dumpDatabase(folder);
    // Both rounds compare with the same dump taken before the first, so the second also shows that
    // the first round stored nothing.
    for (const Leave how : {Leave::Escape, Leave::CloseBox}) {
        SCOPED_TRACE(int(how));
        testsupport::ModalScripts modal;
        // A new code is given for each round's "Nuovo".
        answers.inputAnswers.push_back(QStringLiteral("F0011"));
        // Each script queues the next one before the click that opens the next dialog, giving the
        // order list, card, discount list, discount card, which the seen check expects.
        modal.scripts.push_back([&](QDialog &list) {
            modal.scripts.push_back([&](QDialog &card) {
                type(CardLeaving::edit(card, "RAGIONE"), QStringLiteral("Fornitore di prova"));
                modal.scripts.push_back([&](QDialog &discounts) {
                    modal.scripts.push_back([](QDialog &discount) {
                        type(CardLeaving::edit(discount, "SIGF"), QStringLiteral("BTI"));
                        type(CardLeaving::edit(discount, "FAMIGLIA"), QStringLiteral("FAM1"));
                        type(CardLeaving::edit(discount, "SCONTO1"), QStringLiteral("12,5"));
                        click(discount, "BitBtn1");
                    });
                    click(discounts, "BitBtn3");
                    // The discount list shows the typed row before it is closed; leaving the card
                    // must still leave it unstored.
                    EXPECT_EQ(CardLeaving::listGrid(discounts)->model()->rowCount(), 1);
                    click(discounts, "BitBtn2");
                });
                // BitBtn3 on the supplier card opens its discount list; once that list is closed,
                // the card is left.
                click(card, "BitBtn3");
                leave(card, how);
            });
            click(list, "BitBtn3");
            click(list, "BitBtn2");
        });
        trigger("TabellaFornitori");
        // The class names of the dialogs shown, in the order they appeared.
        EXPECT_EQ(modal.seen, (QStringList{"FListaTab", "FDClienti", "FListaTab", "FScSco00"}));
        EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
        // Nothing may be stored: neither the supplier nor the discount confirmed with OK on its
        // own card.
        EXPECT_EQ(testsupport::dumpDifference(before, testsupport::dumpDatabase(folder)), QString());
    }
}

} // namespace cardleaving
