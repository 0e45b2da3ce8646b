// "Configurazione archivio" worked by hand through the window system: the
// main window's command "Gestione archivi" opens the data-folder list,
// "A&ggiungi" or "&Modifica" opens the entry dialog, and real keys and clicks
// (XTest) edit its two fields; the dialog is then left one of the ways a
// person leaves it. The same edits are made afterwards to two plain text
// boxes (QLineEdit) of the same width, the model: what the dialog showed
// must be what they show, and what is kept follows from them.
// - OK (after a Tab) or Return, with a folder given from the root: the
//   entry in DataBase.ini holds the description exactly as the plain box
//   shows it, and the folder as its plain box shows it but for the one
//   change the program makes to a folder on a local disk: a separator at
//   its end is taken off (StripTrailingBackslash; the universal form,
//   LocalToUncPath, is the path itself off the network). Nothing else of
//   the database and the settings files changes.
// - OK or Return with a folder not given from the root: the program's own
//   message box says so (its text read on screen, answered with Return by
//   the hands), the dialog stays open with both texts as typed, and nothing
//   is stored; Escape then leaves it.
// - "Annulla", Escape, the window's close box (asked of the window
//   manager): the database and the settings files are as they were.
// A fixed refusal comes first, then each way out with random edits from a
// few fixed seeds; TARVELLO_DATAFOLDER_SEEDS (numbers, comma separated) runs
// other seeds, and a failure names its seed (TARVELLO_DATAFOLDER_TRACE: every
// run told). Here, beside the main window, so that the messages are the
// program's own boxes. Runs on an X server with a window manager
// (tests/xcb/run-with-wm.sh).

#include "MainWindowFixture.h"

#include "datafolders/DataBaseIni.h"
#include "datafolders/TFConfig.h"
#include "datafolders/TFDataBase.h"
#include "tests/support/DatabaseDump.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/PlaceInText.h"
#include "tests/support/RealInput.h"

#include <QAction>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace {

using datafolders::DataFolderEntry;
using datafolders::TFConfig;
using datafolders::TFDataBase;

// One thing a person does in a text box.
struct Act {
    enum What { Click, Type, Home, End, Left, Right, ShiftLeft, ShiftRight, ShiftHome, ShiftEnd, BackSpace, Delete, SelectAll };
    What what;
    int at = 0; // Click: the character place (past the end: the end)
    QString text;
};

QString describe(const Act &a)
{
    static const char *const names[] = {"click",      "type",        "Home",       "End",      "Left",
                                        "Right",      "Shift+Left",  "Shift+Right", "Shift+Home", "Shift+End",
                                        "BackSpace",  "Delete",      "Ctrl+A"};
    QString out = QString::fromLatin1(names[a.what]);
    if (a.what == Act::Click)
        out += QStringLiteral(" at %1").arg(a.at);
    if (a.what == Act::Type)
        out += QStringLiteral(" «%1»").arg(a.text);
    return out;
}

enum class Way { TabOk, Return, Annulla, Escape, CloseBox };
constexpr Way kWays[] = {Way::TabOk, Way::Return, Way::Annulla, Way::Escape, Way::CloseBox};

const char *nameOf(Way w)
{
    switch (w) {
    case Way::TabOk: return "Tab, then a click on OK";
    case Way::Return: return "Return";
    case Way::Annulla: return "a click on Annulla";
    case Way::Escape: return "Escape";
    case Way::CloseBox: return "the close box";
    }
    return "";
}

bool keeps(Way w) { return w == Way::TabOk || w == Way::Return; }

// A run: a new entry or a change of the last one, the edits of each field,
// the way out.
struct Case {
    QString name; // says how to run it again
    bool change = false;
    QList<Act> description, folder;
    Way way = Way::TabOk;
};

