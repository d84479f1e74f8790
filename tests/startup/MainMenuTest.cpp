// The main menu: login at first show, rights, option switches, customisation,
// re-login, staff-to-user generation, help and version box.

#include "MenuFixture.h"

#include "ConnectionCut.h"
#include "FrmMsgU.h"
#include "FrmVerU.h"
#include "widgets/WakuLabel.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace startuptest;
using testsupport::PgHarness;

namespace {

// Fixture that swaps every main menu screen for a stub which only appends its own name to opened,
// so a test can see which screen a click reached and in what order, without opening any real
// screen.
class MainMenuTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        opened.clear();
        // Each stub captures its own n by value, so each one records its own name. Any screen a
        // test does not re-register records into opened.
        for (const QString &n : MainMenuScreenNames())
            RegisterMainMenuScreen(n, [this, n](TFrmMainMenu &) { opened << n; });
    }
    void TearDown() override
    {
        // The stubs capture this, so they are removed before the base teardown. Otherwise they
        // would outlive the fixture they write into.
        for (const QString &n : MainMenuScreenNames())
            UnregisterMainMenuScreen(n);
        MenuTest::TearDown();
    }

    // Names of the screens reached, in call order. If it is empty, no screen was opened.
    QStringList opened;
};

TEST_F(MainMenuTest, RankAndRightsDecideTheButtons)
{
    // The first element of kShippedRank is skipped, so index i of shipped holds the row for button
    // i + 1.
    QList<int> shipped(std::begin(kShippedRank) + 1, std::end(kShippedRank));
    QList<int> strict22 = shipped;
    // Row 22 now admits only rank 2.
    strict22[21] = 2;
    QList<int> gap3 = shipped;
    gap3[2] = -1;  // 23 rows: number 3 is closed, 24 is read all the same
    // disabled lists the buttons expected off for this rank and these rows. inpC is the expected
    // gblnInpC.
    struct Case {
        QString name;
        QList<int> rows;
        int rank;
        QStringList disabled;
        bool inpC;
    };
    // Worked cases: rank 0 loses buttons 01–07 and 21–24, and rank 1 loses only 01 and 06. A
    // missing row closes its button even for rank 2, and that is the only button rank 2 loses.
    // gblnInpC is false only in the cases where rank 1 or rank 0 lacks row 22's right.
    const QList<Case> cases{
        {QStringLiteral("rank 0, shipped"), shipped, 0,
         {QStringLiteral("bbtn01"), QStringLiteral("bbtn02"), QStringLiteral("bbtn03"), QStringLiteral("bbtn04"),
          QStringLiteral("bbtn05"), QStringLiteral("bbtn06"), QStringLiteral("bbtn07"), QStringLiteral("bbtn21"),
          QStringLiteral("bbtn22"), QStringLiteral("bbtn23"), QStringLiteral("bbtn24")},
         false},
        {QStringLiteral("rank 1, shipped"), shipped, 1, {QStringLiteral("bbtn01"), QStringLiteral("bbtn06")}, true},
        {QStringLiteral("rank 2, shipped"), shipped, 2, {}, true},
        {QStringLiteral("rank 1, row 22 for administrators"), strict22, 1,
         {QStringLiteral("bbtn01"), QStringLiteral("bbtn06"), QStringLiteral("bbtn22")}, false},
        {QStringLiteral("rank 0, row 3 missing"), gap3, 0,
         {QStringLiteral("bbtn01"), QStringLiteral("bbtn02"), QStringLiteral("bbtn03"), QStringLiteral("bbtn04"),
          QStringLiteral("bbtn05"), QStringLiteral("bbtn06"), QStringLiteral("bbtn07"), QStringLiteral("bbtn21"),
          QStringLiteral("bbtn22"), QStringLiteral("bbtn23"), QStringLiteral("bbtn24")},
         false},
        {QStringLiteral("rank 2, row 3 missing"), gap3, 2, {QStringLiteral("bbtn03")}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        setRights(c.rows);
        TFrmMainMenu m;
        // miSU is shown first, as it is under customisation number 1, so that its enabled state
        // below comes from the rights alone.
        m.miSU->setVisible(true);
        // ApplyUserRights reads the global rank, so the rank must be set before the call.
        gintUserRank = c.rank;
        m.ApplyUserRights();
        QStringList expected;
        // expected is built in button order 1 to 24, so enabledButtons must list names in that
        // same order for the comparison to hold.
        for (int i = 1; i <= 24; ++i)
            if (!c.disabled.contains(bname(i)))
                expected << bname(i);
        EXPECT_EQ(enabledButtons(m), expected);
        EXPECT_EQ(gblnInpC, c.inpC);
        // The five administrator actions follow rank 2 alone. Login, help and version stay enabled
        // for every rank.
        const bool admin = c.rank == 2;
        for (QAction *a : {m.N7, m.N8, m.N10, m.N11, m.miSU})
            EXPECT_EQ(a->isEnabled(), admin) << a->objectName().toStdString();
        EXPECT_TRUE(m.miLogIn->isEnabled());
        EXPECT_TRUE(m.N4->isEnabled());
        EXPECT_TRUE(m.N6->isEnabled());
    }
}

TEST_F(MainMenuTest, EachRankLogsInToTheButtonsItsOwnRowsAdmit)
{
    // Rows 3 and 20 are missing, 23 is for administrators and a row beyond
    // the buttons exists: each row is applied by its own number.
    QList<int> rows = shippedRights();
    // Index = row number − 1: rows 3 and 20 are removed and row 23 is raised to rank 2.
    rows[2] = -1;
    rows[19] = -1;
    rows[22] = 2;
    setRights(rows);
    setRight(30, 0);
    QStringList everyone;
    // Buttons 08–19 are open to every rank here. Button 20 is left out because its row is missing.
    for (int i = 8; i <= 19; ++i)
        everyone << bname(i);
    struct Case {
        int rank;
        QStringList enabled;
        bool inpC;
    };
    // Rank 1 gets 02, 04, 05, 07, the common set, then 21, 22 and 24, but not 23, which is for
    // administrators. Rank 2 adds 01, 06 and 23. No rank gets 03 or 20.
    const QList<Case> cases{
        {0, everyone, false},
        {1,
         QStringList{QStringLiteral("bbtn02"), QStringLiteral("bbtn04"), QStringLiteral("bbtn05"),
                     QStringLiteral("bbtn07")}
             + everyone
             + QStringList{QStringLiteral("bbtn21"), QStringLiteral("bbtn22"), QStringLiteral("bbtn24")},
         true},
        {2,
         QStringList{QStringLiteral("bbtn01"), QStringLiteral("bbtn02"), QStringLiteral("bbtn04"),
                     QStringLiteral("bbtn05"), QStringLiteral("bbtn06"), QStringLiteral("bbtn07")}
             + everyone
             + QStringList{QStringLiteral("bbtn21"), QStringLiteral("bbtn22"), QStringLiteral("bbtn23"),
                           QStringLiteral("bbtn24")},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rank);
        TFrmMainMenu m;
        logIn(m, c.rank, true);
        EXPECT_EQ(enabledButtons(m), c.enabled);
        EXPECT_EQ(gblnInpC, c.inpC);
        // A button without its row cannot be opened by a direct call either.
        m.bbtn03Click();
        m.bbtn20Click();
        EXPECT_TRUE(opened.isEmpty());
    }
}

TEST_F(MainMenuTest, ReloginWhoseRightsCannotBeReadLeavesEveryButtonClosed)
{
    TFrmMainMenu m;
    logIn(m, 2, true);
    // Under the shipped rows an administrator starts with all 24 buttons open.
    ASSERT_EQ(enabledButtons(m).size(), 24);

    // The nurse's password is accepted, then the session is lost, and the
    // server stays away, before the rights are read.
    auto control = secondConnection();
    const int pid = testsupport::BackendPid(conn());
    ui.clear();
    // The dialog accepts the nurse's password, and the session is cut before the dialog returns.
    // The menu's next step, reading the rights, therefore fails.
    ui.onModal = [&](QDialog *d) {
        const int r = playDialog<TFrmLogin>(d, [](TFrmLogin &f) {
            typeLogin(f, QStringLiteral("nurse"), QStringLiteral("n1"));
        });
        EXPECT_TRUE(testsupport::CutSession(*control, service, pid, true));
        return r;
    };
    m.miLogInClick();
    // The connection is reopened after the failed attempt, so the checks and the next login below
    // have a database.
    testsupport::ReopenDatabase(service);
    // The rank falls to 0, neither the nurse's nor the previous administrator's, and a single
    // error is shown.
    EXPECT_EQ(gintUserRank, 0);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Error);
    EXPECT_EQ(enabledButtons(m), QStringList());
    EXPECT_FALSE(gblnInpC);
    for (QAction *a : {m.N7, m.N8, m.N10, m.N11, m.miSU})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // BitBtn6 opens bbtn08's screen (see ButtonsOpenTheirRegisteredScreens). Even that common
    // button stays shut after the failure.
    m.bbtn01Click();
    m.BitBtn6Click();
    EXPECT_TRUE(opened.isEmpty());

    // Once the server answers again the next login reads them.
    logIn(m, 0, false);
    QStringList everyone;
    // The shipped rows are back in force, so rank 0 gets buttons 08–20.
    for (int i = 8; i <= 20; ++i)
        everyone << bname(i);
    EXPECT_EQ(enabledButtons(m), everyone);
}

