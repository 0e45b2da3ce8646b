/*
 * Runs three satellite programs of the suite inside the test process for a random walk: a cash
 * book, a price list importer and a backup tool. commands() lists, as named closures, what each
 * open window offers at that moment; the caller runs them one at a time. Every modal dialog the
 * programs open goes through work(), which uses the context's handler or else randomWork: fill
 * fields, press a button and confirm, drawn from the context's generator. Each step is counted per
 * program and followed by reading back what was printed or saved. Backups remember a dump of the
 * data folder so a later restore can be compared with it, and each mismatch becomes a fault the
 * caller takes.
 */
#include "tests/sample/SatelliteWalk.h"

#include "archive/IArchiveDialogs.h"
#include "backup/BackupRun.h"
#include "backup/TfrmMain.h"
#include "cashbook/TFContab.h"
#include "cashbook/TFDettMov.h"
#include "core/ProgramFolders.h"
#include "engine/Database.h"
#include "platform/IniFile.h"
#include "platform/UserInteraction.h"
#include "pricelistimport/Supplier.h"
#include "pricelistimport/TFImpList.h"
#include "pricelistimport/TWScegliLimiti.h"
#include "pricelistimport/TWSelListino.h"
#include "reports/ReportDialogs.h"
#include "schema/Schema.h"
#include "tests/pricelistimport/ImportFixture.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/PopupClick.h"
#include "tests/support/ProcessGuards.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPrinter>
#include <QTest>
#include <QToolBar>

namespace testsupport {

// Named, not anonymous: the test program's sources are compiled in batches.
namespace satwalk {

// Removes mnemonic ampersands and outer spaces, so "&Sì " compares as "Sì".
QString plain(const QString &text)
{
    return QString(text).remove(u'&').trimmed();
}

// What a person might type in any field of the satellites.
QString anyValue(QRandomGenerator &rng)
{
    // A mix of empty, zero, negative and comma-decimal numbers, dates, words and lone separators,
    // so fields meet both valid and malformed input. Each of the 21 entries is equally likely.
    static const char *values[] = {"",         "0",          "1",          "3",      "12,50",  "-2",   "100",
                                   "abc",      "31/12/2026", "15/12/2026", "01/01/2027", "EUR", "Cassa", "Banca",
                                   "Vendite",  "Affitto",    "1000",       "0,01",   ",",      ".",    "999999"};
    return QString::fromUtf8(values[rng.bounded(int(std::size(values)))]);
}

// The report dialogs of the cash book: every file and every print goes into
// the scratch folder; what was written is read back after the command.
class ScratchReportDialogs : public reports::IReportDialogs {
public:
    // modal runs any dialog the report code opens, so those dialogs are worked like every other.
    ScratchReportDialogs(QRandomGenerator &rng, QString folder, std::function<int(QDialog &)> modal)
        : rng(rng), folder(std::move(folder)), modal(std::move(modal))
    {
    }

    // One call in four refuses, as a cancelled printer dialog would. Otherwise the print goes to a
    // numbered PDF in the folder (stampa1.pdf, stampa2.pdf, …), recorded for readBack.
    bool choosePrinter(QPrinter &printer, QWidget *) override
    {
        if (rng.bounded(4) == 0)
            return false;
        const QString file = QDir(folder).filePath(QStringLiteral("stampa%1.pdf").arg(++made));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printed << file;
        return true;
    }
    // One call in five cancels. Otherwise two calls in three prefix the suggested name with a new
    // number, as in "3-report.pdf". The other third keep the bare name, so a file written earlier
    // is overwritten.
    std::optional<QString> saveFileName(QWidget *, const QString &, const QString &, const QString &suggested) override
    {
        if (rng.bounded(5) == 0)
            return std::nullopt;
        // The name proposed, in the scratch folder; now and then one written before.
        QString name = QFileInfo(suggested).fileName();
        if (name.isEmpty())
            name = QStringLiteral("report.pdf");
        if (rng.bounded(3) != 0)
            name = QStringLiteral("%1-%2").arg(++made).arg(name);
        const QString file = QDir(folder).filePath(name);
        saved << file;
        return file;
    }
    // Half the calls give nothing, and none does until something has been saved.
    std::optional<QString> openFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        // Only what the walk wrote itself is offered to read.
        if (saved.isEmpty() || rng.bounded(2) == 0)
            return std::nullopt;
        return saved[rng.bounded(int(saved.size()))];
    }
    int runModal(QDialog &dialog) override { return modal(dialog); }

