/*
 * Finds what test children leave behind by scanning /proc. forEachProcess reads each process's
 * command line, and watchdogsOf, childrenOf and processesIn filter those, keeping only pids that
 * processRunning still reports. Child starts a program with TMPDIR and kInfoVar set. In that
 * child, tellCluster writes the cluster folder and server pid to the info file, which started()
 * polls for and parses. TempRoot gives each test its own tree, and its destructor sends SIGQUIT to
 * any server still running in one of its clusters.
 */
#include "ClusterProcesses.h"

#include "PgCluster.h"
#include "PgHarness.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <csignal>
#include <unistd.h>

namespace harnesstest {

namespace {

// Every process: its id and its command line.
template <typename F> void forEachProcess(F visit)
{
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &p : pids) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        // Non-numeric entries such as self are dropped here.
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // A process that ended after the listing cannot be opened and is skipped.
        if (f.open(QIODevice::ReadOnly))
            visit(pid, f.readAll().split('\0'));
    }
}

}  // namespace

bool tellCluster()
{
    const testsupport::PgHarness &h = testsupport::PgHarness::instance();
    QFile pidFile(h.dir() + QStringLiteral("/data/postmaster.pid"));
    // QSaveFile writes to a temporary file and renames it on commit, so the parent, which polls
    // for this file's existence, never reads it half written.
    QSaveFile out(qEnvironmentVariable(kInfoVar));
    if (!pidFile.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // Folder first, then the first line of postmaster.pid (the server pid), the order started()
    // parses.
    out.write(h.dir().toLocal8Bit() + '\n' + pidFile.readLine().trimmed() + '\n');
    return out.commit();
}

bool processRunning(qint64 pid) { return !testsupport::cluster::processStart(pid).isEmpty(); }

QList<qint64> watchdogsOf(const QString &path)
{
    const QByteArray program = testsupport::PgHarness::watchdogProgram().toLocal8Bit();
    const QByteArray folder = path.toLocal8Bit();
    QList<qint64> out;
    forEachProcess([&](qint64 pid, const QList<QByteArray> &args) {
        // Matching folder + '/' lets a parent folder find its clusters' watchdogs while riv2-pg-a
        // does not match riv2-pg-ab.
        if (args.size() >= 2 && args[0] == program && (args[1] == folder || args[1].startsWith(folder + '/')) &&
            processRunning(pid))
            out << pid;
    });
    return out;
}

QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> out;
    forEachProcess([&](qint64 p, const QList<QByteArray> &) {
        const QList<QByteArray> fields = testsupport::cluster::processStat(p);
        if (fields.size() > 1 && fields[1].toLongLong() == pid && processRunning(p))
            out << p;
    });
    return out;
}

QList<qint64> processesIn(const QString &path, const QString &program)
{
    const QByteArray folder = path.toLocal8Bit();
    // The /proc cwd link shows the resolved path, so a path through a link matches only in
    // canonical form.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const auto inFolder = [](const QString &p, const QString &f) {
        // An empty canonical path (the folder is gone) would otherwise match every cwd through
        // "/".
        return !f.isEmpty() && (p == f || p.startsWith(f + QLatin1Char('/')));
    };
    QList<qint64> out;
    forEachProcess([&](qint64 pid, const QList<QByteArray> &args) {
        if (!program.isEmpty() && QFileInfo(QString::fromLocal8Bit(args.value(0))).fileName() != program)
            return;
        bool named = false;
        for (const QByteArray &a : args)
            named = named || a.contains(folder);
        const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget();
        if ((named || inFolder(cwd, path) || inFolder(cwd, canonical)) && processRunning(pid))
            out << pid;
    });
    return out;
}

bool giveTo(const QString &path, uid_t uid, gid_t gid)
{
    // lchown changes a link itself, never its target. lchown runs before && ok, so every entry is
    // tried after a failure.
    bool ok = lchown(path.toLocal8Bit().constData(), uid, gid) == 0;
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = lchown(it.next().toLocal8Bit().constData(), uid, gid) == 0 && ok;
    return ok;
}

bool giveToClusterUser(const QString &path)
{
    const testsupport::cluster::ClusterUser user = testsupport::cluster::clusterUser();
    // Nothing to change when the harness already makes clusters as this user.
    return user.uid == geteuid() || giveTo(path, user.uid, user.gid);
}

bool waitFor(const std::function<bool()> &done, int ms, int everyMs)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Plain sleeps: no event loop runs while waiting.
        QThread::msleep(everyMs);
    }
    return true;
}

TempRoot::TempRoot()
{
    tmp = root.path() + QStringLiteral("/tmp");
    QDir().mkpath(tmp);
    // Group and others may read and enter but not write.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(root.path(), open);
    QFile::setPermissions(tmp, open);
}

TempRoot::~TempRoot()
{
    for (const QString &name : clusters()) {
        const QString data = tmp + QLatin1Char('/') + name + QStringLiteral("/data");
        QFile f(data + QStringLiteral("/postmaster.pid"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // An empty or non-numeric line gives 0 and is skipped.
        const qint64 pid = f.readLine().trimmed().toLongLong();
        QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // Only a process whose arguments name this data folder is signalled, so a reused pid is
        // left alone.
        if (pid > 0 && cmd.open(QIODevice::ReadOnly) && cmd.readAll().split('\0').contains(data.toLocal8Bit()))
            kill(pid_t(pid), SIGQUIT);
    }
}

QStringList TempRoot::clusters() const
{
    return QDir(tmp).entryList({QStringLiteral("riv2-pg-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

Child::Child(const QString &tmp, const QString &name, const QString &program, const QStringList &args,
             const QProcessEnvironment &env)
{
    // The parent of tmp, so the info file lies outside the child's TMPDIR.
    infoFile = QFileInfo(tmp).path() + QLatin1Char('/') + name + QStringLiteral(".info");
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(QStringLiteral("TMPDIR"), tmp);
    all.insert(QString::fromLatin1(kInfoVar), infoFile);
    // Inserted last, so `env` overrides TMPDIR and kInfoVar.
    all.insert(env);
    process->setProcessEnvironment(all);
    // Merged, so output() holds stderr too.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(program, args);
}

bool Child::started()
{
    if (!waitFor([&] { return QFileInfo::exists(infoFile) || finished(0); }, 120000))
        return false;
    QFile f(infoFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // A short file gives an empty folder or server 0, and so false.
    dir = QString::fromLocal8Bit(lines.value(0));
    server = lines.value(1).toLongLong();
    return !dir.isEmpty() && server > 0;
}

bool Child::finished(int ms)
{
    // waitForFinished takes in the end of the process (there is no event
    // loop) and is false once it has.
    return process->state() == QProcess::NotRunning || process->waitForFinished(ms);
}

// readAll consumes the buffer, so each call returns only output not yet read.
QString Child::output() { return QString::fromLocal8Bit(process->readAll()); }

}  // namespace harnesstest
