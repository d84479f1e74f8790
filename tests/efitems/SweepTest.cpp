// The evaluation sweep on one fixture: which days are processed by box,
// method, revision and kind, leave mismatches, transfer-out and discharge
// days, exclusions, the dental department, the seven-day limit, a failing
// day rolling everything back, and the table locks during the run.

#include "ConnectionCut.h"
#include "EfFixture.h"

#include "NumberingU.h"
#include "SaveEvalU.h"

using namespace eftest;
using testsupport::Evaluation;
using testsupport::Stay;

namespace {

// Fixture with helpers that count, list and clear the stays and evaluations of one case.
class SweepTest : public EfTest {
protected:
    // Current evaluations of a stay.
    int evals(int NTKNO, const QString &cond = QString())
    {
        // Counts the current (NKBN 1) evaluations of a stay. The condition is appended as raw SQL
        // after AND, and an empty condition counts them all.
        return count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = %1 AND \"NKBN\" = 1 %2")
                         .arg(NTKNO)
                         .arg(cond.isEmpty() ? QString() : QStringLiteral("AND ") + cond));
    }
    // Lists a stay's current evaluation times in time order, for example "10-01 23:59 10-02
    // 23:59".
    QString times(int NTKNO)
    {
        db::Query q(conn());
        q.add(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'MM-DD HH24:MI') AS T FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = %1 AND \"NKBN\" = 1 ORDER BY \"NDTM\"").arg(NTKNO));
        QStringList l;
        for (const auto &r : q.open().rows)
            l << r[0].toString();
        return l.join(QLatin1Char(' '));
    }
    void clearStays()
    {
        // Empties evaluations, their two child tables and the stays, so a case never sees rows
        // left by the one before it. Conversions and staged rows are kept.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\"; DELETE FROM \"RIV2\".\"D_INPDTU\"; DELETE FROM \"RIV2\".\"D_INPDTK\"; DELETE FROM \"RIV2\".\"D_NTDATA\""));
    }
};

}  // namespace

TEST_F(SweepTest, DaysProcessedByBoxMethodRevisionAndKind)
{
    // Kptn is the revision (4, 5 and 6 in the 2020, 2022 and 2024 case names). FHY2 is the method
    // (0 for I, 1 for II), box is the tick, kind is the stay's BKSYU, and created counts how many
    // of October 1–5 end with an evaluation. For example, a general ward with method II and no
    // tick gets evaluations only under 2024, while community care gets them under all three
    // revisions.
    struct Case {
        const char *name;
        int Kptn;
        int FHY2;
        bool box;
        int kind;
        int created;  // of the five days
    } cases[] = {
        {"2022 II unticked general", 5, 1, false, 0, 0},
        {"2022 II unticked community care", 5, 1, false, 3, 5},
        {"2024 II unticked general", 6, 1, false, 0, 5},
        {"2024 II unticked community care", 6, 1, false, 3, 5},
        {"2020 II unticked community care", 4, 1, false, 3, 5},
        {"2020 II unticked general", 4, 1, false, 0, 0},
        {"2024 I unticked general", 6, 0, false, 0, 0},
        {"2024 I unticked community care", 6, 0, false, 3, 0},
        {"2024 I ticked general", 6, 0, true, 0, 5},
        {"2022 II ticked general", 5, 1, true, 0, 5},
        {"2024 II unticked ICU", 6, 1, false, 2, 0},
        {"2024 II ticked ICU", 6, 1, true, 2, 5},
        {"2022 II ticked ICU", 5, 1, true, 2, 5},
        {"2020 II ticked ICU", 4, 1, true, 2, 0},
        {"2024 I ticked ICU", 6, 0, true, 2, 0},
        {"2024 II ticked HCU", 6, 1, true, 1, 5},
        {"2024 II unticked HCU", 6, 1, false, 1, 0},
        {"2022 II ticked HCU", 5, 1, true, 1, 0},
        {"2024 II ticked convalescent", 6, 1, true, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearStays();
        // An open stay admitted before the period, so all five days belong to it.
        testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")).kind(c.kind));
        TEfRunState st = state(c.Kptn, c.FHY2, d(2024, 10, 1), d(2024, 10, 5), c.box);
        ASSERT_TRUE(apply(st)) << ui->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(evals(1), c.created);
        // Every row the run made must carry the stay's kind, ACTKBN 1 and a non-null EF flag.
        EXPECT_EQ(evals(1, QStringLiteral("\"BKSYU\" = %1 AND \"ACTKBN\" = 1 AND \"EFKFLG\" IS NOT NULL").arg(c.kind)),
                  c.created);
        // With or without created rows, the step must leave no transaction open.
        EXPECT_FALSE(conn().inTransaction());
    }
}

TEST_F(SweepTest, EvaluatedDaysOnlyWithoutTheBox)
{
    // HCU and ICU without the box: the evaluated day is updated, no other is made.
    conv(100000050, 0, 50, 1, 0, 1);
    // The sixth argument limits each code to one kind: BKSYU 1 for the HCU stay and 2 for the ICU
    // stay.
    conv(100000020, 0, 20, 1, 0, 2);
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")).kind(1));
    testsupport::insertStay(conn(), Stay(2, 2, QStringLiteral("2024-09-20 10:00")).kind(2));
    // Each stay has one evaluation on the 2nd, of its own kind.
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 1, 1, QStringLiteral("2024-10-02 12:00")));
    testsupport::insertEvaluation(conn(), Evaluation(20, 2, 2, 1, QStringLiteral("2024-10-02 12:00")));
    act(1, d(2024, 10, 2), 100000050);
    act(2, d(2024, 10, 2), 100000020);
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 5), false);
    ASSERT_TRUE(apply(st));
    // Exactly one row per stay: the evaluated day is updated and none is made for the other four
    // days.
    EXPECT_EQ(evals(1), 1);
    EXPECT_EQ(evals(2), 1);
    // The act with HYNO 50 appears as A05 on the HCU evaluation, and the act with HYNO 20 as A02
    // on the ICU one.
    EXPECT_EQ(item(10, "A05"), 1);
    EXPECT_EQ(item(20, "A02"), 1);
}