    // A reference: the generator must outlive this object.
    QRandomGenerator &rng;
    QString folder;
    std::function<int(QDialog &)> modal;
    QStringList printed, saved;
    // One counter for prints and saves alike, so their numbers never collide.
    int made = 0;
};

// Orvetta's file picker: a price list in the scratch folder, or none.
class ScratchFileChooser : public pricelistimport::IFileChooser {
public:
    // files holds only the walk's own price list.
    ScratchFileChooser(QRandomGenerator &rng, QStringList files) : rng(rng), files(std::move(files)) {}
    QString chooseFile(QWidget *, const QString &, const QString &) override
    {
        // One extra slot stands for "none": with one file, half the picks return it and half an
        // empty string.
        const int pick = int(rng.bounded(int(files.size()) + 1));
        return pick < files.size() ? files[pick] : QString();
    }
    QRandomGenerator &rng;
    QStringList files;
};

// The questions of the archive engine answered at random; a folder or a
// file asked for is one in the scratch folder.
class RandomArchiveDialogs : public archive::IArchiveDialogs {
public:
    // said refers to the impl's archiveSaid, which marbeno() clears before each run and logs after
    // it.
    RandomArchiveDialogs(QRandomGenerator &rng, QString folder, QStringList &said)
        : rng(rng), folder(std::move(folder)), said(said)
    {
    }

    // Answers with one of the buttons offered in the mask, each equally likely; a mask with none
    // of the seven gets mrOk.
    int messageDlg(const QString &text, archive::TMsgDlgType, unsigned buttons) override
    {
        using namespace archive;
        QList<std::pair<unsigned, int>> offered;
        for (auto [button, result] : {std::pair{unsigned(mbYes), int(mrYes)}, {unsigned(mbNo), int(mrNo)},
                                      {unsigned(mbOK), int(mrOk)}, {unsigned(mbCancel), int(mrCancel)},
                                      {unsigned(mbAbort), int(mrAbort)}, {unsigned(mbRetry), int(mrRetry)},
                                      {unsigned(mbIgnore), int(mrIgnore)}})
            if (buttons & button)
                offered << std::pair{button, result};
        int result = offered.isEmpty() ? int(mrOk) : offered[rng.bounded(int(offered.size()))].second;
        // Tried again now and then, never without end.
        if (result == mrRetry && ++retries > 2)
            result = (buttons & mbCancel) ? int(mrCancel) : (buttons & mbAbort) ? int(mrAbort) : int(mrOk);
        said << QStringLiteral("[?] %1 -> %2").arg(text).arg(result);
        return result;
    }
    // Every request for text is cancelled and logged.
    bool inputQuery(const QString &caption, const QString &prompt, QString &) override
    {
        said << QStringLiteral("[?] %1 %2 -> Annulla").arg(caption, prompt);
        return false;
    }
    bool inputPassword(const QString &caption, const QString &prompt, QString &) override
    {
        said << QStringLiteral("[?] %1 %2 -> Annulla").arg(caption, prompt);
        return false;
    }
    int confirmOverwrite(const QString &destName, const QString &, const QString &, const QString &) override
    {
        using namespace archive;
        // One of five answers, the closed window included.
        const int answers[] = {idYes, idYesToAll, idNo, idCancel, idClosed};
        const int a = answers[rng.bounded(int(std::size(answers)))];
        said << QStringLiteral("[?] sovrascrivere %1 -> %2").arg(destName).arg(a);
        return a;
    }
    int confirmError(const QString &message, const QString &, const QString &) override
    {
        using namespace archive;
        // Unlike confirmOverwrite, No is never given here.
        const int answers[] = {idYes, idYesToAll, idCancel, idClosed};
        const int a = answers[rng.bounded(int(std::size(answers)))];
        said << QStringLiteral("[?] %1 -> %2").arg(message).arg(a);
        return a;
    }
    bool selectDirectory(const QString &prompt, QString &chosen) override
    {
        // Half the time the archive folder is chosen, otherwise the choice is cancelled.
        const bool ok = rng.bounded(2) == 0;
        if (ok)
            chosen = folder;
        said << QStringLiteral("[?] %1 -> %2").arg(prompt, ok ? chosen : QStringLiteral("Annulla"));
        return ok;
    }
    bool selectFile(const QString &prompt, QString &) override
    {
        said << QStringLiteral("[?] %1 -> Annulla").arg(prompt);
        return false;
    }

    QRandomGenerator &rng;
    QString folder;
    QStringList &said;
    int retries = 0;
};

// The first difference between the database as backed up and as restored.
QString firstDifference(const DatabaseDump &original, const DatabaseDump &restored)
{
    // The union of both tables' names, sorted, so the first difference found does not depend on
    // map order.
    QStringList tables = original.keys() + restored.keys();
    tables.removeDuplicates();
    tables.sort();
    for (const QString &table : tables) {
        if (!restored.contains(table))
            return QStringLiteral("table %1 is missing from the restored database").arg(table);
        if (!original.contains(table))
            return QStringLiteral("table %1 is in the restored database only").arg(table);
        const QStringList &a = original[table], &b = restored[table];
        // Rows shared by both dumps are compared first. With 5 rows backed up and 4 restored, and
        // the first 4 equal, the row-count message is returned.
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return QStringLiteral("table %1, row %2: backed up «%3», restored «%4»").arg(table).arg(i + 1).arg(a[i], b[i]);
        if (a.size() != b.size())
            return QStringLiteral("table %1: %2 rows backed up, %3 restored").arg(table).arg(a.size()).arg(b.size());
    }
    return {};
}

} // namespace satwalk

