// A test binary that crashes or is killed leaves no database cluster running
// and no folder behind, and the next start clears nothing else. The binaries
// here are copies of this one, started with a private temporary folder, each
// running the child test below.

#include "ClusterProcesses.h"
#include "PgCluster.h"
#include "PgHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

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

// Kills the child's watchdog, then the child, as when their whole session is
// killed: its server runs on.
::testing::AssertionResult orphanCluster(Child &c)
{
    const QList<qint64> watchdogs = watchdogsOf(c.dir);
    if (watchdogs.size() != 1)
        return ::testing::AssertionFailure() << watchdogs.size() << " watchdogs";
    const qint64 watchdog = watchdogs[0];
    if (kill(pid_t(watchdog), SIGKILL) != 0 || !waitFor([&] { return !processRunning(watchdog); }, 120000))
        return ::testing::AssertionFailure() << "the watchdog runs on";
    c.process->kill();
    if (!c.finished(120000))
        return ::testing::AssertionFailure() << "the child runs on";
    return ::testing::AssertionSuccess();
}

// What is left of a folder, its own name first.
QStringList filesIn(const QString &dir)
{
    QStringList out;
    if (!QFileInfo::exists(dir))
        return out;
    out << QFileInfo(dir).fileName();
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    return out;
}

// Makes the folder `dir` holding `files` (paths in it).
bool makeFiles(const QString &dir, const QStringList &files)
{
    if (!QDir().mkpath(dir))
        return false;
    for (const QString &f : files) {
        QDir().mkpath(QFileInfo(dir + QLatin1Char('/') + f).path());
        QFile file(dir + QLatin1Char('/') + f);
        if (!file.open(QIODevice::WriteOnly) || file.write("could not access directory\n") < 0)
            return false;
    }
    return true;
}