TEST_F(MainMenuTest, RightsFollowEachLoginAndAScreenMustExist)
{
    TFrmMainMenu m;
    // The same menu is reapplied with a lower rank. bbtn01 closes again, so rights are recomputed
    // each time and not only added.
    gintUserRank = 2;
    m.ApplyUserRights();
    EXPECT_TRUE(m.button(QStringLiteral("bbtn01"))->isEnabled());
    gintUserRank = 0;
    m.ApplyUserRights();
    EXPECT_FALSE(m.button(QStringLiteral("bbtn01"))->isEnabled());
    EXPECT_FALSE(m.N11->isEnabled());

    // Without an opener a button stays disabled whatever the rights say; the
    // C-item right still reaches the evaluation screens.
    UnregisterMainMenuScreen(QStringLiteral("bbtn09"));
    UnregisterMainMenuScreen(QStringLiteral("bbtn22"));
    UnregisterMainMenuScreen(QStringLiteral("N7"));
    gintUserRank = 2;
    m.ApplyUserRights();
    EXPECT_FALSE(m.button(QStringLiteral("bbtn09"))->isEnabled());
    EXPECT_FALSE(m.button(QStringLiteral("bbtn22"))->isEnabled());
    EXPECT_TRUE(gblnInpC);
    EXPECT_FALSE(m.N7->isEnabled());
    EXPECT_TRUE(m.N8->isEnabled());
    // With no opener registered, these calls must return quietly and open nothing.
    m.bbtn09Click();
    m.N7Click();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(MainMenuTest, OptionSwitchesWithMissingRows)
{
    // A missing row disables its button; of the flags only option 1's is
    // reset first, so a missing 2000 or 3000 row leaves its flag as it was.
    struct Case {
        // Values for the system rows 1000, 2000 and 3000.
        QString num1000, num2000, num3000;  // empty: no row
        bool opt1, opt2, opt3;              // flags, each true before the call
        bool btn1, btn2, btn3;
    };
    // Traced: only "1" turns an option on, since "0", "NULL" and "2" all leave it off. A missing
    // 2000 or 3000 row closes its button but keeps the preset true flag (first and third cases). A
    // missing 1000 row clears option 1.
    const QList<Case> cases{
        {QString(), QString(), QString(), false, true, true, false, false, false},
        {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("NULL"), true, false, false, true, false, false},
        {QString(), QStringLiteral("1"), QString(), false, true, true, false, true, false},
        {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1"), false, true, true, false, true, true},
    };
    // One menu serves every case, so each call must recompute all three buttons from the current
    // rows.
    TFrmMainMenu m;
    for (const Case &c : cases) {
        setSystem(1000, c.num1000);
        setSystem(2000, c.num2000);
        setSystem(3000, c.num3000);
        // The flags are preset to true so that a flag the call leaves alone shows up as true.
        gblnOpt1 = gblnOpt2 = gblnOpt3 = true;
        m.ApplyOptionSwitches();
        EXPECT_EQ(gblnOpt1, c.opt1);
        EXPECT_EQ(gblnOpt2, c.opt2);
        EXPECT_EQ(gblnOpt3, c.opt3);
        EXPECT_EQ(m.bbtnOpt1->isEnabled(), c.btn1);
        EXPECT_EQ(m.bbtnOpt2->isEnabled(), c.btn2);
        EXPECT_EQ(m.bbtnOpt3->isEnabled(), c.btn3);
    }
}

TEST_F(MainMenuTest, CustomisationNumberDecidesWhatIsShown)
{
    struct Case {
        QString num;
        int kbn;
        bool cust, su, queries;
    };
    // A missing or "0" number gives kind 0 and shows nothing. "1" shows the customisation button
    // and miSU and creates the customisation queries. "2" shows only the button.
    const QList<Case> cases{
        {QString(), 0, false, false, false},
        {QStringLiteral("0"), 0, false, false, false},
        {QStringLiteral("1"), 1, true, true, true},
        {QStringLiteral("2"), 2, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.num.toStdString());
        setSystem(5000, c.num);
        // The login dialog that InitMainMenu opens is answered with the administrator's
        // credentials, so initialisation succeeds.
        answerLogins(QStringLiteral("admin"), QStringLiteral("mofu"));
        TFrmMainMenu m;
        ASSERT_TRUE(m.InitMainMenu());
        EXPECT_EQ(gintCustKbn, c.kbn);
        EXPECT_EQ(!m.bbtnCust->isHidden(), c.cust);
        EXPECT_EQ(m.miSU->isVisible(), c.su);
        // The customisation queries exist only under number 1.
        EXPECT_EQ(gadoqCust1 != nullptr, c.queries);
        EXPECT_EQ(gadoqCust4 != nullptr, c.queries);
        if (c.queries) {
            EXPECT_EQ(gadoqCust3->text(),
                      QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET\n"
                                     "  \"TAIDTM\" = TO_TIMESTAMP(:TAIDTM,'YYYY-MM-DD HH24:MI:SS')\n"
                                     ", \"TAIKBN\" = :TAIKBN\n"
                                     " WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
            // The repair marks a stretch deleted; it never removes its rows.
            EXPECT_EQ(gadoqCust4->text(),
                      QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET\n"
                                     "  \"NKBN\" = 3, \"UPDDTM\" = NOW(), \"UPDUSERID\" = 'p'\n"
                                     " WHERE \"NTKNO\" = :NTKNO AND \"NKBN\" = 1"));
            // The first customisation query is created without SQL text.
            EXPECT_TRUE(gadoqCust1->SQL.isEmpty());
        }
        EXPECT_EQ(m.lblUserID->text(), QStringLiteral("admin"));
        // The user name label carries a leading space.
        EXPECT_EQ(m.lblUserNm->text(), QStringLiteral(" 初期管理者"));
        EXPECT_EQ(m.lblUserRank->text(), QStringLiteral("管理者"));
        // Closing the menu frees both the customisation and the common queries.
        m.close();
        EXPECT_EQ(gadoqCust1, nullptr);
        EXPECT_EQ(gadoqCommon, nullptr);
        // The common queries are created again, since closing the menu freed them before the next
        // case.
        CreateCommonQueries();
    }
}

TEST_F(MainMenuTest, CancelledLoginClosesTheMainMenu)
{
    ui.onModal = [](QDialog *d) {
        // Button2 is the login dialog's cancel.
        return playDialog<TFrmLogin>(d, [](TFrmLogin &f) { f.Button2->click(); });
    };
    TFrmMainMenu m;
    m.show();
    EXPECT_FALSE(m.InitMainMenu());
    // Pending events are processed before visibility is checked.
    settle();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(gadoqCommon, nullptr);
}

TEST_F(MainMenuTest, FailedReloginKeepsThePreviousUser)
{
    answerLogins(QStringLiteral("admin"), QStringLiteral("mofu"));
    TFrmMainMenu m;
    ASSERT_TRUE(m.InitMainMenu());
    ASSERT_TRUE(m.button(QStringLiteral("bbtn01"))->isEnabled());

    // Three wrong passwords, then a cancel: nothing changes.
    ui.onModal = [](QDialog *d) {
        return playDialog<TFrmLogin>(d, [](TFrmLogin &f) {
            for (int i = 0; i < 3; ++i)
                typeLogin(f, QStringLiteral("nurse"), QStringLiteral("wrong"));
        });
    };
    m.miLogInClick();
    ui.onModal = [](QDialog *d) {
        return playDialog<TFrmLogin>(d, [](TFrmLogin &f) { f.Button2->click(); });
    };
    m.miLogInClick();
    EXPECT_EQ(gstrUserID, QStringLiteral("admin"));
    EXPECT_EQ(gintUserRank, 2);
    EXPECT_EQ(m.lblUserID->text(), QStringLiteral("admin"));
    EXPECT_EQ(m.lblUserRank->text(), QStringLiteral("管理者"));
    EXPECT_TRUE(m.button(QStringLiteral("bbtn01"))->isEnabled());
    EXPECT_TRUE(m.N7->isEnabled());

    // A successful re-login changes user, labels and rights.
    answerLogins(QStringLiteral("nurse"), QStringLiteral("n1"));
    m.miLogInClick();
    EXPECT_EQ(gstrUserID, QStringLiteral("nurse"));
    EXPECT_EQ(m.lblUserNm->text(), QStringLiteral(" 看護 花子"));
    EXPECT_EQ(m.lblUserRank->text(), QStringLiteral("一般"));
    EXPECT_FALSE(m.button(QStringLiteral("bbtn01"))->isEnabled());
    EXPECT_FALSE(m.N7->isEnabled());
    EXPECT_FALSE(m.N11->isEnabled());
    EXPECT_TRUE(m.button(QStringLiteral("bbtn08"))->isEnabled());
}

TEST_F(MainMenuTest, DatabaseFailureAtReloginEndsTheProgram)
{
    answerLogins(QStringLiteral("admin"), QStringLiteral("mofu"));
    TFrmMainMenu m;
    ASSERT_TRUE(m.InitMainMenu());
    m.show();
    // The table is replaced by a one-column view, so the re-login's read of it fails with a
    // database error.
    exec(QStringLiteral("DROP TABLE \"RIV2\".\"M_ROOMKIN\"; CREATE VIEW \"RIV2\".\"M_ROOMKIN\" AS SELECT 1 AS \"X\""));
    ui.clear();
    m.miLogInClick();
    settle();
    // The failure shows the database-fault message and hides the menu. The logged-in user is left
    // as it was.
    EXPECT_TRUE(ui.saw(QStringLiteral("データベースに障害が発生しました。")));
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(gstrUserID, QStringLiteral("admin"));
}

TEST_F(MainMenuTest, GenerateUsersFromStaffCreatesHashedAccounts)
{
    // Staff 104 is deleted (DELKBN 1), 105 is inactive (ACTKBN 0) and 106 has no names. The
    // expected rows below show that 104 and 105 get no account.
    exec(QStringLiteral(
        "INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHOKNM\", \"SHONM\", \"DELKBN\") VALUES"
        " (101, 1, 1, 'ヤマダ', '山田', 0), (102, 1, 1, 'スズキ', '鈴木', 0), (103, 1, 1, 'タナカ', '田中', 0),"
        " (104, 1, 1, 'サトウ', '佐藤', 1), (105, 1, 0, 'イトウ', '伊藤', 0),"
        " (106, 1, 1, NULL, NULL, 0),"  // a name is not required of staff
        " (107, 1, 1, 'コバヤシ', '小林', 0)"));
    // 102 was retired and deleted, 107 has only retired versions: their
    // history stays and the account is the next version.
    seedUser(service, QStringLiteral("102"), QStringLiteral("x"), QStringLiteral("旧鈴木"), 0, 1, 0, 0);
    seedUser(service, QStringLiteral("102"), QStringLiteral("x"), QStringLiteral("旧鈴木"), 0, 2, 1, 1);
    // 103 already has a current account (password keep, version 4). It must come out untouched.
    seedUser(service, QStringLiteral("103"), QStringLiteral("keep"), QStringLiteral("田中さん"), 2, 4);
    seedUser(service, QStringLiteral("107"), QStringLiteral("y"), QStringLiteral("旧小林"), 0, 1, 0, 0);
    seedUser(service, QStringLiteral("107"), QStringLiteral("y"), QStringLiteral("旧小林"), 0, 5, 0, 1);
    TFrmMainMenu m;
    EXPECT_TRUE(m.GenerateUsersFromStaff());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Information);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("更新しました。"));
    // Traced: a new account gets the next version past the highest one, so 102 goes 2→3 and 107
    // goes 5→6, not count + 1. Rank is 1, ACTKBN 1 and DELKBN 0. The name comes from SHONM, the
    // kana from SHOKNM, and the creator is admin. Older versions stay as they were. Staff 106's
    // missing names become empty fields.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT string_agg(\"USERID\" || ':' || \"RNO\" || ':' || \"ACTKBN\" || ':' || \"RANK\" || ':' ||"
                  " \"DELKBN\" || ':' || \"USERNM\" || ':' || COALESCE(\"USERKANA\", '') || ':' || \"SHOCD\" || ':' ||"
                  " COALESCE(\"INSUSERID\", ''), ',' ORDER BY \"USERID\", \"RNO\") FROM \"RIV2\".\"M_USER\""
                  " WHERE \"USERID\" IN ('101', '102', '104', '105', '106', '107')")),
              QStringLiteral("101:1:1:1:0:山田:ヤマダ:101:admin,"
                             "102:1:0:0:0:旧鈴木::0:,102:2:1:0:1:旧鈴木::0:,102:3:1:1:0:鈴木:スズキ:102:admin,"
                             "106:1:1:1:0:::106:admin,"
                             "107:1:0:0:0:旧小林::0:,107:5:0:0:1:旧小林::0:,107:6:1:1:0:小林:コバヤシ:107:admin"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"PASSW\" || '/' || \"RNO\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = '103'")),
              QStringLiteral("keep/4"));
    // Each new password is stored as a hash that verifies against the user ID itself.
    for (const QString &id : {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("107")}) {
        const QString stored = scalar(QStringLiteral("SELECT \"PASSW\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = '%1'"
                                                     " AND \"ACTKBN\" = 1 AND \"DELKBN\" = 0")
                                          .arg(id));
        EXPECT_TRUE(pwhash::isHash(stored));
        EXPECT_TRUE(pwhash::verify(id, stored));
    }
    // The generation commits or rolls back; no transaction is left open.
    EXPECT_FALSE(conn().inTransaction());

    // The new version is the account a login finds.
    answerLogins(QStringLiteral("107"), QStringLiteral("107"));
    m.miLogInClick();
    EXPECT_EQ(gstrUserID, QStringLiteral("107"));
    EXPECT_EQ(gstrUserNm, QStringLiteral("小林"));
    EXPECT_EQ(gintUserRank, 1);
}

