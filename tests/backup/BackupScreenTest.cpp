// The backup and restore screens against the harness's PostgreSQL 15 tools
// and fake tools: validation, truthful results, and a database that a
// failed restore leaves exactly as it was.

#include "CoreDbTest.h"
#include "FrmBackUpU.h"
#include "FrmMainMenuU.h"
#include "FrmRestoreU.h"
#include "Seed.h"
#include "ui/Ui.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// Folder of the harness's PostgreSQL 15 client tools, where the real pg_dump and pg_restore are
// run from.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// A login that must give a password (the harness trusts every other one).
const QString kPwUser = QStringLiteral("riv2pw");
// The password holds ':' and '\', so each place it is written into a password file has to escape
// both.
const QString kPw = QStringLiteral("s3:cr\\et");

// Mode bits of a file.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    // A failed stat gives 0, so a missing file can never pass a 0600 check.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

// Sets an environment variable for one scope; unset again (as the harness
// leaves it) afterwards.
struct EnvGuard {
    QByteArray name;
    // The value is converted with toLocal8Bit, the encoding the process environment uses.
    EnvGuard(const char *n, const QString &v) : name(n) { qputenv(n, v.toLocal8Bit()); }
    ~EnvGuard() { qunsetenv(name.constData()); }
};

// The process umask for one scope.
struct UmaskGuard {
    mode_t old;
    // umask returns the previous mask, which the destructor puts back.
    explicit UmaskGuard(mode_t m) : old(::umask(m)) {}
    ~UmaskGuard() { ::umask(old); }
};

class BackupScreenTest : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        ui = std::make_unique<UiScript>();
        ASSERT_TRUE(tmp.isValid());
        // Each test starts without stored settings.
        EnsureAppFolder();
        QFile::remove(IniFileName());
        // Rows that tell the databases apart.
        insertEvaluation(conn(), Evaluation(1, 10, 0, 1, QStringLiteral("2024-05-01 10:00")).item("A01", 1));
        insertEvaluation(conn(), Evaluation(2, 10, 0, 0, QStringLiteral("2024-05-02 10:00")));
        exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"STR1\") VALUES (77, '元のデータ')"));
    }
    void TearDown() override
    {
        ui.reset();
        CoreDbTest::TearDown();
    }

    QString dir() const { return tmp.path(); }

    // A shell script standing for a tool: records its arguments, the
    // password file it was given (path, text, mode) and its environment,
    // then runs `body`.
    QString fakeTool(const QString &name, const QString &body)
    {
        const QString path = dir() + QStringLiteral("/") + name;
        const QString log = dir() + QStringLiteral("/") + name + QStringLiteral(".log");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // QString::arg replaces only %1, the record prefix; printf's %s and stat's %a are not
        // digit markers and pass through. The argument record is appended with >>, so runs
        // accumulate. The other records are overwritten on each run.
        f.write(QStringLiteral("#!/bin/sh\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1.args'\n"
                               "printf '%s\\n' \"$PGPASSFILE\" > '%1.passpath'\n"
                               "cat \"$PGPASSFILE\" > '%1.pass'\n"
                               "stat -c %a \"$PGPASSFILE\" > '%1.mode'\n"
                               "env > '%1.env'\n")
                    .arg(log)
                    .toUtf8()
                + body.toUtf8() + "\n");
        f.close();
        // Owner-only read, write and execute. Without the execute bit the screens' validation
        // would call the tool wrong.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }
    QString logOf(const QString &name, const char *what)
    {
        // A record that was never written reads as empty, which is how a test proves the tool did
        // not start.
        QFile f(dir() + QStringLiteral("/") + name + QStringLiteral(".log.") + QString::fromLatin1(what));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    template <class TForm>
    void fill(TForm &f, const QString &db, const QString &tool)
    {
        f.edtServer->setText(QStringLiteral("127.0.0.1"));
        f.edtPort->setText(QString::number(PgHarness::instance().port()));
        f.edtDb->setText(db);
        f.edtUser->setText(QStringLiteral("postgres"));
        // A password with ':' and '\' checks the escaping in the tool's private password file.
        f.edtPass->setText(QStringLiteral("pa:ss\\word"));
        f.edtExePath->setText(tool);
    }

    // Backs `db` up through the screen into `folder`; the file written or
    // empty.
    QString backUp(const QString &db, const QString &folder, bool old92 = false)
    {
        TFrmBackUp f;
        f.show();
        fill(f, db, kBin + QStringLiteral("pg_dump"));
        f.edtOutPath->setText(folder);
        f.cbPostVer->setChecked(old92);
        // A yes is queued for the confirmation question. The click runs the whole backup before it
        // returns, since the result is read right after it.
        ui->answers.enqueue(true);
        f.bbtnBackUp->click();
        return f.FstrLastFile;
    }

    void restore(const QString &db, const QString &file, const QString &tool, bool old92 = false)
    {
        TFrmRestore f;
        f.show();
        fill(f, db, tool);
        f.edtBackFile->setText(file);
        f.cbPostVer->setChecked(old92);
        ui->answers.enqueue(true);
        f.bbtnBackUp->click();
    }

    // The rows of a few tables of database `db`.
    QStringList rowsIn(const QString &db)
    {
        // A separate connection named INSPECT sees only committed rows and can open databases
        // other than the test's own. Each table's rows are followed by a '--' marker, with NULLs
        // written as NULL.
        db::Connection c(QStringLiteral("INSPECT"));
        c.open(db, QStringLiteral("postgres"), QString());
        QStringList out;
        for (const QString &sql :
             {QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" ORDER BY \"INPKNO\", \"RNO\""),
              QStringLiteral("SELECT * FROM \"RIV2\".\"M_SYSTEM\" ORDER BY \"CODE\""),
              QStringLiteral("SELECT * FROM \"RIV2\".\"M_USER\" ORDER BY \"USERID\", \"RNO\""),
              QStringLiteral("SELECT * FROM \"RIV2\".\"M_HKIJUN\" ORDER BY 1, 2, 3, 4")}) {
            out << rowsOf(c, sql, QStringLiteral("NULL"));
            out << QStringLiteral("--");
        }
        return out;
    }
    QStringList schemasIn(const QString &db)
    {
        db::Connection c(QStringLiteral("INSPECT"));
        c.open(db, QStringLiteral("postgres"), QString());
        // LIKE 'RIV2%' also matches a renamed copy such as RIV2_BEFORE_RESTORE, so a set-aside
        // schema left behind would show.
        return rowsOf(c, QStringLiteral("SELECT \"nspname\" FROM \"pg_catalog\".\"pg_namespace\" WHERE \"nspname\" LIKE 'RIV2%' ORDER BY 1"),
                      QString());
    }
    QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    // The login kPwUser (a superuser) that the server admits over TCP only
    // with its password kPw.
    static void ensurePasswordLogin()
    {
        // The static flag makes this setup run once per process, since the role and the changed
        // pg_hba.conf remain on the harness server for every later test.
        static bool done = false;
        if (done)
            return;
        PgHarness &h = PgHarness::instance();
        h.psql(QStringLiteral("postgres"),
               QStringLiteral("CREATE ROLE %1 LOGIN SUPERUSER PASSWORD '%2'").arg(kPwUser, kPw));
        QFile hba(h.dir() + QStringLiteral("/data/pg_hba.conf"));
        ASSERT_TRUE(hba.open(QIODevice::ReadOnly));
        const QByteArray rules = hba.readAll();
        hba.close();
        ASSERT_TRUE(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The new rule goes first because pg_hba.conf is matched top down and the first matching
        // line decides. Placed after the trusting rules, it would never apply.
        hba.write("host all " + kPwUser.toUtf8() + " 127.0.0.1/32 scram-sha-256\n" + rules);
        hba.close();
        h.psql(QStringLiteral("postgres"), QStringLiteral("SELECT pg_reload_conf()"));
        // The server reads the rules when it gets round to it.
        for (int i = 0; i < 100; ++i) {
            db::Connection c(QStringLiteral("PWPROBE"));
            try {
                c.open(QStringLiteral("postgres"), kPwUser, QString());
            } catch (const db::DbError &) {
                done = true;
                return;
            }
            QThread::msleep(50);
        }
        FAIL() << "the server still admits " << kPwUser.toStdString() << " without a password";
    }

    // A service of the harness's service file for this test's database that
    // holds kPw.
    QString serviceWithPassword()
    {
        // The section name is the test database's name plus 'pw', so it cannot clash with the
        // harness's own section. Each call appends another section to the file.
        const QString name = service + QStringLiteral("pw");
        QFile f(PgHarness::instance().dir() + QStringLiteral("/pg_service.conf"));
        EXPECT_TRUE(f.open(QIODevice::Append));
        f.write(QStringLiteral("[%1]\nhost=127.0.0.1\nport=%2\ndbname=%3\npassword=%4\n\n")
                    .arg(name)
                    .arg(PgHarness::instance().port())
                    .arg(service, kPw)
                    .toUtf8());
        return name;
    }

    // A user's password file (owner-only) with `line`.
    QString passwordFile(const QString &line)
    {
        const QString path = dir() + QStringLiteral("/user.pgpass");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(line.toUtf8() + '\n');
        f.close();
        // Owner-only read and write, since libpq ignores a password file that others can read.
        // Each call truncates and rewrites the same path.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

    std::unique_ptr<UiScript> ui;
    QTemporaryDir tmp;
};

}  // namespace

TEST_F(BackupScreenTest, ScreensAreOnTheMainMenu)
{
    // N7 and N8 are the codes under which the two screens must be registered on the main menu.
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("N7")));
    EXPECT_TRUE(IsMainMenuScreenRegistered(QStringLiteral("N8")));
}

