// The login dialog on a real database: connection, start-up upgrades, the
// check of ID and password, and every failure path.

#include "StartupTestUtil.h"

#include "DmMainU.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace startuptest;
using testsupport::PgHarness;

namespace {

// Each test gets a fresh database holding one user, admin, whose password is stored as a hash of
// "mofu" and whose name has surrounding blanks. A successful login should give rank 2 and code 7.
// The fixture also owns the data module that the global dmMAIN points to.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service = PgHarness::instance().freshDatabase();
        prepareUserTable(service);
        seedUser(service, QStringLiteral("admin"), pwhash::hash(QStringLiteral("mofu")), QStringLiteral(" 初期管理者 "), 2,
                 1, 1, 0, 7);
        // The fixture owns the module. TearDown clears dmMAIN before resetting it, so the global
        // never points at a freed object.
        m_dm = std::make_unique<TdmMAIN>();
        dmMAIN = m_dm.get();
        gstrDBSource = service;
        gstrDBPass.clear();
        InitAppPath();
        // The application folder is wiped and recreated, so no settings file survives from an
        // earlier test.
        QDir(gstrAppPath).removeRecursively();
        EnsureAppFolder();
        // PASS and SOURCE are written here so the database-failure cases can check they are
        // removed, and the refused-row case can check they are kept.
        WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("PASS"), QStringLiteral("secret"));
        WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("SOURCE"), service);
        CreateCommonQueries();
        // These stand for a user who logged in earlier. expectPreviousUserKept checks that every
        // failed login leaves all four unchanged.
        gstrUserID = QStringLiteral("before");
        gstrUserNm = QStringLiteral("前の利用者");
        gintUserRank = 1;
        gintUserShoCD = 99;
    }
    void TearDown() override
    {
        FreeCommonQueries();
        dmMAIN = nullptr;
        m_dm.reset();
    }
    // Runs SQL through the harness on the service, outside the application's own connection, to
    // arrange or break the database.
    void sql(const QString &s) { PgHarness::instance().psql(service, s); }
    // Goes through the application's connection, ADOCPOST. It returns the first column of the
    // first row, or a null string when nothing matches.
    QString scalar(const QString &s)
    {
        db::Query q(dmMAIN->ADOCPOST);
        q.add(s);
        q.open();
        return q.isEmpty() ? QString() : q.data().rows[0][0].toString();
    }
    void expectPreviousUserKept()
    {
        EXPECT_EQ(gstrUserID, QStringLiteral("before"));
        EXPECT_EQ(gstrUserNm, QStringLiteral("前の利用者"));
        EXPECT_EQ(gintUserRank, 1);
        EXPECT_EQ(gintUserShoCD, 99);
    }

    QString service;
    UiScript ui;

private:
    std::unique_ptr<TdmMAIN> m_dm;
};

TEST_F(LoginTest, RightUserLogsInWithBlanksTrimmedAndIsRemembered)
{
    TFrmLogin f;
    f.show();
    settle();
    EXPECT_TRUE(dmMAIN->ADOCPOST.isOpen());
    // Blanks and a tab around both entries are trimmed before the check, and the stored name is
    // trimmed when it is copied into gstrUserNm.
    typeLogin(f, QStringLiteral(" \tadmin  "), QStringLiteral(" mofu "));
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(gstrUserID, QStringLiteral("admin"));
    EXPECT_EQ(gstrUserNm, QStringLiteral("初期管理者"));
    EXPECT_EQ(gintUserRank, 2);
    EXPECT_EQ(gintUserShoCD, 7);
    // A successful login writes the ID to the settings file, which is what the prefill test reads
    // back.
    EXPECT_EQ(rawIni(QStringLiteral("USER")), QStringLiteral("admin"));
}

TEST_F(LoginTest, AccountAsWideAsTheUserMasterAllowsLogsIn)
{
    const QString id = QStringLiteral("nurse.station.east.0001");   // 23 characters
    const QString pass = QStringLiteral("a-long-pass-phrase-24ch!"); // 24 characters
    // The assertions guard the literals, so the test really logs in with 23 and 24 characters.
    ASSERT_EQ(id.size(), 23);
    ASSERT_EQ(pass.size(), 24);
    seedUser(service, id, pwhash::hash(pass), QStringLiteral("長いID"), 1);
    TFrmLogin f;
    f.show();
    settle();
    typeLogin(f, id, pass);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(gstrUserID, id);
}

