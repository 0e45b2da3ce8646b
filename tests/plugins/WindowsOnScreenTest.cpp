// The windows that the main menus open, on a 1280 x 800 screen with the
// program's own start-up (Italian texts, windows kept on screen): each one
// opens inside the screen with its buttons inside it, and none speaks English.
// The test starts its own executable again on such a screen when the screen
// it has is another one.

#include "PluginsFixture.h"

#include "duedates/DueDateCommand.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/Settle.h"
#include "ui/ItalianStart.h"
#include "ui/ScreenFit.h"
#include "warehouse/WarehouseCommands.h"
#include "worksites/WorkSiteCommand.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWindow>

namespace {

const QSize ScreenSize(1280, 800);

// Commands left out: the ones that end the program or reach outside it, and
// the read-only switch, which would stop the commands after it.
const QStringList NotRun{QStringLiteral("FileEsci"), QStringLiteral("ServiziForzaVerificaTracciato"),
                         QStringLiteral("Aggiornamento"), QStringLiteral("AssistenzaRemota"),
                         QStringLiteral("FileSolaLettura")};

// English words that a person must not meet.
const QRegularExpression English(QStringLiteral("\\b(Cancel|Abort|Save|Close|Yes|Open|Error)\\b"));

struct Seen {
    QString command;
    QString window;
    QStringList faults;
    QStringList standardButtons; // the texts of its standard OK and Cancel buttons
};

QString plain(QString text)
{
    return text.remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
}

// What a person reads in a window: its caption, buttons, labels, frames,
// tabs, column titles and menus.
QStringList textsOf(QWidget *w)
{
    // Only what belongs to this window: a hidden window it owns is not read.
    const auto mine = [w](const QObject *o) {
        for (; o; o = o->parent())
            if (o->isWidgetType())
                return static_cast<const QWidget *>(o)->window() == w;
        return false;
    };
    QStringList texts{w->windowTitle()};
    for (auto *b : w->findChildren<QAbstractButton *>())
        if (mine(b))
            texts << plain(b->text());
    for (auto *l : w->findChildren<QLabel *>())
        if (mine(l))
            texts << l->text();
    for (auto *g : w->findChildren<QGroupBox *>())
        if (mine(g))
            texts << plain(g->title());
    for (auto *t : w->findChildren<QTabWidget *>())
        for (int i = 0; mine(t) && i < t->count(); ++i)
            texts << plain(t->tabText(i));
    for (auto *v : w->findChildren<QTableView *>())
        for (int c = 0; mine(v) && v->model() && c < v->model()->columnCount(); ++c)
            texts << v->model()->headerData(c, Qt::Horizontal).toString();
    for (auto *a : w->findChildren<QAction *>())
        if (mine(a))
            texts << plain(a->text());
    return texts;
}

// The faults of a window on the screen: outside the screen's free area,
// buttons outside the window, English texts.
QStringList faultsOf(QWidget *w)
{
    QStringList faults;
    const QRect area = w->screen()->availableGeometry();
    if (!area.contains(w->frameGeometry()))
        faults << QStringLiteral("finestra fuori schermo %1,%2 %3x%4")
                      .arg(w->frameGeometry().x())
                      .arg(w->frameGeometry().y())
                      .arg(w->frameGeometry().width())
                      .arg(w->frameGeometry().height());
    // The whole title in the title bar: the title in the application's font
    // made bold, as title bars show it, beside the icon and three buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int titleNeed =
        std::min(QFontMetrics(bold).horizontalAdvance(w->windowTitle()) + 90, area.width());
    if (w->frameGeometry().width() < titleNeed)
        faults << QStringLiteral("titolo \"%1\" tagliato: larga %2, ne servono %3")
                      .arg(w->windowTitle())
                      .arg(w->frameGeometry().width())
                      .arg(titleNeed);
    for (auto *b : w->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(w) || b->text().isEmpty())
            continue;
        bool scrolls = false;
        for (QWidget *p = b->parentWidget(); p && p != w; p = p->parentWidget())
            scrolls = scrolls || qobject_cast<QAbstractScrollArea *>(p);
        const QRect at(b->mapTo(w, QPoint(0, 0)), b->size());
        if (!scrolls && !w->rect().contains(at))
            faults << QStringLiteral("pulsante \"%1\" fuori dalla finestra").arg(plain(b->text()));
    }
    // Grids show every column, scrolling when they do not fit.
    for (auto *v : w->findChildren<QTableView *>()) {
        if (!v->isVisibleTo(w) || !v->model())
            continue;
        if (!w->rect().contains(QRect(v->mapTo(w, QPoint(0, 0)), v->size())))
            faults << QStringLiteral("griglia %1 fuori dalla finestra").arg(v->objectName());
        if (v->horizontalHeader()->length() > v->viewport()->width()
            && v->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            faults << QStringLiteral("griglia %1: colonne nascoste").arg(v->objectName());
    }
    for (const QString &t : textsOf(w))
        if (English.match(t).hasMatch())
            faults << QStringLiteral("testo inglese \"%1\"").arg(t);
    return faults;
}

class WindowsOnScreen : public PluginsFixture {
protected:
    bool onTheScreen() const { return QGuiApplication::primaryScreen()->size() == ScreenSize; }

