// The tools' argument lists, the password line and its private file: no
// typed value becomes an option or another connection parameter, and the
// password reaches the child only through its own file.

#include "BackupStore.h"
#include "PgHarness.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace backup;

namespace {

// One row of the argument table: a target, the older-server switch, and the exact pg_dump and
// pg_restore lists expected for them.
struct ArgsCase {
    const char *name;
    TPgTarget target;
    bool old92;
    QStringList dump;
    QStringList restore;
};

}  // namespace

// Every typed value sits quoted inside the single --dbname string, so values that look like
// options ('-h', '--file=x', '-U ...') remain values. Inside that string, quotes and backslashes
// get a backslash: a=b 'x' becomes 'a=b \'x\''. Only the older-server row dumps the whole database
// in custom format with --blobs, and restores with --clean --if-exists.
TEST(BackupArgs, BothBranchesAsATable)
{
    // The path holds a blank yet is expected as one unquoted element, since the tools receive a
    // list and not a shell line.
    const QString f = QStringLiteral("/var/backups/RIV2 2024/RIV220240102030405.backup");
    const ArgsCase cases[] = {
        {"plain values",
         {QStringLiteral("dbserver"), QStringLiteral("5432"), QStringLiteral("postgres"), QStringLiteral("postgres"),
          QStringLiteral("secret")},
         false,
         {QStringLiteral("--dbname=host='dbserver' port='5432' dbname='postgres' user='postgres'"),
          QStringLiteral("--no-password"), QStringLiteral("--format=tar"), QStringLiteral("--verbose"),
          QStringLiteral("--file=/var/backups/RIV2 2024/RIV220240102030405.backup"), QStringLiteral("--schema=\"RIV2\"")},
         {QStringLiteral("--dbname=host='dbserver' port='5432' dbname='postgres' user='postgres'"),
          QStringLiteral("--no-password"), QStringLiteral("--verbose"), QStringLiteral("--single-transaction"),
          QStringLiteral("--exit-on-error"), QStringLiteral("/var/backups/RIV2 2024/RIV220240102030405.backup")}},
        {"blanks, quotes, = and a leading -",
         {QStringLiteral("db host"), QStringLiteral("5433"), QStringLiteral("a=b 'x'"), QStringLiteral("-U evil\\"),
          QStringLiteral("pw")},
         false,
         {QStringLiteral("--dbname=host='db host' port='5433' dbname='a=b \\'x\\'' user='-U evil\\\\'"),
          QStringLiteral("--no-password"), QStringLiteral("--format=tar"), QStringLiteral("--verbose"),
          QStringLiteral("--file=/var/backups/RIV2 2024/RIV220240102030405.backup"), QStringLiteral("--schema=\"RIV2\"")},
         {QStringLiteral("--dbname=host='db host' port='5433' dbname='a=b \\'x\\'' user='-U evil\\\\'"),
          QStringLiteral("--no-password"), QStringLiteral("--verbose"), QStringLiteral("--single-transaction"),
          QStringLiteral("--exit-on-error"), QStringLiteral("/var/backups/RIV2 2024/RIV220240102030405.backup")}},
        {"9.2 and older: whole database, custom format, clean restore",
         {QStringLiteral("-h"), QStringLiteral("5432"), QStringLiteral("--file=x"), QStringLiteral("u"),
          QStringLiteral("pw")},
         true,
         {QStringLiteral("--dbname=host='-h' port='5432' dbname='--file=x' user='u'"), QStringLiteral("--no-password"),
          QStringLiteral("--format=custom"), QStringLiteral("--blobs"), QStringLiteral("--verbose"),
          QStringLiteral("--file=/var/backups/RIV2 2024/RIV220240102030405.backup")},
         {QStringLiteral("--dbname=host='-h' port='5432' dbname='--file=x' user='u'"), QStringLiteral("--no-password"),
          QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--verbose"),
          QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"),
          QStringLiteral("/var/backups/RIV2 2024/RIV220240102030405.backup")}},
    };
    for (const ArgsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList dump = PgDumpArguments(c.target, f, c.old92);
        const QStringList restore = PgRestoreArguments(c.target, f, c.old92);
        EXPECT_EQ(dump, c.dump);
        EXPECT_EQ(restore, c.restore);
        // The password is checked against every element of both lists, including the connection
        // string, so it can reach the tools only through their password file.
        for (const QString &a : dump + restore)
            EXPECT_FALSE(a.contains(c.target.pass)) << a.toStdString();
    }
    // Listing an archive takes only the file, with no connection parameters.
    EXPECT_EQ(PgRestoreListArguments(f), (QStringList{QStringLiteral("--list"), f}));
}

