// Amounts of money and prices in the lists of the "Tabelle" menu, opened
// through the main window's menu actions on the sample company.

#include "WindowFixture.h"

#include "core/Dati.h"
#include "tests/support/ModalScripts.h"
#include "ui/DatasetGrid.h"

namespace {

// A cell to read: the row whose key column shows the key, the column by title.
struct Cell {
    const char *keyTitle;
    const char *key;
    const char *title;
    const char *text; // as shown
};

struct ListCase {
    const char *action;
    const char *caption;
    std::vector<Cell> cells;
};

class ListAmounts : public WindowFixture {
protected:
    // Values with thousands and with fewer decimals than shown.
    void putAmounts()
    {
        db().exec(QStringLiteral("UPDATE Listino SET PREZZO = 1234.5 WHERE CODICE = 'CAVO3G15'"));
        db().exec(QStringLiteral("UPDATE Listino SET PREZZO = 3.8125 WHERE CODICE = 'INTER1P'"));
        db().exec(QStringLiteral("UPDATE PAG00 SET SPESEINC = 1500 WHERE CODICE = 'B30'"));
        db().exec(QStringLiteral("INSERT INTO promo00 (TIPOLIST, LISTINO, CODF, VALUTA, NPEZZI, QTA, PREZZOQTA, "
                                 "SCONTOQTA) VALUES ('VE', 'MAGAZZINO', 'DIFF25', 'EUR', 1, 10, 2500.5, 0)"));
        for (engine::Table *t : {dati().Listini, dati().Pagamenti, dati().Promo00})
            if (t->isActive())
                t->refresh();
    }

    // The text of a cell of the list's grid; "?" when the row or column is missing.
    static QString cellText(QDialog &list, const Cell &cell)
    {
        auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
        if (!grid)
            return QStringLiteral("?");
        QAbstractItemModel *m = grid->model();
        int keyColumn = -1, column = -1;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QString title = m->headerData(c, Qt::Horizontal).toString();
            if (title == QString::fromUtf8(cell.keyTitle))
                keyColumn = c;
            if (title == QString::fromUtf8(cell.title))
                column = c;
        }
        if (keyColumn < 0 || column < 0)
            return QStringLiteral("?");
        for (int row = 0; row < m->rowCount(); ++row)
            if (m->data(m->index(row, keyColumn)).toString().trimmed() == QLatin1String(cell.key))
                return m->data(m->index(row, column)).toString();
        return QStringLiteral("?");
    }

    static void check(QDialog &list, const ListCase &c)
    {
        EXPECT_EQ(list.windowTitle(), QString::fromUtf8(c.caption)) << c.action;
        for (const Cell &cell : c.cells)
            EXPECT_EQ(cellText(list, cell), QString::fromUtf8(cell.text)) << c.action << " " << cell.title;
    }
};

// Every list of the menu; the columns of money and prices show two decimals
// (unit prices up to four) with thousands separators.
const ListCase kLists[] = {
    {"TabellaMagazzino", "Articoli di magazzino",
     {{"Codice", "CAVO3G15", "Prezzo", "1.234,50"},
      {"Codice", "DIFF25", "Prezzo", "46,00"},
      {"Codice", "INTER1P", "Prezzo", "3,8125"}}},
    {"TabellaClienti", "Lista clienti", {}},
    {"TabellaFornitori", "Lista fornitori", {}},
    {"TabellaPagamenti", "Codici pagamento",
     {{"Cod.", "R30", "Spese incasso", "3,00"},
      {"Cod.", "CON", "Spese incasso", "0,00"},
      {"Cod.", "B30", "Spese incasso", "1.500,00"}}},
    {"TabellaPromozioni", "Gestione Promozioni", {{"Codice prodotto", "DIFF25", "Prezzo a Qtà", "2.500,50"}}},
    {"TabellaScontiRicarichiExtra", "Gestione sconti e ricarichi extra", {}},
    {"TabellaAgenti", "Gestione agenti", {}},
    {"TabellaBanche", "Gestione Banche", {}},
    {"TabellaCodiciIva", "Lista Codice IVA", {}},
    {"TabellaListini", "Codici listini", {}},
};

TEST_F(ListAmounts, EveryTabelleListShowsMoneyWithTwoDecimalsAndThousands)
{
    startCatalog();
    putAmounts();
    for (const ListCase &c : kLists) {
        bool shown = false;
        drivers.push_back([&](QDialog &list) {
            shown = true;
            check(list, c);
            click(list, "BitBtn2");
        });
        trigger(c.action);
        EXPECT_TRUE(shown) << c.action;
    }
}

// The same list run by the program's own modal loop.
TEST_F(ListAmounts, ThePaymentTermsListShowsItsExpensesUnderTheRealModalLoop)
{
    startCatalog();
    putAmounts();
    catalogue->host().runModal = nullptr;
    testsupport::ModalScripts modal;
    const ListCase &terms = kLists[3];
    modal.scripts.push_back([&](QDialog &list) {
        check(list, terms);
        click(list, "BitBtn2");
    });
    trigger(terms.action);
    EXPECT_EQ(modal.seen.size(), 1);
    EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(", ").toStdString();
}

} // namespace
