// The day's A and C items from staged rows: emergency windows by revision,
// injections by ingredient count and flags, method I's special-treatment
// item, codes of one item at two positions, leave days, C items in force.

#include "EfFixture.h"

using namespace eftest;

namespace {

class CollectorTest : public EfTest {
protected:
    // load defaults FYDTESTR to 2024-06-01, the start the fixture gives conversion rows; list
    // passes false, and passing true keeps only the C entry 2/70/1, as the next test shows.
    TEfPeriodData load(const TEfRules &rules, const QDate &from, const QDate &to,
                       const QDate &FYDTESTR = QDate(2024, 6, 1))
    {
        db::Query q(conn());
        return LoadEfPeriodData(q, rules, FYDTESTR, from, to);
    }
    TUFldListEF list(const QDate &day)
    {
        db::Query q(conn());
        return LoadBreakdownFields(q, false, day);
    }
    // Flags of the list entry (AB, HYNO, POS) as "U01 U02 ..." of the set ones.
    static QString flags(const TUFldListEF &l, int AB, int HYNO, int POS)
    {
        const int i = FindBreakdownIndex(l, AB, HYNO, POS);
        // "none" tells a missing entry apart from one with no flag set, which gives an empty
        // string.
        if (i < 0)
            return QStringLiteral("none");
        QStringList s;
        // USTS holds 13 sub-item flags; index u is written as U plus u+1 padded to two digits, so
        // index 9 gives U10.
        for (int u = 0; u < 13; ++u)
            if (l[i].USTS[u])
                s << QStringLiteral("U%1").arg(u + 1, 2, 10, QLatin1Char('0'));
        return s.join(QLatin1Char(' '));
    }
};

}  // namespace

TEST_F(CollectorTest, SubItemGroupsOfTheShippedItemSets)
{
    // 2022: wound care (A01), special treatment A06 and C7; 2020: A01, A07, C7; 2024: A06, C7.
    auto keys = [](const TUFldListEF &l) {
        QStringList s;
        for (const TUFldEF &u : l)
            s << QStringLiteral("%1/%2/%3").arg(u.AB).arg(u.HYNO).arg(u.POS);
        return s.join(QLatin1Char(' '));
    };
    EXPECT_EQ(keys(list(d(2024, 10, 1))), QStringLiteral("0/60/2 2/70/1"));
    EXPECT_EQ(keys(list(d(2023, 10, 1))), QStringLiteral("0/10/1 0/60/2 2/70/1"));
    EXPECT_EQ(keys(list(d(2021, 10, 1))), QStringLiteral("0/10/1 0/70/2 2/70/1"));
    db::Query q(conn());
    // The list loaded with true for the same day keeps only the C entry.
    EXPECT_EQ(keys(LoadBreakdownFields(q, true, d(2023, 10, 1))), QStringLiteral("2/70/1"));
}

TEST_F(CollectorTest, EmergencyWindowByRevision)
{
    // Admitted on the 10th at 15:00 as an emergency; a code of the emergency
    // item on every day never counts.
    struct Case {
        const char *name;
        int Kptn;
        int day;        // of the month
        int item;       // 1-based emergency item
        int expected;
    } cases[] = {
        {"2016 admission day", 2, 10, 8, 2}, {"2016 day 2", 2, 11, 8, 2}, {"2016 day 3", 2, 12, 8, 0},
        {"2018 day 2", 3, 11, 8, 2},         {"2018 day 3", 3, 12, 8, 0},
        {"2020 day 5", 4, 14, 8, 2},         {"2020 day 6", 4, 15, 8, 0},
        {"2022 day 5", 5, 14, 7, 2},         {"2022 day 6", 5, 15, 7, 0},
        {"2024 day 2", 6, 11, 7, 2},         {"2024 day 3", 6, 12, 7, 0},
    };
    conv(100000080, 0, 80, 2, 0);
    conv(100000070, 0, 70, 2, 0);
    // Days 9 to 16 alternate the HYNO 80 and HYNO 70 codes, and every case counts on either one,
    // so each revision's window is checked on both codes.
    for (int day = 9; day <= 16; ++day)
        act(1, d(2024, 10, day), day % 2 ? 100000080 : 100000070);
    const QDateTime admitted(d(2024, 10, 10), QTime(15, 0));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Method II, with MaxIdx derived from the revision as the run does.
        TEfRules rules{1, c.Kptn, EfMaxIdx(c.Kptn)};
        const TEfPeriodData data = load(rules, d(2024, 10, 1), d(2024, 10, 31));
        TUFldListEF l = list(d(2024, 10, 1));
        TrecACFld rec, none;
        // Revisions 5 and 6 go through CollectGeneralAItems2022, older ones through
        // CollectGeneralAItems; the second call, with a null admission time, must leave the item 0
        // on the same day.
        if (c.Kptn >= 5) {
            CollectGeneralAItems2022(data, rules, 1, 1, 2, admitted, d(2024, 10, c.day), rec, l);
            CollectGeneralAItems2022(data, rules, 1, 1, 2, QDateTime(), d(2024, 10, c.day), none, l);
        } else {
            CollectGeneralAItems(data, rules, 1, admitted, d(2024, 10, c.day), rec, l);
            CollectGeneralAItems(data, rules, 1, QDateTime(), d(2024, 10, c.day), none, l);
        }
        // item is 1-based, hence item - 1; from the 15:00 admission on the 10th the window is 2
        // days for revisions 2, 3 and 6 and 5 days for 4 and 5.
        EXPECT_EQ(rec.AFld[c.item - 1], c.expected);
        EXPECT_EQ(none.AFld[c.item - 1], 0);
    }
}

