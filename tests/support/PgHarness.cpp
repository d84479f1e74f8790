#include "PgHarness.h"

#include "FrmFstMainU.h"
#include "ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace testsupport {

namespace {

const char *kBin = "/usr/lib/postgresql/15/bin/";

bool runningAsRoot() { return geteuid() == 0; }

// Runs a PostgreSQL tool, as the postgres system user when we are root
// (the server refuses to run as root).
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

int freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port");
    return s.serverPort();
}

void stopAtExit() { PgHarness::instance().stop(); }

}  // namespace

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
    QByteArray tmpl = QDir::tempPath().toLocal8Bit() + "/riv2-pg-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    m_dir = QString::fromLocal8Bit(tmpl);
    if (runningAsRoot()) {
        if (passwd *pw = getpwnam("postgres"))
            if (chown(tmpl.constData(), pw->pw_uid, pw->pw_gid) != 0)
                throw std::runtime_error("chown failed");
    }
    std::atexit(stopAtExit);
    runTool(QStringLiteral("initdb"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-U"),
                                       QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"),
                                       QStringLiteral("-E"), QStringLiteral("UTF8"),
                                       QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")});
    m_port = freePort();
    const QString opts = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off "
                                        "-c synchronous_commit=off -c full_page_writes=off -c timezone=UTC "
                                        "-c max_connections=50")
                             .arg(m_port)
                             .arg(m_dir);
    runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-o"),
                                       opts, QStringLiteral("-l"), m_dir + QStringLiteral("/server.log"),
                                       QStringLiteral("-w"), QStringLiteral("start")});
    m_started = true;
    qputenv("PGSERVICEFILE", (m_dir + QStringLiteral("/pg_service.conf")).toLocal8Bit());
    qunsetenv("PGSERVICE");
    qunsetenv("PGPASSFILE");
}

void PgHarness::stop()
{
    if (!m_started)
        return;
    m_started = false;
    try {
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), m_dir + QStringLiteral("/data"),
                                           QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
                                           QStringLiteral("stop")});
    } catch (...) {
    }
    QDir(m_dir).removeRecursively();
}

QString PgHarness::addService(const QString &name)
{
    QFile f(m_dir + QStringLiteral("/pg_service.conf"));
    if (!f.open(QIODevice::Append | QIODevice::Text))
        throw std::runtime_error("cannot write service file");
    f.write(QStringLiteral("[%1]\nhost=127.0.0.1\nport=%2\ndbname=%1\n\n").arg(name).arg(m_port).toUtf8());
    return name;
}

void PgHarness::psql(const QString &service, const QString &sql)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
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
        UiScript script;
        TdmUpdMAIN dm;
        TFrmFstMain form(dm);
        form.edtOdbc->setText(QStringLiteral("riv2_template"));
        if (!form.ConnectDatabase() || !form.RunDatabaseUpdate())
            throw std::runtime_error(("template build failed: " + script.texts().join(QLatin1Char('/')))
                                         .toStdString());
        dm.ADOCPOST.close();
    }
    m_templateBuilt = true;
}

QString PgHarness::freshDatabase()
{
    buildTemplate();
    const QString name = QStringLiteral("t%1").arg(++m_counter);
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
    service = PgHarness::instance().freshDatabase();
    m_conn = std::make_unique<db::Connection>(QStringLiteral("TESTCONN"));
    m_conn->open(service, QStringLiteral("postgres"), QString());
}

void DbTest::TearDown()
{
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
    if (q.isEmpty())
        return QString();
    return q.data().rows[0][0].toString();
}

}  // namespace testsupport
