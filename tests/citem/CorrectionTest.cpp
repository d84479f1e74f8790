// The bulk C-item correction: new values by state, the C7 breakdown, the
// whole run rolled back, versions kept, a second run finding nothing, a
// foreign transaction left alone, and the screen in automatic-input mode 1.

#include "CItemFixture.h"
#include "FrmUpdAllCU.h"
#include "print/Document.h"
#include "print/plPrev.h"

#include <QLabel>
#include <QPushButton>

namespace citem {
namespace {

class CorrectionTest : public CItemTest {
protected:
    // Checks and collects April 2021 for every patient (ID 0). The maxIdx starting value is
    // replaced by CheckCItemPeriod.
    QVector<TrecOut> collect()
    {
        db::Query q(conn());
        int maxIdx = 0;
        EXPECT_EQ(CheckCItemPeriod(q, QDate(2021, 4, 1), QDate(2021, 4, 30), maxIdx), QString());
        return CollectCItemRows(conn(), QDate(2021, 4, 1), QDate(2021, 4, 30), 0, maxIdx);
    }
    // Returns the current version (NKBN 1) of an evaluation as "RNO:" followed by C01..C09. For
    // example, "4:001000100" means RNO 4 with C3 and C7 set.
    QString items(int INPKNO)
    {
        return scalar(QStringLiteral("SELECT \"RNO\" || ':' || \"C01\" || \"C02\" || \"C03\" || \"C04\" || \"C05\" || \"C06\" ||"
                                     " \"C07\" || \"C08\" || \"C09\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1 AND \"NKBN\" = 1")
                          .arg(INPKNO));
    }
    // Aggregates the current sub-item rows for HYNO 70 with AB 2 as "RNO:U01U02U03", joined by
    // commas.
    QString c7Row(int INPKNO)
    {
        return scalar(QStringLiteral("SELECT string_agg(\"RNO\" || ':' || \"U01\" || \"U02\" || \"U03\", ',') FROM \"RIV2\".\"D_INPDTU\""
                                     " WHERE \"INPKNO\" = %1 AND \"AB\" = 2 AND \"HYNO\" = 70 AND \"NKBN\" = 1")
                          .arg(INPKNO));
    }
    UiScript ui;
};

TEST_F(CorrectionTest, ValuesFollowTheEvents)
{
    patient(3, QStringLiteral("患者三"));
    // The event sets C3 and C7 with the breakdown {0, 1, 1}, which should end up in the added
    // evaluation's sub-item row as "011".
    event(1, QDate(2021, 4, 1), {3, 7}, QString(), {0, 1, 1});
    const int added = evaluation(1, QDate(2021, 4, 3), {1});     // C1 9 → 0, C3 -1 → 1, C7 -1 → 1
    const int removed = evaluation(1, QDate(2021, 4, 20), {3, 7});  // no event in 13 days
    // This pre-existing breakdown row under the removed evaluation's C7 is there so the run has to
    // reset it, not leave it behind.
    testsupport::insertRow(conn(), "D_INPDTU",
                           {{"INPKNO", removed}, {"BKSYU", 0}, {"AB", 2}, {"HYNO", 70}, {"POS", 1}, {"RNO", 1}, {"NKBN", 1},
                            {"U01", 1}, {"U02", 1}, {"U03", 0}});
    const int kept = evaluation(3, QDate(2021, 4, 3), {});
    // Raising the row's RNO to 4 shows that the corrected values are written at the row's own RNO;
    // the expected result is "4:...".
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"RNO\" = 4 WHERE \"INPKNO\" = %1").arg(added));
    QVector<TrecOut> rows = collect();
    // Patient 3's evaluation has neither an event nor a recorded item, so only the added and
    // removed evaluations are listed.
    ASSERT_EQ(CountListed(rows), 2);
    ASSERT_TRUE(ApplyCItemCorrections(conn(), rows, QStringLiteral("admin")));
    EXPECT_EQ(items(added), QStringLiteral("4:001000100"));
    EXPECT_EQ(c7Row(added), QStringLiteral("4:011"));
    EXPECT_EQ(items(removed), QStringLiteral("1:000000000"));
    EXPECT_EQ(c7Row(removed), QStringLiteral("1:000"));  // no stale breakdown under C07 0
    EXPECT_EQ(items(kept), QStringLiteral("1:000000000"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = %1 AND \"UPDUSERID\" = 'admin'")
                        .arg(added)),
              1);
    // The test expects rows[0] to be the April 3 evaluation. Its recorded C1 is reported as
    // removed and its missing C3 as added.
    EXPECT_EQ(CItemCorrectionCell(rows[0], 1), QStringLiteral("削除"));
    EXPECT_EQ(CItemCorrectionCell(rows[0], 3), QStringLiteral("追加"));
    // A second run finds nothing.
    EXPECT_EQ(CountListed(collect()), 0);
}

