#pragma once

// The article card's own pages (technical sheet, alternatives, accessories)
// over stored rows of PRESA16 and of another article, opened from the
// warehouse list as a person opens them. Shared by the offscreen tests and
// the ones typed by hand through the window system.

#include "WindowFixture.h"

#include "catalog/TFNProdotto.h"

#include <QTabWidget>

#include <ostream>

// A page of the card: its grid, its table, the column that tells its rows
// apart and PRESA16's rows by that column, as stored.
struct ArticlePage {
    const char *grid, *table, *field;
    QStringList stored;
};

inline void PrintTo(const ArticlePage &page, std::ostream *os)
{
    *os << page.grid;
}

inline const ArticlePage articlePages[] = {
    {"GridTecnici", "dtecnici", "DESCRIZION", {"3 kg", "bianco"}},
    {"GridAlternativi", "Prod_Alt", "CODICEALT", {"INTER1P", "MAGN16"}},
    {"GridAccessori", "Prod_Acc", "CODICEACC", {"LED18", "INTER1P"}},
};

class ArticleRowDeletion : public WindowFixture {
protected:
    // PRESA16's rows on every page, and rows of MAGN16 that no key on
    // PRESA16's card may touch (once the window has the data folder open).
    void seed()
    {
        db().exec(QStringLiteral("INSERT INTO dtecnici (CODICE, RIGA, CLASSE, DESCRIZION) VALUES "
                                 "('PRESA16', 1, 'Peso', '3 kg'), ('PRESA16', 2, 'Colore', 'bianco'), "
                                 "('MAGN16', 1, 'Peso', '1 kg')"));
        db().exec(QStringLiteral("INSERT INTO Prod_Alt (CODICE, CODICEALT) VALUES ('PRESA16', 'INTER1P'), "
                                 "('PRESA16', 'MAGN16'), ('MAGN16', 'PRESA16')"));
        db().exec(QStringLiteral("INSERT INTO Prod_Acc (CODICE, CODICEACC) VALUES ('PRESA16', 'LED18'), "
                                 "('PRESA16', 'INTER1P'), ('MAGN16', 'LED18')"));
    }
    // PRESA16's rows of a page as stored, by the page's column, in their order.
    QStringList stored(const ArticlePage &page)
    {
        const QString rows = scalar(QStringLiteral("SELECT group_concat(F, '|') FROM (SELECT %2 AS F FROM %1 "
                                                   "WHERE CODICE = 'PRESA16' ORDER BY rowid)")
                                        .arg(QLatin1String(page.table), QLatin1String(page.field)))
                                 .toString();
        return rows.isEmpty() ? QStringList() : rows.split(u'|');
    }
    // Every stored row of the pages' tables that is not PRESA16's.
    QString otherArticlesRows()
    {
        QStringList out;
        for (const ArticlePage &page : articlePages)
            out << scalar(QStringLiteral("SELECT group_concat(CODICE || '>' || %2, '|') FROM %1 WHERE CODICE <> 'PRESA16'")
                              .arg(QLatin1String(page.table), QLatin1String(page.field)))
                       .toString();
        return out.join(u' ');
    }
    // The rows a grid shows, by a column.
    static QStringList shown(ui::DBGrid *grid, const char *field)
    {
        QStringList out;
        const int column = grid->datasetModel()->columnOf(QLatin1String(field));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            out << grid->model()->index(row, column).data().toString().trimmed();
        return out;
    }
    // Clicks the grid's row with that value; the keyboard goes to the grid,
    // as the click gives it on the screen.
    static bool pickRow(ui::DBGrid *grid, const char *field, const QString &value)
    {
        if (!clickRow(grid, QLatin1String(field), value))
            return false;
        grid->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        return true;
    }
    // Opens PRESA16's card from the warehouse list ("Modifica") and hands it
    // to `work`, which leaves it.
    void onCard(const std::function<void(catalog::TFNProdotto &)> &work)
    {
        bool opened = false;
        drivers.push_back([&](QDialog &list) {
            ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICE"),
                                 QStringLiteral("PRESA16")));
            drivers.push_back([&](QDialog &card) {
                opened = true;
                auto &c = static_cast<catalog::TFNProdotto &>(card);
                ASSERT_TRUE(c.HasOptionalPages());
                work(c);
                if (card.isVisible())
                    ADD_FAILURE() << "the card was left open";
            });
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger("TabellaMagazzino");
        EXPECT_TRUE(opened);
    }
    // The page's grid, its page shown.
    static ui::DBGrid *showPage(catalog::TFNProdotto &card, const ArticlePage &page)
    {
        auto *grid = card.findChild<ui::DBGrid *>(QLatin1String(page.grid));
        if (grid)
            card.PageControl1->setCurrentWidget(grid->parentWidget());
        QApplication::processEvents();
        return grid;
    }
};