// Names a process that is gone as the owner of the folder `dir`: this one,
// with another start time.
bool writeGoneOwner(const QString &dir)
{
    char ns[128];
    const ssize_t n = readlink("/proc/self/ns/pid", ns, sizeof ns);
    QFile f(dir + QStringLiteral("/owner"));
    return n > 0 && f.open(QIODevice::WriteOnly) &&
           f.write(QByteArray::number(QCoreApplication::applicationPid()) + " 0 " + QByteArray(ns, n) + '\n') > 0;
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

TEST(ClusterCleanup, BinaryKilledWhileItsClusterStartsLeavesNothingWithin30Seconds)
{
    // Moments of the start as seen from outside, each still true at every
    // later one until the cluster runs; the binary is killed once its moment
    // is seen. initdb's own postgres writes a postmaster.pid too: the
    // server's comes with the log pg_ctl starts.
    const auto file = [](const char *name) {
        return [name](const QString &dir, const Child &) { return QFileInfo::exists(dir + QLatin1String(name)); };
    };
    const auto serverPid = [](const QString &dir) {
        return QFileInfo::exists(dir + QStringLiteral("/server.log")) &&
               QFileInfo::exists(dir + QStringLiteral("/data/postmaster.pid"));
    };
    const struct {
        const char *name;
        std::function<bool(const QString &, const Child &)> reached;
    } moments[] = {
        {"watchdog started", [](const QString &dir, const Child &) { return !watchdogsOf(dir).isEmpty(); }},
        {"initdb begun", file("/data")},
        {"bootstrap running", file("/data/base/1")},
        {"single-user steps", file("/data/base/4")},
        {"pg_ctl started",
         [](const QString &dir, const Child &) {
             return !processesIn(dir, QStringLiteral("pg_ctl")).isEmpty() ||
                    QFileInfo::exists(dir + QStringLiteral("/server.log"));
         }},
        {"server log begun", file("/server.log")},
        {"server pid written", [&](const QString &dir, const Child &) { return serverPid(dir); }},
        {"pg_ctl returned",
         [&](const QString &dir, const Child &c) {
             return QFileInfo::exists(c.infoFile) ||
                    (serverPid(dir) && processesIn(dir, QStringLiteral("pg_ctl")).isEmpty());
         }},
    };
    for (const auto &m : moments) {
        SCOPED_TRACE(m.name);
        TempRoot t;
        Child child = copy(t, QStringLiteral("killed"));
        QString dir;
        ASSERT_TRUE(waitFor(
            [&] {
                if (dir.isEmpty() && !t.clusters().isEmpty())
                    dir = t.tmp + QLatin1Char('/') + t.clusters().value(0);
                return (!dir.isEmpty() && m.reached(dir, child)) || child.finished(0);
            },
            120000, 1));
        ASSERT_FALSE(child.finished(0)) << child.output().toStdString();
        child.process->kill();
        ASSERT_TRUE(child.finished(120000));

        // The bound is the cleanup's own promise, not a speed check.
        EXPECT_TRUE(waitFor([&] { return t.clusters().isEmpty() && processesIn(dir).isEmpty(); }, 30000))
            << "left: " << filesIn(dir).join(QLatin1Char(' ')).toStdString()
            << ", processes left: " << processesIn(dir).size();
    }
}

TEST(ClusterCleanup, NextStartRemovesClusterWhoseOwnerAndWatchdogAreGone)
{
    TempRoot t;
    // Owner and watchdog both killed, as when their whole session is.
    Child orphan = copy(t, QStringLiteral("orphan"));
    ASSERT_TRUE(orphan.started()) << orphan.output().toStdString();
    ASSERT_TRUE(orphanCluster(orphan));
    QThread::msleep(500);
    ASSERT_TRUE(processRunning(orphan.server));
    ASSERT_TRUE(QFileInfo::exists(orphan.dir));

    // A binary still running is left alone.
    Child running = copy(t, QStringLiteral("running"));
    ASSERT_TRUE(running.started()) << running.output().toStdString();

    Child next = copy(t, QStringLiteral("next"));
    ASSERT_TRUE(next.started()) << next.output().toStdString();
    EXPECT_FALSE(processRunning(orphan.server));
    EXPECT_FALSE(QFileInfo::exists(orphan.dir));
    EXPECT_TRUE(processRunning(running.server));
    EXPECT_TRUE(QFileInfo::exists(running.dir));

    // Binaries that end normally remove their own clusters.
    for (Child *c : {&running, &next}) {
        c->process->closeWriteChannel();
        ASSERT_TRUE(c->finished(120000));
        EXPECT_EQ(c->process->exitCode(), 0) << c->output().toStdString();
        EXPECT_FALSE(processRunning(c->server));
        EXPECT_FALSE(QFileInfo::exists(c->dir));
    }
}

TEST(ClusterCleanup, NextStartRemovesFolderWithoutOwnerWhoseServerIsNotRunning)
{
    TempRoot t;
    // A cluster whose owner file went while its server runs on is left alone.
    Child serving = copy(t, QStringLiteral("serving"));
    ASSERT_TRUE(serving.started()) << serving.output().toStdString();
    ASSERT_TRUE(orphanCluster(serving));
    ASSERT_TRUE(QFile::remove(serving.dir + QStringLiteral("/owner")));

    // What a removal that lost to a late server log left, what a binary
    // killed right after making its folder left, and a removal cut short.
    const struct {
        const char *name;
        QStringList files;
    } leftovers[] = {
        {"riv2-pg-logonly", {QStringLiteral("server.log")}},
        {"riv2-pg-empty", {}},
        {"riv2-pg-halfgone", {QStringLiteral("data/PG_VERSION"), QStringLiteral("server.log")}},
    };
    for (const auto &l : leftovers) {
        const QString dir = t.tmp + QLatin1Char('/') + QLatin1String(l.name);
        ASSERT_TRUE(makeFiles(dir, l.files));
        ASSERT_TRUE(giveToClusterUser(dir));
    }

    Child next = copy(t, QStringLiteral("next"));
    ASSERT_TRUE(next.started()) << next.output().toStdString();
    for (const auto &l : leftovers)
        EXPECT_FALSE(QFileInfo::exists(t.tmp + QLatin1Char('/') + QLatin1String(l.name))) << l.name;
    EXPECT_TRUE(processRunning(serving.server));
    EXPECT_TRUE(QFileInfo::exists(serving.dir));

    next.process->closeWriteChannel();
    ASSERT_TRUE(next.finished(120000));
    EXPECT_EQ(next.process->exitCode(), 0) << next.output().toStdString();
    kill(pid_t(serving.server), SIGQUIT);
    EXPECT_TRUE(waitFor([&] { return !processRunning(serving.server); }, 120000));
    EXPECT_TRUE(QDir(serving.dir).removeRecursively());
}

TEST(ClusterCleanup, NextStartLeavesAloneWhatIsNotItsOwnAndWaitsForNoLockHeldElsewhere)
{
    // The folder `kept`, and a process working in it, stay as they are: the
    // target of a link, another user's folder, and with the lock held
    // elsewhere even a leftover of its own (it starts without sweeping).
    enum class Kind { LinkToFolder, OtherUsersFolder, OwnLeftover };
    const struct {
        const char *name;
        Kind kind;
        bool ownerGone;  // an owner file naming a process that is gone, and a process working in the folder
        bool locked;     // a shared lock on the temporary folder held elsewhere meanwhile
    } cases[] = {
        {"link to a folder without owner", Kind::LinkToFolder, false, false},
        {"link to a folder whose owner is gone", Kind::LinkToFolder, true, false},
        {"another user's folder without owner", Kind::OtherUsersFolder, false, false},
        {"another user's folder whose owner is gone", Kind::OtherUsersFolder, true, false},
        {"own leftover while the lock is held elsewhere", Kind::OwnLeftover, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Only root can make a folder of another user.
        if (c.kind == Kind::OtherUsersFolder && !testsupport::cluster::runningAsRoot())
            continue;
        TempRoot t;
        QString kept;
        switch (c.kind) {
        case Kind::LinkToFolder:
            kept = t.root.path() + QStringLiteral("/target");
            break;
        case Kind::OtherUsersFolder:
            kept = t.tmp + QStringLiteral("/riv2-pg-other");
            break;
        case Kind::OwnLeftover:
            kept = t.tmp + QStringLiteral("/riv2-pg-left");
            break;
        }
        ASSERT_TRUE(makeFiles(kept, {QStringLiteral("file"), QStringLiteral("sub/file")}));
        if (c.ownerGone) {
            ASSERT_TRUE(writeGoneOwner(kept));
        }
        if (c.kind == Kind::LinkToFolder) {
            ASSERT_TRUE(QFile::link(kept, t.tmp + QStringLiteral("/riv2-pg-link")));
        }
        if (c.kind == Kind::OtherUsersFolder) {
            const passwd *nobody = getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            ASSERT_TRUE(giveTo(kept, nobody->pw_uid, nobody->pw_gid));
        }
        if (c.kind == Kind::OwnLeftover) {
            ASSERT_TRUE(giveToClusterUser(kept));
        }
        const QStringList files = filesIn(kept);

        QProcess working;
        if (c.ownerGone) {
            working.setWorkingDirectory(kept);
            working.start(QStringLiteral("sleep"), {QStringLiteral("600")});
            ASSERT_TRUE(working.waitForStarted());
        }
        const int lock = open(t.tmp.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(lock, 0);
        if (c.locked) {
            ASSERT_EQ(flock(lock, LOCK_SH), 0);
        }

        // The start completes while the lock is still held here.
        Child next = copy(t, QStringLiteral("next"));
        EXPECT_TRUE(next.started()) << next.output().toStdString();
        close(lock);
        EXPECT_EQ(filesIn(kept), files);
        if (c.ownerGone) {
            EXPECT_TRUE(processRunning(working.processId()));
        }

        next.process->closeWriteChannel();
        ASSERT_TRUE(next.finished(120000));
        const QString output = next.output();
        EXPECT_EQ(next.process->exitCode(), 0) << output.toStdString();
        // Nothing was tried on a folder not its own: no retries until it gave up.
        EXPECT_FALSE(output.contains(QStringLiteral("cannot remove"))) << output.toStdString();
        working.kill();
        working.waitForFinished();
    }
}
