// Scores and criterion flags of one evaluation, as one table of cases.

#include "EvalRulesU.h"

#include <array>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <utility>

namespace {

using Set = std::initializer_list<std::pair<int, int>>;  // item number (1-based), value

// Builds a zero-filled array from 1-based (item, value) pairs, e.g. {{1,1},{2,2}} gives a[0] = 1,
// a[1] = 2, the rest 0. A repeated item keeps its last value; item numbers must lie between 1 and
// N, as nothing checks them.
template <std::size_t N>
std::array<int, N> items(Set s)
{
    std::array<int, N> a{};
    for (const auto &p : s)
        a[p.first - 1] = p.second;
    return a;
}

// One row of the judgement table: revision index (the case names read 0 as before 2014, 1 as 2014,
// up to 6 as 2024), ward kind, the four item sets, the thresholds, then the expected scores, flags
// and A06 value.
struct JudgeCase {
    const char *name;
    int kptn;
    int kind;
    Set a, b, c, u;
    // Its ATEN, BTEN and JOKEN are passed to the routine; JOKEN 0 needs both thresholds, any other
    // value either one, as the check in the test recomputes.
    TKijun kijun;
    int A, B, C;
    bool meets, crit1, crit2;
    // The expected A06 after the call, since the routine may raise that item in place.
    int a06After;
};

// E.g. "2014 general A2 B3 meets": A items 1 and 1 sum to 2, B items 1 and 2 sum to 3, thresholds
// 2 and 3 joined by AND, so it meets. "2024 general A06 with U03": A06 = 2 is raised to 3 by U03,
// giving A = 3.
const JudgeCase kCases[] = {
    // Threshold rule.
    {"2014 general A2 B3 meets", 1, 0, {{1, 1}, {2, 1}}, {{1, 1}, {2, 2}}, {}, {}, {2, 3, 0}, 2, 3, 0, true, false, false, 0},
    {"2014 general B2 fails", 1, 0, {{1, 1}, {2, 1}}, {{1, 1}, {2, 1}}, {}, {}, {2, 3, 0}, 2, 2, 0, false, false, false, 0},
    {"2014 general B only fails with AND", 1, 0, {{1, 1}}, {{1, 3}}, {}, {}, {2, 3, 0}, 1, 3, 0, false, false, false, 0},
    {"before 2014 HCU A3 B0 either", 0, 1, {{1, 2}, {3, 1}}, {}, {}, {}, {3, 7, 1}, 3, 0, 0, true, false, false, 0},
    {"before 2014 HCU B7 A0 either", 0, 1, {}, {{1, 2}, {2, 2}, {3, 2}, {4, 1}}, {}, {}, {3, 7, 1}, 0, 7, 0, true, false, false, 0},
    {"before 2014 HCU A2 B6 neither", 0, 1, {{1, 2}}, {{1, 2}, {2, 2}, {3, 2}}, {}, {}, {3, 7, 1}, 2, 6, 0, false, false, false, 0},
    {"JOKEN 2 means either", 1, 2, {{1, 2}, {2, 1}}, {}, {}, {}, {3, 3, 2}, 3, 0, 0, true, false, false, 0},
    // C items only count from the 2016 rules on for the extra rule.
    {"2014 general C1 alone fails", 1, 0, {}, {}, {{1, 1}}, {}, {2, 3, 0}, 0, 0, 1, false, false, false, 0},
    {"2016 general C1 meets", 2, 0, {}, {}, {{1, 1}}, {}, {2, 3, 0}, 0, 0, 1, true, false, false, 0},
    {"2016 general A3 B0 extra", 2, 0, {{1, 1}, {2, 2}}, {}, {}, {}, {2, 3, 0}, 3, 0, 0, true, false, false, 0},
    {"2014 general A3 B0 no extra", 1, 0, {{1, 1}, {2, 2}}, {}, {}, {}, {2, 3, 0}, 3, 0, 0, false, false, false, 0},
    {"2016 general A2 B2 fails", 2, 0, {{1, 2}}, {{1, 2}}, {}, {}, {2, 3, 0}, 2, 2, 0, false, false, false, 0},
    {"C sums every item", 4, 0, {}, {}, {{3, 1}, {9, 1}}, {}, {2, 3, 0}, 0, 0, 2, true, false, false, 0},
    // The 2018 rule (index 3 only).
    {"2018 general A1 B3 B07", 3, 0, {{5, 1}}, {{1, 1}, {2, 1}, {7, 1}}, {}, {}, {2, 3, 0}, 1, 3, 0, true, false, false, 0},
    {"2018 general A1 B3 B06", 3, 0, {{5, 1}}, {{1, 2}, {6, 1}}, {}, {}, {2, 3, 0}, 1, 3, 0, true, false, false, 0},
    {"2018 general A1 B3 no B06 B07", 3, 0, {{5, 1}}, {{1, 2}, {2, 1}}, {}, {}, {2, 3, 0}, 1, 3, 0, false, false, false, 0},
    {"2018 general A1 B2 with B07", 3, 0, {{5, 1}}, {{1, 1}, {7, 1}}, {}, {}, {2, 3, 0}, 1, 2, 0, false, false, false, 0},
    {"2018 general A0 B3 with B07", 3, 0, {}, {{1, 2}, {7, 1}}, {}, {}, {2, 3, 0}, 0, 3, 0, false, false, false, 0},
    {"2020 general no 2018 rule", 4, 0, {{5, 1}}, {{1, 2}, {7, 1}}, {}, {}, {2, 3, 0}, 1, 3, 0, false, false, false, 0},
    {"2016 general no 2018 rule", 2, 0, {{5, 1}}, {{1, 1}, {2, 1}, {7, 1}}, {}, {}, {2, 3, 0}, 1, 3, 0, false, false, false, 0},
    // The 2024 bonus on A06 and the two criteria.
    {"2024 general A06 with U03", 6, 0, {{6, 2}}, {}, {}, {{3, 1}}, {2, 3, 0}, 3, 0, 0, true, true, true, 3},
    {"2024 general A06 with U10 only", 6, 0, {{6, 2}}, {}, {}, {{10, 1}}, {2, 3, 0}, 2, 0, 0, false, false, true, 2},
    {"2024 bonus from U01", 6, 0, {}, {}, {}, {{1, 1}}, {2, 3, 0}, 1, 0, 0, false, false, false, 1},
    {"2024 bonus from U07 U08 U09 U11 counts once", 6, 0, {{6, 2}}, {}, {}, {{7, 1}, {8, 1}, {9, 1}, {11, 1}}, {2, 3, 0}, 3, 0, 0, true, true, true, 3},
    {"2024 U02 U04 U05 U06 U12 U13 no bonus", 6, 0, {{6, 2}}, {}, {}, {{2, 1}, {4, 1}, {5, 1}, {6, 1}, {12, 1}, {13, 1}}, {2, 3, 0}, 2, 0, 0, false, false, true, 2},
    {"2024 community care bonus", 6, 3, {{6, 2}}, {}, {}, {{3, 1}}, {1, 0, 0}, 3, 0, 0, true, false, false, 3},
    {"2022 no bonus", 5, 0, {{6, 2}}, {}, {}, {{3, 1}}, {2, 3, 0}, 2, 0, 0, false, false, false, 2},
    {"2024 HCU no bonus", 6, 1, {{6, 2}}, {}, {}, {{3, 1}}, {2, 0, 0}, 2, 0, 0, true, false, true, 2},
    {"2024 general C1 both criteria", 6, 0, {}, {}, {{2, 1}}, {}, {2, 3, 0}, 0, 0, 1, true, true, true, 0},
    {"2024 general A2 B3 criterion 2", 6, 0, {{1, 1}, {2, 1}}, {{1, 1}, {6, 1}, {7, 1}}, {}, {}, {2, 3, 0}, 2, 3, 0, true, false, true, 0},
    {"2024 general A1 nothing", 6, 0, {{1, 1}}, {}, {}, {}, {2, 3, 0}, 1, 0, 0, false, false, false, 0},
    {"2024 HCU A07 both criteria", 6, 1, {{7, 1}}, {}, {}, {}, {2, 0, 0}, 1, 0, 0, false, true, true, 0},
    {"2024 HCU A01 criterion 2", 6, 1, {{1, 1}}, {}, {}, {}, {2, 0, 0}, 1, 0, 0, false, false, true, 0},
    {"2024 HCU A02 criterion 1", 6, 1, {{2, 1}}, {}, {}, {}, {2, 0, 0}, 1, 0, 0, false, true, true, 0},
    {"2024 HCU A11 criterion 1", 6, 1, {{11, 2}}, {}, {}, {}, {2, 0, 0}, 2, 0, 0, true, true, true, 0},
    {"2024 HCU A12 A03 criterion 2 only", 6, 1, {{3, 1}, {12, 1}}, {}, {}, {}, {2, 0, 0}, 2, 0, 0, true, false, true, 0},
    {"2024 HCU A0 none", 6, 1, {}, {}, {}, {}, {2, 0, 0}, 0, 0, 0, false, false, false, 0},
    {"2022 HCU A07 no criteria", 5, 1, {{7, 1}}, {}, {}, {}, {3, 4, 0}, 1, 0, 0, false, false, false, 0},
    {"2020 general A3 no criteria", 4, 0, {{1, 3}}, {}, {}, {}, {2, 3, 0}, 3, 0, 0, true, false, false, 0},
    // Community care: C from 2016.
    {"2016 community care C1", 2, 3, {}, {}, {{4, 1}}, {}, {1, 0, 0}, 0, 0, 1, true, false, false, 0},
    {"2014 community care C1 fails", 1, 3, {}, {}, {{4, 1}}, {}, {1, 0, 0}, 0, 0, 1, false, false, false, 0},
    {"community care A1 by threshold", 4, 3, {{1, 1}}, {}, {}, {}, {1, 0, 0}, 1, 0, 0, true, false, false, 0},
    // Kinds without extra rules.
    {"ICU A3 C1 no extra", 2, 2, {{1, 3}}, {}, {{1, 1}}, {}, {4, 3, 0}, 3, 0, 1, false, false, false, 0},
    {"2024 ICU A2 meets", 6, 2, {{1, 2}}, {}, {}, {}, {2, 0, 0}, 2, 0, 0, true, false, false, 0},
    {"rehab B sum", 6, 4, {}, {{2, 2}, {8, 0}, {12, 1}}, {{1, 1}}, {}, {0, 10, 0}, 0, 3, 1, false, false, false, 0},
    {"rehab before 2018 A1 B10", 2, 4, {{1, 1}}, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}, {}, {}, {1, 10, 0}, 1, 10, 0, true, false, false, 0},
    {"kind 5 plain threshold", 6, 5, {{1, 3}}, {}, {{1, 1}}, {}, {2, 3, 0}, 3, 0, 1, false, false, false, 0},
    {"kind 6 plain threshold", 6, 6, {{1, 2}}, {{1, 3}}, {}, {}, {2, 3, 0}, 2, 3, 0, true, false, false, 0},
    // The B score from 2020: state × assistance.
    {"2020 general B state times help", 4, 0, {{1, 2}}, {{1, 1}, {2, 2}, {8, 1}}, {}, {}, {2, 3, 0}, 2, 3, 0, true, false, false, 0},
    {"2020 general B without help", 4, 0, {{1, 2}}, {{1, 1}, {2, 2}, {8, 0}}, {}, {}, {2, 3, 0}, 2, 1, 0, false, false, false, 0},
};

