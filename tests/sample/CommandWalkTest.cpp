// The sample company worked by a person who tries everything: Tarvello with
// its due-date register, work sites and catalogue, and Semprulo, in one run.
// The commands are not listed here: each step takes what the windows offer
// at that moment (menu and tool-bar actions, buttons, a click or a double
// click on a row, keys on a grid, a value typed in a field), picked at
// random, and every window and question that comes up is answered at random
// (OK, Sì, No, Annulla, Escape, the close box, values typed first). The
// clock runs through December into January, and the working year follows.
// After every step the data's rules are checked; a broken rule, or an
// exception out of a command, fails with the seed and the steps so far.
//
// TARVELLO_WALK_SEED replays one seed, TARVELLO_WALK_STEPS sets the steps
// of a run, TARVELLO_WALK_MINUTES runs seed after seed for that long.

#include "tests/documents/DocumentsFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TWPrincipale.h"
#include "catalog/CatalogCommands.h"
#include "documents/SampleAccounts.h"
#include "duedates/DueDateCommand.h"
#include "duedates/TWScadenze.h"
#include "shell/Session.h"
#include "tests/support/DataRules.h"
#include "tests/support/ModalScripts.h"
#include "warehouse/WarehouseCommands.h"
#include "worksites/WorkSiteCommand.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <iostream>

// Under the sanitizers every step costs several times as much: fewer steps.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WALK_UNDER_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WALK_UNDER_SANITIZER 1
#endif

namespace {

#ifdef WALK_UNDER_SANITIZER
constexpr int kWalkSteps = 150;
#else
constexpr int kWalkSteps = 600;
#endif

// A person answering every question at random.
class RandomAnswers : public platform::IUserInteraction {
public:
    explicit RandomAnswers(QRandomGenerator &rng) : rng(rng) {}

    QStringList said; // what was shown and answered in the current step

    void showWarning(const QString &text) override { said << QStringLiteral("[!] ") + text; }
    void showMessage(const QString &text) override { said << QStringLiteral("[i] ") + text; }
    // While the walk's set-up works, its answers come from here.
    std::function<std::optional<bool>(const QString &)> decide;
    std::deque<QString> inputs;

    bool askYesNo(const QString &text) override
    {
        if (decide)
            if (const std::optional<bool> a = decide(text))
                return note(text, *a);
        // The working year's stock recomputation, as the working year
        // changes, is left out with its command.
        if (text.contains(QStringLiteral("ricalcolare le esistenze dell'anno corrente")))
            return note(text, false);
        return note(text, rng.bounded(2) == 0);
    }
    std::optional<bool> askYesNoCancel(const QString &text) override
    {
        if (decide)
            if (const std::optional<bool> a = decide(text))
                return note(text, *a);
        switch (rng.bounded(3)) {
        case 0:
            return note(text, true);
        case 1:
            return note(text, false);
        default:
            said << QStringLiteral("[?] %1 -> Annulla").arg(text);
            return std::nullopt;
        }
    }
    std::optional<bool> askYesNoOrLeave(const QString &text) override { return askYesNoCancel(text); }
    bool askRetry(const QString &text) override
    {
        // Tried again now and then, never without end.
        return note(text, ++retries < 3 && rng.bounded(2) == 0);
    }
    std::optional<QString> askInput(const QString &caption, const QString &prompt, const QString &defaultValue) override
    {
        if (!inputs.empty()) {
            const QString a = inputs.front();
            inputs.pop_front();
            said << QStringLiteral("[?] %1 %2 -> %3").arg(caption, prompt, a);
            return a;
        }
        const int kind = int(rng.bounded(4));
        std::optional<QString> answer;
        if (kind == 0)
            answer = defaultValue;
        else if (kind == 1)
            answer = value();
        said << QStringLiteral("[?] %1 %2 -> %3").arg(caption, prompt, answer ? *answer : QStringLiteral("Annulla"));
        return answer;
    }

