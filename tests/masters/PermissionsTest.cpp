// Function rights: the default set written once into an empty group 10,
// the list and the rank of one row stored and re-selected.

#include "MastersFixture.h"

#include "FrmMntLebelU.h"
#include "widgets/DBGridEx.h"

#include <QButtonGroup>
#include <QLabel>
#include <memory>

namespace masterstest {
namespace {

class PermissionsTest : public MastersTest {
protected:
    TFrmMntLebel *open()
    {
        // Any earlier screen is replaced, so a case loop can reopen it and each pass sees a
        // freshly loaded screen.
        screen = std::make_unique<TFrmMntLebel>();
        screen->show();
        settle();
        return screen.get();
    }
    QString group10()
    {
        // Every GRP 10 row is returned as NO:RANK:KNAME, joined by commas in NO order, so one
        // comparison covers the whole group.
        return scalar(QStringLiteral("SELECT string_agg(\"NO\" || ':' || \"RANK\" || ':' || \"KNAME\", ',' ORDER BY \"NO\")"
                                     " FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10"));
    }
    void TearDown() override
    {
        // The screen is destroyed before the base class tears down.
        screen.reset();
        MastersTest::TearDown();
    }
    std::unique_ptr<TFrmMntLebel> screen;
};

TEST_F(PermissionsTest, EmptyGroupGetsTheThirteenDefaults)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10"));
    // Other groups do not count.
    exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_BCTRL\" (\"GRP\", \"NO\", \"KNAME\", \"RANK\") VALUES (20, 1, 'x', 0)"));
    TFrmMntLebel *f = open();
    // The thirteen defaults are compared as one string in NO order, so a wrong number, rank or
    // name in any row fails the test.
    EXPECT_EQ(group10(), QStringLiteral("1:2:基本マスタメンテメニュー,2:1:患者情報メンテ,3:1:職員情報メンテ,4:1:職員配属メンテ,"
                                        "5:1:ＣＳＶ取込メニュー,6:2:確定処理,7:1:入退院管理,8:0:評価入力選択画面,"
                                        "9:0:入院患者一覧出力,10:0:指定患者看護必要度評価出力,11:0:病棟別評価集計一覧出力,"
                                        "12:0:日別患者評価一覧出力,13:0:評価別得点分布表出力"));
    EXPECT_TRUE(ui.messages.isEmpty());
    ASSERT_EQ(f->dbgMei->dataset().recordCount(), 13);
    EXPECT_EQ(f->lblTitle->text(), QStringLiteral("基本マスタメンテメニュー"));
    // The grid starts on record 0, NO 1 with rank 2, so the label and rank show that row.
    EXPECT_EQ(f->chosenRank(), 2);
    // Rows 0, 1 and 7 have ranks 2, 1 and 0, so these checks cover all three RANKNM labels.
    EXPECT_EQ(f->dbgMei->dataset().value(0, QStringLiteral("RANKNM")).toString(), QStringLiteral("管理者のみ"));
    EXPECT_EQ(f->dbgMei->dataset().value(1, QStringLiteral("RANKNM")).toString(), QStringLiteral("更新者以上"));
    EXPECT_EQ(f->dbgMei->dataset().value(7, QStringLiteral("RANKNM")).toString(), QStringLiteral("一般以上"));
}

TEST_F(PermissionsTest, AnyExistingRowStopsTheSeed)
{
    struct Case {
        const char *name;
        QList<int> rows;  // NO of the rows present, rank 1 each
    };
    // An empty rows list leaves group 10 as the database holds it, which the count check expects
    // to be 24 rows. A single row with NO 5 is enough to block the defaults, giving a count of 1.
    const Case cases[] = {{"installer's 24", {}}, {"one row", {5}}};
    for (const Case &c : cases) {
        if (!c.rows.isEmpty()) {
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10"));
            for (int no : c.rows)
                exec(QStringLiteral("INSERT INTO \"RIV2\".\"M_BCTRL\" (\"GRP\", \"NO\", \"KNAME\", \"RANK\") VALUES (10, %1, 'x', 1)").arg(no));
        }
        // The group is captured before opening, so an unchanged string proves the screen wrote
        // nothing to it.
        const QString before = group10();
        TFrmMntLebel *f = open();
        EXPECT_EQ(group10(), before) << c.name;
        EXPECT_EQ(f->dbgMei->dataset().recordCount(), c.rows.isEmpty() ? 24 : c.rows.size()) << c.name;
    }
}

TEST_F(PermissionsTest, RankStoredAndSameRowSelectedAgain)
{
    TFrmMntLebel *f = open();
    // Row 22 (a number the installer added) to 管理者のみ.
    f->dbgMei->setCurrentRecNo(21);
    EXPECT_EQ(f->lblTitle->text(), QStringLiteral("Ｃ項目該当日入力"));
    EXPECT_EQ(f->chosenRank(), 1);
    f->chooseRank(2);
    f->bbtnExecClick();
    EXPECT_TRUE(ui.messages.isEmpty());  // no confirmation, no result box
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"RANK\" FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"NO\" = 22")), QStringLiteral("2"));
    // After the save, NO 22 is one of three rank-2 rows in the group.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10 AND \"RANK\" = 2")), 3);
    // The grid stays on record 21 and shows the new label, and the rank picked on screen is still
    // 2.
    EXPECT_EQ(f->dbgMei->currentRecNo(), 21);
    EXPECT_EQ(f->dbgMei->dataset().value(21, QStringLiteral("RANKNM")).toString(), QStringLiteral("管理者のみ"));
    EXPECT_EQ(f->chosenRank(), 2);
    // The save ends its transaction, whether it commits or rolls back.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(PermissionsTest, EmptyListChangesNothing)
{
    // A failing seed (a row in the way inside the transaction) leaves nothing.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10"));
    // The trigger refuses only NO 13, the last default, so the seed fails after twelve inserts
    // have succeeded. The zero count below shows those twelve were rolled back with it.
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".refuse_13() RETURNS trigger AS $$ BEGIN"
                        " IF NEW.\"NO\" = 13 THEN RAISE EXCEPTION 'no'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
    exec(QStringLiteral("CREATE TRIGGER refuse_13 BEFORE INSERT ON \"RIV2\".\"M_BCTRL\" FOR EACH ROW EXECUTE FUNCTION \"RIV2\".refuse_13()"));
    TFrmMntLebel *f = open();
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Plain);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("初期登録に失敗しました。一度画面を閉じ再処理願います。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BCTRL\" WHERE \"GRP\" = 10")), 0);
    EXPECT_EQ(f->dbgMei->dataset().recordCount(), 0);
    EXPECT_EQ(f->lblTitle->text(), QString());
    // With an empty list no rank is chosen (-1). Saving then still writes nothing to M_BCTRL,
    // which the final count of the whole table checks.
    EXPECT_EQ(f->chosenRank(), -1);
    f->chooseRank(0);
    f->bbtnExecClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_BCTRL\"")), 0);
}

}  // namespace
}  // namespace masterstest
