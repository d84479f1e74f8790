// The bulk copy of the day's evaluations: targets, sources, the values
// written, refusals and two workstations at once.

#include "BulkCopyStore.h"
#include "BulkFixture.h"
#include "CommonU.h"

#include "NumberingU.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <gtest/gtest.h>

namespace bulk {
namespace {

// Runs the day's bulk copy end to end against the database. PrepareBulkCopy builds a TBulkWindow
// for a day, CollectBulkTargets picks the stretches, and CopyEvaluationForDay writes one new
// evaluation for a target and returns a TCopyResult. Each case seeds stays and evaluations through
// the BulkTest helpers, then reads back the rows written as "copier" with copied(), whose string
// is A01|A07|B01|C01|time|ACTKBN|SHOCD|basis|sub-items. The window is prepared before targets are
// collected and copied. Several tests use a second connection or a thread that holds rows, or
// commits, while the copy runs.
class BulkCopyTest : public BulkTest {
protected:
    void SetUp() override
    {
        BulkTest::SetUp();
        // The copy's rows are stamped with this user ID, and copied() reads only rows whose
        // INSUSERID is "copier", so without it every expected string would come back empty.
        gstrUserID = QStringLiteral("copier");
    }
    // Prepares the window for a day under the given method. The check is non-fatal, so a refused
    // day still returns w as PrepareBulkCopy left it.
    TBulkWindow window(const QDate &day, int method = 0)
    {
        // The method is written into the system row before PrepareBulkCopy runs, so each call can
        // switch it; the case table passes 1 for its MethodTwo cases.
        exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = %1 WHERE \"CODE\" = 310").arg(method));
        db::Query q(conn());
        TBulkWindow w;
        EXPECT_TRUE(PrepareBulkCopy(q, day, w));
        return w;
    }
    // Reads the single target NTKNO on D by naming it in the list, with the all-patients flag
    // false. When the stretch is no target, a default TBulkTarget comes back, and callers only
    // notice it through the copy result.
    TBulkTarget target(int NTKNO)
    {
        db::Query q(conn());
        TDayListFilter f;
        f.date = D;
        const QVector<TBulkTarget> t = CollectBulkTargets(q, f, false, {NTKNO}, false);
        return t.isEmpty() ? TBulkTarget() : t[0];
    }
};

// One row of the copy table: seed builds the ward, then the copy runs for NTKNO under method, on
// day or on D, and must return result and leave copied(NTKNO) equal to expected.
struct CopyCase {
    const char *name;
    std::function<void(BulkCopyTest &)> seed;
    int NTKNO;         // stretch copied on the day
    // With this flag set, only an evaluation from the day before serves as source: the 07-08
    // evaluation is refused and the 07-09 one is copied.
    bool previousDay;
    int method;
    QDate day;         // invalid: 2024-07-10
    TCopyResult result;
    const char *expected;  // copied(NTKNO); "" when nothing is written
};

class CopyTable : public BulkCopyTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CopyTable, CopiesOrSkips)
{
    const CopyCase &c = GetParam();
    c.seed(*this);
    // A default QDate in the table is invalid, which selects D; no case sets a day, so every case
    // runs on 2024-07-10.
    const QDate day = c.day.isValid() ? c.day : D;
    TBulkWindow w = window(day, c.method);
    db::Query q(conn());
    TDayListFilter f;
    f.date = day;
    // Targets are collected for the copy day, the same day the window was prepared for.
    const QVector<TBulkTarget> t = CollectBulkTargets(q, f, false, {c.NTKNO}, false);
    // Fatal, because t[0] would be out of range with no target.
    ASSERT_EQ(t.size(), 1);
    // Evaluator 7 is passed straight through and shows up as the SHOCD field of every expected
    // string.
    EXPECT_EQ(CopyEvaluationForDay(conn(), w, 7, t[0], c.previousDay), c.result);
    EXPECT_EQ(copied(c.NTKNO), QString::fromUtf8(c.expected));
    // Whether it wrote or refused, the copy must not leave a transaction open on a connection that
    // had none.
    EXPECT_FALSE(conn().inTransaction());
}