    // Runs this test again in a process of its own on a 1280 x 800 screen.
    void runOnTheScreen()
    {
        const QString config = dir.file(QStringLiteral("schermo.json"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("{\"screens\":[{\"name\":\"S1\",\"x\":0,\"y\":0,\"width\":%1,"
                                         "\"height\":%2,\"logicalDpi\":96}]}")
                              .arg(ScreenSize.width())
                              .arg(ScreenSize.height())
                       .toUtf8());
        file.close();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(testsupport::selfPath(), {QStringLiteral("--gtest_filter=%1.%2")
                                              .arg(QString::fromLatin1(info->test_suite_name()),
                                                   QString::fromLatin1(info->name()))});
        ASSERT_TRUE(p.waitForFinished(240000));
        const QString output = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }

    // The program as its body starts it: Italian texts, windows kept on
    // screen, every command of the main menus wired.
    void startAsTheProgram()
    {
        ui::StartInItalian(*qApp);
        screenFit.reset(ui::ScreenFit::install(*qApp));
        // Before the look round the fixture's drivers answer (the first
        // document is made with them); then every window runs as in the
        // program, and each one that opens is looked at once it has settled,
        // then closed.
        const auto modal = [this](QDialog &d) { return sweeping ? d.exec() : runDialog(d); };
        window = std::make_unique<shell::TFTarvello>(windowOptions(modal));
        duedates::InstallDueDateCommand(*window);
        window->CreateModules();
        commands = new documents::DocumentCommands(*window);
        commands->host().runModal = modal;
        catalogue = new catalog::CatalogCommands(*window);
        catalogue->host().runModal = modal;
        plugins = &plugins::InstallPlugins(*window, *commands, *catalogue);
        stock = new warehouse::WarehouseCommands(*window);
        stock->runModal = modal;
        sites = new worksites::WorkSiteCommand(*window, *commands);
        sites->runModal = modal;
        drivers.push_back([](QDialog &chooser) { click(chooser, "BitBtn2"); });
        window->resize(1200, 760);
        window->show();
        window->FormShow();
        QApplication::processEvents();
        // A delivery note to import from, and the invoice open.
        newDocument(QStringLiteral("BO"), QStringLiteral("91"));
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
        EXPECT_TRUE(commands->SaveDocument());
        newDocument(QStringLiteral("FA"), QStringLiteral("7"));
        sweeping = true;
        watcher = new QTimer(window.get());
        QObject::connect(watcher, &QTimer::timeout, window.get(), [this] { lookAtWindows(); });
        watcher->start(40);
    }

    void lookAtWindows()
    {
        // A window being closed, or waiting on one it opened, is looked at once.
        handled.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w == window.get() || !w->isVisible() || w->windowType() == Qt::Popup
                || w->windowType() == Qt::ToolTip || handled.contains(w))
                continue;
            // Settled: on screen, and placed and sized as at the last look
            // round (the screen fit and the window's own sizing are done).
            const QRect placed = w->frameGeometry();
            const bool exposed = w->windowHandle() && w->windowHandle()->isExposed();
            const auto last = settling.constFind(w);
            const bool settled = exposed && last != settling.constEnd() && *last == placed;
            settling[w] = placed;
            if (!settled)
                continue;
            QStringList standard;
            for (auto *box : w->findChildren<QDialogButtonBox *>())
                for (auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel})
                    if (QAbstractButton *b = box->button(which))
                        standard << plain(b->text());
            seen.push_back({command, w->windowTitle() + QStringLiteral(" (") + w->objectName() + QLatin1Char(')'),
                            faultsOf(w), standard});
            settling.remove(w);
            handled << w;
            // For a person to look at (tests/plugins/screenshot.sh under Xvfb).
            if (const QString folder = qEnvironmentVariable("TARVELLO_SCREENSHOT_DIR"); !folder.isEmpty())
                w->screen()->grabWindow(0).save(QStringLiteral("%1/schermo-%2-%3.png")
                                                    .arg(folder, command, w->objectName()));
            // Some windows are worked on to reach the ones behind them; the
            // work runs outside this look round, so the windows it opens are
            // looked at too.
            const std::function<bool(QWidget *)> step = steps.value(command + QLatin1Char('/') + w->objectName());
            QTimer::singleShot(0, w, [w, step] {
                if (step && step(w))
                    return;
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
            });
        }
    }

    // "Inserisci documento": the delivery note's type, its line chosen one by one.
    QMap<QString, std::function<bool(QWidget *)>> steps{
        {QStringLiteral("InserisciDocumento/FormTipi"),
         [](QWidget *w) {
             auto &d = static_cast<QDialog &>(*w);
             EXPECT_TRUE(clickType(d, QStringLiteral("BO")));
             click(d, "BitBtn1");
             return true;
         }},
        {QStringLiteral("InserisciDocumento/FLTDoc"),
         [](QWidget *w) {
             auto *selective = w->findChild<QCheckBox *>(QStringLiteral("CheckSelettiva"));
             auto *grid = w->findChild<QTableView *>(QStringLiteral("DBGrid1"));
             if (!selective || !grid || grid->model()->rowCount() == 0)
                 return false;
             selective->setChecked(true);
             grid->selectRow(0);
             click(*w, "BtnImporta");
             return true;
         }},
        // The selective import shows all its columns ("Tot. riga", "Commessa"),
        // the line's total as an amount.
        {QStringLiteral("InserisciDocumento/FImpSel"),
         [](QWidget *w) {
             auto *grid = w->findChild<QTableView *>(QStringLiteral("DBGrid1"));
             EXPECT_TRUE(grid && grid->horizontalHeader()->length() <= grid->viewport()->width());
             if (grid && grid->model()->rowCount() > 0) {
                 EXPECT_EQ(grid->model()->index(0, 5).data().toString(), QStringLiteral("9,80"));
             }
             return false;
         }},
    };

    void run(QAction *a)
    {
        command = a->objectName();
        answers.clear();
        a->trigger();
        // What the command opened, also a moment later, is looked at and closed
        // before the next command.
        testsupport::settle();
        EXPECT_TRUE(QTest::qWaitFor([this] { return openWindows().isEmpty(); }, 60000))
            << command.toStdString() << ": " << openWindows().join(QStringLiteral(", ")).toStdString();
    }

    // The windows other than the main window on screen.
    QStringList openWindows() const
    {
        QStringList open;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible() && w->windowType() != Qt::Popup
                && w->windowType() != Qt::ToolTip)
                open << w->objectName();
        return open;
    }

    void runMenu(QMenu *menu)
    {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                runMenu(a->menu());
            else if (!a->isSeparator() && a->isEnabled() && !NotRun.contains(a->objectName()))
                run(a);
        }
    }

    warehouse::WarehouseCommands *stock = nullptr;
    worksites::WorkSiteCommand *sites = nullptr;
    QTimer *watcher = nullptr;
    // The program's start-up makes Italian the default locale: put back after
    // the test, with the screen fit gone.
    testsupport::LocaleGuard locale;
    std::unique_ptr<ui::ScreenFit> screenFit;
    bool sweeping = false;
    QMap<QWidget *, QRect> settling; // where each window was at the last look round
    QList<QPointer<QWidget>> handled;
    QString command;
    std::vector<Seen> seen;
};