TEST_F(SweepTest, OtherKindOfTheDayGetsItsOwnEvaluationBeside)
{
    // A general stay evaluated on the 2nd only as community care (2022, box unticked).
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2023-09-20 10:00")));
    // The stay has the default kind, but its only evaluation is of kind 3 and carries a
    // hand-entered A01.
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 3, 1, QStringLiteral("2023-10-02 12:00")).item("A01", 1));
    TEfRunState st = state(5, 1, d(2023, 10, 1), d(2023, 10, 5), false);
    ASSERT_TRUE(apply(st));
    // No act supports A01, so the hand value is cleared.
    EXPECT_EQ(item(10, "A01"), 0);
    EXPECT_EQ(evals(1, QStringLiteral("\"BKSYU\" = 0")), 1);
    // The general evaluation made beside the existing one sits at 23:59 of the same day. No other
    // day gets one, in line with the 2022 unticked general case above.
    EXPECT_EQ(times(1), QStringLiteral("10-02 12:00 10-02 23:59"));
}

TEST_F(SweepTest, LeaveMismatchesAreLoggedAndFollowTheClaimData)
{
    // Stay 1 open; stay 2 discharged on the 3rd at 10:00. Placeholders on days
    // without leave codes; an ordinary evaluation on a day with one.
    testsupport::insertStay(conn(), Stay(1, 7, QStringLiteral("2024-09-20 10:00")));
    testsupport::insertStay(conn(), Stay(2, 8, QStringLiteral("2024-09-20 10:00")).ends(QStringLiteral("2024-10-03 10:00"), 1));
    // A placeholder on the 2nd with no leave code in the data produces the first log line.
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 0, 1, QStringLiteral("2024-10-02 09:00")).placeholder());
    // Evaluations 11 and 12 share the 4th, the one day with a leave act.
    testsupport::insertEvaluation(conn(), Evaluation(11, 1, 0, 1, QStringLiteral("2024-10-04 15:00")));
    testsupport::insertEvaluation(conn(), Evaluation(12, 1, 0, 0, QStringLiteral("2024-10-04 16:00")).placeholder());
    testsupport::insertEvaluation(conn(), Evaluation(20, 2, 0, 1, QStringLiteral("2024-10-03 08:00")).placeholder());
    act(7, d(2024, 10, 4), kLeave);
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 5), false);
    ASSERT_TRUE(apply(st));
    // One log line per mismatch, in the order of patient ID and then date.
    EXPECT_EQ(st.ErrLog, (QStringList{
                             QStringLiteral("患者ID:7 日付:2024/10/02 EFファイル上外泊ではないですが外泊とされていました。"),
                             QStringLiteral("患者ID:7 日付:2024/10/04 EFファイル上外泊でありながら評価入力がされていました。"),
                             QStringLiteral("患者ID:8 日付:2024/10/03 EFファイル上外泊ではないですが外泊とされていました。"),
                         }));
    // The placeholder on a day without leave is set back to GAI 0.
    EXPECT_EQ(value(QStringLiteral("SELECT \"GAI\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 10")), 0);
    // Packs two flags into one number, GAI(11) + 10 × GAI(12). The result 11 means both
    // evaluations of the 4th were given leave from the act.
    EXPECT_EQ(value(QStringLiteral("SELECT \"GAI\" + 10 * (SELECT \"GAI\" FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 12) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 11")), 11);
    // The evaluation moves to 23:59 of its day, or to the discharge when earlier.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'MM-DD HH24:MI:SS') FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 10")),
              QStringLiteral("10-02 23:59:00"));
    // The discharge at 10:00 is earlier than 23:59, so the 08:00 placeholder moves to the
    // discharge time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'MM-DD HH24:MI:SS') FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 20")),
              QStringLiteral("10-03 10:00:00"));
    // The ordinary evaluation keeps its own time.
    EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'MM-DD HH24:MI') FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 11")),
              QStringLiteral("10-04 15:00"));
    // Updated in place: no version, no user stamp.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"RNO\" <> 1 OR \"UPDUSERID\" IS NOT NULL")), 0);
    // Although no version or user is recorded, every touched row still gets an update time.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" IN (10,11,12,20) AND \"UPDDTM\" IS NULL")), 0);
}

