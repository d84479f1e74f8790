// A program that links the harness with a main of its own (ownmain/) runs
// once, under one watchdog that is not a copy of it, and leaves no cluster.

#include "ClusterProcesses.h"
#include "PgCluster.h"
#include "PgHarness.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace harnesstest;

namespace {

const char *kRunsVar = "RIV2_OWN_MAIN_RUNS";

// How many times the program's main has run.
int runsIn(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

Child ownMain(const TempRoot &t, const QString &name, QProcessEnvironment env)
{
    env.insert(QString::fromLatin1(kRunsVar), QFileInfo(t.tmp).path() + QStringLiteral("/runs-") + name);
    return Child(t.tmp, name, QStringLiteral(OWN_MAIN_PROGRAM), {}, env);
}

}  // namespace

TEST(OwnMain, RunsOnceUnderOneWatchdogAndLeavesNoCluster)
{
    const struct {
        const char *name;
        bool killed;
    } cases[] = {{"ends", false}, {"killed", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempRoot t;
        Child child = ownMain(t, QString::fromLatin1(c.name), QProcessEnvironment());
        const QString runs = child.process->processEnvironment().value(QString::fromLatin1(kRunsVar));
        ASSERT_TRUE(child.started()) << child.output().toStdString();

        // Its watchdog is no copy of it: the program ran once, started one
        // cluster, and one watchdog watches it.
        EXPECT_EQ(runsIn(runs), 1);
        EXPECT_EQ(t.clusters(), QStringList{QFileInfo(child.dir).fileName()});
        const QList<qint64> watchdogs = watchdogsOf(t.tmp);
        ASSERT_EQ(watchdogs.size(), 1);
        EXPECT_EQ(watchdogsOf(child.dir), watchdogs);
        const QList<qint64> server = childrenOf(child.server) << child.server;

        if (c.killed)
            child.process->kill();
        else
            child.process->closeWriteChannel();
        ASSERT_TRUE(child.finished(120000));
        if (!c.killed) {
            EXPECT_EQ(child.process->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(child.process->exitCode(), 0) << child.output().toStdString();
        }

        // The watchdog ends with it; no server process and no folder is left.
        const auto serverRunning = [&] {
            for (qint64 pid : server)
                if (processRunning(pid))
                    return true;
            return false;
        };
        EXPECT_TRUE(waitFor([&] { return watchdogsOf(t.tmp).isEmpty() && !serverRunning() && t.clusters().isEmpty(); },
                            120000))
            << "watchdogs: " << watchdogsOf(t.tmp).size() << ", server running: " << serverRunning()
            << ", folders left: " << t.clusters().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(runsIn(runs), 1);
    }
}

TEST(OwnMain, ProcessStartedAsWatchdogStartsNoCluster)
{
    TempRoot t;
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(testsupport::cluster::kWatchdogVar), t.tmp + QStringLiteral("/riv2-pg-other"));
    Child child = ownMain(t, QStringLiteral("watchdog"), env);
    EXPECT_FALSE(child.started());
    child.process->closeWriteChannel();
    ASSERT_TRUE(child.finished(120000));
    EXPECT_EQ(child.process->exitCode(), 1);
    EXPECT_TRUE(child.output().contains(QStringLiteral("starts no cluster")));
    EXPECT_TRUE(t.clusters().isEmpty());
    EXPECT_TRUE(watchdogsOf(t.tmp).isEmpty());
}
