// Re-fitting evaluations to the stretches of real stay chains, one fixture
// per situation. Every call runs inside the test's own transaction, as the
// admission screens call it.

#include "ReassignU.h"
#include "RulesFixture.h"

using namespace rulestest;

namespace {

class ReassignTest : public RulesDbTest {
protected:
    // Runs the routine as its callers do: inside their transaction, which it
    // must leave open.
    QString reassign(int nntkno, bool commit = true)
    {
        conn().beginTrans();
        const QString r = ReassignEvaluations(nntkno);
        EXPECT_TRUE(conn().inTransaction());
        if (commit)
            conn().commitTrans();
        return r;
    }
};

TEST_F(ReassignTest, MovedTransferMovesEvaluationWithCompanionRows)
{
    // The transfer moved from 10:00 to 14:00: the 12:00 evaluation stored
    // under the incoming stretch now belongs to the outgoing one.
    stretch(10, 10, QStringLiteral("2021-05-01 09:00:00"), QStringLiteral("2021-05-10 13:59:59"), 2, 0);
    stretch(11, 10, QStringLiteral("2021-05-10 14:00:00"), QString(), 0, 0);
    eval(1, 10, 0, 1, QStringLiteral("2021-05-09 12:00:00"), {{"A01", 1}});
    eval(2, 11, 0, 1, QStringLiteral("2021-05-10 12:00:00"), {{"A06", 2}, {"B01", 1}});
    sub(2, 0, 0, 60, 2, {{"U03", 1}});
    sub(2, 0, 2, 70, 1, {{"U01", 1}, {"U05", 1}});
    eval(3, 11, 0, 1, QStringLiteral("2021-05-11 12:00:00"), {{"A01", 2}});

    EXPECT_EQ(reassign(10), QStringLiteral("管理番号:2を変更しました。\r\n"));

    EXPECT_EQ(evalRows(), (QStringList{
                              "1|1|10|1|1|2021-05-09 12:00:00",
                              "2|1|11|2|0|2021-05-10 12:00:00",
                              "2|2|10|1|1|2021-05-10 12:00:00",
                              "3|1|11|1|1|2021-05-11 12:00:00",
                          }));
    // The new version copies the evaluation; only the stretch and the audit change.
    EXPECT_EQ(rows(QStringLiteral("SELECT \"A06\",\"B01\",\"SHOCD\",\"GAI\",\"EFKFLG\",\"INSUSERID\","
                                  "TO_CHAR(\"INSDTM\",'YYYY-MM-DD HH24:MI:SS'),\"UPDUSERID\",\"UPDDTM\" IS NOT NULL"
                                  " FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 2 ORDER BY \"RNO\"")),
              (QStringList{"2|1|7|0|0|nurse1|2021-01-01 08:00:00|admin|true",
                           "2|1|7|0|0|nurse1|2021-01-01 08:00:00|admin|true"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\",\"NTKNO\",\"NKBN\",\"B01\",\"B05\",\"INSUSERID\",\"UPDUSERID\""
                                  " FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = 2 ORDER BY \"RNO\"")),
              (QStringList{"1|11|2|根拠2|-|nurse1|admin", "2|10|1|根拠2|-|nurse1|-"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\",\"BKSYU\",\"AB\",\"HYNO\",\"POS\",\"NKBN\",\"U01\",\"U03\",\"U05\""
                                  " FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = 2 ORDER BY \"RNO\",\"AB\"")),
              (QStringList{"1|0|0|60|2|2|-|1|-", "1|0|2|70|1|2|1|-|1", "2|0|0|60|2|1|-|1|-", "2|0|2|70|1|1|1|-|1"}));

    // Now in order: a second run changes nothing.
    const QString before = snapshot();
    EXPECT_EQ(reassign(10), QString());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReassignTest, StaleSubItemRowsGiveOneNewVersion)
{
    // Sub-item rows left current under an older version (the EF import and a
    // re-fit without basis texts keep them) next to those of the corrected
    // version: the evaluation is still one row of the re-fit, and afterwards
    // only the new version's rows are current.
    stretch(10, 10, QStringLiteral("2024-11-01 09:00:00"), QStringLiteral("2024-11-10 13:59:59"), 2, 0);
    stretch(11, 10, QStringLiteral("2024-11-10 14:00:00"), QString(), 0, 0);
    eval(2, 11, 0, 1, QStringLiteral("2024-11-10 12:00:00"), {{"A06", 2}}, 0, 3);
    sub(2, 0, 0, 60, 2, {{"U10", 1}}, 1);
    sub(2, 0, 0, 60, 2, {{"U03", 1}}, 3);
    // A rival of the same day: it would win over A06 2 with U10 alone, but
    // not over A06 2 raised by U03 of the current version.
    eval(3, 10, 0, 0, QStringLiteral("2024-11-10 08:00:00"), {{"A01", 2}, {"B01", 2}});

    EXPECT_EQ(reassign(10), QStringLiteral("管理番号:2を変更しました。\r\n"));
    EXPECT_EQ(evalRows(QStringLiteral("\"INPKNO\" = 2")),
              (QStringList{"2|3|11|2|0|2024-11-10 12:00:00", "2|4|10|1|1|2024-11-10 12:00:00"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\",\"NKBN\" FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = 2 ORDER BY \"RNO\"")),
              (QStringList{"3|2", "4|1"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\",\"NKBN\",\"U03\",\"U10\" FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = 2 ORDER BY \"RNO\"")),
              (QStringList{"1|2|-|1", "3|2|1|-", "4|1|1|-"}));
    EXPECT_EQ(evalRows(QStringLiteral("\"INPKNO\" = 3")), (QStringList{"3|1|10|1|0|2024-11-10 08:00:00"}));
}

TEST_F(ReassignTest, EarlierDischargeDeletesEvaluationsAndUnitsAfterIt)
{
    // The discharge moved from 06-06 to 06-05 10:00.
    stretch(20, 20, QStringLiteral("2021-06-01 10:00:00"), QStringLiteral("2021-06-05 10:00:00"), 1, 0);
    eval(1, 20, 0, 1, QStringLiteral("2021-06-04 12:00:00"), {{"A01", 1}});
    eval(2, 20, 0, 0, QStringLiteral("2021-06-05 09:00:00"), {{"A01", 1}});
    eval(3, 20, 0, 1, QStringLiteral("2021-06-05 15:00:00"), {{"A01", 2}});
    eval(4, 20, 0, 1, QStringLiteral("2021-06-06 12:00:00"), {{"A01", 2}});
    sub(4, 0, 0, 60, 2, {{"U01", 1}});
    unit(1, 20, 0, QStringLiteral("2021-06-05 11:00:00"));  // discharge day still fits
    unit(2, 20, 0, QStringLiteral("2021-06-06 10:00:00"));  // after the stay
    unit(3, 20, 3, QStringLiteral("2021-06-03 10:00:00"));  // another kind than the stretch's
    unit(4, 20, 0, QStringLiteral("2021-05-31 23:00:00"));  // before the stay

    EXPECT_EQ(reassign(20), QStringLiteral("管理番号:2を変更しました。\r\n"
                                           "管理番号:3を削除しました。\r\n"
                                           "管理番号:4を削除しました。\r\n"));
    EXPECT_EQ(evalRows(), (QStringList{
                              "1|1|20|1|1|2021-06-04 12:00:00",
                              "2|1|20|2|0|2021-06-05 09:00:00",
                              "2|2|20|1|1|2021-06-05 09:00:00",
                              "3|1|20|3|0|2021-06-05 15:00:00",
                              "4|1|20|3|0|2021-06-06 12:00:00",
                          }));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"RNO\",\"NKBN\",\"UPDUSERID\" FROM \"RIV2\".\"D_INPDTK\""
                                  " ORDER BY \"INPKNO\",\"RNO\"")),
              (QStringList{"1|1|1|-", "2|1|2|admin", "2|2|1|-", "3|1|3|admin", "4|1|3|admin"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"RNO\",\"NKBN\" FROM \"RIV2\".\"D_INPDTU\" ORDER BY \"INPKNO\",\"RNO\"")),
              (QStringList{"4|1|3"}));
    // Unit inputs are deleted without audit columns.
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"NKBN\",\"UPDUSERID\" FROM \"RIV2\".\"D_INPTANI\" ORDER BY \"INPKNO\"")),
              (QStringList{"1|1|-", "2|3|-", "3|3|-", "4|3|-"}));
}