TEST_F(SweepTest, TransferOutDischargeExclusionAndDentalStays)
{
    // Stay 1 → 2 transferred on the 3rd at 10:00; stay 3 discharged on the 3rd
    // at 10:00; stay 4 excluded; stay 5 of the dental department; stay 6
    // transferred out on the 3rd without an evaluation there.
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")).ends(QStringLiteral("2024-10-03 09:59:59"), 2));
    // Stay 2 continues stay 1 as community care from the moment stay 1 ended.
    testsupport::insertStay(conn(), Stay(2, 1, QStringLiteral("2024-10-03 10:00")).chain(1).kind(3));
    testsupport::insertStay(conn(), Stay(3, 3, QStringLiteral("2024-09-20 10:00")).ends(QStringLiteral("2024-10-03 10:00"), 1));
    testsupport::insertStay(conn(), Stay(4, 4, QStringLiteral("2024-09-20 10:00")).excluded());
    testsupport::insertStay(conn(), Stay(5, 5, QStringLiteral("2024-09-20 10:00")).at(1, 101, 2));
    testsupport::insertStay(conn(), Stay(6, 6, QStringLiteral("2024-09-20 10:00")).ends(QStringLiteral("2024-10-03 09:59:59"), 2));
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 0, 1, QStringLiteral("2024-10-03 08:00")).item("A02", 1));
    testsupport::insertEvaluation(conn(), Evaluation(40, 4, 0, 1, QStringLiteral("2024-10-02 12:00")).item("A02", 1));
    testsupport::insertEvaluation(conn(), Evaluation(50, 5, 0, 1, QStringLiteral("2024-10-02 12:00")).item("A02", 1));
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 5), true);
    // FSKACD is set to 2, the same value passed last to stay 5's at().
    st.FSKACD = 2;
    ASSERT_TRUE(apply(st));
    // Stay 1 gets made evaluations at 23:59 on the 1st and 2nd. On the transfer day it keeps only
    // its own 08:00 one, whose hand A02 is cleared.
    EXPECT_EQ(times(1), QStringLiteral("10-01 23:59 10-02 23:59 10-03 08:00"));
    EXPECT_EQ(item(10, "A02"), 0);
    // The continuing stay is evaluated from the transfer day on.
    EXPECT_EQ(times(2), QStringLiteral("10-03 23:59 10-04 23:59 10-05 23:59"));
    // The discharged stay's last evaluation sits at the discharge time.
    EXPECT_EQ(times(3), QStringLiteral("10-01 23:59 10-02 23:59 10-03 10:00"));
    // The excluded stay gets no made evaluations, but its existing one is still rewritten.
    EXPECT_EQ(times(4), QStringLiteral("10-02 12:00"));
    EXPECT_EQ(item(40, "A02"), 0);
    // The dental stay is left alone entirely: nothing is made and its A02 stays.
    EXPECT_EQ(times(5), QStringLiteral("10-02 12:00"));
    EXPECT_EQ(item(50, "A02"), 1);
    // Stay 6 had nothing on its transfer day, and nothing is made there.
    EXPECT_EQ(times(6), QStringLiteral("10-01 23:59 10-02 23:59"));
}

