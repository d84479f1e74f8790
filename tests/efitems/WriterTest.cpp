// What the sweep writes into an evaluation: method I keeps the nurses'
// items and hand-entered sub-items, method II rewrites the A items, ICU and
// HCU evaluations keep their C items, missing sub-item rows are numbered
// after every earlier version, and created evaluations by kind.

#include "EfFixture.h"

using namespace eftest;
using testsupport::Evaluation;
using testsupport::Stay;

namespace {

// Fixture with helpers that read and seed sub-item rows directly.
class WriterTest : public EfTest {
protected:
    // Flags of the current sub-item row as "RNO:U01 U02 ..." ("-" without one).
    QString sub(int INPKNO, int AB, int HYNO, int POS)
    {
        // Looks up the current sub-item row of an evaluation by AB, HYNO and POS.
        db::Query q(conn());
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = %1 AND \"AB\" = %2 AND \"HYNO\" = %3"
                             " AND \"POS\" = %4 AND \"NKBN\" = 1")
                  .arg(INPKNO)
                  .arg(AB)
                  .arg(HYNO)
                  .arg(POS));
        const db::Dataset &d = q.open();
        // Returns "-" when there is no row and "n rows" when there are several current ones, so
        // duplicates show up in the failure text.
        if (d.recordCount() != 1)
            return d.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 rows").arg(d.recordCount());
        QStringList s;
        // Lists the flagged columns among U01–U13. For example, "1:U03 U10" is version 1 with U03
        // and U10 set, and "1:" is version 1 with no flags.
        for (int u = 1; u <= 13; ++u)
            if (d.asInt(QStringLiteral("U%1").arg(u, 2, 10, QLatin1Char('0'))) == 1)
                s << QStringLiteral("U%1").arg(u, 2, 10, QLatin1Char('0'));
        return QStringLiteral("%1:%2").arg(d.asInt(QStringLiteral("RNO"))).arg(s.join(QLatin1Char(' ')));
    }
    // Inserts a sub-item row with the given version and NKBN. The numbers in set become flags of 1
    // and every other U column is 0.
    void subRow(int INPKNO, int BKSYU, int AB, int HYNO, int POS, int RNO, int NKBN, std::initializer_list<int> set)
    {
        testsupport::Row r{{"INPKNO", INPKNO}, {"BKSYU", BKSYU}, {"AB", AB}, {"HYNO", HYNO},
                           {"POS", POS},       {"RNO", RNO},       {"NKBN", NKBN}};
        for (int u = 1; u <= 13; ++u)
            r.push_back({QStringLiteral("U%1").arg(u, 2, 10, QLatin1Char('0')),
                         std::find(set.begin(), set.end(), u) != set.end() ? 1 : 0});
        testsupport::insertRow(conn(), "D_INPDTU", r);
    }
};

}  // namespace

TEST_F(WriterTest, MethodOneKeepsTheNursesItemsAndHandSubItems)
{
    // 2022 revision, method I, box unticked: only evaluated days.
    conv(100000063, 0, 60, 2, 3);
    conv(100000010, 0, 10, 1, 0);
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2023-09-20 10:00")));
    testsupport::insertStay(conn(), Stay(2, 2, QStringLiteral("2023-09-20 10:00")));
    testsupport::insertEvaluation(conn(), Evaluation(10, 1, 0, 1, QStringLiteral("2023-10-02 12:00")).item("A06", 2).item("A01", 1));
    // Hand-entered flags: U10 at HYNO 60 and U02 at HYNO 10 on evaluation 10, and U03 at HYNO 60
    // on evaluation 11.
    subRow(10, 0, 0, 60, 2, 1, 1, {10});
    subRow(10, 0, 0, 10, 1, 1, 1, {2});
    testsupport::insertEvaluation(conn(), Evaluation(11, 2, 0, 1, QStringLiteral("2023-10-02 12:00")).item("A06", 2));
    subRow(11, 0, 0, 60, 2, 1, 1, {3});
    act(1, d(2023, 10, 2), 100000063);
    act(1, d(2023, 10, 2), 100000010);
    cRecord(1, 1, d(2023, 10, 1), {1});
    TEfRunState st = state(5, 0, d(2023, 10, 1), d(2023, 10, 5), false);
    ASSERT_TRUE(apply(st));
    EXPECT_EQ(item(10, "A06"), 2);
    EXPECT_EQ(item(10, "A01"), 1);
    EXPECT_EQ(item(10, "C01"), 1);
    // The act's U03 joins the hand U10 on the same row, and the hand U02 row is kept.
    EXPECT_EQ(sub(10, 0, 60, 2), QStringLiteral("1:U03 U10"));
    EXPECT_EQ(sub(10, 0, 10, 1), QStringLiteral("1:U02"));
    // The run adds an AB 2, HYNO 70 row with no flags.
    EXPECT_EQ(sub(10, 2, 70, 1), QStringLiteral("1:"));
    // Sub-items from earlier codes go when the codes are gone.
    EXPECT_EQ(item(11, "A06"), 0);
    // The row stays as version 1 with no flags; it is not deleted.
    EXPECT_EQ(sub(11, 0, 60, 2), QStringLiteral("1:"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\"")), 2);
}