// A random run. A new entry's folder starts with a folder from the root
// typed whole, so that OK most often keeps it; the edits after may still
// take its root away.
Case randomCase(quint32 seed, Way way, const QString &root)
{
    QRandomGenerator random(seed * 16u + quint32(way));
    static const char *const words[] = {"Ditta", "è", "à", "l'", " ", "perciò", "Sede 2", "/", "Archivi", "d'Italia",
                                        "  ", "Caffè ", "/à"};
    const auto edits = [&](const QString &first) {
        QList<Act> acts{{Act::Click, int(random.bounded(30))}};
        if (!first.isEmpty())
            acts << Act{Act::Type, 0, first};
        const int count = 4 + random.bounded(8);
        for (int i = 0; i < count; ++i) {
            const int r = random.bounded(100);
            const Act::What what = r < 12   ? Act::Click
                                   : r < 17 ? Act::Home
                                   : r < 22 ? Act::End
                                   : r < 28 ? Act::Left
                                   : r < 34 ? Act::Right
                                   : r < 39 ? Act::ShiftLeft
                                   : r < 44 ? Act::ShiftRight
                                   : r < 47 ? Act::ShiftHome
                                   : r < 50 ? Act::ShiftEnd
                                   : r < 59 ? Act::BackSpace
                                   : r < 66 ? Act::Delete
                                   : r < 69 ? Act::SelectAll
                                            : Act::Type;
            Act a{what};
            if (what == Act::Click)
                a.at = int(random.bounded(40));
            if (what == Act::Type)
                a.text = QString::fromUtf8(words[random.bounded(int(std::size(words)))]);
            acts << a;
        }
        return acts;
    };
    Case run;
    run.name = QStringLiteral("TARVELLO_DATAFOLDER_SEEDS=%1, leaving by %2").arg(seed).arg(QLatin1String(nameOf(way)));
    run.way = way;
    run.change = random.bounded(2) == 1;
    run.description = edits(QString());
    run.folder = edits(run.change ? QString() : root + QStringLiteral("/Archivi/"));
    return run;
}

// A point whose click puts the caret at a place of the text; a place out of
// sight: the nearest one in sight.
QPoint pointOfPlace(QLineEdit *box, int place)
{
    place = std::clamp(place, 0, int(box->text().size()));
    box->repaint();
    int lowest = int(box->text().size()), highest = 0;
    for (int x = 0; x < box->width(); ++x) {
        const int p = box->cursorPositionAt(QPoint(x, box->height() / 2));
        lowest = std::min(lowest, p);
        highest = std::max(highest, p);
    }
    return testsupport::pointOfPlace(*box, std::clamp(place, lowest, std::max(lowest, highest)))
        .value_or(QPoint(box->width() / 2, box->height() / 2));
}

// Plays the acts on a box with the hands; each state after an act goes to
// `trace`. Empty when every act reached the program, else why not.
QString play(testsupport::RealInput &hands, QLineEdit *box, const QList<Act> &acts, QStringList &trace)
{
    for (const Act &a : acts) {
        bool done = false;
        switch (a.what) {
        case Act::Click: done = hands.click(box, pointOfPlace(box, a.at)); break;
        case Act::Type: done = hands.type(a.text); break;
        case Act::Home: done = hands.key(Qt::Key_Home); break;
        case Act::End: done = hands.key(Qt::Key_End); break;
        case Act::Left: done = hands.key(Qt::Key_Left); break;
        case Act::Right: done = hands.key(Qt::Key_Right); break;
        case Act::ShiftLeft: done = hands.key(Qt::Key_Left, Qt::ShiftModifier); break;
        case Act::ShiftRight: done = hands.key(Qt::Key_Right, Qt::ShiftModifier); break;
        case Act::ShiftHome: done = hands.key(Qt::Key_Home, Qt::ShiftModifier); break;
        case Act::ShiftEnd: done = hands.key(Qt::Key_End, Qt::ShiftModifier); break;
        case Act::BackSpace: done = hands.key(Qt::Key_Backspace); break;
        case Act::Delete: done = hands.key(Qt::Key_Delete); break;
        case Act::SelectAll: done = hands.key(Qt::Key_A, Qt::ControlModifier); break;
        }
        if (!done)
            return QStringLiteral("«%1» did not reach the program (%2)").arg(describe(a), hands.lastMiss);
        trace << describe(a) + QStringLiteral(": ") + testsupport::textWithCaret(*box);
    }
    return {};
}

// What the dialog did with a run.
struct Outcome {
    bool opened = false;
    QString why;                          // an act that did not reach it
    QString shownDescription, shownFolder; // at first
    QString description, folder;          // as left
    int descriptionWidth = 0, folderWidth = 0;
    QStringList trace;
    QStringList messages;
    bool closedByTheWay = false; // closed by the way out itself
    QString keptDescription, keptFolder; // what it showed after a refusal
};