TEST_F(SweepTest, InjectionsOnlyOnTheChainsFirstSevenDays)
{
    // before seeds an evaluation on September 30 with the injection item, so the chain's first
    // flagged day falls outside the period.
    struct Case {
        const char *name;
        int Kptn;
        bool before;       // an evaluation with the item on 30 September
        QString expected;  // days of October with A03 (general) or A04 (HCU) 1
    } cases[] = {
        {"2024", 6, false, "01 02 03 04 05 06 07"},
        {"2024, first day before the period", 6, true, "01 02 03 04 05 06"},
        {"2022", 5, false, "01 02 03 04 05 06 07 08"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clearStays();
        // Clears the drug rows too, so injections from the previous case do not carry over.
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_USEDRUG\""));
        // One chain: a general stay moved to HCU on the 9th.
        testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")).ends(QStringLiteral("2024-10-09 09:59:59"), 2));
        // Both stays form one chain. Days 9 and 10 are HCU days, where the item is A04.
        testsupport::insertStay(conn(), Stay(2, 1, QStringLiteral("2024-10-09 10:00")).chain(1).kind(1));
        if (c.before)
            testsupport::insertEvaluation(conn(), Evaluation(99, 1, 0, 1, QStringLiteral("2024-09-30 12:00")).item("A03", 1));
        // Three drug codes a day for all ten days, so the seven-day limit, not the data, decides
        // which days are flagged.
        for (int day = 1; day <= 10; ++day)
            for (int k = 1; k <= 3; ++k)
                drug(1, d(2024, 10, day), 620000000 + k);
        TEfRunState st = state(c.Kptn, 1, d(2024, 10, 1), d(2024, 10, 10), true);
        ASSERT_TRUE(apply(st));
        db::Query q(conn());
        // Collects the October days whose current evaluation has the injection item: A03 on
        // general days, A04 on HCU days.
        q.add(QStringLiteral("SELECT TO_CHAR(\"NDTM\",'DD') FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1"
                             " AND ((\"BKSYU\" = 0 AND \"A03\" = 1) OR (\"BKSYU\" = 1 AND \"A04\" = 1))"
                             " AND \"NDTM\" >= '2024-10-01' ORDER BY \"NDTM\""));
        QStringList days;
        for (const auto &r : q.open().rows)
            days << r[0].toString();
        // Under 2024, seven days counted from the chain's first flagged day are flagged: October
        // 1–7, or only October 1–6 when September 30 already counts. Under 2022, eight days are
        // flagged. The HCU days never fall inside the limit.
        EXPECT_EQ(days.join(QLatin1Char(' ')), c.expected);
    }
}

TEST_F(SweepTest, FailingDayRollsTheWholeStepBack)
{
    conv(100000023, 0, 20, 1, 3);  // a sub-item of an item without sub-item group
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")));
    testsupport::insertStay(conn(), Stay(2, 2, QStringLiteral("2024-09-20 10:00")));
    // A hand A02 on stay 1 shows whether its update was undone.
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 0, 1, QStringLiteral("2024-10-01 12:00")).item("A02", 1));
    // The bad code is acted for patient 2 on the 3rd, so the failure comes after some days have
    // already been written.
    act(2, d(2024, 10, 3), 100000023);
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 5), true);
    EXPECT_FALSE(apply(st));
    ASSERT_EQ(ui->messages.size(), 1);
    EXPECT_EQ(ui->messages[0].caption, QStringLiteral("EFファイル取込"));
    // The message names the failing patient and the evaluation number that day was given.
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("患者番号:2 / 評価番号:20 の内訳の取得に失敗しました。"));
    // Only the seeded row remains: everything made for either stay before the failure was rolled
    // back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\"")), 1);
    EXPECT_EQ(item(10, "A02"), 1);
    // The rollback also closes the transaction.
    EXPECT_FALSE(conn().inTransaction());
}

