#pragma once
// Cutting the client's database session in the middle of its work, as a
// pulled cable or a restarted server would: another session holds a lock the
// client is about to wait for, and once the client waits its backend is
// terminated (pg_terminate_backend). The database may also be closed to new
// sessions meanwhile, standing for a server that is still down. Also watching
// whether a session waits for a lock, as the server tells it.

#include "db/Db.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

namespace testsupport {

// Advisory lock key the trap waits for.
inline constexpr int kTrapKey = 7707;

// A trigger on "RIV2".<table> that waits for the cutter's lock before
// `event` ("INSERT", "UPDATE", "INSERT OR UPDATE") of a row matching `when`
// (an SQL condition on NEW; empty: every row).
void InstallTrap(db::Connection &c, const QString &table, const QString &event, const QString &when = QString());

class TConnectionCutter {
public:
    // `service`: the client's database; `pid`: its backend; `hold`: statements
    // run first in the cutter's own transaction (default: the trap's lock).
    TConnectionCutter(const QString &service, int pid, const QStringList &hold = {});
    ~TConnectionCutter();
    // Starts waiting; returns once the lock is held.
    void start(bool closeDatabase = false);
    // Waits for the cut (or gives up after 30 s); true when it happened.
    bool join();
    // Opens the database to new sessions again (the server is back).
    void reopenDatabase();

private:
    void cut();
    QString m_service;
    int m_pid;
    QStringList m_hold;
    bool m_close = false;
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_cut{false};
};

// Ends backend `pid` of database `service` at once through `control`; with
// `closeDatabase` the database first refuses new sessions (the server stays
// down until ReopenDatabase). True once the backend is gone.
bool CutSession(db::Connection &control, const QString &service, int pid, bool closeDatabase);
void ReopenDatabase(const QString &service);

// The backend of a connection.
int BackendPid(db::Connection &c);
// Watching backend `pid` through `c`: until it waits for a lock, or until it
// is gone; false after `seconds` without.
bool WaitUntilWaiting(db::Connection &c, int pid, int seconds = 30);
// The same without a clock: until it waits for a lock (true) or `stop` is
// set (false).
bool WaitUntilWaiting(db::Connection &c, int pid, const std::atomic<bool> &stop);
bool WaitUntilGone(db::Connection &c, int pid, int seconds = 15);

// For a step that must be refused rather than wait for a lock held elsewhere,
// told by the server and not by a clock: from a thread and a session of its
// own, watches backend `pid`; each time it waits for a lock the wait is noted
// and cancelled (pg_cancel_backend), so the step fails at once on it.
class TLockWaitWatch {
public:
    // Returns once watching.
    TLockWaitWatch(const QString &service, int pid);
    ~TLockWaitWatch();
    TLockWaitWatch(const TLockWaitWatch &) = delete;
    TLockWaitWatch &operator=(const TLockWaitWatch &) = delete;
    // Stops watching; true when the backend waited for a lock meanwhile.
    bool waited();
    // Why the watch could not run; empty when it did.
    QString error();

private:
    void stop();
    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_waited{false};
    QString m_error;
};

}  // namespace testsupport