TEST_F(LoginTest, UnknownDeletedOrOutdatedUsersAreNotRegistered)
{
    // gone and old differ from a normal user only in their trailing seed values, and both must be
    // treated as unknown.
    seedUser(service, QStringLiteral("gone"), pwhash::hash(QStringLiteral("x")), QStringLiteral("削除済"), 1, 1, 1, 1);
    seedUser(service, QStringLiteral("old"), pwhash::hash(QStringLiteral("x")), QStringLiteral("旧版"), 1, 1, 0, 0);
    // "ADMIN" shows that the ID is matched case-sensitively; an empty ID is also reported as
    // unregistered.
    for (const QString &id : {QStringLiteral("nobody"), QStringLiteral("gone"), QStringLiteral("old"),
                              QStringLiteral("ADMIN"), QString()}) {
        TFrmLogin f;
        f.show();
        settle();
        ui.clear();
        typeLogin(f, id, QStringLiteral("x"));
        ASSERT_EQ(ui.messages.size(), 1) << id.toStdString();
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Plain);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("未登録ユーザーです。"));
        // After an unknown ID, focus returns to the ID field, while a wrong password sends it to
        // the password field.
        EXPECT_EQ(f.focusWidget(), f.edtUser);
        EXPECT_NE(f.result(), QDialog::Accepted);
        expectPreviousUserKept();
    }
}

TEST_F(LoginTest, WrongPasswordIsRefused)
{
    // The wrong passwords are the right one in upper case, one character short, empty, and one
    // character too long; all are refused.
    for (const QString &pw : {QStringLiteral("MOFU"), QStringLiteral("mof"), QString(), QStringLiteral("mofu!")}) {
        TFrmLogin f;
        f.show();
        settle();
        ui.clear();
        typeLogin(f, QStringLiteral("admin"), pw);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("パスワードが違います。"));
        EXPECT_EQ(f.focusWidget(), f.edtPass);
        EXPECT_NE(f.result(), QDialog::Accepted);
        expectPreviousUserKept();
    }
}

TEST_F(LoginTest, TheThirdFailureCancelsTheDialog)
{
    struct Attempt {
        QString id, pw;
    };
    const Attempt bad{QStringLiteral("admin"), QStringLiteral("no")};
    const Attempt unknown{QStringLiteral("nobody"), QStringLiteral("no")};
    const Attempt good{QStringLiteral("admin"), QStringLiteral("mofu")};
    struct Case {
        QList<Attempt> attempts;
        int expected;
        int messages;
    };
    // Any mix of unknown IDs and wrong passwords counts toward three failures, and the dialog
    // closes Rejected on the third. A success on the third try still logs in, and the message
    // count equals the number of failures.
    const QList<Case> cases{
        {{bad, bad, bad}, QDialog::Rejected, 3},
        {{unknown, bad, unknown}, QDialog::Rejected, 3},
        {{bad, bad, good}, QDialog::Accepted, 2},
        {{bad, good}, QDialog::Accepted, 1},
    };
    for (const Case &c : cases) {
        ui.clear();
        TFrmLogin f;
        f.show();
        settle();
        for (int i = 0; i < c.attempts.size(); ++i) {
            EXPECT_TRUE(f.isVisible()) << "attempt " << i;
            typeLogin(f, c.attempts[i].id, c.attempts[i].pw);
        }
        EXPECT_EQ(f.result(), c.expected);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(ui.messages.size(), c.messages);
        // Three failures cancel the dialog without setting FblnTerminate, which only the database
        // failures below set.
        EXPECT_FALSE(f.FblnTerminate);
    }
}

TEST_F(LoginTest, PrefillOfTheLastUserFollowsCode40)
{
    struct Case {
        QString code40;  // SQL of the row, empty: no row
        bool settingsFile;
        QString expectedUser;
        bool focusPass;
    };
    // With no code-40 row, or NUM1 set to 0 or NULL, the last user from the settings file is
    // filled in and focus goes to the password. With NUM1 = 1 nothing is filled in, and without a
    // settings file there is nothing to fill.
    const QList<Case> cases{
        {QString(), true, QStringLiteral("nurse1"), true},
        {QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"NUM1\") VALUES (40, 0)"), true,
         QStringLiteral("nurse1"), true},
        {QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"NUM1\") VALUES (40, NULL)"), true,
         QStringLiteral("nurse1"), true},
        {QStringLiteral("INSERT INTO \"RIV2\".\"M_SYSTEM\" (\"CODE\", \"NUM1\") VALUES (40, 1)"), true, QString(),
         false},
        {QString(), false, QString(), false},
    };
    for (const Case &c : cases) {
        sql(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 40"));
        if (!c.code40.isEmpty())
            sql(c.code40);
        // The settings file is removed on each pass so the previous case's USER entry cannot leak
        // into this one.
        QFile::remove(IniFileName());
        if (c.settingsFile)
            WriteIniStr(QStringLiteral("QALDB"), QStringLiteral("USER"), QStringLiteral("nurse1"));
        TFrmLogin f;
        f.show();
        settle();
        EXPECT_EQ(f.edtUser->text(), c.expectedUser) << c.code40.toStdString();
        EXPECT_EQ(f.focusWidget(), c.focusPass ? f.edtPass : f.edtUser) << c.code40.toStdString();
        EXPECT_TRUE(ui.messages.isEmpty());
    }
}

