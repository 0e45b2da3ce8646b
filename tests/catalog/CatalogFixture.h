#pragma once

// A data folder holding the sample company, its data module and a catalogue
// host with scripted answers in place of the message dialogs and a queue of
// drivers in place of modal windows: each modal window that opens is shown
// and handed to the next driver, which works it as a person would and closes
// it.

#include "catalog/CatalogHost.h"
#include "core/Dati.h"
#include "documents/SampleData.h"
#include "engine/Database.h"
#include "engine/Table.h"
#include "platform/Clock.h"
#include "platform/ScriptedUserInteraction.h"
#include "schema/Schema.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeKeys.h"
#include "ui/DatasetGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include "tests/support/QtPrinters.h"

namespace cattest {

using Driver = std::function<void(QDialog &)>;

// Runs modal windows through a queue of drivers.
struct Drivers {
    std::deque<Driver> queue;
    QStringList seen;
    int run(QDialog &d)
    {
        seen << d.objectName();
        if (queue.empty()) {
            ADD_FAILURE() << "no driver for " << d.objectName().toStdString() << " \"" << d.windowTitle().toStdString()
                          << "\"";
            return QDialog::Rejected;
        }
        Driver drive = std::move(queue.front());
        queue.pop_front();
        d.setResult(QDialog::Rejected);
        d.show();
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        drive(d);
        QApplication::processEvents();
        const int result = d.result();
        if (d.isVisible())
            d.hide();
        return result;
    }
    void push(Driver d) { queue.push_back(std::move(d)); }
};

template <typename T> T *child(QWidget &parent, const QString &name)
{
    T *w = parent.findChild<T *>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}
inline void click(QWidget &parent, const QString &name)
{
    if (auto *b = child<QAbstractButton>(parent, name)) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }
}
// Types into a line edit as a person does: focus, select all, keys, Tab away.
inline void type(QLineEdit *edit, const QString &text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    testsupport::typeKeys(edit, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
    QApplication::processEvents();
}
inline void type(QWidget &parent, const QString &name, const QString &text)
{
    type(child<QLineEdit>(parent, name), text);
}
// Types into an editable drop-down.
inline void typeCombo(QWidget &parent, const QString &name, const QString &text)
{
    auto *combo = child<QComboBox>(parent, name);
    ASSERT_NE(combo, nullptr);
    type(combo->lineEdit(), text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(combo, &out);
    QApplication::processEvents();
}
// Clicks the row of a grid whose field holds the value.
inline bool clickRow(ui::DBGrid *grid, const QString &field, const QString &value)
{
    if (!grid)
        return false;
    const int column = grid->datasetModel()->columnOf(field);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex index = grid->model()->index(row, column < 0 ? 0 : column);
        if (grid->model()->data(index).toString().trimmed() == value) {
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
            QApplication::processEvents();
            return true;
        }
    }
    return false;
}
// The values of a column as the grid shows them.
inline QStringList columnTexts(ui::DBGrid *grid, const QString &field)
{
    QStringList out;
    if (!grid)
        return out;
    const int column = grid->datasetModel()->columnOf(field);
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        out << grid->model()->data(grid->model()->index(row, column)).toString().trimmed();
    return out;
}
inline ui::DBGrid *listGrid(QDialog &list)
{
    return list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
}

} // namespace cattest

class CatalogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setClock(&clock);
        folder = dir.file(QStringLiteral("Doc"));
        ASSERT_TRUE(documents::MakeSampleDataFolder(folder, QStringLiteral("2024")));
        db.openDataFolder(folder, dir.file(QStringLiteral("Tmp")));
        dati = std::make_unique<core::TDati>(db, &answers);
        host = std::make_unique<catalog::CatalogHost>(*dati, &answers);
        host->runModal = [this](QDialog &d) { return drivers.run(d); };
    }
    void TearDown() override
    {
        host.reset();
        dati.reset();
        db.close();
        platform::setClock(nullptr);
        EXPECT_TRUE(drivers.queue.empty()) << "drivers left: " << drivers.queue.size();
    }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db.scalar(sql, params); }
    QStringList warnings() const { return answers.texts(platform::ScriptedUserInteraction::Shown::Warning); }

    platform::FixedClock clock{QDate(2024, 3, 15)};
    testsupport::TempDir dir;
    QString folder;
    engine::Database db{schema::catalogue()};
    platform::ScriptedUserInteraction answers;
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<catalog::CatalogHost> host;
    cattest::Drivers drivers;
};
