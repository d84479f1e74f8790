// The per-ward summary's figures on the real database: patient-days under
// every option, the seeded month's counts and sums, and set-based loading.

#include "ByoSyukeiStore.h"
#include "ReportFixture.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

using testsupport::Stay;

// NOBE of ward w on day d (0 when the ward has no row that day).
int nobeOf(const TByoSyukeiResult &r, int w, const QDate &d)
{
    for (const TByoSyukeiWard &ward : r.wards)
        if (ward.BYOCD == w)
            for (const TByoSyukeiRow &row : ward.rows)
                if (row.DTE == d)
                    return row.NOBE;
    return 0;
}

const TByoSyukeiRow *rowOf(const TByoSyukeiResult &r, int w, const QDate &d)
{
    for (const TByoSyukeiWard &ward : r.wards)
        if (ward.BYOCD == w)
            for (const TByoSyukeiRow &row : ward.rows)
                if (row.DTE == d)
                    return &row;
    return nullptr;
}

enum Opt { None, NTai, Taiin, Tai };

TByoSyukeiCond condOf(Opt o, const QDate &from, const QDate &to)
{
    TByoSyukeiCond c;
    c.from = from;
    c.to = to;
    c.ntai = o == NTai;
    c.taiin = o == Taiin;
    c.tai = o == Tai;
    return c;
}

class SummaryTest : public ReportTest {};

// Option × how the stretch ends × which day; each case in a ward of its own.
TEST_F(SummaryTest, PatientDaysTable)
{
    month = QDate(2024, 11, 1);
    enum End { Open, Transfer, Discharge, SameDay };
    struct Case {
        const char *name;
        End end;
        int day;
        int expected[4];  // None, NTai, Taiin, Tai
    };
    const Case cases[] = {
        {"open_first", Open, 10, {1, 1, 1, 1}},
        {"open_middle", Open, 12, {1, 1, 1, 1}},
        {"open_day_before_start", Open, 9, {0, 0, 0, 0}},
        {"transfer_first", Transfer, 10, {1, 1, 1, 1}},
        {"transfer_middle", Transfer, 12, {1, 1, 1, 1}},
        {"transfer_leaving", Transfer, 14, {0, 0, 0, 1}},
        {"transfer_next_stretch_day", Transfer, 15, {0, 0, 0, 0}},
        {"discharge_first", Discharge, 10, {1, 1, 1, 1}},
        {"discharge_middle", Discharge, 12, {1, 1, 1, 1}},
        {"discharge_leaving", Discharge, 14, {0, 0, 1, 1}},
        {"same_day_stay", SameDay, 10, {0, 1, 1, 1}},
    };
    int ward = 10;
    for (const Case &c : cases) {
        ++ward;
        testsupport::insertWard(conn(), ward, QString::fromLatin1(c.name));
        Stay s(ward, ward, at(10, "10:00"));
        s.at(ward, 1);
        if (c.end == Transfer) {
            s.ends(at(14, "09:59:59"), 2);
            // The next stretch of the stay in a ward of another kind.
            testsupport::insertStay(conn(), Stay(ward + 100, ward, at(14, "10:00")).chain(ward).at(99, 1).kind(1));
        } else if (c.end == Discharge) {
            s.ends(at(14, "15:00"), 1);
        } else if (c.end == SameDay) {
            s = Stay(ward, ward, at(10, "09:00"));
            s.at(ward, 1).ends(at(10, "17:00"), 1);
        }
        testsupport::insertStay(conn(), s);
    }
    db::Query q(conn());
    for (Opt o : {None, NTai, Taiin, Tai}) {
        TByoSyukeiResult r;
        ASSERT_TRUE(LoadWardSummary(q, condOf(o, day(1), day(30)), r));
        ward = 10;
        for (const Case &c : cases)
            EXPECT_EQ(nobeOf(r, ++ward, day(c.day)), c.expected[o]) << c.name << " option " << o;
    }
}

