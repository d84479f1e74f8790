// Overnight-leave placeholders: setting, cancelling, the questions asked first,
// and the transaction rule inside a caller's transaction.

#include "OutingU.h"
#include "RulesFixture.h"

using namespace rulestest;

namespace {

// Compared verbatim with what the routines show, so any change to their wording must be made here
// too. In the setup below, this is the question ConfirmForcedOuting asks first when the day
// already holds a current evaluation; on 09-04, which holds none, nothing is asked.
const QString kAskEval = QStringLiteral("この患者は既に評価入力されています。評価が削除されますがよろしいですか？");
// Asked only after kAskEval is answered yes: the "units, No" case queues yes then no and sees both
// texts. It appears under its own caption, not the "RIV2" caption of the first question.
const QString kAskUnit = QStringLiteral("この日付で既に単位入力されています。入力単位が削除されますがよろしいですか？");
// Every failing SetForcedOuting or CancelOuting call shows this once, and UiScript keeps
// collecting until cleared. So two failing calls in one script give two copies.
const QString kFailure = QStringLiteral("登録に失敗しました。処理を終了します。");

class OutingTest : public RulesDbTest {
protected:
    void SetUp() override
    {
        RulesDbTest::SetUp();
        // General ward 09-01 10:00, transfer to community care 09-05 14:00,
        // discharge 09-10 11:00.
        stretch(10, 10, QStringLiteral("2021-09-01 10:00:00"), QStringLiteral("2021-09-05 13:59:59"), 2, 0);
        // The last argument is what placeholders of this stretch carry in BKSYU: the transfer-day
        // test expects 3 in that column for stretch 11's placeholder. Stretch 10 is built with 2
        // where this discharging stretch has 1.
        stretch(11, 10, QStringLiteral("2021-09-05 14:00:00"), QStringLiteral("2021-09-10 11:00:00"), 1, 3);
        // Evaluation 1 and its sub-item row lie on 09-03, the ordinary day used below. Evaluation
        // 2 and unit 2 on 09-02 must survive a leave on 09-03.
        eval(1, 10, 0, 1, QStringLiteral("2021-09-03 12:00:00"), {{"A01", 1}});
        sub(1, 0, 0, 60, 2, {{"U01", 1}});
        eval(2, 10, 0, 1, QStringLiteral("2021-09-02 12:00:00"), {{"A01", 1}});
        // 20:00 on the transfer day, after stretch 11 began at 14:00. This is why a leave on 09-05
        // asks about evaluations but not about units.
        eval(3, 11, 3, 1, QStringLiteral("2021-09-05 20:00:00"), {{"A01", 1}});
        unit(1, 10, 0, QStringLiteral("2021-09-03 10:00:00"));
        unit(2, 10, 0, QStringLiteral("2021-09-02 10:00:00"));
    }

    // Placeholders: INPKNO|RNO|NTKNO|NKBN|BKSYU|ACTKBN|day|SHOCD|GAI|items|INSUSERID|UPDDTM set|UPDUSERID
    QStringList placeholders()
    {
        // Only GAI = 1 rows count as placeholders. The item columns are summed so that a fresh
        // placeholder shows 0. UPDDTM is reduced to 0/1 so the comparison does not depend on the
        // clock.
        return rows(QStringLiteral(
            "SELECT \"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"BKSYU\",\"ACTKBN\",TO_CHAR(\"NDTM\",'YYYY-MM-DD HH24:MI:SS'),"
            "\"SHOCD\",\"GAI\",\"A01\"+\"A15\"+\"B01\"+\"B13\"+\"C01\"+\"C09\",\"INSUSERID\","
            "CASE WHEN \"UPDDTM\" IS NULL THEN 0 ELSE 1 END,\"UPDUSERID\""
            " FROM \"RIV2\".\"D_INPDT\" WHERE \"GAI\" = 1 ORDER BY \"INPKNO\""));
    }
};

TEST_F(OutingTest, OrdinaryDayDeletesTheDayAndAddsOnePlaceholder)
{
    UiScript ui;
    const QDateTime day = dt("2021-09-03 15:30:00");
    // No answers are queued here, yet both questions are shown and the call returns true.
    EXPECT_TRUE(ConfirmForcedOuting(0, 10, day));
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Confirmation);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_EQ(ui.messages[0].text, kAskEval);
    EXPECT_EQ(ui.messages[1].caption, QStringLiteral("単位入力選択画面"));
    EXPECT_EQ(ui.messages[1].text, kAskUnit);
    ui.clear();

