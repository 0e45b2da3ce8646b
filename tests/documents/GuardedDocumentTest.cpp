// A document that takes no change (set "sola lettura", or taken over by the
// due dates) keeps its lines as stored whatever the person does to it, and
// prints as stored; a value typed in a cell of the lines grid is part of the
// document's changes, kept on "Sì" whichever way the document is left.
//
// The commands are found in the program itself: every action of the main
// window's menus, pop-up menus and tool bar, the keys of the lines grid and
// the window's shortcuts pressed on it, a click and a double click on each
// of its cells, an article dropped on it. Run on a free document, those that
// change its working lines are the writers; run on a changed document, those
// that ask the save question are the ways of leaving it.

#include "tests/catalog/ArticleDrops.h"
#include "tests/catalog/WindowFixture.h"

#include "core/DocumentStore.h"
#include "documents/LinesGrid.h"
#include "engine/Statement.h"
#include "printing/DocumentPrinting.h"
#include "shell/PrintCommands.h"
#include "tests/support/DataRules.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/ModalScripts.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

const QString SaveQuestion = QStringLiteral("Documento modificato. Vuoi salvare le modifiche?");

struct Command {
    QString name;
    std::function<void()> run;
};

class GuardedDocumentTest : public WindowFixture {
protected:
    // A stored invoice of two lines, its rows kept to be put back after
    // each command of the walk.
    void storedInvoice()
    {
        startCatalog();
        numero = newDocument(QStringLiteral("FA"), QStringLiteral("1"));
        ASSERT_GE(numero, 0);
        double riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("PRESA16"), riga, 2));
        riga = -1;
        ASSERT_TRUE(commands->InsertWarehouseLine(QStringLiteral("CAVO3G15"), riga, 3));
        answers.defaultYesNo = false; // stored as it is, not calculated
        trigger("FileSalva");
        ASSERT_FALSE(session().Modificato());
        type = session().TipoDoc();
        description = session().DescDoc();
        header = rows(QStringLiteral("doct00"));
        lines = rows(QStringLiteral("docd00"));
        ASSERT_EQ(lines.size(), 2);
        answers.clear();
    }

    // The rows of the document in a table, with their rowid first.
    QList<QVariantList> rows(const QString &table)
    {
        QList<QVariantList> out;
        engine::Statement st = db().prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE NUMERO = ?1 ORDER BY rowid")
                                                .arg(db().qualifiedName(db().table(table + QStringLiteral(".DBF")))));
        st.bind(1, double(numero));
        columns[table].clear();
        for (int i = 0; i < st.columnCount(); ++i)
            columns[table] << st.columnName(i);
        while (st.next()) {
            QVariantList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row << st.value(i);
            out << row;
        }
        return out;
    }
    void putBack(const QString &table, const QList<QVariantList> &kept)
    {
        const QString name = db().qualifiedName(db().table(table + QStringLiteral(".DBF")));
        db().exec(QStringLiteral("DELETE FROM %1 WHERE NUMERO = ?1").arg(name), {double(numero)});
        QStringList cols = columns[table];
        cols[0] = QStringLiteral("rowid");
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        for (const QVariantList &row : kept)
            db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, cols.join(u','), marks.join(u',')), row);
    }
    // The stored document as it was made, opened again with nothing changed.
    void fresh()
    {
        drivers.clear();
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
        putBack(QStringLiteral("doct00"), header);
        putBack(QStringLiteral("docd00"), lines);
        db().exec(QStringLiteral("DELETE FROM %1").arg(db().qualifiedName(db().table(QStringLiteral("SCADENZE.DB")))));
        ASSERT_TRUE(commands->host().store().OpenDocument(numero, numero, type, description, false));
        session().SetCalcolato(false);
        // The lines grid in line mode, as a command before may have left it.
        commands->linesGrid().SetSelectionMode(false);
        dati().DocT00->refresh();
        commands->PositionHeader();
        QApplication::processEvents();
        answers.clear();
        answers.yesNoAnswers.clear();
        answers.yesNoCancelAnswers.clear();
        answers.inputAnswers.clear();
    }

    // The document's stored header but its read-only mark, which the
    // person sets and takes away on a document that takes no other change.
    QString storedHeader()
    {
        QStringList out;
        const QList<QVariantList> now = rows(QStringLiteral("doct00"));
        const int mark = columns[QStringLiteral("doct00")].indexOf(QStringLiteral("DOC_RO"));
        for (QVariantList row : now) {
            if (mark >= 0)
                row.removeAt(mark);
            for (const QVariant &v : row)
                out << v.toString();
        }
        return out.join(u'|');
    }

    // Every working line, hidden ones included, with every field.
    QStringList working()
    {
        QStringList out;
        engine::Statement st = db().prepare(QStringLiteral("SELECT * FROM %1 ORDER BY RIGA, rowid")
                                                .arg(db().qualifiedName(db().table(QStringLiteral("dett00.DBF")))));
        while (st.next()) {
            QStringList v;
            for (int i = 0; i < st.columnCount(); ++i)
                v << st.textValue(i);
            out << v.join(u'|');
        }
        return out;
    }
    // The stored lines and the lines a print (and its preview) shows, as
    // "RIGA DESCRIZION QTA PREZZO2 COSTUNI".
    QStringList stored()
    {
        QStringList out;
        engine::Statement st = db().prepare(
            QStringLiteral("SELECT RIGA, DESCRIZION, QTA, PREZZO2, COSTUNI FROM %1 WHERE NUMERO = ?1 ORDER BY RIGA")
                .arg(db().qualifiedName(db().table(QStringLiteral("docd00.DBF")))));
        st.bind(1, double(numero));
        while (st.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(st.doubleValue(0))
                       .arg(st.textValue(1).trimmed())
                       .arg(st.doubleValue(2))
                       .arg(st.doubleValue(3))
                       .arg(st.doubleValue(4));
        return out;
    }
    QStringList printed()
    {
        auto *print = window->findChild<shell::PrintCommands *>(QStringLiteral("PrintCommands"));
        EXPECT_NE(print, nullptr);
        if (!print || !commands->PositionHeader())
            return {};
        printing::DocumentPrinting(print->services())
            .PrintDocument(*dati().DocT00, *tmp().Documento, false, false, false);
        QStringList out;
        engine::Table &copy = *tmp().Dett01;
        const bool opened = !copy.isActive();
        if (opened)
            copy.open();
        for (copy.first(); !copy.eof(); copy.next()) {
            const auto f = [&](const char *n) { return copy.fieldByName(QString::fromLatin1(n)); };
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(f("RIGA").asFloat())
                       .arg(f("DESCRIZION").asString().trimmed())
                       .arg(f("QTA").asFloat())
                       .arg(f("PREZZO2").asFloat())
                       .arg(f("COSTUNI").asFloat());
        }
        if (opened)
            copy.close();
        return out;
    }

    // What a person does to get on in a window: the first item of its list,
    // then its OK; a window without one is closed.
    static void affirm(QDialog &d)
    {
        for (auto *view : d.findChildren<QAbstractItemView *>())
            if (view->isVisible() && view->model() && view->model()->rowCount() > 0 && !view->currentIndex().isValid())
                view->setCurrentIndex(view->model()->index(0, 0));
        static const QStringList names{QStringLiteral("BitBtn1"), QStringLiteral("Fine"), QStringLiteral("OKBtn"),
                                       QStringLiteral("BOk"), QStringLiteral("OK"), QStringLiteral("Ok")};
        static const QStringList texts{QStringLiteral("OK"), QStringLiteral("Ok"), QStringLiteral("Fine"),
                                       QStringLiteral("Sì"), QStringLiteral("Conferma")};
        QAbstractButton *ok = nullptr;
        for (auto *b : d.findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            if (names.contains(b->objectName()) || texts.contains(b->text().remove(u'&').trimmed())) {
                ok = b;
                break;
            }
        }
        if (!ok)
            if (auto *box = d.findChild<QDialogButtonBox *>())
                ok = box->button(QDialogButtonBox::Ok) ? box->button(QDialogButtonBox::Ok)
                                                       : box->button(QDialogButtonBox::Yes);
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        if (d.isVisible())
            d.reject();
    }

    // Runs a command with every window it opens worked by `affirm`.
    void run(const Command &c)
    {
        for (int i = 0; i < 12; ++i)
            drivers.push_back([](QDialog &d) { affirm(d); });
        testsupport::ModalScripts modal(10000);
        for (int i = 0; i < 12; ++i)
            modal.scripts.push_back([](QDialog &d) { affirm(d); });
        c.run();
        QApplication::processEvents();
        drivers.clear();
    }

    ui::DBGrid &grid() { return *window->DBGrid1; }
    QModelIndex cell(int row, const QString &field)
    {
        return grid().model()->index(row, grid().datasetModel()->columnOf(field));
    }
    // A click on the cell, as a person goes to it.
    void focusCell(const QModelIndex &index)
    {
        window->activateWindow();
        grid().scrollTo(index);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(index).center());
        grid().setFocus();
        QApplication::processEvents();
    }

    // The commands found in the window as it stands: its actions (menus,
    // pop-up menus, tool bar), the lines grid's keys and the shortcuts
    // pressed on it, clicks on its cells, an article dropped on it.
    // `menusLeftOut`: menus whose windows are not walked.
    std::vector<Command> programCommands(const QStringList &menusLeftOut = {}, bool gridInput = true)
    {
        std::vector<Command> out;
        QList<QAction *> actions;
        const auto addMenu = [&](auto &&self, QMenu *menu) -> void {
            if (menusLeftOut.contains(menu->objectName()))
                return;
            // A pop-up menu sets its items when it opens.
            Q_EMIT menu->aboutToShow();
            for (QAction *a : menu->actions()) {
                if (a->menu())
                    self(self, a->menu());
                else if (!a->isSeparator() && !actions.contains(a))
                    actions << a;
            }
        };
        for (QAction *top : window->menuBar()->actions())
            if (top->menu())
                addMenu(addMenu, top->menu());
        // The pop-up menus: the lines', the catalogue's.
        for (QMenu *m : window->findChildren<QMenu *>())
            if (!m->objectName().isEmpty() && m->parent() == window.get())
                addMenu(addMenu, m);
        for (QAction *a : window->ToolBar1->actions())
            if (!a->isSeparator() && !a->menu() && !actions.contains(a))
                actions << a;
        QList<QKeySequence> shortcuts;
        for (QAction *a : actions) {
            shortcuts << a->shortcuts();
            const QString name = a->objectName().isEmpty() ? a->text() : a->objectName();
            out.push_back({name, [this, name] {
                               // Found again in the window of the moment, which may have been started anew.
                               QAction *action = nullptr;
                               for (QAction *candidate : window->findChildren<QAction *>())
                                   if (candidate->objectName() == name || (candidate->objectName().isEmpty() && candidate->text() == name))
                                       action = candidate;
                               // The pop-up menus set their items when they open.
                               for (const char *popup : {"PopupMenu1", "PopupMenu3"})
                                   if (QMenu *m = window->Menu(QString::fromLatin1(popup)))
                                       Q_EMIT m->aboutToShow();
                               if (action && action->isEnabled())
                                   action->trigger();
                           }});
        }
        for (const QKeySequence &s : shortcuts)
            out.push_back({QStringLiteral("scorciatoia ") + s.toString(), [this, s] {
                               focusCell(cell(0, QStringLiteral("COSTUNI")));
                               QTest::keySequence(&grid(), s);
                           }});
        if (!gridInput)
            return out;
        // The grid's keys, on a cell that takes typing and on a picture,
        // with and without Ctrl and Shift.
        const int keys[] = {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Return,
                            Qt::Key_Down, Qt::Key_Up, Qt::Key_F2, Qt::Key_Tab, Qt::Key_9, Qt::Key_Minus};
        const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ControlModifier, Qt::ShiftModifier};
        for (const QString &field : {QStringLiteral("COSTUNI"), QStringLiteral("FIX")})
            for (int key : keys)
                for (Qt::KeyboardModifiers m : modifiers)
                    out.push_back({QStringLiteral("tasto %1 su %2").arg(QKeySequence(key | m).toString(), field),
                                   [this, field, key, m] {
                                       focusCell(cell(grid().model()->rowCount() - 1, field));
                                       QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid();
                                       QTest::keyClick(target, Qt::Key(key), m);
                                       // What was typed in a cell is written as leaving it does.
                                       if (grid().isCellOpen()) {
                                           QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
                                           QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                                       }
                                   }});
        // A click and a double click on each cell of the first line.
        for (int column = 0; column < grid().model()->columnCount(); ++column) {
            out.push_back({QStringLiteral("clic colonna %1").arg(column), [this, column] {
                               const QModelIndex i = grid().model()->index(0, column);
                               QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, grid().visualRect(i).center());
                           }});
            out.push_back({QStringLiteral("doppio clic colonna %1").arg(column), [this, column] {
                               const QModelIndex i = grid().model()->index(0, column);
                               cattest::doubleClickAt(grid().viewport(), grid().visualRect(i).center());
                           }});
        }
        // An article dragged from each article grid onto the lines.
        for (const char *source : {"DBGrid2", "DBGrid3"})
            out.push_back({QStringLiteral("trascina da ") + QLatin1String(source), [this, source] {
                               cattest::dropArticle(grid().viewport(), QString::fromLatin1(source));
                           }});
        return out;
    }

    testsupport::DataRules rules;
    qint64 numero = -1;
    QString type, description;
    QList<QVariantList> header, lines;
    QHash<QString, QStringList> columns;
};

