// The sample company worked by a person who tries everything: Tarvello with
// its due-date register, work sites and catalogue, and Semprulo on its own
// connection to the data folder, in one run.
// The commands are not listed here: each step takes what the live windows
// offer at that moment (menu and tool-bar actions, buttons, a click or a
// double click on a row, keys on a grid, a value typed in a field), or what a
// source of commands of its own offers, picked at random, and every window
// and question that comes up is answered at random (OK, Sì, No, Annulla,
// Escape, the close box, values typed first). A program a command closes is
// started again. Every file and folder named in a dialog is under the walk's
// own folder, prints go to PDF there and are read back, and a run that wrote
// anywhere else fails. The clock runs through December into January, and the
// working year follows. After every step the data's rules are checked; a
// broken rule, or an exception out of a command, fails with the seed and the
// steps so far. Each run prints its steps per program and window and the
// commands it never reached (see the test at the end for the environment).

#include "tests/documents/DocumentsFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TFFattura.h"
#include "accounting/TFPagReg.h"
#include "accounting/TFRibaTReg.h"
#include "accounting/TWPrincipale.h"
#include "accounting/TWSingolaReg.h"
#include "accounting/ChartOfAccounts.h"
#include "accounting/TFPDC.h"
#include "catalog/CatalogCommands.h"
#include "documents/SampleAccounts.h"
#include "duedates/DueDateCommand.h"
#include "duedates/TWScadenze.h"
#include "duedates/TFDatiRiba.h"
#include "duedates/TWInseScad.h"
#include "ui/DatasetGrid.h"
#include "worksites/TWNewCantieri.h"
#include "documents/TFTDoc.h"
#include "ui/DBEdit.h"
#include "shell/Session.h"
#include "tests/support/DataRules.h"
#include "engine/Statement.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/PopupClick.h"
#include "tests/sample/SatelliteWalk.h"
#include "tests/sample/WalkBookedOnce.h"
#include "tests/sample/WalkCompany.h"
#include "tests/sample/WalkFiles.h"
#include "core/Util.h"
#include "tests/sample/WalkPrintedBooks.h"
#include "tests/sample/WalkYearEnd.h"
#include "tests/sample/WalkPriceModel.h"
#include "tests/sample/WalkRecordsInUse.h"
#include "core/AliasList.h"
#include "documents/DocumentFiles.h"
#include "documents/LinesGrid.h"
#include "engine/EngineError.h"
#include "schema/Schema.h"
#include "shell/PrintCommands.h"
#include "shell/TFListaTab.h"
#include "ui/DBNavigator.h"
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
#include <QPointer>
#include <QScopeGuard>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <iostream>
#include <map>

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

