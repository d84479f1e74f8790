/*
 * Runs one private PostgreSQL cluster per test process in a temporary folder and hands out
 * databases from it. start runs on first demand: it sweeps folders left by dead runs, makes and
 * claims a new folder under a lock, spawns a watchdog, then runs initdb and pg_ctl on a free port.
 * stop removes the cluster at most once, whether it is called from main or from the exit handler.
 * buildTemplate creates riv2_template once by driving the installer form's update chain, and
 * freshDatabase copies it for each test. Every database gets a section in a service file that
 * PGSERVICEFILE points to, so connections name it by service.
 */
#include "PgHarness.h"

#include "FrmFstMainU.h"
#include "PgCluster.h"
#include "ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace testsupport {

using namespace cluster;

namespace {

// Listening on port 0 makes the system choose a port; its number is read back, and the listener
// closes when s is destroyed on return.
int freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port");
    return s.serverPort();
}

// std::atexit needs a plain function; stop returns at once when the cluster is already stopped, so
// it does no harm after main's own stop.
void stopAtExit() { PgHarness::instance().stop(); }

// A folder the harness made: a real folder (a link is never followed) of the
// user it makes them as. Anything else in the temporary folder is not ours
// to clear, whatever its name.
bool madeByUs(const QString &dir)
{
    // lstat does not follow links, so a link named like a cluster folder fails S_ISDIR and is left
    // alone.
    struct stat st;
    return lstat(dir.toLocal8Bit().constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == clusterUser().uid;
}

// Clusters of test binaries that crashed or were killed before their
// watchdog could act (it was killed with them), and folders that name no
// owner once nothing of theirs runs: a binary killed while making its folder
// left them, or a removal that failed.
void removeOrphans()
{
    const QDir tmp(QDir::tempPath());
    const QStringList names =
        tmp.entryList({QStringLiteral("riv2-pg-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString dir = tmp.filePath(name);
        if (madeByUs(dir) && ownerOf(dir) == Owner::Gone)
            removeCluster(dir);
    }
    // The first pass needs no lock because a recorded owner that is gone cannot come back; a
    // folder with no owner may still be in the making, and start holds a MakingLock on the same
    // folder from mkdtemp until writeOwner, so this second pass runs only while this lock is held.
    const MakingLock sweeping(tmp.path(), true);
    if (!sweeping.held())
        return;
    for (const QString &name : names) {
        const QString dir = tmp.filePath(name);
        if (madeByUs(dir) && ownerOf(dir) == Owner::None && clusterProcesses(dir).isEmpty())
            removeCluster(dir);
    }
}

// Starts the watchdog of `dir`, in a session of its own (a signal to our
// process group leaves it running) and reading a pipe only this process
// writes to: the pipe ends when this process does, however.
void spawnWatchdog(const QString &dir)
{
    QByteArray exe = PgHarness::watchdogProgram().toLocal8Bit();
    QByteArray folder = dir.toLocal8Bit();
    char *argv[] = {exe.data(), folder.data(), nullptr};
    // The watchdog gets the marker variable naming its folder, and any inherited variable of that
    // name is dropped so it sees exactly one; start refuses to run wherever that variable is set.
    QByteArray marker = QByteArray(kWatchdogVar) + '=' + folder;
    std::vector<char *> env{marker.data()};
    for (char **e = environ; *e; ++e)
        if (qstrncmp(*e, marker.constData(), qstrlen(kWatchdogVar) + 1) != 0)
            env.push_back(*e);
    env.push_back(nullptr);

    int fds[2];
    // O_CLOEXEC keeps the write end out of the tools this process starts (initdb, pg_ctl, psql),
    // so the watchdog's standard input reaches end of file only when this process ends.
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], STDIN_FILENO);
    // Standard error stays ours: a cluster it could not remove is said there.
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Descriptors from 3 up are closed in the child, so it inherits neither the write end nor
    // anything else of ours.
    posix_spawn_file_actions_addclosefrom_np(&fa, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.constData(), &fa, &attr, argv, env.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    // The child holds its own copy of the read end as standard input, so the parent's copy is no
    // longer needed.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        throw std::runtime_error("cannot start the cluster's watchdog " + exe.toStdString());
    }
    // fds[1] stays open until this process ends.
}

}  // namespace

QString PgHarness::watchdogProgram() { return QStringLiteral(RIV2_PG_WATCHDOG_PROGRAM); }

PgHarness &PgHarness::instance()
{
    static PgHarness h;
    return h;
}

PgHarness::PgHarness() = default;

