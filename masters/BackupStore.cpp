/*
 * Builds the argument lists, connection text and password-file line that pg_dump and pg_restore
 * need, runs each tool as a child process under a local event loop, and turns its exit status and
 * standard-error lines into a TRunOutcome for the screen. BackupDatabase creates an owner-only
 * ".part" file, lets pg_dump fill it and renames it only after a clean exit. RestoreDatabase first
 * lists the archive and requires an entry for the schema RIV2. In the non-old92 path it opens its
 * own session, renames RIV2 to the scratch schema, runs pg_restore, then drops the scratch schema
 * on success or renames it back on failure. Failures to reach the server get a check-this hint
 * from ConnectionHint.
 */
#include "BackupStore.h"

#include "db/Db.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryFile>

namespace backup {

namespace {

// The schema that every dump, restore, file name and listing check works on; SQL always
// double-quotes it, so its upper-case spelling is kept.
const QString kSchema = QStringLiteral("RIV2");

// The tools receive absolute paths, so the file they read or write is the one this module checked,
// whatever the relative path was resolved against.
QString absolute(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// Opens `c` on the server, port, database and user the tool is given; each
// value is handed to the driver on its own (it quotes them), never pasted
// into an option string.
void openTarget(db::Connection &c, const TPgTarget &t, int port)
{
    QSqlDatabase d = c.database();
    // The driver turns ';' into a blank in its option string: a service
    // name holding one is refused rather than altered.
    if (t.service.contains(QLatin1Char(';')))
        throw db::DbError(QStringLiteral("08001"), QStringLiteral("invalid service name"));
    // An empty service clears any option string left on the handle from an earlier use; otherwise
    // the service name is passed as one quoted conninfo value.
    d.setConnectOptions(t.service.isEmpty() ? QString()
                                            : QLatin1String("service=") + db::Connection::conninfoQuote(t.service));
    d.setHostName(t.server);
    d.setPort(port);
    d.setDatabaseName(t.db);
    d.setUserName(t.user);
    d.setPassword(t.pass);
    // The server's own text is preferred over the driver's generic text, because ConnectionHint
    // matches the server's and libpq's wording.
    if (!d.open()) {
        const QSqlError e = d.lastError();
        throw db::DbError(e.nativeErrorCode(), e.databaseText().isEmpty() ? e.text() : e.databaseText());
    }
}

bool schemaExists(db::Connection &c, const QString &name)
{
    db::Query q(c);
    // The name is a bound parameter and is compared exactly, so "RIV2" and "riv2" are different
    // schemas here.
    q.add(QStringLiteral("SELECT \"nspname\" FROM \"pg_catalog\".\"pg_namespace\" WHERE \"nspname\" = :NAME"));
    q.setStr(QStringLiteral("NAME"), name, 63);
    // True when at least one catalog row comes back.
    return !q.open().isEmpty();
}

// Both names are fixed text of this module, never typed ones.
void renameSchema(db::Connection &c, const QString &from, const QString &to)
{
    // Double quotes keep the upper-case names; unquoted, PostgreSQL would fold them to lower case
    // and miss the schema.
    c.execBatch(QStringLiteral("ALTER SCHEMA \"%1\" RENAME TO \"%2\"").arg(from, to));
}

void dropSchema(db::Connection &c, const QString &name)
{
    // CASCADE drops every table and other object inside the schema along with it.
    c.execBatch(QStringLiteral("DROP SCHEMA \"%1\" CASCADE").arg(name));
}

TRunOutcome failed(const QString &message, const QString &detail)
{
    // The outcome keeps ok false and file empty, so the screen reports a failure.
    TRunOutcome r;
    r.message = message;
    r.detail = detail;
    return r;
}

// A failure to reach the server: what to check first, then the tool's (or
// libpq's) own lines.
TRunOutcome unreached(const QString &message, const QString &lines, const QString &detail)
{
    const QString hint = ConnectionHint(lines);
    // The detail becomes the hint alone, the detail alone, or the hint and then the detail on the
    // next line; with no hint and no detail it stays empty.
    return failed(message, hint.isEmpty() ? detail : detail.isEmpty() ? hint : hint + QLatin1Char('\n') + detail);
}

TRunOutcome toolFailed(const QString &message, const TToolResult &res)
{
    // The hint is sought in every standard-error line, while the detail shows only the last
    // non-blank lines that tail() keeps.
    return unreached(message, res.errorLines.join(QLatin1Char('\n')), res.tail());
}


}  // namespace

TPgTarget ConnectionTarget(const db::Connection &c)
{
    // The target takes the host, port, database and user from the connection's endpoint, and the
    // password and service from the connection itself.
    const db::Connection::Endpoint e = c.endpoint();
    TPgTarget t;
    t.server = e.host;
    t.port = e.port;
    t.db = e.dbname;
    t.user = e.user;
    t.pass = c.password();
    t.service = c.service();
    return t;
}

TPgTarget ReachLikeTheProgram(TPgTarget t, const TPgTarget &own)
{
    // A typed password is kept as it is. An own target without a server cannot be compared, so
    // nothing is copied from it.
    if (!t.pass.isEmpty() || own.server.isEmpty())
        return t;
    bool okT = false, okOwn = false;
    const int port = t.port.toInt(&okT, 10), ownPort = own.port.toInt(&okOwn, 10);
    // Copying needs equal server names ignoring case, two ports that both parse as base-10
    // integers and are equal, and exactly the same user. The database is not compared. Example:
    // "DB1" with "05432" matches "db1" with "5432", because both ports parse to 5432.
    if (t.server.compare(own.server, Qt::CaseInsensitive) != 0 || !okT || !okOwn || port != ownPort || t.user != own.user)
        return t;
    t.pass = own.pass;
    t.service = own.service;
    return t;
}

QString ConnInfo(const TPgTarget &t)
{
    // Each value goes through conninfoQuote before it is placed after its keyword.
    const QString values = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                               .arg(db::Connection::conninfoQuote(t.server), db::Connection::conninfoQuote(t.port),
                                    db::Connection::conninfoQuote(t.db), db::Connection::conninfoQuote(t.user));
    if (t.service.isEmpty())
        return values;
    // The service comes first and the explicit host, port, dbname and user follow it.
    return QStringLiteral("service=") + db::Connection::conninfoQuote(t.service) + QLatin1Char(' ') + values;
}

QString ConnectionHint(const QString &lines)
{
    // libpq's and the server's texts, in English and as the Japanese
    // translations of PostgreSQL 15 word them; the first that matches.
    static const struct {
        const char *pattern;
        const char16_t *hint;
    } kHints[] = {
        {"no password supplied",
         u"パスワードが見つかりません。パスワードを入力するか、サービスファイルとパスワードファイル（~/.pgpass）に"
         u"このサーバーのパスワードがあるか確認してください。"},
        {"password authentication failed|のパスワード認証に失敗しました", u"ユーザーIDとパスワードを確認してください。"},
        {R"re((FATAL|致命的エラー):\s+(role "[^"]*" does not exist|ロール"[^"]*"は存在しません))re",
         u"ユーザーIDを確認してください（このユーザーはサーバーにありません）。"},
        {R"re((FATAL|致命的エラー):\s+(database "[^"]*" does not exist|データベース"[^"]*"は存在しません))re",
         u"DataBaseを確認してください（このデータベースはサーバーにありません）。"},
        {"could not translate host name|をアドレスに変換できませんでした",
         u"サーバー名を確認してください（このサーバー名は見つかりません）。"},
        {R"re(no pg_hba\.conf entry|pg_hba\.conf に)re",
         u"サーバー名、DataBase、ユーザーIDを確認してください（この組み合わせの接続をサーバーが許可していません）。"},
        {"connection refused|accepting TCP/IP connections|accepting connections on that socket|timeout expired|"
         "no route to host|network is unreachable|TCP/IP接続を受け付けていますか|そのソケットで接続を受け付けていますか|"
         "タイムアウト期間が過ぎました",
         u"サーバー名とPortを確認してください（このサーバーとPortでデータベースサーバーが動いていません）。"},
        {"connection to server|could not connect to|サーバーへの接続に失敗しました|接続ができませんでした|"
         "へ接続できませんでした",
         u"サーバー名、Port、DataBase、ユーザーID、パスワードを確認してください。"},
    };
    // Each pattern is compiled on every call and matched case-insensitively, and the first match
    // wins. Order matters: the catch-all "connection to server" entry is last because many of the
    // specific messages also contain that text. Example: "connection to server ... failed: FATAL:
    // password authentication failed" gets the password hint.
    for (const auto &h : kHints) {
        const QRegularExpression re(QString::fromUtf8(h.pattern), QRegularExpression::CaseInsensitiveOption);
        if (re.match(lines).hasMatch())
            return QString::fromUtf16(h.hint);
    }
    // Empty when nothing matched; unreached then shows the detail alone.
    return QString();
}

QString PgPassLine(const TPgTarget &t)
{
    // Backslashes are doubled before colons are escaped; the other order would double the
    // backslash just added in front of ':'. Example: "a:b\c" becomes "a\:b\\c".
    auto esc = [](QString v) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        v.replace(QLatin1Char(':'), QLatin1String("\\:"));
        return v;
    };
    // The fields follow the password file's host:port:database:user:password order. The service is
    // not part of the line.
    return QStringList{esc(t.server), esc(t.port), esc(t.db), esc(t.user), esc(t.pass)}.join(QLatin1Char(':'));
}

QString BackupFileName(const QDateTime &serverNow)
{
    // The timestamp has one-second resolution, so two backups in the same second would get the
    // same name; BackupDatabase refuses the second one.
    return kSchema + serverNow.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".backup");
}