// Holds every window, connection and scratch file of the walk. Members are destroyed in reverse
// order, so each program's window goes before the database connection it was built on.
struct SatelliteWalk::Impl {
    // The user's settings of the suite (the folder a preview last saved
    // in), put back as they were when the walk ends.
    UserSettingsGuard settings;
    // The caller's context: generator, log, optional dialog handler, folders and the interaction
    // standing for the person.
    Context c;
    QStringList faults;
    // Steps run, per program name; see commands().
    QMap<QString, int> stepsOf;
    // How deeply randomWork calls are nested at the moment.
    int depth = 0;

    // Cassolva.
    std::unique_ptr<satwalk::ScratchReportDialogs> reportDialogs;
    // Declared before the cash book window, so the window is destroyed first.
    std::unique_ptr<engine::Database> cashDb;
    std::unique_ptr<cashbook::TFContab> cassolva;

    // Orvetta, on the supplier WALKF whose settings and price list the walk wrote.
    QString orvettaFolder, settingsFile, priceList;
    std::unique_ptr<satwalk::ScratchFileChooser> chooser;
    std::unique_ptr<engine::Database> listDb;
    // Declared before the importer's window, which takes it by reference, so that window is
    // destroyed first.
    std::unique_ptr<pricelistimport::TFImpList> importForm;
    std::unique_ptr<pricelistimport::TWSelListino> orvetta;

    // MarbenoBackup: archive name -> the database as it was backed up into it.
    QString archiveFolder;
    // Only archives whose run ended with Done are here; a restore is compared with the dump stored
    // under its name.
    QMap<QString, DatabaseDump> archives;
    // Numbers the restore folders, so each restore goes into a new one.
    int restores = 0;
    QStringList archiveSaid;
    std::unique_ptr<satwalk::RandomArchiveDialogs> archiveDialogs;

    // Dereferences the context's generator, which must be set.
    QRandomGenerator &rng() { return *c.rng; }
    // Indented lines for the caller's log; nothing is recorded without a log.
    void note(const QString &line)
    {
        if (c.log)
            *c.log << QStringLiteral("      ") + line;
    }

    // The context's handler, when set, takes every dialog instead of random hands.
    int work(QDialog &d) { return c.work ? c.work(d) : randomWork(d); }

    // A dialog worked by random hands: closed at once now and then, else
    // fields filled, a button pressed, and the button that goes on.
    int randomWork(QDialog &d)
    {
        // The result is set to Rejected first, so a dialog ended by anything but an accept reports
        // Rejected.
        d.setResult(QDialog::Rejected);
        d.show();
        QApplication::processEvents();
        const QString title = d.windowTitle().isEmpty() ? d.objectName() : d.windowTitle();
        // The dialog may be deleted while it is worked; every later step checks guard.
        QPointer<QDialog> guard(&d);
        // Past three nested dialogs every dialog is cancelled at once, which bounds the recursion.
        // Otherwise the draw is 0 to 9: 0 cancels, 1 presses Escape, 2 uses the close box, 3 to 5
        // fill, press and confirm, and 6 to 9 fill and confirm.
        const int kind = ++depth > 3 ? 0 : int(rng().bounded(10));
        QStringList did;
        if (kind == 0) {
            d.reject();
            did << QStringLiteral("Annulla");
        } else if (kind == 1) {
            QTest::keyClick(&d, Qt::Key_Escape);
            did << QStringLiteral("Escape");
        } else if (kind == 2) {
            d.close();
            did << QStringLiteral("close box");
        } else {
            // Up to two fields are filled, and filling stops once the dialog has closed.
            for (int n = int(rng().bounded(3)); n > 0 && guard && d.isVisible(); --n)
                did << fill(d);
            if (kind <= 5 && guard && d.isVisible())
                did << press(d);
            if (guard && d.isVisible())
                did << affirm(d);
        }
        --depth;
        note(QStringLiteral("window %1: %2").arg(title, did.join(QStringLiteral(", "))));
        QApplication::processEvents();
        // A deleted dialog counts as rejected.
        if (!guard)
            return QDialog::Rejected;
        // The result is read before hiding, and a dialog still shown is hidden so it is left
        // closed for the caller.
        const int result = d.result();
        if (d.isVisible())
            d.hide();
        return result;
    }

