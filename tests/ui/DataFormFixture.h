#pragma once

#include "engine/Catalogue.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace uitest {

using namespace engine;

// A small catalogue for the data-aware widgets: customers with every kind of
// field, the price-list types as a look-up table, and supplier articles for
// large tables.
inline const Catalogue &formCatalogue()
{
    static const Catalogue c = [] {
        Catalogue cat;
        cat.add({.fileName = "clienti.DBF",
                 .fields = {{"CODICE", FieldType::Char, 10},
                            {"RAGSOC", FieldType::Char, 40},
                            {"FIDO", FieldType::Float, 0, 2},
                            {"DATAINS", FieldType::Date},
                            {"ATTIVO", FieldType::Boolean},
                            {"LISTINO", FieldType::Char, 2},
                            {"NOTE", FieldType::Memo}},
                 .indexes = {{"CODICE", {"CODICE"}}}});
        cat.add({.fileName = "Listini.DBF",
                 .fields = {{"LISTINO", FieldType::Char, 2}, {"DESCRIZION", FieldType::Char, 40}},
                 .indexes = {{"LISTINO", {"LISTINO"}}},
                 .rows = {{"01", "Listino base"}, {"02", "Listino rivenditori"}, {"03", "Listino ingrosso"}}});
        cat.add({.fileName = "mag00.dbf",
                 .fields = {{"LISTINO", FieldType::Char, 10},
                            {"CODICE", FieldType::Char, 23},
                            {"DESCRIZION", FieldType::Char, 45},
                            {"PREZZO", FieldType::Float}},
                 .indexes = {{"CODICE", {"LISTINO", "CODICE"}}}});
        return cat;
    }();
    return c;
}

// A fresh data folder with three customers.
struct FormData {
    testsupport::TempDir dir;
    QString data = dir.file("Dati");
    QString temp = dir.file("Tmp");
    Database db{formCatalogue()};

    FormData()
    {
        Database::createDataFolder(formCatalogue(), data);
        db.openDataFolder(data, temp);
        db.exec("INSERT INTO clienti (CODICE, RAGSOC, FIDO, DATAINS, ATTIVO, LISTINO, NOTE) VALUES "
                "('C1', 'Alfa Impianti', 1234.5, '2024-03-05', 1, '01', 'prima riga'), "
                "('C2', 'Beta Elettrica', 0, NULL, 0, '02', NULL), "
                "('C3', 'Gamma Srl', 99.9, '2023-12-31', 1, NULL, NULL)");
    }

    QVariant stored(const QString &code, const QString &field)
    {
        return db.scalar(QStringLiteral("SELECT %1 FROM clienti WHERE CODICE = ?1").arg(field), {code});
    }
};

// Shows a widget as a window of its own and gives it the focus.
inline void showActive(QWidget &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(&w);
}

// Types text into whatever widget has the focus, as a person would (the first
// key may open a cell editor that takes the rest).
inline void typeText(QWidget *fallback, const QString &text)
{
    for (const QChar ch : text) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
        QTest::keyClicks(target, QString(ch));
        QApplication::processEvents();
    }
}

inline void pressKey(QWidget *fallback, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QTest::keyClick(target, key, modifiers);
    // Item views finish some keys (Enter in a cell) from the event loop.
    QApplication::processEvents();
}

} // namespace uitest
