#pragma once

#include "core/Dati.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "shell/RecordCard.h"
#include "shell/TFListaTab.h"
#include "tests/support/TempDir.h"
#include "ui/DBEdit.h"
#include "ui/DatasetGrid.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

namespace listtest {

// Shows a window as the active one, as a person would find it on screen.
inline void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&w);
    QApplication::processEvents();
}

inline void click(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

// Clicks into an edit and types, as a person would; with replace, the text
// there is selected first (Ctrl+A) and typed over.
inline void typeInto(QWidget *edit, const QString &text, bool replace = false)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    if (replace)
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QApplication::processEvents();
}

// Runs the dialogs that the list window would show modally: each is shown as
// an ordinary window and handed to the next script, which acts on it as a
// person would (typing, clicking OK). A dialog still open after its script is
// closed with Cancel; one with no script left is closed at once.
struct DialogDriver {
    std::deque<std::function<void(QDialog &)>> scripts;
    QStringList seen; // object names of the dialogs run, in order

    shell::ModalRunner runner()
    {
        return [this](QDialog &d) {
            seen << d.objectName();
            d.setResult(QDialog::Rejected);
            showActive(d);
            if (!scripts.empty()) {
                auto script = std::move(scripts.front());
                scripts.pop_front();
                script(d);
            }
            if (d.isVisible())
                d.reject();
            return d.result();
        };
    }
};

// The customer card used by the tests: company name, address and town.
class CustomerCard : public shell::RecordCard {
public:
    CustomerCard(engine::Dataset *dataset, platform::IUserInteraction *ui) : shell::RecordCard(dataset, ui)
    {
        setObjectName(QStringLiteral("FDClienti"));
        setWindowTitle(QStringLiteral("Dettaglio cliente / fornitore"));
        ragione = addEdit(QStringLiteral("Rag. sociale"), QStringLiteral("RAGIONE"), true);
        indirizzo = addEdit(QStringLiteral("Indirizzo"), QStringLiteral("INDIRIZZO"), true);
        citta = addEdit(QStringLiteral("Città"), QStringLiteral("CITTA"), true);
    }
    ui::DBEdit *ragione, *indirizzo, *citta;
};

// A fresh data folder with a few customers, its data module, and a list
// window over the customers as the customer command of the menu opens it.
struct ListFixture {
    platform::FixedClock clock{QDate(2024, 3, 15)};
    testsupport::TempDir dir;
    engine::Database db{schema::catalogue()};
    platform::ScriptedUserInteraction ui;
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<CustomerCard> card;
    std::unique_ptr<shell::TFListaTab> list;
    DialogDriver dialogs;

    ListFixture()
    {
        platform::setClock(&clock);
        engine::Database::createDataFolder(schema::catalogue(), dir.file(QStringLiteral("Doc")));
        db.openDataFolder(dir.file(QStringLiteral("Doc")), dir.file(QStringLiteral("Tmp")));
        db.exec(QStringLiteral(
            "INSERT INTO CLI00 (CODICE, TIPO, RAGIONE, INDIRIZZO, CITTA) VALUES "
            "('BIA01', 'C', 'BIANCHI LUIGI', 'VIA ROMA 1', 'MILANO'), "
            "('C0001', 'C', 'CARLI SNC', 'VIA PO 3', 'TORINO'), "
            "('C0002', 'F', 'DELTA FORNITURE', NULL, 'BERGAMO'), "
            "('VER01', 'C', 'VERDI ANNA', 'PIAZZA DUOMO 2', 'COMO')"));
        dati = std::make_unique<core::TDati>(db, &ui);
        card = std::make_unique<CustomerCard>(dati->Cli00, &ui);
        list = std::make_unique<shell::TFListaTab>(&ui);
        list->Dati = dati.get();
        list->RunModal = dialogs.runner();
        list->ListCaption = QStringLiteral("Lista clienti / fornitori");
        list->Table = dati->Cli00;
        list->KeyIndexName = QStringLiteral("CODICE");
        list->KeyFieldName = QStringLiteral("CODICE");
        list->SecondIndexName = QStringLiteral("RAGIONE");
        list->SecondFieldName = QStringLiteral("RAGIONE");
        list->ColumnFields = QStringList{"CODICE", "RAGIONE", "INDIRIZZO", "CITTA"};
        list->ColumnTitles = QStringList{"Codice", "Ragione sociale", "Indirizzo", "Città"};
        list->DetailForm = card.get();
    }
    ~ListFixture()
    {
        list.reset();
        card.reset();
        dati.reset();
        platform::setClock(nullptr);
    }

    engine::Table &customers() const { return *dati->Cli00; }
    QString current(const char *field = "CODICE") const
    {
        return customers().fieldByName(QString::fromLatin1(field)).asString();
    }
    QVariant stored(const QString &code, const char *field)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM CLI00 WHERE CODICE = ?1").arg(QString::fromLatin1(field)),
                         {code});
    }
    int count() { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CLI00")).toInt(); }
    int rows() const { return list->DBGrid1->model()->rowCount(); }
    // The grid's current row.
    int gridRow() const { return list->DBGrid1->currentIndex().row(); }

    // Types on the grid; the first character opens the search box, which the
    // next script drives.
    void typeOnGrid(const QString &text)
    {
        list->DBGrid1->setFocus();
        QTest::keyClicks(list->DBGrid1, text);
        QApplication::processEvents();
    }
};

} // namespace listtest