// Shared seed: stretch 1 of patient 1001, open since 2024-06-20 10:00 with no end.
const auto open1 = [](BulkCopyTest &t) { t.stay(Stay(1, 1001, "2024-06-20 10:00")); };

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyTable,
    ::testing::Values(
        CopyCase{"LatestPrefersValidOverLater",
                 [](BulkCopyTest &t) {
                     open1(t);
                     t.eval(1, 1, 0, 1, "2024-07-08 10:00", "A01=1,B01=1,C01=1");
                     t.basis(1, 1, "根拠");
                     // This evaluation is newer but has ACTKBN 0. The expected "1|0|1|1|...|根拠|-"
                     // comes from evaluation 1 of 07-08, items and basis text included, so an
                     // evaluation with ACTKBN 0 is never a source.
                     t.eval(2, 1, 0, 0, "2024-07-09 10:00", "B01=2");
                 },
                 1, false, 0, {}, TCopyResult::Done, "1|0|1|1|23:59:00|1|7|根拠|-"},
        CopyCase{"EfOnlyDaySkipped",
                 [](BulkCopyTest &t) {
                     open1(t);
                     t.eval(1, 1, 0, 1, "2024-07-08 10:00", "B01=1");
                     // GAI 0 with EFKFLG 1 on the copy day itself: the day already holds this row,
                     // so nothing is written.
                     t.eval(2, 1, 0, 0, "2024-07-10 00:00", "", 0, 1);
                 },
                 1, false, 0, {}, TCopyResult::Nothing, ""},
        CopyCase{"OutingDaySkipped",
                 [](BulkCopyTest &t) {
                     open1(t);
                     t.eval(1, 1, 0, 1, "2024-07-08 10:00", "B01=1");
                     // GAI 1 makes this a placeholder row for the copy day, and the copy skips the
                     // day.
                     t.eval(2, 1, 0, 1, "2024-07-10 00:00", "", 1);
                 },
                 1, false, 0, {}, TCopyResult::Nothing, ""},
        CopyCase{"PreviousDayWithoutSourceSilent",
                 [](BulkCopyTest &t) {
                     open1(t);
                     // The only evaluation is two days back, so with previousDay set nothing
                     // qualifies; the result is Nothing, not a failure.
                     t.eval(1, 1, 0, 1, "2024-07-08 10:00", "B01=1");
                 },
                 1, true, 0, {}, TCopyResult::Nothing, ""},
        CopyCase{"PreviousDayCopied",
                 [](BulkCopyTest &t) {
                     open1(t);
                     t.eval(1, 1, 0, 1, "2024-07-08 10:00", "B01=1");
                     // 07-09 is the day before 07-10, so this evaluation's B01=2 is written.
                     t.eval(2, 1, 0, 1, "2024-07-09 08:00", "B01=2");
                 },
                 1, true, 0, {}, TCopyResult::Done, "0|0|2|0|23:59:00|1|7|-|-"},
        CopyCase{"SourceFromEarlierStretchOfChain",
                 [](BulkCopyTest &t) {
                     // Stretch 1 ends on 2024-07-05 at ward 2, room 201, and stretch 2 chains to
                     // it. The only evaluation sits on stretch 1, yet it is copied onto target 2.
                     t.stay(Stay(1, 1001, "2024-06-20 10:00").at(2, 201).ends("2024-07-05 09:00", 2));
                     t.stay(Stay(2, 1001, "2024-07-05 09:00").chain(1));
                     t.eval(1, 1, 0, 1, "2024-07-04 10:00", "B01=1");
                 },
                 2, false, 0, {}, TCopyResult::Done, "0|0|1|0|23:59:00|1|7|-|-"},
        CopyCase{"ExcludedStretchNeverSource",
                 [](BulkCopyTest &t) {
                     // Same chain, but stretch 1 is excluded, so its evaluation is not taken and
                     // target 2 gets Nothing.
                     t.stay(Stay(1, 1001, "2024-06-20 10:00").excluded().ends("2024-07-05 09:00", 2));
                     t.stay(Stay(2, 1001, "2024-07-05 09:00").chain(1));
                     t.eval(1, 1, 0, 1, "2024-07-04 10:00", "B01=1");
                 },
                 2, false, 0, {}, TCopyResult::Nothing, ""},
        CopyCase{"MethodTwoGeneralOnlyB",
                 [](BulkCopyTest &t) {
                     open1(t);
                     // Under method 1 on a general stay, A01 and C01 come out 0 while B01 and the
                     // basis text are kept, and the sub-item's U01 of 1 is written as 0.
                     t.eval(1, 1, 0, 1, "2024-07-09 10:00", "A01=1,B01=1,C01=1");
                     t.basis(1, 1, "根拠");
                     t.sub(1, 0, 0, 10, 0, 1);
                 },
                 1, false, 1, {}, TCopyResult::Done, "0|0|1|0|23:59:00|1|7|根拠|0"},
        CopyCase{"MethodTwoHcuEverything",
                 [](BulkCopyTest &t) {
                     // Stay kind 1 with a BKSYU 1 evaluation: under the same method both A01 and
                     // B01 are kept.
                     t.stay(Stay(1, 1001, "2024-06-20 10:00").kind(1));
                     t.eval(1, 1, 1, 1, "2024-07-09 10:00", "A01=1,B01=1");
                 },
                 1, false, 1, {}, TCopyResult::Done, "1|0|1|0|23:59:00|1|7|-|-"},
        CopyCase{"EmergencyColumnSetInWindow",
                 [](BulkCopyTest &t) {
                     Stay s(1, 1001, "2024-07-09 10:00");
                     // The stretch starts on 07-09 at 10:00 with KHKBN 1, and the copy writes A07
                     // = 2 although the source has no A07.
                     s.KHKBN = 1;
                     t.stay(s);
                     t.eval(1, 1, 0, 1, "2024-07-09 12:00", "B01=1");
                 },
                 1, false, 0, {}, TCopyResult::Done, "0|2|1|0|23:59:00|1|7|-|-"},
        CopyCase{"EmergencyColumnClearedAfterWindow",
                 [](BulkCopyTest &t) {
                     open1(t);
                     // The stretch has been open since June, and the source's A07 = 2 is written
                     // as 0.
                     t.eval(1, 1, 0, 1, "2024-07-09 12:00", "A07=2,B01=1");
                 },
                 1, false, 0, {}, TCopyResult::Done, "0|0|1|0|23:59:00|1|7|-|-"},
        CopyCase{"StretchEndingAtHalfPastTen",
                 [](BulkCopyTest &t) {
                     // The stretch ends at 10:30 on the copy day, before the 23:59 reference time,
                     // so the row is timed at that end.
                     t.stay(Stay(1, 1001, "2024-06-20 10:00").ends("2024-07-10 10:30", 1));
                     t.eval(1, 1, 0, 1, "2024-07-09 12:00", "B01=1");
                 },
                 1, false, 0, {}, TCopyResult::Done, "0|0|1|0|10:30:00|1|7|-|-"},
        CopyCase{"NoEvaluationTimeGivesMidnight",
                 [](BulkCopyTest &t) {
                     open1(t);
                     // Without the system row with CODE 20 the copy is timed 00:00:00 instead of
                     // 23:59:00.
                     t.run(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 20"));
                     t.eval(1, 1, 0, 1, "2024-07-09 12:00", "B01=1");
                 },
                 1, false, 0, {}, TCopyResult::Done, "0|0|1|0|00:00:00|1|7|-|-"},
        CopyCase{"ZeroedItemFlagsCleared",
                 [](BulkCopyTest &t) {
                     open1(t);
                     // A02 is 0 in the source. Of the two sub-items, listed by HYNO, HYNO 10 keeps
                     // U01 1 and HYNO 20 is written as 0, giving "1,0".
                     t.eval(1, 1, 0, 1, "2024-07-09 12:00", "A01=1,A02=0");
                     t.sub(1, 0, 0, 10, 0, 1);
                     t.sub(1, 0, 0, 20, 0, 1);
                 },
                 1, false, 0, {}, TCopyResult::Done, "1|0|0|0|23:59:00|1|7|-|1,0"},
        CopyCase{"SubItemOfInvalidItemRolledBack",
                 [](BulkCopyTest &t) {
                     open1(t);
                     t.eval(1, 1, 0, 1, "2024-07-09 12:00", "A01=1");
                     // The HYNO 999 sub-item cannot be written. The result is SubItemFailed and
                     // copied(1) is empty, so the main row is rolled back with it.
                     t.sub(1, 0, 0, 999, 0, 1);
                 },
                 1, false, 0, {}, TCopyResult::SubItemFailed, ""}),
    [](const ::testing::TestParamInfo<CopyCase> &i) { return std::string(i.param.name); });