// Row 14 is deleted first. After two logins there is exactly one row, so the start-up insert
// checks before inserting, and no transaction is left open.
TEST_F(LoginTest, MonthlySelectRightIsInsertedOnce)
{
    sql(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = 14"));
    for (int i = 0; i < 2; ++i) {
        TFrmLogin f;
        f.show();
        settle();
        typeLogin(f, QStringLiteral("admin"), QStringLiteral("mofu"));
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = 14")),
              QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"KNAME\" || '/' || \"RANK\" FROM \"RIV2\".\"M_BCTRL\""
                                    " WHERE \"GRP\" = 10 AND \"NO\" = 14")),
              QStringLiteral("評価入力月別選択画面/1"));
    EXPECT_FALSE(dmMAIN->ADOCPOST.inTransaction());
}

TEST_F(LoginTest, AnExistingRow14IsLeftAsItIs)
{
    // The existing row's RANK is set to 0, and opening the dialog must not reset it.
    sql(QStringLiteral("UPDATE \"RIV2\".\"M_BCTRL\" SET \"RANK\" = 0 WHERE \"GRP\" = 10 AND \"NO\" = 14"));
    TFrmLogin f;
    f.show();
    settle();
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"RANK\" FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = 14")),
              QStringLiteral("0"));
}