TEST_F(WindowsOnScreen, EveryWindowOfTheMainMenusOpensInsideTheScreenAndSpeaksItalian)
{
    if (!onTheScreen()) {
        runOnTheScreen();
        return;
    }
    startAsTheProgram();
    QStringList menuTexts;
    for (QAction *top : window->menuBar()->actions()) {
        menuTexts << plain(top->text());
        for (QAction *a : top->menu()->actions())
            menuTexts << plain(a->text());
        runMenu(top->menu());
    }
    watcher->stop();
    for (const QString &t : menuTexts)
        EXPECT_FALSE(English.match(t).hasMatch()) << t.toStdString();
    // The ones users named among them.
    QStringList windows, standard;
    for (const Seen &s : seen) {
        windows << s.window;
        standard << s.standardButtons;
        EXPECT_TRUE(s.faults.isEmpty()) << s.command.toStdString() << ": " << s.window.toStdString() << ": "
                                        << s.faults.join(QStringLiteral("; ")).toStdString();
    }
    for (const char *title : {"Codici pagamento", "Importazione documento", "Importazione righe documento"})
        EXPECT_TRUE(windows.join(QLatin1Char('|')).contains(QLatin1String(title)))
            << title << " not opened: " << windows.join(QStringLiteral(", ")).toStdString();
    // Qt's own buttons come from its Italian catalogue.
    standard.removeDuplicates();
    EXPECT_TRUE(standard.contains(QStringLiteral("Annulla"))) << standard.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(standard.contains(QStringLiteral("OK"))) << standard.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(standard.contains(QStringLiteral("Cancel"))) << standard.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(seen.size(), 20u) << windows.join(QStringLiteral(", ")).toStdString();
}

} // namespace