void PgHarness::start()
{
    if (m_started)
        return;
    // A watchdog (or anything it runs) starting clusters would multiply.
    if (qEnvironmentVariableIsSet(kWatchdogVar))
        throw std::runtime_error("a cluster's watchdog starts no cluster");
    removeOrphans();
    // mkdtemp replaces the six X characters in place, so tmpl becomes the folder's path.
    QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/riv2-pg-XXXXXX";
    {
        const MakingLock making(QDir::tempPath(), false);
        if (!mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        m_dir = QString::fromLocal8Bit(tmpl);
        // Given to its user at once: the sweep takes no folder of another.
        const ClusterUser user = clusterUser();
        // chown is needed only when the cluster's user differs from the effective user.
        if (user.uid != geteuid() && chown(tmpl.constData(), user.uid, user.gid) != 0)
            throw std::runtime_error("chown failed");
        writeOwner(m_dir);
    }
    spawnWatchdog(m_dir);
    // The exit handler does nothing until m_started is set, so if initdb or pg_ctl fails, the
    // folder is left for the watchdog to remove.
    std::atexit(stopAtExit);
    runTool(QStringLiteral("initdb"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-U"),
                                       QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                                       QStringLiteral("-E"), QStringLiteral("UTF8"),
                                       QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")});
    m_port = freePort();
    // The server listens on loopback only, with its socket in the cluster folder; durability
    // settings are off for speed, and the server runs in UTC while main sets the process to Tokyo
    // time.
    const QString opts = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                        "-c synchronous_commit=off -c full_page_writes=off -c timezone=UTC "
                                        "-c max_connections=50")
                             .arg(m_port)
                             .arg(m_dir);
    // -w makes pg_ctl wait until the server accepts connections, so the first psql call does not
    // race its start.
    runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-o"),
                                       opts, QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"),
                                       QStringLiteral("-w"), QStringLiteral("start")});
    m_started = true;
    // libpq reads services from the file that addService appends to; PGSERVICE and PGPASSFILE are
    // cleared so the caller's environment cannot redirect connections.
    qputenv("PGSERVICEFILE", (m_dir + QStringLiteral("/pg_service.conf")).toLocal8Bit());
    qunsetenv("PGSERVICE");
    qunsetenv("PGPASSFILE");
}

void PgHarness::stop()
{
    if (!m_started)
        return;
    // The flag is cleared before removal, so a second call, such as from the exit handler after
    // main's stop, returns at once.
    m_started = false;
    removeCluster(m_dir);
}

QString PgHarness::addService(const QString &name)
{
    QFile f(m_dir + QStringLiteral("/pg_service.conf"));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error("cannot write service file");
    // The service name is also the database name; no user is written, so each connection passes
    // postgres itself and the trust authentication set by initdb lets it in.
    f.write(QStringLiteral("[%1]\nhost=127.0.0.1\nport=%2\ndbname=%1\n\n").arg(name).arg(m_port).toUtf8());
    return name;
}

void PgHarness::psql(const QString &service, const QString &sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // ON_ERROR_STOP turns a failing statement into a nonzero exit and -X skips any psqlrc; the
    // merged output goes into the exception text.
    p.start(QStringLiteral("psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
             QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
             QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-d"), service, QStringLiteral("-c"),
             sql});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error(("psql failed: " + QString::fromLocal8Bit(p.readAll())).toStdString());
}

QString PgHarness::emptyDatabase()
{
    start();
    // The names t1, t2, … come from one counter shared with freshDatabase, so every database in
    // this cluster gets a different name.
    const QString name = QStringLiteral("t%1").arg(++m_counter);
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name));
    return addService(name);
}

void PgHarness::buildTemplate()
{
    start();
    if (m_templateBuilt)
        return;
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE riv2_template"));
    addService(QStringLiteral("riv2_template"));
    {
        // UiScript collects the messages the form shows, so a failed connection or update can be
        // reported in the exception.
        UiScript script;
        TdmUpdMAIN dm;
        TFrmFstMain form(dm);
        form.edtOdbc->setText(QStringLiteral("riv2_template"));
        if (!form.ConnectDatabase() || !form.RunDatabaseUpdate())
            throw std::runtime_error(("template build failed: " + script.texts().join(QLatin1Char('/')))
                                         .toStdString());
        // The connection is closed before the template is copied, because PostgreSQL refuses
        // CREATE DATABASE ... TEMPLATE while another session is connected to the template.
        dm.ADOCPOST.close();
    }
    m_templateBuilt = true;
}

QString PgHarness::freshDatabase()
{
    buildTemplate();
    const QString name = QStringLiteral("t%1").arg(++m_counter);
    // The copy already has the installed schema, so each test skips the update chain.
    psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 TEMPLATE riv2_template").arg(name));
    return addService(name);
}

QStringList rowsOf(db::Connection &c, const QString &sql, const QString &nullText)
{
    db::Query q(c);
    q.add(sql);
    q.open();
    QStringList out;
    for (const auto &r : q.data().rows) {
        QStringList cols;
        for (const QVariant &v : r)
            cols << (v.isNull() ? nullText : v.toString());
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

// ------------------------------------------------------------------ DbTest

void DbTest::SetUp()
{
    // Each test gets its own copy of the template, so no test sees rows written by another.
    service = PgHarness::instance().freshDatabase();
    m_conn = std::make_unique<db::Connection>(QStringLiteral("TESTCONN"));
    m_conn->open(service, QStringLiteral("postgres"), QString());
}

void DbTest::TearDown()
{
    // The connection is closed here, before the next test's SetUp creates a database from the
    // template.
    m_conn.reset();
}

std::unique_ptr<db::Connection> DbTest::secondConnection(const QString &name)
{
    auto c = std::make_unique<db::Connection>(name);
    c->open(service, QStringLiteral("postgres"), QString());
    return c;
}

void DbTest::exec(const QString &sql)
{
    db::Query q(*m_conn);
    q.add(sql);
    q.execSql();
}

QString DbTest::scalar(const QString &sql)
{
    db::Query q(*m_conn);
    q.add(sql);
    q.open();
    // A query with no rows gives an empty string, the same as an empty first column.
    if (q.isEmpty())
        return QString();
    return q.data().rows[0][0].toString();
}

}  // namespace testsupport