TEST_F(WriterTest, MethodTwoRewritesTheAItems)
{
    // Stay 1: emergency admission on the 1st (2024: the 1st and 2nd), with a
    // community-care and a general evaluation on the 2nd, each with a hand A02.
    // Stay 2: no emergency transport. Stays 3 → 4: an emergency general
    // admission moved into community care on the 1st; stays 5 → 6: an
    // emergency community-care admission moved into a general ward.
    auto emergency = [&](int ntkno, int id, int kind, bool moved) {
        Stay s(ntkno, id, QStringLiteral("2024-10-01 10:00"));
        s.kind(kind);
        s.KHKBN = 1;
        if (moved)
            s.ends(QStringLiteral("2024-10-01 19:59:59"), 2);
        testsupport::insertStay(conn(), s);
    };
    emergency(1, 1, 0, false);
    testsupport::insertStay(conn(), Stay(2, 2, QStringLiteral("2024-10-01 10:00")));
    emergency(3, 3, 0, true);
    testsupport::insertStay(conn(), Stay(4, 3, QStringLiteral("2024-10-01 20:00")).chain(3).kind(3));
    emergency(5, 5, 3, true);
    testsupport::insertStay(conn(), Stay(6, 5, QStringLiteral("2024-10-01 20:00")).chain(5));
    // Community-care evaluation 20 and general evaluation 21 share the 2nd.
    testsupport::insertEvaluation(conn(), Evaluation(20, 1, 3, 1, QStringLiteral("2024-10-02 12:00")).item("A07", 2).item("A02", 1).item("B01", 1));
    testsupport::insertEvaluation(conn(), Evaluation(21, 1, 0, 1, QStringLiteral("2024-10-02 12:00")).item("A02", 1));
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 3), false);
    ASSERT_TRUE(apply(st));
    // Community care loses the emergency A07 and the unsupported hand A02, but keeps its B01.
    EXPECT_EQ(item(20, "A07"), 0);
    EXPECT_EQ(item(20, "A02"), 0);
    EXPECT_EQ(item(20, "B01"), 1);
    // The general evaluation on the 2nd gets A07 = 2 from the emergency admission and loses its
    // hand A02.
    EXPECT_EQ(item(21, "A07"), 2);
    EXPECT_EQ(item(21, "A02"), 0);
    // Returns A07 of the stay's current general or community-care evaluation on that day, or -1
    // when there is none.
    auto a07 = [&](int NTKNO, const char *day) {
        return value(QStringLiteral("SELECT \"A07\" FROM \"RIV2\".\"D_INPDT\" WHERE \"NTKNO\" = %1 AND \"NKBN\" = 1"
                                    " AND TO_CHAR(\"NDTM\",'YYYY-MM-DD') = '%2' AND \"BKSYU\" IN (0, 3)")
                         .arg(NTKNO)
                         .arg(QLatin1String(day)));
    };
    // The evaluation made on the 1st has A07 = 2, while the 3rd is past the emergency days and has
    // 0.
    EXPECT_EQ(a07(1, "2024-10-01"), 2);
    EXPECT_EQ(a07(1, "2024-10-03"), 0);
    EXPECT_EQ(a07(2, "2024-10-01"), 0);
    EXPECT_EQ(a07(3, "2024-10-01"), -1);  // left by a transfer that day
    EXPECT_EQ(a07(4, "2024-10-01"), 0);   // community care has no emergency item
    EXPECT_EQ(a07(6, "2024-10-01"), 0);   // the chain began outside a general ward
    // Updated in place: the same version, the EF flag and evaluator kept.
    EXPECT_EQ(value(QStringLiteral("SELECT \"EFKFLG\" + \"RNO\" * 10 FROM \"RIV2\".\"D_INPDT\" WHERE \"INPKNO\" = 21")), 10);
}