    // The leave deletes the day's evaluation 1 (NKBN 3 in D_INPDT, D_INPDTK and D_INPDTU) and unit
    // 1, recording admin as updater, and leaves the 09-02 rows untouched. The placeholder takes
    // INPKNO 4, the highest existing 3 plus one.
    EXPECT_TRUE(SetForcedOuting(10, day));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(evalRows(QStringLiteral("\"GAI\" = 0")),
              (QStringList{"1|1|10|3|0|2021-09-03 12:00:00", "2|1|10|1|1|2021-09-02 12:00:00",
                           "3|1|11|1|1|2021-09-05 20:00:00"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"NKBN\",\"UPDUSERID\" FROM \"RIV2\".\"D_INPDTK\" ORDER BY \"INPKNO\"")),
              (QStringList{"1|3|admin", "2|1|-", "3|1|-"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"NKBN\" FROM \"RIV2\".\"D_INPDTU\"")), (QStringList{"1|3"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT \"INPKNO\",\"NKBN\",\"UPDUSERID\" FROM \"RIV2\".\"D_INPTANI\" ORDER BY \"INPKNO\"")),
              (QStringList{"1|3|admin", "2|1|-"}));
    EXPECT_EQ(placeholders(), (QStringList{"4|1|10|1|0|0|2021-09-03 00:00:00|-|1|0|admin|0|-"}));
    // A placeholder gets no D_INPDTK companion row, unlike a stored evaluation.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = 4")), 0);
}

