#include "PgCluster.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport::cluster {

namespace {

const char *kBin = "/usr/lib/postgresql/15/bin/";

// Each cluster folder names the process that owns it, so that a cluster left
// behind by a binary that crashed can be told from one still in use: process
// id, its start time (ids are reused) and its process-id namespace.
const char *kOwnerFile = "/owner";

QByteArray pidNamespace()
{
    char buf[128];
    const ssize_t n = readlink("/proc/self/ns/pid", buf, sizeof buf);
    return n > 0 ? QByteArray(buf, n) : QByteArray("-");
}

// `text` names the folder `dir` or a path in it (also inside a quoted
// command, as pg_ctl hands the server's to the shell).
bool names(const QByteArray &text, const QByteArray &dir)
{
    if (dir.isEmpty())
        return false;
    for (qsizetype i = text.indexOf(dir); i >= 0; i = text.indexOf(dir, i + 1)) {
        const qsizetype end = i + dir.size();
        if (end == text.size() || std::strchr("/\"' ", text[end]))
            return true;
    }
    return false;
}

bool inside(const QString &path, const QString &dir)
{
    return !dir.isEmpty() && (path == dir || path.startsWith(dir + QLatin1Char('/')));
}

QString programOf(const QList<QByteArray> &args)
{
    return QFileInfo(QString::fromLocal8Bit(args.value(0))).fileName();
}

qint64 postmasterOf(const QString &dir)
{
    QFile f(dir + QStringLiteral("/data/postmaster.pid"));
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed().toLongLong() : 0;
}

// Ends the processes of the cluster in `dir` but its watchdog; false when
// some still run at `deadline`.
bool endProcesses(const QString &dir, const QDeadlineTimer &deadline)
{
    // For a while the server is left to quit at once, as pg_ctl's immediate
    // mode has it (it ends its own processes and frees its shared memory),
    // and initdb's postgres to end with its input; the rest is killed.
    const QDeadlineTimer gentle(5000);
    QSet<qint64> quitting;
    for (;;) {
        QList<ClusterProcess> procs = clusterProcesses(dir);
        procs.removeIf([](const ClusterProcess &p) { return p.watchdog; });
        if (procs.isEmpty())
            return true;
        if (deadline.hasExpired())
            return false;
        const qint64 postmaster = postmasterOf(dir);
        for (const ClusterProcess &p : procs) {
            if (!gentle.hasExpired() && p.pid == postmaster) {
                if (!quitting.contains(p.pid))
                    kill(pid_t(p.pid), SIGQUIT);
                quitting.insert(p.pid);
            } else if (gentle.hasExpired() || !p.server) {
                kill(pid_t(p.pid), SIGKILL);
            }
        }
        QThread::msleep(20);
    }
}

}  // namespace

bool runningAsRoot() { return geteuid() == 0; }

ClusterUser clusterUser()
{
    if (runningAsRoot())
        if (const passwd *pw = getpwnam("postgres"))
            return {pw->pw_uid, pw->pw_gid};
    return {geteuid(), getegid()};
}

void runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString exe = QString::fromLatin1(kBin) + tool;
    if (runningAsRoot()) {
        QStringList a{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), exe};
        a << args;
        p.start(QStringLiteral("runuser"), a);
    } else {
        p.start(exe, args);
    }
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error((tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll()))
                                     .toStdString());
}

QList<QByteArray> processStat(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = f.readAll();
    const qsizetype paren = stat.lastIndexOf(')');
    if (paren < 0)
        return {};
    return stat.mid(paren + 2).split(' ');
}

QByteArray processStart(qint64 pid)
{
    // The start time is the 22nd field.
    const QList<QByteArray> fields = processStat(pid);
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return QByteArray();
    return fields[19];
}

void writeOwner(const QString &dir)
{
    QSaveFile f(dir + QLatin1String(kOwnerFile));
    const qint64 pid = getpid();
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QByteArray::number(pid) + ' ' + processStart(pid) + ' ' + pidNamespace() + '\n') < 0 || !f.commit())
        throw std::runtime_error("cannot write the cluster's owner");
}