// A file name beginning with '-' comes back absolute, starting with '/', so pg_restore cannot read
// it as an option.
TEST(BackupArgs, RelativeFileBecomesAbsolute)
{
    const TPgTarget t{QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("p")};
    const QString f = PgRestoreArguments(t, QStringLiteral("-x.backup"), false).last();
    EXPECT_TRUE(f.startsWith(QLatin1Char('/'))) << f.toStdString();
    EXPECT_TRUE(f.endsWith(QStringLiteral("/-x.backup")));
}

TEST(BackupArgs, PasswordLineEscapesColonAndBackslash)
{
    struct Case {
        const char *name;
        TPgTarget t;
        QString line;
    };
    const Case cases[] = {
        {"plain", {QStringLiteral("srv"), QStringLiteral("5432"), QStringLiteral("postgres"), QStringLiteral("postgres"), QStringLiteral("pw")},
         QStringLiteral("srv:5432:postgres:postgres:pw")},
        {"colons", {QStringLiteral("fe80::1"), QStringLiteral("5432"), QStringLiteral("d:b"), QStringLiteral("u"), QStringLiteral("a:b")},
         QStringLiteral("fe80\\:\\:1:5432:d\\:b:u:a\\:b")},
        {"backslashes", {QStringLiteral("h"), QStringLiteral("1"), QStringLiteral("d"), QStringLiteral("u\\"), QStringLiteral("p\\:w\\")},
         QStringLiteral("h:1:d:u\\\\:p\\\\\\:w\\\\")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PgPassLine(c.t), c.line);
    }
}

// The file created for the tools has an absolute path and mode 0600, since libpq ignores a
// password file that others can read. It holds the escaped line plus a newline, with the multibyte
// password kept in UTF-8. remove() deletes the file and the object can create another; leaving the
// scope deletes that second file.
TEST(BackupArgs, PasswordFileIsPrivateAndGoesAway)
{
    const TPgTarget t{QStringLiteral("h"), QStringLiteral("5432"), QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("秘密:pw")};
    QString path;
    {
        TPgPassFile f;
        ASSERT_TRUE(f.create(t));
        path = f.path();
        ASSERT_TRUE(QFileInfo(path).isAbsolute());
        struct stat st {};
        ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(in.readAll()), QStringLiteral("h:5432:d:u:秘密\\:pw\n"));
        in.close();
        f.remove();
        EXPECT_FALSE(QFileInfo::exists(path));
        ASSERT_TRUE(f.create(t));
        path = f.path();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Only a SCHEMA entry naming RIV2 counts. A different schema, a RIV2 table without the schema
// entry, or an empty listing all give false.
TEST(BackupArgs, ArchiveListingMustNameTheSchema)
{
    struct Case {
        const char *name;
        QString listing;
        bool names;
    };
    const Case cases[] = {
        {"schema entry", QStringLiteral(";\n; Archive created at 2024-01-01\n5; 2615 16385 SCHEMA - RIV2 postgres\n"), true},
        {"other schema only", QStringLiteral("5; 2615 16385 SCHEMA - RIV3 postgres\n6; 2615 1 SCHEMA - public pg\n"), false},
        {"table of RIV2 only", QStringLiteral("220; 1259 16390 TABLE RIV2 D_INPDT postgres\n"), false},
        {"empty", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ListNamesSchema(c.listing), c.names);
    }
}

// The name is RIV2 followed by the given time as yyyyMMddhhmmss, so two backups in the same second
// would share a name.
TEST(BackupArgs, FileNameCarriesTheGivenTime)
{
    EXPECT_EQ(BackupFileName(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), QStringLiteral("RIV220240102030405.backup"));
    EXPECT_EQ(BackupFileName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), QStringLiteral("RIV220241231235959.backup"));
}

