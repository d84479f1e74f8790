// Exclusion of a stay from the ward figures: the flag on the chain, the
// screen's header and list.

#include "BulkFixture.h"
#include "ExclusionStore.h"
#include "FrmMntJogaiU.h"
#include "MainSelectStore.h"
#include "ui/Ui.h"
#include "widgets/DBGridEx.h"
#include "widgets/NumberEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace bulk {
namespace {

// Tests SetExclusion, the day list's exclusion filter and the TFrmMntJogai screen on one seeded
// patient. SetUp builds stretch 1 transferred into stretch 2, two further RNO versions of stretch
// 2, and stretch 3 of the same patient. It then stamps UPDDTM and sets JRIYU 0 on all rows.
// flags() lists every row as "NTKNO.RNO:JOGAI/JRIYU" and stamped() counts rows still holding the
// stamp, so each test reads exactly which rows changed.
class ExclusionTest : public BulkTest {
protected:
    void SetUp() override
    {
        BulkTest::SetUp();
        // A chain 1 -> 2 (transfer) with a superseded and a deleted version,
        // and another stay 3 of the same patient.
        stay(Stay(1, 1001, "2024-06-01 10:00").ends("2024-06-05 10:00", 2));
        stay(Stay(2, 1001, "2024-06-05 10:00").chain(1).at(2, 201));
        stay(Stay(2, 1001, "2024-06-04 10:00").chain(1).version(2, 2));
        stay(Stay(2, 1001, "2024-06-03 10:00").chain(1).version(3, 3));
        stay(Stay(3, 1001, "2024-07-01 10:00"));
        // The fixed UPDDTM lets stamped() show whether any row's update time was rewritten.
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"UPDDTM\" = '2024-01-01 00:00', \"JRIYU\" = 0"));
    }
    QString flags()
    {
        return scalar(QStringLiteral("SELECT string_agg(\"NTKNO\"||'.'||\"RNO\"||':'||\"JOGAI\"||'/'||COALESCE(\"JRIYU\", -1),"
                                     " ' ' ORDER BY \"NTKNO\", \"RNO\") FROM \"RIV2\".\"D_NTDATA\""));
    }
    int stamped()
    {
        return count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_NTDATA\" WHERE \"UPDDTM\" = '2024-01-01 00:00'"));
    }
};

TEST_F(ExclusionTest, FlagsEveryCurrentRowOfTheChain)
{
    struct Step {
        int flag;
        int reason;
        const char *expected;
    };
    const Step steps[] = {
        {1, 2, "1.1:1/2 2.1:1/2 2.2:0/0 2.3:0/0 3.1:0/0"},
        {1, 0, "1.1:1/0 2.1:1/0 2.2:0/0 2.3:0/0 3.1:0/0"},
        {0, 3, "1.1:0/0 2.1:0/0 2.2:0/0 2.3:0/0 3.1:0/0"},
    };
    for (const Step &s : steps) {
        // The flag set on stretch 1 reaches stretch 2 through the chain, on RNO 1 only, while RNO
        // 2 and 3 and stretch 3 stay 0/0. Clearing with reason 3 writes reason 0.
        SetExclusion(conn(), s.flag, 1, s.reason);
        EXPECT_EQ(flags(), QString::fromLatin1(s.expected));
        // All five rows keep the stamped UPDDTM after each step.
        EXPECT_EQ(stamped(), 5);
        EXPECT_FALSE(conn().inTransaction());
    }
}

TEST_F(ExclusionTest, DailyListHidesTheExcludedStayWhenAsked)
{
    SetExclusion(conn(), 1, 1, 1);
    TDayListFilter f;
    f.date = QDate(2024, 6, 4);
    f.BYOCD = 1;
    for (bool hide : {false, true}) {
        f.jogai = hide;
        db::Query q(conn());
        // On 06-04 the excluded stretch 1 is on ward 1. It is listed when jogai is false and
        // hidden when it is true.
        EXPECT_EQ(OpenDayList(q, f).recordCount(), hide ? 0 : 1) << hide;
    }
}