TEST_F(LoginTest, DatabaseFailuresForgetSourceAndPassword)
{
    struct Case {
        QString name;
        std::function<void()> arrange;
    };
    const QList<Case> cases{
        {QStringLiteral("unknown data source"), [&] { gstrDBSource = QStringLiteral("no_such_service"); }},
        {QStringLiteral("option table refused"),
         [&] { sql(QStringLiteral("CREATE VIEW \"RIV2\".\"M_ROOMKIN\" AS SELECT 1 AS \"X\"")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The fixture is rebuilt for each case so that one case's broken database or changed
        // source cannot affect the next. arrange runs after SetUp, so its changes override what
        // SetUp wrote.
        TearDown();
        SetUp();
        ui.clear();
        c.arrange();
        TFrmLogin f;
        f.show();
        settle();
        // A database failure sets FblnTerminate, shows one warning captioned RIV2, and removes
        // PASS and SOURCE from the settings file.
        EXPECT_TRUE(f.FblnTerminate);
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_FALSE(f.isVisible());
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
        EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
        EXPECT_EQ(ui.messages[0].text, QStringLiteral("データベースに障害が発生しました。"));
        EXPECT_EQ(rawIni(QStringLiteral("PASS")), QString());
        EXPECT_EQ(rawIni(QStringLiteral("SOURCE")), QString());
        expectPreviousUserKept();
        // With an unknown source the connection may never open, so the transaction check applies
        // only when it did.
        if (dmMAIN->ADOCPOST.isOpen()) {
            EXPECT_FALSE(dmMAIN->ADOCPOST.inTransaction());
        }
    }
}

TEST_F(LoginTest, RefusedRightRowEndsButKeepsSourceAndPassword)
{
    // The check constraint makes the insert of row 14 fail while the rest of the database works.
    sql(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = 14;"
                       "ALTER TABLE \"RIV2\".\"M_BCTRL\" ADD CONSTRAINT \"NO14\" CHECK (\"NO\" <> 14)"));
    TFrmLogin f;
    f.show();
    settle();
    EXPECT_TRUE(f.FblnTerminate);
    EXPECT_EQ(f.result(), QDialog::Rejected);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("初期情報登録に失敗しました。"));
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    // Unlike a database failure, this path keeps PASS and SOURCE in the settings file.
    EXPECT_EQ(rawIni(QStringLiteral("PASS")), QStringLiteral("secret"));
    EXPECT_EQ(rawIni(QStringLiteral("SOURCE")), service);
    EXPECT_FALSE(dmMAIN->ADOCPOST.inTransaction());
}

TEST_F(LoginTest, PlainTextStoredPasswordIsAcceptedOnceAndRewrittenAsHash)
{
    // The password is stored as plain text with a trailing blank, and the trailing 3 here is the
    // RNO used in the query below.
    seedUser(service, QStringLiteral("nurse"), QStringLiteral("abc "), QStringLiteral("看護師"), 0, 3);
    {
        TFrmLogin f;
        f.show();
        settle();
        typeLogin(f, QStringLiteral("nurse"), QStringLiteral("abc"));
        // The braces destroy the dialog before the stored value is read back.
        ASSERT_EQ(f.result(), QDialog::Accepted);
    }
    const QString stored =
        scalar(QStringLiteral("SELECT \"PASSW\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = 'nurse' AND \"RNO\" = 3"));
    // After one plain-text login the row holds a hash that verifies the trimmed password "abc".
    EXPECT_TRUE(pwhash::isHash(stored));
    EXPECT_TRUE(pwhash::verify(QStringLiteral("abc"), stored));
    EXPECT_FALSE(dmMAIN->ADOCPOST.inTransaction());

    // From now on the hash decides.
    TFrmLogin wrong;
    wrong.show();
    settle();
    typeLogin(wrong, QStringLiteral("nurse"), QStringLiteral("abc "));
    // "abc " is trimmed to "abc" before the check, so it matches the hash and is accepted.
    EXPECT_EQ(wrong.result(), QDialog::Accepted);  // the entry is trimmed
    TFrmLogin bad;
    bad.show();
    settle();
    ui.clear();
    typeLogin(bad, QStringLiteral("nurse"), QStringLiteral("abd"));
    EXPECT_NE(bad.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.saw(QStringLiteral("パスワードが違います。")));
}

TEST_F(LoginTest, ARefusedPasswordIsTypedAfreshAndTheRightOneLogsIn)
{
    TFrmLogin f;
    f.show();
    QApplication::setActiveWindow(&f);
    settle();
    f.edtUser->setText(QStringLiteral("admin"));
    f.edtPass->setFocus();
    QTest::keyClicks(f.edtPass, QStringLiteral("mofx"));
    // Return in the password field only moves focus to Button1; the second Return, on the button,
    // makes the attempt.
    QTest::keyClick(f.edtPass, Qt::Key_Return);  // moves on to ログイン
    EXPECT_EQ(f.focusWidget(), f.Button1);
    QTest::keyClick(f.Button1, Qt::Key_Return);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("パスワードが違います。"));
    EXPECT_TRUE(f.isVisible());
    // The ID stays, the password is emptied and has the focus.
    EXPECT_EQ(f.edtUser->text(), QStringLiteral("admin"));
    EXPECT_EQ(f.edtPass->text(), QString());
    EXPECT_EQ(f.focusWidget(), f.edtPass);

    QTest::keyClicks(f.edtPass, QStringLiteral("mofu"));
    QTest::keyClick(f.edtPass, Qt::Key_Return);
    QTest::keyClick(f.Button1, Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // The count stays at 1, so the successful second attempt adds no message.
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(gstrUserID, QStringLiteral("admin"));
}

TEST_F(LoginTest, EveryRefusalEmptiesThePasswordAndKeepsTheId)
{
    // The loop covers an unknown ID, a case mismatch and a wrong password; each refusal keeps the
    // ID and empties the password.
    for (const QString &id : {QStringLiteral("nobody"), QStringLiteral("ADMIN"), QStringLiteral("admin")}) {
        TFrmLogin f;
        f.show();
        settle();
        typeLogin(f, id, QStringLiteral("wrong"));
        EXPECT_TRUE(f.isVisible()) << id.toStdString();
        EXPECT_EQ(f.edtUser->text(), id);
        EXPECT_EQ(f.edtPass->text(), QString()) << id.toStdString();
    }
}

TEST_F(LoginTest, OpensCentredOnTheScreenWhereverItsOwnerIs)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    // The owner sits partly off the left edge of the primary screen, yet the dialog must still
    // open inside the available area.
    owner.setGeometry(QRect(area.left() - 300, area.top() + 20, 400, 300));
    owner.show();
    settle();
    TFrmLogin f(&owner);
    f.show();
    settle();
    EXPECT_TRUE(area.contains(f.frameGeometry()));
    // A Manhattan distance of at most 2 pixels between the centres allows for rounding when the
    // dialog is centred.
    EXPECT_LE((f.frameGeometry().center() - area.center()).manhattanLength(), 2);
}

TEST_F(LoginTest, EnterMovesOnAndEscDoesNothing)
{
    TFrmLogin f;
    f.show();
    QApplication::setActiveWindow(&f);
    settle();
    f.edtUser->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f.edtUser, &enter);
    EXPECT_EQ(f.focusWidget(), f.edtPass);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f.edtPass, &esc);
    settle();
    EXPECT_TRUE(f.isVisible());
    // A zero attempt count shows that Return in the ID field only moved focus and did not try a
    // login.
    EXPECT_EQ(f.attempts(), 0);
}

}  // namespace

TEST_F(LoginTest, DialogHasItsFullSizeBeforeItIsShown)
{
    // The login connects and pumps events while it is being shown; its size
    // must be settled before that, or the window is mapped at a stub size.
    TFrmLogin login;
    // Equal to sizeHint even before show, and at least as wide as the ID field's minimum width.
    EXPECT_EQ(login.size(), login.sizeHint());
    EXPECT_GE(login.width(), login.edtUser->minimumWidth());
}
