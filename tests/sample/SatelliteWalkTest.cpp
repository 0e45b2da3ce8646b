// The satellite programs alone, worked at random on the sample company:
// Cassolva, Orvetta and MarbenoBackup, for a fixed seed and a bounded number
// of steps, the data's rules checked after every step. A broken rule, a fault
// a command found (a restore that differs from its backup, a print that is no
// PDF) or an exception out of a command fails with the seed and the steps.
//
// TARVELLO_SATELLITE_SEED replays one seed, TARVELLO_SATELLITE_STEPS sets the
// steps of the run.

#include "archive/IArchiveDialogs.h"
#include "backup/BackupRun.h"
#include "documents/SampleData.h"
#include "engine/Database.h"
#include "schema/Schema.h"
#include "platform/Clock.h"
#include "platform/UserInteraction.h"
#include "tests/sample/SatelliteWalk.h"
#include "tests/support/DataRules.h"
#include "tests/support/ModalScripts.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <iostream>

// Named, not anonymous: the test program's sources are compiled in batches.
namespace satwalktest {

// A person answering every question at random.
class RandomPerson : public platform::IUserInteraction {
public:
    RandomPerson(QRandomGenerator &rng, QStringList &log) : rng(rng), log(log) {}

    void showWarning(const QString &text) override { log << QStringLiteral("      [!] ") + text; }
    void showMessage(const QString &text) override { log << QStringLiteral("      [i] ") + text; }
    bool askYesNo(const QString &text) override { return note(text, rng.bounded(2) == 0); }
    std::optional<bool> askYesNoCancel(const QString &text) override
    {
        const int a = int(rng.bounded(3));
        if (a == 2) {
            log << QStringLiteral("      [?] %1 -> Annulla").arg(text);
            return std::nullopt;
        }
        return note(text, a == 0);
    }
    std::optional<bool> askYesNoOrLeave(const QString &text) override { return askYesNoCancel(text); }
    bool askRetry(const QString &text) override { return note(text, false); }
    std::optional<QString> askInput(const QString &caption, const QString &prompt, const QString &defaultValue) override
    {
        static const char *values[] = {"", "WALKN", "abc", "C0001", "1", "walk n"};
        std::optional<QString> a;
        if (const int kind = int(rng.bounded(3)); kind == 1)
            a = defaultValue;
        else if (kind == 2)
            a = QString::fromLatin1(values[rng.bounded(int(std::size(values)))]);
        log << QStringLiteral("      [?] %1 %2 -> %3").arg(caption, prompt, a ? *a : QStringLiteral("Annulla"));
        return a;
    }

private:
    bool note(const QString &text, bool answer)
    {
        log << QStringLiteral("      [?] %1 -> %2").arg(text, answer ? QStringLiteral("Sì") : QStringLiteral("No"));
        return answer;
    }
    QRandomGenerator &rng;
    QStringList &log;
};

struct ClockAt {
    platform::FixedClock clock{QDateTime(QDate(2026, 12, 1), QTime(9, 0))};
    ClockAt() { platform::setClock(&clock); }
    ~ClockAt() { platform::setClock(nullptr); }
};

// The step's command: a program at random, then one of its commands,
// commands more often than keys, clicks and typing.
const testsupport::SatelliteWalk::Command &pick(const QList<testsupport::SatelliteWalk::Command> &commands,
                                                QRandomGenerator &rng)
{
    // The cash book most, a backup least.
    const QString programs[] = {QStringLiteral("Cassolva"), QStringLiteral("Cassolva"), QStringLiteral("Cassolva"),
                                QStringLiteral("Orvetta"), QStringLiteral("Orvetta"), QStringLiteral("MarbenoBackup")};
    const QString program = programs[rng.bounded(int(std::size(programs)))] + QLatin1Char('/');
    std::vector<int> weighted;
    for (int k = 0; k < commands.size(); ++k) {
        const QString &n = commands[k].first;
        if (!n.startsWith(program))
            continue;
        const QString what = n.mid(program.size());
        const int weight = what.startsWith(QLatin1String("key ")) || what.startsWith(QLatin1String("typed ")) ? 1
                           : what.startsWith(QLatin1String("click")) || what.startsWith(QLatin1String("double")) ? 4
                                                                                                               : 12;
        weighted.insert(weighted.end(), weight, k);
    }
    return commands[weighted[rng.bounded(int(weighted.size()))]];
}

} // namespace satwalktest

// The sample company in a folder of the test's own, on the clock of December.
class SatelliteWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(prg);
        QDir().mkpath(ws);
        ASSERT_TRUE(documents::MakeSampleDataFolder(data, QStringLiteral("2026"), true));
    }
    satwalktest::ClockAt clock;
    testsupport::TempDir dir;
    const QString prg = dir.file(QStringLiteral("prg")), ws = dir.file(QStringLiteral("ws")),
                  data = prg + QStringLiteral("/Doc"), scratch = dir.file(QStringLiteral("scratch"));
    QStringList log;

    // Runs the command of that name once, if the walk offers it now.
    static bool give(testsupport::SatelliteWalk &walk, const QString &command)
    {
        for (const auto &[name, run] : walk.commands())
            if (name == command) {
                run();
                return true;
            }
        return false;
    }
};

