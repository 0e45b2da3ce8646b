#pragma once

// Semprulo's main window on the main program's data: documents, due dates,
// payments and batches, with the posting accounts in its program folder.

#include "ImportFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFConfigConti.h"
#include "accounting/TWPrincipale.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace acctfixture {

struct ImportWindowOptions {
    bool realMessages = false; // the window asks through its own message boxes
    QDate today = QDate(2024, 6, 30);
    bool dueDates = true; // the due dates, payments and batches of seedDueDates
    // Runs on the data folder before the program starts (and upgrades it).
    std::function<void(engine::Database &)> beforeStart;
};

struct ImportWindowFixture : ImportFixture {
    platform::FixedClock clock;
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
    QString workstation = dir.file("Locale");
    QString program = dir.file("Prg");

    explicit ImportWindowFixture(bool realMessages = false) : ImportWindowFixture(ImportWindowOptions{realMessages}) {}
    explicit ImportWindowFixture(const ImportWindowOptions &options) : clock(options.today)
    {
        platform::setClock(&clock);
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        if (options.dueDates)
            seedDueDates(ws->db);
        if (options.beforeStart)
            options.beforeStart(ws->db);
        platform::IniFile prg(QDir(program).filePath("Tarvello.ini"));
        for (auto it = conti.accounts.constBegin(); it != conti.accounts.constEnd(); ++it)
            prg.writeString("Conti", it.key(), it.value());
        prg.writeString("Conti", "Protocollo_Automatico", "S");
        prg.save();
        accounting::StartFolders folders{workstation, program, "/opt/suite/Semprulo"};
        window = std::make_unique<accounting::TWPrincipale>(ws->db, folders, options.realMessages ? nullptr : &ws->ui,
                                                            &dialogs);
        window->show();
    }
    ~ImportWindowFixture()
    {
        window.reset();
        platform::setClock(nullptr);
    }
};

// "Configurazione CONTI" from the window's menu: the account `key` emptied
// and typed over, then OK. Whether the window took it (a refusal leaves it
// open). The window's own dialog runner is back in place afterwards.
inline bool typeInContiConfiguration(accounting::TWPrincipale &window, const QString &key, const QString &typed)
{
    const auto before = window.execDialog;
    bool shown = false, accepted = false;
    window.execDialog = [&](QDialog &d) -> int {
        auto *config = qobject_cast<accounting::TFConfigConti *>(&d);
        EXPECT_TRUE(config);
        if (!config)
            return 0;
        shown = true;
        d.show();
        QLineEdit *edit = config->edits.value(key);
        EXPECT_TRUE(edit) << key.toStdString();
        if (edit) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, typed);
        }
        QTest::mouseClick(config->findChild<QPushButton *>("BitBtn1"), Qt::LeftButton);
        accepted = d.result() == QDialog::Accepted;
        if (d.isVisible())
            d.reject();
        return d.result();
    };
    window.ConfigurazioneCONTI1->trigger();
    window.execDialog = before;
    EXPECT_TRUE(shown) << "the configuration window was not shown";
    return accepted;
}

} // namespace acctfixture