TEST(JudgeCriteria, TableOfCases)
{
    for (const JudgeCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // Left non-const because the routine may write A06 back into it.
        auto A = items<15>(c.a);
        const auto B = items<13>(c.b);
        const auto C = items<9>(c.c);
        const auto U = items<13>(c.u);
        TJudgeResult r;
        // The flags start true and A at 99 so each expectation proves the routine overwrote them
        // rather than leaving them as found.
        r.Meets = r.Crit1 = r.Crit2 = true;  // the routine starts from nothing
        r.A = 99;
        JudgeCriteria(c.kptn, c.kind, A, B, C, U, c.kijun.ATEN, c.kijun.BTEN, c.kijun.JOKEN, r);
        EXPECT_EQ(r.A, c.A);
        EXPECT_EQ(r.B, c.B);
        EXPECT_EQ(r.C, c.C);
        EXPECT_EQ(r.Meets, c.meets);
        EXPECT_EQ(r.Crit1, c.crit1);
        EXPECT_EQ(r.Crit2, c.crit2);
        EXPECT_EQ(A[5], c.a06After);
        // Rebuilt from the case so every item other than A06 (index 5) can be checked as
        // unchanged.
        const auto given = items<15>(c.a);
        for (int i = 0; i < 15; ++i) {
            if (i != 5) {
                EXPECT_EQ(A[i], given[i]) << "A" << i + 1;
            }
        }

        // The B score alone and the extra rule agree with the judgement.
        EXPECT_EQ(CalcBScore(c.kptn, c.kind, B), c.B);
        // From revision 2 on, for kinds 0 and 3, Meets must equal the threshold result or the
        // extra rule; B[5] + B[6] is the sum of items B06 and B07.
        if (c.kptn >= 2 && (c.kind == 0 || c.kind == 3)) {
            const bool threshold = c.kijun.JOKEN == 0 ? (r.A >= c.kijun.ATEN && r.B >= c.kijun.BTEN)
                                                      : (r.A >= c.kijun.ATEN || r.B >= c.kijun.BTEN);
            EXPECT_EQ(r.Meets, threshold || JudgeExtraCriteria(c.kptn, c.kind, r.A, r.B, r.C, B[5] + B[6]));
        }
    }
}