// With nothing saved, the backup screen shows the program's own connection, with an empty, masked
// password box. Once saved, an empty database and port come back as postgres and 5432. The restore
// screen shares the server and the older-server switch but has its own, empty tool path, and its
// save message has the caption RIV2.
TEST_F(BackupScreenTest, SettingsLoadWithPresetsAndSave)
{
    {
        // Nothing saved: the program's own connection.
        TFrmBackUp f;
        f.show();
        EXPECT_EQ(f.edtServer->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(f.edtDb->text(), service);
        EXPECT_EQ(f.edtPort->text(), QString::number(PgHarness::instance().port()));
        EXPECT_EQ(f.edtUser->text(), QStringLiteral("postgres"));
        EXPECT_EQ(f.edtPass->text(), QString());
        EXPECT_EQ(f.edtPass->echoMode(), QLineEdit::Password);
        f.edtServer->setText(QStringLiteral("srv"));
        f.edtDb->setText(QString());
        f.edtPort->setText(QString());
        f.edtUser->setText(QStringLiteral("postgres"));
        f.edtPass->setText(QStringLiteral("pw"));
        f.edtExePath->setText(QStringLiteral("/usr/bin/pg_dump"));
        f.edtOutPath->setText(QStringLiteral("/srv/backup"));
        f.cbPostVer->setChecked(true);
        f.bbtnParamSave->click();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("設定保存しました。")});
        EXPECT_EQ(ui->last()->caption, QStringLiteral("バックアップ"));
    }
    {
        TFrmBackUp f;
        f.show();
        EXPECT_EQ(f.edtServer->text(), QStringLiteral("srv"));
        EXPECT_EQ(f.edtDb->text(), QStringLiteral("postgres"));
        EXPECT_EQ(f.edtPort->text(), QStringLiteral("5432"));
        EXPECT_EQ(f.edtUser->text(), QStringLiteral("postgres"));
        // The password is never stored.
        EXPECT_EQ(f.edtPass->text(), QString());
        EXPECT_EQ(f.edtExePath->text(), QStringLiteral("/usr/bin/pg_dump"));
        EXPECT_EQ(f.edtOutPath->text(), QStringLiteral("/srv/backup"));
        EXPECT_TRUE(f.cbPostVer->isChecked());
    }
    TFrmRestore r;
    r.show();
    EXPECT_EQ(r.edtServer->text(), QStringLiteral("srv"));
    EXPECT_EQ(r.edtExePath->text(), QString());
    EXPECT_TRUE(r.cbPostVer->isChecked());
    r.edtExePath->setText(QStringLiteral("/usr/bin/pg_restore"));
    r.cbPostVer->setChecked(false);
    ui->clear();
    r.bbtnParamSave->click();
    EXPECT_EQ(ui->last()->caption, QStringLiteral("RIV2"));
    QString v;
    // Both tool paths live in section BACKUP under separate keys, so saving the restore screen
    // leaves the pg_dump path in place.
    ReadIniStr(QStringLiteral("BACKUP"), QStringLiteral("PGRESTORE"), v);
    EXPECT_EQ(v, QStringLiteral("/usr/bin/pg_restore"));
    ReadIniStr(QStringLiteral("BACKUP"), QStringLiteral("PGDUMP"), v);
    EXPECT_EQ(v, QStringLiteral("/usr/bin/pg_dump"));
    // Starting at -1 proves the key was read; the unchecked switch is stored as 0.
    int ver = -1;
    ReadIniInt(QStringLiteral("BACKUP"), QStringLiteral("POSTVER"), ver);
    EXPECT_EQ(ver, 0);
}