TEST_F(SweepTest, OtherWorkstationsAreRefusedAtOnceDuringTheRun)
{
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")));
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 0, 1, QStringLiteral("2024-10-01 12:00")));
    auto other = secondConnection();
    // Refused at once: a wait would end only after a minute, and the server
    // tells of it.
    other->execBatch(QStringLiteral("SET lock_timeout = '60s'"));
    // The other connection's backend id, used to watch for lock waits.
    const int otherPid = testsupport::BackendPid(*other);
    QStringList refused;
    bool waited = false;
    TEfProgress p;
    // Runs while the step holds its locks. The other connection tries NOWAIT row locks on both
    // tables and records each table that refuses.
    p.step = [&] {
        {
            // Records whether the other backend waited on a lock anywhere inside this block.
            testsupport::TLockWaitWatch watch(service, otherPid);
            for (const char *t : {"D_INPDT", "D_NTDATA"}) {
                db::Query q(*other);
                q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"%1\" FOR UPDATE NOWAIT").arg(QLatin1String(t)));
                try {
                    q.open();
                } catch (const db::DbError &e) {
                    // Only lock failures count as refused, and other errors are ignored.
                    if (e.isLockFailure())
                        refused << QLatin1String(t);
                }
            }
            waited = watch.waited();
        }
        // Writing waits for the run: a new evaluation cannot slip in.
        db::Query w(*other);
        // SET LOCAL applies only inside the transaction begun next. The 200 ms limit ends the
        // blocked insert quickly, as a lock failure.
        w.add(QStringLiteral("SET LOCAL lock_timeout = '200ms'"));
        other->beginTrans();
        w.execSql();
        w.clear();
        w.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDTK\" (\"INPKNO\", \"RNO\") VALUES (999, 1)"));
        try {
            w.execSql();
        } catch (const db::DbError &e) {
            if (e.isLockFailure())
                refused << QStringLiteral("insert");
        }
        // Rolls back so the probe leaves nothing behind and frees the connection.
        other->rollbackQuietly();
    };
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 5), true);
    // Calls the step directly instead of through apply(), so that the progress with the probe can
    // be passed in.
    ASSERT_TRUE(ApplyEFToEvaluations(conn(), st, p));
    EXPECT_EQ(refused, (QStringList{QStringLiteral("D_INPDT"), QStringLiteral("D_NTDATA"), QStringLiteral("insert")}));
    // The NOWAIT selects never waited. The insert's wait falls outside the watch.
    EXPECT_FALSE(waited);
    // After the commit the other workstation saves with a fresh number.
    db::TransactionGuard tx(*other);
    db::Query q(*other);
    // The next number continues after the highest one the run made, so the run's numbers are
    // visible to the other workstation.
    const int next = NextEvaluationNumber(q);
    EXPECT_EQ(next, value(QStringLiteral("SELECT MAX(\"INPKNO\") FROM \"RIV2\".\"D_INPDT\"")) + 1);
    // One evaluation per day of the period, with the 1st reusing evaluation 10.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\"")), 5);
}