// The routine raises A06 in the array it is handed, so a caller keeping its own items passes a
// copy; with U03 set, 2 becomes 3 in the copy while the original stays 2.
TEST(JudgeCriteria, CopyKeepsCallersItems)
{
    std::array<int, 15> stored{};
    stored[5] = 2;
    const std::array<int, 13> B{}, U = items<13>({{3, 1}});
    const std::array<int, 9> C{};
    std::array<int, 15> copy = stored;
    TJudgeResult r;
    JudgeCriteria(6, 0, copy, B, C, U, TKijun{2, 3, 0}, r);
    EXPECT_EQ(stored[5], 2);
    EXPECT_EQ(copy[5], 3);
    // A second judgement of the raised array raises it again: callers judge copies.
    JudgeCriteria(6, 0, copy, B, C, U, TKijun{2, 3, 0}, r);
    EXPECT_EQ(r.A, 4);
    EXPECT_EQ(copy[5], 4);
}

// A has only 3 items, so of the nine C entries set to 1 only the first three count, giving C = 3.
TEST(JudgeCriteria, CountsCOnlyAlongsideA)
{
    // C entries beyond the length of A are not counted.
    std::array<int, 3> A{1, 0, 0};
    const std::array<int, 13> B{}, U{};
    const std::array<int, 9> C{1, 1, 1, 1, 1, 1, 1, 1, 1};
    TJudgeResult r;
    // This overload takes the thresholds as three separate integers instead of a TKijun.
    JudgeCriteria(4, 0, A, B, C, U, 2, 3, 0, r);
    EXPECT_EQ(r.A, 1);
    EXPECT_EQ(r.C, 3);
}