TEST_F(OutingTest, TransferDayGetsOnePlaceholderPerStretch)
{
    UiScript ui;
    // Midnight of 09-05 lies in stretch 10, which ends 13:59:59, and in stretch 11, which starts
    // 14:00. So the day gets placeholders 4 and 5, one per stretch, and evaluation 3 of that
    // evening is deleted.
    const QDateTime day = dt("2021-09-05 00:00:00");
    EXPECT_TRUE(ConfirmForcedOuting(0, 11, day));
    EXPECT_EQ(ui.texts(), (QStringList{kAskEval}));
    EXPECT_TRUE(SetForcedOuting(11, day));
    EXPECT_EQ(placeholders(), (QStringList{"4|1|10|1|0|0|2021-09-05 00:00:00|-|1|0|admin|0|-",
                                           "5|1|11|1|3|0|2021-09-05 00:00:00|-|1|0|admin|0|-"}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NKBN\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 3")), QStringLiteral("3"));
}

TEST_F(OutingTest, SetTwiceThenCancel)
{
    UiScript ui;
    const QDateTime day = dt("2021-09-03 00:00:00");
    EXPECT_TRUE(SetForcedOuting(10, day));
    // Setting again does not reuse the first placeholder: 4 is marked deleted with audit columns,
    // and a new current one takes 5.
    EXPECT_TRUE(SetForcedOuting(10, day));
    EXPECT_EQ(placeholders(), (QStringList{"4|1|10|3|0|0|2021-09-03 00:00:00|-|1|0|admin|1|admin",
                                           "5|1|10|1|0|0|2021-09-03 00:00:00|-|1|0|admin|0|-"}));
    // A re-fitting would have chosen it; cancelling leaves ACTKBN alone.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"ACTKBN\" = 1 WHERE \"INPKNO\" = 5"));

    // With the first argument 1 no question is asked, even though the day's evaluations are
    // already gone.
    EXPECT_TRUE(ConfirmForcedOuting(1, 10, day));
    // Stretch 11 does not cover 09-03, yet the placeholder of stretch 10 is cancelled. Cancelling
    // sets NKBN 3 and the audit columns but keeps the ACTKBN set above.
    EXPECT_TRUE(CancelOuting(11, day));  // any stretch of the stay
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(placeholders(), (QStringList{"4|1|10|3|0|0|2021-09-03 00:00:00|-|1|0|admin|1|admin",
                                           "5|1|10|3|0|1|2021-09-03 00:00:00|-|1|0|admin|1|admin"}));
    // What the leave deleted stays deleted.
    EXPECT_EQ(evalRows(QStringLiteral("\"GAI\" = 0")),
              (QStringList{"1|1|10|3|0|2021-09-03 12:00:00", "2|1|10|1|1|2021-09-02 12:00:00",
                           "3|1|11|1|1|2021-09-05 20:00:00"}));
    // Unit 1, deleted by the first leave, keeps NKBN 3 after the cancel.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"NKBN\" FROM \"RIV2\".\"D_INPTANI\" WHERE \"INPKNO\" = 1")), QStringLiteral("3"));
}

// answers are queued in order for the confirmations; result is the expected return; asked lists
// the expected message texts in the order shown.
struct QuestionCase {
    const char *name;
    int ntkno;
    const char *day;
    QList<bool> answers;
    bool result;
    QStringList asked;
};

TEST_F(OutingTest, AdmissionAndDischargeDayQuestions)
{
    const QString admission = QStringLiteral("入院当日です。強制的に外泊としてよろしいですか？");
    const QString discharge = QStringLiteral("退院日です。強制的に外泊としてよろしいですか？");
    // The admission question comes up even when starting from stretch 11, and the 23:00 time still
    // counts as the discharge day. Stretch 10 ends with a transfer and 09-10 lies outside it, yet
    // asking from it on that day raises no discharge question.
    const QuestionCase cases[] = {
        {"admission day, No", 10, "2021-09-01 00:00:00", {false}, false, {admission}},
        {"admission day from a later stretch, No", 11, "2021-09-01 00:00:00", {false}, false, {admission}},
        {"admission day, Yes", 10, "2021-09-01 00:00:00", {true}, true, {admission}},
        {"discharge day, No", 11, "2021-09-10 23:00:00", {false}, false, {discharge}},
        {"discharge day, Yes", 11, "2021-09-10 00:00:00", {true}, true, {discharge}},
        {"a transfer-out row is no discharge", 10, "2021-09-10 00:00:00", {}, true, {}},
        {"evaluations, No", 10, "2021-09-02 00:00:00", {false}, false, {kAskEval}},
        {"units, No", 10, "2021-09-02 00:00:00", {true, false}, false, {kAskEval, kAskUnit}},
        {"nothing on the day", 10, "2021-09-04 00:00:00", {}, true, {}},
    };
    // Every case runs against the same data, and ConfirmForcedOuting only asks, whatever the
    // answers. So the snapshot must be unchanged after all cases.
    const QString before = snapshot();
    for (const QuestionCase &c : cases) {
        SCOPED_TRACE(c.name);
        UiScript ui;
        for (bool a : c.answers)
            ui.answers.enqueue(a);
        EXPECT_EQ(ConfirmForcedOuting(0, c.ntkno, dt(c.day)), c.result);
        EXPECT_EQ(ui.texts(), c.asked);
        // Checked after every case, so no answer path leaves it active.
        EXPECT_FALSE(gadoqCommon->active());
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OutingTest, AlreadyDeletedUnitsAskNothing)
{
    // Rows with NKBN 3 do not count. With unit 1 and evaluation 1 both deleted, 09-03 has nothing
    // current, so nothing is asked.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPTANI\" SET \"NKBN\" = 3 WHERE \"INPKNO\" = 1"));
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"NKBN\" = 3 WHERE \"INPKNO\" = 1"));
    UiScript ui;
    EXPECT_TRUE(ConfirmForcedOuting(0, 10, dt("2021-09-03 00:00:00")));
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(OutingTest, DeletedStretch)
{
    // Deleting the stretch row makes ConfirmForcedOuting warn and return false. SetForcedOuting
    // and CancelOuting fail with kFailure and write nothing.
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 3 WHERE \"NTKNO\" = 10"));
    const QString before = snapshot();
    UiScript ui;
    const QDateTime day = dt("2021-09-03 00:00:00");
    EXPECT_FALSE(ConfirmForcedOuting(0, 10, day));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("入院情報が削除されています。"));
    ui.clear();

    EXPECT_FALSE(SetForcedOuting(10, day));
    EXPECT_FALSE(CancelOuting(10, day));
    EXPECT_EQ(ui.texts(), (QStringList{kFailure, kFailure}));
    EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
    EXPECT_EQ(ui.messages[0].caption, QStringLiteral("RIV2"));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(OutingTest, InsideCallersTransaction)
{
    UiScript ui;
    const QDateTime day = dt("2021-09-03 00:00:00");
    const QString callerWork = QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'caller' WHERE \"NTKNO\" = 11");
    const QString callerSeen = QStringLiteral("SELECT COALESCE(\"BIKO\", '') FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 11");
    const QString before = snapshot();

    // Success is not committed: the caller's rollback takes both away.
    conn().beginTrans();
    exec(callerWork);
    // Inside an open transaction the routine neither commits nor ends it. The caller's update and
    // the placeholder are visible until the rollback.
    EXPECT_TRUE(SetForcedOuting(10, day));
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(scalar(callerSeen), QStringLiteral("caller"));
    EXPECT_EQ(placeholders().size(), 1);
    conn().rollbackTrans();
    EXPECT_EQ(snapshot(), before);

    // A failure is not rolled back for the caller: its work stays in its hands.
    conn().beginTrans();
    exec(callerWork);
    // Stretch 999 does not exist, so both calls fail. The transaction stays open, and the caller's
    // update survives its own commit.
    EXPECT_FALSE(SetForcedOuting(999, day));
    EXPECT_FALSE(CancelOuting(999, day));
    EXPECT_EQ(ui.texts(), (QStringList{kFailure, kFailure}));
    EXPECT_TRUE(conn().inTransaction());
    EXPECT_EQ(scalar(callerSeen), QStringLiteral("caller"));
    conn().commitTrans();
    EXPECT_EQ(scalar(callerSeen), QStringLiteral("caller"));
    EXPECT_TRUE(placeholders().isEmpty());

    // The caller's commit keeps both.
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'second' WHERE \"NTKNO\" = 11"));
    EXPECT_TRUE(SetForcedOuting(10, day));
    // Set and cancel in one caller transaction: after the commit, placeholder 4 is present but
    // deleted.
    EXPECT_TRUE(CancelOuting(10, day));
    EXPECT_TRUE(conn().inTransaction());
    conn().commitTrans();
    EXPECT_EQ(scalar(callerSeen), QStringLiteral("second"));
    EXPECT_EQ(placeholders(), (QStringList{"4|1|10|3|0|0|2021-09-03 00:00:00|-|1|0|admin|1|admin"}));
}

