// Printing through a real CUPS spooler: a scheduler of this binary's own on a
// free local port, with a printer whose device is /dev/null. A job the spooler
// takes is printed; one it refuses at the end (not accepting jobs, printer
// deleted, scheduler gone) is told naming the printer and gives false; a job
// written to a file is not mistaken for one.

#include "PagesOf.h"
#include "print/Render.h"
#include "ui/Ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <sys/prctl.h>

namespace {

const QString kPrinter = QStringLiteral("RIV2TEST");
const QString kNotEnded = QStringLiteral("プリンタ「RIV2TEST」で印刷を完了できませんでした。\r\nプリンタの設定を確認してください。");
// Bounds for a hung tool or scheduler, not timings.
constexpr int kHangMs = 120000;

// A command-line tool of CUPS run against the private scheduler.
struct ToolResult {
    bool ok = false;
    QString output;
};

ToolResult tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(kHangMs)) {
        p.kill();
        p.waitForFinished(kHangMs);
        r.output = program + QStringLiteral(" hung");
        return r;
    }
    r.output = QString::fromLocal8Bit(p.readAll());
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

// cupsd in the foreground with every file of its own under a temporary folder.
// It ends with this object, and with this process if that dies first.
class Spooler {
public:
    ~Spooler() { stop(); }

    // Empty when running, else why not.
    QString start()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed (scripts/deps installs cups-daemon)");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        if (m_port == 0) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free local port");
            m_port = probe.serverPort();
            if (QString why = writeConfig(); !why.isEmpty())
                return why;
        }
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path("root/cupsd.conf"), QStringLiteral("-s"),
                                 path("root/cups-files.conf")});
        if (!m_process->waitForStarted(kHangMs))
            return QStringLiteral("cupsd did not start: ") + m_process->errorString();
        // Ready when it answers on its port; a scheduler that ends says why in its log.
        for (int waited = 0; waited < kHangMs; waited += 100) {
            if (m_process->state() != QProcess::Running)
                return QStringLiteral("cupsd ended: ") + QString::fromLocal8Bit(m_process->readAll()) + log();
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(1000))
                return {};
            m_process->waitForFinished(100);
        }
        return QStringLiteral("cupsd did not answer on its port") + log();
    }

    void stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(kHangMs)) {
            m_process->kill();
            m_process->waitForFinished(kHangMs);
        }
        m_process.reset();
    }

    bool running() const { return m_process && m_process->state() == QProcess::Running; }
    QByteArray server() const { return "127.0.0.1:" + QByteArray::number(m_port); }
    QString log() const
    {
        QFile f(path("log/error_log"));
        return f.open(QIODevice::ReadOnly) ? QStringLiteral("\n") + QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QString writeConfig()
    {
        for (const char *sub : {"root", "spool", "tmp", "cache", "state", "log"})
            if (!QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)))
                return QStringLiteral("cannot make the scheduler's folders");
        const QString logs = QStringLiteral("ErrorLog %1\nAccessLog %2\nPageLog %3\n")
                                 .arg(path("log/error_log"), path("log/access_log"), path("log/page_log"));
        // Anyone on this host may do anything: the tests add, refuse and delete printers.
        const QString conf = QStringLiteral("Listen 127.0.0.1:%1\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                            "DefaultAuthType None\n")
                                 .arg(m_port)
                             + logs
                             + QStringLiteral("<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                              "  </Limit>\n</Policy>\n");
        // No User or Group: as root cupsd uses its own unprivileged account,
        // as anyone else it runs as that user.
        const QString files = QStringLiteral("ServerRoot %1\nRequestRoot %2\nTempDir %3\nCacheDir %4\nStateDir %5\n"
                                             "FileDevice Yes\n")
                                  .arg(path("root"), path("spool"), path("tmp"), path("cache"), path("state"))
                              + logs;
        for (const auto &[name, text] : {std::pair{"root/cupsd.conf", conf}, std::pair{"root/cups-files.conf", files}}) {
            QFile f(path(name));
            if (!f.open(QIODevice::WriteOnly) || f.write(text.toLocal8Bit()) < 0)
                return QStringLiteral("cannot write the scheduler's configuration");
        }
        return {};
    }

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

Spooler *g_spooler = nullptr;
QString g_why;

// Started before any test so that libcups, and Qt's print support through
// it, only ever talk to this scheduler.
class SpoolerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_spooler = std::make_unique<Spooler>();
        g_why = m_spooler->start();
        qputenv("CUPS_SERVER", m_spooler->server());
        cupsSetServer(m_spooler->server().constData());
        g_spooler = m_spooler.get();
    }
    void TearDown() override
    {
        g_spooler = nullptr;
        m_spooler.reset();
    }

private:
    std::unique_ptr<Spooler> m_spooler;
};

[[maybe_unused]] ::testing::Environment *const g_environment =
    ::testing::AddGlobalTestEnvironment(new SpoolerEnvironment);

