/*
 * Cuts a client's session with a lock trap. InstallTrap adds a trigger that takes advisory lock
 * kTrapKey. The cutter's thread holds that lock in its own transaction, polls pg_locks until the
 * client's backend waits, then terminates that backend through a second session and lets the lock
 * go. TLockWaitWatch runs the same pg_locks poll from its own thread to cancel each lock wait of a
 * backend. The watch's constructor and the cutter's start() spin until their thread has opened its
 * connection. The destructors join the thread.
 */
#include "ConnectionCut.h"

#include "PgHarness.h"

#include <chrono>
#include <iostream>

namespace testsupport {

namespace {
// Runs one statement through open() and drops its row, for calls such as pg_terminate_backend.
void run(db::Connection &c, const QString &sql)
{
    db::Query q(c);
    q.add(sql);
    q.open();
}
}  // namespace

void InstallTrap(db::Connection &c, const QString &table, const QString &event, const QString &when)
{
    db::Query q(c);
    q.add(QStringLiteral("CREATE OR REPLACE FUNCTION \"RIV2\".test_trap() RETURNS trigger AS $$ BEGIN"
                         " PERFORM pg_advisory_xact_lock(%1); RETURN NEW; END $$ LANGUAGE plpgsql")
              .arg(kTrapKey));
    // The function is replaced each time. CREATE TRIGGER has no OR REPLACE, so a second trap on
    // the same table meets an existing test_trap.
    q.execSql();
    q.clear();
    q.add(QStringLiteral("CREATE TRIGGER test_trap BEFORE %1 ON \"RIV2\".\"%2\" FOR EACH ROW %3 EXECUTE FUNCTION \"RIV2\".test_trap()")
              .arg(event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN (") + when + QLatin1Char(')')));
    q.execSql();
}

namespace {
// Polls `sql` (a count over :PID) until `done` says so, `stop` is set or
// time runs out.
bool pollCount(db::Connection &c, const QString &sql, int pid, int seconds, const std::atomic<bool> *stop,
               bool (*done)(int))
{
    // The deadline is read only when `stop` is null. With a stop flag the loop runs until the flag
    // is set, and `seconds` is ignored.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (stop ? !*stop : std::chrono::steady_clock::now() < until) {
        db::Query q(c);
        q.add(sql);
        q.setInt(QStringLiteral("PID"), pid);
        // The count is read from column N, so every `sql` must name its count "N" and bind :PID.
        if (done(q.open().asInt(QStringLiteral("N"))))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Counts the backend's lock requests not yet granted; any positive count means it waits on a lock.
const QString kWaiting = QStringLiteral("SELECT COUNT(*) AS \"N\" FROM pg_locks WHERE pid = :PID AND NOT granted");
bool positive(int n) { return n > 0; }
}  // namespace

bool WaitUntilWaiting(db::Connection &c, int pid, int seconds)
{
    return pollCount(c, kWaiting, pid, seconds, nullptr, positive);
}

bool WaitUntilWaiting(db::Connection &c, int pid, const std::atomic<bool> &stop)
{
    return pollCount(c, kWaiting, pid, 0, &stop, positive);
}

TLockWaitWatch::TLockWaitWatch(const QString &service, int pid)
{
    // The thread captures this, so it must end before the watch does; the destructor joins it
    // through stop().
    m_thread = std::thread([this, service, pid] {
        try {
            db::Connection c(QStringLiteral("LOCK_WAIT_WATCH"));
            c.open(service, QStringLiteral("postgres"), QString());
            // Releases the constructor once connected. It is set again after the try, so a failed
            // open also releases it.
            m_ready = true;
            // Each round waits for a lock wait, notes it and cancels the statement. It then waits
            // until no ungranted lock is left before watching for the next wait. Setting m_stop
            // ends either wait.
            while (WaitUntilWaiting(c, pid, m_stop)) {
                m_waited = true;
                db::Query q(c);
                q.add(QStringLiteral("SELECT pg_cancel_backend(:PID) AS \"N\""));
                q.setInt(QStringLiteral("PID"), pid);
                q.open();
                // Until the cancelled wait is over.
                pollCount(c, kWaiting, pid, 0, &m_stop, [](int n) { return n == 0; });
            }
            c.close();
        } catch (const std::exception &e) {
            // Kept for error(), which reads it only after stop() has joined the thread.
            m_error = QString::fromUtf8(e.what());
        }
        m_ready = true;
    });
    // Connections are opened one at a time: opening sets the process's zone.
    while (!m_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

TLockWaitWatch::~TLockWaitWatch()
{
    stop();
}

void TLockWaitWatch::stop()
{
    // The flag ends pollCount's loop in the thread and join waits for it. A later call finds the
    // thread no longer joinable.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool TLockWaitWatch::waited()
{
    // Stops first, so the answer covers the whole watch and the thread no longer writes it.
    stop();
    return m_waited;
}

QString TLockWaitWatch::error()
{
    stop();
    return m_error;
}

bool WaitUntilGone(db::Connection &c, int pid, int seconds)
{
    return pollCount(c, QStringLiteral("SELECT COUNT(*) AS \"N\" FROM pg_stat_activity WHERE pid = :PID"), pid, seconds,
                     nullptr, [](int n) { return n == 0; });
}

// The pid of the connection's own backend, as tests hand it to the cutter or the watch.
int BackendPid(db::Connection &c)
{
    db::Query q(c);
    q.add(QStringLiteral("SELECT pg_backend_pid() AS \"PID\""));
    return q.open().asInt(QStringLiteral("PID"));
}

TConnectionCutter::TConnectionCutter(const QString &service, int pid, const QStringList &hold)
    : m_service(service), m_pid(pid), m_hold(hold)
{
    // With no statements given, the cutter holds kTrapKey, the lock the trap's trigger waits for.
    // Being a transaction lock, it lasts until holder rolls back.
    if (m_hold.isEmpty())
        m_hold << QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kTrapKey);
}

TConnectionCutter::~TConnectionCutter()
{
    join();
}

void TConnectionCutter::start(bool closeDatabase)
{
    m_close = closeDatabase;
    // cut() sets m_ready once the lock is held. The thread sets it again after cut() returns or
    // throws, so start() does not spin forever when a connection fails.
    m_thread = std::thread([this] {
        try {
            cut();
        } catch (const std::exception &e) {
            // No cut: join() answers false and the test says so.
            std::cerr << "connection cut failed: " << e.what() << std::endl;
        }
        m_ready = true;
    });
    while (!m_ready)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void TConnectionCutter::cut()
{
    db::Connection holder(QStringLiteral("CUT_HOLDER"));
    holder.open(m_service, QStringLiteral("postgres"), QString());
    db::Connection control(QStringLiteral("CUT_CONTROL"));
    control.open(m_service, QStringLiteral("postgres"), QString());
    holder.beginTrans();
    for (const QString &s : m_hold)
        holder.execBatch(s);
    // Tells start() the lock is held, so the test may now let the client run into it.
    m_ready = true;
    // Gone for good before the lock is let go.
    if (WaitUntilWaiting(control, m_pid))
        m_cut = CutSession(control, m_service, m_pid, m_close);
    // The rollback ends the transaction and with it the advisory lock.
    holder.rollbackTrans();
    holder.close();
    control.close();
}

bool TConnectionCutter::join()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_cut;
}

void TConnectionCutter::reopenDatabase()
{
    ReopenDatabase(m_service);
}

bool CutSession(db::Connection &control, const QString &service, int pid, bool closeDatabase)
{
    // The database refuses new sessions before the backend is ended, so the client cannot
    // reconnect in between.
    if (closeDatabase)
        PgHarness::instance().psql(QStringLiteral("postgres"),
                                   QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(service));
    run(control, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
    // True only once pg_stat_activity no longer lists the pid, within WaitUntilGone's default 15
    // s.
    return WaitUntilGone(control, pid);
}

void ReopenDatabase(const QString &service)
{
    PgHarness::instance().psql(QStringLiteral("postgres"),
                               QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true").arg(service));
}

}  // namespace testsupport