TEST_F(ReassignTest, ChoosesTheValidEvaluationOfEachDay)
{
    // A general ward in the 2024 revision, built-in thresholds (2, 3, 0).
    stretch(30, 30, QStringLiteral("2024-12-01 10:00:00"), QString(), 0, 0);
    // 12-02: higher on every score stays valid though earlier.
    eval(1, 30, 0, 0, QStringLiteral("2024-12-02 08:00:00"), {{"A01", 3}, {"B01", 3}, {"B06", 1}});
    eval(2, 30, 0, 1, QStringLiteral("2024-12-02 12:00:00"), {{"A01", 2}, {"B01", 3}});
    // 12-03: the one that meets the criterion wins over a higher A score.
    eval(3, 30, 0, 1, QStringLiteral("2024-12-03 08:00:00"), {{"A01", 2}});
    eval(4, 30, 0, 0, QStringLiteral("2024-12-03 12:00:00"), {{"A01", 1}, {"C01", 1}});
    // 12-04: the same, the meeting one being the earlier: nothing changes.
    eval(5, 30, 0, 1, QStringLiteral("2024-12-04 08:00:00"), {{"A01", 1}, {"C01", 1}});
    eval(6, 30, 0, 0, QStringLiteral("2024-12-04 12:00:00"), {{"A01", 2}});
    // 12-05: equal scores, the later one wins.
    eval(7, 30, 0, 1, QStringLiteral("2024-12-05 08:00:00"), {{"A01", 2}, {"B01", 3}});
    eval(8, 30, 0, 0, QStringLiteral("2024-12-05 12:00:00"), {{"A01", 2}, {"B01", 3}});
    // 12-06: an evaluation of another kind is never valid.
    eval(9, 30, 1, 1, QStringLiteral("2024-12-06 09:00:00"), {{"A01", 5}});
    eval(10, 30, 0, 0, QStringLiteral("2024-12-06 10:00:00"), {{"A01", 1}});
    // 12-07: A06 sub-items raise the score under the 2024 rules.
    eval(11, 30, 0, 0, QStringLiteral("2024-12-07 08:00:00"), {{"A06", 2}});
    sub(11, 0, 0, 60, 2, {{"U03", 1}});
    eval(12, 30, 0, 1, QStringLiteral("2024-12-07 12:00:00"), {{"A01", 1}, {"A02", 1}, {"B01", 1}, {"B06", 1}, {"B07", 1}});
    // 12-08: the later one is at least as high on every score.
    eval(13, 30, 0, 1, QStringLiteral("2024-12-08 08:00:00"), {{"A01", 2}, {"B01", 3}});
    eval(14, 30, 0, 0, QStringLiteral("2024-12-08 12:00:00"), {{"A01", 3}, {"B01", 3}, {"C02", 1}});

    reassign(30);
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"ACTKBN\",\"RNO\" FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 ORDER BY \"INPKNO\"")),
              (QStringList{"1|1|2", "2|0|2", "3|0|2", "4|1|2", "5|1|1", "6|0|1", "7|0|2", "8|1|2", "9|0|2",
                           "10|1|2", "11|1|2", "12|0|2", "13|0|2", "14|1|2"}));
    // The judgement works on copies: the stored A06 stays as it was.
    EXPECT_EQ(scalar(QStringLiteral("SELECT string_agg(\"A06\"::text, ',' ORDER BY \"RNO\") FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 11")),
              QStringLiteral("2,2"));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"RNO\",\"NKBN\",\"U03\" FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = 11 ORDER BY \"RNO\"")),
              (QStringList{"1|2|1", "2|1|1"}));
}