TEST_F(WriterTest, IntensiveCareKeepsItsCItemsAndSubItems)
{
    // The code applies only to kind 2, the ICU stay.
    conv(100000020, 0, 20, 1, 0, 2);
    testsupport::insertStay(conn(), Stay(1, 5, QStringLiteral("2024-09-20 10:00")).kind(2));
    testsupport::insertStay(conn(), Stay(2, 6, QStringLiteral("2024-09-20 10:00")).kind(1));
    testsupport::insertEvaluation(conn(), Evaluation(30, 1, 2, 1, QStringLiteral("2024-10-02 12:00")).item("C01", 1));
    testsupport::insertEvaluation(conn(), Evaluation(31, 2, 1, 1, QStringLiteral("2024-10-02 12:00")).item("C02", 1));
    // Both patients get a C record with item 3, which the ICU and HCU evaluations must not take.
    cRecord(1, 5, d(2024, 10, 1), {3});
    cRecord(2, 6, d(2024, 10, 1), {3});
    act(5, d(2024, 10, 2), 100000020);
    TEfRunState st = state(6, 1, d(2024, 10, 1), d(2024, 10, 3), true);
    ASSERT_TRUE(apply(st));
    // The ICU evaluation gets A02 from the act but keeps its hand C01.
    EXPECT_EQ(item(30, "A02"), 1);
    EXPECT_EQ(item(30, "C01"), 1);
    EXPECT_EQ(item(30, "C03"), 0);
    EXPECT_EQ(item(31, "C02"), 1);
    // No current evaluation, made or updated, takes the C records' C03.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"C03\" = 1")), 0);
    // ICU and HCU evaluations get no sub-item or D_INPDTK rows.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTU\"")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTK\"")), 0);
    // Six rows: two stays over three days, with the 2nd updated in place.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\"")), 6);
}

TEST_F(WriterTest, MissingSubItemRowFollowsEveryEarlierVersion)
{
    conv(100000061, 0, 60, 2, 1);
    testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")));
    testsupport::insertEvaluation(conn(), Evaluation(40, 1, 0, 1, QStringLiteral("2024-10-02 12:00")));
    // Two older versions of the same sub-item row, with NKBN 2 and 3 and RNO 1 and 2.
    subRow(40, 0, 0, 60, 2, 1, 2, {1, 2});
    subRow(40, 0, 0, 60, 2, 2, 3, {2});
    act(1, d(2024, 10, 2), 100000061);
    TEfRunState st = state(6, 1, d(2024, 10, 2), d(2024, 10, 2), false);
    ASSERT_TRUE(apply(st));
    // The new current row is numbered after the highest earlier version (2 + 1 = 3). It holds only
    // the act's U01, not the old U02.
    EXPECT_EQ(sub(40, 0, 60, 2), QStringLiteral("3:U01"));
    EXPECT_EQ(sub(40, 2, 70, 1), QStringLiteral("1:"));
    // Both older versions are kept.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = 40 AND \"NKBN\" <> 1")), 2);
}