    // A value a person might type anywhere.
    QString value()
    {
        static const char *values[] = {"",           "0",          "1",         "3",       "12,50",     "-2",
                                       "100",        "abc",        "C0001",     "C0002",   "F0001",     "R36",
                                       "CON",        "RD",         "B01",       "B02B02",  "RAMEX",     "22",
                                       "LED18",      "PRESA16",    "31/12/2026", "12/01/2027", "2027",     "2026",
                                       " 4000-0001", "1200-0001",  "4000-0001", "1300-0001", "99999999", "1000"};
        return QString::fromUtf8(values[rng.bounded(int(std::size(values)))]);
    }

    void newStep() { said.clear(); retries = 0; }

private:
    bool note(const QString &text, bool answer)
    {
        said << QStringLiteral("[?] %1 -> %2").arg(text, answer ? QStringLiteral("Sì") : QStringLiteral("No"));
        return answer;
    }
    QRandomGenerator &rng;
    int retries = 0;
};

struct Command {
    QString name;
    std::function<void()> run;
};

// Commands that leave the programs for the world outside (other programs, the
// network, a printer, another data folder or the settings of the suite), or
// close a program's window: a person can use them, but they are not this
// walk's.
const QStringList LeftOut = {
    QStringLiteral("FileEsci"), QStringLiteral("Aggiornamento"), QStringLiteral("AssistenzaRemota"),
    QStringLiteral("ServiziGestioneArchivi"), QStringLiteral("ServiziBackupDocumenti"),
    QStringLiteral("ServiziRestoreDocumenti"), QStringLiteral("ServiziConfigurazioneTarvello"),
    QStringLiteral("ServiziPersonalizzaToolbar"), QStringLiteral("ServiziGestioneListini"),
    QStringLiteral("Circa"), QStringLiteral("Esci"),
    // Leaves out the documents of years after the working year, which the
    // person may have set back: the stock is then short of them by design.
    QStringLiteral("MagazzinoCalcoloEsistenzeAnnoCorrente"), QStringLiteral("Esci1"), QStringLiteral("Chiudi"),
};

bool leftOut(const QString &name, const QString &text)
{
    const QString plain = QString(text).remove(QLatin1Char('&')).trimmed();
    return LeftOut.contains(name) || LeftOut.contains(plain) || plain.startsWith(QLatin1String("Esci"))
           || plain.contains(QLatin1String("Moduli esterni")) || plain == QLatin1String("Gestione contabilità")
           || plain == QLatin1String("Cassolva") || plain.startsWith(QLatin1String("Stampa"))
           || plain.contains(QLatin1String("Anteprima")) || plain.contains(QLatin1String("Backup"))
           || plain.contains(QLatin1String("Restore")) || plain.contains(QLatin1String("Email"))
           || plain.contains(QLatin1String("mail"));
}

class CommandWalkTest : public DocumentsFixture {
protected:
    void SetUp() override
    {
        sampleWorkSite = true;
        platform::setClock(&clock);
        // Each walk of a long run on a sample of its own.
        ++made;
        prg = dir.file(QStringLiteral("prg%1").arg(made));
        ws = dir.file(QStringLiteral("ws%1").arg(made));
        QDir().mkpath(prg);
        QDir().mkpath(ws);
        clock.set(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
        ASSERT_TRUE(documents::MakeSampleDataFolder(prg + QStringLiteral("/Doc"), QStringLiteral("2026"), true));
        ASSERT_TRUE(documents::WriteSamplePostingAccounts(prg));
    }
    void TearDown() override
    {
        semprulo.reset();
        drivers.clear();
        DocumentsFixture::TearDown();
    }

    std::unique_ptr<accounting::TWPrincipale> semprulo;
    accounting::ScriptedReportDialogs reportDialogs;
    int made = 0;
    friend class CommandWalk;
};

// One seed's run.
class CommandWalk {
public:
    CommandWalk(CommandWalkTest &f, quint32 seed) : f(f), rng(seed), person(rng), seed(seed) {}

