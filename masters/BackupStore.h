#pragma once
// Backup and restore of the database with the PostgreSQL client tools
// pg_dump and pg_restore. No shell and no command string: each tool gets an
// argument list, the connection values travel as one quoted conninfo in
// --dbname, and a password only in a private password file handed to that
// child alone through PGPASSFILE and removed after the run; without one the
// tool finds it as libpq does (service file, the user's password file). A
// backup is written owner-only under a temporary name and renamed on
// success; a restore first checks the archive, sets the old schema aside and
// brings it back when the tool fails. Widget-free; the tools run under the
// caller's event loop.

#include <QDateTime>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTemporaryFile;

namespace db {
class Connection;
}

namespace backup {

// The server the administrator names on the screen (values trimmed).
struct TPgTarget {
    QString server;
    QString port;
    QString db;
    QString user;
    QString pass;     // empty: libpq finds it (service file, password file)
    QString service = {};  // libpq service the other values refine, or empty
};

// The program's own connection as a target: the server, port, database and
// user its session reached, its service and the password it was opened with.
TPgTarget ConnectionTarget(const db::Connection &c);
// `t` without a password reaches the server as the program does (its
// service, and its password when it has one) when it names the server, port
// and user of the program's connection `own`; elsewhere the program's
// password is never sent and libpq looks for one itself.
TPgTarget ReachLikeTheProgram(TPgTarget t, const TPgTarget &own);

// [service,] host, port, dbname and user as one libpq conninfo, each value
// quoted.
QString ConnInfo(const TPgTarget &t);
// What to check when a tool or connection failed to reach the server, as one
// Japanese sentence drawn from the tool's or libpq's lines (server, port,
// database, user or password); empty when the lines tell no such failure.
QString ConnectionHint(const QString &lines);
// The password-file line: host:port:database:user:password, with ':' and
// '\' escaped by a backslash.
QString PgPassLine(const TPgTarget &t);
// "RIV2" + server time yyyymmddhhnnss + ".backup".
QString BackupFileName(const QDateTime &serverNow);

// pg_dump: a tar archive of the schema "RIV2" only; `old92`: a custom
// archive of the whole database with its large objects.
QStringList PgDumpArguments(const TPgTarget &t, const QString &file, bool old92);
// pg_restore into the target in one transaction, stopping at the first
// error; `old92` also drops each object of the archive before recreating it.
QStringList PgRestoreArguments(const TPgTarget &t, const QString &file, bool old92);
QStringList PgRestoreListArguments(const QString &file);
// The table of contents of an archive names the schema RIV2.
bool ListNamesSchema(const QString &listing);

// The password line in a private (0600) temporary file, removed when this
// object goes.
class TPgPassFile {
public:
    TPgPassFile();
    ~TPgPassFile();
    TPgPassFile(const TPgPassFile &) = delete;
    TPgPassFile &operator=(const TPgPassFile &) = delete;
    // False when the file cannot be written; the tool must not run then.
    // A target without a password gets no file (path() empty).
    bool create(const TPgTarget &t);
    QString path() const;
    void remove();

private:
    std::unique_ptr<QTemporaryFile> m_file;
};

// Result of one tool run.
struct TToolResult {
    bool started = false;
    bool ok = false;          // normal exit with code 0
    QString output;           // standard output
    QStringList errorLines;   // standard error, line by line
    // The last lines of standard error (or why the tool did not start).
    QString tail(int lines = 6) const;
};

// Runs a tool under a local event loop, so the screens stay responsive,
// handing every line of its standard error to `onLine` as it comes.
class TPgTool : public QObject {
    Q_OBJECT
public:
    explicit TPgTool(QObject *parent = nullptr);
    std::function<void(const QString &)> onLine;
    // `pgPassFile` empty: the password sources of this process's environment
    // are left to libpq.
    TToolResult run(const QString &program, const QStringList &args, const QString &pgPassFile);
    bool running() const { return m_running; }

private:
    bool m_running = false;
};

// A tool path the screens accept: an absolute path to an executable file.
bool IsToolFile(const QString &path);

struct TRunOutcome {
    bool ok = false;
    QString message;  // the screen's message (success or failure)
    QString detail;   // the tool's last error lines, or the database's error
    QString file;     // the backup file written
};

// Writes folder/RIV2<server time>.backup, readable by its owner only from
// its first byte; on failure no file is left.
// `pgPassFile`: the private password file of TPgPassFile (or empty).
TRunOutcome BackupDatabase(TPgTool &tool, const QString &pgDump, const TPgTarget &t, const QString &pgPassFile,
                           const QString &folder, const QDateTime &serverNow, bool old92);

// Replaces the target's schema RIV2 from `file`. A failure leaves the
// database as it was: the archive is checked first, the old schema is renamed
// aside in its own committed step (dropped after success, renamed back after
// a failure), and the tool restores in one transaction.
TRunOutcome RestoreDatabase(TPgTool &tool, const QString &pgRestore, const TPgTarget &t, const QString &pgPassFile,
                            const QString &file, bool old92);

// Name of the schema a restore sets aside ("RIV2_BEFORE_RESTORE").
QString ScratchSchemaName();

}  // namespace backup
