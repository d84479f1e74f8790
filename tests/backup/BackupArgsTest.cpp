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

struct ArgsCase {
    const char *name;
    TPgTarget target;
    bool old92;
    QStringList dump;
    QStringList restore;
};

}  // namespace

TEST(BackupArgs, BothBranchesAsATable)
{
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
        for (const QString &a : dump + restore)
            EXPECT_FALSE(a.contains(c.target.pass)) << a.toStdString();
    }
    EXPECT_EQ(PgRestoreListArguments(f), (QStringList{QStringLiteral("--list"), f}));
}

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

TEST(BackupArgs, FileNameCarriesTheGivenTime)
{
    EXPECT_EQ(BackupFileName(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))), QStringLiteral("RIV220240102030405.backup"));
    EXPECT_EQ(BackupFileName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))), QStringLiteral("RIV220241231235959.backup"));
}