TEST_F(BulkCopyTest, AllPatientsTargetsOnlyKindsZeroToThreeWithoutOwnEvaluation)
{
    // Stretches 10 to 16 get kinds 0 to 6. Only kinds 0 to 3 can be targets, so 14, 15 and 16
    // never appear.
    for (int k = 0; k <= 6; ++k)
        stay(Stay(10 + k, 1000 + k, "2024-06-20 10:00").kind(k));
    stay(Stay(20, 1020, "2024-06-20 10:00").at(2, 201));                    // another ward
    stay(Stay(21, 1021, "2024-06-20 10:00").ends("2024-07-10 10:00", 1));  // leaving on the day
    stay(Stay(22, 1022, "2024-07-11 10:00"));                               // not yet in
    // Stretch 11 already holds a BKSYU 1 evaluation on the day, so it drops out.
    eval(1, 11, 1, 1, "2024-07-10 09:00");                                  // already evaluated
    db::Query q(conn());
    TDayListFilter f;
    f.date = D;
    // The ward 1 filter drops stretch 20, which is at ward 2.
    f.BYOCD = 1;
    auto nos = [](const QVector<TBulkTarget> &t) {
        QList<int> r;
        for (const TBulkTarget &x : t)
            r << x.NTKNO;
        return r;
    };
    // All patients with the last flag false gives kinds 0, 2 and 3 plus stretch 21, which leaves
    // on the day. Stretch 22 starts on 07-11 and is not in yet.
    EXPECT_EQ(nos(CollectBulkTargets(q, f, true, {}, false)), (QList<int>{10, 12, 13, 21}));
    // The last flag set to true drops 21, the stretch ending on the day.
    EXPECT_EQ(nos(CollectBulkTargets(q, f, true, {}, true)), (QList<int>{10, 12, 13}));
    // With a named list, 14 and 16 still drop out by kind, and the list's own order, 13 before 10,
    // is kept.
    EXPECT_EQ(nos(CollectBulkTargets(q, f, false, {14, 13, 10, 16}, false)), (QList<int>{13, 10}));
}

