/*
 * Takes a snapshot of process-wide state before each GoogleTest test and another after it, then
 * prints every entry that was removed, added or changed. A snapshot is one flat map from a
 * labelled key to a string: environment variables, current folder, default locale, the clock
 * object's address, the application's names, the files under TARVELLO_TEST_HOME and, in GUI
 * builds, the visible top-level windows. The Watcher listener keeps the "before" snapshot between
 * OnTestStart and OnTestEnd, so WatchProcessState must append it before the tests run. Any
 * difference sets a flag that ProcessStateChanged reports.
 */
#include "ProcessStateCheck.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcessEnvironment>

#ifdef TARVELLO_TEST_GUI
#include <QApplication>
#include <QWidget>
#endif

#include <cstdio>

namespace testsupport {

namespace {

// Set by the first test that leaves a difference and never reset, so it answers for the whole run
// so far.
bool changed = false;

// Every kind of state goes into one map so that before and after compare key by key; prefixes such
// as "env " and "file " keep keys from different sources apart.
struct State {
    QMap<QString, QString> values;
};

// The files of the test home by path, each with a digest of its content.
// Qt's own memory of its file dialogs (QtProject.conf) is left out: the
// program always names the folder a dialog opens in.
void addHomeFiles(State &s)
{
    const QString home = qEnvironmentVariable("TARVELLO_TEST_HOME");
    // With no test home set, no files are recorded at all, so file changes go unseen.
    if (home.isEmpty())
        return;
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Any path containing ".lock" anywhere, folder names included, is skipped too.
        if (path.endsWith(QLatin1String("/QtProject.conf")) || path.contains(QLatin1String(".lock")))
            continue;
        QFile f(path);
        // An unreadable file is left out, so one readable before and unreadable after shows as
        // removed.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = f.readAll();
        const QString name = QStringLiteral("file ") + QDir(home).relativeFilePath(path);
        if (!path.endsWith(QLatin1String(".conf")) && !path.endsWith(QLatin1String(".ini"))) {
            // Other files are kept only by content digest, so any byte changed shows as one
            // changed value without saying where.
            s.values.insert(name, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex()));
            continue;
        }
        // A settings file by its keys, so that the one changed is named.
        s.values.insert(name, QString());
        QString section;
        for (const QByteArray &line : content.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (text.startsWith(QLatin1Char('[')))
                section = text;
            else if (!text.isEmpty())
                s.values.insert(name + QLatin1Char(' ') + section + QLatin1Char(' ') + text.section(QLatin1Char('='), 0, 0),
                                text.section(QLatin1Char('='), 1));
        }
    }
}

State take()
{
    State s;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys())
        s.values.insert(QStringLiteral("env ") + name, env.value(name));
    s.values.insert(QStringLiteral("current folder"), QDir::currentPath());
    s.values.insert(QStringLiteral("default locale"), QLocale().name());
    // Recorded by address in hex: installing another clock object shows as a change, while the
    // same object's time moving does not.
    s.values.insert(QStringLiteral("clock"), QString::number(quintptr(&platform::clock()), 16));
    s.values.insert(QStringLiteral("application name"), QCoreApplication::applicationName());
    s.values.insert(QStringLiteral("organization name"), QCoreApplication::organizationName());
    addHomeFiles(s);
#ifdef TARVELLO_TEST_GUI
    s.values.insert(QStringLiteral("display name"), QGuiApplication::applicationDisplayName());
    QStringList windows;
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            windows << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()),
                                                       w->windowTitle());
    // Sorted so that the order topLevelWidgets returns windows in never counts as a change.
    windows.sort();
    s.values.insert(QStringLiteral("windows on screen"), windows.join(QStringLiteral(", ")));
#endif
    return s;
}

class Watcher : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo &) override { m_before = take(); }

    // The first pass finds removed and changed keys, the second finds keys only present after the
    // test.
    void OnTestEnd(const testing::TestInfo &info) override
    {
        const State after = take();
        QStringList differences;
        for (auto it = m_before.values.cbegin(); it != m_before.values.cend(); ++it)
            if (!after.values.contains(it.key()))
                differences << it.key() + QStringLiteral(": removed");
            else if (after.values.value(it.key()) != it.value())
                differences << QStringLiteral("%1: \"%2\" -> \"%3\"").arg(it.key(), it.value(), after.values.value(it.key()));
        for (auto it = after.values.cbegin(); it != after.values.cend(); ++it)
            if (!m_before.values.contains(it.key()))
                differences << it.key() + QStringLiteral(": added");
        if (differences.isEmpty())
            return;
        changed = true;
        // Written straight to stdout and flushed, so the lines appear among GoogleTest's own
        // output in order.
        std::fprintf(stdout, "[ CHANGED  ] %s.%s left the process changed:\n", info.test_suite_name(), info.name());
        for (const QString &d : differences)
            std::fprintf(stdout, "             %s\n", d.toLocal8Bit().constData());
        std::fflush(stdout);
    }

private:
    State m_before;
};

} // namespace

void WatchProcessState(testing::TestEventListeners &listeners)
{
    // GoogleTest's listener list takes ownership of the appended listener and deletes it.
    listeners.Append(new Watcher);
}

bool ProcessStateChanged()
{
    return changed;
}

} // namespace testsupport