// Overnight leave: a plain leave day comes off; a leave on a stretch whose
// successor began that day does not; a leave on a discharge day comes off
// only where that day counted.
TEST_F(SummaryTest, LeaveDays)
{
    month = QDate(2024, 11, 1);
    for (int w : {21, 22, 23, 24})
        testsupport::insertWard(conn(), w, QStringLiteral("W%1").arg(w));
    // Plain leave on day 12.
    testsupport::insertStay(conn(), Stay(21, 21, at(1, "10:00")).at(21, 1));
    placeholder(21, 0, 12);
    // Moved from ward 22 to ward 23 on day 12; a leave on each stretch that day.
    testsupport::insertStay(conn(), Stay(22, 22, at(1, "10:00")).at(22, 1).ends(at(12, "09:59:59"), 2));
    testsupport::insertStay(conn(), Stay(23, 22, at(12, "10:00")).chain(22).at(23, 1));
    placeholder(22, 0, 12);
    placeholder(23, 0, 12);
    // Ward 24: one open stay and one discharged on day 12 with a leave that day.
    testsupport::insertStay(conn(), Stay(24, 24, at(1, "10:00")).at(24, 1));
    testsupport::insertStay(conn(), Stay(25, 25, at(1, "10:00")).at(24, 1).ends(at(12, "15:00"), 1));
    placeholder(25, 0, 12);

    struct Case {
        const char *name;
        int ward;
        int expected[4];  // None, NTai, Taiin, Tai on day 12
    };
    const Case cases[] = {
        {"plain_leave", 21, {0, 0, 0, 0}},
        {"old_stretch_successor_began", 22, {0, 0, 0, 1}},
        {"new_stretch_itself", 23, {0, 0, 0, 0}},
        {"discharge_day_leave", 24, {1, 1, 1, 1}},
    };
    db::Query q(conn());
    for (Opt o : {None, NTai, Taiin, Tai}) {
        TByoSyukeiResult r;
        ASSERT_TRUE(LoadWardSummary(q, condOf(o, day(1), day(30)), r));
        for (const Case &c : cases)
            EXPECT_EQ(nobeOf(r, c.ward, day(12)), c.expected[o]) << c.name << " option " << o;
        EXPECT_EQ(nobeOf(r, 21, day(11)), 1);
        EXPECT_EQ(nobeOf(r, 21, day(13)), 1);
    }
}

// The seeded month under the default options (cbNTai), hand-computed.
TEST_F(SummaryTest, SeededMonthByWardAndDay)
{
    seedMonth(QDate(2024, 11, 1));
    ASSERT_EQ(GetRevisionIndex(day(1).startOfDay()), 6);
    const TKijun k = GetKijun(0, day(1).startOfDay());
    ASSERT_EQ(k.ATEN, 2);
    ASSERT_EQ(k.BTEN, 3);
    ASSERT_EQ(k.JOKEN, 0);

    db::Query q(conn());
    TByoSyukeiResult r;
    ASSERT_TRUE(LoadWardSummary(q, condOf(NTai, day(1), day(30)), r));
    ASSERT_EQ(r.wards.size(), 2);
    EXPECT_EQ(r.wards[0].BYOCD, 1);
    EXPECT_EQ(r.wards[0].BYONM, QStringLiteral("東病棟"));
    EXPECT_EQ(r.wards[1].BYOCD, 2);

    const int ward1[30] = {2, 2, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 2,
                           1, 1, 1, 1, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1};
    const int ward2[30] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 2, 2, 3, 3,
                           3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    for (int d = 1; d <= 30; ++d) {
        EXPECT_EQ(nobeOf(r, 1, day(d)), ward1[d - 1]) << "ward 1 day " << d;
        EXPECT_EQ(nobeOf(r, 2, day(d)), ward2[d - 1]) << "ward 2 day " << d;
    }

    struct Counts {
        int ward, d, KIJO, KIJO1, KIJO2;
    };
    // Every ward-day with a count; all others are 0.
    const Counts counts[] = {
        {1, 2, 1, 0, 1}, {1, 3, 1, 1, 1}, {1, 5, 1, 1, 1}, {1, 15, 1, 1, 1},
        {2, 15, 1, 1, 1}, {2, 16, 0, 0, 1},
    };
    for (const TByoSyukeiWard &w : r.wards)
        for (const TByoSyukeiRow &row : w.rows) {
            Counts want{w.BYOCD, row.DTE.day(), 0, 0, 0};
            for (const Counts &c : counts)
                if (c.ward == w.BYOCD && c.d == row.DTE.day())
                    want = c;
            EXPECT_EQ(row.KIJO, want.KIJO) << "ward " << w.BYOCD << " day " << row.DTE.day();
            EXPECT_EQ(row.KIJO1, want.KIJO1) << "ward " << w.BYOCD << " day " << row.DTE.day();
            EXPECT_EQ(row.KIJO2, want.KIJO2) << "ward " << w.BYOCD << " day " << row.DTE.day();
        }

    const TByoSyukeiRow *d2 = rowOf(r, 1, day(2));
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->A[0], 1);
    EXPECT_EQ(d2->A[1], 1);
    EXPECT_EQ(d2->B[0], 1);
    EXPECT_EQ(d2->B[5], 1);
    EXPECT_EQ(d2->B[6], 1);
    EXPECT_EQ(d2->BSUM, 3);
    // Only the valid evaluation of day 4 is summed.
    EXPECT_EQ(rowOf(r, 1, day(4))->A[0], 1);
    EXPECT_EQ(rowOf(r, 1, day(4))->C[0], 0);
    // The HCU stretch's general evaluation stays out of ward 1 on day 5.
    EXPECT_EQ(rowOf(r, 1, day(5))->C[0], 1);
    // A06 sums take the extra point with U07 and with U10 alone.
    EXPECT_EQ(rowOf(r, 2, day(15))->A[5], 3);
    EXPECT_EQ(rowOf(r, 2, day(16))->A[5], 3);
    // Discharge day of stretch 3: no count under cbNTai.
    EXPECT_EQ(rowOf(r, 2, day(20))->A[0], 0);
}