// The windows of these menus work on the master records, the stock and the
// data folder, never on the open document's lines.
const QStringList OtherMenus{QStringLiteral("Tabelle1"), QStringLiteral("Magazzino1"), QStringLiteral("Servizi1"),
                             QStringLiteral("N16")};

} // namespace

TEST_F(GuardedDocumentTest, NoCommandChangesTheLinesOfALockedOrReadOnlyDocumentAndThePrintShowsWhatIsStored)
{
    storedInvoice();
    const QString folder = db().dataFolder();
    const QStringList storedLines = stored();

    // The ways of leaving the document are walked in the other test.
    std::vector<Command> leaving, writers;
    for (const Command &c : programCommands(OtherMenus)) {
        fresh();
        const QStringList before = working();
        answers.defaultYesNo = true; // every question answered as one who goes on
        session().SetModificato(true);
        answers.yesNoCancelAnswers = {std::nullopt}; // a save question is left unanswered
        run(c);
        const bool asksToSave = answers.texts().contains(SaveQuestion);
        fresh();
        if (asksToSave) {
            leaving.push_back(c);
            continue;
        }
        answers.defaultYesNo = true;
        const QString headerBefore = storedHeader();
        run(c);
        if (session().NrInt() == numero && (working() != before || storedHeader() != headerBefore))
            writers.push_back(c);
    }
    QStringList names;
    for (const Command &c : writers)
        names << c.name;
    // The walk found what writes: line commands, tools, keys, drops.
    for (const char *known : {"DocumentoCancellaRiga", "DocumentoNuovaRiga", "DocumentoFissaPrezzi",
                              "CalcoliAccorpaDocumento", "tasto Ctrl+Del su COSTUNI", "trascina da DBGrid3"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(known))) << known << " in " << names.join(", ").toStdString();

    struct Lock {
        const char *name;
        std::function<void()> set;
        QString reason;
    };
    const Lock locks[] = {
        {"sola lettura",
         [&] {
             db().exec(QStringLiteral("UPDATE %1 SET DOC_RO = 1 WHERE NUMERO = ?1")
                           .arg(db().qualifiedName(db().table(QStringLiteral("doct00.DBF")))),
                       {double(numero)});
             dati().DocT00->refresh();
         },
         QStringLiteral("Documento impostato a sola lettura.")},
        {"scadenze importate",
         [&] {
             db().exec(QStringLiteral("INSERT INTO %1 (NUMERO, RATA, TIPODOC, CODDOC) VALUES (?1, '1', ?2, ?3)")
                           .arg(db().qualifiedName(db().table(QStringLiteral("SCADENZE.DB")))),
                       {double(numero), type, header.value(0).value(columns[QStringLiteral("doct00")].indexOf(
                                                  QStringLiteral("NUMDOC")))});
         },
         QStringLiteral("Documento già importato in scadenziario o in contabilità.")},
    };
    for (const Lock &lock : locks) {
        for (const Command &c : writers) {
            SCOPED_TRACE(std::string(lock.name) + " / " + c.name.toStdString());
            fresh();
            lock.set();
            const QStringList before = working();
            const testsupport::DatabaseDump dump = testsupport::dumpDatabase(folder);
            // The data's rules: the lock set here by hand may break some
            // (a due date of no amount); a command breaks none.
            const QStringList broken = rules.check(folder);
            answers.defaultYesNo = true;
            run(c);
            for (const QString &r : rules.check(folder))
                EXPECT_TRUE(broken.contains(r)) << r.toStdString();
            EXPECT_EQ(working(), before);
            EXPECT_FALSE(session().Modificato());
            EXPECT_EQ(testsupport::dumpDifference(dump, testsupport::dumpDatabase(folder)), QString());
            EXPECT_EQ(printed(), storedLines);
            // Refused aloud, saying why.
            bool said = false;
            for (const QString &w : warnings())
                said |= w.startsWith(lock.reason);
            EXPECT_TRUE(said) << answers.texts().join(" | ").toStdString();
        }
    }
    fresh();
}