TEST_F(MainMenuTest, GenerateUsersFromStaffIsAllOrNothing)
{
    exec(QStringLiteral(
        "INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHOKNM\", \"SHONM\", \"DELKBN\") VALUES"
        " (101, 1, 1, 'ヤマダ', '山田', 0), (102, 1, 1, 'スズキ', '鈴木', 0), (103, 1, 1, 'タナカ', '田中', 0)"));
    seedUser(service, QStringLiteral("102"), QStringLiteral("x"), QStringLiteral("旧鈴木"), 0, 1, 1, 1);
    // The constraint makes the insert for staff 103 fail, after accounts for 101 and 102 would
    // already have been written.
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"M_USER\" ADD CONSTRAINT \"NO103\" CHECK (\"USERID\" <> '103')"));
    const QString before = scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\""));
    TFrmMainMenu m;
    EXPECT_FALSE(m.GenerateUsersFromStaff());
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("更新に失敗しました。"));
    // The row count and 102's old name are unchanged, so every insert before the failure was
    // rolled back. A warning captioned RIV2 reports it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\"")), before);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"USERNM\" FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = '102'")),
              QStringLiteral("旧鈴木"));
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(MainMenuTest, StaffToUserGenerationIsForAdministratorsOnly)
{
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_SHOKU\" (\"SHOCD\", \"RNO\", \"ACTKBN\", \"SHONM\", \"DELKBN\")"
                        " VALUES (101, 1, 1, '山田', 0)"));
    TFrmMainMenu m;
    gintUserRank = 1;
    m.ApplyUserRights();
    EXPECT_FALSE(m.miSU->isEnabled());
    // The menu item is disabled for rank 1, and the handler itself also refuses: no account is
    // created.
    m.miSUClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = '101'")), 0);
    gintUserRank = 2;
    m.ApplyUserRights();
    m.miSUClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_USER\" WHERE \"USERID\" = '101'")), 1);
}

