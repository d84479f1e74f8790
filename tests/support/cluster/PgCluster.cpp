#include "PgCluster.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QThread>
#include <cerrno>
#include <stdexcept>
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

}  // namespace

bool runningAsRoot() { return geteuid() == 0; }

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

void removeCluster(const QString &dir)
{
    try {
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), dir + QStringLiteral("/data"), QStringLiteral("-m"),
                                           QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    } catch (...) {
    }
    QDir(dir).removeRecursively();
}

void watchOver(const QString &dir)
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
    // A binary that ended normally has removed its folder already.
    if (owner == Owner::Gone)
        removeCluster(dir);
}

}  // namespace testsupport::cluster