TEST_F(CollectorTest, InjectionsByIngredientsAndFlags)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, int>> drugs;  // FLG0, FLG1
        int general;                             // A03
        int hcu;                                 // A04
    } cases[] = {
        {"three ingredients", {{0, 0}, {0, 0}, {0, 0}}, 1, 1},
        {"two ingredients", {{0, 0}, {0, 0}}, 0, 0},
        {"one excluded for general wards", {{0, 0}, {0, 0}, {1, 0}}, 0, 1},
        {"one excluded for HCU", {{0, 0}, {0, 0}, {0, 1}}, 1, 0},
        {"one excluded for both", {{0, 0}, {0, 0}, {1, 1}}, 0, 0},
        {"four with one excluded for general", {{0, 0}, {0, 0}, {0, 0}, {1, 0}}, 1, 1},
    };
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        // The patient number is the case's 1-based index and each drug gets its own code, so case
        // 2 gets 620000021 and 620000022 on 3 October.
        int rd = 620000000 + id * 10;
        for (const auto &g : c.drugs)
            drug(id, d(2024, 10, 3), ++rd, g.first, g.second);
    }
    const TEfRules rules{1, 6, 2};
    // One load of the month serves every case, since each case has its own patient.
    const TEfPeriodData data = load(rules, d(2024, 10, 1), d(2024, 10, 31));
    id = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        TUFldListEF l = list(d(2024, 10, 1));
        TrecACFld g, h, other;
        CollectGeneralAItems2022(data, rules, id, 1, 2, QDateTime(), d(2024, 10, 3), g, l);
        CollectHCUAItems(data, id, 2, 1, d(2024, 10, 3), h);
        // The 4th has no drug rows, so A03 must stay 0 there.
        CollectGeneralAItems2022(data, rules, id, 1, 2, QDateTime(), d(2024, 10, 4), other, l);
        // A03 counts the day's ingredients with FLG0 0 and A04 those with FLG1 0: three give 1,
        // two give 0, and four with one flagged still leave three.
        EXPECT_EQ(g.AFld[2], c.general);
        EXPECT_EQ(h.AFld[3], c.hcu);
        EXPECT_EQ(other.AFld[2], 0);
    }
    // Before 2022 the general wards have no injections item.
    TUFldListEF l = list(d(2021, 10, 1));
    TrecACFld old;
    // Patient 1 has three unflagged ingredients on the 3rd, so the 0 comes from the revision
    // alone.
    CollectGeneralAItems(data, TEfRules{1, 4, 1}, 1, QDateTime(), d(2024, 10, 3), old, l);
    EXPECT_EQ(old.AFld[2], 0);
}