TEST_F(BackupScreenTest, ValidationOfBothScreens)
{
    // The fake tool exits 0, so only the checks on its path matter here, never what it does.
    const QString exe = fakeTool(QStringLiteral("tool"), QStringLiteral("exit 0"));
    const QString plainFile = dir() + QStringLiteral("/plain.backup");
    // An empty ordinary file serves as a valid backup file for the restore screen, and as a tool
    // path that is neither executable nor a folder.
    QFile(plainFile).open(QIODevice::WriteOnly);
    struct Case {
        const char *name;
        std::function<void(TFrmPgToolBase &)> change;
        QString dumpText;     // empty: backup accepted by validation
        QString restoreText;  // empty: restore accepted
    };
    // Each case changes one field of an otherwise valid screen and expects one message, the same
    // on both screens except for the tool's name. An empty password is accepted: when the tool
    // path is cleared as well, the next check, the tool's, is what reports. '$1538' is refused as
    // not numeric.
    const Case cases[] = {
        {"server blank", [](TFrmPgToolBase &f) { f.edtServer->setText(QStringLiteral("  ")); },
         QStringLiteral("サーバー名が未入力です。"), QStringLiteral("サーバー名が未入力です。")},
        {"database empty", [](TFrmPgToolBase &f) { f.edtDb->clear(); }, QStringLiteral("DataBaseが未入力です。"),
         QStringLiteral("DataBaseが未入力です。")},
        {"port empty", [](TFrmPgToolBase &f) { f.edtPort->clear(); }, QStringLiteral("Portが未入力です。"),
         QStringLiteral("Portが未入力です。")},
        {"port with a letter", [](TFrmPgToolBase &f) { f.edtPort->setText(QStringLiteral("54a2")); },
         QStringLiteral("Portが数値以外です。"), QStringLiteral("Portが数値以外です。")},
        {"port in hexadecimal", [](TFrmPgToolBase &f) { f.edtPort->setText(QStringLiteral("$1538")); },
         QStringLiteral("Portが数値以外です。"), QStringLiteral("Portが数値以外です。")},
        {"user empty", [](TFrmPgToolBase &f) { f.edtUser->clear(); }, QStringLiteral("ユーザーIDが未入力です。"),
         QStringLiteral("ユーザーIDが未入力です。")},
        {"password empty: left to the tools, the tool tested next",
         [](TFrmPgToolBase &f) {
             f.edtPass->clear();
             f.edtExePath->clear();
         },
         QStringLiteral("pg_dump.exeが未指定です。"), QStringLiteral("pg_restore.exeが未指定です。")},
        {"password empty", [](TFrmPgToolBase &f) { f.edtPass->clear(); }, QString(), QString()},
        {"tool empty", [](TFrmPgToolBase &f) { f.edtExePath->clear(); }, QStringLiteral("pg_dump.exeが未指定です。"),
         QStringLiteral("pg_restore.exeが未指定です。")},
        {"tool missing", [this](TFrmPgToolBase &f) { f.edtExePath->setText(dir() + QStringLiteral("/nothing")); },
         QStringLiteral("pg_dump.exeの指定が間違っています。"), QStringLiteral("pg_restore.exeの指定が間違っています。")},
        {"tool not executable", [plainFile](TFrmPgToolBase &f) { f.edtExePath->setText(plainFile); },
         QStringLiteral("pg_dump.exeの指定が間違っています。"), QStringLiteral("pg_restore.exeの指定が間違っています。")},
        {"tool a folder", [this](TFrmPgToolBase &f) { f.edtExePath->setText(dir()); },
         QStringLiteral("pg_dump.exeの指定が間違っています。"), QStringLiteral("pg_restore.exeの指定が間違っています。")},
        {"all given", [](TFrmPgToolBase &) {}, QString(), QString()},
    };
    // A new pair of screens per case keeps one case's edits out of the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFrmBackUp b;
        b.show();
        fill(b, service, exe);
        b.edtOutPath->setText(dir());
        c.change(b);
        ui->clear();
        EXPECT_EQ(b.ValidateBackupInput(), c.dumpText.isEmpty());
        EXPECT_EQ(ui->texts().join(QLatin1Char('|')), c.dumpText);
        if (!c.dumpText.isEmpty()) {
            EXPECT_EQ(ui->last()->caption, QStringLiteral("バックアップ"));
        }

        TFrmRestore r;
        r.show();
        fill(r, service, exe);
        r.edtBackFile->setText(plainFile);
        c.change(r);
        ui->clear();
        EXPECT_EQ(r.ValidateRestoreInput(), c.restoreText.isEmpty());
        EXPECT_EQ(ui->texts().join(QLatin1Char('|')), c.restoreText);
        if (!c.restoreText.isEmpty()) {
            EXPECT_EQ(ui->last()->caption, QStringLiteral("RIV2"));
        }
    }

    // The screens' own file and folder.
    struct PathCase {
        const char *name;
        QString path;
        QString text;
    };
    // The backup folder may not be empty, missing or a plain file; a file counts as a folder that
    // does not exist.
    const PathCase folders[] = {
        {"empty", QString(), QStringLiteral("バックアップ保存先を指定してください。")},
        {"missing", dir() + QStringLiteral("/none"), QStringLiteral("バックアップ保存先が存在しません。")},
        {"a file", plainFile, QStringLiteral("バックアップ保存先が存在しません。")},
    };
    for (const PathCase &c : folders) {
        SCOPED_TRACE(c.name);
        TFrmBackUp b;
        b.show();
        fill(b, service, exe);
        b.edtOutPath->setText(c.path);
        ui->clear();
        EXPECT_FALSE(b.ValidateBackupInput());
        EXPECT_EQ(ui->texts(), QStringList{c.text});
    }
    // A path of blanks counts as empty. A folder is refused like a missing file.
    const PathCase files[] = {
        {"empty", QStringLiteral("   "), QStringLiteral("バックアップファイルが未指定です。")},
        {"missing", dir() + QStringLiteral("/none.backup"), QStringLiteral("バックアップファイルの指定が間違っています。")},
        {"a folder", dir(), QStringLiteral("バックアップファイルの指定が間違っています。")},
    };
    for (const PathCase &c : files) {
        SCOPED_TRACE(c.name);
        TFrmRestore r;
        r.show();
        fill(r, service, exe);
        r.edtBackFile->setText(c.path);
        ui->clear();
        EXPECT_FALSE(r.ValidateRestoreInput());
        EXPECT_EQ(ui->texts(), QStringList{c.text});
    }
}