TEST_F(CorrectionTest, C7WithoutFlagsRollsTheWholeRunBack)
{
    event(1, QDate(2021, 4, 1), {3});
    // Patient 2's event has C7 set with an empty breakdown. The run must fail on it and undo
    // patient 1's correction as well.
    event(2, QDate(2021, 4, 1), {7}, QString(), {});
    const int first = evaluation(1, QDate(2021, 4, 2), {});
    const int second = evaluation(2, QDate(2021, 4, 2), {});
    QVector<TrecOut> rows = collect();
    ASSERT_EQ(CountListed(rows), 2);
    EXPECT_FALSE(ApplyCItemCorrections(conn(), rows, QStringLiteral("admin")));
    EXPECT_EQ(items(first), QStringLiteral("1:000000000"));
    EXPECT_EQ(items(second), QStringLiteral("1:000000000"));
    // No transaction may be left open after the failed run.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(CorrectionTest, ForeignTransactionIsLeftAlone)
{
    event(1, QDate(2021, 4, 1), {3});
    const int no = evaluation(1, QDate(2021, 4, 2), {});
    QVector<TrecOut> rows = collect();
    // The caller's own transaction is open, with an uncommitted change, when the correction is
    // asked for.
    conn().beginTrans();
    exec("UPDATE \"RIV2\".\"M_KANJA\" SET \"NAME\" = '未確定' WHERE \"ID\" = 2");
    EXPECT_FALSE(ApplyCItemCorrections(conn(), rows, QStringLiteral("admin")));
    // The correction refuses, leaves the caller's transaction open, and does not commit it. The
    // rollback then restores the name and shows that nothing was corrected.
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(scalar("SELECT \"NAME\" FROM \"RIV2\".\"M_KANJA\" WHERE \"ID\" = 2"), QStringLiteral("患者二"));
    EXPECT_EQ(items(no), QStringLiteral("1:000000000"));
}

TEST_F(CorrectionTest, PrintedCorrections)
{
    event(1, QDate(2021, 4, 1), {3});
    evaluation(1, QDate(2021, 4, 2), {1});
    QVector<TrecOut> rows = collect();
    TplPrev prev;
    prev.BeginDoc();
    // Passing true selects the correction layout, which carries its own title, the explanatory
    // sentence and the added and removed cell words.
    DrawCItemList(prev, rows, {true, QDate(2021, 4, 1), QDate(2021, 4, 30), QStringLiteral("2021/05/01 10:00:00")});
    prev.EndDoc();
    const print::Page &p = prev.Document()->pages.at(0);
    EXPECT_TRUE(p.hasText(QStringLiteral("Ｃ項目評価一括更新一覧")));
    EXPECT_TRUE(p.hasText(QStringLiteral("以下の評価入力に対してＣ項目の一括更新を行いました。")));
    EXPECT_TRUE(p.hasText(QStringLiteral("追加")));
    EXPECT_TRUE(p.hasText(QStringLiteral("削除")));
}

TEST_F(CorrectionTest, ModeOneShowsTheNoticeAndDisablesExecution)
{
    TFrmUpdAllC f;
    f.InitScreen();
    EXPECT_FALSE(f.lblErr->isHidden());
    EXPECT_FALSE(f.bbtnExec->isEnabled());
    EXPECT_EQ(f.lblNAME->text(), QStringLiteral("全件対象"));
    // Calling the execute handler directly while disabled must not raise any message.
    f.bbtnExecClick();
    EXPECT_TRUE(ui.messages.isEmpty());
}

}  // namespace
}  // namespace citem