TEST_F(CollectorTest, CodesByMethodAndWardKind)
{
    // A01 at positions 1 and 2 (sub-item 1 at 1), A02 1, special treatment
    // A06 position 2 with sub-items 1, 5 and 10, A09 only for method I hospitals.
    conv(100000011, 0, 10, 1, 1);
    conv(100000012, 0, 10, 2, 0);
    conv(100000020, 0, 20, 1, 0);
    conv(100000061, 0, 60, 2, 1);
    conv(100000065, 0, 60, 2, 5);
    conv(100000066, 0, 60, 2, 10);
    // From here on the trailing arguments are BKSYU and H1ONLY: the BKSYU 2 and 1 rows below
    // belong to the ICU and HCU.
    conv(100000090, 0, 90, 1, 0, 0, 1);
    conv(100000020, 0, 20, 1, 0, 2);  // ICU A02
    conv(100000090, 0, 50, 1, 0, 1);  // HCU A05
    const QDate day = d(2023, 10, 5);
    // Patient 1: the higher position is met first; patient 2: met last.
    for (int rd : {100000012, 100000011, 100000020, 100000061, 100000065, 100000066, 100000090})
        act(1, day, rd);
    for (int rd : {100000011, 100000012})
        act(2, day, rd);
    // Patient 3: only the hand-kept sub-items 5 and 10 of the special item.
    for (int rd : {100000065, 100000066})
        act(3, day, rd);

    struct Case {
        const char *name;
        int FHY2;
        int ID;
        std::array<int, 15> A;
        QString a01;  // flags of the A01 entry
        QString a06;  // flags of the A06 entry
    } cases[] = {
        {"method II", 1, 1, {2, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "U01", "U01 U05 U10"},
        {"method II, high position last", 1, 2, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "U01", ""},
        {"method I", 0, 1, {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "", "U01"},
        {"method I, sub-items 5 and 10 only", 0, 3, {}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TEfRules rules{c.FHY2, 5, 1};
        const TEfPeriodData data = load(rules, day, day);
        TUFldListEF l = list(day);
        TrecACFld rec;
        CollectGeneralAItems2022(data, rules, c.ID, 1, 2, QDateTime(), day, rec, l);
        // The whole array is compared, so a value in any other item fails; GAI stays 0 as no leave
        // code was staged.
        EXPECT_EQ(rec.AFld, c.A);
        EXPECT_EQ(rec.GAI, 0);
        EXPECT_EQ(flags(l, 0, 10, 1), c.a01);
        EXPECT_EQ(flags(l, 0, 60, 2), c.a06);
    }
    // ICU and HCU days read their own codes, every item, no sub-items.
    const TEfPeriodData data = load(TEfRules{1, 5, 1}, day, day);
    TrecACFld icu, hcu;
    CollectICUAItems(data, 1, day, icu);
    CollectHCUAItems(data, 1, 2, 1, day, hcu);
    EXPECT_EQ(icu.AFld, (std::array<int, 15>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(hcu.AFld, (std::array<int, 15>{0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CollectorTest, MethodOneBefore2022TakesA07)
{
    conv(100000071, 0, 70, 2, 3, 0, 0, d(2020, 4, 1));
    conv(100000072, 0, 70, 2, 11, 0, 0, d(2020, 4, 1));
    conv(100000010, 0, 10, 1, 0, 0, 0, d(2020, 4, 1));
    const QDate day = d(2021, 10, 5);
    for (int rd : {100000071, 100000072, 100000010})
        act(1, day, rd);
    const TEfRules rules{0, 4, 1};
    // FYDTESTR is passed as 2020-04-01, the start given to these conversion rows.
    const TEfPeriodData data = load(rules, day, day, d(2020, 4, 1));
    TUFldListEF l = list(day);
    TrecACFld rec;
    CollectGeneralAItems(data, rules, 1, QDateTime(d(2021, 10, 5), QTime(9, 0)), day, rec, l);
    EXPECT_EQ(rec.AFld, (std::array<int, 15>{0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(flags(l, 0, 70, 2), QStringLiteral("U03"));
}

TEST_F(CollectorTest, LeaveDayKeepsEmergencyAndInjectionsOnly)
{
    conv(100000020, 0, 20, 1, 0);
    conv(100000061, 0, 60, 2, 1);
    const QDate day = d(2024, 10, 11);
    act(1, day, 100000020);
    act(1, day, 100000061);
    act(1, day, kLeave);
    for (int rd : {620000001, 620000002, 620000003})
        drug(1, day, rd);
    const TEfRules rules{1, 6, 2};
    const TEfPeriodData data = load(rules, day, day);
    TUFldListEF l = list(day);
    TrecACFld rec;
    CollectGeneralAItems2022(data, rules, 1, 1, 2, QDateTime(d(2024, 10, 10), QTime(15, 0)), day, rec, l);
    // On a leave day A02 and A06 are dropped while A03 (three ingredients) and A07 (day 2 of an
    // emergency admission under revision 6) stay, and A06 is left without flags.
    EXPECT_EQ(rec.GAI, 1);
    EXPECT_EQ(rec.AFld, (std::array<int, 15>{0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(flags(l, 0, 60, 2), QString());
}

TEST_F(CollectorTest, SubItemCodeWithoutGroupStopsTheDay)
{
    // A code with sub-item 3 for item 20, whose 2024 list has no 0/20/1 entry.
    conv(100000023, 0, 20, 1, 3);
    act(5, d(2024, 10, 2), 100000023);
    const TEfRules rules{1, 6, 2};
    const TEfPeriodData data = load(rules, d(2024, 10, 1), d(2024, 10, 31));
    TUFldListEF l = list(d(2024, 10, 1));
    TrecACFld rec;
    try {
        // The error carries the patient number and the item number; a success is a failure of the
        // test.
        CollectGeneralAItems2022(data, rules, 5, 1, 2, QDateTime(), d(2024, 10, 2), rec, l);
        FAIL() << "no error";
    } catch (const TEfError &e) {
        EXPECT_EQ(e.text(), QStringLiteral("患者番号:5 / 評価番号:20 の内訳の取得に失敗しました。"));
    }
}

TEST_F(CollectorTest, CItemsWhileTheirCountsLast)
{
    // 2024: C1 11 days, C5 4 days, C7 4 days. The run starts on the 1st;
    // a record of 28 September still counts into October.
    cRecord(1, 1, d(2024, 10, 1), {1});
    cRecord(2, 2, d(2024, 9, 28), {1});
    // C5 runs the 5th to the 8th while C1 goes on past it, and the 4th is before the record.
    cRecord(3, 3, d(2024, 10, 5), {1, 5});                      // a hand record with two flags
    cRecord(4, 4, d(2024, 10, 5), {7}, {0, 1, 1});              // C7 with sub-items 2 and 3
    // NKBN 2 in place of the default; a record with it gives nothing on a day it would otherwise
    // cover.
    cRecord(5, 5, d(2024, 10, 5), {1}, {}, 2);                  // a superseded version
    struct Case {
        int ID;
        int day;
        std::array<int, 9> C;
        QString c7;
    } cases[] = {
        {1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {1, 11, {1, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {1, 12, {}, ""},
        {2, 8, {1, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {2, 9, {}, ""},
        {3, 8, {1, 0, 0, 0, 1, 0, 0, 0, 0}, ""},
        {3, 9, {1, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
        {3, 4, {}, ""},
        {4, 8, {0, 0, 0, 0, 0, 0, 1, 0, 0}, "U02 U03"},
        {4, 9, {}, ""},
        {5, 6, {}, ""},
    };
    const TEfRules rules{1, 6, 2};
    const TEfPeriodData data = load(rules, d(2024, 10, 1), d(2024, 10, 31));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "patient " << c.ID << " day " << c.day);
        TUFldListEF l = list(d(2024, 10, 1));
        TrecACFld rec;
        CollectCItems(data, rules, c.ID, d(2024, 10, c.day), rec, l);
        EXPECT_EQ(rec.CFld, c.C);
        // Patients other than 4 still have a C7 entry, so its flags come back empty, not "none".
        EXPECT_EQ(flags(l, 2, 70, 1), c.c7);
    }
    // 2022 counts: C1 13 days.
    const TEfRules r2022{1, 5, 1};
    // Under revision 5, C1 lasts 13 days from the 1st: the 13th counts, the 14th does not.
    const TEfPeriodData d22 = load(r2022, d(2024, 10, 1), d(2024, 10, 31));
    TUFldListEF l = list(d(2024, 10, 1));
    TrecACFld day13, day14;
    CollectCItems(d22, r2022, 1, d(2024, 10, 13), day13, l);
    CollectCItems(d22, r2022, 1, d(2024, 10, 14), day14, l);
    EXPECT_EQ(day13.CFld[0], 1);
    EXPECT_EQ(day14.CFld[0], 0);
}