QStringList PgDumpArguments(const TPgTarget &t, const QString &file, bool old92)
{
    // --no-password stops the tool from prompting on a console nobody sees, so a missing password
    // becomes a failure with libpq's message.
    QStringList a{QStringLiteral("--dbname=") + ConnInfo(t), QStringLiteral("--no-password")};
    if (old92)
        a << QStringLiteral("--format=custom") << QStringLiteral("--blobs") << QStringLiteral("--verbose")
          << QStringLiteral("--file=") + absolute(file);
    else
        // The quotes reach the tool: the schema's exact upper-case name.
        a << QStringLiteral("--format=tar") << QStringLiteral("--verbose") << QStringLiteral("--file=") + absolute(file)
          << QStringLiteral("--schema=\"%1\"").arg(kSchema);
    // old92 dumps the whole database in custom format with its large objects; otherwise the dump
    // is a tar archive of RIV2 alone.
    return a;
}

QStringList PgRestoreArguments(const TPgTarget &t, const QString &file, bool old92)
{
    QStringList a{QStringLiteral("--dbname=") + ConnInfo(t), QStringLiteral("--no-password")};
    // Only the whole-database archive cleans existing objects in place. The schema path relies on
    // RestoreDatabase having renamed RIV2 away, so the archive recreates it from scratch.
    if (old92)
        a << QStringLiteral("--clean") << QStringLiteral("--if-exists");
    // With --single-transaction and --exit-on-error, the first failing statement rolls back
    // everything the tool did.
    a << QStringLiteral("--verbose") << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error")
      << absolute(file);
    return a;
}