TEST_F(SweepTest, SameDataTwiceGivesTheSameEvaluations)
{
    conv(100000020, 0, 20, 1, 0);
    conv(100000061, 0, 60, 2, 1);
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")));
    testsupport::insertStay(conn(), Stay(2, 2, QStringLiteral("2024-09-20 10:00")).kind(3));
    // Evaluation 10 has a hand B01, and the act on the 2nd feeds its A items.
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 0, 1, QStringLiteral("2024-10-02 12:00")).item("B01", 1));
    act(1, d(2024, 10, 2), 100000020);
    act(1, d(2024, 10, 3), 100000061);
    act(2, d(2024, 10, 3), 100000061);
    act(2, d(2024, 10, 4), kLeave);
    // A C record for patient 1 on the 1st with item 7 and the first sub-item flag set.
    cRecord(1, 1, d(2024, 10, 1), {7}, {1});
    // One string per current evaluation. Sub-item rows are aggregated only for rows whose kind is
    // 0.
    auto snapshot = [&] {
        db::Query q(conn());
        q.add(QStringLiteral("SELECT \"NTKNO\", \"BKSYU\", TO_CHAR(\"NDTM\",'MM-DD HH24:MI'), \"GAI\", \"EFKFLG\","
                             " \"A01\",\"A02\",\"A03\",\"A06\",\"A07\",\"B01\",\"C01\",\"C07\","
                             " (SELECT STRING_AGG(U.\"AB\" || '/' || U.\"HYNO\" || ':' || U.\"U01\", ',' ORDER BY U.\"AB\", U.\"HYNO\")"
                             "    FROM \"RIV2\".\"D_INPDTU\" U WHERE U.\"INPKNO\" = I.\"INPKNO\" AND U.\"NKBN\" = 1 AND I.\"BKSYU\" = 0)"
                             "  FROM \"RIV2\".\"D_INPDT\" I WHERE \"NKBN\" = 1 ORDER BY \"NTKNO\", \"NDTM\""));
        QStringList l;
        for (const auto &r : q.open().rows) {
            QStringList f;
            for (const QVariant &v : r)
                f << v.toString();
            l << f.join(QLatin1Char(','));
        }
        return l;
    };
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 5), true);
    ASSERT_TRUE(apply(st));
    const QStringList first = snapshot();
    // Ten rows: two stays, five days each.
    EXPECT_EQ(first.size(), 10);
    TEfRunState again = state(6, 1, d(2024, 10, 1), d(2024, 10, 5), true);
    ASSERT_TRUE(apply(again));
    EXPECT_EQ(snapshot(), first);
    // Created community-care evaluations have no sub-item rows; updates give them theirs.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTU\" WHERE \"BKSYU\" = 0")), 2 * 5);
}

TEST_F(SweepTest, RunLocksCoverTheStagedPeriodsStays)
{
    // Stay 1 overlaps the staged period, stay 2 ended before it.
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")));
    testsupport::insertStay(conn(), Stay(2, 2, QStringLiteral("2024-08-01 10:00")).ends(QStringLiteral("2024-08-20 10:00"), 1));
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 0, 1, QStringLiteral("2024-09-25 12:00")));
    testsupport::insertEvaluation(conn(), Evaluation(20, 2, 0, 1, QStringLiteral("2024-08-10 12:00")));
    // Staged rows for patient 1 on the 3rd and 9th, which set the period the locks follow.
    for (int day : {3, 9})
        testsupport::insertRow(conn(), "D_EFDTE",
                               {{"ID", 1}, {"TAIDTE", QStringLiteral("00000000")}, {"NYUDTE", QStringLiteral("20240920")},
                                {"DTKBN", 30}, {"SEQNO", day}, {"JDTE", QStringLiteral("2024-10-%1").arg(day, 2, 10, QLatin1Char('0'))}});
    auto other = secondConnection();
    other->execBatch(QStringLiteral("SET lock_timeout = '60s'"));
    const int otherPid = testsupport::BackendPid(*other);
    // Refused at once or taken, never waited for.
    auto refused = [&](const QString &sql) {
        db::Query q(*other);
        q.add(sql + QStringLiteral(" FOR UPDATE NOWAIT"));
        // A new watch for each query, so each attempt is judged on its own.
        testsupport::TLockWaitWatch watch(service, otherPid);
        bool lockFailure = false;
        try {
            q.open();
        } catch (const db::DbError &e) {
            // Any error other than a lock failure counts as not refused.
            lockFailure = e.isLockFailure();
        }
        // Whether refused or granted, every attempt must return at once.
        EXPECT_FALSE(watch.waited()) << sql.toStdString();
        return lockFailure;
    };
    // The guard keeps the lock transaction open to the end of the test, so the probes run while
    // the locks are held.
    db::TransactionGuard tx(conn());
    LockEFTables(conn());
    // The stay that overlaps the staged period, and its evaluation, are locked.
    EXPECT_TRUE(refused(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1")));
    EXPECT_TRUE(refused(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 10")));
    // The stay that ended before the period, and its evaluation, stay free.
    EXPECT_FALSE(refused(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 2")));
    EXPECT_FALSE(refused(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 20")));
}
