// A test binary that crashes or is killed leaves no database cluster running
// and no folder behind. The binaries here are copies of this one, started
// with a private temporary folder, each running the child test below.

#include "PgHarness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

using testsupport::PgHarness;

namespace {

const char *kInfoVar = "RIV2_HARNESS_CHILD_INFO";

// A running process (a zombie has ended).
bool processRunning(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = f.readAll();
    const qsizetype paren = stat.lastIndexOf(')');
    return paren > 0 && stat.mid(paren + 2, 1) != "Z";
}

// The process started as watchdog of `dir`; 0 when there is none.
qint64 watchdogOf(const QString &dir)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &p : pids) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        if (args.size() >= 3 && args[1] == PgHarness::kWatchdogFlag && QString::fromLocal8Bit(args[2]) == dir)
            return pid;
    }
    return 0;
}

bool waitFor(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A copy of this binary whose cluster lives in `tmp`; it runs until its
// standard input is closed, or is killed.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString infoFile;
    QString dir;        // its cluster's folder
    qint64 server = 0;  // its server's process

    Child(const QString &tmp, const QString &name)
    {
        infoFile = QFileInfo(tmp).path() + QLatin1Char('/') + name + QStringLiteral(".info");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tmp);
        env.insert(QString::fromLatin1(kInfoVar), infoFile);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_also_run_disabled_tests"),
                        QStringLiteral("--gtest_filter=HarnessChild.DISABLED_StartsAClusterAndWaits")});
    }
    // Waits until its cluster runs; false when the child ended first.
    bool started()
    {
        if (!waitFor([&] { return QFileInfo::exists(infoFile) || process->state() == QProcess::NotRunning; }, 120000))
            return false;
        QFile f(infoFile);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = f.readAll().split('\n');
        dir = QString::fromLocal8Bit(lines.value(0));
        server = lines.value(1).toLongLong();
        return !dir.isEmpty() && server > 0;
    }
    QString output() { return QString::fromLocal8Bit(process->readAll()); }
};

// The folder of the children's temporary folders; the postgres system user
// must reach the clusters in it when the tests run as root.
struct TempRoot {
    QTemporaryDir root;
    QString tmp;
    TempRoot()
    {
        tmp = root.path() + QStringLiteral("/tmp");
        QDir().mkpath(tmp);
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                          QFileDevice::ExeOther;
        QFile::setPermissions(root.path(), open);
        QFile::setPermissions(tmp, open);
    }
    // A server a failed test left running in here is shut down (immediately)
    // before its folder goes.
    ~TempRoot()
    {
        for (const QString &name : QDir(tmp).entryList({QStringLiteral("riv2-pg-*")}, QDir::Dirs)) {
            const QString data = tmp + QLatin1Char('/') + name + QStringLiteral("/data");
            QFile f(data + QStringLiteral("/postmaster.pid"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const qint64 pid = f.readLine().trimmed().toLongLong();
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (pid > 0 && cmd.open(QIODevice::ReadOnly) && cmd.readAll().split('\0').contains(data.toLocal8Bit()))
                kill(pid_t(pid), SIGQUIT);
        }
    }
};

}  // namespace

// Run only as a child of the tests below: starts a cluster, tells where it
// is and waits until its standard input closes.
TEST(HarnessChild, DISABLED_StartsAClusterAndWaits)
{
    const QString info = qEnvironmentVariable(kInfoVar);
    ASSERT_FALSE(info.isEmpty());
    PgHarness &h = PgHarness::instance();
    h.emptyDatabase();
    QFile pidFile(h.dir() + QStringLiteral("/data/postmaster.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    QSaveFile out(info);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(h.dir().toLocal8Bit() + '\n' + pidFile.readLine().trimmed() + '\n');
    ASSERT_TRUE(out.commit());
    std::string line;
    while (std::getline(std::cin, line)) {
    }
}

TEST(ClusterCleanup, KilledBinarysClusterIsStoppedAndRemovedByItsWatchdog)
{
    TempRoot t;
    Child child(t.tmp, QStringLiteral("killed"));
    ASSERT_TRUE(child.started()) << child.output().toStdString();
    ASSERT_TRUE(processRunning(child.server));
    child.process->kill();
    ASSERT_TRUE(child.process->waitForFinished(10000));

    EXPECT_TRUE(waitFor([&] { return !processRunning(child.server) && !QFileInfo::exists(child.dir); }, 60000))
        << "server running: " << processRunning(child.server) << ", folder left: " << QFileInfo::exists(child.dir);
}

TEST(ClusterCleanup, NextStartRemovesClusterWhoseOwnerAndWatchdogAreGone)
{
    TempRoot t;
    // Owner and watchdog both killed, as when their whole session is.
    Child orphan(t.tmp, QStringLiteral("orphan"));
    ASSERT_TRUE(orphan.started()) << orphan.output().toStdString();
    const qint64 watchdog = watchdogOf(orphan.dir);
    ASSERT_NE(watchdog, 0);
    ASSERT_EQ(kill(pid_t(watchdog), SIGKILL), 0);
    ASSERT_TRUE(waitFor([&] { return !processRunning(watchdog); }, 10000));
    orphan.process->kill();
    ASSERT_TRUE(orphan.process->waitForFinished(10000));
    QThread::msleep(500);
    ASSERT_TRUE(processRunning(orphan.server));
    ASSERT_TRUE(QFileInfo::exists(orphan.dir));

    // A binary still running and a folder that names no owner are left alone.
    Child running(t.tmp, QStringLiteral("running"));
    ASSERT_TRUE(running.started()) << running.output().toStdString();
    const QString unnamed = t.tmp + QStringLiteral("/riv2-pg-unnamed");
    QDir().mkpath(unnamed + QStringLiteral("/data"));

    Child next(t.tmp, QStringLiteral("next"));
    ASSERT_TRUE(next.started()) << next.output().toStdString();
    EXPECT_FALSE(processRunning(orphan.server));
    EXPECT_FALSE(QFileInfo::exists(orphan.dir));
    EXPECT_TRUE(processRunning(running.server));
    EXPECT_TRUE(QFileInfo::exists(running.dir));
    EXPECT_TRUE(QFileInfo::exists(unnamed));

    // Binaries that end normally remove their own clusters.
    for (Child *c : {&running, &next}) {
        c->process->closeWriteChannel();
        ASSERT_TRUE(c->process->waitForFinished(60000));
        EXPECT_EQ(c->process->exitCode(), 0) << c->output().toStdString();
        EXPECT_FALSE(processRunning(c->server));
        EXPECT_FALSE(QFileInfo::exists(c->dir));
    }
}