    QStringList log;
    QStringList broken;
    int stepsTaken = 0;

    void start()
    {
        // Every window a command opens is worked by the random person; the
        // first, which asks for a document, is left without one.
        const auto modal = [this](QDialog &d) {
            if (started)
                return work(d);
            d.reject();
            return int(QDialog::Rejected);
        };
        shell::TFTarvelloOptions options;
        options.workstationFolder = f.ws;
        options.programFolder = f.prg;
        options.executableFolder = f.prg;
        options.interaction = &person;
        options.registryFile = f.dir.file(QStringLiteral("registry.ini"));
        options.runModal = modal;
        options.archiveDialogs = &f.archiveDialogs;
        f.window = std::make_unique<shell::TFTarvello>(options);
        f.window->CreateModules();
        f.commands = new documents::DocumentCommands(*f.window);
        f.commands->host().runModal = modal;
        f.window->resize(1200, 800);
        f.window->show();
        f.window->FormShow();
        QApplication::processEvents();
        started = true;
        catalogue = new catalog::CatalogCommands(*f.window);
        catalogue->host().runModal = modal;
        stock = new warehouse::WarehouseCommands(*f.window);
        stock->runModal = modal;
        stock->today = [] { return platform::clock().today(); };
        sites = new worksites::WorkSiteCommand(*f.window, *f.commands);
        sites->runModal = modal;
        duedates::InstallDueDateCommand(*f.window, [modal](duedates::DueDateServices &s) { s.runModal = modal; });
        startSemprulo();
        f.trigger("GestioneSCADENZE1");
        rules = testsupport::DataRules(testsupport::DataRules::Settings{});
    }

    // Semprulo, started as Tarvello starts it; again after the person left it.
    void startSemprulo()
    {
        f.semprulo.reset();
        f.semprulo = std::make_unique<accounting::TWPrincipale>(
            f.db(), accounting::StartFolders{f.ws, f.prg, QStringLiteral("/opt/suite/Semprulo")}, &person, &f.reportDialogs);
        f.semprulo->execDialog = [this](QDialog &d) { return work(d); };
        f.semprulo->show();
        QApplication::processEvents();
        if (started && platform::clock().today().year() > 2026)
            semproluYear(platform::clock().today().year());
    }
    void semproluYear(int year)
    {
        if (auto *edit = f.semprulo->findChild<QLineEdit *>(QStringLiteral("EAnno"))) {
            edit->setText(QString::number(year));
            if (auto *b = f.semprulo->findChild<QAbstractButton *>(QStringLiteral("BAggiorna")))
                QTest::mouseClick(b, Qt::LeftButton);
        }
        QApplication::processEvents();
    }

    // The programs closed while the person is still there to answer.
    void finish()
    {
        f.semprulo.reset();
        if (f.window) {
            testsupport::ModalScripts modal(10000);
            f.window->close();
            QApplication::processEvents();
        }
        f.commands = nullptr;
        f.window.reset();
        f.interaction = nullptr;
    }