TEST_F(ReassignTest, PlaceholdersCompletedOnTransferDaysAndDuplicatesReduced)
{
    // Chain 40: a placeholder only in the outgoing stretch of the transfer day.
    stretch(40, 40, QStringLiteral("2021-07-01 10:00:00"), QStringLiteral("2021-07-05 13:59:59"), 2, 0);
    stretch(41, 40, QStringLiteral("2021-07-05 14:00:00"), QString(), 0, 3);
    placeholder(1, 40, 0, 1, QStringLiteral("2021-07-05"));
    // Chain 50: only in the incoming stretch.
    stretch(50, 50, QStringLiteral("2021-07-01 10:00:00"), QStringLiteral("2021-07-05 13:59:59"), 2, 0);
    stretch(51, 50, QStringLiteral("2021-07-05 14:00:00"), QString(), 0, 2);
    placeholder(2, 51, 2, 1, QStringLiteral("2021-07-05"));
    // Chain 60: two placeholders of one stretch on one day (stretches merged).
    stretch(60, 60, QStringLiteral("2021-07-01 10:00:00"), QString(), 0, 0);
    placeholder(3, 60, 0, 0, QStringLiteral("2021-07-08"));
    placeholder(4, 60, 0, 0, QStringLiteral("2021-07-08"));

    const QString added = QStringLiteral(
        "SELECT \"NTKNO\",\"BKSYU\",\"ACTKBN\",\"GAI\",\"SHOCD\",\"RNO\",\"NKBN\",TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS'),"
        "\"A01\"+\"A15\"+\"B01\"+\"B13\"+\"C01\"+\"C09\",\"INSUSERID\",\"UPDUSERID\""
        " FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" > 4 ORDER BY \"INPKNO\"");

    EXPECT_EQ(reassign(40), QString());
    EXPECT_EQ(rows(added), (QStringList{"41|3|1|1|-|1|1|2021-07-05 00:00:00|0|admin|admin"}));
    EXPECT_EQ(reassign(50), QString());
    EXPECT_EQ(rows(added), (QStringList{"41|3|1|1|-|1|1|2021-07-05 00:00:00|0|admin|admin",
                                        "50|0|1|1|-|1|1|2021-07-05 00:00:00|0|admin|admin"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(\"INPKNO\") FROM \"RIV2\".\"D_INPDT\"")), QStringLiteral("6"));
    EXPECT_EQ(evalRows(QStringLiteral("\"INPKNO\" <= 2")),
              (QStringList{"1|1|40|1|1|2021-07-05 00:00:00", "2|1|51|1|1|2021-07-05 00:00:00"}));

    EXPECT_EQ(reassign(60), QStringLiteral("管理番号:3を変更しました。\r\n管理番号:4を削除しました。\r\n"));
    EXPECT_EQ(evalRows(QStringLiteral("\"NTKNO\" = 60")),
              (QStringList{"3|1|60|2|0|2021-07-08 00:00:00", "3|2|60|1|1|2021-07-08 00:00:00",
                           "4|1|60|3|0|2021-07-08 00:00:00"}));
    // The placeholder's NULL evaluator and EF flag read as 0: its new version holds 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT concat_ws('/', COALESCE(\"SHOCD\"::text, 'null'), COALESCE(\"EFKFLG\"::text, 'null'))"
                                    " FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 3 AND \"RNO\" = 2")),
              QStringLiteral("0/0"));

    const QString before = snapshot();
    for (int chain : {40, 50, 60})
        EXPECT_EQ(reassign(chain), QString());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReassignTest, OrderedChainWritesNothing)
{
    stretch(70, 70, QStringLiteral("2021-08-01 10:00:00"), QStringLiteral("2021-08-10 09:59:59"), 2, 0);
    stretch(71, 70, QStringLiteral("2021-08-10 10:00:00"), QStringLiteral("2021-08-15 09:59:59"), 2, 1);
    stretch(72, 70, QStringLiteral("2021-08-15 10:00:00"), QStringLiteral("2021-08-20 11:00:00"), 1, 0);
    eval(1, 70, 0, 1, QStringLiteral("2021-08-01 23:59:00"), {{"A01", 1}});
    eval(2, 70, 0, 0, QStringLiteral("2021-08-03 08:00:00"), {{"A01", 1}});
    eval(3, 70, 0, 1, QStringLiteral("2021-08-03 12:00:00"), {{"A01", 2}});
    sub(3, 0, 0, 60, 2, {{"U02", 1}});
    placeholder(4, 70, 0, 1, QStringLiteral("2021-08-10"));
    placeholder(5, 71, 1, 1, QStringLiteral("2021-08-10"));
    eval(6, 71, 1, 1, QStringLiteral("2021-08-11 12:00:00"), {{"A02", 1}});
    eval(7, 71, 0, 0, QStringLiteral("2021-08-12 11:00:00"), {{"A01", 3}});
    eval(8, 71, 1, 1, QStringLiteral("2021-08-12 12:00:00"), {{"A02", 1}});
    eval(9, 72, 0, 1, QStringLiteral("2021-08-16 12:00:00"), {{"A01", 1}});
    eval(10, 72, 0, 1, QStringLiteral("2021-08-20 10:30:00"), {{"A01", 1}});
    unit(1, 72, 0, QStringLiteral("2021-08-16 10:00:00"));
    unit(2, 72, 0, QStringLiteral("2021-08-20 10:00:00"));

    const QString before = snapshot();
    EXPECT_EQ(reassign(70), QString());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReassignTest, EvaluationInAGapGivesErrorAndRollbackLeavesNothing)
{
    stretch(80, 80, QStringLiteral("2021-09-01 10:00:00"), QStringLiteral("2021-09-05 10:00:00"), 2, 0);
    stretch(81, 80, QStringLiteral("2021-09-06 10:00:00"), QString(), 0, 0);
    eval(2, 80, 0, 0, QStringLiteral("2021-09-03 12:00:00"), {{"A01", 1}});
    eval(1, 80, 0, 1, QStringLiteral("2021-09-05 15:00:00"), {{"A01", 1}});
    unit(1, 80, 0, QStringLiteral("2021-09-06 12:00:00"));
    const QString before = snapshot();

    UiScript ui;
    EXPECT_EQ(reassign(80, false), QStringLiteral("ERROR"));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("評価入力再設定処理でデータ矛盾が発生しました。[NKBN:1 INPKNO:1]"));
    // The unit inputs were already closed inside the caller's transaction ...
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NKBN\" FROM \"RIV2\".\"D_INPTANI\" WHERE \"INPKNO\" = 1")), QStringLiteral("3"));
    // ... and the caller's rollback leaves nothing.
    conn().rollbackTrans();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReassignTest, FailedWriteGivesErrorWithoutRaising)
{
    stretch(10, 10, QStringLiteral("2021-05-01 09:00:00"), QStringLiteral("2021-05-10 13:59:59"), 2, 0);
    stretch(11, 10, QStringLiteral("2021-05-10 14:00:00"), QString(), 0, 0);
    eval(2, 11, 0, 1, QStringLiteral("2021-05-10 12:00:00"), {{"A01", 1}});
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".\"refuse\"() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    exec(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE INSERT ON \"RIV2\".\"D_INPDTK\" FOR EACH ROW EXECUTE FUNCTION \"RIV2\".\"refuse\"()"));
    const QString before = snapshot();

    EXPECT_EQ(reassign(10, false), QStringLiteral("ERROR"));
    EXPECT_FALSE(gadoqCommon->active());
    conn().rollbackTrans();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReassignTest, StretchNoLongerCurrentKeepsEvaluationsButLosesUnits)
{
    stretch(90, 90, QStringLiteral("2021-10-01 10:00:00"), QString(), 0, 0);
    stretch(91, 90, QStringLiteral("2021-10-05 10:00:00"), QString(), 0, 0, 0, 3);
    eval(1, 91, 0, 1, QStringLiteral("2021-10-06 12:00:00"), {{"A01", 1}});
    unit(1, 91, 0, QStringLiteral("2021-10-06 10:00:00"));
    unit(2, 90, 0, QStringLiteral("2021-10-06 10:00:00"));

    EXPECT_EQ(reassign(90), QString());
    EXPECT_EQ(evalRows(), (QStringList{"1|1|91|1|1|2021-10-06 12:00:00"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"NKBN\" FROM \"RIV2\".\"D_INPTANI\" ORDER BY \"INPKNO\"")),
              (QStringList{"1|3", "2|1"}));
}

}  // namespace