TEST_F(SatelliteWalkTest, TheSatellitesKeepTheDataRules)
{
    const quint32 seed = qEnvironmentVariableIsSet("TARVELLO_SATELLITE_SEED")
                             ? quint32(qEnvironmentVariableIntValue("TARVELLO_SATELLITE_SEED"))
                             : 20261217u;
    const int steps = qEnvironmentVariableIsSet("TARVELLO_SATELLITE_STEPS")
                          ? qEnvironmentVariableIntValue("TARVELLO_SATELLITE_STEPS")
                          : 40;
    QRandomGenerator rng(seed);
    satwalktest::RandomPerson person(rng, log);
    testsupport::DataRules rules;
    QStringList broken = rules.check(data);
    ASSERT_TRUE(broken.isEmpty()) << broken.join(u'\n').toStdString();
    {
        testsupport::SatelliteWalk walk({prg, ws, data, scratch, &person, {}, &rng, &log});
        for (int i = 1; i <= steps && broken.isEmpty(); ++i) {
            const QList<testsupport::SatelliteWalk::Command> commands = walk.commands();
            const auto &[name, run] = satwalktest::pick(commands, rng);
            log << QStringLiteral("step %1: %2").arg(i).arg(name);
            {
                // Windows the programs run with exec() are worked at random too.
                testsupport::ModalScripts modal(20000);
                for (int n = 0; n < 12; ++n)
                    modal.scripts.push_back([&walk](QDialog &d) { walk.work(d); });
                try {
                    run();
                } catch (const std::exception &e) {
                    broken << QStringLiteral("an exception out of %1: %2").arg(name, QString::fromUtf8(e.what()));
                }
            }
            broken += walk.takeFaults();
            broken += rules.check(data);
        }
        // However the steps went, a backup restored and compared before the end.
        for (int i = 0; i < 20 && broken.isEmpty() && log.filter(QStringLiteral("the restored database equals")).isEmpty(); ++i)
            for (const QString &command : {QStringLiteral("MarbenoBackup/backup"),
                                          QStringLiteral("MarbenoBackup/restore into a new folder and compare")}) {
                log << QStringLiteral("end: %1").arg(command);
                give(walk, command);
                broken += walk.takeFaults();
            }
        walk.finish();
        broken += walk.takeFaults();
        broken += rules.check(data);
        std::cout << "[ SatelliteWalk ] seed " << seed << ": Cassolva " << walk.steps(QStringLiteral("Cassolva"))
                  << ", Orvetta " << walk.steps(QStringLiteral("Orvetta")) << ", MarbenoBackup "
                  << walk.steps(QStringLiteral("MarbenoBackup")) << " steps" << std::endl;
    }
    if (qEnvironmentVariableIsSet("TARVELLO_WALK_LOG"))
        std::cout << log.join(u'\n').toStdString() << std::endl;
    EXPECT_TRUE(broken.isEmpty()) << "seed " << seed << " (replay with TARVELLO_SATELLITE_SEED=" << seed << "):\n  "
                                  << log.join(QStringLiteral("\n  ")).toStdString() << "\n"
                                  << broken.join(u'\n').toStdString();
    // The walk started the programs and compared a restore.
    EXPECT_TRUE(log.filter(QStringLiteral("Cassolva started")).size() > 0);
    EXPECT_TRUE(log.filter(QStringLiteral("Orvetta started")).size() > 0);
    EXPECT_TRUE(log.filter(QStringLiteral("the restored database equals")).size() > 0);
}

// A restore that does not give back the database backed up is named, with
// the first difference: here the archive was replaced, behind the walk, by
// one of the data folder with a cash movement changed.
TEST_F(SatelliteWalkTest, ARestoreThatDiffersFromItsBackupIsNamed)
{
    QRandomGenerator rng(1);
    satwalktest::RandomPerson person(rng, log);
    testsupport::SatelliteWalk walk({prg, ws, data, scratch, &person, {}, &rng, &log});
    ASSERT_TRUE(give(walk, QStringLiteral("MarbenoBackup/backup")));
    const QStringList archives = QDir(scratch + QStringLiteral("/salvataggi")).entryList({QStringLiteral("*.mmm")});
    ASSERT_EQ(archives.size(), 1) << log.join(u'\n').toStdString();

    const QString other = dir.file(QStringLiteral("altro"));
    {
        engine::Database db(schema::catalogue());
        db.openDataFolder(data, QString());
        const QString movements = db.qualifiedName(db.table(QStringLiteral("MOVIMENT.DBF")));
        db.exec(QStringLiteral("UPDATE %1 SET SPEC = 'Cambiata dopo il backup' WHERE rowid = (SELECT MIN(rowid) FROM %1)")
                    .arg(movements));
    }
    archive::NoArchiveDialogs quiet;
    backup::BackupRun replaced({QStringLiteral("BACKUP"), data, other, archives[0]}, quiet, {});
    ASSERT_EQ(replaced.prepare(), -1);
    ASSERT_EQ(replaced.execute(), backup::BackupRun::Done);
    const QString archive = scratch + QStringLiteral("/salvataggi/") + archives[0];
    ASSERT_TRUE(QFile::remove(archive));
    ASSERT_TRUE(QFile::copy(other + QLatin1Char('/') + archives[0], archive));

    ASSERT_TRUE(give(walk, QStringLiteral("MarbenoBackup/restore into a new folder and compare")));
    const QStringList faults = walk.takeFaults();
    ASSERT_EQ(faults.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].contains(QStringLiteral("differs from the data folder backed up"))) << faults[0].toStdString();
    EXPECT_TRUE(faults[0].contains(QStringLiteral("Cambiata dopo il backup"))) << faults[0].toStdString();
    walk.finish();
}
