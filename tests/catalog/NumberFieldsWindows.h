#pragma once

// The catalogue's windows opened for the field walker from the main
// window's commands on the sample company: the warehouse list, its article
// card and the price tools of its pop-up menu, the customer card. Shared by
// the walk of the program's own calls and the walk by hand through the
// window system.

#include "WindowFixture.h"

#include "catalog/PriceToolForms.h"
#include "tests/support/FieldWalker.h"

class CatalogNumberFields : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        walker.readMessagesFrom(answers);
    }
    // A driver that walks the window and closes it without keeping anything.
    Driver walkAndLeave(bool *seen)
    {
        return [this, seen](QDialog &d) {
            *seen = true;
            walker.walk(d);
            d.reject();
        };
    }
    // Opens the card of a row of a list (its first row, or the one with that
    // code) once for each way of leaving it with a refused text in a field.
    void leaveCardEveryWay(const char *action, const QString &code = {})
    {
        for (const auto exit : testsupport::FieldWalker::exits) {
            bool left = false;
            drivers.push_back([&, exit](QDialog &list) {
                auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
                if (!grid || grid->model()->rowCount() == 0) {
                    click(list, "BitBtn2");
                    return;
                }
                if (code.isEmpty())
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(0, 0)).center());
                else
                    EXPECT_TRUE(clickRow(grid, QStringLiteral("CODICE"), code));
                drivers.push_back([&, exit](QDialog &card) {
                    left = true;
                    walker.leave(card, exit);
                });
                click(list, "BitBtn4");
                click(list, "BitBtn2");
            });
            trigger(action);
            EXPECT_TRUE(left) << action;
        }
    }
    void expectNoFailures()
    {
        testsupport::expectEveryFieldReadsAlike(walker);
    }

    // The warehouse list, the card of MAGN16 and the two price tools of the
    // list's pop-up menu, each walked; true when all three were opened.
    bool walkTheWarehouseListItsCardAndItsPriceTools()
    {
        bool card = false, vary = false, recalc = false;
        drivers.push_back([&](QDialog &list) {
            auto &l = static_cast<catalog::TFListaTab1 &>(list);
            walker.walk(list);
            ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                                 QStringLiteral("MAGN16")));
            drivers.push_back(walkAndLeave(&card));
            click(list, "BitBtn4");
            drivers.push_back(walkAndLeave(&vary));
            l.Variaprezzilistino1->trigger();
            QApplication::processEvents();
            drivers.push_back(walkAndLeave(&recalc));
            l.Ricalcoloprezzidilistino1->trigger();
            QApplication::processEvents();
            click(list, "BitBtn2");
        });
        walker.plainNumberEdits << QStringLiteral("Edit3"); // "% variazione"
        trigger("TabellaMagazzino");
        return card && vary && recalc;
    }

    // The customers' list and the card of C0001, each walked; true when the card was opened.
    bool walkTheCustomerCard()
    {
        bool card = false;
        drivers.push_back([&](QDialog &list) {
            walker.walk(list);
            ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                                 QStringLiteral("C0001")));
            drivers.push_back(walkAndLeave(&card));
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger("TabellaClienti");
        return card;
    }


    // The cards of the other "Tabelle" lists, each opened on its first row
    // and walked; their titles.
    QStringList walkTheCardsOfTheTables()
    {
        QStringList cards;
        for (const char *action : {"TabellaFornitori", "TabellaPagamenti", "TabellaAgenti", "TabellaCodiciIva",
                                   "TabellaListini", "TabellaBanche", "TabellaScontiRicarichiExtra",
                                   "TabellaPromozioni"}) {
            SCOPED_TRACE(action);
            drivers.push_back([&](QDialog &list) {
                auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
                if (grid && grid->model()->rowCount() > 0) {
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                                      grid->visualRect(grid->model()->index(0, 0)).center());
                    drivers.push_back([&](QDialog &card) {
                        cards << card.windowTitle();
                        walker.walk(card);
                        card.reject();
                    });
                    click(list, "BitBtn4");
                }
                click(list, "BitBtn2");
            });
            trigger(action);
        }
        return cards;
    }

    testsupport::FieldWalker walker;
};
