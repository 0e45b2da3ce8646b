// Each window that edits stored data, opened on the sample company through
// the person's command, changed as a person changes it, then left without
// saving ("Annulla", Escape, the close box, "No" to the save question): every
// cell of every table is as it was. Then the same change kept (OK, "Sì"):
// only the cells changed differ, and where another program changed another
// field of the same record while the window was open, that change stays.

#include "tests/catalog/WindowFixture.h"

#include "accounting/ChartOfAccounts.h"
#include "accounting/ReportOutput.h"
#include "accounting/TDM.h"
#include "accounting/TFPDC.h"
#include "accounting/TWSingolaReg.h"
#include "engine/Table.h"
#include "accounting/TWPrincipale.h"
#include "duedates/TDMTabelleScad.h"
#include "duedates/TFDatiRiba.h"
#include "reports/ReportDialogs.h"
#include "schema/Schema.h"
#include "shell/PrintCommands.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/PreviewPages.h"
#include "tests/support/RealInput.h"
#include "tests/support/SwitchedInteraction.h"
#include "shell/MessageDialog.h"
#include "warehouse/WarehouseCommands.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRegularExpression>

#include <sqlite3.h>

namespace leavewindows {

// The ways out; "OK, nothing changed" is OK pressed with nothing typed.
enum class Way { Annulla, Escape, CloseBox, No, OkUnchanged, Ok };

// Gives each way the label used in the scoped traces and failure messages of the tests below, for
// example "close box" for Way::CloseBox.
const char *wayName(Way w)
{
    switch (w) {
    case Way::Annulla:
        return "Annulla";
    case Way::Escape:
        return "Escape";
    case Way::CloseBox:
        return "close box";
    case Way::No:
        return "No";
    case Way::OkUnchanged:
        return "OK, nothing changed";
    case Way::Ok:
        return "OK";
    }
    // Reached only for a value outside the six enumerators, since each of them returns above.
    return "";
}

// Whether the person types the change before leaving that way.
bool typed(Way w)
{
    // Only OkUnchanged skips the typing, so Annulla, Escape, CloseBox, No and Ok all leave a
    // window that holds a change; Ok is the run that both types and keeps.
    return w != Way::OkUnchanged;
}

// The window's cancel button, whatever the window calls it.
QAbstractButton *cancelButton(QDialog &d)
{
    // The names are tried in this order and the first visible match wins, so a hidden button with
    // one of these names is passed over; a QDialogButtonBox's Cancel button is the fallback, and
    // box->button may itself be null when the box has no Cancel.
    for (const char *name : {"BAnnulla", "BitBtn2", "Annulla"})
        if (auto *b = d.findChild<QAbstractButton *>(QLatin1String(name)); b && b->isVisible())
            return b;
    if (auto *box = d.findChild<QDialogButtonBox *>())
        return box->button(QDialogButtonBox::Cancel);
    // With no button found, the Annulla branch of leave fails its assertion and returns from leave
    // before the visibility check.
    return nullptr;
}

// Leaves a dialog as a person does, or keeps it by its OK button.
void leave(QDialog &d, Way how, const char *ok = "BOK")
{
    // Making the dialog the active window lets the Escape branch take the focused widget inside
    // this dialog rather than one left in another window.
    QApplication::setActiveWindow(&d);
    switch (how) {
    case Way::Annulla: {
        QAbstractButton *b = cancelButton(d);
        // A fatal assertion here returns from leave only; the test goes on, but the final
        // visibility check is skipped.
        ASSERT_NE(b, nullptr) << d.objectName().toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        break;
    }
    case Way::Escape:
        // Escape leaves the field first, where the field takes it, then the window.
        for (int i = 0; i < 3 && d.isVisible(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && d.isAncestorOf(focus) ? focus : &d, Qt::Key_Escape);
            QApplication::processEvents();
        }
        break;
    case Way::CloseBox:
        // close() sends the same close event that the window manager's close box would, without
        // going through the window system.
        d.close();
        break;
    case Way::No:
        // Windows with a save question are left by their case's own work function, never through
        // leave, so asking leave for No records a failure; the visibility check still runs.
        ADD_FAILURE() << "a window without a save question";
        break;
    case Way::OkUnchanged:
    case Way::Ok: {
        // OkUnchanged and Ok click the same button and differ only in whether the case typed
        // first; ok defaults to "BOK", and the table cases pass "BitBtn1" for windows whose
        // confirm button has that name.
        auto *b = d.findChild<QAbstractButton *>(QLatin1String(ok));
        ASSERT_NE(b, nullptr) << ok;
        QTest::mouseClick(b, Qt::LeftButton);
        break;
    }
    }
    // Lets the events queued by the click, key or close run before the dialog's visibility is
    // read.
    QApplication::processEvents();
    // Whatever the way, the dialog must be hidden afterwards.
    EXPECT_FALSE(d.isVisible()) << d.objectName().toStdString() << " left by " << wayName(how);
}

// Another program writing to the same data folder, through a connection of
// its own.
void otherProgramWrites(const QString &folder, const QString &sql)
{
    // A second SQLite connection of its own on tarvello.sqlite; opened read-write without
    // SQLITE_OPEN_CREATE, so a missing file fails the assertion instead of creating an empty
    // database.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QDir(folder).filePath(QStringLiteral("tarvello.sqlite")).toUtf8().constData(), &db,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    // Waits up to ten seconds for a lock held by the program under test rather than failing at
    // once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    char *error = nullptr;
    // sqlite3_exec runs every statement in sql; the error text it allocates is reported, then
    // freed with sqlite3_free, which also accepts null, and the connection is closed.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The using declarations make these base members public here, so the case lambdas and free
// functions below, which hold only a LeaveWindows reference, can reach them.
class LeaveWindows : public WindowFixture {
public:
    using DocumentsFixture::answers;
    using DocumentsFixture::click;
    using DocumentsFixture::clickRow;
    using DocumentsFixture::clickType;
    using DocumentsFixture::drivers;
    using DocumentsFixture::type;
    using DocumentsFixture::trigger;
    using DocumentsFixture::db;
    using DocumentsFixture::session;
    using DocumentsFixture::commands;
    using DocumentsFixture::window;
    using DocumentsFixture::clock;
    using WindowFixture::startCatalog;

    // Set before the base SetUp so that it is already in place when that runs.
    void SetUp() override
    {
        sampleWorkSite = true;
        WindowFixture::SetUp();
    }
    // semprulo was built on *books, so it is destroyed first, then the database it uses, then the
    // base fixture.
    void TearDown() override
    {
        semprulo.reset();
        books.reset();
        WindowFixture::TearDown();
    }

    // Both programs open this one data folder; cells() dumps every cell of its tables, and the
    // test compares two such dumps.
    QString folder() const { return prg + QStringLiteral("/Doc"); }
    testsupport::CellDump cells() const { return testsupport::dumpCells(folder()); }

    // Tarvello started without a document, its catalogue and warehouse
    // commands in place, prints kept as pages.
    void startTarvello(bool again = false)
    {
        // On a restart, the welcome dialog is rejected by a queued driver, and the catalogue
        // commands are rebuilt on the new window with their modal runs routed through runDialog so
        // the drivers queue keeps driving them; answers left over from before the restart are
        // cleared.
        if (again) {
            // Started again on the folder it used: its welcome left.
            drivers.push_back([](QDialog &welcome) { welcome.reject(); });
            start();
            catalogue = new catalog::CatalogCommands(*window);
            catalogue->host().runModal = [this](QDialog &d) { return runDialog(d); };
            answers.clear();
        } else {
            startCatalog();
        }
        // Prints go to the scripted report dialogs, whose preview pages are kept in printed
        // instead of being shown.
        window->findChild<shell::PrintCommands *>()->setDialogs(&reportDialogs);
        reportDialogs.onModal = testsupport::KeepPreviewPages(printed);
        // Warehouse commands are attached to the window with their modal dialogs also run through
        // runDialog, so the table cases can drive them with drivers.
        auto *warehouse = new warehouse::WarehouseCommands(*window);
        warehouse->runModal = [this](QDialog &d) { return runDialog(d); };
    }

    // Semprulo started as its program body starts it, on a connection of its own.
    accounting::TWPrincipale &startSemprulo()
    {
        // Semprulo gets its own engine::Database on the same data folder, with a temporary folder
        // under the work site; the two programs share only the files on disk.
        const QString temp = ws + QStringLiteral("/Tmp/SEMPRULO");
        QDir().mkpath(temp);
        books = std::make_unique<engine::Database>(schema::catalogue());
        books->openDataFolder(folder(), temp);
        // Its questions and report dialogs are scripted through booksUi and booksDialogs; the
        // returned reference stays valid until TearDown resets semprulo.
        semprulo = std::make_unique<accounting::TWPrincipale>(
            *books, accounting::StartFolders{ws, prg, QStringLiteral("/opt/suite/Semprulo")}, &booksUi, &booksDialogs);
        semprulo->show();
        QApplication::processEvents();
        return *semprulo;
    }

    // Retypes a line edit of a window as a person does.
    static void retype(QDialog &d, const char *name, const QString &text)
    {
        // The named edit must exist, or the helper returns with a fatal failure before typing.
        auto *e = d.findChild<QLineEdit *>(QLatin1String(name));
        ASSERT_NE(e, nullptr) << name;
        type(e, text);
    }

    // What another program changes while the window is open (Ok runs only).
    void meanwhile()
    {
        // other is empty until the test body sets it just before the Ok run, and stays empty for
        // cases that list no concurrent change, so this writes nothing then.
        if (other.isEmpty())
            return;
        otherProgramWrites(folder(), other);
    }
    // SQL run on another connection while the window is open, taken from WindowCase::other.
    QString other;

    // A quotation PR 7 of C0002 with one line, stored; its internal number.
    qint64 storedQuote()
    {
        // riga is passed as an in/out argument to the insert; FileSalva must leave the session
        // unmodified, and NrInt() is the stored document's internal number.
        newDocument(QStringLiteral("PR"), QStringLiteral("7"));
        double riga = -1;
        EXPECT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 1));
        trigger("FileSalva");
        EXPECT_FALSE(session().Modificato());
        return session().NrInt();
    }
    // "Apri documento": the quotation picked in the list.
    void openQuote()
    {
        // The list's driver is queued before FileApri so it is ready when "Apri documento" shows
        // its list: it picks the row with NUMDOC 7 and confirms with BitBtn1.
        drivers.push_back([](QDialog &list) {
            auto *grid = list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1"));
            ASSERT_NE(grid, nullptr);
            EXPECT_TRUE(clickRow(grid, QStringLiteral("NUMDOC"), QStringLiteral("7")));
            click(list, "BitBtn1");
        });
        trigger("FileApri");
        // The opened document's internal number must map in doct00 to NUMDOC 7; the stored value
        // is trimmed before comparing, so padding spaces do not matter.
        ASSERT_EQ(scalar(QStringLiteral("SELECT NUMDOC FROM doct00 WHERE NUMERO = ?1"), {session().NrInt()})
                      .toString()
                      .trimmed(),
                  QStringLiteral("7"));
    }