// Answering no runs nothing, so the tool's argument record was never written.
TEST_F(BackupScreenTest, NoAnswerRunsNothing)
{
    const QString exe = fakeTool(QStringLiteral("pg_dump"), QStringLiteral("exit 0"));
    TFrmBackUp f;
    f.show();
    fill(f, service, exe);
    f.edtOutPath->setText(dir());
    ui->answers.enqueue(false);
    f.bbtnBackUp->click();
    EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("実行してよろしいですか？")});
    EXPECT_EQ(ui->last()->caption, QStringLiteral("バックアップ"));
    EXPECT_EQ(logOf(QStringLiteral("pg_dump"), "args"), QString());
}

// A full round trip with the real tools. The name must be RIV2 plus 14 digits, its date part
// matching the server's own date, and must be the only file written. Restoring into a fresh
// database with a different row makes its rows match the source and leaves only the RIV2 schema.
TEST_F(BackupScreenTest, BackupAndRestoreIntoAnotherDatabaseGiveTheSameRows)
{
    const QString out = dir() + QStringLiteral("/out");
    QDir().mkpath(out);
    const QString serverTime = scalar(QStringLiteral("SELECT TO_CHAR(NOW(),'YYYYMMDD')"));
    const QString file = backUp(service, out);
    ASSERT_FALSE(file.isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui->texts(), (QStringList{QStringLiteral("実行してよろしいですか？"), QStringLiteral("バックアップ終了しました。")}));
    const QString name = QFileInfo(file).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RIV2\\d{14}\\.backup$")).match(name).hasMatch()) << name.toStdString();
    EXPECT_TRUE(name.startsWith(QStringLiteral("RIV2") + serverTime));
    EXPECT_EQ(filesIn(out), QStringList{name});

    // Another installed database with other rows.
    const QString other = PgHarness::instance().freshDatabase();
    PgHarness::instance().psql(other, QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"STR1\") VALUES (88, '別のデータ')"));
    ASSERT_NE(rowsIn(other), rowsIn(service));
    ui->clear();
    restore(other, file, kBin + QStringLiteral("pg_restore"));
    EXPECT_EQ(ui->texts(), (QStringList{QStringLiteral("全てのデータが置き換えられます。実行してよろしいですか？"),
                                        QStringLiteral("リストアー終了しました。")}));
    EXPECT_EQ(rowsIn(other), rowsIn(service));
    EXPECT_EQ(schemasIn(other), QStringList{QStringLiteral("RIV2")});

    // And into a database without the schema at all.
    const QString empty = PgHarness::instance().emptyDatabase();
    ui->clear();
    restore(empty, file, kBin + QStringLiteral("pg_restore"));
    EXPECT_EQ(ui->last()->text, QStringLiteral("リストアー終了しました。"));
    EXPECT_EQ(rowsIn(empty), rowsIn(service));
}

// The older-server branch writes a custom-format archive. Restoring it with the same switch on
// gives the source's rows.
TEST_F(BackupScreenTest, OlderServerBranchBacksUpTheWholeDatabaseAndRestoresClean)
{
    const QString file = backUp(service, dir(), true);
    ASSERT_FALSE(file.isEmpty()) << ui->texts().join(QLatin1Char('|')).toStdString();
    // A custom-format archive starts with "PGDMP".
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    EXPECT_EQ(in.read(5), QByteArray("PGDMP"));
    in.close();

    const QString other = PgHarness::instance().freshDatabase();
    PgHarness::instance().psql(other, QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"STR1\") VALUES (88, '別のデータ')"));
    ui->clear();
    restore(other, file, kBin + QStringLiteral("pg_restore"), true);
    EXPECT_EQ(ui->last()->text, QStringLiteral("リストアー終了しました。")) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rowsIn(other), rowsIn(service));
}