TEST_F(BulkCopyTest, RevisionStartDayRefused)
{
    const QDate start = versionStart();
    db::Query q(conn());
    TBulkWindow w;
    // The version's first day is refused. The next day is accepted, and its window starts at the
    // version start with reference time 23:59.
    EXPECT_FALSE(PrepareBulkCopy(q, start, w));
    EXPECT_TRUE(PrepareBulkCopy(q, start.addDays(1), w));
    EXPECT_EQ(w.Ystr[0], start);
    EXPECT_EQ(w.KIJUN, QTime(23, 59, 0));
}

TEST_F(BulkCopyTest, LatestModeIgnoresTheVersionsFirstDayBeforeItsEnd)
{
    // The first day of the item version counts only from 23:59:59 on.
    const QDate start = versionStart();
    struct Case {
        const char *time;
        TCopyResult result;
        const char *expected;
    };
    const Case cases[] = {
        {"10:00:00", TCopyResult::Nothing, ""},
        {"23:59:59", TCopyResult::Done, "0|0|1|0|23:59:00|1|7|-|-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        // Both tables are emptied each round, so the previous round's evaluation cannot serve as
        // source.
        run(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\""));
        run(QStringLiteral("DELETE FROM \"RIV2\".\"D_NTDATA\""));
        // The stay opens ten days before the version start, so it covers both the evaluation day
        // and the copy day.
        stay(Stay(1, 1001, start.addDays(-10).startOfDay()));
        // The evaluation falls on the version's first day at the case's time and the copy runs the
        // next day. At 10:00 it gives Nothing; at 23:59:59 it is copied.
        eval(1, 1, 0, 1, start.toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(c.time), "B01=1");
        const TBulkWindow w = window(start.addDays(1));
        db::Query q(conn());
        TDayListFilter f;
        f.date = start.addDays(1);
        const QVector<TBulkTarget> t = CollectBulkTargets(q, f, false, {1}, false);
        ASSERT_EQ(t.size(), 1);
        EXPECT_EQ(CopyEvaluationForDay(conn(), w, 7, t[0], false), c.result);
        EXPECT_EQ(copied(1), QString::fromLatin1(c.expected));
    }
}