QStringList PgRestoreListArguments(const QString &file)
{
    // Lists the archive's table of contents without connecting to any server, which is why no
    // target or password is passed.
    return {QStringLiteral("--list"), absolute(file)};
}

bool ListNamesSchema(const QString &listing)
{
    // e.g. "5; 2615 16385 SCHEMA - RIV2 postgres"
    static const QRegularExpression re(QStringLiteral("^\\s*\\d+;\\s+\\d+\\s+\\d+\\s+SCHEMA\\s+-\\s+RIV2\\s"),
                                       QRegularExpression::MultilineOption);
    // Needs a SCHEMA entry named exactly RIV2 followed by whitespace, so "RIV2_BEFORE_RESTORE"
    // does not count. MultilineOption lets ^ match at the start of every line of the listing.
    return re.match(listing).hasMatch();
}

// ------------------------------------------------------------- TPgPassFile

TPgPassFile::TPgPassFile() = default;

// The file goes with the object, so the password does not outlive it on disk.
TPgPassFile::~TPgPassFile() { remove(); }

bool TPgPassFile::create(const TPgTarget &t)
{
    // Any earlier file is removed first, so one object holds at most one file. With an empty
    // password, create() returns true and no file exists, so path() is empty.
    remove();
    if (t.pass.isEmpty())
        return true;
    // QTemporaryFile replaces the XXXXXX with a unique part, so concurrent runs get separate
    // files.
    m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/riv2-pgpass-XXXXXX"));
    if (!m_file->open()) {
        m_file.reset();
        return false;
    }
    const QByteArray line = PgPassLine(t).toUtf8() + '\n';
    // Permissions are narrowed to the owner before the password is written; libpq also ignores a
    // password file that others can read.
    if (!m_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || m_file->write(line) != line.size()
        || !m_file->flush()) {
        remove();
        return false;
    }
    // Closing does not delete a QTemporaryFile, so the file stays for the child until remove() or
    // destruction.
    m_file->close();
    return true;
}