    // Semprulo's database, separate from Tarvello's, on the same data folder.
    std::unique_ptr<engine::Database> books;
    // Scripted answers and record of what Semprulo shows; the Registrazione case sets its yes/no
    // answers and checks its shown messages.
    platform::ScriptedUserInteraction booksUi;
    accounting::ScriptedReportDialogs booksDialogs;
    std::unique_ptr<accounting::TWPrincipale> semprulo;
    // Tarvello's print dialogs, whose previews are kept in printed by startTarvello.
    reports::ScriptedReportDialogs reportDialogs;
    reports::PageModel printed;
};

// One row of the test table: prepare runs once, then work once for each way in leaves, then once
// more with Way::Ok, whose result is checked against kept.
struct WindowCase {
    const char *name;
    std::function<void(LeaveWindows &)> prepare; // the programs started, the record made
    QList<Way> leaves;                           // the ways out without saving
    // Opens the window by the person's command, changes it, and leaves it.
    std::function<void(LeaveWindows &, Way)> work;
    // Turned into a QString and stored in LeaveWindows::other only just before the Ok run.
    const char *other;  // what another program changes meanwhile, before OK ("": nothing)
    // Entries read "TABLE.COLUMN: old -> new" for a changed cell or "table: + ..." for an added
    // row, matched against testsupport::changedCells.
    QStringList kept;   // the cells changed once kept, sorted; "TABLE.COLUMN: *" any cell of that column
};