    // Documents of December as the firm makes them, so that the walk finds
    // invoices to take into the due dates and the books: through the
    // program's commands, each calculated and saved, or saved as it is.
    void documents()
    {
        struct Doc {
            const char *type, *customer, *number;
            QList<std::pair<const char *, double>> lines;
            bool calculate;
        };
        const Doc docs[] = {
            {"FA", "C0001", "1", {{"LED18", 2}, {"PRESA16", 5}}, true},
            {"FA", "C0002", "2", {{"MAGN16", 3}, {"CAVO3G15", 20}}, true},
            {"FA", "C0003", "3", {{"DIFF25", 1}, {"MANOD", 2}}, false},
            {"NC", "C0002", "4", {{"PRESA16", 1}}, true},
            {"FF", "F0001", "7", {{"CAVO3G25", 100}}, true},
        };
        // The calculation as each document says; anything else asked on
        // the way (a document left to save, say) answered Sì.
        person.decide = [this](const QString &text) -> std::optional<bool> {
            if (text.contains(QStringLiteral("alcol"), Qt::CaseInsensitive))
                return calculateWhenAsked;
            return true;
        };
        for (const Doc &d : docs) {
            calculateWhenAsked = d.calculate;
            const QString type = QString::fromLatin1(d.type);
            person.inputs.push_back(QString::fromLatin1(d.number));
            plan.push_back([type](QDialog &dialog) {
                auto *list = dialog.findChild<QTreeWidget *>(QStringLiteral("ListView1"));
                for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                    if (list->topLevelItem(i)->text(1) == type) {
                        list->setCurrentItem(list->topLevelItem(i));
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(i)).center());
                    }
                if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            });
            plan.push_back([](QDialog &form) {
                if (auto *b = form.findChild<QAbstractButton *>(QStringLiteral("Fine")))
                    QTest::mouseClick(b, Qt::LeftButton);
            });
            if (!f.commands->NewDocumentDialog({}, QString::fromLatin1(d.customer))) {
                broken << QStringLiteral("set-up: %1 %2 not made").arg(type, QLatin1String(d.number));
                plan.clear();
                continue;
            }
            double riga = -1;
            for (const auto &[code, qty] : d.lines)
                f.commands->InsertWarehouseLine(QString::fromLatin1(code), riga, qty);
            const auto confirm = [](QDialog &dialog) {
                if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            };
            for (int i = 0; i < 4; ++i)
                plan.push_back(confirm);
            if (d.calculate)
                f.window->Action(QStringLiteral("CalcoliDocumento"))->trigger();
            f.window->Action(QStringLiteral("FileSalva"))->trigger();
            QApplication::processEvents();
            plan.clear();
            log << QStringLiteral("set-up: %1 %2 to %3, %4").arg(type, QLatin1String(d.number), QLatin1String(d.customer),
                                                                  d.calculate ? QStringLiteral("calculated") : QStringLiteral("not calculated"));
        }
        person.decide = nullptr;
        person.inputs.clear();
    }
    bool calculateWhenAsked = false;

    // Runs `steps` steps, or fewer when a rule breaks.
    void run(int steps)
    {
        check(QStringLiteral("the sample as made"));
        for (int i = 1; i <= steps && broken.isEmpty(); ++i) {
            // The days go by; half-way the year turns, and the person moves
            // the working year on as a new year asks.
            QDate today = platform::clock().today();
            if (i == steps / 2) {
                today = QDate(2027, 1, 2);
                f.clock.set(QDateTime(today, QTime(9, 0)));
                newYear();
                check(QStringLiteral("the working year moved to 2027"));
                continue;
            }
            if (rng.bounded(4) == 0) {
                today = today.addDays(1);
                if (i < steps / 2 && today.year() > 2026)
                    today = QDate(2026, 12, 31);
                f.clock.set(QDateTime(today, QTime(9, 0)));
            }
            step(i);
        }
    }

private:
    CommandWalkTest &f;
    QRandomGenerator rng;
    RandomAnswers person;
    quint32 seed;
    testsupport::DataRules rules;
    catalog::CatalogCommands *catalogue = nullptr;
    warehouse::WarehouseCommands *stock = nullptr;
    worksites::WorkSiteCommand *sites = nullptr;
    int depth = 0;
    bool started = false;
    // Windows the set-up works itself, in their order.
    std::deque<std::function<void(QDialog &)>> plan;

