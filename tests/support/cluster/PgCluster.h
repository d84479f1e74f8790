#pragma once
// What the test harness and its clusters' watchdog share: who owns a cluster
// folder, and how a cluster is stopped and removed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport::cluster {

// Set in the watchdog's environment: a process that has it starts no cluster.
inline constexpr const char *kWatchdogVar = "RIV2_PG_WATCHDOG";

bool runningAsRoot();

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

// Unknown: no owner named (a folder being made, or by an older harness) or
// one of another namespace; such folders are never touched.
enum class Owner { Unknown, Alive, Gone };
Owner ownerOf(const QString &dir);

// Stops the cluster in `dir` (immediately) and removes the folder.
void removeCluster(const QString &dir);

// The watchdog's work: waits until standard input ends (the process that
// started the watchdog has ended), then removes `dir` if its owner could not.
void watchOver(const QString &dir);

}  // namespace testsupport::cluster