// The database and the settings files under a folder: each file's bytes, a
// database by its rows.
QMap<QString, QString> snapshot(const QString &root)
{
    QMap<QString, QString> out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QLatin1String("-wal")) || file.endsWith(QLatin1String("-shm"))
            || file.endsWith(QLatin1String("-journal")))
            continue;
        if (file.endsWith(QLatin1String(".sqlite"))) {
            const testsupport::DatabaseDump dump = testsupport::dumpDatabase(file);
            QStringList lines;
            for (auto t = dump.cbegin(); t != dump.cend(); ++t)
                lines << t.key() + QStringLiteral(": ") + t.value().join(u'\n');
            out.insert(file, lines.join(u'\n'));
        } else {
            QFile f(file);
            out.insert(file, f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>"));
        }
    }
    return out;
}

QString differences(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList out;
    QStringList files = before.keys() + after.keys();
    files.removeDuplicates();
    for (const QString &f : files)
        if (before.value(f, QStringLiteral("<missing>")) != after.value(f, QStringLiteral("<missing>")))
            out << QStringLiteral("%1:\n--- before\n%2\n--- after\n%3")
                       .arg(f, before.value(f, QStringLiteral("<missing>")), after.value(f, QStringLiteral("<missing>")));
    return out.join(u'\n');
}

QString shown(const DataFolderEntry &e)
{
    return QStringLiteral("%1 = «%2», folder «%3»").arg(e.key, e.description, e.dirDBase);
}

class XcbDataFolderConfig : public MainWindowFixture {
protected:
    // Runs the entry dialog of `run` from the list `form` and checks it
    // against the model; failures are added to the test.
    void check(TFDataBase &form, const Case &run);
    // The dialog's part: the edits and the way out.
    Outcome work(TFConfig &config, const Case &run);
    // The model's part: the same edits on plain boxes beside the list.
    QString model(TFDataBase &form, const Case &run, const Outcome &got, QString &description, QString &folder,
                  QStringList &trace);

    testsupport::RealInput hands;
    testsupport::ModalScripts *modal = nullptr;
};

Outcome XcbDataFolderConfig::work(TFConfig &config, const Case &run)
{
    Outcome out;
    out.opened = true;
    out.shownDescription = config.Edit1->text();
    out.shownFolder = config.DirectoryEdit1->text();
    if (!hands.waitActive(&config, 20000)) {
        out.why = QStringLiteral("the dialog never got the keyboard");
        return out;
    }
    out.why = play(hands, config.Edit1, run.description, out.trace);
    if (out.why.isEmpty())
        out.why = play(hands, config.DirectoryEdit1, run.folder, out.trace);
    if (!out.why.isEmpty())
        return out;
    out.description = config.Edit1->text();
    out.folder = config.DirectoryEdit1->text();
    out.descriptionWidth = config.Edit1->width();
    out.folderWidth = config.DirectoryEdit1->width();
    hands.takeMessages();
    switch (run.way) {
    case Way::TabOk:
        hands.key(Qt::Key_Tab);
        hands.click(config.OK, config.OK->rect().center());
        break;
    case Way::Return: hands.key(Qt::Key_Return); break;
    case Way::Annulla: hands.click(config.Cancel, config.Cancel->rect().center()); break;
    case Way::Escape: hands.key(Qt::Key_Escape); break;
    case Way::CloseBox: hands.closeBox(&config); break;
    }
    // Closed, or refused with a message box that is gone again.
    (void)QTest::qWaitFor(
        [&] {
            out.messages += hands.takeMessages();
            return !config.isVisible() || (!out.messages.isEmpty() && !hands.answering());
        },
        30000);
    out.closedByTheWay = !config.isVisible();
    if (out.closedByTheWay)
        return out;
    out.keptDescription = config.Edit1->text();
    out.keptFolder = config.DirectoryEdit1->text();
    // Left with Escape once the dialog has the keyboard back.
    hands.waitActive(&config, 20000);
    hands.key(Qt::Key_Escape);
    (void)QTest::qWaitFor([&] { return !config.isVisible(); }, 30000);
    if (config.isVisible())
        out.why = QStringLiteral("Escape did not close the dialog after the refusal");
    return out;
}

