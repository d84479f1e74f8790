// The user master: versioned saves with hashed passwords, the rules that keep
// an administrator, and the list that moves to the exact id.

#include "UsersFixture.h"

#include "FrmLoginU.h"
#include "FrmMntUserU.h"
#include "PasswordHash.h"
#include "PeopleKit.h"
#include "UserStore.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"
#include "widgets/WakuLabel.h"

#include <QLineEdit>
#include <thread>

namespace users {
namespace {

// Adds form, input and readback helpers for the user master (M_USER) tests.
class UserMasterTest : public UsersTest {
public:
    std::unique_ptr<TFrmMntUser> open()
    {
        auto f = std::make_unique<TFrmMntUser>();
        f->show();
        settle();
        return f;
    }
    // Types the panel of a user and presses "　更　新".
    void type(TFrmMntUser &f, const QString &id, const QString &pass, const QString &kana, const QString &name,
              int rank, int shocd = 0)
    {
        f.edtID->setText(id);
        f.edtIDExit();
        f.edtPass->setText(pass);
        f.edtKana->setText(kana);
        f.edtName->setText(name);
        f.rgrpRank->setItemIndex(rank);
        f.nedtCD->setValue(shocd);
    }
    // One joined text per stored version of the ID, in RNO order; the ID goes into the SQL as
    // given.
    QStringList versions(const QString &id)
    {
        return rows(QStringLiteral("SELECT \"RNO\", \"ACTKBN\", \"DELKBN\", \"USERKANA\", \"RANK\" FROM \"RIV2\".\"M_USER\""
                                   " WHERE \"USERID\" = '%1' ORDER BY \"RNO\"")
                        .arg(id));
    }
    // The password column of the newest current version, which is what a login would check.
    QString storedPass(const QString &id)
    {
        return scalar(QStringLiteral("SELECT \"PASSW\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = '%1'"
                                     " AND \"ACTKBN\" = 1 ORDER BY \"RNO\" DESC LIMIT 1")
                          .arg(id));
    }
    // Every cell text of the list as shown.
    QStringList cells(TFrmMntUser &f)
    {
        QStringList out;
        auto *m = f.dbgMei->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                out << m->index(r, c).data().toString();
        return out;
    }
};

TEST_F(UserMasterTest, SavesVersionsWithHashedPasswordsAndTheAccountLogsIn)
{
    // verifies names the plain password the current stored hash must accept after the step.
    struct Step {
        const char *name;
        std::function<void(UserMasterTest &, TFrmMntUser &)> act;
        QStringList versions;  // RNO|ACTKBN|DELKBN|USERKANA|RANK
        const char *verifies;  // password the current hash verifies
    };
    const Step steps[] = {
        {"new user",
         [](UserMasterTest &t, TFrmMntUser &f) {
             // The blanks around ID and password are trimmed: rows are stored under "u1" and the
             // hash verifies "pw1".
             t.type(f, QStringLiteral(" u1 "), QStringLiteral(" pw1 "), QStringLiteral("ゆー"), QStringLiteral("利用者"), 1);
             f.bbtnInsertClick();
         },
         {"1|1|0|ゆー|1"}, "pw1"},
        {"unchanged, no password typed",
         [](UserMasterTest &t, TFrmMntUser &f) {
             // An empty password field keeps the stored hash, and with nothing else changed no
             // version is added.
             t.type(f, QStringLiteral("u1"), QString(), QStringLiteral("ゆー"), QStringLiteral("利用者"), 1);
             f.bbtnInsertClick();
         },
         {"1|1|0|ゆー|1"}, "pw1"},
        {"the same password typed again",
         [](UserMasterTest &t, TFrmMntUser &f) {
             // Typing the current password again is detected as no change, even though only a hash
             // is stored, so no version is added.
             t.type(f, QStringLiteral("u1"), QStringLiteral("pw1"), QStringLiteral("ゆー"), QStringLiteral("利用者"), 1);
             f.bbtnInsertClick();
         },
         {"1|1|0|ゆー|1"}, "pw1"},
        {"new password",
         [](UserMasterTest &t, TFrmMntUser &f) {
             t.type(f, QStringLiteral("u1"), QStringLiteral("pw2"), QStringLiteral("ゆー"), QStringLiteral("利用者"), 1);
             f.bbtnInsertClick();
         },
         {"1|0|0|ゆー|1", "2|1|0|ゆー|1"}, "pw2"},
        {"only the reading",
         [](UserMasterTest &t, TFrmMntUser &f) {
             // Changing only the reading adds version 3, and the pw2 hash is carried into it.
             t.type(f, QStringLiteral("u1"), QString(), QStringLiteral("ゆーざ"), QStringLiteral("利用者"), 1);
             f.bbtnInsertClick();
         },
         {"1|0|0|ゆー|1", "2|0|0|ゆー|1", "3|1|0|ゆーざ|1"}, "pw2"},
        {"deleted",
         [](UserMasterTest &, TFrmMntUser &f) {
             // The delete flags version 3 rather than adding a version.
             ASSERT_TRUE(f.MoveToUser(QStringLiteral("u1")));
             f.bbtnDeleteClick();
         },
         {"1|0|0|ゆー|1", "2|0|0|ゆー|1", "3|1|1|ゆーざ|1"}, "pw2"},
        {"entered again",
         [](UserMasterTest &t, TFrmMntUser &f) {
             // Re-entering the deleted ID adds version 4 with the new password and rank 0.
             t.type(f, QStringLiteral("u1"), QStringLiteral("pw3"), QStringLiteral("ゆー"), QStringLiteral("利用者"), 0);
             f.bbtnInsertClick();
         },
         {"1|0|0|ゆー|1", "2|0|0|ゆー|1", "3|1|1|ゆーざ|1", "4|1|0|ゆー|0"}, "pw3"},
    };
    auto f = open();
    QStringList allMessages;
    for (const Step &s : steps) {
        // Messages are cleared before each step, so the single-message check below counts only
        // that step's dialogs.
        ui.clear();
        s.act(*this, *f);
        EXPECT_EQ(versions(QStringLiteral("u1")), s.versions) << s.name;
        const QString stored = storedPass(QStringLiteral("u1"));
        EXPECT_TRUE(pwhash::isHash(stored)) << s.name;
        EXPECT_TRUE(pwhash::verify(QString::fromLatin1(s.verifies), stored)) << s.name;
        // Only the confirmation: an unchanged save ends silently after it.
        ASSERT_EQ(ui.messages.size(), 1) << s.name << ui.texts().join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Confirmation) << s.name;
        allMessages << ui.texts();
        // The password edit is emptied after every save, and no list cell contains the plain text
        // or a pbkdf2 hash.
        EXPECT_TRUE(f->edtPass->text().isEmpty()) << s.name;
        for (const QString &cell : cells(*f))
            EXPECT_FALSE(cell.contains(QStringLiteral("pw")) || cell.contains(QStringLiteral("pbkdf2"))) << s.name;
    }
    EXPECT_EQ(f->edtPass->echoMode(), QLineEdit::Password);
    // The list's dataset has no password field at all, not merely a hidden column.
    EXPECT_FALSE(f->list().hasField(QStringLiteral("PASSW")));
    for (const QString &m : allMessages)
        EXPECT_FALSE(m.contains(QStringLiteral("pw")));
    f->close();

