// Semprulo in server mode: while the data server totals the accounts, the
// small wait window is up; it goes when the server has answered.

#include "AccountingFixture.h"

#include "accounting/ReportOutput.h"
#include "accounting/TWAnte.h"
#include "accounting/TWPrincipale.h"
#include "engine/CsvStream.h"
#include "engine/MemTable.h"
#include "platform/Clock.h"
#include "platform/XmlRpcClient.h"
#include "tests/platform/TestDataServer.h"

#include <QAction>
#include <QDir>
#include <QEvent>

#include <gtest/gtest.h>

using namespace acctfixture;

namespace {

// Notes each time the watched window is shown or hidden, with the number of
// totalling calls the server had received by then.
class ShowHideLog : public QObject {
public:
    explicit ShowHideLog(const testsupport::TestDataServer &server) : m_server(server) {}
    QStringList events;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Only Show and Hide are logged, and the call count is read at that moment, so "shown
        // after 0 calls" means the window appeared before any totalling request reached the
        // server.
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
            events << QStringLiteral("%1 after %2 calls")
                          .arg(e->type() == QEvent::Show ? QStringLiteral("shown") : QStringLiteral("hidden"))
                          .arg(totallingCalls());
        // Returning false passes every event on to the watched widget unchanged.
        return false;
    }

private:
    // Counts the requests whose XML-RPC body names TotalizzaPDC; calls to other methods, such as
    // CreaBilancioCivile, are not counted.
    int totallingCalls() const
    {
        int n = 0;
        for (const auto &r : m_server.requests())
            n += r.body.contains("<methodName>TotalizzaPDC</methodName>") ? 1 : 0;
        return n;
    }
    // A reference to the server: the server must outlive this log, and in both tests it is
    // declared before it.
    const testsupport::TestDataServer &m_server;
};

// Semprulo's main window on the fixture's data folder at 30/06/2024, shown,
// printing without asking; the clock is put back when it goes.
struct ServerWindow {
    explicit ServerWindow(Fixture &f)
    {
        // The clock is set before the window is built, so the window reads 30/06/2024 from its
        // start.
        platform::setClock(&clock);
        const QString workstation = f.dir.file("Locale"), program = f.dir.file("Prg");
        // mkpath also makes missing parents and succeeds when the folder already exists.
        QDir().mkpath(workstation);
        QDir().mkpath(program);
        window = std::make_unique<accounting::TWPrincipale>(
            f.ws->db, accounting::StartFolders{workstation, program, "/opt/suite/Semprulo"}, &f.ws->ui, &dialogs);
        window->show();
        // Answering true here lets printing go on without asking.
        window->askPrintOptions = [] { return true; };
    }
    ~ServerWindow()
    {
        // The window goes first, so the clock is unset only once nothing of the window is left.
        window.reset();
        platform::setClock(nullptr);
    }
    // Members are built in declaration order, so clock and dialogs exist before the constructor
    // body makes the window that is given &dialogs.
    platform::FixedClock clock{QDate(2024, 6, 30)};
    accounting::ScriptedReportDialogs dialogs;
    std::unique_ptr<accounting::TWPrincipale> window;
};

TEST(WindowRemoteWait, TheWaitWindowIsUpWhileTheServerTotalsTheAccounts)
{
    Fixture f;
    ServerWindow open(f);
    auto &window = open.window;
    int previews = 0;
    // Counting instead of showing the preview checks that the report reaches it exactly once.
    window->showPreview = [&](accounting::TWAnte &) { ++previews; };
    testsupport::TestDataServer server(QDir(f.dataFolder()).filePath("tarvello.sqlite"));
    window->dm().ConfigureServer(true, "127.0.0.1", QString::number(server.port()), false);
    window->dm().gateway().client().setTimeout(3000);

    QWidget *wait = window->findChild<QWidget *>("FStatus2");
    ASSERT_TRUE(wait);
    EXPECT_FALSE(wait->isVisible());
    ShowHideLog log(server);
    // Installed after the first visibility check, so the log holds only what the trigger causes.
    wait->installEventFilter(&log);
    window->findChild<QAction *>("Sintetico1")->trigger();
    // One show before any totalling call and one hide after the single call.
    EXPECT_EQ(log.events, QStringList({"shown after 0 calls", "hidden after 1 calls"}));
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(wait->size(), QSize(116, 116));
    EXPECT_EQ(previews, 1);

    // A server that cannot be reached: the window goes all the same.
    log.events.clear();
    // The test expects nothing listening on port 1, so the call fails.
    window->dm().ConfigureServer(true, "127.0.0.1", "1", false);
    window->findChild<QAction *>("Sintetico1")->trigger();
    // The call count is not checked here, since a refused request never reaches the server.
    ASSERT_EQ(log.events.size(), 2);
    EXPECT_TRUE(log.events[1].startsWith("hidden"));
    EXPECT_FALSE(wait->isVisible());
}