TEST_F(OutingTest, DatabaseErrorInsideCallersTransactionLeavesRollbackToCaller)
{
    exec(QStringLiteral("CREATE FUNCTION \"RIV2\".\"refuse\"() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql"));
    // Every insert into D_INPDT now raises, so the placeholder insert fails after the day's rows
    // were already touched.
    exec(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE INSERT ON \"RIV2\".\"D_INPDT\" FOR EACH ROW EXECUTE FUNCTION \"RIV2\".\"refuse\"()"));
    const QString before = snapshot();
    UiScript ui;

    // Own transaction: rolled back by the routine.
    EXPECT_FALSE(SetForcedOuting(10, dt("2021-09-03 00:00:00")));
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(snapshot(), before);

    // Caller's transaction: left open for the caller to roll back.
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"BIKO\" = 'caller' WHERE \"NTKNO\" = 11"));
    EXPECT_FALSE(SetForcedOuting(10, dt("2021-09-03 00:00:00")));
    EXPECT_TRUE(conn().inTransaction());
    // Two copies because the script is not cleared: one from the failing call in its own
    // transaction, one from this call.
    EXPECT_EQ(ui.texts(), (QStringList{kFailure, kFailure}));
    conn().rollbackTrans();
    EXPECT_EQ(snapshot(), before);
}