#include "tests/sample/CommandWalkParts.h"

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
        programs = dir.file(QStringLiteral("programmi%1").arg(made));
        QDir().mkpath(programs);
        const QDir shipped(QStringLiteral(TARVELLO_SHIPPED_TEMPLATES));
        for (const QString &name : shipped.entryList({QStringLiteral("*.rtm"), QStringLiteral("*.Rtm"), QStringLiteral("*.Rtf")},
                                                     QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), programs + u'/' + name));
    }
    void TearDown() override
    {
        semprulo.reset();
        drivers.clear();
        DocumentsFixture::TearDown();
    }

    std::unique_ptr<accounting::TWPrincipale> semprulo;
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
    WalkStatistics stats;
    // What appeared meanwhile in the real home and temporary folders, which
    // other processes share: shown, not held against the run.
    QStringList sharedFolderNoise;
    // TARVELLO_WALK_GO_ON: the walk goes on past a broken rule, naming each
    // broken line once, so that one run finds more than its first fault.
    const bool goOn = qEnvironmentVariableIsSet("TARVELLO_WALK_GO_ON");
    QSet<QString> seenBroken;

    void start()
    {
        folders = std::make_unique<walk::WalkFolders>(f.dir.file(QStringLiteral("walk%1").arg(f.made)));
        names = std::make_unique<walk::FileNames>(folders->files, rng);
        reportDialogs = std::make_unique<walk::WalkReportDialogs>(*names, [this](QDialog &d) { return work(d); });
        accountingDialogs = std::make_unique<walk::WalkAccountingDialogs>(*names, rng);
        archiveDialogs = std::make_unique<walk::WalkArchiveDialogs>(*names, rng);
        person.laterYearHasDocuments = [this] {
            if (!f.window)
                return false;
            engine::Statement later = f.db().prepare(QStringLiteral("SELECT 1 FROM doct00 WHERE ANNO > ?1 LIMIT 1"));
            later.bind(1, f.window->GetWorkingYear());
            return later.next();
        };
        // Half the walks are of a firm whose opening causal loads the stock:
        // its years open with a "Giacenza iniziale" document.
        if (rng.bounded(2) == 0)
            openingLoadsStock();
        startTarvello();
        startSemprulo();
        started = true;
        addSources();
    }

    // The sample's opening causal set to load the stock, and each article's
    // loaded stock what the sample's opening documents hold, before the
    // programs start.
    void openingLoadsStock()
    {
        engine::Database db(schema::catalogue());
        const QString temp = f.ws + QStringLiteral("/Tmp/walk");
        QDir().mkpath(temp);
        db.openDataFolder(f.prg + QStringLiteral("/Doc"), temp);
        db.exec(QStringLiteral("UPDATE CAUSMAG SET GI = 1 WHERE CODICE = 'CI'"));
        db.exec(QStringLiteral(
            "UPDATE Listino SET GIACENZA = COALESCE((SELECT SUM(D.QTA) FROM docd00 D JOIN doct00 T ON T.NUMERO = "
            "D.NUMERO WHERE T.COD_CAUS = 'CI' AND D.CODART = Listino.CODICE AND D.LISTINO = 'Magazzino'), 0) "
            "WHERE INVENTARIO = 1"));
        log << QStringLiteral("      the opening causal CI loads the stock");
    }

    // Tarvello, started as its program body does; again after the person
    // left it, or a command closed it.
    void startTarvello()
    {
        if (f.window) {
            testsupport::ModalScripts modal(10000);
            f.window->close();
            QApplication::processEvents();
        }
        f.commands = nullptr;
        f.window.reset();
        f.drivers.clear();
        // Every window a command opens is worked by the random person; the
        // first, which asks for a document, is left without one.
        const auto modal = [this](QDialog &d) {
            if (tarvelloStarted)
                return work(d);
            d.reject();
            return int(QDialog::Rejected);
        };
        tarvelloStarted = false;
        shell::TFTarvelloOptions options;
        options.workstationFolder = f.ws;
        options.programFolder = f.prg;
        // The programs' folder with the templates shipped beside them, as a
        // new user has it.
        options.executableFolder = f.programs;
        options.interaction = &person;
        // Each walk of a long run starts from the same state: a registry
        // and user settings of its own.
        options.registryFile = f.dir.file(QStringLiteral("registry%1.ini").arg(f.made));
        options.runModal = modal;
        options.archiveDialogs = archiveDialogs.get();
        f.window = std::make_unique<shell::TFTarvello>(options);
        f.window->CreateModules();
        f.commands = new documents::DocumentCommands(*f.window);
        f.commands->host().runModal = modal;
        f.commands->host().chooseFile = [this](const QString &title, const QString &filter) {
            return names->open(title, filter);
        };
        if (auto *files = f.commands->findChild<documents::DocumentFiles *>())
            files->chooseSaveFile = [this](const QString &title, const QString &filter, const QString &suggested) {
                return names->save(title, filter, suggested);
            };
        if (auto *print = f.window->findChild<shell::PrintCommands *>())
            print->setDialogs(reportDialogs.get());
        f.window->resize(1200, 800);
        f.window->show();
        f.window->FormShow();
        QApplication::processEvents();
        tarvelloStarted = true;
        auto *catalogue = new catalog::CatalogCommands(*f.window);
        catalogue->host().runModal = modal;
        // The browser stays closed: a web address is only noted.
        catalogue->host().openUrl = [this](const QString &url) { person.said << QStringLiteral("[web] ") + url; };
        auto *stock = new warehouse::WarehouseCommands(*f.window);
        stock->runModal = modal;
        auto *sites = new worksites::WorkSiteCommand(*f.window, *f.commands);
        sites->runModal = modal;
        sites->reportDialogs = reportDialogs.get();
        duedates::InstallDueDateCommand(*f.window, [this, modal](duedates::DueDateServices &s) {
            s.runModal = modal;
            s.reportDialogs = reportDialogs.get();
            s.askSaveFile = [this](const QString &title, const QString &name, const QString &filter) {
                return names->save(title, filter, name).value_or(QString());
            };
            // Mail goes nowhere: the walk has no network.
            s.mail = [this](const QString &attachment) { person.said << QStringLiteral("[mail] ") + attachment; };
        });
        f.trigger("GestioneSCADENZE1");
    }

    // The data folder the programs work on: the one the suite's alias names,
    // as Semprulo finds it.
    QString dataFolder() const
    {
        const QString aliased = core::AliasList().path(QStringLiteral("TARVELLO"));
        if (!aliased.isEmpty() && engine::Database::hasDatabase(aliased))
            return aliased;
        return f.prg + QStringLiteral("/Doc");
    }

    // Semprulo, started as its program body does, on a connection of its
    // own to the data folder; again after the person left it.
    void startSemprulo()
    {
        f.semprulo.reset();
        sempruloDb.reset();
        const QString temp = f.ws + QStringLiteral("/Tmp/SEMPRULO");
        QDir().mkpath(temp);
        sempruloDb = std::make_unique<engine::Database>(schema::catalogue());
        try {
            sempruloDb->openDataFolder(dataFolder(), temp);
        } catch (const engine::EngineError &e) {
            broken << QStringLiteral("Semprulo could not open the data folder: %1").arg(e.message());
            sempruloDb.reset();
            return;
        }
        f.semprulo = std::make_unique<accounting::TWPrincipale>(
            *sempruloDb, accounting::StartFolders{f.ws, f.prg, QStringLiteral("/opt/suite/Semprulo")}, &person,
            accountingDialogs.get());
        f.semprulo->execDialog = [this](QDialog &d) { return work(d); };
        f.semprulo->show();
        QApplication::processEvents();
        if (started && platform::clock().today().year() > 2026)
            semproluYear(platform::clock().today().year());
    }
    void semproluYear(int year)
    {
        if (!f.semprulo)
            return;
        if (auto *edit = f.semprulo->findChild<QLineEdit *>(QStringLiteral("EAnno"))) {
            edit->setText(QString::number(year));
            if (auto *b = f.semprulo->findChild<QAbstractButton *>(QStringLiteral("BAggiorna")))
                QTest::mouseClick(b, Qt::LeftButton);
        }
        QApplication::processEvents();
    }

    // The programs closed by a command are started again, as a person would.
    void restartClosed()
    {
        if (!f.window || !f.window->isVisible()) {
            log << QStringLiteral("      Tarvello started again");
            ++stats.restarts;
            startTarvello();
        }
        if (!f.semprulo || !f.semprulo->isVisible()) {
            log << QStringLiteral("      Semprulo started again");
            ++stats.restarts;
            startSemprulo();
        }
    }

    // The sources of commands beside the windows: the walk's own scripted
    // commands, and the suite's smaller programs. A program worked through
    // commands of its own is added here as one more source.
    void addSources()
    {
        sources.push_back({QStringLiteral("Walk"), [this] { return ownCommands(); }, 2, {}});
        testsupport::SatelliteWalk::Context c;
        c.programFolder = f.prg;
        c.workstationFolder = f.ws;
        c.dataFolder = dataFolder();
        c.scratchFolder = names->folder + QStringLiteral("/satelliti");
        c.person = &person;
        c.work = [this](QDialog &d) { return work(d); };
        c.rng = &rng;
        c.log = &log;
        satellites = std::make_unique<testsupport::SatelliteWalk>(c);
        sources.push_back({QStringLiteral("Satellites"), [this] { return satellites->commands(); }, 3,
                           [](const QString &command) { return command.section(u'/', 0, 0); }});
    }

    // The programs closed while the person is still there to answer.
    void finish()
    {
        // What the final folder holds of the books' links to the due dates.
        if (sempruloDb)
            try {
                stats.bookedPayments += sempruloDb->scalar(QStringLiteral("SELECT COUNT(*) FROM PAGRISC WHERE COALESCE(NREG, 0) > 0")).toInt();
                stats.bookedBatches += sempruloDb->scalar(QStringLiteral("SELECT COUNT(*) FROM RIBAT WHERE COALESCE(NREG, 0) > 0")).toInt();
                stats.registrations += sempruloDb->scalar(QStringLiteral("SELECT COUNT(DISTINCT NReg || '/' || strftime('%Y', Data)) FROM Registrazioni")).toInt();
                stats.foldersWithPayments += stats.bookedPayments > 0 ? 1 : 0;
                stats.foldersWithBatches += stats.bookedBatches > 0 ? 1 : 0;
            } catch (const std::exception &e) {
                log << QStringLiteral("the final folder could not be counted: %1").arg(QString::fromUtf8(e.what()));
            }
        if (satellites) {
            satellites->finish();
            for (const QString &fault : satellites->takeFaults())
                broken << fault;
            satellites.reset();
        }
        f.semprulo.reset();
        sempruloDb.reset();
        if (f.window) {
            testsupport::ModalScripts modal(10000);
            f.window->close();
            QApplication::processEvents();
        }
        f.commands = nullptr;
        f.window.reset();
        f.interaction = nullptr;
        QStringList elsewhere;
        for (const QString &e : folders->writtenOutside(&elsewhere))
            broken << QStringLiteral("written outside the walk's folder: %1").arg(e);
        if (!elsewhere.isEmpty())
            sharedFolderNoise = elsewhere;
        folders.reset();
        if (stats.firedOnClosed > 0)
            broken << QStringLiteral("%1 commands fired on a closed window").arg(stats.firedOnClosed);
    }

    // Documents of December as the firm makes them, so that the walk finds
    // invoices to take into the due dates and the books: through the
    // program's commands, each calculated and saved, or saved as it is.
    struct Doc {
        QString type, customer, number;
        QList<std::pair<QString, double>> lines;
        bool calculate;
        QString account = {}; // typed in a line's "Contropartita" before saving
    };
    void documents()
    {
        const Doc docs[] = {
            {"FA", "C0001", "1", {{"LED18", 2}, {"PRESA16", 5}}, true},
            {"FA", "C0002", "2", {{"MAGN16", 3}, {"CAVO3G15", 20}}, true},
            {"FA", "C0003", "3", {{"DIFF25", 1}, {"MANOD", 2}}, false},
            {"NC", "C0002", "4", {{"PRESA16", 1}}, true},
            {"FF", "F0001", "7", {{"CAVO3G25", 100}}, true},
        };
        for (const Doc &d : docs)
            if (!makeDocument(d))
                broken << QStringLiteral("set-up: %1 %2 not made").arg(d.type, d.number);
    }

    // A document as the firm makes it, through the program's commands:
    // calculated and saved, or saved as it is. An empty number takes the
    // one the program proposes.
    bool makeDocument(const Doc &d)
    {
        // The calculation as the document says; anything else asked on
        // the way (a document left to save, say) answered Sì.
        person.decide = [this](const QString &text) -> std::optional<bool> {
            if (text.contains(QStringLiteral("alcol"), Qt::CaseInsensitive))
                return calculateWhenAsked;
            return true;
        };
        calculateWhenAsked = d.calculate;
        const QString type = d.type;
        person.inputs.push_back(d.number);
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
        bool made = false;
        if (f.commands->NewDocumentDialog({}, d.customer)) {
            double riga = -1;
            for (const auto &[code, qty] : d.lines)
                f.commands->InsertWarehouseLine(code, riga, qty);
            if (!d.account.isEmpty())
                if (const auto [view, col] = linesAccountColumn(); view)
                    typeAccount(*view, col, d.account);
            const auto confirm = [](QDialog &dialog) {
                if (auto *b = dialog.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            };
            plan.clear();
            for (int i = 0; i < 4; ++i)
                plan.push_back(confirm);
            if (d.calculate)
                f.window->Action(QStringLiteral("CalcoliDocumento"))->trigger();
            f.window->Action(QStringLiteral("FileSalva"))->trigger();
            QApplication::processEvents();
            made = true;
        }
        plan.clear();
        person.decide = nullptr;
        person.inputs.clear();
        log << QStringLiteral("      %1 %2 to %3, %4%5")
                   .arg(d.type, d.number, d.customer,
                        d.calculate ? QStringLiteral("calculated") : QStringLiteral("not calculated"),
                        made ? QString() : QStringLiteral(": not made"));
        return made;
    }

    // ---- Prices a person typed, kept through the calculations (WalkTypedPrices.h) ----
#include "tests/sample/WalkTypedPrices.h"

    // The walk's own commands: documents a person makes by the usual route,
    // the opening stock of a year among them.
    QList<std::pair<QString, std::function<void()>>> ownCommands()
    {
        QList<std::pair<QString, std::function<void()>>> out;
        if (!f.window || !f.window->isVisible() || !f.commands)
            return out;
        // The opening stock of the year as the person reads it on the
        // articles' cards (or a count of their own), as a new year asks.
        out.push_back({QStringLiteral("a new \"Giacenza iniziale\" (GI)"), [this] {
                           const auto onCard = [this](const char *code, double otherwise) {
                               const QVariant q = f.db().scalar(
                                   QStringLiteral("SELECT QUANT FROM Listino WHERE CODICE = ?1 AND INVENTARIO = 1"),
                                   {QString::fromLatin1(code)});
                               return rng.bounded(3) != 0 && q.isValid() && q.toDouble() > 0 ? q.toDouble() : otherwise;
                           };
                           makeDocument({QStringLiteral("GI"), QString(), QString(),
                                         {{QStringLiteral("LED18"), onCard("LED18", double(1 + rng.bounded(50)))},
                                          {QStringLiteral("CAVO3G25"), onCard("CAVO3G25", double(10 * (1 + rng.bounded(20))))}},
                                         false});
                       }});
        static const char *customers[] = {"C0001", "C0002", "C0003"};
        out.push_back({QStringLiteral("a new invoice (FA), calculated"), [this] {
                           // Now and then the person names the line's counter-account.
                           makeDocument({QStringLiteral("FA"), QString::fromLatin1(customers[rng.bounded(3)]), QString(),
                                         {{QStringLiteral("PRESA16"), double(1 + rng.bounded(9))},
                                          {QStringLiteral("LED18"), double(1 + rng.bounded(4))}},
                                         true, rng.bounded(3) == 0 ? person.account() : QString()});
                       }});
        out.push_back({QStringLiteral("typed prices saved with No, reopened, saved with Sì"), [this] { typedReopenedSaved(); }});
        out.push_back({QStringLiteral("typed prices saved with No, reopened, printed"), [this] { typedReopenedPrinted(); }});
        out.push_back({QStringLiteral("typed prices saved with No, reopened, transformed"), [this] { typedReopenedTransformed(); }});
        out.push_back({QStringLiteral("typed delivery notes grouped into an FD"), [this] { typedNotesGrouped(); }});
        out.push_back({QStringLiteral("typed BO exported, imported into a new FA"), [this] { typedLinesCarried(Carried::Exported, QStringLiteral("BO"), QStringLiteral("FA"), QStringLiteral("C0002")); }});
        out.push_back({QStringLiteral("typed FF exported, imported into a new FF"), [this] { typedLinesCarried(Carried::Exported, QStringLiteral("FF"), QStringLiteral("FF"), QStringLiteral("F0001")); }});
        out.push_back({QStringLiteral("typed PR lines copied, pasted into a new FA"), [this] { typedLinesCarried(Carried::Pasted, QStringLiteral("PR"), QStringLiteral("FA"), QStringLiteral("C0002")); }});
        out.push_back({QStringLiteral("typed PR lines saved as a block, inserted into a new FA"), [this] { typedLinesCarried(Carried::Block, QStringLiteral("PR"), QStringLiteral("FA"), QStringLiteral("C0002")); }});
        // The due dates' road to the books, which random clicks seldom walk
        // to its end: the register takes the invoices' instalments and the
        // person pays them or gathers the RiBa ones in a batch; Semprulo
        // books the payments and batches it lists.
        out.push_back({QStringLiteral("the due dates taken and all paid"), [this] { onDueDates(false); }});
        out.push_back({QStringLiteral("the due dates taken and a RiBa batch made"), [this] { onDueDates(true); }});
        // Records that documents use, deleted on purpose (tests/sample/WalkRecordsInUse.h).
        out.append(walk::RecordsInUseSteps::commands({[this]() -> engine::Database & { return f.db(); }, [this](const char *c) { f.trigger(c); }, &plan, &person.decide, &rng, &broken}));
        // What is printed, archived or mailed is the document as stored (tests/sample/WalkRecordsInUse.h).
        out.push_back({QStringLiteral("a document changed and not saved, printed and mailed"), [this] { asStored().changedNotSavedPrintedAndMailed(); }});
        out.push_back({QStringLiteral("an invoice with every charge and a withholding, printed"), [this] { asStored().invoiceWithEveryChargePrinted(); }});
        out.push_back({QStringLiteral("\"Restore documenti\" while Semprulo works"), [this] { asStored().restoreWhileAnotherWorks(); }});
        if (f.semprulo && f.semprulo->isVisible()) {
            out.push_back({QStringLiteral("company: another typed in \"Dati azienda\""), [this] { companyWalk().anotherCompany(); }});
            out.push_back({QStringLiteral("company: Semprulo's \"Intestazione ditta\" confirmed"), [this] { companyWalk().headerUntouched(); }});
            out.push_back({QStringLiteral("company: the name corrected alone"), [this] { companyWalk().nameCorrected(); }});
            out.push_back({QStringLiteral("Semprulo: every listed payment booked"), [this] { bookListed(false); }});
            out.push_back({QStringLiteral("Semprulo: every listed RiBa batch booked"), [this] { bookListed(true); }});
            out.push_back({QStringLiteral("Semprulo: every document imported"), [this] { importDocuments(); }});
            out.push_back({QStringLiteral("Semprulo: a booked customer's account changed on the card"), [this] { changeBookedCardAccount(); }});
            out.push_back({QStringLiteral("Semprulo: a registration's customer line moved"), [this] { moveCustomerLine(); }});
            out.push_back({QStringLiteral("Semprulo: two suppliers on one ledger, invoices of one number, every import"), [this] { sharedLedgerOneNumber(); }});
            out.push_back({QStringLiteral("Semprulo: an account in use renamed through the chart's \"Modifica\""), [this] { renameAccountInUse(); }});
            out.append(printedBooks().commands());
        }
        out.push_back({QStringLiteral("two suppliers' invoices (FF) with one number and date"), [this] { twoSuppliersOneNumber(); }});
        out.push_back({QStringLiteral("\"4000\" or \"1200-0001\" typed in a card's \"Contropartita\""), [this] { cardAccountTyped(); }});
        out.push_back({QStringLiteral("\"4000\" or \"1200-0001\" typed in a line's \"Contropartita\""), [this] { lineAccountTyped(); }});
        out.push_back({QStringLiteral("a batch's CBI file written, then its due dates moved"), [this] { writtenBatchThenMoved(); }});
        out.push_back({QStringLiteral("due dates merged and paid"), [this] { mergedThenPaid(); }});
        out.push_back({QStringLiteral("work reports exported, twice"), [this] { reportsExportedTwice(); }});
        out.push_back({QStringLiteral("an invoice's customer changed with the lock off, due dates imported again"),
                       [this] { invoiceChangedThenImported(); }});
        walk::AddYearEndSteps(out, yearEndHands(), rng);
        return out;
    }

    // ---- What is printed, archived or mailed is the document as stored (WalkRecordsInUse.h) ----
    std::unique_ptr<walk::AsStoredSteps> asStoredSteps;
    walk::AsStoredSteps &asStored()
    {
        if (!asStoredSteps)
            asStoredSteps = std::make_unique<walk::AsStoredSteps>(walk::AsStoredSteps::Context{
                [this]() -> engine::Database & { return f.db(); }, [this](const char *c) { f.trigger(c); },
                [this] { return f.window.get(); },
                [this](const QString &customer) {
                    return makeDocument({QStringLiteral("FA"), customer, QString(),
                                         {{QStringLiteral("PRESA16"), double(1 + rng.bounded(9))},
                                          {QStringLiteral("LED18"), double(1 + rng.bounded(4))}},
                                         true});
                },
                &plan, &person.decide, &rng, &broken, &log, names->folder, {f.prg, f.ws}, [this] { return person.said; }});
        return *asStoredSteps;
    }
    // --- What is made from a document follows it once ---------------------------------
#include "tests/sample/WalkFollowOnce.h"
    // ---- The official books: final prints and the paths that meet them (WalkPrintedBooks.h) ----
    std::unique_ptr<walk::PrintedBooksSteps> printedBooksSteps;
    walk::PrintedBooksSteps &printedBooks()
    {
        if (!printedBooksSteps)
            printedBooksSteps = std::make_unique<walk::PrintedBooksSteps>(walk::PrintedBooksSteps::Context{
                [this] { return f.semprulo.get(); }, [this] { return dataFolder(); }, f.ws, f.prg, &person,
                [this](std::function<std::optional<bool>(const QString &)> d) { person.decide = std::move(d); }, &plan,
                [this](int n, const QDate &d) { handWorked.push_back({n, d}); }, &rng, &log});
        return *printedBooksSteps;
    }

    // ---- The stock across the year's end: the hands its steps (WalkYearEnd.h) work with.
    walk::YearEndHands yearEndHands()
    {
        walk::YearEndHands h;
        h.makeDocument = [this](const QString &type, const QString &who, const QList<std::pair<QString, double>> &lines) {
            return makeDocument({type, who, QString(), lines, false});
        };
        h.changeYear = [this](int year) {
            // Changed all the same when the year is not opened; the old year's stock not counted alone.
            person.decide = [year](const QString &text) -> std::optional<bool> {
                if (text.contains(QStringLiteral("Cambiare comunque")))
                    return true;
                if (text.contains(QStringLiteral("ricalcolare le esistenze dell'anno corrente")))
                    return year >= 2027;
                return std::nullopt;
            };
            const auto typed = [year](QDialog &d) {
                if (auto *spin = d.findChild<QAbstractSpinBox *>()) {
                    spin->selectAll();
                    QTest::keyClicks(spin, QString::number(year));
                }
                if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            };
            plan.push_back(typed);
            if (QAction *a = f.window->Action(QStringLiteral("ServiziGestioneAnnoContabile")); a && a->isEnabled())
                a->trigger();
            QApplication::processEvents();
            plan.clear();
            person.decide = nullptr;
            log << QStringLiteral("      the working year set to %1").arg(f.window->GetWorkingYear());
        };
        h.today = [] { return platform::clock().today(); };
        h.setToday = [this](const QDate &day) { f.clock.set(QDateTime(day, QTime(9, 0))); };
        h.workingYear = [this] { return f.window->GetWorkingYear().toInt(); };
        h.plan = [this](std::function<void(QDialog &)> script) { plan.push_back(std::move(script)); };
        h.trigger = [this](const char *action) {
            person.decide = [](const QString &) -> std::optional<bool> { return true; };
            if (QAction *a = f.window->Action(QString::fromLatin1(action)); a && a->isEnabled())
                a->trigger();
            QApplication::processEvents();
            plan.clear();
            person.decide = nullptr;
        };
        h.pickDeliveryNote = [this] {
            plan.push_back([](QDialog &chooser) {
                if (auto *list = chooser.findChild<QTreeWidget *>(QStringLiteral("ListView1")))
                    for (int i = 0; i < list->topLevelItemCount(); ++i)
                        if (list->topLevelItem(i)->text(1) == QLatin1String("BO"))
                            list->setCurrentItem(list->topLevelItem(i));
                if (auto *b = chooser.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            });
            plan.push_back([](QDialog &list) {
                if (auto *grid = list.findChild<QAbstractItemView *>(QStringLiteral("DBGrid1")); grid && grid->model()
                    && grid->model()->rowCount() > 0)
                    grid->setCurrentIndex(grid->model()->index(0, 0));
                if (auto *b = list.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                    QTest::mouseClick(b, Qt::LeftButton);
            });
        };
        return h;
    }

    // A new batch on the register, on the firm's bank B01 chosen from its list.
    void newBatchOnFirmsBank(duedates::TWScadenze &reg)
    {
        reg.DBNavigator2->clickButton(ui::DBNavigator::Insert);
        plan.push_back([](QDialog &d) {
            if (auto *list = qobject_cast<shell::TFListaTab *>(&d))
                list->Table->locate(QStringLiteral("CODBANCA"), {QStringLiteral("B01")});
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")))
                QTest::mouseClick(b, Qt::LeftButton);
        });
        QTest::mouseClick(reg.BContoRiba, Qt::LeftButton);
        reg.DBNavigator2->clickButton(ui::DBNavigator::Post);
        QApplication::processEvents();
        plan.clear();
    }

    // On the due-date register, every question answered Sì: "Importa
    // scadenze da Tarvello", then the listed due dates set as paid, or a
    // batch made with the firm's bank and every listed RiBa receipt put in it.
    void onDueDates(bool batch)
    {
        f.trigger("GestioneSCADENZE1");
        QApplication::processEvents();
        duedates::TWScadenze *reg = duedates::DueDateRegister(*f.window);
        if (!reg || !reg->isVisible())
            return;
        person.decide = [](const QString &) -> std::optional<bool> { return true; };
        QTest::mouseClick(reg->BImporta, Qt::LeftButton);
        QApplication::processEvents();
        if (!batch) {
            reg->Impostacomepagatatuttelescadenzefiltrate1->trigger();
        } else {
            reg->PageControl1->setCurrentIndex(1);
            QApplication::processEvents();
            newBatchOnFirmsBank(*reg);
            if (!reg->CurrentBatchCode().trimmed().isEmpty())
                reg->Includitutte1->trigger();
        }
        QApplication::processEvents();
        person.decide = nullptr;
    }

    // "Importazione pagamenti" or "Importazione distinte RIBA" in Semprulo:
    // every row listed chosen and registered as the window proposes it.
    void bookListed(bool batches)
    {
        plan.push_back([this](QDialog &d) {
            auto *w = qobject_cast<accounting::TFDaRegistrare *>(&d);
            if (!w)
                return d.reject();
            const int listed = w->Grid->rowCount();
            if (auto *p = qobject_cast<accounting::TFPagReg *>(w)) {
                // One at a time: the payments chosen together must share
                // their registration date.
                for (int row = 0; row < listed; ++row) {
                    p->selectRows({row});
                    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                }
            } else {
                // A batch at a time, as the window registers them.
                for (int n = w->Grid->rowCount(); n > 0 && w->Grid->rowCount() > 0; --n) {
                    w->Grid->selectRow(0);
                    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
                }
            }
            int registered = listed - w->Grid->rowCount();
            if (auto *p = qobject_cast<accounting::TFPagReg *>(w))
                registered = int(std::count_if(p->payments().cbegin(), p->payments().cend(), [](const auto &r) { return r.nReg > 0; }));
            person.said << QStringLiteral("%1: %2 listed, %3 registered").arg(d.windowTitle()).arg(listed).arg(registered);
            QTest::mouseClick(w->BChiudi, Qt::LeftButton);
        });
        person.decide = [](const QString &) -> std::optional<bool> { return true; };
        (batches ? f.semprulo->ImportazioneRIBA1 : f.semprulo->Importazionepagamenti1)->trigger();
        QApplication::processEvents();
        plan.clear();
        person.decide = nullptr;
    }
    bool calculateWhenAsked = false;

    // ---- Documents booked once, on accounts that take postings ----
    // Steps taken on purpose: documents imported, two suppliers' invoices
    // with one number and date, a booked customer's account changed after
    // booking, a booked registration's customer line moved; every import then
    // runs again among the other steps.

    // "Importazione documenti": every document offered confirmed as the
    // window proposes it; one the editor opens for is left there.
    void importDocuments()
    {
        plan.push_back([](QDialog &d) {
            if (auto *b = d.findChild<QAbstractButton *>(QStringLiteral("BitBtn1")); b && d.objectName() != QLatin1String("TWSingolaReg"))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                d.reject();
        });
        person.decide = [](const QString &text) -> std::optional<bool> {
            // The check's offer to delete is refused: a right registration stays.
            return !text.contains(QStringLiteral("cancellazione"));
        };
        f.semprulo->Importazionedocumenti1->trigger();
        QApplication::processEvents();
        plan.clear();
        person.decide = nullptr;
    }

    // Two suppliers' invoices with the same number and date, calculated.
    void twoSuppliersOneNumber()
    {
        const QString number = QStringLiteral("S%1").arg(rng.bounded(1000));
        for (const char *supplier : {"F0001", "F0002"})
            makeDocument({QStringLiteral("FF"), QString::fromLatin1(supplier), number,
                          {{QStringLiteral("CAVO3G25"), double(1 + rng.bounded(50))}}, true});
    }

    void changeBookedCardAccount()
    {
        if (const QString changed = walk::ChangeBookedCardAccount(f.db(), rng.generate()); !changed.isEmpty())
            log << QStringLiteral("      ") + changed;
    }
    // Taken on purpose: shared ledgers, accounts typed that take no postings,
    // an account in use renamed (WalkBookedOnceSteps.h).
#include "tests/sample/WalkBookedOnceSteps.h"
    void moveCustomerLine()
    {
        if (const auto moved = walk::MoveCustomerLine(f.db(), rng.generate())) {
            handWorked.push_back({moved->number, moved->day});
            log << QStringLiteral("      ") + moved->said;
        }
    }

    // Runs `steps` steps, or fewer when a rule breaks.
    void run(int steps)
    {
        check(QStringLiteral("the sample as made"));
        for (int i = 1; i <= steps && (broken.isEmpty() || goOn); ++i) {
            // The days go by; half-way the year turns, and the person moves
            // the working year on as a new year asks.
            QDate today = platform::clock().today();
            if (i == steps / 2) {
                restartClosed();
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
    testsupport::UserSettingsGuard userSettings;
    QRandomGenerator rng;
    RandomAnswers person;
    quint32 seed;
    // One checker per data folder the programs worked on.
    std::map<QString, testsupport::DataRules> rules;
    std::unique_ptr<walk::WalkFolders> folders;
    std::unique_ptr<walk::FileNames> names;
    std::unique_ptr<walk::WalkReportDialogs> reportDialogs;
    std::unique_ptr<walk::WalkAccountingDialogs> accountingDialogs;
    std::unique_ptr<walk::WalkArchiveDialogs> archiveDialogs;
    std::unique_ptr<engine::Database> sempruloDb;
    std::vector<CommandSource> sources;
    std::unique_ptr<testsupport::SatelliteWalk> satellites;
    int depth = 0;
    // The registrations the registration editor (or the VAT part it opens)
    // was worked on in the step under way, by number and date.
    std::vector<std::pair<int, QDate>> handWorked;
    bool started = false;
    bool tarvelloStarted = false;
    // Windows the set-up works itself, in their order.
    std::deque<std::function<void(QDialog &)>> plan;

    // ---- The company's record, with Semprulo open (WalkCompany.h) ----
    std::unique_ptr<walk::CompanyWalk> company;
    walk::CompanyWalk &companyWalk()
    {
        if (!company) {
            walk::CompanyWalk::Hooks h;
            h.db = [this]() -> engine::Database & { return f.db(); };
            h.folder = [this] { return dataFolder(); };
            h.plan = [this](std::function<void(QDialog &)> script) { plan.push_back(std::move(script)); };
            const auto run = [this](QAction *a) {
                const bool ran = a && a->isEnabled();
                if (ran)
                    a->trigger();
                QApplication::processEvents();
                plan.clear(); // a window that did not open leaves no script behind
                return ran;
            };
            h.datiAzienda = [this, run] { return f.window && run(f.window->Action(QStringLiteral("ServiziDatiAzienda"))); };
            h.intestazione = [this, run] {
                return f.semprulo && run(f.semprulo->findChild<QAction *>(QStringLiteral("Intestazioneditta1")));
            };
            h.journal = [this] {
                const bool ran = f.semprulo && f.semprulo->BGiornale->isEnabled();
                if (ran)
                    QTest::mouseClick(f.semprulo->BGiornale, Qt::LeftButton);
                QApplication::processEvents();
                plan.clear();
                return ran;
            };
            h.rng = &rng;
            h.log = &log;
            h.broken = &broken;
            company = std::make_unique<walk::CompanyWalk>(std::move(h));
        }
        return *company;
    }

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
    // The window may be gone before the work ends (one that deletes itself
    // once closed, or whose owner a command closed): it is read only while
    // it lives, and a window gone was not accepted.
    int work(QDialog &d)
    {
        QPointer<QDialog> alive(&d);
        d.setResult(QDialog::Rejected);
        d.show();
        QApplication::processEvents();
        // The registration editor (and the VAT part it opens) lets the
        // person change a registration by hand.
        const auto handWork = [this, alive] {
            if (!alive)
                return;
            if (const auto *e = qobject_cast<accounting::TWSingolaReg *>(alive.data()); e && e->NReg > 0)
                handWorked.push_back({e->NReg, e->DataReg});
            if (const auto *e = qobject_cast<accounting::TFFattura *>(alive.data()); e && e->NReg > 0)
                handWorked.push_back({e->NReg, e->DataReg});
        };
        handWork();
        const auto afterWork = qScopeGuard(handWork);
        if (walk::CompanyWalk::isCompanyWindow(d))
            companyWalk().windowWorked = true;
        // The window's answer, and the window let go (hidden, or rejected).
        const auto ending = [&alive](bool rejectIt) {
            if (!alive)
                return int(QDialog::Rejected);
            const int result = alive->result();
            if (alive->isVisible()) {
                if (rejectIt)
                    alive->reject();
                else
                    alive->hide();
            }
            return result;
        };
        const QString title = d.windowTitle().isEmpty() ? d.objectName() : d.windowTitle();
        // Qt's own file dialog is answered inside the walk's folder, and a
        // message box with one of its buttons.
        if (auto *files = qobject_cast<QFileDialog *>(&d)) {
            names->answer(*files);
            QApplication::processEvents();
            return ending(true);
        }
        if (auto *box = qobject_cast<QMessageBox *>(&d)) {
            const QList<QAbstractButton *> buttons = box->buttons();
            person.said << QStringLiteral("[box] %1").arg(box->text());
            if (buttons.isEmpty())
                d.reject();
            else
                QTest::mouseClick(buttons[rng.bounded(int(buttons.size()))], Qt::LeftButton);
            QApplication::processEvents();
            return ending(true);
        }
        // The line editor worked at random: the person may type a price.
        if (plan.empty() && d.inherits("documents::TFRiga") && f.window)
            priceModel.handOn(f.session().NrInt());
        if (!plan.empty()) {
            auto script = std::move(plan.front());
            plan.pop_front();
            script(d);
            QApplication::processEvents();
            return ending(false);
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
                for (int n = int(rng.bounded(3)); n > 0 && alive; --n)
                    did << fill(d);
                if (kind == 3 && alive)
                    did << press(d);
                if (alive && d.isVisible())
                    did << affirm(d);
                if (!alive)
                    did << QStringLiteral("the window is gone");
                log << QStringLiteral("      window %1: %2").arg(title, did.join(QStringLiteral(", ")));
            }
        }
        --depth;
        QApplication::processEvents();
        return ending(false);
    }

    // A value typed in a field of the window, a row picked or a box ticked.
    QString fill(QWidget &w)
    {
        const QList<QWidget *> fields = testsupport::FillableFields(w);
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
        testsupport::clickLeavingPopups(b);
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

    // The windows the person works in: the live, visible ones.
    QList<QWidget *> windows()
    {
        QList<QWidget *> out;
        for (QWidget *w : {static_cast<QWidget *>(f.window.get()), static_cast<QWidget *>(f.semprulo.get())})
            if (w && w->isVisible())
                out << w;
        if (f.window && f.window->isVisible())
            if (auto *reg = duedates::DueDateRegister(*f.window); reg && reg->isVisible())
                out << reg;
        // The satellite programs' windows are worked through their own commands.
        const QList<QWidget *> theirs = satellites ? satellites->windows() : QList<QWidget *>();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !out.contains(w) && !theirs.contains(w) && !qobject_cast<QDialog *>(w)
                && !qobject_cast<QMenu *>(w) && w->inherits("QMainWindow"))
                out << w;
        return out;
    }

    // The program a window belongs to.
    QString programOf(QWidget *w) const
    {
        if (f.semprulo && (w == f.semprulo.get() || f.semprulo->isAncestorOf(w)))
            return QStringLiteral("Semprulo");
        return QStringLiteral("Tarvello");
    }

    // An account typed in a cell of a column of a grid, as a person does:
    // the cell clicked, F2, the account typed, Return.
    void typeAccount(QAbstractItemView &view, int col, const QString &account)
    {
        if (!view.model() || view.model()->rowCount() == 0)
            return;
        const QModelIndex i = view.model()->index(int(rng.bounded(view.model()->rowCount())), col);
        view.scrollTo(i);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(i).center());
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_F2);
        QWidget *focus = QApplication::focusWidget();
        if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && view.isAncestorOf(edit)) {
            edit->selectAll();
            QTest::keyClicks(edit, account);
            QTest::keyClick(edit, Qt::Key_Return);
            QApplication::processEvents();
            person.said << QStringLiteral("[typed] \"%1\" in row %2 of %3: the cell shows \"%4\"")
                               .arg(account)
                               .arg(i.row())
                               .arg(view.model()->headerData(col, Qt::Horizontal).toString(), i.data().toString());
        } else {
            person.said << QStringLiteral("[typed] no editor opened for \"%1\"").arg(account);
        }
    }

    // The lines grid of the open document, and its counter-account column.
    std::pair<QAbstractItemView *, int> linesAccountColumn() const
    {
        if (!f.window)
            return {nullptr, -1};
        for (QAbstractItemView *v : f.window->findChildren<QAbstractItemView *>())
            if (v->isVisible() && v->model())
                for (int col = 0; col < v->model()->columnCount(); ++col)
                    if (v->model()->headerData(col, Qt::Horizontal).toString() == QLatin1String("Contropartita"))
                        return {v, col};
        return {nullptr, -1};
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
            // The external modules' menu starts other processes.
            bool external = false;
            for (QObject *o : a->associatedObjects())
                external = external || o->objectName() == QLatin1String("Moduliesterni1");
            if (external)
                continue;
            seen.insert(a);
            if (!a->objectName().isEmpty()) {
                stats.actions.insert(a->objectName(), programOf(w));
                if (a->isEnabled())
                    stats.enabled.insert(a->objectName());
            }
            QPointer<QAction> action(a);
            QPointer<QWidget> window(w);
            out.push_back({QStringLiteral("%1 \"%2\"").arg(a->objectName(), a->text().remove(u'&')), [this, action, window] {
                               if (!action)
                                   return;
                               if (!window || !window->isVisible()) {
                                   ++stats.firedOnClosed;
                                   return;
                               }
                               // A menu sets its items as it opens.
                               for (QObject *o : action->associatedObjects())
                                   if (auto *m = qobject_cast<QMenu *>(o))
                                       Q_EMIT m->aboutToShow();
                               if (action && action->isEnabled()) {
                                   stats.fired.insert(action->objectName());
                                   action->trigger();
                               }
                           }, a->objectName()});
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
            // An account typed in a column that takes one (a line's
            // "Contropartita", a card's "Sottoconto contabile").
            if (QAbstractItemModel *model = v->model())
                for (int col = 0; col < model->columnCount(); ++col) {
                    const QString title = model->headerData(col, Qt::Horizontal).toString();
                    if (!title.contains(QLatin1String("ontropartita"), Qt::CaseInsensitive)
                        && !title.contains(QLatin1String("ottoconto"), Qt::CaseInsensitive))
                        continue;
                    out.push_back({QStringLiteral("account typed in %1 \"%2\"").arg(name, title), [this, view, col] {
                                       if (view)
                                           typeAccount(*view, col, person.account());
                                   }});
                }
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
        restartClosed();
        if (!f.window || !f.semprulo)
            return;
        // A window of a live program, or a source of commands of its own.
        const QList<QWidget *> ws = windows();
        int total = int(ws.size()) * 4;
        for (const CommandSource &source : sources)
            total += source.weight;
        int choice = int(rng.bounded(std::max(1, total)));
        QPointer<QWidget> w = choice < ws.size() * 4 ? ws[choice / 4] : nullptr;
        const CommandSource *source = nullptr;
        if (!w) {
            choice -= int(ws.size()) * 4;
            for (const CommandSource &s : sources) {
                if (choice < s.weight) {
                    source = &s;
                    break;
                }
                choice -= s.weight;
            }
        }
        std::vector<Command> commands;
        QString program, window;
        if (w) {
            commands = commandsOf(w);
            program = programOf(w);
            window = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        } else if (source) {
            for (auto &[name, run] : source->commands())
                commands.push_back({name, run, QString()});
            program = window = source->program;
        }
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
        if (source && source->programOf) {
            program = source->programOf(c.name);
            window = c.name.section(u'/', 0, 0);
        }
        ++stats.perProgram[program];
        ++stats.perWindow[program + u'/' + window];
        person.newStep();
        names->said.clear();
        archiveDialogs->newStep();
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        log << QStringLiteral("%1 step %2, %3: %4")
                   .arg(platform::clock().today().toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(i)
                   .arg(window, c.name);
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
        const QList<QWidget *> theirs = satellites ? satellites->windows() : QList<QWidget *>();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && !ws.contains(top) && !theirs.contains(top) && qobject_cast<QDialog *>(top))
                top->close();
        QApplication::processEvents();
        for (const QString &s : person.said + names->said) {
            log << QStringLiteral("      ") + s;
            // A database error reaching the person is a fault of the program.
            if (s.contains(QStringLiteral("Errore SQL")))
                broken << QStringLiteral("step %1: an SQL error was shown: %2").arg(i).arg(s);
        }
        // What was printed to PDF is read back.
        for (const QString &bad : walk::unreadablePdfs(names->folder, before, &stats.pdfsRead))
            broken << bad;
        broken << walk::invoiceTotalsThatDoNotAddUp(names->folder, before) << walk::invoiceTotalsThatDoNotAddUp(dataFolder(), before);
        if (satellites)
            for (const QString &fault : satellites->takeFaults())
                broken << fault;
        for (const QString &s : person.said.filter(QStringLiteral("Salvare comunque la registrazione? -> Sì")))
            keepUnbalanced(s);
        for (const auto &[number, date] : std::exchange(handWorked, {}))
            rulesOf(dataFolder()).registrationChangedByHand(number, date);
        // A program the person left, or a command closed, is started again.
        restartClosed();
        check(QStringLiteral("step %1 (%2), %3").arg(i).arg(platform::clock().today().toString(QStringLiteral("dd/MM/yyyy")), c.name));
        typedPricesAfterStep(program, c.name, QStringLiteral("step %1, %2").arg(i).arg(c.name));
        companyWalk().afterStep(QStringLiteral("step %1, %2").arg(i).arg(c.name));
        for (const QString &r : rulesOf(dataFolder()).registrationsTakenByHand()) {
            log << QStringLiteral("      changed by hand: registration %1").arg(r);
            ++stats.changedByHand;
        }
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
        for (const testsupport::DataRules::Registration &r : testsupport::DataRules::unbalancedRegistrations(dataFolder()))
            if (qRound64(r.dare * 100) == cents(m.captured(1)) && qRound64(r.avere * 100) == cents(m.captured(2))) {
                log << QStringLiteral("      kept unbalanced: registration %1/%2").arg(r.number).arg(r.year);
                ++stats.keptUnbalanced;
                rulesOf(dataFolder()).keepUnbalanced(r);
            }
    }

    testsupport::DataRules &rulesOf(const QString &folder)
    {
        auto it = rules.find(folder);
        if (it == rules.end())
            it = rules.emplace(folder, testsupport::DataRules(testsupport::DataRules::Settings{})).first;
        return it->second;
    }

    void check(const QString &after)
    {
        const QString folder = dataFolder();
        const QStringList found = rulesOf(folder).check(folder);
        QStringList fresh;
        // A line is the same broken rule while its subject (what comes
        // before its first colon) is.
        const auto subject = [](const QString &r) { return r.section(u':', 0, 0); };
        for (const QString &r : found)
            if (!goOn || !seenBroken.contains(subject(r)))
                fresh << r;
        if (fresh.isEmpty())
            return;
        broken << QStringLiteral("after %1:").arg(after);
        for (const QString &r : fresh) {
            broken << QStringLiteral("  ") + r;
            seenBroken.insert(subject(r));
        }
    }
};

constexpr quint32 kWalkSeeds[] = {20261216u, 7u, 42u};

class CommandWalkSeeds : public CommandWalkTest, public ::testing::WithParamInterface<quint32> {
protected:
    // One seed's walk: the rules it broke, if any; its figures are added to `all`.
    QString walk(quint32 seed, int steps, WalkStatistics &all, int *taken = nullptr)
    {
        std::cout << "[ CommandWalk ] seed " << seed << " (replay with TARVELLO_WALK_SEED=" << seed << ")" << std::endl;
        CommandWalk walk(*this, seed);
        walk.start();
        walk.documents();
        walk.run(steps);
        walk.finish();
        if (taken)
            *taken = walk.stepsTaken;
        all.add(walk.stats);
        std::cout << "[ CommandWalk ] seed " << seed << ", " << walk.stepsTaken << " steps\n"
                  << walk.stats.text().toStdString() << std::endl;
        if (!walk.sharedFolderNoise.isEmpty())
            std::cout << "[ CommandWalk ] " << walk.sharedFolderNoise.size()
                      << " entries appeared meanwhile in the home and temporary folders, which other processes share"
                      << (qEnvironmentVariableIsSet("TARVELLO_WALK_LOG") ? ": " + walk.sharedFolderNoise.join(QStringLiteral(", ")).toStdString() : std::string())
                      << std::endl;
        if (qEnvironmentVariableIsSet("TARVELLO_WALK_LOG"))
            std::cout << walk.log.join(QStringLiteral("\n")).toStdString() << std::endl;
        if (walk.broken.isEmpty())
            return {};
        return QStringLiteral("seed %1 (replay with TARVELLO_WALK_SEED=%1):\n  %2\n%3")
            .arg(seed)
            .arg(walk.log.join(QStringLiteral("\n  ")), walk.broken.join(QStringLiteral("\n")));
    }
};

// TARVELLO_WALK_SEED replays one seed (or starts a long run there),
// TARVELLO_WALK_SEEDS runs that many seeds one after the other,
// TARVELLO_WALK_MINUTES runs seed after seed for that long, and
// TARVELLO_WALK_STEPS sets the steps of each walk. A long run goes on past a
// broken seed and names every one; with TARVELLO_WALK_GO_ON a walk goes on
// past a broken rule too, and names each broken line once.
TEST_P(CommandWalkSeeds, EveryCommandOfTheProgramsKeepsTheDataRules)
{
    const QByteArray fixed = qgetenv("TARVELLO_WALK_SEED");
    const int minutes = qEnvironmentVariableIntValue("TARVELLO_WALK_MINUTES");
    const int count = qEnvironmentVariableIntValue("TARVELLO_WALK_SEEDS");
    if ((!fixed.isEmpty() || minutes > 0 || count > 0) && GetParam() != kWalkSeeds[0])
        GTEST_SKIP() << "one run of seeds chosen by the environment";
    const int steps = qEnvironmentVariableIsSet("TARVELLO_WALK_STEPS") ? qEnvironmentVariableIntValue("TARVELLO_WALK_STEPS") : kWalkSteps;
    WalkStatistics all;
    if (minutes <= 0 && count <= 0) {
        const QString broken = walk(fixed.isEmpty() ? GetParam() : fixed.toUInt(), steps, all);
        EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
        return;
    }
    // A long run: seed after seed, each on a sample made anew.
    QElapsedTimer clock;
    clock.start();
    quint32 seed = fixed.isEmpty() ? 1u : fixed.toUInt();
    int runs = 0, total = 0;
    QStringList brokenSeeds;
    while (count > 0 ? runs < count : clock.elapsed() < qint64(minutes) * 60000) {
        if (runs > 0) {
            TearDown();
            SetUp();
        }
        int taken = 0;
        const QString broken = walk(seed, steps, all, &taken);
        ++runs;
        total += taken;
        EXPECT_TRUE(broken.isEmpty()) << broken.toStdString();
        if (!broken.isEmpty())
            brokenSeeds << QString::number(seed);
        ++seed;
    }
    std::cout << "[ CommandWalk ] " << runs << " walks, " << total << " steps, in " << clock.elapsed() / 1000
              << " s; seeds that broke a rule: " << (brokenSeeds.isEmpty() ? QStringLiteral("none") : brokenSeeds.join(u' ')).toStdString()
              << "\n" << all.text().toStdString() << std::endl;
}

INSTANTIATE_TEST_SUITE_P(Seeds, CommandWalkSeeds, ::testing::ValuesIn(kWalkSeeds));

} // namespace