// Empty when no file exists; run() then leaves the password sources of the environment alone.
QString TPgPassFile::path() const { return m_file ? m_file->fileName() : QString(); }

void TPgPassFile::remove()
{
    // Deletes the file from disk, then the object; a second call does nothing.
    if (m_file) {
        m_file->remove();
        m_file.reset();
    }
}

// ------------------------------------------------------------------ TPgTool

QString TToolResult::tail(int lines) const
{
    QStringList l;
    for (const QString &s : errorLines)
        if (!s.trimmed().isEmpty())
            l << s;
    // Blank lines are dropped, then the last `lines` are kept, and qMax keeps the start at 0 when
    // fewer remain. Example: with 10 non-blank lines and lines=6, mid(4) keeps the 5th to 10th.
    return l.mid(qMax(0, int(l.size()) - lines)).join(QLatin1Char('\n'));
}

TPgTool::TPgTool(QObject *parent) : QObject(parent) {}

TToolResult TPgTool::run(const QString &program, const QStringList &args, const QString &pgPassFile)
{
    TToolResult r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the arguments name the server; a private file, when given, is
    // the only source of the password.
    env.remove(QStringLiteral("PGSERVICE"));
    if (!pgPassFile.isEmpty()) {
        // PGPASSWORD is removed only when a private file is given, because libpq would use that
        // variable before the file.
        env.remove(QStringLiteral("PGPASSWORD"));
        env.insert(QStringLiteral("PGPASSFILE"), pgPassFile);
    }
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(args);

    QByteArray pending;
    // flush splits pending at each '\n' and strips '\r' from Windows line ends. An unfinished line
    // waits in pending until more data arrives, or until all=true at the end hands it over as the
    // last line.
    auto flush = [&](bool all) {
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(nl)).remove(QLatin1Char('\r'));
            pending.remove(0, nl + 1);
            r.errorLines << line;
            if (onLine)
                onLine(line);
        }
        if (all && !pending.isEmpty()) {
            const QString line = QString::fromLocal8Bit(pending);
            pending.clear();
            r.errorLines << line;
            if (onLine)
                onLine(line);
        }
    };
    // Standard output is collected whole, since only the --list output is parsed from it.
    QByteArray out;
    QEventLoop loop;
    bool done = false;
    bool notStarted = false;
    // Each handler has the loop as its context object, so these connections end when the loop is
    // destroyed.
    connect(&p, &QProcess::readyReadStandardError, &loop, [&] {
        pending += p.readAllStandardError();
        flush(false);
    });
    connect(&p, &QProcess::readyReadStandardOutput, &loop, [&] { out += p.readAllStandardOutput(); });
    connect(&p, &QProcess::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // Only FailedToStart ends the wait here; other process errors are still followed by finished.
    connect(&p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            notStarted = true;
            done = true;
            loop.quit();
        }
    });
    // m_running stays true while the nested loop runs, so running() reports the tool to other
    // handlers during that time.
    m_running = true;
    p.start();
    // If start() already ended in FailedToStart, done is set, and entering the loop would wait for
    // a quit that never comes.
    if (!done)
        loop.exec();
    m_running = false;
    // Data still buffered after finished is read, and flush(true) also takes a last line without a
    // newline.
    pending += p.readAllStandardError();
    out += p.readAllStandardOutput();
    flush(true);
    r.output = QString::fromLocal8Bit(out);
    if (notStarted) {
        // A tool that never started keeps started and ok false, and its reason becomes the last
        // error line that tail() shows.
        r.errorLines << p.errorString();
        return r;
    }
    r.started = true;
    // A crash and a nonzero exit code both count as failure.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