// The scheduler running with the printer accepting jobs; empty, or what failed.
QString readyPrinter()
{
    if (!g_spooler->running()) {
        if (QString why = g_spooler->start(); !why.isEmpty())
            return why;
    }
    const ToolResult added = tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), kPrinter, QStringLiteral("-E"), QStringLiteral("-v"),
                                                              QStringLiteral("file:///dev/null"), QStringLiteral("-m"), QStringLiteral("raw")});
    if (!added.ok)
        return added.output + g_spooler->log();
    const ToolResult accepting = tool(QStringLiteral("cupsaccept"), {kPrinter});
    return accepting.ok ? QString() : accepting.output + g_spooler->log();
}

bool cannotRun()
{
    return g_why.startsWith(QStringLiteral("cupsd is not installed"));
}

// Lines of the spooler's list of every job of the printer, done or not;
// -1 when it cannot be listed.
int jobsOfPrinter()
{
    const ToolResult r = tool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), kPrinter});
    return r.ok ? int(r.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) : -1;
}

}  // namespace

TEST(Spooler, AJobTheSpoolerRefusesAtItsEndIsToldNamingThePrinter)
{
    if (cannotRun())
        GTEST_SKIP() << qPrintable(g_why);
    ASSERT_TRUE(g_why.isEmpty()) << qPrintable(g_why);

    const auto doc = testsupport::pagesOf({QStringLiteral("一頁目"), QStringLiteral("二頁目")});

    struct Case {
        const char *name;
        // Done after the printer is set up, before the job.
        std::function<void()> meanwhile;
        bool printed;
        bool printerStays;
    };
    const QList<Case> cases{
        {"accepting jobs", [] {}, true, true},
        {"not accepting jobs", [] { ASSERT_TRUE(tool(QStringLiteral("cupsreject"), {kPrinter}).ok); }, false, true},
        {"deleted", [] { ASSERT_TRUE(tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kPrinter}).ok); }, false, false},
        {"scheduler gone", [] { g_spooler->stop(); }, false, false},
        {"accepting again", [] {}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(readyPrinter(), QString());
        const QPrinterInfo info = QPrinterInfo::printerInfo(kPrinter);
        ASSERT_FALSE(info.isNull());
        QPrinter printer(info, QPrinter::HighResolution);
        ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
        const int before = jobsOfPrinter();
        c.meanwhile();
        UiScript script;
        EXPECT_EQ(print::printOn(printer, *doc), c.printed);
        EXPECT_EQ(script.texts(), c.printed ? QStringList() : QStringList{kNotEnded});
        for (const UiScript::Message &m : script.messages)
            EXPECT_EQ(m.kind, Ui::Kind::Warning);
        if (c.printerStays) {
            EXPECT_EQ(jobsOfPrinter(), before + (c.printed ? 1 : 0));
        }
    }
}

// The job goes through the same path from the preview's print: the
// document's printer looked up by name.
TEST(Spooler, ADocumentPrintedOnItsNamedPrinterIsToldWhenRefused)
{
    if (cannotRun())
        GTEST_SKIP() << qPrintable(g_why);
    ASSERT_TRUE(g_why.isEmpty()) << qPrintable(g_why);
    ASSERT_EQ(readyPrinter(), QString());

    print::Document doc = *testsupport::pagesOf({QStringLiteral("印刷")});
    doc.printerName = kPrinter;
    {
        UiScript script;
        EXPECT_TRUE(print::printDocument(doc));
        EXPECT_EQ(script.texts(), QStringList());
    }
    ASSERT_TRUE(tool(QStringLiteral("cupsreject"), {kPrinter}).ok);
    UiScript script;
    EXPECT_FALSE(print::printDocument(doc));
    EXPECT_EQ(script.texts(), QStringList{kNotEnded});
}

// A native job written to a file never reaches the spooler: the answer of an
// earlier refused job does not make it a failure.
TEST(Spooler, AJobToAFileIsNotToldForAnEarlierRefusal)
{
    if (cannotRun())
        GTEST_SKIP() << qPrintable(g_why);
    ASSERT_TRUE(g_why.isEmpty()) << qPrintable(g_why);
    ASSERT_EQ(readyPrinter(), QString());
    ASSERT_TRUE(tool(QStringLiteral("cupsreject"), {kPrinter}).ok);
    const auto doc = testsupport::pagesOf({QStringLiteral("印刷")});
    QPrinter refused(QPrinterInfo::printerInfo(kPrinter), QPrinter::HighResolution);
    {
        UiScript script;
        ASSERT_FALSE(print::printOn(refused, *doc));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter toFile(QPrinterInfo::printerInfo(kPrinter), QPrinter::HighResolution);
    toFile.setOutputFileName(dir.filePath(QStringLiteral("job.prn")));
    ASSERT_EQ(toFile.outputFormat(), QPrinter::NativeFormat);
    UiScript script;
    EXPECT_TRUE(print::printOn(toFile, *doc));
    EXPECT_EQ(script.texts(), QStringList());
    EXPECT_GT(QFileInfo(toFile.outputFileName()).size(), 0);
}