TEST_F(MainMenuTest, ButtonsOpenTheirRegisteredScreens)
{
    TFrmMainMenu m;
    gintUserRank = 2;
    m.ApplyUserRights();
    m.ApplyOptionSwitches();
    // A real click reaches the same opener as the handler. BitBtn6 leads to bbtn08's screen and
    // N11's trigger to N11's.
    m.button(QStringLiteral("bbtn09"))->click();
    m.BitBtn6Click();
    m.N11->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("bbtn09"), QStringLiteral("bbtn08"), QStringLiteral("N11")}));

    // After the master menu the option switches are read again.
    setSystem(1000, QString());
    m.ApplyOptionSwitches();
    ASSERT_FALSE(m.bbtnOpt1->isEnabled());
    // The stub for the master menu writes option 1's row. Once bbtn01Click returns, the option
    // button and flag are on, so the switches are reread after that screen.
    RegisterMainMenuScreen(QStringLiteral("bbtn01"), [this](TFrmMainMenu &) { setSystem(1000, QStringLiteral("1")); });
    m.bbtn01Click();
    EXPECT_TRUE(m.bbtnOpt1->isEnabled());
    EXPECT_TRUE(gblnOpt1);

    // A screen that fails is reported; the main menu stays.
    RegisterMainMenuScreen(QStringLiteral("bbtn10"), [](TFrmMainMenu &) { throw db::DbError("42P01", "missing"); });
    ui.clear();
    m.bbtn10Click();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Error);

    // The modal helper gives the screen the main menu as owner and frees it.
    RegisterMainMenuScreen(QStringLiteral("bbtn11"), MainMenuModal<TFrmMsg>());
    QWidget *owner = nullptr;
    // The dialog is rejected without being shown. Only its owner is recorded.
    ui.onModal = [&](QDialog *d) {
        if (qobject_cast<TFrmMsg *>(d))
            owner = d->parentWidget();
        return int(QDialog::Rejected);
    };
    m.bbtn11Click();
    EXPECT_EQ(owner, &m);
    // No TFrmMsg is left under the menu, so the helper deleted the dialog after it returned.
    EXPECT_TRUE(m.findChildren<TFrmMsg *>().isEmpty());
}

