// A test binary that crashes or is killed leaves no database cluster running
// and no folder behind. The binaries here are copies of this one, started
// with a private temporary folder, each running the child test below.

#include "ClusterProcesses.h"
#include "PgHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

using namespace harnesstest;
using testsupport::PgHarness;

namespace {

// A copy of this binary running the child test below.
Child copy(const TempRoot &t, const QString &name)
{
    return Child(t.tmp, name, QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=HarnessChild.DISABLED_StartsAClusterAndWaits")});
}

}  // namespace

// Run only as a child of the tests below: starts a cluster, tells where it
// is and waits until its standard input closes.
TEST(HarnessChild, DISABLED_StartsAClusterAndWaits)
{
    ASSERT_FALSE(qEnvironmentVariable(kInfoVar).isEmpty());
    PgHarness::instance().emptyDatabase();
    ASSERT_TRUE(tellCluster());
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

TEST(ClusterCleanup, KilledBinarysClusterIsStoppedAndRemovedByItsWatchdog)
{
    TempRoot t;
    Child child = copy(t, QStringLiteral("killed"));
    ASSERT_TRUE(child.started()) << child.output().toStdString();
    ASSERT_TRUE(processRunning(child.server));
    child.process->kill();
    ASSERT_TRUE(child.finished(120000));

    EXPECT_TRUE(waitFor([&] { return !processRunning(child.server) && !QFileInfo::exists(child.dir); }, 60000))
        << "server running: " << processRunning(child.server) << ", folder left: " << QFileInfo::exists(child.dir);
}

TEST(ClusterCleanup, NextStartRemovesClusterWhoseOwnerAndWatchdogAreGone)
{
    TempRoot t;
    // Owner and watchdog both killed, as when their whole session is.
    Child orphan = copy(t, QStringLiteral("orphan"));
    ASSERT_TRUE(orphan.started()) << orphan.output().toStdString();
    const QList<qint64> watchdogs = watchdogsOf(orphan.dir);
    ASSERT_EQ(watchdogs.size(), 1);
    const qint64 watchdog = watchdogs[0];
    ASSERT_EQ(kill(pid_t(watchdog), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !processRunning(watchdog); }, 120000));
    orphan.process->kill();
    ASSERT_TRUE(orphan.finished(120000));
    QThread::msleep(500);
    ASSERT_TRUE(processRunning(orphan.server));
    ASSERT_TRUE(QFileInfo::exists(orphan.dir));

    // A binary still running and a folder that names no owner are left alone.
    Child running = copy(t, QStringLiteral("running"));
    ASSERT_TRUE(running.started()) << running.output().toStdString();
    const QString unnamed = t.tmp + QStringLiteral("/riv2-pg-unnamed");
    QDir().mkpath(unnamed + QStringLiteral("/data"));

    Child next = copy(t, QStringLiteral("next"));
    ASSERT_TRUE(next.started()) << next.output().toStdString();
    EXPECT_FALSE(processRunning(orphan.server));
    EXPECT_FALSE(QFileInfo::exists(orphan.dir));
    EXPECT_TRUE(processRunning(running.server));
    EXPECT_TRUE(QFileInfo::exists(running.dir));
    EXPECT_TRUE(QFileInfo::exists(unnamed));

    // Binaries that end normally remove their own clusters.
    for (Child *c : {&running, &next}) {
        c->process->closeWriteChannel();
        ASSERT_TRUE(c->finished(120000));
        EXPECT_EQ(c->process->exitCode(), 0) << c->output().toStdString();
        EXPECT_FALSE(processRunning(c->server));
        EXPECT_FALSE(QFileInfo::exists(c->dir));
    }
}