TEST_F(BackupScreenTest, FailingDumpIsReportedAndLeavesNoFile)
{
    // The fake writes two error lines, creates a partial file at the path after --file=, and exits
    // 1.
    const QString exe = fakeTool(QStringLiteral("pg_dump"),
                                 QStringLiteral("echo 'pg_dump: last step' >&2\n"
                                                "echo 'pg_dump: error: connection to server failed' >&2\n"
                                                "for a in \"$@\"; do case \"$a\" in --file=*) echo partial > \"${a#--file=}\";; esac; done\n"
                                                "exit 1"));
    TFrmBackUp f;
    f.show();
    fill(f, service, exe);
    // A trailing '/' on the folder still yields a single slash before RIV2 in the file argument.
    f.edtOutPath->setText(dir() + QStringLiteral("/"));
    const QStringList before = filesIn(dir());
    ui->answers.enqueue(true);
    f.bbtnBackUp->click();
    // The second message is the failure: its first line, then the all-fields hint, then the tool's
    // stderr lines in order. No file is recorded, the log shows the tool's line, and the button is
    // enabled again.
    ASSERT_EQ(ui->messages.size(), 2);
    EXPECT_EQ(ui->messages[1].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui->messages[1].caption, QStringLiteral("バックアップ"));
    EXPECT_EQ(ui->messages[1].text, QStringLiteral("バックアップに失敗しました。\n"
                                                   "サーバー名、Port、DataBase、ユーザーID、パスワードを確認してください。\n"
                                                   "pg_dump: last step\n"
                                                   "pg_dump: error: connection to server failed"));
    EXPECT_TRUE(f.FstrLastFile.isEmpty());
    EXPECT_TRUE(f.memLog->toPlainText().contains(QStringLiteral("connection to server failed")));
    // No backup and no partial file; only the fake tool's own records.
    QStringList after = filesIn(dir());
    for (const QString &b : before)
        after.removeAll(b);
    // The fake's own pg_dump.log.* records are the only new files allowed, so the partial file
    // must have been deleted.
    after.removeIf([](const QString &n) { return n.startsWith(QStringLiteral("pg_dump.log")); });
    EXPECT_EQ(after, QStringList());
    EXPECT_TRUE(f.bbtnBackUp->isEnabled());

    // What the tool was given: arguments without the password, the password
    // only in its private file, which is gone now.
    const QStringList args = logOf(QStringLiteral("pg_dump"), "args").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Six arguments, as in the non-older-server dump list. The password appears in none of them.
    ASSERT_EQ(args.size(), 6);
    EXPECT_EQ(args[0], QStringLiteral("--dbname=host='127.0.0.1' port='%1' dbname='%2' user='postgres'")
                           .arg(PgHarness::instance().port())
                           .arg(service));
    EXPECT_EQ(args[5], QStringLiteral("--schema=\"RIV2\""));
    EXPECT_TRUE(args[4].startsWith(QStringLiteral("--file=") + dir() + QStringLiteral("/RIV2")));
    for (const QString &a : args)
        EXPECT_FALSE(a.contains(QStringLiteral("ss\\word"))) << a.toStdString();
    // The tool read the escaped line from a 0600 file. That file is gone after the run, and no
    // PGPASSWORD was in the tool's environment.
    EXPECT_EQ(logOf(QStringLiteral("pg_dump"), "pass"),
              QStringLiteral("127.0.0.1:%1:%2:postgres:pa\\:ss\\\\word\n").arg(PgHarness::instance().port()).arg(service));
    EXPECT_EQ(logOf(QStringLiteral("pg_dump"), "mode"), QStringLiteral("600\n"));
    const QString passPath = logOf(QStringLiteral("pg_dump"), "passpath").trimmed();
    ASSERT_FALSE(passPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(passPath));
    EXPECT_FALSE(logOf(QStringLiteral("pg_dump"), "env").contains(QStringLiteral("PGPASSWORD=")));
}

TEST_F(BackupScreenTest, ToolThatCannotStartIsAFailure)
{
    const QString exe = fakeTool(QStringLiteral("pg_dump"), QStringLiteral("exit 0"));
    TFrmBackUp f;
    f.show();
    fill(f, service, exe);
    f.edtOutPath->setText(dir());
    // Gone between the check and the run.
    QFile::remove(exe);
    ui->answers.enqueue(true);
    f.RunPgDump();
    ASSERT_FALSE(ui->messages.isEmpty());
    EXPECT_TRUE(ui->last()->text.startsWith(QStringLiteral("バックアップに失敗しました。")));
    EXPECT_TRUE(f.FstrLastFile.isEmpty());
}