TEST_F(WriterTest, CreatedEvaluationsByKind)
{
    // FBDISP is the code-320 setting. basisRows counts D_INPDTK rows with empty B01 and B13, and
    // subRows counts sub-item rows of kind 0.
    struct Case {
        const char *name;
        int kind;
        int FHY2;
        int FBDISP;  // -1: no row of code 320
        bool leave;
        int EFKFLG;
        int basisRows;
        int subRows;
    } cases[] = {
        {"general", 0, 1, 0, false, 1, 1, 2},
        {"general on a leave day", 0, 1, 0, true, 0, 1, 2},
        {"community care, method II", 3, 1, 0, false, 0, 0, 0},
        {"community care, method II without the setting", 3, 1, -1, false, 0, 0, 0},
        {"community care, method II with B items", 3, 1, 1, false, 1, 0, 0},
        {"community care, method I", 3, 0, 0, false, 1, 0, 0},
        {"ICU", 2, 1, 0, false, 1, 0, 0},
        {"HCU", 1, 1, 0, false, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"D_INPDT\"; DELETE FROM \"RIV2\".\"D_INPDTU\"; DELETE FROM \"RIV2\".\"D_INPDTK\";"
                            " DELETE FROM \"RIV2\".\"D_NTDATA\"; DELETE FROM \"RIV2\".\"D_EFDATA\""));
        // A missing code-320 row gives the same results as the setting 0.
        if (c.FBDISP < 0)
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 320"));
        else
            system(320, c.FBDISP);
        testsupport::insertStay(conn(), Stay(1, 1, QStringLiteral("2024-09-20 10:00")).kind(c.kind));
        if (c.leave)
            act(1, d(2024, 10, 2), kLeave);
        // A single day with the box ticked, so the run must make the evaluation itself.
        TEfRunState st = state(6, c.FHY2, d(2024, 10, 2), d(2024, 10, 2), true);
        ASSERT_TRUE(apply(st));
        db::Query q(conn());
        q.add(QStringLiteral("SELECT * FROM \"RIV2\".\"D_INPDT\""));
        const db::Dataset &e = q.open();
        ASSERT_EQ(e.recordCount(), 1);
        EXPECT_EQ(e.asInt(QStringLiteral("BKSYU")), c.kind);
        EXPECT_EQ(e.asInt(QStringLiteral("RNO")), 1);
        EXPECT_EQ(e.asInt(QStringLiteral("NKBN")), 1);
        EXPECT_EQ(e.asInt(QStringLiteral("ACTKBN")), 1);
        EXPECT_EQ(e.asInt(QStringLiteral("SHOCD")), 0);
        // GAI is 1 only with the leave act. On that general day the EF flag is 0 instead of 1.
        EXPECT_EQ(e.asInt(QStringLiteral("GAI")), c.leave ? 1 : 0);
        EXPECT_EQ(e.asInt(QStringLiteral("EFKFLG")), c.EFKFLG);
        // A made row is stamped with the current user and has no update time.
        EXPECT_EQ(e.asStr(QStringLiteral("INSUSERID")), gstrUserID);
        EXPECT_TRUE(e.isNull(QStringLiteral("UPDDTM")));
        // A made evaluation sits at 23:59 of its day.
        EXPECT_EQ(e.asDateTime(QStringLiteral("NDTM")), QDateTime(d(2024, 10, 2), QTime(23, 59)));
        const int inpkno = e.asInt(QStringLiteral("INPKNO"));
        // Every kind gets one empty D_INPDTK row, except community care under method II without B
        // items.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTK\" WHERE \"INPKNO\" = %1 AND \"RNO\" = 1"
                                       " AND \"NKBN\" = 1 AND \"B01\" IS NULL AND \"B13\" IS NULL").arg(inpkno)),
                  c.basisRows);
        // Only the general kind gets its two sub-item rows at creation.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDTU\" WHERE \"INPKNO\" = %1 AND \"RNO\" = 1"
                                       " AND \"NKBN\" = 1 AND \"BKSYU\" = 0").arg(inpkno)),
                  c.subRows);
    }
}