// Another workstation discharges, cancels or transfers while the leave is set:
// the leave waits for nothing and writes nothing. A row of the stay held by an
// uncommitted change gives the lock message; once that change is committed,
// a day its stretch no longer covers is refused.
TEST_F(OutingTest, StayChangedElsewhereWhileSettingTheLeave)
{
    // The text expected while another connection holds an uncommitted change to a row of the stay.
    const QString kLocked = db::deadlockText();
    const QString kOutside = QStringLiteral(
        "この日は入院期間外のため外泊を登録できません。入院情報が変更されています。画面を開き直してください。");
    struct Case {
        const char *name;
        const char *change;  // run by the other workstation
        int ntkno;
        const char *day;
    } cases[] = {
        {"discharged before the day",
         "UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = '2021-09-06 11:00:00' WHERE \"NTKNO\" = 11", 11,
         "2021-09-08 00:00:00"},
        {"stretch cancelled", "UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 3 WHERE \"NTKNO\" = 11", 10,
         "2021-09-08 00:00:00"},
        {"transferred out before the day",
         "UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = '2021-09-03 13:59:59' WHERE \"NTKNO\" = 10", 10,
         "2021-09-04 00:00:00"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString before = snapshot();
        // This is a separate connection, so until its commit the main connection's snapshot still
        // shows the old rows.
        auto other = secondConnection();
        other->beginTrans();
        {
            db::Query change(*other);
            change.add(QString::fromUtf8(k.change));
            change.execSql();
        }
        UiScript ui;
        EXPECT_FALSE(SetForcedOuting(k.ntkno, dt(k.day)));
        // Exactly one message, so the routine reports the held row rather than waiting for it.
        EXPECT_EQ(ui.texts(), (QStringList{kLocked}));
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(snapshot(), before);

        other->commitTrans();
        // Taken after the other workstation's commit; the refused call must leave even the changed
        // data as it is.
        const QString changed = snapshot();
        ui.clear();
        EXPECT_FALSE(SetForcedOuting(k.ntkno, dt(k.day)));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0].kind, Ui::Kind::Warning);
        EXPECT_EQ(ui.messages[0].text, kOutside);
        EXPECT_FALSE(conn().inTransaction());
        EXPECT_EQ(snapshot(), changed);
        EXPECT_TRUE(placeholders().isEmpty());
        // Restores both stretches to the fixture's state (current, with the original end times),
        // so each case starts from the same data. The following check proves this.
        exec(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"NKBN\" = 1, \"TAIDTM\" = CASE \"NTKNO\""
                            " WHEN 10 THEN TIMESTAMPTZ '2021-09-05 13:59:59' ELSE TIMESTAMPTZ '2021-09-10 11:00:00' END"));
        EXPECT_EQ(snapshot(), before);
    }
}

// The given stretch ended before the day and none starts or ends on it: no
// placeholder outside its stretch.
TEST_F(OutingTest, DayOutsideTheGivenStretchIsRefused)
{
    const QString before = snapshot();
    UiScript ui;
    // Stretch 10 ended 09-05 and stretch 11 neither starts nor ends on 09-07, so the day is
    // refused with the out-of-stay warning.
    EXPECT_FALSE(SetForcedOuting(10, dt("2021-09-07 00:00:00")));
    EXPECT_EQ(ui.texts(), (QStringList{QStringLiteral(
                  "この日は入院期間外のため外泊を登録できません。入院情報が変更されています。画面を開き直してください。")}));
    EXPECT_EQ(snapshot(), before);
    // Its own last day still takes it.
    EXPECT_TRUE(SetForcedOuting(11, dt("2021-09-10 00:00:00")));
    // The placeholder takes INPKNO 4 and BKSYU 3, from stretch 11.
    EXPECT_EQ(placeholders(), (QStringList{"4|1|11|1|3|0|2021-09-10 00:00:00|-|1|0|admin|0|-"}));
}

}  // namespace