TEST_F(BackupScreenTest, FailedRestoresLeaveTheDatabaseAsItWas)
{
    const QString file = backUp(service, dir());
    ASSERT_FALSE(file.isEmpty());
    // The database changes after the backup, so a restore would be visible.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = '後の変更' WHERE \"CODE\" = 77"));
    const QStringList before = rowsIn(service);

    const QString corrupt = dir() + QStringLiteral("/corrupt.backup");
    {
        QFile src(file);
        src.open(QIODevice::ReadOnly);
        QByteArray data = src.readAll();
        QFile dst(corrupt);
        dst.open(QIODevice::WriteOnly);
        // Keeps only the first third of a real archive; cutLate keeps two thirds.
        dst.write(data.left(data.size() / 3));
    }
    const QString empty = dir() + QStringLiteral("/empty.backup");
    QFile(empty).open(QIODevice::WriteOnly);
    auto bytesFile = [this](const char *name, const QByteArray &bytes) {
        const QString path = dir() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    };
    QByteArray whole;
    {
        QFile src(file);
        src.open(QIODevice::ReadOnly);
        whole = src.readAll();
    }
    const QString cutLate = bytesFile("late.backup", whole.left(whole.size() * 2 / 3));
    const QString nuls = bytesFile("nul.backup", QByteArray(64 * 1024, '\0'));
    // The noise bytes come from a fixed formula, so the file is the same on every run.
    QByteArray noise(1024 * 1024, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const QString random = bytesFile("noise.backup", noise);
    const QString script = bytesFile("script.backup", "DROP SCHEMA \"RIV2\" CASCADE;\nCREATE SCHEMA \"RIV2\";\n");
    const QString notAnArchive = dir() + QStringLiteral("/text.backup");
    {
        QFile t(notAnArchive);
        t.open(QIODevice::WriteOnly);
        t.write("5; 2615 16385 SCHEMA - RIV2 postgres\n");
    }
    // Lists the schema, notes which schemas the target holds while it
    // runs, then fails.
    const QString failing = fakeTool(
        QStringLiteral("pg_restore"),
        QStringLiteral("if [ \"$1\" = --list ]; then echo '5; 2615 16385 SCHEMA - RIV2 postgres'; exit 0; fi\n"
                       "psql -X -A -t -h 127.0.0.1 -p %1 -U postgres -d %2 -c \"SELECT string_agg(nspname, ',' ORDER BY nspname)"
                       " FROM pg_namespace WHERE nspname LIKE 'RIV2%%'\" > '%3/during'\n"
                       "echo 'pg_restore: error: could not execute query' >&2\n"
                       "exit 1")
            .arg(PgHarness::instance().port())
            .arg(service, dir()));
    const QString real = kBin + QStringLiteral("pg_restore");
    const QString bad = QStringLiteral("リストアーに失敗しました。データベースは変更されていません。");
    const QString wrongFile = QStringLiteral("バックアップファイルの指定が間違っています。");
    struct Case {
        const char *name;
        QString db;
        QString file;
        QString tool;
        QString message;
    };
    // An empty message accepts either failure text: for a cut archive the screen may refuse the
    // file or fail the restore.
    const Case cases[] = {
        {"corrupt file", service, corrupt, real, QString()},
        {"empty file", service, empty, real, wrongFile},
        {"text file", service, notAnArchive, real, wrongFile},
        {"cut at two thirds", service, cutLate, real, QString()},
        {"NUL bytes", service, nuls, real, wrongFile},
        {"1 MB of noise", service, random, real, wrongFile},
        {"an SQL script that drops the schema", service, script, real, wrongFile},
        {"tool exits 1", service, file, failing, bad},
        {"unknown database", QStringLiteral("nosuchdb"), file, real, bad},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        restore(c.db, c.file, c.tool);
        ASSERT_EQ(ui->messages.size(), 2);
        EXPECT_EQ(ui->messages[1].kind, Ui::Kind::Warning);
        EXPECT_EQ(ui->messages[1].caption, QStringLiteral("RIV2"));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui->messages[1].text.startsWith(bad) || ui->messages[1].text.startsWith(wrongFile))
                << ui->messages[1].text.toStdString();
        } else {
            EXPECT_TRUE(ui->messages[1].text.startsWith(c.message)) << ui->messages[1].text.toStdString();
        }
        // After every case the rows match those from before and only RIV2 exists, so no failed run
        // leaves a set-aside schema behind.
        EXPECT_EQ(rowsIn(service), before);
        EXPECT_EQ(schemasIn(service), QStringList{QStringLiteral("RIV2")});
    }
    // The fake tool ran with the schema set aside; it came back afterwards.
    QFile during(dir() + QStringLiteral("/during"));
    ASSERT_TRUE(during.open(QIODevice::ReadOnly));
    // Only RIV2_BEFORE_RESTORE existed while the fake ran, so the tool faced a database whose RIV2
    // had been renamed aside.
    EXPECT_EQ(QString::fromUtf8(during.readAll()).trimmed(), QStringLiteral("RIV2_BEFORE_RESTORE"));
    // The restore path leaves no transaction open on the program's connection.
    EXPECT_FALSE(conn().inTransaction());

    // The same file restored into the program's own database brings the
    // backed-up rows back; the program's connection goes on working.
    ui->clear();
    // The file is restored into the program's own database. Reading code 77 afterwards through
    // conn() shows both that the backed-up value is back and that the program's connection still
    // works.
    restore(service, file, real);
    EXPECT_EQ(ui->last()->text, QStringLiteral("リストアー終了しました。")) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"STR1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 77")), QStringLiteral("元のデータ"));
    EXPECT_EQ(schemasIn(service), QStringList{QStringLiteral("RIV2")});
}

TEST_F(BackupScreenTest, ScreenRefusesToCloseWhileTheToolRuns)
{
    // The fake prints a line, sleeps one second, then writes its file and succeeds.
    const QString exe = fakeTool(QStringLiteral("pg_dump"),
                                 QStringLiteral("echo 'pg_dump: reading schemas' >&2\n"
                                                "sleep 1\n"
                                                "for a in \"$@\"; do case \"$a\" in --file=*) echo data > \"${a#--file=}\";; esac; done\n"
                                                "exit 0"));
    TFrmBackUp f;
    f.show();
    fill(f, service, exe);
    f.edtOutPath->setText(dir());
    bool visibleAfterClose = false;
    bool buttonDisabled = false;
    QString linesSeen;
    // At 400 ms, in the middle of the run, the timer records that the button is disabled and that
    // the first line is already in the log. It then tries close() and reject(), and the screen
    // must stay visible.
    QTimer::singleShot(400, &f, [&] {
        buttonDisabled = !f.bbtnBackUp->isEnabled();
        linesSeen = f.memLog->toPlainText();
        f.close();
        f.reject();
        visibleAfterClose = f.isVisible();
    });
    ui->answers.enqueue(true);
    // This click returns only after the run ends, so the timer above fires while the screen is
    // waiting on the tool.
    f.bbtnBackUp->click();
    EXPECT_TRUE(buttonDisabled);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(linesSeen, QStringLiteral("pg_dump: reading schemas"));
    EXPECT_EQ(ui->last()->text, QStringLiteral("バックアップ終了しました。"));
    EXPECT_TRUE(f.isVisible());
    f.close();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(BackupScreenTest, BackupFromTheWindowAloneFindsThePasswordAsTheProgramDoes)
{
    ensurePasswordLogin();
    // Under umask 022 new files would be 0644; the backup must still come out 0600.
    const UmaskGuard umask(022);
    const QString port = QString::number(PgHarness::instance().port());
    // How the program's own connection finds the password of kPwUser.
    struct Case {
        const char *name;
        std::function<QString()> service;  // the program's data source
        QString password;                  // the settings' database password
        QString pgpassLine;                // the user's password file, if any
    };
    // kPwUser needs a password, which the program's connection finds in the settings, in a
    // PGPASSFILE password file, or in a service file section. In each case the screen, with only
    // tool and folder filled, must reach the server the same way.
    const Case cases[] = {
        {"the settings' password", [this] { return service; }, kPw, QString()},
        {"the user's password file", [this] { return service; }, QString(),
         QStringLiteral("127.0.0.1:%1:*:%2:s3\\:cr\\\\et").arg(port, kPwUser)},
        {"the service file", [this] { return serviceWithPassword(); }, QString(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(IniFileName());
        std::unique_ptr<EnvGuard> pgpass;
        if (!c.pgpassLine.isEmpty())
            pgpass = std::make_unique<EnvGuard>("PGPASSFILE", passwordFile(c.pgpassLine));
        conn().close();
        conn().open(c.service(), kPwUser, c.password);

        // Only the tool and the folder are chosen; nothing else is typed.
        const QString out = dir() + QStringLiteral("/") + QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        QDir().mkpath(out);
        TFrmBackUp f;
        f.show();
        EXPECT_EQ(f.edtServer->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(f.edtPort->text(), port);
        EXPECT_EQ(f.edtDb->text(), service);
        EXPECT_EQ(f.edtUser->text(), kPwUser);
        EXPECT_EQ(f.edtPass->text(), QString());
        f.edtExePath->setText(kBin + QStringLiteral("pg_dump"));
        f.edtOutPath->setText(out);
        ui->clear();
        ui->answers.enqueue(true);
        f.bbtnBackUp->click();
        EXPECT_EQ(ui->last()->text, QStringLiteral("バックアップ終了しました。")) << ui->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_FALSE(f.FstrLastFile.isEmpty());
        EXPECT_GT(QFileInfo(f.FstrLastFile).size(), 0);
        // Every patient's data: the owner's alone.
        EXPECT_EQ(modeOf(f.FstrLastFile), 0600u);
        EXPECT_EQ(filesIn(out), QStringList{QFileInfo(f.FstrLastFile).fileName()});
    }

    // The restore screen reaches the server the same way.
    const QString file = QDir(dir() + QStringLiteral("/the_settings'_password")).entryInfoList(QDir::Files).value(0).absoluteFilePath();
    ASSERT_FALSE(file.isEmpty());
    conn().close();
    conn().open(service, kPwUser, kPw);
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"STR1\" = '後の変更' WHERE \"CODE\" = 77"));
    TFrmRestore r;
    r.show();
    EXPECT_EQ(r.edtUser->text(), kPwUser);
    r.edtExePath->setText(kBin + QStringLiteral("pg_restore"));
    r.edtBackFile->setText(file);
    ui->clear();
    ui->answers.enqueue(true);
    r.bbtnBackUp->click();
    EXPECT_EQ(ui->last()->text, QStringLiteral("リストアー終了しました。")) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"STR1\" FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 77")), QStringLiteral("元のデータ"));
}