TEST_F(ExclusionTest, OpenTransactionLeftAsItWas)
{
    conn().beginTrans();
    SetExclusion(conn(), 1, 1, 1);
    // The caller's transaction stays open, and its rollback undoes the flags.
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(flags(), QStringLiteral("1.1:0/0 2.1:0/0 2.2:0/0 2.3:0/0 3.1:0/0"));
}

TEST_F(ExclusionTest, ScreenShowsThePatientAndExcludesTheChosenStay)
{
    insertRow(conn(), "M_KANJA", {{"ID", 1001}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", QStringLiteral("ﾔﾏﾀﾞ ﾊﾅｺ")},
                                  {"NAME", QStringLiteral("山田　花子")}, {"SEX", 1}, {"BIRTH", "1950-04-02"}, {"DELKBN", 0}});
    insertRow(conn(), "M_KANJA", {{"ID", 1002}, {"RNO", 1}, {"ACTKBN", 1}, {"KANA", QStringLiteral("ｽｽﾞｷ")},
                                  {"NAME", QStringLiteral("鈴木　一郎")}, {"SEX", 0}, {"DELKBN", 0}});
    TFrmMntJogai f;
    f.InitExclusionScreen();
    // Before an ID is entered the grid is empty and the include button is disabled.
    EXPECT_EQ(f.dbgNyu->dataset().recordCount(), 0);
    EXPECT_FALSE(f.bbtnOutJogai->isEnabled());
    f.nedtID->setValue(1001);
    f.nedtIDExit();
    EXPECT_EQ(f.lblKANNM->text(), QStringLiteral("山田　花子"));
    EXPECT_EQ(f.lblBIRTH->text(), QStringLiteral("昭和 25年(1950) 4月2日"));
    EXPECT_FALSE(f.lblAGE->text().isEmpty());
    EXPECT_EQ(f.lblSEX->text(), QStringLiteral("女性"));
    ASSERT_EQ(f.dbgNyu->dataset().recordCount(), 2);  // admission rows only, newest first
    EXPECT_EQ(f.dbgNyu->dataset().value(0, QStringLiteral("NTKNO")).toInt(), 3);
    // Row 1 is stretch 1, the chain's start, and reason index 3 becomes JRIYU 3.
    f.dbgNyu->setCurrentRecNo(1);
    f.cmbRiyu->setCurrentIndex(3);
    UiScript ui;
    ui.answers.enqueue(false);
    // The first confirmation is declined, so the flags are unchanged.
    f.bbtnJogaiClick();
    EXPECT_EQ(flags(), QStringLiteral("1.1:0/0 2.1:0/0 2.2:0/0 2.3:0/0 3.1:0/0"));
    // No answer is left queued, and this second press goes through: stretches 1 and 2 get 1/3.
    f.bbtnJogaiClick();
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral("評価集計から除外してよろしいですか？"),
                                       QStringLiteral("評価集計から除外してよろしいですか？")}));
    EXPECT_EQ(flags(), QStringLiteral("1.1:1/3 2.1:1/3 2.2:0/0 2.3:0/0 3.1:0/0"));
    EXPECT_EQ(f.dbgNyu->currentRecNo(), 1);
    EXPECT_EQ(f.dbgNyu->dataset().value(1, QStringLiteral("JOMK")).toString(), QStringLiteral("除外"));
    EXPECT_EQ(f.dbgNyu->dataset().value(1, QStringLiteral("RIYU")).toString(), QStringLiteral("産科"));
    // Including the stay again clears both chain rows back to 0/0.
    f.bbtnTaishoClick();
    EXPECT_EQ(flags(), QStringLiteral("1.1:0/0 2.1:0/0 2.2:0/0 2.3:0/0 3.1:0/0"));

    f.nedtID->setValue(1002);
    // Patient 1002 has no birth date and no stays, so the labels stay empty (SEX 0 shows no text)
    // and the grid is empty.
    f.nedtIDExit();
    EXPECT_EQ(f.lblKANNM->text(), QStringLiteral("鈴木　一郎"));
    EXPECT_EQ(f.lblBIRTH->text(), QString());
    EXPECT_EQ(f.lblAGE->text(), QString());
    EXPECT_EQ(f.lblSEX->text(), QString());
    EXPECT_EQ(f.dbgNyu->dataset().recordCount(), 0);
}

}  // namespace
}  // namespace bulk