    // Fills one field, drawn from FillableFields, and returns what it did for the log.
    QString fill(QWidget &w)
    {
        const QList<QWidget *> fields = testsupport::FillableFields(w);
        if (fields.isEmpty())
            return QStringLiteral("nothing to fill");
        QWidget *f = fields[rng().bounded(int(fields.size()))];
        if (auto *edit = qobject_cast<QLineEdit *>(f)) {
            const QString v = satwalk::anyValue(rng());
            // The old text is selected and deleted, the value typed, and Tab pressed to leave the
            // field, so handlers that run on leaving it run too.
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, v);
            QTest::keyClick(edit, Qt::Key_Tab);
            return QStringLiteral("\"%1\" in %2").arg(v, f->objectName());
        }
        if (auto *box = qobject_cast<QCheckBox *>(f)) {
            // Clicked 4 pixels from the left, on the box's indicator.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            return QStringLiteral("ticked %1").arg(f->objectName());
        }
        if (auto *combo = qobject_cast<QComboBox *>(f)) {
            if (combo->count() > 0)
                combo->setCurrentIndex(int(rng().bounded(combo->count())));
            return QStringLiteral("%1 chosen in %2").arg(combo->currentText(), f->objectName());
        }
        // Whatever FillableFields returns that is not an edit, check box or combo box is taken as
        // an item view.
        auto *view = static_cast<QAbstractItemView *>(f);
        if (!view->model() || view->model()->rowCount() == 0)
            return QStringLiteral("empty list %1").arg(f->objectName());
        const QModelIndex i = view->model()->index(int(rng().bounded(view->model()->rowCount())), 0);
        view->scrollTo(i);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
        return QStringLiteral("row %1 of %2").arg(i.row()).arg(f->objectName());
    }

    // Presses one visible, enabled button, drawn at random; clickLeavingPopups does the clicking.
    QString press(QDialog &d)
    {
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled())
                buttons << b;
        if (buttons.isEmpty())
            return QStringLiteral("no button");
        QAbstractButton *b = buttons[rng().bounded(int(buttons.size()))];
        const QString name = QStringLiteral("button \"%1\" %2").arg(satwalk::plain(b->text()), b->objectName());
        testsupport::clickLeavingPopups(b);
        return name;
    }

    // Presses the first visible, enabled button that matches a confirming object name or caption,
    // in findChildren order; a dialog with none is accepted directly.
    static QString affirm(QDialog &d)
    {
        static const QStringList names{QStringLiteral("BitBtn1"), QStringLiteral("OKBtn"), QStringLiteral("BOk"),
                                       QStringLiteral("OK"), QStringLiteral("Ok")};
        static const QStringList texts{QStringLiteral("OK"), QStringLiteral("Ok"), QStringLiteral("Sì"),
                                       QStringLiteral("Conferma")};
        for (QAbstractButton *b : d.findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && (names.contains(b->objectName()) || texts.contains(satwalk::plain(b->text())))) {
                const QString name = satwalk::plain(b->text());
                QTest::mouseClick(b, Qt::LeftButton);
                return QStringLiteral("\"%1\"").arg(name);
            }
        d.accept();
        return QStringLiteral("accepted");
    }

    // A control as the steps name it: its object name, else its class and
    // the nearest named widget around it.
    static QString nameOf(const QWidget *w)
    {
        if (!w->objectName().isEmpty())
            return w->objectName();
        const QWidget *named = w->parentWidget();
        while (named && named->objectName().isEmpty())
            named = named->parentWidget();
        return QStringLiteral("%1 in %2").arg(QString::fromLatin1(w->metaObject()->className()),
                                              named ? named->objectName() : QString());
    }

    // What a window offers now, under the program's name.
    // `window`: the window's name goes in the commands' names too.
    QList<Command> commandsOf(QWidget *w, const QString &program, bool window = false)
    {
        QList<Command> out;
        const QString at = program + QLatin1Char('/') + (window ? w->objectName() + QLatin1Char('/') : QString());
        // The toolbars' show/hide actions are left out, so the walk does not hide toolbars.
        QSet<QAction *> toggles;
        for (QToolBar *bar : w->findChildren<QToolBar *>())
            toggles.insert(bar->toggleViewAction());
        for (QAction *a : w->findChildren<QAction *>()) {
            // Separators, actions that only open a submenu, and actions with neither text nor name
            // are skipped.
            if (a->isSeparator() || a->menu() || toggles.contains(a) || (a->text().isEmpty() && a->objectName().isEmpty()))
                continue;
            // Only the window's own: not those of a dialog it holds.
            QObject *owner = a->parent();
            while (owner && !owner->isWidgetType())
                owner = owner->parent();
            if (!owner || static_cast<QWidget *>(owner)->window() != w)
                continue;
            QPointer<QAction> action(a);
            // aboutToShow is emitted on every menu holding the action, so items the menu enables
            // as it opens are set. The action is then rechecked, since that signal may delete or
            // disable it.
            out.push_back({at + (a->objectName().isEmpty() ? satwalk::plain(a->text()) : a->objectName()), [action] {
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
        // Named by object name, else caption, else tooltip, else nameOf.
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (!b->isVisible() || !b->isEnabled() || b->window() != w)
                continue;
            QPointer<QAbstractButton> button(b);
            const QString name = !b->objectName().isEmpty()              ? b->objectName()
                                 : !satwalk::plain(b->text()).isEmpty() ? satwalk::plain(b->text())
                                 : !b->toolTip().isEmpty()              ? b->toolTip()
                                                                        : nameOf(b);
            out.push_back({at + QStringLiteral("button %1").arg(name), [button] {
                               if (button && button->isVisible() && button->isEnabled())
                                   QTest::mouseClick(button, Qt::LeftButton);
                           }});
        }
        // Each visible item view gets a click, a double click and seven keys, each on a random
        // cell.
        for (QAbstractItemView *v : w->findChildren<QAbstractItemView *>()) {
            if (!v->isVisible() || v->window() != w)
                continue;
            QPointer<QAbstractItemView> view(v);
            const QString name = nameOf(v);
            const auto cell = [this, view]() -> QModelIndex {
                if (!view || !view->model() || view->model()->rowCount() == 0)
                    return {};
                // Row and column are both drawn at random; a model reporting no columns still
                // gives column 0.
                return view->model()->index(int(rng().bounded(view->model()->rowCount())),
                                            int(rng().bounded(std::max(1, view->model()->columnCount()))));
            };
            out.push_back({at + QStringLiteral("click in %1").arg(name), [view, cell] {
                               const QModelIndex i = cell();
                               if (!i.isValid())
                                   return;
                               view->scrollTo(i);
                               QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
                           }});
            // A header is clicked (to sort, say), nothing else.
            if (qobject_cast<QHeaderView *>(v))
                continue;
            out.push_back({at + QStringLiteral("double click in %1").arg(name), [view, cell] {
                               const QModelIndex i = cell();
                               if (!i.isValid())
                                   return;
                               view->scrollTo(i);
                               view->setCurrentIndex(i);
                               QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
                           }});
            // Delete, Insert, Return, F2, Down, plus and minus.
            static const int keys[] = {Qt::Key_Delete, Qt::Key_Insert, Qt::Key_Return, Qt::Key_F2,
                                       Qt::Key_Down,   Qt::Key_Plus,   Qt::Key_Minus};
            for (int key : keys)
                out.push_back({at + QStringLiteral("key %1 in %2").arg(QKeySequence(key).toString(), name), [this, view, key] {
                                   if (!view)
                                       return;
                                   view->setFocus();
                                   // Plus and minus are sent with their characters as well, so
                                   // handlers that read the typed text see them.
                                   QTest::keyClick(view, Qt::Key(key), Qt::NoModifier,
                                                   key == Qt::Key_Plus ? '+' : key == Qt::Key_Minus ? '-' : 0);
                                   // What opened a cell is typed into and left.
                                   QWidget *focus = QApplication::focusWidget();
                                   if (auto *edit = qobject_cast<QLineEdit *>(focus); edit && view && view->isAncestorOf(edit)) {
                                       QTest::keyClicks(edit, satwalk::anyValue(rng()));
                                       QTest::keyClick(edit, Qt::Key_Return);
                                   }
                               }});
        }
        // Read-only, hidden, disabled and other windows' edits are skipped.
        for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || e->window() != w)
                continue;
            QPointer<QLineEdit> edit(e);
            // The field a spin box's or a combo box's editor belongs to.
            QWidget *field = e;
            // The command is named after the spin box or combo box that owns the editor, not the
            // editor itself.
            if (e->parentWidget() && (qobject_cast<QAbstractSpinBox *>(e->parentWidget()) || qobject_cast<QComboBox *>(e->parentWidget())))
                field = e->parentWidget();
            const QString name = nameOf(field);
            out.push_back({at + QStringLiteral("typed in %1").arg(name), [this, edit] {
                               if (!edit)
                                   return;
                               const QString v = valueFor(*edit);
                               edit->setFocus();
                               edit->selectAll();
                               QTest::keyClicks(edit, v);
                               // The value is left with Return or Tab, each equally likely.
                               QTest::keyClick(edit, rng().bounded(2) ? Qt::Key_Return : Qt::Key_Tab);
                               note(QStringLiteral("typed \"%1\"").arg(v));
                           }});
        }
        // Combo boxes without items are skipped, since there is nothing to choose.
        for (QComboBox *b : w->findChildren<QComboBox *>()) {
            if (!b->isVisible() || !b->isEnabled() || b->window() != w || b->count() == 0)
                continue;
            QPointer<QComboBox> combo(b);
            out.push_back({at + QStringLiteral("chosen in %1").arg(b->objectName()), [this, combo] {
                               if (combo && combo->count() > 0)
                                   combo->setCurrentIndex(int(rng().bounded(combo->count())));
                           }});
        }
        QPointer<QWidget> shown(w);
        // Closing the window is always offered, as the last command of the window.
        out.push_back({at + QStringLiteral("close %1").arg(w->objectName()), [shown] {
                           if (shown)
                               shown->close();
                       }});
        return out;
    }

    // The value typed in a field: Orvetta's data file is one of the walk's
    // files (or a name that is none), anything else a value of any field.
    QString valueFor(const QLineEdit &edit)
    {
        if (importForm && &edit == importForm->EditFile) {
            const QString files[] = {priceList, QDir(c.scratchFolder).filePath(QStringLiteral("manca.txt")), QString(),
                                     settingsFile};
            return files[rng().bounded(int(std::size(files)))];
        }
        return satwalk::anyValue(rng());
    }

    // Cassolva as its main() starts it: a connection of its own on the data folder.
    void startCassolva()
    {
        // Without a database the command does nothing and stays offered.
        if (!engine::Database::hasDatabase(c.dataFolder)) {
            note(QStringLiteral("Cassolva: no data folder"));
            return;
        }
        cashDb = std::make_unique<engine::Database>(schema::catalogue());
        try {
            // A connection of the cash book's own on the data folder; a failure to open resets it,
            // so the start command is offered again.
            cashDb->openDataFolder(c.dataFolder, QString());
        } catch (const std::exception &e) {
            note(QStringLiteral("Cassolva: the data folder does not open: %1").arg(QString::fromUtf8(e.what())));
            cashDb.reset();
            return;
        }
        cashbook::CassolvaFolders folders{c.programFolder, core::ProgramFolders::executableName(QStringLiteral("Cassolva")),
                                          {c.programFolder}};
        cassolva = std::make_unique<cashbook::TFContab>(*cashDb, folders, *c.person);
        // The cash book's modal dialogs and its calculator are worked like every other dialog.
        cassolva->runModal = [this](QDialog &d) { return work(d); };
        cassolva->FDettMov->runCalculator = [this](QDialog &d) { return work(d); };
        // The same report dialogs serve every start of the cash book.
        cassolva->setReportDialogs(reportDialogs.get());
        cassolva->show();
        QApplication::processEvents();
        note(QStringLiteral("Cassolva started"));
    }

    // The window closes before its connection is released.
    void stopCassolva()
    {
        if (cassolva && cassolva->isVisible())
            cassolva->close();
        cassolva.reset();
        cashDb.reset();
    }

    // Orvetta as its main() starts it, with the walk's supplier or a new one
    // (METEL.LIS): a connection of its own, the settings in the scratch folder.
    void startOrvetta(const QString &argument)
    {
        // Without a database nothing starts, and the start commands stay offered.
        if (!engine::Database::hasDatabase(c.dataFolder))
            return;
        listDb = std::make_unique<engine::Database>(schema::catalogue());
        try {
            listDb->openDataFolder(c.dataFolder, QString());
        } catch (const std::exception &e) {
            note(QStringLiteral("Orvetta: the data folder does not open: %1").arg(QString::fromUtf8(e.what())));
            listDb.reset();
            return;
        }
        // The import form is made first, since the importer's window takes it by reference.
        importForm = std::make_unique<pricelistimport::TFImpList>(*listDb, *c.person);
        importForm->ProgramSettingsFile = core::ProgramFolders::programSettingsFile(c.programFolder);
        // The importer's registry file is kept in the scratch folder.
        importForm->RegistryFile = QDir(orvettaFolder).filePath(QStringLiteral("registro.ini"));
        importForm->setFileChooser(chooser.get());
        orvetta = std::make_unique<pricelistimport::TWSelListino>(
            QStringList{QStringLiteral("Orvetta"), argument, c.workstationFolder}, orvettaFolder, *listDb, *c.person,
            *importForm);
        orvetta->ShippedTemplate = QStringLiteral(METEL_TEMPLATE);
        // The shipped template is installed into the importer's folder before its window is shown.
        pricelistimport::InstallTemplate(orvettaFolder, orvetta->ShippedTemplate);
        // Orvetta is a program of its own: its form holds only its own
        // windows, never those of the programs around it in this process.
        QObject::connect(orvetta.get(), &pricelistimport::TWSelListino::importFormShown, importForm.get(), [this] {
            if (importForm->windowModality() == Qt::NonModal)
                return;
            importForm->hide();
            importForm->setWindowModality(Qt::NonModal);
            importForm->show();
        });
        orvetta->show();
        // The start window presses "Avvia" by itself.
        QApplication::processEvents();
        QApplication::processEvents();
        note(QStringLiteral("Orvetta started with %1").arg(argument));
    }

    // The importer counts as open while its start window or its import form is shown.
    bool orvettaOpen() const
    {
        return orvetta && (orvetta->isVisible() || (importForm && importForm->isVisible()));
    }

    void stopOrvetta()
    {
        // The import form is closed through its own BitBtn2 handler before the windows are
        // destroyed.
        if (importForm && importForm->isVisible())
            importForm->BitBtn2Click();
        if (orvetta && orvetta->isVisible())
            orvetta->close();
        orvetta.reset();
        importForm.reset();
        listDb.reset();
    }

    // MarbenoBackup's window on a command line, its button pressed; a window
    // that stays open (a refused run) is closed by the person.
    int marbeno(const QStringList &arguments)
    {
        archiveSaid.clear();
        backup::TfrmMain form(arguments, *archiveDialogs, [](const QString &) { return QString(); });
        int code = form.FormShow();
        if (code < 0) {
            form.show();
            QApplication::processEvents();
            QTest::mouseClick(form.Button1, Qt::LeftButton);
            code = form.exitCode();
            if (form.isVisible())
                form.close();
        }
        // The questions answered during this run go to the log.
        for (const QString &s : archiveSaid)
            note(QStringLiteral("  ") + s);
        return code;
    }

    // Backs up into one of Backup1.mmm to Backup3.mmm, so a later backup may replace an archive
    // already recorded.
    void backUp()
    {
        // A few archive names, so that a backup now and then replaces one.
        const QString name = QStringLiteral("Backup%1.mmm").arg(rng().bounded(3) + 1);
        // The dump is taken before the run, so the record is what the folder held when it was
        // archived.
        const DatabaseDump before = dumpDatabase(c.dataFolder);
        const int code = marbeno({QStringLiteral("BACKUP"), c.dataFolder, archiveFolder, name});
        note(QStringLiteral("MarbenoBackup: backup into %1: exit code %2").arg(name).arg(code));
        // A refused or failed run replaces nothing; one that left files out
        // holds an archive that is not the folder's whole.
        if (code == backup::BackupRun::Done)
            archives.insert(name, before);
        else if (code == backup::BackupRun::DoneWithSkips)
            archives.remove(name);
        else if (code != backup::BackupRun::Failed)
            faults << QStringLiteral("MarbenoBackup: the backup into %1 ended with exit code %2").arg(name).arg(code);
    }

    // Offered only when archives is not empty, so names always has an entry.
    void restoreAndCompare()
    {
        const QStringList names = archives.keys();
        const QString name = names[rng().bounded(int(names.size()))];
        // ripristino1, ripristino2, …: each restore goes into a folder not used before.
        const QString target = QDir(c.scratchFolder).filePath(QStringLiteral("ripristino%1").arg(++restores));
        const int code = marbeno({QStringLiteral("RESTORE"), target, archiveFolder, name});
        note(QStringLiteral("MarbenoBackup: %1 restored into %2: exit code %3").arg(name, target).arg(code));
        // A restore not ending in Done is not compared.
        if (code != backup::BackupRun::Done)
            return;
        if (!engine::Database::hasDatabase(target)) {
            faults << QStringLiteral("MarbenoBackup: %1 restored into %2 holds no database").arg(name, target);
            return;
        }
        // Any difference between the restored database and the dump taken when the archive was
        // made becomes a fault.
        const QString difference = satwalk::firstDifference(archives.value(name), dumpDatabase(target));
        if (!difference.isEmpty())
            faults << QStringLiteral("MarbenoBackup: %1 restored into %2 differs from the data folder backed up: %3")
                          .arg(name, target, difference);
        else
            note(QStringLiteral("MarbenoBackup: the restored database equals the one backed up"));
    }

    // What a command printed or saved is read back: a PDF is a PDF.
    void readBack()
    {
        if (!reportDialogs)
            return;
        const auto isPdf = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
        };
        for (const QString &file : std::as_const(reportDialogs->printed)) {
            if (!isPdf(file))
                faults << QStringLiteral("Cassolva: the print to %1 wrote no PDF").arg(file);
            else
                note(QStringLiteral("printed %1").arg(QFileInfo(file).fileName()));
        }
        // Prints are cleared once checked, so each is read back once. Saved files stay listed,
        // because openFileName offers them; only those ending in .pdf that still exist are
        // checked.
        reportDialogs->printed.clear();
        for (const QString &file : std::as_const(reportDialogs->saved))
            if (file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && QFile::exists(file) && !isPdf(file))
                faults << QStringLiteral("Cassolva: %1 is no PDF").arg(file);
    }

    // Orvetta's files: the settings of the supplier WALKF from the template,
    // and its METEL price list of a few articles.
    void writeOrvettaFiles()
    {
        orvettaFolder = QDir(c.scratchFolder).filePath(QStringLiteral("orvetta"));
        QDir().mkpath(orvettaFolder);
        settingsFile = QDir(orvettaFolder).filePath(QStringLiteral("WALKF.lis"));
        priceList = QDir(orvettaFolder).filePath(QStringLiteral("walkf.txt"));
        QFile::copy(QStringLiteral(METEL_TEMPLATE), settingsFile);
        // Made owner-writable, so the settings below can be saved over the copy.
        QFile::setPermissions(settingsFile, QFile::ReadOwner | QFile::WriteOwner);
        platform::IniFile ini(settingsFile);
        ini.load();
        ini.writeString(QStringLiteral("DEFINIZIONE_GENERALE"), QStringLiteral("NOMEFORNITORE"), QStringLiteral("WALKF"));
        // The supplier's default file is the price list written below.
        ini.writeString(QStringLiteral("DEFINIZIONE_GENERALE"), QStringLiteral("DEFAULTARCHIVIO"), priceList);
        ini.save();
        struct Article {
            const char *code, *description;
            qint64 trade, list;
            int multiplier;
        };
        // Prices are integers as metelLine takes them; the cable is the only article with
        // multiplier 100.
        const Article articles[] = {{"WK-100", "Interruttore bipolare 16A", 650, 1090, 1},
                                    {"WK-101", "Presa schuko bianca", 320, 545, 1},
                                    {"WK-200", "Cavo FG16 3G2,5 al metro", 95, 160, 100},
                                    {"WK-300", "Plafoniera LED 18W", 2150, 3600, 1},
                                    {"WK-301", "Quadro 12 moduli", 1480, 2490, 1}};
        // The header line comes first, then one line per article.
        QStringList lines{pltest::metelHeader()};
        for (const Article &a : articles) {
            pltest::MetelArticle m;
            m.sigla = QStringLiteral("WLK");
            m.code = QString::fromLatin1(a.code);
            m.description = QString::fromUtf8(a.description);
            m.trade = a.trade;
            m.list = a.list;
            m.multiplier = a.multiplier;
            m.family = QStringLiteral("WALK");
            lines << pltest::metelLine(m);
        }
        pltest::writeLines(priceList, lines);
    }
};

