#pragma once
// Programs that start a cluster through the harness, run with a private
// temporary folder, and the processes they leave.

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <sys/types.h>

namespace harnesstest {

// The variable naming the file a child writes its cluster's folder and its
// server's process to, once the cluster runs.
inline constexpr const char *kInfoVar = "RIV2_HARNESS_CHILD_INFO";

// In the child: writes the folder of the harness's running cluster and its
// server's process to the file named by kInfoVar.
bool tellCluster();

// A running process (a zombie has ended).
bool processRunning(qint64 pid);

// The running watchdogs of the cluster `path`, or of the clusters below the
// folder `path`.
QList<qint64> watchdogsOf(const QString &path);

// The running processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid);

// The running processes whose command line names the folder `path` or a path
// in it, or whose working folder is in it; only those running `program` when
// one is given.
QList<qint64> processesIn(const QString &path, const QString &program = QString());

// Gives `path` and everything below it (links themselves, not what they
// point to) to `uid` and `gid`; only root may give to another user.
bool giveTo(const QString &path, uid_t uid, gid_t gid);

// Gives `path` and everything below it to the user the harness makes cluster
// folders as, as a leftover of a real cluster would be.
bool giveToClusterUser(const QString &path);

// Polls every `everyMs` until `done`; false when `ms` passed first (a bound
// for a hang only).
bool waitFor(const std::function<bool()> &done, int ms, int everyMs = 50);

// The folder of the children's temporary folders; the postgres system user
// must reach the clusters in it when the tests run as root.
struct TempRoot {
    QTemporaryDir root;
    QString tmp;
    TempRoot();
    // A server a failed test left running in here is shut down (immediately)
    // before its folder goes.
    ~TempRoot();
    // The cluster folders in `tmp`.
    QStringList clusters() const;
};

// `program` started with `args`, its temporary folder `tmp` and `env` added;
// it starts a cluster and runs until its standard input is closed, or is
// killed.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString infoFile;
    QString dir;        // its cluster's folder
    qint64 server = 0;  // its server's process

    Child(const QString &tmp, const QString &name, const QString &program, const QStringList &args,
          const QProcessEnvironment &env = QProcessEnvironment());
    // Waits until its cluster runs; false when the child ended first.
    bool started();
    // Waits up to `ms` until it has ended; true once it has.
    bool finished(int ms);
    QString output();
};

}  // namespace harnesstest