Owner ownerOf(const QString &dir)
{
    struct stat st;
    const QByteArray path = (dir + QLatin1String(kOwnerFile)).toLocal8Bit();
    if (lstat(path.constData(), &st) != 0)
        return errno == ENOENT && QFileInfo(dir).isDir() ? Owner::None : Owner::Unknown;
    QFile f(dir + QLatin1String(kOwnerFile));
    if (!f.open(QIODevice::ReadOnly))
        return Owner::Unknown;
    const QList<QByteArray> parts = f.readAll().trimmed().split(' ');
    bool ok = false;
    const qint64 pid = parts.value(0).toLongLong(&ok);
    if (parts.size() != 3 || !ok || pid <= 0 || parts[1].isEmpty() || parts[2] != pidNamespace())
        return Owner::Unknown;
    return processStart(pid) == parts[1] ? Owner::Alive : Owner::Gone;
}

MakingLock::MakingLock(const QString &tmp, bool exclusive)
    : m_fd(open(tmp.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
    if (m_fd < 0)
        return;
    int rc;
    if (exclusive) {
        const QDeadlineTimer deadline(5000);
        while ((rc = flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && (errno == EWOULDBLOCK || errno == EINTR) &&
               !deadline.hasExpired())
            QThread::msleep(20);
    } else {
        do
            rc = flock(m_fd, LOCK_SH);
        while (rc != 0 && errno == EINTR);
    }
    m_held = rc == 0;
}

MakingLock::~MakingLock()
{
    if (m_fd >= 0)
        close(m_fd);
}

QList<ClusterProcess> clusterProcesses(const QString &dir)
{
    const QByteArray path = dir.toLocal8Bit();
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    const QByteArray canonicalPath = canonical == dir ? QByteArray() : canonical.toLocal8Bit();
    struct Process {
        qint64 parent = 0;
        QList<QByteArray> args;
    };
    QHash<qint64, Process> all;
    QSet<qint64> of;
    const qint64 self = getpid();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok || pid == self)
            continue;
        const QList<QByteArray> stat = processStat(pid);
        if (stat.size() < 2 || stat[0] == "Z" || stat[0] == "X")
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        Process p{stat[1].toLongLong(), cmdline.readAll().split('\0')};
        bool named = false;
        for (const QByteArray &a : p.args)
            named = named || names(a, path) || names(a, canonicalPath);
        const QString cwd = QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(pid));
        if (named || inside(cwd, dir) || inside(cwd, canonical))
            of.insert(pid);
        all.insert(pid, p);
    }
    for (bool grown = true; grown;) {
        grown = false;
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (!of.contains(it.key()) && of.contains(it->parent)) {
                of.insert(it.key());
                grown = true;
            }
    }
    QList<ClusterProcess> out;
    for (qint64 pid : of) {
        const QString program = programOf(all[pid].args);
        out << ClusterProcess{pid, program.startsWith(QLatin1String("postgres")),
                              program == QLatin1String(kWatchdogName)};
    }
    return out;
}

bool removeCluster(const QString &dir)
{
    // A tool still running writes into the folder while it goes: what it
    // runs ends first, and the removal is tried again until it holds.
    const QDeadlineTimer deadline(20000);
    for (;;) {
        if (endProcesses(dir, deadline) && QDir(dir).removeRecursively())
            return true;
        if (deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    std::fprintf(stderr, "cannot remove the test cluster %s\n", dir.toLocal8Bit().constData());
    return false;
}

bool watchOver(const QString &dir)
{
    char buf[64];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
    }
    // The pipe closes while the owner is still ending.
    const QDeadlineTimer deadline(30000);
    Owner owner = ownerOf(dir);
    while (owner == Owner::Alive && !deadline.hasExpired()) {
        QThread::msleep(20);
        owner = ownerOf(dir);
    }
    // A binary that ended normally has removed its folder already; one that
    // names no owner is what a removal left.
    if ((owner == Owner::Gone || owner == Owner::None) && QFileInfo::exists(dir))
        return removeCluster(dir);
    return true;
}

}  // namespace testsupport::cluster