bool IsToolFile(const QString &path)
{
    const QFileInfo fi(path);
    // A bare program name or a relative path is refused, so the tool that runs is the file the
    // screen accepted.
    return fi.isAbsolute() && fi.isFile() && fi.isExecutable();
}

// RestoreDatabase refuses to run while a schema of this name exists.
QString ScratchSchemaName() { return QStringLiteral("RIV2_BEFORE_RESTORE"); }

// ------------------------------------------------------------------ the runs

TRunOutcome BackupDatabase(TPgTool &tool, const QString &pgDump, const TPgTarget &t, const QString &pgPassFile,
                           const QString &folder, const QDateTime &serverNow, bool old92)
{
    const QString fail = QStringLiteral("バックアップに失敗しました。");
    const QString file = QDir(absolute(folder)).filePath(BackupFileName(serverNow));
    // An existing file is never overwritten, for example one from a backup in the same second.
    if (QFileInfo::exists(file))
        return failed(fail, QStringLiteral("同じ名前のファイルが既にあります。"));
    // Written aside and renamed only when the tool succeeded, so a failed
    // run leaves no file that looks like a backup.
    const QString part = file + QStringLiteral(".part");
    // A leftover ".part" from an earlier run is removed, because the NewOnly open below would
    // otherwise fail.
    QFile::remove(part);
    {
        // Every patient's data: owner-only before the tool writes a byte
        // (it truncates the file and keeps its mode).
        QFile f(part);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return failed(fail, QStringLiteral("バックアップファイルを作成できませんでした。\n") + part);
    }
    const TToolResult res = tool.run(pgDump, PgDumpArguments(t, part, old92), pgPassFile);
    // The tool must exit cleanly and the file must still be there before the part becomes the
    // backup.
    if (!res.ok || !QFileInfo(part).isFile()) {
        QFile::remove(part);
        return toolFailed(fail, res);
    }
    // QFile::rename does not replace an existing file, so a file of that name appearing meanwhile
    // makes this fail and the part is removed.
    if (!QFile::rename(part, file)) {
        QFile::remove(part);
        return failed(fail, QStringLiteral("ファイル名を変更できませんでした。"));
    }
    TRunOutcome r;
    r.ok = true;
    r.message = QStringLiteral("バックアップ終了しました。");
    r.file = file;
    return r;
}