// One B-score case: revision index, ward kind, the B items and the expected score.
struct BCase {
    int kptn;
    int kind;
    Set b;
    int expected;
};

// From revision 4 on, general wards multiply item 2 by item 8: {2,2},{8,0} gives 0 and {2,2},{8,1}
// gives 2, while revision 3 gives 2 plainly. Kind 4 sums every value: the eleven items of the long
// row add to 14.
TEST(CalcBScore, TableOfCases)
{
    const BCase cases[] = {
        {4, 0, {{2, 2}, {8, 0}}, 0},
        {4, 4, {{2, 2}, {8, 0}}, 2},
        {3, 0, {{2, 2}, {8, 0}}, 2},
        {4, 0, {{2, 2}, {8, 1}}, 2},
        {4, 0, {{12, 1}, {13, 1}}, 0},
        {3, 0, {{12, 1}, {13, 1}}, 2},
        {0, 1, {{1, 1}, {13, 2}}, 3},
        {5, 1, {{1, 1}, {6, 1}, {7, 2}, {2, 2}, {8, 1}, {3, 1}, {9, 1}, {4, 2}, {10, 1}, {5, 1}, {11, 1}}, 10},
        {6, 3, {{1, 1}, {6, 1}, {7, 2}, {2, 2}, {8, 1}, {3, 1}, {9, 1}, {4, 2}, {10, 1}, {5, 1}, {11, 1}}, 10},
        {6, 4, {{1, 1}, {6, 1}, {7, 2}, {2, 2}, {8, 1}, {3, 1}, {9, 1}, {4, 2}, {10, 1}, {5, 1}, {11, 1}}, 14},
        {6, 2, {{3, 2}, {9, 0}, {5, 1}, {11, 1}}, 1},
    };
    for (const BCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "kptn " << c.kptn << " kind " << c.kind << " expected " << c.expected);
        EXPECT_EQ(CalcBScore(c.kptn, c.kind, items<13>(c.b)), c.expected);
    }
}