    // The account created here logs in.
    TFrmLogin login;
    login.show();
    settle();
    login.edtUser->setText(QStringLiteral("u1"));
    login.edtPass->setText(QStringLiteral("pw3"));
    login.Button1Click();
    EXPECT_EQ(login.result(), QDialog::Accepted) << ui.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(gstrUserID, QStringLiteral("u1"));
}

TEST_F(UserMasterTest, PanelShowsNoPasswordAndAnEmptyPasswordIsRequiredOnlyForNewUsers)
{
    // "old" is stored with the plain password text, as a pre-hash row would be.
    user(QStringLiteral("old"), 0, 1, 1, 0, QStringLiteral("plain"));
    auto f = open();
    ASSERT_TRUE(f->MoveToUser(QStringLiteral("old")));
    EXPECT_EQ(f->edtID->text(), QStringLiteral("old"));
    EXPECT_TRUE(f->edtPass->text().isEmpty());

    // A stored plain password is hashed when copied into the next version.
    type(*f, QStringLiteral("old"), QString(), QStringLiteral("おーるど"), QStringLiteral("旧"), 0);
    f->bbtnInsertClick();
    EXPECT_TRUE(pwhash::isHash(storedPass(QStringLiteral("old"))));
    EXPECT_TRUE(pwhash::verify(QStringLiteral("plain"), storedPass(QStringLiteral("old"))));

    ui.clear();
    // A new ID with no password is refused and nothing is stored for it.
    type(*f, QStringLiteral("fresh"), QString(), QStringLiteral("ふれ"), QStringLiteral("新"), 0);
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("パスワードが未入力です。")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = 'fresh'")), 0);
}

TEST_F(UserMasterTest, ValidationStopsAtTheFirstFailureInOrder)
{
    // Staff 5's only version is current but deleted, so linking to it must fail.
    staff(5, QStringLiteral("消えた"), QStringLiteral("きえた"), 1, 1, 1);
    struct Case {
        const char *name;
        QString id, pass, userName;
        int rank, shocd;
        QString message;
    };
    // Each case breaks one field and keeps the later ones valid, so the message shows which check
    // runs first. The checks go ID, password, name, staff link.
    const Case cases[] = {
        {"no id", QStringLiteral("  "), QStringLiteral("p"), QStringLiteral("名"), 2, 0,
         QStringLiteral("ユーザーＩＤが未入力です。")},
        {"no password", QStringLiteral("n"), QStringLiteral(" "), QStringLiteral("名"), 2, 0,
         QStringLiteral("パスワードが未入力です。")},
        {"no name", QStringLiteral("n"), QStringLiteral("p"), QStringLiteral(" \t"), 2, 0,
         QStringLiteral("ユーザー名が未入力です。")},
        {"deleted staff", QStringLiteral("n"), QStringLiteral("p"), QStringLiteral("名"), 2, 5,
         QStringLiteral("紐づけした職員番号は存在しません。")},
    };
    auto f = open();
    for (const Case &c : cases) {
        ui.clear();
        type(*f, c.id, c.pass, QString(), c.userName, c.rank, c.shocd);
        f->bbtnInsertClick();
        EXPECT_EQ(ui.texts(), QStringList{c.message}) << c.name;
    }
    // Only the fixture's admin row remains, so none of the failed saves wrote anything.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\"")), 1);
}

TEST_F(UserMasterTest, TheLastCurrentAdministratorCanBeNeitherDemotedNorDeleted)
{
    // Neither a deleted nor a superseded administrator counts.
    user(QStringLiteral("gone"), 2, 1, 1, 1);
    // "past" was an administrator in version 1 but is rank 0 in its current version 2.
    user(QStringLiteral("past"), 2, 1, 0, 0);
    user(QStringLiteral("past"), 0, 2, 1, 0);
    auto f = open();
    // Demoting the logged-in admin to rank 1 is refused with the last-administrator message.
    type(*f, QStringLiteral("admin"), QString(), QStringLiteral("かな"), QStringLiteral("初期管理者"), 1);
    f->bbtnInsertClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("管理者は最低一人は必要です。権限の変更はできません。")});

    // Deleting oneself is refused whatever the rank.
    ui.clear();
    ASSERT_TRUE(f->MoveToUser(QStringLiteral("admin")));
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("自分自身（ログイン中）は削除できません。")});

    // Another user deleting the only administrator.
    gstrUserID = QStringLiteral("past");
    ui.clear();
    ASSERT_TRUE(f->MoveToUser(QStringLiteral("admin")));
    f->bbtnDeleteClick();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("管理者は最低一人は必要です。削除できません。")});
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\", \"ACTKBN\", \"DELKBN\", \"RANK\" FROM \"RIV2\".\"M_USER\""
                                  " WHERE \"USERID\" = 'admin'")),
              QStringList{QStringLiteral("1|1|0|2")});

    // The writers themselves refuse too (the screen's checks may be stale).
    EXPECT_EQ(userstore::DeleteUser(conn(), QStringLiteral("admin"), 1, QStringLiteral("past")),
              userstore::TUserWrite::LastAdministrator);
    userstore::TUserInput in{QStringLiteral("admin"), QString(), QString(), QStringLiteral("初期管理者"), 0, 0};
    EXPECT_EQ(userstore::SaveUser(conn(), in, QStringLiteral("past")), userstore::TUserWrite::LastAdministrator);
    // The refused save added no admin version.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = 'admin'")), 1);
}