    // "Gestione anno contabile" in Tarvello and the year in Semprulo.
    void newYear()
    {
        log << QStringLiteral("%1: the working year moved to 2027").arg(platform::clock().today().toString(Qt::ISODate));
        QAction *a = f.window->Action(QStringLiteral("ServiziGestioneAnnoContabile"));
        f.drivers.clear();
        auto typed = [](QDialog &d) {
            if (auto *spin = d.findChild<QAbstractSpinBox *>()) {
                spin->selectAll();
                QTest::keyClicks(spin, QStringLiteral("2027"));
            }
            for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
                if (b->objectName() == QLatin1String("BitBtn1"))
                    QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        };
        plan.push_back([typed](QDialog &d) { typed(d); });
        testsupport::ModalScripts modal(10000);
        modal.scripts.push_back([typed](QDialog &d) { typed(d); });
        if (a && a->isEnabled())
            a->trigger();
        QApplication::processEvents();
        plan.clear();
        semproluYear(2027);
    }

    // A window a command opened, worked at random; nested windows are let go.
    int work(QDialog &d)
    {
        d.setResult(QDialog::Rejected);
        d.show();
        QApplication::processEvents();
        const QString title = d.windowTitle().isEmpty() ? d.objectName() : d.windowTitle();
        if (!plan.empty()) {
            auto script = std::move(plan.front());
            plan.pop_front();
            script(d);
            QApplication::processEvents();
            const int result = d.result();
            if (d.isVisible())
                d.hide();
            return result;
        }
        if (++depth > 3) {
            log << QStringLiteral("      window %1: Annulla").arg(title);
            d.reject();
        } else {
            const int kind = int(rng.bounded(10));
            if (kind == 0) {
                log << QStringLiteral("      window %1: Annulla").arg(title);
                d.reject();
            } else if (kind == 1) {
                log << QStringLiteral("      window %1: Escape").arg(title);
                QTest::keyClick(&d, Qt::Key_Escape);
            } else if (kind == 2) {
                log << QStringLiteral("      window %1: close box").arg(title);
                d.close();
            } else {
                QStringList did;
                for (int n = int(rng.bounded(3)); n > 0; --n)
                    did << fill(d);
                if (kind == 3)
                    did << press(d);
                if (d.isVisible())
                    did << affirm(d);
                log << QStringLiteral("      window %1: %2").arg(title, did.join(QStringLiteral(", ")));
            }
        }
        --depth;
        QApplication::processEvents();
        const int result = d.result();
        if (d.isVisible())
            d.hide();
        return result;
    }

