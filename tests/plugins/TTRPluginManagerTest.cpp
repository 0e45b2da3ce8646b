/*
 * Tests the plug-in manager against a temporary "prg" folder and a host that only stores values.
 * Each manager the fixture builds writes every callback into string lists, so a test can compare
 * the whole order of loading events, announced commands and failures at once. Fixture libraries
 * are copied in under chosen names, and their behaviour is set through host values keyed
 * "file.key" before loading starts. The tests cover the extension rules, one loading pass over
 * good and broken files, the order in which plug-ins are freed, and which files each extension
 * picks up.
 */
#include "core/PropertyList.h"
#include "plugins/TTRPluginManager.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A host that only keeps values: the fixture plug-ins read their settings
// from it and note clicks and clean-ups there.
class ValueHost : public plugins::IHostApplication {
public:
    // QueryInterface answers null for every name. GetProperties returns the single list, so values
    // the test sets and values the plug-ins write back share one place.
    void *QueryInterface(const QString &) override { return nullptr; }
    core::TPropertyList *GetProperties() override { return &values; }
    void ExecuteHostCommand(const QString &, QVariant &, QVariant &) override {}
    // Reads a value a plug-in wrote back, such as "Clicked" or "Freed", as text.
    QString value(const QString &key) { return values.GetVarObject(key)->GetValue().toString(); }
    core::TPropertyList values;
};

class TTRPluginManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager reads from this folder, so it is made before any library is copied into it.
        folder = dir.file(QStringLiteral("prg"));
        QDir().mkpath(folder);
    }
    // Every manager built here shares the same folder and host. Its callbacks append to the
    // fixture's lists, so two managers in one test would interleave their entries.
    std::unique_ptr<plugins::TTRPluginManager> manager(const QString &extension = QStringLiteral("tr"))
    {
        auto m = std::make_unique<plugins::TTRPluginManager>();
        m->SetExtension(extension);
        m->Folder = folder;
        m->Host = &host;
        m->OnBeforeLoading = [this](plugins::TTRPluginManager *) { log << QStringLiteral("inizio"); };
        m->OnAfterLoading = [this](plugins::TTRPluginManager *) { log << QStringLiteral("fine"); };
        // A file named in refused gets allow set to false. Its "carica" entry is logged, but no
        // "caricato" follows it.
        m->OnBeforeLoad = [this](plugins::TTRPluginManager *, const QString &file, bool &allow) {
            log << QStringLiteral("carica ") + file;
            allow = !refused.contains(file);
        };
        m->OnAfterLoad = [this](plugins::TTRPluginManager *, const QString &file) {
            log << QStringLiteral("caricato ") + file;
        };
        // Caption and name are logged together as "caption|name". The hint and the handler are
        // kept apart so a test can call the plug-in's own handler later.
        m->OnNewCommand = [this](plugins::TTRPluginManager *, const QString &caption, const QString &hint,
                                 const QString &, const QString &name, const QIcon &,
                                 const plugins::TNotifyEvent &event) {
            log << QStringLiteral("comando ") + caption + QLatin1Char('|') + name;
            hints << hint;
            events << event;
        };
        m->OnLoadFailure = [this](plugins::TTRPluginManager *, const QString &file, const QString &reason) {
            failures << file + QStringLiteral(": ") + reason;
        };
        return m;
    }
    void install(const char *library, const QString &name)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(library), folder + QLatin1Char('/') + name)) << name.toStdString();
    }
    void junk(const QString &name, const QByteArray &bytes)
    {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void set(const QString &file, const QString &key, const QString &value)
    {
        // The key is the file name and the setting joined by a dot, for example "a.tr.Commands".
        host.values.SetValue(file + QLatin1Char('.') + key, value);
    }
    QStringList loaded(plugins::TTRPluginManager &m)
    {
        QStringList names;
        m.GetLoadedPlugins(names);
        return names;
    }

    testsupport::TempDir dir;
    QString folder;
    ValueHost host;
    QStringList log, hints, failures, refused;
    QList<plugins::TNotifyEvent> events;
};