TRunOutcome RestoreDatabase(TPgTool &tool, const QString &pgRestore, const TPgTarget &t, const QString &pgPassFile,
                            const QString &file, bool old92)
{
    const QString fail = QStringLiteral("リストアーに失敗しました。データベースは変更されていません。");

    // Only an archive that holds the schema may replace it.
    const TToolResult list = tool.run(pgRestore, PgRestoreListArguments(file), pgPassFile);
    // A failed listing, or an archive without RIV2, stops the run before anything touches the
    // server.
    if (!list.ok || !ListNamesSchema(list.output))
        return failed(QStringLiteral("バックアップファイルの指定が間違っています。"), list.tail());

    TRunOutcome ok;
    ok.ok = true;
    ok.message = QStringLiteral("リストアー終了しました。");
    if (old92) {
        // The tool drops and recreates every object of the archive inside
        // its one transaction: a failure changes nothing.
        const TToolResult res = tool.run(pgRestore, PgRestoreArguments(t, file, true), pgPassFile);
        // The outcome is either the prepared success or the failure with a hint from the tool's
        // lines.
        return res.ok ? ok : toolFailed(fail, res);
    }

    // The schema is set aside on the tool's own target (same server, port,
    // database and user), never on the program's connection.
    bool portOk = false;
    // The port must parse as a base-10 integer for the separate session: "5432" passes, "54a" is
    // refused.
    const int port = t.port.toInt(&portOk, 10);
    if (!portOk)
        return failed(fail, QStringLiteral("Portが数値以外です。"));
    const QString scratch = ScratchSchemaName();
    // This session lives until the function returns, so the scratch schema can be dropped or
    // renamed back after the tool run.
    db::Connection c(QStringLiteral("RIV2RESTORE"));
    // Set only after RIV2 has actually been renamed. If there was no RIV2, there is nothing to
    // drop or bring back.
    bool aside = false;
    try {
        openTarget(c, t, port);
        // A session holding the schema's tables must not freeze the screen;
        // the drop's list of tables is no message for the user.
        c.execBatch(QStringLiteral("SET lock_timeout = 10000; SET client_min_messages = warning"));
        // A scratch schema left by an earlier restore may hold the only copy of the old data, so
        // the run stops rather than touch it.
        if (schemaExists(c, scratch))
            return failed(fail, QStringLiteral("前回のリストアーで退避したスキーマ %1 が残っています。").arg(scratch));
        if (schemaExists(c, kSchema)) {
            renameSchema(c, kSchema, scratch);
            aside = true;
        }
    } catch (const db::DbError &e) {
        // The database text serves both as the source of the hint and as the detail.
        return unreached(fail, e.text(), e.text());
    }

    const TToolResult res = tool.run(pgRestore, PgRestoreArguments(t, file, false), pgPassFile);
    if (res.ok) {
        if (aside) {
            try {
                dropSchema(c, scratch);
            } catch (const db::DbError &e) {
                // The restore still counts as a success; the detail names the scratch schema that
                // was kept.
                ok.detail = QStringLiteral("元のデータ（スキーマ %1）を削除できませんでした。\n%2").arg(scratch, e.text());
            }
        }
        return ok;
    }
    if (aside) {
        try {
            // The tool's transaction was rolled back; a schema of that name
            // can only be a remainder of it.
            if (schemaExists(c, kSchema))
                dropSchema(c, kSchema);
            // The old schema gets its original name back after any remainder is gone.
            renameSchema(c, scratch, kSchema);
        } catch (const db::DbError &e) {
            // When putting the old data back fails, the message names the schema that holds it,
            // and the detail carries both the tool's lines and the database error.
            return failed(QStringLiteral("リストアーに失敗しました。元のデータはスキーマ %1 に残っています。").arg(scratch),
                          res.tail() + QLatin1Char('\n') + e.text());
        }
    }
    return toolFailed(fail, res);
}

}  // namespace backup