QString XcbDataFolderConfig::model(TFDataBase &form, const Case &run, const Outcome &got, QString &description,
                                   QString &folder, QStringList &trace)
{
    // A window of the list's own, which the list, being modal, lets work.
    QWidget window(&form, Qt::Window);
    window.setWindowTitle(QStringLiteral("Caselle di testo"));
    auto *layout = new QVBoxLayout(&window);
    auto *plainDescription = new QLineEdit(got.shownDescription, &window);
    auto *plainFolder = new QLineEdit(got.shownFolder, &window);
    plainDescription->setFixedWidth(got.descriptionWidth);
    plainFolder->setFixedWidth(got.folderWidth);
    layout->addWidget(plainDescription);
    layout->addWidget(plainFolder);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window) || !hands.waitActive(&window, 20000))
        return QStringLiteral("the plain boxes never got the keyboard");
    QString why = play(hands, plainDescription, run.description, trace);
    if (why.isEmpty())
        why = play(hands, plainFolder, run.folder, trace);
    description = plainDescription->text();
    folder = plainFolder->text();
    return why;
}

void XcbDataFolderConfig::check(TFDataBase &form, const Case &run)
{
    const QString fileName = dataBaseIni();
    const QList<DataFolderEntry> entriesBefore = datafolders::DataBaseIni(fileName).entries();
    ASSERT_FALSE(entriesBefore.isEmpty());
    const QMap<QString, QString> before = snapshot(dir.path());

    Outcome got;
    modal->scripts.push_back([&](QDialog &d) {
        auto *config = qobject_cast<TFConfig *>(&d);
        ASSERT_NE(config, nullptr) << d.objectName().toStdString();
        got = work(*config, run);
    });
    DataFolderEntry changed;
    if (run.change) {
        // The last entry, clicked in the list.
        QTreeWidget *list = form.ListView1;
        QTreeWidgetItem *item = list->topLevelItem(list->topLevelItemCount() - 1);
        list->scrollToItem(item);
        ASSERT_TRUE(hands.click(list->viewport(), list->visualItemRect(item).center())) << hands.lastMiss.toStdString();
        ASSERT_EQ(list->currentItem(), item);
        changed = form.list().entry(item->data(0, Qt::UserRole).toString());
        hands.click(form.BitBtn4, form.BitBtn4->rect().center());
    } else {
        hands.click(form.BitBtn3, form.BitBtn3->rect().center());
    }
    // The click comes back once the dialog is gone (it ran inside it).
    (void)QTest::qWaitFor([&] { return got.opened && !qobject_cast<TFConfig *>(QApplication::activeModalWidget()); }, 30000);
    ASSERT_TRUE(got.opened) << run.name.toStdString() << ": the dialog did not open";
    ASSERT_TRUE(got.why.isEmpty()) << run.name.toStdString() << ": " << got.why.toStdString();
    const QMap<QString, QString> after = snapshot(dir.path());

    QString description, folder;
    QStringList plainTrace;
    const QString why = model(form, run, got, description, folder, plainTrace);
    ASSERT_TRUE(why.isEmpty()) << run.name.toStdString() << ": " << why.toStdString();

    QStringList steps;
    for (qsizetype i = 0; i < std::max(got.trace.size(), plainTrace.size()); ++i)
        steps << QStringLiteral("    dialog %1\n     plain %2").arg(got.trace.value(i), plainTrace.value(i));
    const std::string context = QStringLiteral("%1 (%2 entry)\n%3")
                                    .arg(run.name, run.change ? QStringLiteral("changing an") : QStringLiteral("a new"),
                                         steps.join(u'\n'))
                                    .toStdString();

    if (qEnvironmentVariableIsSet("TARVELLO_DATAFOLDER_TRACE"))
        std::cout << context << "\n  messages: " << got.messages.join(u'|').toStdString() << std::endl;
    // The dialog opens with the entry's values and edits as the plain boxes do.
    EXPECT_EQ(got.shownDescription, changed.description) << context;
    EXPECT_EQ(got.shownFolder, changed.dirDBase) << context;
    EXPECT_EQ(got.description, description) << context;
    EXPECT_EQ(got.folder, folder) << context;

    const bool refused = keeps(run.way) && !folder.isEmpty() && !folder.startsWith(u'/');
    if (refused) {
        const QString said = QStringLiteral("«Directory archivi»: «%1» non è il percorso completo di una cartella.\n"
                                            "Scriverlo dalla radice (ad esempio /home/utente/Archivi), oppure "
                                            "scegliere la cartella con «...».")
                                 .arg(folder);
        EXPECT_EQ(got.messages, QStringList{said}) << context;
        EXPECT_FALSE(got.closedByTheWay) << context;
        EXPECT_EQ(got.keptDescription, description) << context;
        EXPECT_EQ(got.keptFolder, folder) << context;
    } else {
        EXPECT_TRUE(got.messages.isEmpty()) << got.messages.join(u'|').toStdString() << "\n" << context;
        EXPECT_TRUE(got.closedByTheWay) << context;
    }
    if (!keeps(run.way) || refused) {
        EXPECT_EQ(differences(before, after), QString()) << context;
        return;
    }

    // Kept: the folder without a separator at its end.
    QString kept = folder;
    if (kept.size() > 1 && kept.endsWith(u'/'))
        kept.chop(1);
    const QList<DataFolderEntry> entries = datafolders::DataBaseIni(fileName).entries();
    QList<DataFolderEntry> expected = entriesBefore;
    DataFolderEntry entry = run.change ? changed : DataFolderEntry{};
    entry.description = description;
    entry.dirDBase = kept;
    if (run.change) {
        for (DataFolderEntry &e : expected)
            if (e.key == entry.key)
                e = entry;
    } else {
        entry.key = entries.value(entries.size() - 1).key;
        expected << entry;
    }
    QStringList want, have;
    for (const DataFolderEntry &e : expected)
        want << shown(e) + QStringLiteral(", temporary «%1»").arg(e.dirTmp);
    for (const DataFolderEntry &e : entries)
        have << shown(e) + QStringLiteral(", temporary «%1»").arg(e.dirTmp);
    EXPECT_EQ(have.join(u'\n'), want.join(u'\n')) << context;
    // Nothing else changed.
    QMap<QString, QString> others = after;
    others.remove(fileName);
    QMap<QString, QString> othersBefore = before;
    othersBefore.remove(fileName);
    EXPECT_EQ(differences(othersBefore, others), QString()) << context;
}