// Whether the cells changed are those expected.
::testing::AssertionResult changedAsExpected(const QStringList &changed, const QStringList &expected)
{
    // chopped(1) drops only the "*", so "Listino.QI: *" becomes the prefix "Listino.QI: ".
    QStringList wild;
    for (const QString &e : expected)
        if (e.endsWith(QLatin1String(": *")))
            wild << e.chopped(1);
    // Without wildcards the lists must be equal; with any, changed must be non-empty and each
    // changed cell must start with some wildcard prefix, and the non-wildcard entries take no
    // part; for example {"Listino.QI: *", "Listino.VI: *"} accepts {"Listino.QI: 0 -> 5"} but not
    // an empty list nor one holding a "Listino.SCORTA" cell.
    if (wild.isEmpty() ? changed == expected : !changed.isEmpty()) {
        bool ok = true;
        for (const QString &c : changed)
            ok = ok && std::any_of(wild.cbegin(), wild.cend(), [&c](const QString &w) { return c.startsWith(w); });
        if (wild.isEmpty() || ok)
            return ::testing::AssertionSuccess();
    }
    // The failure lists both sides, one cell per line.
    return ::testing::AssertionFailure() << "changed:\n  " << changed.join(QStringLiteral("\n  ")).toStdString()
                                         << "\nexpected:\n  " << expected.join(QStringLiteral("\n  ")).toStdString();
}

// The company's record: name typed, another program changes its address.
const char *const OtherAddress = "UPDATE Parametri SET INDIRIZZO = 'VIA ROMA 1'";
// The record as an older folder may hold it: an empty text, spaces after a value.
void olderCompanyRecord(LeaveWindows &t)
{
    // Run in prepare, before the test's first dump, so the emptied CODSIA and the trailing space
    // after CITTA are part of the baseline; the kept lists name neither column, so a window that
    // trims or fills them on save fails.
    otherProgramWrites(t.folder(), QStringLiteral("UPDATE Parametri SET CODSIA = '', CITTA = CITTA || ' '"));
}