// The inputs of the extra rule: revision, kind, the A, B and C scores, and b67, the sum of B06 and
// B07.
struct ExtraCase {
    int kptn, kind, a, b, c, b67;
    bool expected;
};

TEST(JudgeExtraCriteria, TableOfCases)
{
    // E.g. revision 3, kind 0, A1 B3 with b67 1 passes, but fails with b67 0 or under revision 4;
    // kinds 1, 2 and 4 fail even with every score at 9.
    const ExtraCase cases[] = {
        {2, 0, 3, 0, 0, 0, true},  {2, 0, 2, 9, 0, 9, false}, {4, 0, 0, 0, 1, 0, true},
        {3, 0, 1, 3, 0, 1, true},  {3, 0, 1, 2, 0, 1, false}, {3, 0, 1, 3, 0, 0, false},
        {3, 0, 0, 3, 0, 1, false}, {4, 0, 1, 3, 0, 1, false}, {0, 0, 3, 0, 0, 0, true},
        {2, 3, 0, 0, 1, 0, true},  {2, 3, 5, 9, 0, 2, false}, {6, 1, 9, 9, 9, 9, false},
        {6, 2, 9, 9, 9, 9, false}, {6, 4, 9, 9, 9, 9, false},
    };
    for (const ExtraCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kptn << "/" << c.kind << " A" << c.a << " B" << c.b << " C" << c.c << " B67 " << c.b67);
        EXPECT_EQ(JudgeExtraCriteria(c.kptn, c.kind, c.a, c.b, c.c, c.b67), c.expected);
    }
}

TEST(BuiltinTables, DayCountsAndWindows)
{
    // The automatic-input mode is 1 under the built-in tables.
    EXPECT_EQ(GetAutoInputMode(), 1);
    EXPECT_EQ(CItemDayCount(0, 1), 0);
    EXPECT_EQ(CItemDayCount(1, 7), 0);
    const int row4[9] = {13, 12, 7, 11, 5, 5, 5, 2, 6};
    const int row6[9] = {11, 9, 6, 10, 4, 5, 4, 2, 5};
    for (int j = 1; j <= 9; ++j) {
        EXPECT_EQ(CItemDayCount(4, j), row4[j - 1]);
        // Revision 5 shares the day counts of revision 4; revisions 0 and 1 give 0, as does item 8
        // under revision 3.
        EXPECT_EQ(CItemDayCount(5, j), row4[j - 1]);
        EXPECT_EQ(CItemDayCount(6, j), row6[j - 1]);
    }
    EXPECT_EQ(CItemDayCount(2, 3), 5);
    EXPECT_EQ(CItemDayCount(3, 3), 4);
    EXPECT_EQ(CItemDayCount(3, 8), 0);
    // WindowIndexOf maps a revision to a window slot, -1 for revisions 0 and 1; the emergency days
    // are read only for valid slots, e.g. revision 4 gives slot 1 and 5 days.
    const int windows[7] = {-1, -1, 0, 0, 1, 1, 2};
    const int emergency[7] = {0, 0, 2, 2, 5, 5, 2};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(WindowIndexOf(k), windows[k]);
        if (windows[k] >= 0) {
            EXPECT_EQ(EmergencyAdmissionDays[windows[k]], emergency[k]);
        }
    }
    // The look-back days for the three window slots are 7, 13 and 11.
    EXPECT_EQ(CItemLookBackDays[0], 7);
    EXPECT_EQ(CItemLookBackDays[1], 13);
    EXPECT_EQ(CItemLookBackDays[2], 11);
}

}  // namespace