TEST_F(SummaryTest, SeededMonthOtherOptions)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    struct Case {
        const char *name;
        Opt o;
        bool jogai;
        int ward, d, NOBE, KIJO, A01;
    };
    const Case cases[] = {
        {"none_same_day_stay", None, false, 1, 15, 1, 0, 0},
        {"taiin_same_day_counts_day_not_evaluation", Taiin, false, 1, 15, 2, 0, 0},
        {"taiin_discharge_day", Taiin, false, 2, 20, 3, 0, 0},
        {"tai_discharge_day_counts_both", Tai, false, 2, 20, 3, 1, 1},
        {"tai_transfer_day", Tai, false, 1, 10, 2, 0, 1},
        {"tai_leave_on_moved_stretch", Tai, false, 1, 6, 3, 0, 0},
        {"taiin_leave_on_discharge_day", Taiin, false, 1, 25, 1, 0, 0},
        {"none_leave_on_discharge_day", None, false, 1, 25, 1, 0, 0},
        {"jogai_excluded_counts", NTai, true, 2, 6, 3, 1, 0},
        {"jogai_excluded_before", NTai, true, 2, 4, 1, 0, 0},
    };
    for (const Case &c : cases) {
        TByoSyukeiCond cond = condOf(c.o, day(1), day(30));
        cond.jogai = c.jogai;
        TByoSyukeiResult r;
        ASSERT_TRUE(LoadWardSummary(q, cond, r));
        const TByoSyukeiRow *row = rowOf(r, c.ward, day(c.d));
        ASSERT_TRUE(row) << c.name;
        EXPECT_EQ(row->NOBE, c.NOBE) << c.name;
        EXPECT_EQ(row->KIJO, c.KIJO) << c.name;
        EXPECT_EQ(row->A[0], c.A01) << c.name;
    }
}

TEST_F(SummaryTest, WardAndDepartmentFilters)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    TByoSyukeiCond c = condOf(NTai, day(1), day(30));
    c.BYOCD = 2;
    TByoSyukeiResult r;
    ASSERT_TRUE(LoadWardSummary(q, c, r));
    ASSERT_EQ(r.wards.size(), 1);
    EXPECT_EQ(r.wards[0].BYOCD, 2);
    c.BYOCD = 0;
    c.KACD = 2;  // only stretch 3
    ASSERT_TRUE(LoadWardSummary(q, c, r));
    ASSERT_EQ(r.wards.size(), 1);
    EXPECT_EQ(r.wards[0].rows.size(), 10);
    EXPECT_EQ(r.wards[0].rows.first().DTE, day(10));
    c.KACD = 9;
    EXPECT_FALSE(LoadWardSummary(q, c, r));
}