// The array index is the test parameter, and each name, stripped to letters, becomes the test's
// name.
const WindowCase cases[] = {
    {"Dati azienda", [](LeaveWindows &t) {
         // The record is aged first, then Tarvello starts on it.
         olderCompanyRecord(t);
         t.startTarvello();
     },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // The driver is queued before the command runs and acts on the dialog the command opens;
         // on Ok the other program writes INDIRIZZO after the name is typed and before OK, so the
         // kept list expects both changes to survive.
         t.drivers.push_back([&t, way](QDialog &d) {
             if (typed(way))
                 LeaveWindows::retype(d, "ERagione", QStringLiteral("ELETTRICA LARIO SNC"));
             if (way == Way::Ok)
                 t.meanwhile();
             leave(d, way);
         });
         // The command's name as the fixture's trigger takes it.
         t.trigger("ServiziDatiAzienda");
     },
     OtherAddress,
     {"Parametri.INDIRIZZO: VIA MANZONI 18 -> VIA ROMA 1",
      "Parametri.RAGSOC: IMPIANTI ELETTRICI LARIO SRL -> ELETTRICA LARIO SNC"}},
    {"Intestazione ditta", [](LeaveWindows &t) {
         // The same company record, this time through Semprulo's "Intestazione ditta".
         olderCompanyRecord(t);
         t.startSemprulo();
     },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // The scripts act on Semprulo's modal dialogs while modal lives; seen must then hold only
         // FIntestazione and unexpected must be empty.
         testsupport::ModalScripts modal;
         modal.scripts.push_back([&t, way](QDialog &d) {
             if (typed(way))
                 LeaveWindows::retype(d, "ERagione", QStringLiteral("ELETTRICA LARIO SNC"));
             if (way == Way::Ok)
                 t.meanwhile();
             leave(d, way);
         });
         t.semprulo->findChild<QAction *>(QStringLiteral("Intestazioneditta1"))->trigger();
         EXPECT_EQ(modal.seen, QStringList{"FIntestazione"});
         EXPECT_TRUE(modal.unexpected.isEmpty()) << modal.unexpected.join(u',').toStdString();
     },
     OtherAddress,
     {"Parametri.INDIRIZZO: VIA MANZONI 18 -> VIA ROMA 1",
      "Parametri.RAGSOC: IMPIANTI ELETTRICI LARIO SRL -> ELETTRICA LARIO SNC"}},
    {"Piano dei conti", [](LeaveWindows &t) { t.startSemprulo(); },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // "Modifica" on the sottoconto 4000-0001 of the chart's tree.
         testsupport::ModalScripts modal;
         // The sottoconto's detail window confirms with BitBtn1.
         modal.scripts.push_back([&t, way](QDialog &d) {
             if (typed(way))
                 LeaveWindows::retype(d, "EDescr", QStringLiteral("MERCI C/VENDITE ITALIA"));
             if (way == Way::Ok)
                 t.meanwhile();
             leave(d, way, "BitBtn1");
         });
         // The chart hook shows the chart, expands the 4000 node before looking up 4000-0001's
         // node, selects it and clicks BitBtn2, which opens the detail window driven by the script
         // above; a missing node records a failure and the hook returns false.
         t.semprulo->runChart = [&t](accounting::TFPDC &pdc) {
             pdc.show();
             QApplication::processEvents();
             accounting::ChartOfAccounts chart(t.semprulo->dm().books());
             QTreeWidgetItem *conto = pdc.nodeOf(*chart.find(QStringLiteral("4000")));
             EXPECT_NE(conto, nullptr);
             if (!conto)
                 return false;
             conto->setExpanded(true);
             QTreeWidgetItem *sottoconto = pdc.nodeOf(*chart.find(QStringLiteral("4000-0001")));
             EXPECT_NE(sottoconto, nullptr);
             if (!sottoconto)
                 return false;
             pdc.TreeView1->setCurrentItem(sottoconto);
             QTest::mouseClick(pdc.BitBtn2, Qt::LeftButton);
             pdc.hide();
             return true;
         };
         t.semprulo->findChild<QAction *>(QStringLiteral("PianodeiCONTI1"))->trigger();
         // The hook is cleared so that later runs do not keep a lambda bound to this call.
         t.semprulo->runChart = nullptr;
         EXPECT_EQ(modal.seen, QStringList{"FDettSottoConto"});
         // Nothing must have been shown to the person in Semprulo while the chart and the detail
         // window were used.
         EXPECT_TRUE(t.booksUi.shown.isEmpty()) << t.booksUi.shown.first().text.toStdString();
     },
     "UPDATE PDC SET Eccedenza = 'V' WHERE Conto = '4000' AND Sottoconto = '0001' AND Partitario IS NULL",
     {"PDC.Descr: MERCI C/VENDITE -> MERCI C/VENDITE ITALIA", "PDC.Eccedenza: A -> V"}},
    {"Registrazione", [](LeaveWindows &t) {
         // The registration is balanced, 100 in Dare on the first line and 100 in Avere on the
         // second, and is stored through Semprulo's registrations before the baseline dump.
         t.startSemprulo();
         // A registration of the sample's year: 100,00 from sales to the bills receivable.
         accounting::Registration reg;
         reg.data = QDate(2024, 3, 10);
         for (const auto &[riga, csp, dare, avere] :
              {std::tuple{1, "1200-0002", 100.0, 0.0}, std::tuple{2, "4000-0001", 0.0, 100.0}}) {
             accounting::Row r;
             r.insert("NRIGA", riga);
             r.insert("CONTOSOTTOCONTO", QString::fromLatin1(csp));
             r.insert("DARE", dare);
             r.insert("AVERE", avere);
             r.insert("DESCRIZIONE", QStringLiteral("Prova"));
             r.insert("VALUTA", QStringLiteral("EUR"));
             r.insert("CAUSALE", 0);
             reg.lines << r;
         }
         t.semprulo->dm().registrations().save(reg, std::nullopt);
     },
     {Way::No, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // "Modifica" on its first line; the first line's Dare and the
         // second's Avere changed to 120 through "Modifica riga" and "Salva".
         engine::Table &regs = *t.semprulo->dm().TRegistrazioni;
         // refresh lets the table see the lines saved in prepare; locating NRiga 1 positions it on
         // the first line before BModifica is clicked.
         regs.refresh();
         ASSERT_TRUE(regs.locate(QStringLiteral("NRiga"), {1}));
         testsupport::ModalScripts modal;
         modal.scripts.push_back([&t, way](QDialog &d) {
             // The cast relies on the modal dialog being WSingolaReg, which the check on
             // modal.seen confirms afterwards.
             auto &e = static_cast<accounting::TWSingolaReg &>(d);
             QAbstractItemModel *m = e.Grid->model();
             if (typed(way)) {
                 // For each row: the line is selected, BM opens it for editing, the amount is set,
                 // BS saves the line; row 0 gets column 9 and row 1 column 10, the first line's
                 // Dare and the second's Avere, so the registration stays balanced at 120.
                 for (const int row : {0, 1}) {
                     e.Grid->setCurrentIndex(m->index(row, 2));
                     QTest::mouseClick(e.BM, Qt::LeftButton);
                     EXPECT_TRUE(m->setData(m->index(row, row == 0 ? 9 : 10), QStringLiteral("120"), Qt::EditRole));
                     QTest::mouseClick(e.BS, Qt::LeftButton);
                 }
             }
             // Here the way out without saving is the exit button with "yes" answered to its
             // question about leaving unsaved.
             if (way == Way::No) {
                 t.booksUi.yesNoAnswers = {true}; // "Uscire senza salvare la registrazione?"
                 QTest::mouseClick(e.BEsci, Qt::LeftButton);
             } else {
                 // OkUnchanged and Ok close the editor, which keeps what it holds; OkUnchanged
                 // holds no change, so the baseline must stay.
                 e.close(); // the editor keeps what it holds when it closes
             }
             EXPECT_FALSE(e.isVisible());
         });
         QTest::mouseClick(t.semprulo->BModifica, Qt::LeftButton);
         EXPECT_EQ(modal.seen, QStringList{"WSingolaReg"});
         // Clears the answers given and the messages shown, so they do not carry into the next
         // way.
         t.booksUi.clear();
     },
     // Kept (closed with the lines saved): the two amounts, in the rows they were.
     "", {"Registrazioni.Avere: 100.0 -> 120.0", "Registrazioni.Dare: 100.0 -> 120.0"}},
    {"Dati RiBa", [](LeaveWindows &t) {
         olderCompanyRecord(t);
         t.startTarvello();
     },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // Unlike the other Tarvello cases, the store and the dialog are built here on Tarvello's
         // database with the year fixed to 2024, and the dialog is shown directly; both are
         // destroyed when work returns.
         duedates::TDMTabelleScad store(t.db(), [] { return QStringLiteral("2024"); });
         duedates::TFDatiRiba d(store);
         // Errors the dialog reports are shown through the fixture's scripted answers.
         d.reportError = [&t](const QString &text) { t.answers.showWarning(text); };
         d.show();
         QApplication::processEvents();
         if (typed(way))
             LeaveWindows::retype(d, "EditRagSoc", QStringLiteral("ELETTRICA LARIO SNC"));
         if (way == Way::Ok)
             t.meanwhile();
         leave(d, way);
     },
     OtherAddress,
     {"Parametri.INDIRIZZO: VIA MANZONI 18 -> VIA ROMA 1",
      "Parametri.RAGSOC: IMPIANTI ELETTRICI LARIO SRL -> ELETTRICA LARIO SNC"}},
    {"Tabelle, Codici IVA", [](LeaveWindows &t) { t.startTarvello(); },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // The list's driver picks IVA code 22, then queues the card's driver before clicking
         // BitBtn4, so it is waiting when the card opens; BitBtn2 is then clicked on the list once
         // the card has returned.
         t.drivers.push_back([&t, way](QDialog &list) {
             ASSERT_TRUE(LeaveWindows::clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")),
                                                QStringLiteral("CODICEIVA"), QStringLiteral("22")));
             t.drivers.push_back([&t, way](QDialog &card) {
                 if (typed(way))
                     LeaveWindows::retype(card, "Edit_DESCRIZION", QStringLiteral("ALIQUOTA ORDINARIA"));
                 if (way == Way::Ok)
                     t.meanwhile();
                 leave(card, way, "BitBtn1");
             });
             LeaveWindows::click(list, "BitBtn4");
             LeaveWindows::click(list, "BitBtn2");
         });
         t.trigger("TabellaCodiciIva");
     },
     "UPDATE IVA SET DESCBREVE = 'ORD22' WHERE CODICEIVA = '22'",
     {"IVA.DESCBREVE: 22% -> ORD22", "IVA.DESCRIZION: IVA ordinaria 22% -> ALIQUOTA ORDINARIA"}},
    {"Tabelle, Clienti", [](LeaveWindows &t) { t.startTarvello(); },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // The same list-then-card pattern as the VAT codes, on customer C0002.
         t.drivers.push_back([&t, way](QDialog &list) {
             ASSERT_TRUE(LeaveWindows::clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")),
                                                QStringLiteral("CODICE"), QStringLiteral("C0002")));
             t.drivers.push_back([&t, way](QDialog &card) {
                 if (typed(way))
                     LeaveWindows::retype(card, "Edit_RAGIONE", QStringLiteral("BIANCHI COSTRUZIONI SRL"));
                 if (way == Way::Ok)
                     t.meanwhile();
                 leave(card, way, "BitBtn1");
             });
             LeaveWindows::click(list, "BitBtn4");
             LeaveWindows::click(list, "BitBtn2");
         });
         t.trigger("TabellaClienti");
     },
     "UPDATE CLI00 SET TEL1 = '031 555 1234' WHERE CODICE = 'C0002'",
     {"CLI00.RAGIONE: BIANCHI COSTRUZIONI SPA -> BIANCHI COSTRUZIONI SRL", "CLI00.TEL1: 035 765432 -> 031 555 1234"}},
    {"Tabelle, Magazzino", [](LeaveWindows &t) { t.startTarvello(); },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // The same pattern on the warehouse article PRESA16.
         t.drivers.push_back([&t, way](QDialog &list) {
             ASSERT_TRUE(LeaveWindows::clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")),
                                                QStringLiteral("CODICE"), QStringLiteral("PRESA16")));
             t.drivers.push_back([&t, way](QDialog &card) {
                 if (typed(way))
                     LeaveWindows::retype(card, "Edit_DESCRIZION", QStringLiteral("PRESA 16A BIANCA"));
                 if (way == Way::Ok)
                     t.meanwhile();
                 leave(card, way, "BitBtn1");
             });
             LeaveWindows::click(list, "BitBtn4");
             LeaveWindows::click(list, "BitBtn2");
         });
         t.trigger("TabellaMagazzino");
     },
     "UPDATE Listino SET SCORTA = 25 WHERE CODICE = 'PRESA16'",
     {"Listino.DESCRIZION: PRESA BIPASSO 10/16A BIANCA -> PRESA 16A BIANCA", "Listino.SCORTA: 20.0 -> 25.0"}},
    {"Tabelle, Pagamenti", [](LeaveWindows &t) { t.startTarvello(); },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // The same pattern on the payment R30.
         t.drivers.push_back([&t, way](QDialog &list) {
             ASSERT_TRUE(LeaveWindows::clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")),
                                                QStringLiteral("CODICE"), QStringLiteral("R30")));
             t.drivers.push_back([&t, way](QDialog &card) {
                 if (typed(way))
                     LeaveWindows::retype(card, "Edit_DESCRIZION", QStringLiteral("RIBA A 30 GIORNI"));
                 if (way == Way::Ok)
                     t.meanwhile();
                 leave(card, way, "BitBtn1");
             });
             LeaveWindows::click(list, "BitBtn4");
             LeaveWindows::click(list, "BitBtn2");
         });
         t.trigger("TabellaPagamenti");
     },
     "UPDATE PAG00 SET SPESEINC = 2.5 WHERE CODICE = 'R30'",
     {"PAG00.DESCRIZION: RiBa 30 gg fine mese -> RIBA A 30 GIORNI", "PAG00.SPESEINC: 3.0 -> 2.5"}},
    {"Documento", [](LeaveWindows &t) {
         t.startTarvello();
         t.storedQuote();
     },
     {Way::No, Way::CloseBox},
     [](LeaveWindows &t, Way way) {
         // No internal number means no document is open, as after the CloseBox run restarted the
         // program, so the quotation is opened again.
         if (t.session().NrInt() <= 0)
             t.openQuote();
         double riga = -1;
         // The new line makes the document modified, which the save question needs.
         ASSERT_TRUE(t.commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 2));
         ASSERT_TRUE(t.session().Modificato());
         t.answers.clear();
         // No and CloseBox answer false and Ok answers true, so only the Ok run saves.
         t.answers.yesNoAnswers = {way == Way::Ok};
         // Closing the window asks the save question; commands and window are dropped before the
         // restart so nothing refers to the old window, and the run returns without FileNuovo.
         if (way == Way::CloseBox) {
             // The program closed, "No" to the save question; started again.
             EXPECT_TRUE(t.window->close());
             EXPECT_EQ(t.answers.texts(platform::ScriptedUserInteraction::Shown::Question),
                       QStringList{"Documento modificato. Vuoi salvare le modifiche?"});
             t.commands = nullptr;
             t.window.reset();
             t.startTarvello(true);
             return;
         }
         // FileNuovo asks the save question first; the types chooser it then opens is left with
         // BitBtn2.
         t.drivers.push_back([](QDialog &chooser) { LeaveWindows::click(chooser, "BitBtn2"); });
         t.trigger("FileNuovo");
         EXPECT_EQ(t.answers.texts(platform::ScriptedUserInteraction::Shown::Question),
                   QStringList{"Documento modificato. Vuoi salvare le modifiche?"});
         t.answers.clear();
     },
     "",
     // The line added, with its number drawn from the shared counter.
     {"Tarvello.NUM: 22 -> 23",
      "docd00: + AUTOINC=22 | CCOMMESSA=NULL | CODART=CAVO3G15 | CODARTF=Magazzino | CODFORN=NULL | COSTTOT=1.24 | "
      "COSTUNI=0.62 | CSP=NULL | DESCRIZION=CAVO FG16OR16 3G1,5 MMQ | FIX=0 | IMP=NULL | IVA=22 | LISTEST=Magazzino | "
      "LISTINO=Magazzino | NOCALC=NULL | NOPRINT=NULL | NOTE=NULL | NPEZZI=1 | NUMERO=6.0 | PREZZO=1.2 | PREZZO1=1.2 | "
      "PREZZO2=2.4 | QTA=2.0 | RAEE=0.0 | RICARICO=NULL | RICEXT=0.0 | RIGA=200 | SCOEXT=0.0 | SCONTO1=NULL | UM=MT"}},
    {"Tipi documento", [](LeaveWindows &t) { t.startTarvello(); },
     {Way::Annulla, Way::Escape, Way::CloseBox, Way::OkUnchanged},
     [](LeaveWindows &t, Way way) {
         // "Modifica" on the invoice's type in the types' chooser of "Nuovo documento".
         t.drivers.push_back([&t, way](QDialog &chooser) {
             // The chooser's "Modifica" opens the invoice type's card, whose driver is queued
             // beforehand; BitBtn2 then leaves the chooser.
             ASSERT_TRUE(LeaveWindows::clickType(chooser, QStringLiteral("FA")));
             t.drivers.push_back([&t, way](QDialog &card) {
                 if (typed(way))
                     LeaveWindows::retype(card, "EditDescr", QStringLiteral("FATTURA IMMEDIATA"));
                 if (way == Way::Ok)
                     t.meanwhile();
                 leave(card, way, "BitBtn1");
             });
             LeaveWindows::click(chooser, "Modifica");
             LeaveWindows::click(chooser, "BitBtn2");
         });
         t.trigger("FileNuovo");
     },
     "UPDATE DOC00 SET CAUS_TRASP = 'VENDITA DIRETTA' WHERE DOC = 'FA'",
     {"DOC00.CAUS_TRASP: VENDITA -> VENDITA DIRETTA", "DOC00.DESCRIZION: Fattura -> FATTURA IMMEDIATA"}},
    {"Inventario", [](LeaveWindows &t) { t.startTarvello(); },
     {Way::Annulla, Way::Escape, Way::CloseBox},
     [](LeaveWindows &t, Way way) {
         // Only a way out: Annulla, Escape or the close box, or BitBtn1 ("Stampa") on Ok, which
         // computes the inventory.
         t.drivers.push_back([way](QDialog &d) { leave(d, way, "BitBtn1"); });
         t.trigger("MagazzinoCalcoloInventario");
         // Clears the reminder the command shows, so it does not count in later checks.
         t.answers.clear(); // the reminder of the opening stock transfer
     },
     // Kept ("Stampa"): the inventory's own columns of the articles, nothing else.
     "", {"Listino.QI: *", "Listino.VI: *"}},
    {"Azzeramenti", [](LeaveWindows &t) {
         t.startTarvello();
         // The fixture's clock is set to the year's last day before the baseline.
         t.clock.set(QDate(2024, 12, 31).startOfDay());
     },
     {Way::No},
     [](LeaveWindows &t, Way way) {
         // Ok does nothing here, so its kept list is empty and the dump must match the baseline
         // exactly.
         if (way == Way::Ok)
             return; // kept: the opening of the next year (see the stock's tests)
         // "No" to the one question the command asks; exactly one question must have been shown.
         t.answers.yesNoAnswers = {false};
         t.trigger("MagazzinoAzzeramenti");
         EXPECT_EQ(t.answers.texts(platform::ScriptedUserInteraction::Shown::Question).size(), 1);
         t.answers.clear();
     },
     "", {}},
};