// The program's password and service name are borrowed only when host, port and user all match the
// program's connection and no password was typed. The database may differ: the first case targets
// 'other' yet gets service='RIV2'. A typed password wins, and a different port, server or user
// gets neither.
TEST(BackupArgs, ServiceOnlyWhenReachedAsTheProgram)
{
    const TPgTarget own{QStringLiteral("127.0.0.1"), QStringLiteral("5433"), QStringLiteral("riv2"),
                        QStringLiteral("postgres"), QStringLiteral("p:w"), QStringLiteral("RIV2")};
    struct Case {
        const char *name;
        TPgTarget typed;
        QString pass;
        QString conninfo;
    };
    const Case cases[] = {
        {"the program's server, another database",
         {QStringLiteral("127.0.0.1"), QStringLiteral("5433"), QStringLiteral("other"), QStringLiteral("postgres"), QString()},
         QStringLiteral("p:w"), QStringLiteral("service='RIV2' host='127.0.0.1' port='5433' dbname='other' user='postgres'")},
        {"a password typed", {QStringLiteral("127.0.0.1"), QStringLiteral("5433"), QStringLiteral("riv2"), QStringLiteral("postgres"), QStringLiteral("t")},
         QStringLiteral("t"), QStringLiteral("host='127.0.0.1' port='5433' dbname='riv2' user='postgres'")},
        {"another port", {QStringLiteral("127.0.0.1"), QStringLiteral("5432"), QStringLiteral("riv2"), QStringLiteral("postgres"), QString()},
         QString(), QStringLiteral("host='127.0.0.1' port='5432' dbname='riv2' user='postgres'")},
        {"another server", {QStringLiteral("db2"), QStringLiteral("5433"), QStringLiteral("riv2"), QStringLiteral("postgres"), QString()},
         QString(), QStringLiteral("host='db2' port='5433' dbname='riv2' user='postgres'")},
        {"another user", {QStringLiteral("127.0.0.1"), QStringLiteral("5433"), QStringLiteral("riv2"), QStringLiteral("admin"), QString()},
         QString(), QStringLiteral("host='127.0.0.1' port='5433' dbname='riv2' user='admin'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPgTarget t = ReachLikeTheProgram(c.typed, own);
        EXPECT_EQ(t.pass, c.pass);
        EXPECT_EQ(ConnInfo(t), c.conninfo);
    }
    // Without a connection nothing is borrowed.
    EXPECT_EQ(ReachLikeTheProgram(cases[0].typed, TPgTarget{}).pass, QString());
}

// The tool's error text, in English or Japanese, maps to one hint. An unknown host asks to check
// the server name. A refused connection or a missing socket asks for server and port. Failed
// authentication, a missing database and a pg_hba refusal each get their own hint. Any other
// connection failure asks to check all five fields, and non-connection errors get none.
TEST(BackupArgs, ConnectionHintNamesWhatToCheck)
{
    const QString serverPort = QStringLiteral("サーバー名とPortを確認してください（このサーバーとPortでデータベースサーバーが動いていません）。");
    const QString all = QStringLiteral("サーバー名、Port、DataBase、ユーザーID、パスワードを確認してください。");
    struct Case {
        const char *name;
        QString lines;
        QString hint;
    };
    const Case cases[] = {
        {"host name unknown",
         QStringLiteral("pg_dump: error: could not translate host name \"dbsrv\" to address: Name or service not known"),
         QStringLiteral("サーバー名を確認してください（このサーバー名は見つかりません）。")},
        {"host name unknown, Japanese", QStringLiteral("pg_dump: エラー: ホスト名\"dbsrv\"をアドレスに変換できませんでした: 不明な名前です"),
         QStringLiteral("サーバー名を確認してください（このサーバー名は見つかりません）。")},
        {"refused", QStringLiteral("pg_dump: error: connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
                                   "\tIs the server running on that host and accepting TCP/IP connections?"),
         serverPort},
        {"refused, Japanese", QStringLiteral("\"127.0.0.1\"、ポート1のサーバーへの接続に失敗しました: 接続を拒否されました\n"
                                             "\tサーバーはそのホスト上で稼働していてTCP/IP接続を受け付けていますか?"),
         serverPort},
        {"socket", QStringLiteral("connection to server on socket \"/tmp/.s.PGSQL.5432\" failed: No such file or directory\n"
                                  "\tIs the server running locally and accepting connections on that socket?"),
         serverPort},
        {"password wrong, Japanese server",
         QStringLiteral("\"127.0.0.1\"、ポート5432のサーバーへの接続に失敗しました: 致命的エラー:  ユーザー\"u\"のパスワード認証に失敗しました"),
         QStringLiteral("ユーザーIDとパスワードを確認してください。")},
        {"database missing, Japanese server",
         QStringLiteral("\"h\"、ポート5432のサーバーへの接続に失敗しました: 致命的エラー:  データベース\"x\"は存在しません"),
         QStringLiteral("DataBaseを確認してください（このデータベースはサーバーにありません）。")},
        {"not admitted",
         QStringLiteral("connection to server at \"h\", port 5432 failed: FATAL:  no pg_hba.conf entry for host \"10.0.0.5\", user \"u\", database \"d\", no encryption"),
         QStringLiteral("サーバー名、DataBase、ユーザーIDを確認してください（この組み合わせの接続をサーバーが許可していません）。")},
        {"other connection failure", QStringLiteral("pg_dump: error: connection to server at \"h\", port 5432 failed: SSL error"), all},
        // Not about reaching the server: no hint.
        {"a role named by the archive",
         QStringLiteral("pg_restore: error: could not execute query: ERROR:  role \"x\" does not exist"), QString()},
        {"output file", QStringLiteral("pg_dump: error: could not open output file \"/x\": Permission denied"), QString()},
        {"nothing", QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConnectionHint(c.lines), c.hint);
    }
}