// The price list path is set by writeOrvettaFiles, so those files are written before the chooser
// copies that path. The archive folder path is set before the archive dialogs receive it.
SatelliteWalk::SatelliteWalk(Context context) : d(std::make_unique<Impl>())
{
    d->c = std::move(context);
    QDir().mkpath(d->c.scratchFolder);
    const QString prints = QDir(d->c.scratchFolder).filePath(QStringLiteral("stampe"));
    QDir().mkpath(prints);
    // Dialogs opened by the report code go through work() like every other dialog.
    d->reportDialogs = std::make_unique<satwalk::ScratchReportDialogs>(*d->c.rng, prints, [this](QDialog &dialog) {
        return work(dialog);
    });
    d->writeOrvettaFiles();
    d->chooser = std::make_unique<satwalk::ScratchFileChooser>(*d->c.rng, QStringList{d->priceList});
    d->archiveFolder = QDir(d->c.scratchFolder).filePath(QStringLiteral("salvataggi"));
    d->archiveDialogs = std::make_unique<satwalk::RandomArchiveDialogs>(*d->c.rng, d->archiveFolder, d->archiveSaid);
}

// Closes the two programs with windows before the impl is destroyed.
SatelliteWalk::~SatelliteWalk()
{
    finish();
}

int SatelliteWalk::work(QDialog &dialog)
{
    return d->work(dialog);
}