TEST_F(TTRPluginManagerTest, ExtensionTakesOneToThreeCharactersAndVersionStaysOneDotZero)
{
    struct Case {
        QString value;
        bool accepted;
    };
    // An empty value and a four-character value are rejected. A lower-case value is kept exactly
    // as given ("tr" reads back as "tr"), and the default is "TR".
    const Case cases[] = {
        {QStringLiteral("tr"), true},  {QStringLiteral("trm"), true}, {QStringLiteral(""), false},
        {QStringLiteral("ABCD"), false}, {QStringLiteral("x"), true}, {QStringLiteral("TR"), true},
    };
    for (const Case &c : cases) {
        plugins::TTRPluginManager m;
        EXPECT_EQ(m.GetExtension(), QStringLiteral("TR"));
        if (c.accepted) {
            EXPECT_NO_THROW(m.SetExtension(c.value)) << c.value.toStdString();
            EXPECT_EQ(m.GetExtension(), c.value);
        } else {
            try {
                m.SetExtension(c.value);
                ADD_FAILURE() << "accepted " << c.value.toStdString();
            } catch (const plugins::PluginManagerError &e) {
                EXPECT_STREQ(e.what(), "Extension must be between 1 and 3 characters");
            }
            // A rejected value throws and leaves the previous extension in place.
            EXPECT_EQ(m.GetExtension(), QStringLiteral("TR"));
        }
    }
    plugins::TTRPluginManager m;
    // SetVersion is accepted without effect: the version still reads "1.0".
    m.SetVersion(QStringLiteral("2.5"));
    EXPECT_EQ(m.GetVersion(), QStringLiteral("1.0"));
}

