#pragma once
// What the test harness and its clusters' watchdog share: who owns a cluster
// folder, and how a cluster is stopped and removed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace testsupport::cluster {

// Set in the watchdog's environment: a process that has it starts no cluster.
inline constexpr const char *kWatchdogVar = "RIV2_PG_WATCHDOG";
// The file name of the watchdog's program.
inline constexpr const char *kWatchdogName = "riv2_pg_watchdog";

bool runningAsRoot();

// The user cluster folders belong to: the server's when we are root (it
// writes its socket and log there), else ourselves.
struct ClusterUser {
    uid_t uid;
    gid_t gid;
};
ClusterUser clusterUser();

// Runs a PostgreSQL tool, as the postgres system user when we are root
// (the server refuses to run as root); throws when it fails.
void runTool(const QString &tool, const QStringList &args);

// The fields of /proc/PID/stat from the state (third field) on; empty when
// there is no such process.
QList<QByteArray> processStat(qint64 pid);

// Start time of a live process in clock ticks since boot; empty when it has
// ended (a zombie has ended too).
QByteArray processStart(qint64 pid);

// Names this process as the owner of the cluster folder `dir`.
void writeOwner(const QString &dir);

// None: the folder holds no owner file (it is being made, or a removal left
// it). Unknown: an owner file that cannot be read or names one of another
// namespace; such folders are never touched.
enum class Owner { None, Unknown, Alive, Gone };
Owner ownerOf(const QString &dir);

// Held on the folder `tmp` the clusters are made in: shared from making a
// cluster folder until its owner file is written, exclusive while folders
// without one are swept, so a folder being made is never taken for a leftover.
// The exclusive one is waited for a few seconds only: a sweep can be left to
// a later start, a start held up by a lock held elsewhere cannot.
class MakingLock {
public:
    MakingLock(const QString &tmp, bool exclusive);
    ~MakingLock();
    MakingLock(const MakingLock &) = delete;
    MakingLock &operator=(const MakingLock &) = delete;
    bool held() const { return m_held; }

private:
    int m_fd = -1;
    bool m_held = false;
};

// A running process of the cluster in `dir`: one whose command line names
// the folder or a path in it, one working in it, and their descendants
// (a tool's children outlive it). This process is never one.
struct ClusterProcess {
    qint64 pid = 0;
    bool server = false;    // a postgres process
    bool watchdog = false;  // a cluster's watchdog
};
QList<ClusterProcess> clusterProcesses(const QString &dir);

// Ends every process of the cluster in `dir` but its watchdog (its server
// quits immediately, anything else is killed) and removes the folder, trying
// again while something is left; false, said on standard error, when the
// folder is still there after some seconds.
bool removeCluster(const QString &dir);

// The watchdog's work: waits until standard input ends (the process that
// started the watchdog has ended), then removes `dir` if its owner could not;
// false when that failed.
bool watchOver(const QString &dir);

}  // namespace testsupport::cluster