    // A value typed in a field of the window, a row picked or a box ticked.
    QString fill(QWidget &w)
    {
        QList<QWidget *> fields;
        for (QWidget *c : w.findChildren<QWidget *>())
            if (c->isVisible() && c->isEnabled()
                && ((qobject_cast<QLineEdit *>(c) && !static_cast<QLineEdit *>(c)->isReadOnly())
                    || qobject_cast<QCheckBox *>(c) || qobject_cast<QAbstractItemView *>(c)
                    || (qobject_cast<QComboBox *>(c) && !qobject_cast<QLineEdit *>(c->parentWidget()))))
                fields << c;
        if (fields.isEmpty())
            return QStringLiteral("nothing to fill");
        QWidget *c = fields[rng.bounded(int(fields.size()))];
        const QString name = c->objectName();
        if (auto *edit = qobject_cast<QLineEdit *>(c)) {
            const QString v = person.value();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, v);
            QTest::keyClick(edit, Qt::Key_Tab);
            return QStringLiteral("\"%1\" in %2").arg(v, name);
        }
        if (auto *box = qobject_cast<QCheckBox *>(c)) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            return QStringLiteral("ticked %1").arg(name);
        }
        if (auto *combo = qobject_cast<QComboBox *>(c)) {
            if (combo->count() > 0)
                combo->setCurrentIndex(int(rng.bounded(combo->count())));
            return QStringLiteral("%1 chosen in %2").arg(combo->currentText(), name);
        }
        auto *view = qobject_cast<QAbstractItemView *>(c);
        if (!view->model() || view->model()->rowCount() == 0)
            return QStringLiteral("empty list %1").arg(name);
        const QModelIndex i = view->model()->index(int(rng.bounded(view->model()->rowCount())), 0);
        view->scrollTo(i);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
        return QStringLiteral("row %1 of %2").arg(i.row()).arg(name);
    }

    // Any button of the window.
    QString press(QDialog &d)
    {
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && !leftOut(b->objectName(), b->text()))
                buttons << b;
        if (buttons.isEmpty())
            return QStringLiteral("no button");
        QAbstractButton *b = buttons[rng.bounded(int(buttons.size()))];
        const QString name = QStringLiteral("button \"%1\" %2").arg(b->text().remove(u'&').trimmed(), b->objectName());
        QTest::mouseClick(b, Qt::LeftButton);
        return name;
    }

    // The button a person presses to go on.
    static QString affirm(QDialog &d)
    {
        static const QStringList names{QStringLiteral("BitBtn1"), QStringLiteral("Fine"), QStringLiteral("OKBtn"),
                                       QStringLiteral("BOk"),     QStringLiteral("OK"),   QStringLiteral("Ok"),
                                       QStringLiteral("BRegistra")};
        static const QStringList texts{QStringLiteral("OK"), QStringLiteral("Ok"), QStringLiteral("Fine"),
                                       QStringLiteral("Sì"), QStringLiteral("Conferma"), QStringLiteral("Registra")};
        for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled()
                && (names.contains(b->objectName()) || texts.contains(b->text().remove(u'&').trimmed()))) {
                const QString name = b->text().remove(u'&').trimmed();
                QTest::mouseClick(b, Qt::LeftButton);
                return QStringLiteral("\"%1\"").arg(name);
            }
        d.accept();
        return QStringLiteral("accepted");
    }

    // The windows the person works in.
    QList<QWidget *> windows()
    {
        QList<QWidget *> out{f.window.get(), f.semprulo.get()};
        if (auto *reg = duedates::DueDateRegister(*f.window); reg && reg->isVisible())
            out << reg;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !out.contains(w) && !qobject_cast<QDialog *>(w) && !qobject_cast<QMenu *>(w)
                && w->inherits("QMainWindow"))
                out << w;
        return out;
    }

    // What a window offers now.
    std::vector<Command> commandsOf(QWidget *w)
    {
        std::vector<Command> out;
        QSet<QAction *> seen;
        for (QAction *a : w->findChildren<QAction *>()) {
            if (a->isSeparator() || a->menu() || seen.contains(a) || leftOut(a->objectName(), a->text()))
                continue;
            if (a->text().isEmpty() && a->objectName().isEmpty())
                continue;
            seen.insert(a);
            QPointer<QAction> action(a);
            out.push_back({QStringLiteral("%1 \"%2\"").arg(a->objectName(), a->text().remove(u'&')), [action] {
                               if (!action)
                                   return;
                               // A menu sets its items as it opens.
                               for (QObject *o : action->associatedObjects())
                                   if (auto *m = qobject_cast<QMenu *>(o))
                                       Q_EMIT m->aboutToShow();
                               if (action && action->isEnabled())
                                   action->trigger();
                           }});
        }
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || !b->isEnabled() || leftOut(b->objectName(), b->text()) || b->window() != w)
                continue;
            QPointer<QAbstractButton> button(b);
            out.push_back({QStringLiteral("button %1 \"%2\"").arg(b->objectName(), b->text().remove(u'&')), [button] {
                               if (button && button->isVisible() && button->isEnabled())
                                   QTest::mouseClick(button, Qt::LeftButton);
                           }});
        }
        for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
            if (!v->isVisible() || v->window() != w)
                continue;
            QPointer<QAbstractItemView> view(v);
            const QString name = v->objectName();
            const auto cell = [this, view]() -> QModelIndex {
                if (!view || !view->model() || view->model()->rowCount() == 0)
                    return {};
                return view->model()->index(int(rng.bounded(view->model()->rowCount())),
                                            int(rng.bounded(std::max(1, view->model()->columnCount()))));
            };
            out.push_back({QStringLiteral("click in %1").arg(name), [view, cell] {
                               const QModelIndex i = cell();
                               if (!i.isValid())
                                   return;
                               view->scrollTo(i);
                               QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
                           }});
            out.push_back({QStringLiteral("double click in %1").arg(name), [view, cell] {
                               const QModelIndex i = cell();
                               if (!i.isValid())
                                   return;
                               view->scrollTo(i);
                               QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
                           }});
            static const int keys[] = {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Return, Qt::Key_F2, Qt::Key_Down};
            for (int key : keys)
                for (Qt::KeyboardModifiers m : {Qt::NoModifier, Qt::ControlModifier})
                    out.push_back({QStringLiteral("key %1 in %2").arg(QKeySequence(key | m).toString(), name),
                                   [this, view, key, m] {
                                       if (!view)
                                           return;
                                       view->setFocus();
                                       QTest::keyClick(view, Qt::Key(key), m);
                                       // What opened a cell is typed into and left.
                                       QWidget *focus = QApplication::focusWidget();
                                       if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && edit->parentWidget() != nullptr
                                                                                        && view->isAncestorOf(edit)) {
                                           QTest::keyClicks(edit, person.value());
                                           QTest::keyClick(edit, Qt::Key_Return);
                                       }
                                   }});
        }
        for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || e->window() != w)
                continue;
            QPointer<QLineEdit> edit(e);
            out.push_back({QStringLiteral("typed in %1").arg(e->objectName()), [this, edit] {
                               if (!edit)
                                   return;
                               const QString v = person.value();
                               edit->setFocus();
                               edit->selectAll();
                               QTest::keyClicks(edit, v);
                               QTest::keyClick(edit, rng.bounded(2) ? Qt::Key_Return : Qt::Key_Tab);
                           }});
        }
        return out;
    }

    void step(int i)
    {
        ++stepsTaken;
        const QList<QWidget *> ws = windows();
        QWidget *w = ws[rng.bounded(int(ws.size()))];
        std::vector<Command> commands = commandsOf(w);
        if (commands.empty())
            return;
        // Commands more often than keys, clicks and typing.
        std::vector<size_t> pick;
        for (size_t k = 0; k < commands.size(); ++k) {
            const QString &n = commands[k].name;
            const int weight = n.startsWith(QLatin1String("key ")) || n.startsWith(QLatin1String("typed ")) ? 1
                               : n.startsWith(QLatin1String("click")) || n.startsWith(QLatin1String("double")) ? 4
                                                                                                               : 12;
            for (int r = 0; r < weight; ++r)
                pick.push_back(k);
        }
        const Command &c = commands[pick[rng.bounded(int(pick.size()))]];
        person.newStep();
        log << QStringLiteral("%1 step %2, %3: %4")
                   .arg(platform::clock().today().toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(i)
                   .arg(w->objectName(), c.name);
        {
            testsupport::ModalScripts modal(20000);
            for (int n = 0; n < 12; ++n)
                modal.scripts.push_back([this](QDialog &d) { work(d); });
            try {
                c.run();
                QApplication::processEvents();
            } catch (const std::exception &e) {
                broken << QStringLiteral("an exception reached the event loop: %1").arg(QString::fromUtf8(e.what()));
            }
        }
        // Windows left open on the way (a preview, a list) are closed.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && !ws.contains(top) && (qobject_cast<QDialog *>(top)))
                top->close();
        QApplication::processEvents();
        for (const QString &s : person.said)
            log << QStringLiteral("      ") + s;
        // A program the person left is started again.
        if (!f.semprulo->isVisible()) {
            log << QStringLiteral("      Semprulo started again");
            startSemprulo();
        }
        for (const QString &s : person.said.filter(QStringLiteral("Salvare comunque la registrazione? -> Sì")))
            keepUnbalanced(s);
        check(c.name);
    }

    // The registration the person chose to keep unbalanced: the one that
    // does not balance with the totals the question showed.
    void keepUnbalanced(const QString &question)
    {
        static const QRegularExpression totals(QStringLiteral("Totale Dare (-?[0-9.]+(?:,[0-9]+)?), totale Avere (-?[0-9.]+(?:,[0-9]+)?)"));
        const QRegularExpressionMatch m = totals.match(question);
        if (!m.hasMatch())
            return;
        const auto cents = [](QString t) { return qRound64(t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() * 100); };
        for (const testsupport::DataRules::Registration &r :
             testsupport::DataRules::unbalancedRegistrations(f.prg + QStringLiteral("/Doc")))
            if (qRound64(r.dare * 100) == cents(m.captured(1)) && qRound64(r.avere * 100) == cents(m.captured(2))) {
                log << QStringLiteral("      kept unbalanced: registration %1/%2").arg(r.number).arg(r.year);
                rules.keepUnbalanced(r);
            }
    }

    void check(const QString &after)
    {
        const QStringList found = rules.check(f.prg + QStringLiteral("/Doc"));
        if (found.isEmpty())
            return;
        broken << QStringLiteral("after %1:").arg(after);
        for (const QString &r : found)
            broken << QStringLiteral("  ") + r;
    }
};