TEST_F(BulkCopyTest, EvaluatorsOfTheWardOnTheDay)
{
    // Evaluators 1 and 2 belong to ward 1 from 2024-01-01 with sort 2 and 1. Evaluator 3 is on
    // ward 2, and 4 starts on 2024-08-01, after D, so both are left out.
    evaluator(1, QStringLiteral("看護　一"), 1, "2024-01-01", 2);
    evaluator(2, QStringLiteral("看護　二"), 1, "2024-01-01", 1);
    evaluator(3, QStringLiteral("看護　三"), 2, "2024-01-01", 0);
    evaluator(4, QStringLiteral("看護　四"), 1, "2024-08-01", 0);
    db::Query q(conn());
    const QVector<TBulkEvaluator> e = LoadBulkEvaluators(q, 1, D);
    ASSERT_EQ(e.size(), 2);
    // The order follows SORT, so evaluator 2 (sort 1) comes before 1 (sort 2).
    EXPECT_EQ(e[0].SHOCD, 2);
    EXPECT_EQ(e[1].SHOCD, 1);
}

TEST_F(BulkCopyTest, StretchHeldElsewhereFailsAndOthersAreWritten)
{
    stay(Stay(1, 1001, "2024-06-20 10:00"));
    stay(Stay(2, 1002, "2024-06-20 10:00").at(1, 102));
    eval(1, 1, 0, 1, "2024-07-09 10:00", "B01=1");
    eval(2, 2, 0, 1, "2024-07-09 10:00", "B01=1");
    // The second connection locks stretch 1's row with FOR UPDATE inside an open transaction.
    auto other = secondConnection();
    other->beginTrans();
    db::Query hold(*other);
    hold.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_NTDATA\" WHERE \"NTKNO\" = 1 FOR UPDATE"));
    hold.open();
    const TBulkWindow w = window(D);
    // The lock is released only by the rollback below, so this call has to return while the row is
    // still held, and it gives Failed.
    EXPECT_EQ(CopyEvaluationForDay(conn(), w, 7, target(1), false), TCopyResult::Failed);
    // A failed target does not stop the next one: stretch 2 is written.
    EXPECT_EQ(CopyEvaluationForDay(conn(), w, 7, target(2), false), TCopyResult::Done);
    other->rollbackTrans();
    // Nothing of stretch 1 remains after the failure.
    EXPECT_EQ(copied(1), QString());
    EXPECT_EQ(copied(2), QStringLiteral("0|0|1|0|23:59:00|1|7|-|-"));
}