TEST_F(UserMasterTest, TwoAdministratorsDemotingEachOtherAtOnceLeaveOneAdministrator)
{
    // The built-in admin is demoted so that a and b are the only current administrators.
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_USER\" SET \"RANK\" = 0 WHERE \"USERID\" = 'admin'"));
    user(QStringLiteral("a"), 2);
    user(QStringLiteral("b"), 2);
    // This workstation demotes a and holds its transaction open.
    conn().beginTrans();
    userstore::TUserInput demoteA{QStringLiteral("a"), QString(), QStringLiteral("かな"), QStringLiteral("名a"), 0, 0};
    // The first demotion succeeds because b is still an administrator.
    ASSERT_EQ(userstore::SaveUser(conn(), demoteA, QStringLiteral("a")), userstore::TUserWrite::Done);

    // The other demotes b meanwhile, on its own connection in its own thread.
    userstore::TUserWrite other = userstore::TUserWrite::Done;
    std::string otherError;
    const QString svc = service;
    // The worker demotes b on its own connection; it must wait for the lock held by the open
    // transaction and then re-check the administrator count.
    std::thread worker([&]() {
        try {
            db::Connection c2(QStringLiteral("WORKER"));
            c2.open(svc, QStringLiteral("postgres"), QString());
            userstore::TUserInput demoteB{QStringLiteral("b"), QString(), QStringLiteral("かな"), QStringLiteral("名b"), 0, 0};
            other = userstore::SaveUser(c2, demoteB, QStringLiteral("b"));
            c2.close();
        } catch (const std::exception &e) {
            otherError = e.what();
        }
    });
    // Wait until the worker waits for the user-write lock, then commit.
    for (int i = 0; i < 200; ++i) {
        db::Connection probe(QStringLiteral("PROBE"));
        probe.open(service, QStringLiteral("postgres"), QString());
        db::Query q(probe);
        q.add(QStringLiteral("SELECT COUNT(*) AS N FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"));
        const bool waiting = q.open().asInt(QStringLiteral("N")) > 0;
        probe.close();
        if (waiting)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // After the commit, the worker sees that a is demoted and gets LastAdministrator instead of
    // removing the last administrator.
    conn().commitTrans();
    worker.join();
    EXPECT_TRUE(otherError.empty()) << otherError;
    EXPECT_EQ(other, userstore::TUserWrite::LastAdministrator);
    EXPECT_EQ(rows(QStringLiteral("SELECT \"USERID\" FROM \"RIV2\".\"M_USER\""
                                  " WHERE \"RANK\" = 2 AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0")),
              QStringList{QStringLiteral("b")});
}