TEST_F(XcbDataFolderConfig, TheEntryDialogKeepsWhatIsTypedOnlyWhenItIsKept)
{
    REQUIRE_REAL_INPUT(hands);
    plainDialogs = true;
    start();

    QList<quint32> seeds{103, 109, 27};
    if (qEnvironmentVariableIsSet("TARVELLO_DATAFOLDER_SEEDS")) {
        seeds.clear();
        for (const QString &s : qEnvironmentVariable("TARVELLO_DATAFOLDER_SEEDS").split(u',', Qt::SkipEmptyParts))
            seeds << s.trimmed().toUInt();
    }
    QStringList named;
    for (const quint32 seed : seeds)
        named << QString::number(seed);
    std::cout << "seeds of the random edits: TARVELLO_DATAFOLDER_SEEDS=" << named.join(u',').toStdString() << std::endl;
    QList<Case> cases;
    // A folder typed without its root, OK: refused in a message box.
    cases << Case{QStringLiteral("the fixed refusal"),
                false,
                {{Act::Click, 0}, {Act::Type, 0, QStringLiteral("Archivio d'esempio")}},
                {{Act::Click, 0}, {Act::Type, 0, QStringLiteral("Archivi/Caffè è")}},
                Way::TabOk};
    for (const quint32 seed : seeds)
        for (const Way way : kWays)
            cases << randomCase(seed, way, dir.path());

    testsupport::ModalScripts scripts(20 * 60 * 1000);
    scripts.messageBoxesAnswered = true;
    modal = &scripts;
    bool listed = false;
    scripts.scripts.push_back([&](QDialog &d) {
        auto *form = qobject_cast<TFDataBase *>(&d);
        ASSERT_NE(form, nullptr) << d.objectName().toStdString();
        listed = true;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        for (const Case &run : std::as_const(cases)) {
            check(*form, run);
            if (HasFatalFailure())
                return;
        }
        hands.click(form->BitBtn2, form->BitBtn2->rect().center());
    });
    window->Action(QStringLiteral("ServiziGestioneArchivi"))->trigger();
    QApplication::processEvents();
    modal = nullptr;
    EXPECT_TRUE(listed);
    EXPECT_TRUE(scripts.unexpected.isEmpty()) << scripts.unexpected.join(u'|').toStdString();
    EXPECT_TRUE(hands.notGivenTheKeyboard.isEmpty()) << hands.notGivenTheKeyboard.join(u'\n').toStdString();
}

} // namespace