// The parameter is an index into cases.
class LeaveWindowsTest : public LeaveWindows, public ::testing::WithParamInterface<int> {};

TEST_P(LeaveWindowsTest, LeftItWritesNothingKeptItWritesOnlyWhatWasChanged)
{
    // prepare's writes come before the baseline; a dump holding "<error>" fails the test before
    // any comparison.
    const WindowCase &c = cases[GetParam()];
    c.prepare(*this);
    const testsupport::CellDump before = cells();
    ASSERT_FALSE(before.contains(QStringLiteral("<error>")));
    // Each way out must leave every cell as in the baseline and use every queued driver; leftovers
    // are cleared so they cannot drive the next run's dialog.
    for (const Way way : c.leaves) {
        SCOPED_TRACE(wayName(way));
        c.work(*this, way);
        EXPECT_EQ(testsupport::changedCells(before, cells()), QStringList{});
        EXPECT_TRUE(drivers.empty());
        drivers.clear();
    }
    // The concurrent change is armed only now, so the ways out never write it.
    other = QString::fromLatin1(c.other);
    // Compared against the same baseline, the Ok run's differences are exactly what it kept plus
    // the other program's write.
    c.work(*this, Way::Ok);
    EXPECT_TRUE(changedAsExpected(testsupport::changedCells(before, cells()), c.kept));
    EXPECT_TRUE(drivers.empty());
    drivers.clear();
}