namespace {

// The unit costs of the document's stored lines, read from the data folder's file.
QList<double> storedCosts(const QString &folder, qint64 numero)
{
    QList<std::pair<double, double>> rows; // RIGA, COSTUNI
    const testsupport::DatabaseDump dump = testsupport::dumpDatabase(folder);
    for (auto it = dump.cbegin(); it != dump.cend(); ++it) {
        if (it.key().compare(QLatin1String("docd00"), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &row : it.value()) {
            QHash<QString, QString> values;
            for (const QString &pair : row.split(QStringLiteral(" | ")))
                values.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
            if (values.value(QStringLiteral("NUMERO")).toDouble() == double(numero))
                rows.append({values.value(QStringLiteral("RIGA")).toDouble(), values.value(QStringLiteral("COSTUNI")).toDouble()});
        }
    }
    std::sort(rows.begin(), rows.end());
    QList<double> out;
    for (const auto &r : rows)
        out << r.second;
    return out;
}

} // namespace

TEST_F(GuardedDocumentTest, AValueTypedInACellIsKeptOnSìWhicheverWayTheDocumentIsLeft)
{
    storedInvoice();
    const QString folder = db().dataFolder();
    const QList<double> costs = storedCosts(folder, numero);
    ASSERT_EQ(costs.size(), 2);
    ASSERT_NE(costs[0], 20.0);

    // The ways of leaving a changed document: the commands that ask to save it.
    std::vector<Command> leaving;
    for (const Command &c : programCommands({}, false)) {
        fresh();
        answers.defaultYesNo = false; // nothing else goes on
        session().SetModificato(true);
        answers.yesNoCancelAnswers = {std::nullopt}; // the save question left unanswered
        run(c);
        if (answers.texts().contains(SaveQuestion))
            leaving.push_back(c);
    }
    fresh();
    // And the main window's close box.
    leaving.push_back({QStringLiteral("chiusura della finestra"), [this] { window->close(); }});
    QStringList names;
    for (const Command &c : leaving)
        names << c.name;
    for (const char *known : {"FileNuovo", "FileApri", "FileEsci", "scorciatoia Ctrl+N", "scorciatoia Ctrl+O"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(known))) << known << " in " << names.join(", ").toStdString();

    for (const Command &c : leaving) {
        SCOPED_TRACE(c.name.toStdString());
        // A window closed by the way before is started again, as a person does.
        if (!window->isVisible()) {
            commands = nullptr;
            window.reset();
            drivers.push_back([](QDialog &welcome) { welcome.reject(); });
            start();
            catalogue = new catalog::CatalogCommands(*window);
            catalogue->host().runModal = [this](QDialog &d) { return runDialog(d); };
            drivers.clear(); // the welcome window, when the last document opened at once
        }
        fresh();
        // "Costo unitario" typed in its cell, the cell left open.
        focusCell(cell(0, QStringLiteral("COSTUNI")));
        QTest::keyClick(&grid(), Qt::Key_F2);
        ASSERT_TRUE(grid().isCellOpen());
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : grid().viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, QStringLiteral("20,00"));
        ASSERT_TRUE(grid().isCellOpen());
        answers.defaultYesNo = false;
        answers.yesNoCancelAnswers = {true}; // "Sì" to the save question
        if (c.name.startsWith(QLatin1String("scorciatoia"))) {
            // The shortcut pressed where the person is typing.
            const QString keys = c.name.section(u' ', 1);
            for (int i = 0; i < 12; ++i)
                drivers.push_back([](QDialog &d) { affirm(d); });
            testsupport::ModalScripts modal(10000);
            QTest::keySequence(editor, QKeySequence(keys));
            QApplication::processEvents();
            drivers.clear();
        } else {
            run(c);
        }
        EXPECT_TRUE(answers.texts().contains(SaveQuestion)) << answers.texts().join(" | ").toStdString();
        EXPECT_EQ(storedCosts(folder, numero).value(0), 20.0);
    }
}