constexpr quint32 kWalkSeeds[] = {20261216u, 7u, 42u};

class CommandWalkSeeds : public CommandWalkTest, public ::testing::WithParamInterface<quint32> {
protected:
    // One seed's walk: the steps it took, or the rules it broke.
    QString walk(quint32 seed, int steps, int *taken = nullptr)
    {
        std::cout << "[ CommandWalk ] seed " << seed << " (replay with TARVELLO_WALK_SEED=" << seed << ")" << std::endl;
        CommandWalk walk(*this, seed);
        walk.start();
        walk.documents();
        walk.run(steps);
        walk.finish();
        if (taken)
            *taken = walk.stepsTaken;
        if (qEnvironmentVariableIsSet("TARVELLO_WALK_LOG"))
            std::cout << walk.log.join(QStringLiteral("\n")).toStdString() << std::endl;
        if (walk.broken.isEmpty())
            return {};
        return QStringLiteral("seed %1 (replay with TARVELLO_WALK_SEED=%1):\n  %2\n%3")
            .arg(seed)
            .arg(walk.log.join(QStringLiteral("\n  ")), walk.broken.join(QStringLiteral("\n")));
    }
};

} // namespace

TEST_P(CommandWalkSeeds, EveryCommandOfTheProgramsKeepsTheDataRules)
{
    const QByteArray fixed = qgetenv("TARVELLO_WALK_SEED");
    const int minutes = qEnvironmentVariableIntValue("TARVELLO_WALK_MINUTES");
    if ((!fixed.isEmpty() || minutes > 0) && GetParam() != kWalkSeeds[0])
        GTEST_SKIP() << "one run of seeds chosen by the environment";
    const int steps = qEnvironmentVariableIsSet("TARVELLO_WALK_STEPS") ? qEnvironmentVariableIntValue("TARVELLO_WALK_STEPS") : kWalkSteps;
    if (minutes <= 0) {
        const QString broken = walk(fixed.isEmpty() ? GetParam() : fixed.toUInt(), steps);
        EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
        return;
    }
    // A long run: seed after seed, each on a sample made anew, for the minutes asked.
    QElapsedTimer clock;
    clock.start();
    quint32 seed = fixed.isEmpty() ? 1u : fixed.toUInt();
    int runs = 0, total = 0;
    while (clock.elapsed() < qint64(minutes) * 60000) {
        TearDown();
        SetUp();
        int taken = 0;
        const QString broken = walk(seed, steps, &taken);
        ++runs;
        total += taken;
        ASSERT_TRUE(broken.isEmpty()) << broken.toStdString();
        ++seed;
    }
    std::cout << "[ CommandWalk ] " << runs << " walks, " << total << " steps, in " << clock.elapsed() / 1000
              << " s" << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandWalkSeeds, ::testing::ValuesIn(kWalkSeeds));