// Lists the commands available now, each wrapped so that running it counts a step for its program,
// processes events and reads back prints. The price list importer's commands are taken from
// whichever of its three windows are shown. A backup is always offered; a restore only once an
// archive has been recorded.
QList<SatelliteWalk::Command> SatelliteWalk::commands()
{
    // A program the person closed has ended.
    if (d->cassolva && !d->cassolva->isVisible())
        d->stopCassolva();
    if (d->orvetta && !d->orvettaOpen())
        d->stopOrvetta();

    QList<Command> out;
    const auto add = [&](const QString &program, QList<Command> commands) {
        for (Command &c : commands)
            out.push_back({c.first, [this, program, run = std::move(c.second)] {
                               ++d->stepsOf[program];
                               run();
                               QApplication::processEvents();
                               d->readBack();
                           }});
    };
    const QString cassolva = QStringLiteral("Cassolva"), orvetta = QStringLiteral("Orvetta"),
                  marbeno = QStringLiteral("MarbenoBackup");
    if (d->cassolva)
        add(cassolva, d->commandsOf(d->cassolva.get(), cassolva));
    else
        add(cassolva, {{QStringLiteral("Cassolva/start Cassolva"), [this] { d->startCassolva(); }}});

    if (d->orvetta) {
        QList<Command> all;
        // A missing or hidden limits dialog is skipped.
        for (QWidget *w : {static_cast<QWidget *>(d->orvetta.get()), static_cast<QWidget *>(d->importForm.get()),
                           static_cast<QWidget *>(d->importForm->limitsDialog())})
            if (w && w->isVisible())
                all += d->commandsOf(w, orvetta, true);
        add(orvetta, all);
    } else {
        add(orvetta, {{QStringLiteral("Orvetta/start Orvetta on the walk's METEL file"),
                       [this] { d->startOrvetta(QStringLiteral("WALKF.LIS")); }},
                      {QStringLiteral("Orvetta/start Orvetta for a new supplier"),
                       [this] { d->startOrvetta(QStringLiteral("METEL.LIS")); }}});
    }

    QList<Command> backups{{QStringLiteral("MarbenoBackup/backup"), [this] { d->backUp(); }}};
    if (!d->archives.isEmpty())
        backups.push_back({QStringLiteral("MarbenoBackup/restore into a new folder and compare"),
                           [this] { d->restoreAndCompare(); }});
    add(marbeno, backups);
    return out;
}

// Lists the programs' windows that are shown, including the importer's limits dialog when it is.
QList<QWidget *> SatelliteWalk::windows() const
{
    QList<QWidget *> out;
    for (QWidget *w : {static_cast<QWidget *>(d->cassolva.get()), static_cast<QWidget *>(d->orvetta.get()),
                       static_cast<QWidget *>(d->importForm.get())})
        if (w && w->isVisible())
            out << w;
    if (d->importForm && d->importForm->limitsDialog() && d->importForm->limitsDialog()->isVisible())
        out << d->importForm->limitsDialog();
    return out;
}

// Returns the faults gathered so far and leaves the list empty.
QStringList SatelliteWalk::takeFaults()
{
    return std::exchange(d->faults, {});
}

// Both stops check their pointers, so a second call, such as the one the destructor makes, does
// nothing more.
void SatelliteWalk::finish()
{
    d->stopCassolva();
    d->stopOrvetta();
    QApplication::processEvents();
}

// A program with no steps yet gives 0.
int SatelliteWalk::steps(const QString &program) const
{
    return d->stepsOf.value(program);
}

} // namespace testsupport