// Non-letters are removed, so "Tabelle, Codici IVA" becomes "TabelleCodiciIVA".
INSTANTIATE_TEST_SUITE_P(Windows, LeaveWindowsTest, ::testing::Range(0, int(std::size(cases))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             QString name = QString::fromLatin1(cases[info.param].name);
                             name.remove(QRegularExpression(QStringLiteral("[^A-Za-z]")));
                             return name.toStdString();
                         });

// The same through the window system with a window manager
// (tests/xcb/run-with-wm.sh): text typed by hand, the windows closed by the
// window manager's close box or Escape, the save question a real message box
// answered "No" by a click. Every table is as it was.
class XcbLeaveWindows : public LeaveWindows {
protected:
    void SetUp() override
    {
        // Comes first in SetUp, before the base is set up; the interaction is routed through
        // switched, pointing at the scripted answers until the test points it elsewhere.
        REQUIRE_REAL_INPUT(hands);
        switched.to = &answers;
        interaction = &switched;
        LeaveWindows::SetUp();
    }
    void TearDown() override
    {
        // Pointed back at the scripted answers, also when an assertion ended the test while it
        // pointed at the real dialogs.
        switched.to = &answers;
        LeaveWindows::TearDown();
    }
    // Types at the end of a line edit by hand, then leaves its window by
    // the close box or Escape; what was typed reached the edit.
    void typeAndLeave(QDialog &d, const char *field, const QString &text, Way way)
    {
        // Waits up to 20 s for the dialog to be active, clicks the edit's centre and presses End
        // so the text is appended; any way other than CloseBox sends Escape, then up to 20 s are
        // allowed for the window to hide.
        auto *edit = d.findChild<QLineEdit *>(QLatin1String(field));
        ASSERT_NE(edit, nullptr) << field;
        ASSERT_TRUE(hands.waitActive(&d, 20000)) << d.objectName().toStdString();
        ASSERT_TRUE(hands.click(edit, edit->rect().center()));
        hands.key(Qt::Key_End);
        hands.type(text);
        EXPECT_TRUE(edit->text().endsWith(text)) << edit->text().toStdString();
        if (way == Way::CloseBox)
            ASSERT_TRUE(hands.closeBox(&d));
        else
            hands.key(Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 20000))
            << d.objectName().toStdString() << " still open after " << wayName(way);
    }
    // Input sent through the window system.
    testsupport::RealInput hands;
    // Forwards the programs' questions either to the scripted answers or to the real message
    // boxes.
    testsupport::SwitchedInteraction switched;
    // Real message boxes, owned by the main window once the test sets it.
    shell::PlainDialogs dialogs;
};