TEST(WindowRemoteWait, TheCivilBalanceSheetIsTheServersAndItsFaultIsSaid)
{
    Fixture f;
    ServerWindow open(f);
    auto &window = open.window;
    QStringList shown;
    // The lines are copied at preview time, so the checks read the report as printed.
    window->showPreview = [&](accounting::TWAnte &ante) { shown = ante.report().lines(); };
    testsupport::TestDataServer server(QDir(f.dataFolder()).filePath("tarvello.sqlite"));
    window->dm().ConfigureServer(true, "127.0.0.1", QString::number(server.port()), false);
    window->dm().gateway().client().setTimeout(3000);
    // The totalling answered true lets the window go on to ask for the civil balance sheet.
    server.answerMethod("TotalizzaPDC", platform::XmlRpcValue::fromBool(true));
    // Two assets against one liability, as the server computes them.
    platform::XmlRpcValue reply = platform::XmlRpcValue::emptyStruct();
    reply.setMember("Posizione1", platform::XmlRpcValue::fromInt(2));
    reply.setMember("Posizione2", platform::XmlRpcValue::fromInt(1));
    // The second row leaves its liability half null, so Banca's line ends after "|".
    reply.setMember("Bilancio", platform::XmlRpcValue::fromString(QString::fromUtf8(engine::CsvStream::write(
                                    window->dm().Bilancio->fieldDefs(), {},
                                    {{"Cassa", "EUR", 1000.0, "Fornitori", "EUR", -800.0},
                                     {"Banca", "EUR", 250.5, QVariant(), QVariant(), QVariant()}}))));
    server.answerMethod("CreaBilancioCivile", reply);
    ShowHideLog log(server);
    QWidget *wait = window->findChild<QWidget *>("FStatus2");
    wait->installEventFilter(&log);

    window->findChild<QAction *>("CPSintetico1")->trigger();
    EXPECT_EQ(log.events, QStringList({"shown after 0 calls", "hidden after 1 calls"})) << "once for both calls";
    const QString text = shown.join('\n');
    // Each line pads the name to 46 characters and joins the asset and liability halves with "|";
    // the liability -800.0 prints unsigned as 800,00.
    EXPECT_TRUE(text.contains(QString("Cassa").leftJustified(46) + " EUR       1.000,00|" + QString("Fornitori").leftJustified(46)
                              + " EUR         800,00"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString("Banca").leftJustified(46) + " EUR         250,50|"));
    EXPECT_TRUE(text.contains(QString("SALDO ECONOMICO POSITIVO").leftJustified(46) + " EUR         450,50"));
    EXPECT_TRUE(f.ws->warnings().isEmpty()) << f.ws->warnings().join('|').toStdString();

    // From here on, every call gets fault 12, reported as "Error: (12) message".
    server.answerFault(12, "Bilancio non calcolabile");
    window->findChild<QAction *>("CPSintetico1")->trigger();
    EXPECT_EQ(f.ws->warnings().last(), "Error: (12) Bilancio non calcolabile");
    // The preview still happens, now of a report without lines.
    EXPECT_FALSE(shown.join('\n').contains("Cassa")) << "printed without lines";
    EXPECT_FALSE(wait->isVisible());
}

} // namespace