TEST_F(TTRPluginManagerTest, AnEmptyFolderAnnouncesNothingButStillSignalsTheLoading)
{
    // The text file does not carry the extension, so no file loads, yet "inizio" and "fine" still
    // arrive as a pair.
    junk(QStringLiteral("note.txt"), "testo");
    auto m = manager();
    m->LoadPlugins();
    EXPECT_EQ(log, (QStringList{QStringLiteral("inizio"), QStringLiteral("fine")}));
    EXPECT_EQ(m->PluginCount(), 0);
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(TTRPluginManagerTest, EachPluginsCommandsComeInOrderRightAfterItLoadsAndBrokenFilesAreSkipped)
{
    install(FIXTURE_RECORDER, QStringLiteral("a.tr"));
    set(QStringLiteral("a.tr"), QStringLiteral("Commands"),
        QStringLiteral("MainMenu1:Servizi1->Uno|Uno;MainMenu1:Servizi1->Due|Due;PopupMenu2:Altro->Tre|Tre"));
    // b.tr carries the extension but is not a whole library, so it is reported as not a complete
    // library for this system.
    junk(QStringLiteral("b.tr"), QByteArray("\x7f" "ELF non proprio", 16) + QByteArray(200, 'x'));
    install(FIXTURE_NOENTRY, QStringLiteral("c.tr"));
    install(FIXTURE_NULLOBJECT, QStringLiteral("d.tr"));
    install(FIXTURE_OTHERINTERFACE, QStringLiteral("e.tr"));
    install(FIXTURE_RECORDER, QStringLiteral("f.tr"));
    set(QStringLiteral("f.tr"), QStringLiteral("Decline"), QStringLiteral("S"));
    install(FIXTURE_RECORDER, QStringLiteral("g.tr"));
    set(QStringLiteral("g.tr"), QStringLiteral("Throw"), QStringLiteral("S"));
    {
        // A library cut short, as a copy that stopped half-way leaves it.
        QFile whole(QString::fromUtf8(FIXTURE_RECORDER));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        junk(QStringLiteral("h.tr"), whole.read(1024));
    }
    // i.trm does not match "tr" and leaves no entry at all. j.TR does match, so the comparison
    // ignores case.
    install(FIXTURE_RECORDER, QStringLiteral("i.trm")); // the other manager's
    install(FIXTURE_RECORDER, QStringLiteral("j.TR"));
    set(QStringLiteral("j.TR"), QStringLiteral("Commands"), QStringLiteral("MainMenu1:N16->Quattro|Quattro"));
    install(FIXTURE_RECORDER, QStringLiteral("k.tr"));
    set(QStringLiteral("k.tr"), QStringLiteral("Commands"), QStringLiteral("MainMenu1:N16->Mai|Mai"));
    refused << QStringLiteral("k.tr");
    // A hidden file and a folder whose name ends in ".tr" are passed over without any log entry.
    install(FIXTURE_RECORDER, QStringLiteral(".nascosto.tr"));
    QDir(folder).mkdir(QStringLiteral("cartella.tr"));

    auto m = manager();
    m->LoadPlugins();

    // Files are tried in name order. Each file that reaches loading logs "carica" and "caricato",
    // even when it then fails or declines, and its commands come between the two. k.tr, refused,
    // stops after "carica".
    const QStringList expected = {
        QStringLiteral("inizio"),
        QStringLiteral("carica a.tr"),
        QStringLiteral("comando MainMenu1:Servizi1->Uno|Uno"),
        QStringLiteral("comando MainMenu1:Servizi1->Due|Due"),
        QStringLiteral("comando PopupMenu2:Altro->Tre|Tre"),
        QStringLiteral("caricato a.tr"),
        QStringLiteral("carica b.tr"), QStringLiteral("caricato b.tr"),
        QStringLiteral("carica c.tr"), QStringLiteral("caricato c.tr"),
        QStringLiteral("carica d.tr"), QStringLiteral("caricato d.tr"),
        QStringLiteral("carica e.tr"), QStringLiteral("caricato e.tr"),
        QStringLiteral("carica f.tr"), QStringLiteral("caricato f.tr"),
        QStringLiteral("carica g.tr"), QStringLiteral("caricato g.tr"),
        QStringLiteral("carica h.tr"), QStringLiteral("caricato h.tr"),
        QStringLiteral("carica j.TR"),
        QStringLiteral("comando MainMenu1:N16->Quattro|Quattro"),
        QStringLiteral("caricato j.TR"),
        QStringLiteral("carica k.tr"),
        QStringLiteral("fine"),
    };
    EXPECT_EQ(log, expected);
    // Each plug-in numbers its hints from 0, so j.TR's single command is again "comando 0".
    EXPECT_EQ(hints, (QStringList{QStringLiteral("comando 0"), QStringLiteral("comando 1"),
                                  QStringLiteral("comando 2"), QStringLiteral("comando 0")}));
    EXPECT_EQ(failures, (QStringList{
                            QStringLiteral("b.tr: non è una libreria completa per questo sistema"),
                            QStringLiteral("c.tr: non è un plug-in di Tarvello"),
                            QStringLiteral("d.tr: non ha creato il suo oggetto"),
                            QStringLiteral("e.tr: è un plug-in per un'altra versione del programma"),
                            QStringLiteral("g.tr: inizializzazione fallita"),
                            QStringLiteral("h.tr: non è una libreria completa per questo sistema"),
                        }));
    // The plug-in that declined is not listed, and neither is the one that failed.
    EXPECT_EQ(loaded(*m), (QStringList{QStringLiteral("a.tr"), QStringLiteral("j.TR")}));

    // A command's handler is the plug-in's own.
    ASSERT_EQ(events.size(), 4);
    // The second handler is a.tr's "Due" command. It writes "a.tr:Due" to Clicked.
    events.at(1)(nullptr);
    EXPECT_EQ(host.value(QStringLiteral("Clicked")), QStringLiteral("a.tr:Due"));
}

TEST_F(TTRPluginManagerTest, PluginsAreFreedFromTheLastLoadedToTheFirst)
{
    for (const char *name : {"a.tr", "b.tr", "c.tr"})
        install(FIXTURE_RECORDER, QString::fromLatin1(name));
    auto m = manager();
    m->LoadPlugins();
    ASSERT_EQ(loaded(*m), (QStringList{QStringLiteral("a.tr"), QStringLiteral("b.tr"), QStringLiteral("c.tr")}));

    // One taken out by hand goes at once; its library stays loaded.
    m->UnloadPlugin(1);
    // Once b.tr is freed, the plug-ins after it move down one index, so c.tr now sits at 1.
    EXPECT_EQ(host.value(QStringLiteral("Freed")), QStringLiteral("b.tr"));
    EXPECT_EQ(m->GetPlugin(1)->GetName(), QStringLiteral("c.tr"));
    // With two plug-ins left, both -1 and 2 are out of range, for GetPlugin and for UnloadPlugin
    // alike.
    for (int wrong : {-1, 2}) {
        try {
            m->GetPlugin(wrong);
            ADD_FAILURE() << wrong;
        } catch (const plugins::PluginManagerError &e) {
            EXPECT_STREQ(e.what(), "Invalid index");
        }
        EXPECT_THROW(m->UnloadPlugin(wrong), plugins::PluginManagerError);
    }
    // Destroying the manager frees the rest in reverse load order: c.tr, then a.tr, added after
    // b.tr.
    m.reset();
    EXPECT_EQ(host.value(QStringLiteral("Freed")), QStringLiteral("b.tr,c.tr,a.tr"));
}

TEST_F(TTRPluginManagerTest, TheModuleManagerReadsOnlyItsOwnExtension)
{
    install(FIXTURE_RECORDER, QStringLiteral("a.tr"));
    install(FIXTURE_RECORDER, QStringLiteral("b.trm"));
    // "trmx" does not match "trm", because the extension must match in full, not as a prefix.
    install(FIXTURE_RECORDER, QStringLiteral("c.trmx"));
    auto m = manager(QStringLiteral("trm"));
    m->LoadPlugins();
    EXPECT_EQ(loaded(*m), QStringList{QStringLiteral("b.trm")});
}

} // namespace