TEST_F(XcbLeaveWindows, WindowsLeftByTheCloseBoxEscapeAndNoWriteNothing)
{
    // The quotation is stored before the baseline, so its rows are part of it.
    startTarvello();
    dialogs.setOwner(window.get());
    storedQuote();
    const testsupport::CellDump before = cells();
    // way is captured by reference in the drivers; they run within this iteration's trigger calls,
    // while it still holds the current value.
    for (const Way way : {Way::CloseBox, Way::Escape}) {
        SCOPED_TRACE(wayName(way));
        drivers.push_back([&](QDialog &d) { typeAndLeave(d, "ERagione", QStringLiteral(" SNC"), way); });
        trigger("ServiziDatiAzienda");
        EXPECT_EQ(testsupport::changedCells(before, cells()), QStringList{}) << "Dati azienda";

        drivers.push_back([&](QDialog &list) {
            ASSERT_TRUE(clickRow(list.findChild<ui::DBGrid *>(QStringLiteral("DBGrid1")), QStringLiteral("CODICEIVA"),
                                 QStringLiteral("22")));
            drivers.push_back([&](QDialog &card) { typeAndLeave(card, "Edit_DESCRIZION", QStringLiteral(" BIS"), way); });
            click(list, "BitBtn4");
            click(list, "BitBtn2");
        });
        trigger("TabellaCodiciIva");
        EXPECT_EQ(testsupport::changedCells(before, cells()), QStringList{}) << "Codici IVA";

        drivers.push_back([&](QDialog &chooser) {
            ASSERT_TRUE(clickType(chooser, QStringLiteral("FA")));
            drivers.push_back([&](QDialog &card) { typeAndLeave(card, "EditDescr", QStringLiteral(" BIS"), way); });
            click(chooser, "Modifica");
            click(chooser, "BitBtn2");
        });
        trigger("FileNuovo");
        EXPECT_EQ(testsupport::changedCells(before, cells()), QStringList{}) << "Tipi documento";
        EXPECT_TRUE(drivers.empty());
        drivers.clear();
    }

    // The quotation changed, the program closed by its close box, "No"
    // clicked in the real save question.
    if (session().NrInt() <= 0)
        openQuote();
    double riga = -1;
    ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 2));
    // From here the save question is a real message box; earlier messages are drained, and the one
    // reply is "No".
    switched.to = &dialogs;
    hands.takeMessages();
    hands.replies = {QStringLiteral("No")};
    ASSERT_TRUE(hands.waitActive(window.get()));
    ASSERT_TRUE(hands.closeBox(window.get()));
    QStringList heard;
    // Messages are gathered until the main window hides, allowing up to 20 s; exactly the save
    // question must have been heard.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        heard += hands.takeMessages();
        return !window->isVisible();
    }, 20000));
    EXPECT_EQ(heard, QStringList{"Documento modificato. Vuoi salvare le modifiche?"});
    // Back to the scripted answers; the added line was not saved, so no cell differs from the
    // baseline.
    switched.to = &answers;
    EXPECT_EQ(testsupport::changedCells(before, cells()), QStringList{});
}

} // namespace leavewindows