// The targets were read while the stretch was open; another workstation then
// ends it (a transfer or discharge on the day, or before it) and commits
// before the copy: the copy takes the stretch as it locks it, writes at its
// end when that comes before the reference time, and nothing on a day the
// stretch no longer covers.
TEST_F(BulkCopyTest, StretchEndedElsewhereAfterCollection)
{
    struct Case {
        const char *name;
        const char *end;
        TCopyResult result;
        const char *expected;
    } cases[] = {
        {"transferred out on the day", "2024-07-10 18:40:59", TCopyResult::Done, "0|0|1|0|18:40:59|1|7|-|-"},
        {"discharged on the day", "2024-07-10 15:00:00", TCopyResult::Done, "0|0|1|0|15:00:00|1|7|-|-"},
        {"discharged the day before", "2024-07-09 15:00:00", TCopyResult::Nothing, ""},
    };
    for (const Case &k : cases) {
        // All four tables are emptied each round, so every case starts from one open stretch.
        for (const char *table : {"D_INPDT", "D_INPDTK", "D_INPDTU", "D_NTDATA"})
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"%1\"").arg(QLatin1String(table)));
        stay(Stay(1, 1001, "2024-06-20 10:00"));
        eval(1, 1, 0, 1, "2024-07-09 10:00", "B01=1");
        const TBulkWindow w = window(D);
        const TBulkTarget t = target(1);
        // The target was read while the stretch was open, so it has no TAIDTM.
        ASSERT_FALSE(t.TAIDTM.isValid()) << k.name;
        {
            // The end is written on a second connection with no transaction begun, and the block
            // closes that connection before the copy runs.
            auto other = secondConnection();
            db::Query end(*other);
            end.add(QStringLiteral("UPDATE \"RIV2\".\"D_NTDATA\" SET \"TAIDTM\" = '%1', \"TAIKBN\" = 1 WHERE \"NTKNO\" = 1").arg(k.end));
            end.execSql();
        }
        // 18:40:59 and 15:00 come before 23:59, so the rows are timed at the end. An end on 07-09
        // leaves 07-10 uncovered, giving Nothing.
        EXPECT_EQ(CopyEvaluationForDay(conn(), w, 7, t, false), k.result) << k.name;
        EXPECT_EQ(copied(1), QString::fromUtf8(k.expected)) << k.name;
        EXPECT_FALSE(conn().inTransaction()) << k.name;
    }
}

TEST_F(BulkCopyTest, EvaluationSavedElsewhereAfterCollectionLeavesOneValid)
{
    stay(Stay(1, 1001, "2024-06-20 10:00"));
    eval(1, 1, 0, 1, "2024-07-09 10:00", "B01=1");
    const TBulkWindow w = window(D);
    const TBulkTarget t = target(1);
    // Another workstation sets the day's overnight leave after the targets
    // were collected and commits only while the copy is under way.
    std::atomic<int> stage{0};
    const QString svc = service;
    // Inserts a placeholder for 07-10 in an open transaction, sets stage 1, waits 400 ms and
    // commits. Any exception sets -1, which ends the main wait and fails the stage check.
    std::thread other([&] {
        try {
            db::Connection c(QStringLiteral("WORKSTATION2"));
            c.open(svc, QStringLiteral("postgres"), QString());
            c.beginTrans();
            db::Query q(c);
            InsertPlaceholderEvaluation(q, 1, 0, 1, QStringLiteral("2024-07-10 00:00:00"), false);
            stage = 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            c.commitTrans();
            stage = 2;
        } catch (...) {
            stage = -1;
        }
    });
    // Polls until the uncommitted insert exists, so the copy starts while it is still pending.
    while (stage == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const TCopyResult r = CopyEvaluationForDay(conn(), w, 7, t, false);
    // Joined before the checks so that stage holds its final value.
    other.join();
    EXPECT_EQ(stage, 2);
    // Nothing: the copy ends up counting the leave committed during it and writes nothing of its
    // own.
    EXPECT_EQ(r, TCopyResult::Nothing);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = 1 AND \"NKBN\" = 1"
                                   " AND \"ACTKBN\" = 1 AND TO_CHAR(\"NDTM\", 'YYYY-MM-DD') = '2024-07-10'")),
              1);
    // The leave alone: no copy beside it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = 1 AND \"GAI\" = 0"
                                   " AND TO_CHAR(\"NDTM\", 'YYYY-MM-DD') = '2024-07-10'")),
              0);
}

// The caller opens a transaction before the copy; the copy joins it and leaves it open, and the
// rollback then removes the copied row.
TEST_F(BulkCopyTest, JoinsAnOpenTransactionAndLeavesIt)
{
    stay(Stay(1, 1001, "2024-06-20 10:00"));
    eval(1, 1, 0, 1, "2024-07-09 10:00", "B01=1");
    const TBulkWindow w = window(D);
    const TBulkTarget t = target(1);
    conn().beginTrans();
    EXPECT_EQ(CopyEvaluationForDay(conn(), w, 7, t, false), TCopyResult::Done);
    EXPECT_TRUE(conn().inTransaction());
    conn().rollbackTrans();
    EXPECT_EQ(copied(1), QString());
}

}  // namespace
}  // namespace bulk