TEST_F(UserMasterTest, TheListMovesToTheExactIdBeforeAPrefix)
{
    // "abc" is inserted before "ab", so a prefix search alone would reach "abc" first.
    user(QStringLiteral("abc"), 0);
    user(QStringLiteral("ab"), 0);
    user(QStringLiteral("x"), 0);
    auto f = open();
    auto current = [&]() { return f->list().value(f->dbgMei->currentRecNo(), QStringLiteral("USERID")).toString(); };
    // Leaving the ID edit moves the list to the exact match "ab" and loads its name.
    f->edtID->setText(QStringLiteral("ab"));
    f->edtIDExit();
    EXPECT_EQ(current(), QStringLiteral("ab"));
    EXPECT_EQ(f->edtName->text(), QStringLiteral("名ab"));
    // Deleting now acts on "ab", not "abc".
    f->bbtnDeleteClick();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"USERID\" FROM \"RIV2\".\"M_USER\" WHERE \"DELKBN\" = 1")),
              QStringLiteral("ab"));
    // With "ab" deleted, "AB" still finds a row and lands on "abc".
    EXPECT_TRUE(f->MoveToUser(QStringLiteral("AB")));
    EXPECT_EQ(current(), QStringLiteral("abc"));
    // An ID with no matching row returns false.
    EXPECT_FALSE(f->MoveToUser(QStringLiteral("zz")));
}

TEST_F(UserMasterTest, StaffLinkShowsTheNameAndClosingReloadsTheLoggedInStaffCode)
{
    staff(7, QStringLiteral("看護 花子"), QStringLiteral("かんご"));
    auto f = open();
    ASSERT_TRUE(f->MoveToUser(QStringLiteral("admin")));
    // Leaving the code edit shows the linked staff member's name.
    f->nedtCD->setValue(7);
    f->nedtCDExit();
    EXPECT_EQ(f->lblSHONM->text(), QStringLiteral("看護 花子"));
    // Saving does not change gintUserShoCD; only closing the form reloads it for the logged-in
    // admin, giving 7.
    f->bbtnInsertClick();
    EXPECT_EQ(gintUserShoCD, 0);
    f->close();
    EXPECT_EQ(gintUserShoCD, 7);
}

}  // namespace
}  // namespace users