// Wards come in the order they first have patients, not by code.
TEST_F(SummaryTest, WardsInFirstMetOrder)
{
    month = QDate(2024, 11, 1);
    testsupport::insertWard(conn(), 1, QStringLiteral("一"));
    testsupport::insertWard(conn(), 2, QStringLiteral("二"));
    testsupport::insertStay(conn(), Stay(1, 1, at(5, "10:00")).at(1, 1));
    testsupport::insertStay(conn(), Stay(2, 2, at(3, "10:00")).at(2, 1));
    db::Query q(conn());
    TByoSyukeiResult r;
    ASSERT_TRUE(LoadWardSummary(q, condOf(NTai, day(1), day(30)), r));
    ASSERT_EQ(r.wards.size(), 2);
    EXPECT_EQ(r.wards[0].BYOCD, 2);
    EXPECT_EQ(r.wards[0].rows.size(), 28);
    EXPECT_EQ(r.wards[1].BYOCD, 1);
    EXPECT_EQ(r.wards[1].rows.size(), 26);
}

// The item numbers of every day of a period: the shipped lists change on
// 2022-10-01 (A 8 -> 7), the last day of a list included; community care
// without its B items.
TEST_F(SummaryTest, ItemCountsOfEveryDayAcrossAListChange)
{
    struct Case {
        const char *name;
        int kind;
        bool withoutB;
        const char *day;
        int A, B, C;
    };
    const Case cases[] = {
        {"general, older list", 0, false, "2022-09-29", 8, 11, 9},
        {"general, last day of the older list", 0, false, "2022-09-30", 8, 11, 9},
        {"general, first day of the newer list", 0, false, "2022-10-01", 7, 11, 9},
        {"general, newer list", 0, false, "2022-10-02", 7, 11, 9},
        {"community care without B, older", 3, true, "2022-09-30", 8, 0, 9},
        {"community care without B, newer", 3, true, "2022-10-01", 7, 0, 9},
    };
    db::Query q(conn());
    for (const Case &c : cases) {
        const QHash<QString, rpt::TABfld> counts =
            rpt::LoadItemCountsRange(q, c.kind, QDate(2022, 9, 29), QDate(2022, 10, 2), c.withoutB);
        EXPECT_EQ(counts.size(), 4) << c.name;
        ASSERT_TRUE(counts.contains(QString::fromLatin1(c.day))) << c.name;
        const rpt::TABfld t = counts.value(QString::fromLatin1(c.day));
        EXPECT_EQ(t.Acnt, c.A) << c.name;
        EXPECT_EQ(t.Bcnt, c.B) << c.name;
        EXPECT_EQ(t.Ccnt, c.C) << c.name;
    }
    EXPECT_TRUE(rpt::LoadItemCountsRange(q, 0, QDate(2022, 10, 2), QDate(2022, 10, 1), false).isEmpty());
}

// A month and a year cost the same number of statements.
TEST_F(SummaryTest, StatementsDoNotGrowWithThePeriod)
{
    seedMonth(QDate(2024, 11, 1));
    db::Query q(conn());
    TByoSyukeiResult r;
    quint64 before = conn().statementCount();
    ASSERT_TRUE(LoadWardSummary(q, condOf(NTai, day(1), day(30)), r));
    const quint64 monthCount = conn().statementCount() - before;
    before = conn().statementCount();
    ASSERT_TRUE(LoadWardSummary(q, condOf(NTai, QDate(2024, 1, 1), QDate(2024, 12, 31)), r));
    const quint64 yearCount = conn().statementCount() - before;
    EXPECT_EQ(monthCount, yearCount);
    EXPECT_LT(monthCount, 20u);
}

}  // namespace
}  // namespace reports