TEST_F(BackupScreenTest, WhatTheToolIsGivenWithAnEmptyPasswordBox)
{
    // A password file with a line matching any server makes visible which file the tool read.
    const QString port = QString::number(PgHarness::instance().port());
    const QString userFile = passwordFile(QStringLiteral("*:*:*:*:x"));
    const EnvGuard pgpass("PGPASSFILE", userFile);
    struct Case {
        const char *name;
        QString password;  // the program's
        QString server;    // typed on the screen
        QString conninfo;
        QString passFile;  // what the tool reads, or the user's own file
    };
    const QString own = QStringLiteral("--dbname=service='%1' host='127.0.0.1' port='%2' dbname='%1' user='postgres'").arg(service, port);
    const QString other = QStringLiteral("--dbname=host='localhost' port='%2' dbname='%1' user='postgres'").arg(service, port);
    // The password box is empty in every case. On the program's server with a program password,
    // the tool gets the service and a private file holding the escaped password. With no program
    // password, the tool reads the user's own file. A different host name for the same machine
    // counts as another server and never gets the program's password.
    const Case cases[] = {
        {"the program's server and its password", QStringLiteral("p:w"), QStringLiteral("127.0.0.1"), own,
         QStringLiteral("127.0.0.1:%1:%2:postgres:p\\:w\n").arg(port, service)},
        {"the program's server without a password of its own", QString(), QStringLiteral("127.0.0.1"), own,
         QStringLiteral("*:*:*:*:x\n")},
        {"another server never gets the program's password", QStringLiteral("p:w"), QStringLiteral("localhost"), other,
         QStringLiteral("*:*:*:*:x\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        conn().close();
        conn().open(service, QStringLiteral("postgres"), c.password);
        // The argument record is appended to on every run, so it is removed first to let args[0]
        // be this case's.
        QFile::remove(dir() + QStringLiteral("/pg_dump.log.args"));
        const QString exe = fakeTool(QStringLiteral("pg_dump"), QStringLiteral("exit 1"));
        TFrmBackUp f;
        f.show();
        fill(f, service, exe);
        f.edtServer->setText(c.server);
        f.edtPass->clear();
        f.edtOutPath->setText(dir());
        ui->clear();
        ui->answers.enqueue(true);
        f.bbtnBackUp->click();
        const QStringList args = logOf(QStringLiteral("pg_dump"), "args").split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(args.isEmpty());
        EXPECT_EQ(args[0], c.conninfo);
        EXPECT_EQ(logOf(QStringLiteral("pg_dump"), "pass"), c.passFile);
        for (const QString &a : args)
            EXPECT_FALSE(a.contains(QStringLiteral("p:w"))) << a.toStdString();
    }
}

TEST_F(BackupScreenTest, AFailureToReachTheServerSaysWhatToCheck)
{
    ensurePasswordLogin();
    QTcpServer probe;
    // The port comes from a listener that is then closed, so nothing should be listening on it.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString closedPort = QString::number(probe.serverPort());
    probe.close();
    // Apart from the failing runs' folder: names carry the second only.
    QDir().mkpath(dir() + QStringLiteral("/archive"));
    const QString archive = backUp(service, dir() + QStringLiteral("/archive"));
    ASSERT_FALSE(archive.isEmpty());
    // No password anywhere for the user of the screen.
    const EnvGuard pgpass("PGPASSFILE", dir() + QStringLiteral("/none.pgpass"));
    struct Case {
        const char *name;
        std::function<void(TFrmPgToolBase &)> change;
        QString hint;
    };
    // For each cause, both screens must start their message with their failure line, then the
    // hint, then a newline. The backup message must also go on to the tool's own error lines.
    const Case cases[] = {
        {"nothing listens on the port", [&](TFrmPgToolBase &f) { f.edtPort->setText(closedPort); },
         QStringLiteral("サーバー名とPortを確認してください（このサーバーとPortでデータベースサーバーが動いていません）。")},
        {"unknown database", [](TFrmPgToolBase &f) { f.edtDb->setText(QStringLiteral("nosuchdb")); },
         QStringLiteral("DataBaseを確認してください（このデータベースはサーバーにありません）。")},
        {"unknown user", [](TFrmPgToolBase &f) { f.edtUser->setText(QStringLiteral("nobody")); },
         QStringLiteral("ユーザーIDを確認してください（このユーザーはサーバーにありません）。")},
        {"wrong password",
         [](TFrmPgToolBase &f) {
             f.edtUser->setText(kPwUser);
             f.edtPass->setText(QStringLiteral("wrong"));
         },
         QStringLiteral("ユーザーIDとパスワードを確認してください。")},
        {"no password found",
         [](TFrmPgToolBase &f) {
             f.edtUser->setText(kPwUser);
             f.edtPass->clear();
         },
         QStringLiteral("パスワードが見つかりません。パスワードを入力するか、サービスファイルとパスワードファイル（~/.pgpass）に"
                        "このサーバーのパスワードがあるか確認してください。")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            TFrmBackUp f;
            f.show();
            fill(f, service, kBin + QStringLiteral("pg_dump"));
            f.edtOutPath->setText(dir());
            c.change(f);
            ui->clear();
            ui->answers.enqueue(true);
            f.bbtnBackUp->click();
            ASSERT_EQ(ui->messages.size(), 2);
            const QString text = ui->messages[1].text;
            EXPECT_TRUE(text.startsWith(QStringLiteral("バックアップに失敗しました。\n") + c.hint + QLatin1Char('\n')))
                << text.toStdString();
            // The tool's own lines follow.
            EXPECT_TRUE(text.contains(QStringLiteral("pg_dump: error:"))) << text.toStdString();
        }
        {
            TFrmRestore r;
            r.show();
            fill(r, service, kBin + QStringLiteral("pg_restore"));
            r.edtBackFile->setText(archive);
            c.change(r);
            ui->clear();
            ui->answers.enqueue(true);
            r.bbtnBackUp->click();
            ASSERT_EQ(ui->messages.size(), 2);
            EXPECT_TRUE(ui->messages[1].text.startsWith(
                QStringLiteral("リストアーに失敗しました。データベースは変更されていません。\n") + c.hint + QLatin1Char('\n')))
                << ui->messages[1].text.toStdString();
        }
    }
    // None of the failed restores set the schema aside for good: RIV2 is still the only one.
    EXPECT_EQ(schemasIn(service), QStringList{QStringLiteral("RIV2")});
}

TEST_F(BackupScreenTest, ThePasswordIsNeverStored)
{
    // As an older version left it.
    WriteIniStr(QStringLiteral("BACKUP"), QStringLiteral("SERVER"), QStringLiteral("srv"));
    // A PASS key left in the file must not show in the box and must not survive a save, while
    // SERVER and OUTPATH are kept. Checking for 'secret' covers both the stored and the typed
    // password.
    WriteIniStr(QStringLiteral("BACKUP"), QStringLiteral("PASS"), QStringLiteral("old-secret"));
    auto fileText = [] {
        QFile f(IniFileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    {
        TFrmBackUp f;
        f.show();
        EXPECT_EQ(f.edtServer->text(), QStringLiteral("srv"));
        EXPECT_EQ(f.edtPass->text(), QString());
        f.edtPass->setText(QStringLiteral("typed-secret"));
        f.edtOutPath->setText(QStringLiteral("/srv/backup"));
        f.bbtnParamSave->click();
        EXPECT_EQ(ui->texts(), QStringList{QStringLiteral("設定保存しました。")});
    }
    const QString text = fileText();
    EXPECT_FALSE(text.contains(QStringLiteral("PASS"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("SERVER=srv")));
    EXPECT_TRUE(text.contains(QStringLiteral("OUTPATH=/srv/backup")));

    WriteIniStr(QStringLiteral("BACKUP"), QStringLiteral("PASS"), QStringLiteral("old-secret"));
    // The restore screen's save drops the PASS key the same way, without losing SERVER.
    TFrmRestore r;
    r.show();
    EXPECT_EQ(r.edtPass->text(), QString());
    r.edtPass->setText(QStringLiteral("typed-secret"));
    r.bbtnParamSave->click();
    EXPECT_FALSE(fileText().contains(QStringLiteral("secret"))) << fileText().toStdString();
    EXPECT_TRUE(fileText().contains(QStringLiteral("SERVER=srv")));
}

TEST_F(BackupScreenTest, TheFolderDialogStartsWhereBackupsWentLast)
{
    const QString docs = dir() + QStringLiteral("/home/Documents");
    QDir().mkpath(docs);
    const QByteArray oldHome = qgetenv("HOME");
    // HOME points into the temporary folder, so the documents folder resolves to home/Documents.
    qputenv("HOME", QFile::encodeName(dir() + QStringLiteral("/home")));
    const QString chosen = dir() + QStringLiteral("/backups");
    QDir().mkpath(chosen);
    {
        TFrmBackUp f;
        f.show();
        // The folder chosen with a trailing '/' is stored without it.
        ui->fileNames.enqueue(chosen + QStringLiteral("/"));
        f.spbOutPathClick();
        EXPECT_EQ(f.edtOutPath->text(), chosen);
    }
    TFrmRestore r;
    r.show();
    ui->fileNames.enqueue(QString());
    // The restore dialog is cancelled, and its start is still recorded.
    r.SpeedButton1Click();
    // HOME is put back before the assertions, so a failing ASSERT cannot leave it changed for
    // later tests.
    qputenv("HOME", oldHome);
    // A fresh screen: the documents folder, then the folder last chosen.
    ASSERT_EQ(ui->dialogStarts.size(), 2);
    EXPECT_EQ(ui->dialogStarts[0], docs);
    // A fresh backup screen starts in the documents folder, while the restore screen starts in the
    // folder last chosen on the backup screen.
    EXPECT_EQ(QDir(ui->dialogStarts[1]).absolutePath(), QDir(chosen).absolutePath());
}
