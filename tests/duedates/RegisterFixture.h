#pragma once

// The due-date register on the fixture's data folder, shown offscreen, with
// scripted answers and every modal dialog driven by a script as a person would.

#include "DueDateFixture.h"

#include "core/Dati.h"
#include "duedates/TFDatiRiba.h"
#include "duedates/TWInseScad.h"
#include "duedates/TWScadenze.h"
#include "engine/Query.h"
#include "platform/Progress.h"
#include "ui/DatasetGrid.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <deque>
#include <functional>

namespace regtest {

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

// A check box or radio button is clicked on its mark, as a person would.
inline void tick(QAbstractButton *b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    QApplication::processEvents();
}

inline void typeInto(QWidget *edit, const QString &text, bool replace = true)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    if (replace)
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QApplication::processEvents();
}

// Runs each modal dialog as an ordinary window handed to the next script.
struct DialogDriver {
    std::deque<std::function<void(QDialog &)>> scripts;
    QStringList seen;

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

// The progress window as the register drives it: the maximum and the steps taken.
struct CountingProgress : platform::IProgress {
    int maximum = 0;
    int steps = 0;
    int shown = 0;
    void showProgress(const QString &, const QString &, int max) override
    {
        maximum = max;
        steps = 0;
        ++shown;
    }
    void setText(const QString &) override {}
    void setPosition(int) override {}
    void stepProgress() override { ++steps; }
    void hideProgress() override {}
};

} // namespace regtest

class RegisterFixture : public DueDateFixture {
protected:
    void SetUp() override
    {
        DueDateFixture::SetUp();
        dati = std::make_unique<core::TDati>(db, asks);
        dati->OpenTables();
    }
    void TearDown() override
    {
        reg.reset();
        dati.reset();
        DueDateFixture::TearDown();
    }

    // With realModal set, the forms run as the program runs them (exec).
    bool realModal = false;

    duedates::TWScadenze &open()
    {
        duedates::DueDateServices s;
        s.db = &db;
        s.dati = dati.get();
        s.ui = asks;
        s.progress = &progress;
        s.workingYear = [this] { return year; };
        s.workstationFolder = dir.path();
        s.templateFolder = dir.path();
        if (!realModal)
            s.runModal = driver.runner();
        s.askSaveFile = [this](const QString &title, const QString &, const QString &) {
            asked << title;
            return saveAs;
        };
        s.printTemplates = [this](duedates::TWScadenze &, const QString &kind) { printed << kind; };
        reg = std::make_unique<duedates::TWScadenze>(s);
        regtest::showActive(*reg);
        return *reg;
    }

    // The keys the register lists, in order.
    QStringList listed()
    {
        QStringList keys;
        engine::Query &q = *reg->QScad;
        if (!q.isActive())
            return keys;
        for (int r = 1; r <= q.recordCount(); ++r) {
            const engine::Record *rec = q.recordAt(r);
            keys << q.displayText(*rec, q.fieldByName("CHIAVE").index());
        }
        return keys;
    }

    // Makes the row with that key the list's current one, as a click on it does.
    // "Varia" on a due date with a change typed into the entry form, then
    // "Registra e esci": whether the form was still open afterwards.
    bool varia(const QString &key, const std::function<void(duedates::TWInseScad &)> &change)
    {
        clickRow(key);
        bool keptOpen = false;
        driver.scripts.push_back([&](QDialog &d) {
            auto &f = static_cast<duedates::TWInseScad &>(d);
            change(f);
            regtest::click(f.BRegistra);
            keptOpen = f.isVisible();
            if (keptOpen)
                regtest::click(f.BEsci);
        });
        regtest::click(reg->BVaria);
        return keptOpen;
    }

    void clickRow(const QString &key)
    {
        const QStringList keys = listed();
        const int row = int(keys.indexOf(key));
        ASSERT_GE(row, 0) << key.toStdString();
        ui::DBGrid *grid = reg->RxDBGrid1;
        const QModelIndex index = grid->model()->index(row, 2);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QApplication::processEvents();
        ASSERT_EQ(reg->CurrentKey(), key);
    }

    // "Flusso CBI" of the current batch into that file, with the creditor
    // typed into its form; the texts said.
    QStringList writeCbiFile(const QString &path)
    {
        saveAs = path;
        driver.scripts.push_back([](QDialog &d) {
            auto &f = static_cast<duedates::TFDatiRiba &>(d);
            regtest::typeInto(f.EditSIA, "A1B2C");
            regtest::typeInto(f.EditRagSoc, "ELETTRICA ROSSI SRL");
            regtest::typeInto(f.EditPartitaIVA, "01234567890");
            regtest::click(f.BOK);
        });
        ui.clear();
        regtest::click(reg->ToolbarButton972);
        return ui.texts();
    }

    platform::ScriptedUserInteraction ui;
    // What the windows ask and tell through: the scripted answers, or the
    // program's own message boxes.
    platform::IUserInteraction *asks = &ui;
    regtest::CountingProgress progress;
    regtest::DialogDriver driver;
    std::unique_ptr<core::TDati> dati;
    std::unique_ptr<duedates::TWScadenze> reg;
    QString saveAs;
    QStringList asked;
    QStringList printed;
};