TEST_F(MainMenuTest, ModelessHelperKeepsOneInstance)
{
    // A QPointer becomes null when its dialog is deleted. That is how the helper notices that it
    // must create a new one.
    static QPointer<TFrmMsg> instance;
    int prepared = 0;
    RegisterMainMenuScreen(QStringLiteral("bbtn07"),
                           MainMenuModeless<TFrmMsg>(instance, [&](TFrmMsg &f) {
                               ++prepared;
                               f.FTitle = QStringLiteral("入退院管理");
                           }));
    TFrmMainMenu m;
    gintUserRank = 2;
    m.ApplyUserRights();
    // BitBtn5 leads to bbtn07's screen.
    m.BitBtn5Click();
    ASSERT_TRUE(instance);
    TFrmMsg *first = instance;
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->parentWidget(), &m);
    m.BitBtn5Click();
    EXPECT_EQ(instance.data(), first);
    // The second click reuses the same window but runs the prepare callback again, so the count is
    // 2.
    EXPECT_EQ(prepared, 2);
    delete first;
    EXPECT_FALSE(instance);
    // After the window is deleted, a click creates a new one.
    m.BitBtn5Click();
    EXPECT_TRUE(instance);
}

TEST_F(MainMenuTest, EscClosesTheMainMenuAndFreesTheSharedQueries)
{
    answerLogins(QStringLiteral("admin"), QStringLiteral("mofu"));
    TFrmMainMenu m;
    ASSERT_TRUE(m.InitMainMenu());
    m.show();
    QApplication::setActiveWindow(&m);
    settle();
    ASSERT_TRUE(m.isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc is sent to a child button, not to the menu. It still closes the whole menu and frees the
    // common queries.
    QApplication::sendEvent(m.button(QStringLiteral("bbtn08")), &esc);
    settle();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(gadoqCommon, nullptr);
}

TEST_F(MainMenuTest, HelpFileBesideTheProgram)
{
    TFrmMainMenu m;
    QTemporaryDir dir;
    // The help directory is an empty temporary directory, so RIV2.html is missing at first.
    m.FstrHelpDir = dir.path();
    // Without the file nothing happens, not even a message.
    m.N4Click();
    m.N4->trigger();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.openedExternally.isEmpty());

    // Even an empty RIV2.html counts. Its full path is handed to the desktop without any message.
    QFile f(dir.filePath(QStringLiteral("RIV2.html")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ui.clear();
    m.N4->trigger();
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_EQ(ui.openedExternally, QStringList{f.fileName()});
}

TEST_F(MainMenuTest, HelpThatNoProgramCanOpenSaysSoAndWhereTheFileIs)
{
    TFrmMainMenu m;
    QTemporaryDir dir;
    m.FstrHelpDir = dir.path();
    QFile help(dir.filePath(QStringLiteral("RIV2.html")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    // The desktop's opener as it answers without a program for the page
    // (status 3), or after handing it to one (0); it notes that it ran.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString ran = dir.filePath(QStringLiteral("ran"));
    const QByteArray oldPath = qgetenv("PATH");
    // The fake xdg-open is put first on the colon-separated PATH, so it is found before the system
    // one.
    qputenv("PATH", QFile::encodeName(bin) + ':' + oldPath);
    // The external open really runs the program, instead of being recorded.
    ui.realExternal = true;
    struct Case {
        const char *name;
        int status;
        QStringList messages;
    };
    // Exit status 3 produces a warning naming the file's path. Status 0 produces no message.
    const Case cases[] = {
        {"no program for the page", 3, {QStringLiteral("ヘルプファイルを開けませんでした。\n") + help.fileName()}},
        {"opened", 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The note file is removed so that the wait below sees this case's run.
        QFile::remove(ran);
        QFile opener(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(ran).arg(c.status).toUtf8());
        opener.close();
        // The script must be executable to be run.
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ui.clear();
        m.N4->trigger();
        // The opener's answer comes after the menu item returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(ran); }, 5000));
        if (c.messages.isEmpty())
            QTest::qWait(300);
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.messages.isEmpty(); }, 5000));
        EXPECT_EQ(ui.texts(), c.messages);
        if (!ui.messages.isEmpty()) {
            EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
        }
        QFile r(ran);
        ASSERT_TRUE(r.open(QIODevice::ReadOnly));
        // The opener received the help file's full path as its argument.
        EXPECT_EQ(QString::fromLocal8Bit(r.readAll()), help.fileName());
    }
    // The original PATH is restored for later tests.
    qputenv("PATH", oldPath);
}

TEST_F(MainMenuTest, VersionBoxShowsNameAndBuildVersion)
{
    LoadVersionData();
    QString name, version;
    // The version box is shown and laid out so its labels can be read. Any other dialog is
    // rejected.
    ui.onModal = [&](QDialog *d) {
        auto *v = qobject_cast<TFrmVer *>(d);
        if (!v)
            return int(QDialog::Rejected);
        v->show();
        settle();
        name = v->lblName->text();
        version = v->lblVer->text();
        v->hide();
        return int(QDialog::Accepted);
    };
    TFrmMainMenu m;
    m.N6Click();
    EXPECT_EQ(name, QStringLiteral("看護必要度管理システム『ＱＡＬ２』"));
    EXPECT_EQ(version, QStringLiteral(RIV2_VERSION));
    // The box's version, the build macro and GetProductVersion agree.
    EXPECT_EQ(GetProductVersion(), QStringLiteral(RIV2_VERSION));
    // This catches an empty macro and an empty label matching each other.
    EXPECT_FALSE(version.isEmpty());
}

}  // namespace
