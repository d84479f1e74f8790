// Day codes of a month as the monthly grid and the check list compute them:
// one table over a small month fixture, the temporary tables, the filter.

#include "DailyFixture.h"
#include "MonthGridStore.h"
#include "IniFile.h"

#include <QFile>

namespace daily {
namespace {

// Five patients and five stretches over May to July 2024, plus evaluations on stretch 1 only;
// every expected code string below follows from these rows, so any change here shifts those
// strings.
class MonthGridStoreTest : public DailyTest {
protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        organisation();
        for (int id : {1, 2, 3, 4, 5})
            patient(id, QStringLiteral("かな%1").arg(id), QStringLiteral("患者%1").arg(id), 0, QStringLiteral("1950-01-01"));
        // 1: admitted in May, discharged on 10 June.
        stretch(Stretch(1, 1, "2024-05-20 10:00").ends("2024-06-10 11:00", 1));
        // 2 → 3: admitted on 3 June, transferred on the 15th to ward 2.
        stretch(Stretch(2, 2, "2024-06-03 10:00").ends("2024-06-15 14:00", 2));
        // Stretch 3 starts when stretch 2 ends and is chained to it, which the grid test reads
        // back as NNTKNO 2. It is the only stretch placed with at(), and the filters on ward 2 and
        // on department 2 each find only this stretch.
        stretch(Stretch(3, 2, "2024-06-15 14:00").chain(2).at(2, 201, 2));
        // 4: excluded from aggregation; 5: long-term care.
        stretch(Stretch(4, 4, "2024-01-01 10:00").excluded());
        // Kind 5 is the kind that hideLongTerm removes, and the grid query names it 療養.
        stretch(Stretch(5, 5, "2024-01-01 10:00").kind(5));
        // Evaluations of stretch 1.
        evaluation(1, 0, "2024-06-02 23:59", 1);        // valid by hand
        // Days 4 and 5 insert the EF row and the other-kind row in opposite orders. Both days come
        // out as code 6 in the grid and 7 in the check list, so the result does not depend on
        // insertion order.
        evaluation(1, 0, "2024-06-04 23:59", 1, 0, 1);  // EF valid, then another kind
        evaluation(1, 1, "2024-06-04 12:00", 0);
        evaluation(1, 1, "2024-06-05 12:00", 0);        // another kind, then EF valid
        evaluation(1, 0, "2024-06-05 23:59", 1, 0, 1);
        // An other-kind row alone gives code 2 (△) on day 6.
        evaluation(1, 1, "2024-06-06 12:00", 0);        // another kind only
        // The outing placeholder at midnight gives code 4 (外泊) on day 7.
        evaluation(1, 0, "2024-06-07 00:00", 0, 1);     // placeholder
        // A deleted row leaves day 8 at code 3 (未), the same as a day with no evaluation.
        evaluation(1, 0, "2024-06-08 23:59", 1, 0, 0, 3);  // deleted: no evaluation
    }

    // Finds a row by stretch number, so checks do not depend on row order. A missing number
    // records a failure and returns a default row, so the loop over the cases keeps going.
    TMonthRow row(const QVector<TMonthRow> &rows, int NTKNO)
    {
        for (const TMonthRow &r : rows)
            if (r.NTKNO == NTKNO)
                return r;
        ADD_FAILURE() << "no row " << NTKNO;
        return {};
    }
    // Codes as text, one digit per day 1..31.
    static QString codes(const TMonthRow &r)
    {
        QString s;
        // Each code here is a single digit, so index i of the string is day i+1.
        for (int c : r.D)
            s += QString::number(c);
        return s;
    }
    // Keeps row order, so comparing these lists checks the order as well as the membership.
    QStringList numbers(const QVector<TMonthRow> &rows)
    {
        QStringList l;
        for (const TMonthRow &r : rows)
            l << QString::number(r.NTKNO);
        return l;
    }
};

TEST_F(MonthGridStoreTest, GridCodesOfAMonth)
{
    TMonthScope s;
    // Any date selects its whole month; the 20th gives June like the 1st does.
    s.month = QDate(2024, 6, 20);
    const QVector<TMonthRow> rows = ComputeMonthRows(conn(), s);
    // Rows come back ordered by stretch number, and the excluded and long-term stretches are still
    // listed by default.
    EXPECT_EQ(numbers(rows), (QStringList{"1", "2", "3", "4", "5"}));
    struct Case {
        const char *name;
        int NTKNO;
        const char *codes;  // days 1..31
    } cases[] = {
        // day:            1234567890123456789012345678901
        {"discharged on the 10th", 1, "3136624333000000000000000000000"},
        {"transferred out on the 15th", 2, "0033333333333335555555555555550"},
        {"transferred in on the 15th", 3, "0055555555555533333333333333330"},
        {"excluded, listed", 4, "3333333333333333333333333333330"},
        {"long-term care, listed", 5, "3333333333333333333333333333330"},
    };
    // Trace for stretch 2: admitted on the 3rd, so days 1 and 2 are 0. Days 3 to 15 are 3,
    // including the transfer day, and days 16 to 30 are 5. Day 31 is 0 because June has 30 days.
    // Stretch 3 is the mirror image.
    for (const Case &c : cases)
        EXPECT_EQ(codes(row(rows, c.NTKNO)), QString::fromLatin1(c.codes)) << c.name;
    // NNTKNO holds the stretch that this one was chained from.
    EXPECT_EQ(row(rows, 3).NNTKNO, 2);
}

// hideExcluded drops only stretch 4 and hideLongTerm only stretch 5. The two flags act
// independently, and with both cleared all five stretches are listed.
TEST_F(MonthGridStoreTest, BoxesLeaveOutExcludedAndLongTermStretches)
{
    struct Case {
        bool jogai, ryo;
        QStringList listed;
    } cases[] = {
        {false, false, {"1", "2", "3", "4", "5"}},
        {true, false, {"1", "2", "3", "5"}},
        {false, true, {"1", "2", "3", "4"}},
        {true, true, {"1", "2", "3"}},
    };
    for (const Case &c : cases) {
        TMonthScope s;
        s.month = QDate(2024, 6, 1);
        s.hideExcluded = c.jogai;
        s.hideLongTerm = c.ryo;
        EXPECT_EQ(numbers(ComputeMonthRows(conn(), s)), c.listed) << c.jogai << c.ryo;
    }
}

TEST_F(MonthGridStoreTest, FebruaryAndMonthsOutsideTheStays)
{
    TMonthScope s;
    // Stretches 1 and 2 ended in June 2024, so only the open ones remain. Days 29 to 31 do not
    // exist and stay 0.
    s.month = QDate(2025, 2, 1);  // 28 days; stretches 3, 4 and 5 are open
    QVector<TMonthRow> rows = ComputeMonthRows(conn(), s);
    EXPECT_EQ(numbers(rows), (QStringList{"3", "4", "5"}));
    EXPECT_EQ(codes(row(rows, 3)), QStringLiteral("3333333333333333333333333333000"));
    // In the leap year February has 29 days of code 3.
    s.month = QDate(2024, 2, 10);  // leap year, before stretches 1..3
    rows = ComputeMonthRows(conn(), s);
    EXPECT_EQ(numbers(rows), (QStringList{"4", "5"}));
    EXPECT_EQ(codes(row(rows, 4)), QStringLiteral("3333333333333333333333333333300"));
    // The admission day itself counts: 19 zeros, then 3 from the 20th to the 31st.
    s.month = QDate(2024, 5, 1);  // stretch 1 from the 20th; nothing of 2 and 3 yet
    rows = ComputeMonthRows(conn(), s);
    EXPECT_EQ(codes(row(rows, 1)), QStringLiteral("0000000000000000000333333333333"));
}

// Compared with the grid, the check list turns stretch 1's EF days 4 and 5 from 6 into 7. It also
// turns stretch 2's transfer-out day 15 from 3 into 6; stretch 3 is unchanged.
TEST_F(MonthGridStoreTest, CheckListCodesMarkTheTransferOutDayAndEfOnlyDays)
{
    TMonthScope s;
    s.month = QDate(2024, 6, 1);
    s.checkList = true;
    const QVector<TMonthRow> rows = ComputeMonthRows(conn(), s);
    // day:                                        1234567890123456789012345678901
    EXPECT_EQ(codes(row(rows, 1)), QStringLiteral("3137724333000000000000000000000"));
    EXPECT_EQ(codes(row(rows, 2)), QStringLiteral("0033333333333365555555555555550"));
    EXPECT_EQ(codes(row(rows, 3)), QStringLiteral("0055555555555533333333333333330"));
}

TEST_F(MonthGridStoreTest, CheckListScopeAndOnlyUnentered)
{
    // Stretch 6: every day of June valid or an outing: nothing unentered.
    patient(6, QStringLiteral("かな6"), QStringLiteral("患者6"), 0, QStringLiteral("1950-01-01"));
    // Stretch 6 is the only kind-1 stretch, so kinds {1} below finds it alone.
    stretch(Stretch(6, 6, "2024-06-01 10:00").ends("2024-06-03 10:00", 1).kind(1));
    evaluation(6, 1, "2024-06-01 23:59", 1);
    // The day-2 outing placeholder counts as entered when onlyUnentered is set.
    evaluation(6, 1, "2024-06-02 00:00", 0, 1);
    evaluation(6, 1, "2024-06-03 09:00", 1);
    // Stretch 7: a single EF-only day: still unentered.
    patient(7, QStringLiteral("かな7"), QStringLiteral("患者7"), 0, QStringLiteral("1950-01-01"));
    stretch(Stretch(7, 7, "2024-06-01 10:00").ends("2024-06-01 18:00", 1));
    // A day whose only valid evaluation is EF still counts as unentered, so stretch 7 stays in the
    // filled table.
    evaluation(7, 0, "2024-06-01 17:00", 1, 0, 1);

    TMonthScope s;
    s.month = QDate(2024, 6, 1);
    s.checkList = true;
    s.hideExcluded = true;
    s.kinds = {0, 1, 2, 3};
    // Stretch 4 is dropped by hideExcluded and stretch 5 by its kind 5 not being in kinds.
    EXPECT_EQ(numbers(ComputeMonthRows(conn(), s)), (QStringList{"1", "2", "3", "6", "7"}));
    s.kinds = {1};
    EXPECT_EQ(numbers(ComputeMonthRows(conn(), s)), (QStringList{"6"}));
    s.kinds = {0, 1};
    // BYOCD and KACD each narrow to stretch 3; 0 leaves that field unfiltered.
    s.BYOCD = 2;
    EXPECT_EQ(numbers(ComputeMonthRows(conn(), s)), (QStringList{"3"}));
    s.BYOCD = 0;
    s.KACD = 2;
    EXPECT_EQ(numbers(ComputeMonthRows(conn(), s)), (QStringList{"3"}));

    // The check list is written to T_HYOCHK and the grid to T_HYOUKA; each must be created before
    // FillMonthTable writes into it.
    CreateMonthTable(conn(), TMonthTable::CheckList);
    s.KACD = 0;
    s.kinds = {0, 1};
    s.onlyUnentered = true;
    int written = -1;
    EXPECT_EQ(FillMonthTable(conn(), TMonthTable::CheckList, s, &written), TFillResult::Done);
    // onlyUnentered drops stretch 6, whose days are all valid or outings, leaving four rows, and
    // `written` reports that count.
    EXPECT_EQ(written, 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT STRING_AGG(CAST(\"NTKNO\" AS text), ',' ORDER BY \"NTKNO\") FROM \"T_HYOCHK\"")),
              QStringLiteral("1,2,3,7"));
    DropMonthTable(conn(), TMonthTable::CheckList);
}

TEST_F(MonthGridStoreTest, FillWritesTheTableAndLeavesACallersTransactionOpen)
{
    CreateMonthTable(conn(), TMonthTable::Grid);
    TMonthScope s;
    s.month = QDate(2024, 6, 1);
    ASSERT_EQ(FillMonthTable(conn(), TMonthTable::Grid, s), TFillResult::Done);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_HYOUKA\"")), 5);
    // Stored codes of stretch 1: day 2 valid (1), day 4 EF (6), day 7 outing (4), day 11 after
    // discharge (0) and day 31 beyond June (0).
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"D2\" || ',' || \"D4\" || ',' || \"D7\" || ',' || \"D11\" || ',' || \"D31\""
                                    " FROM \"T_HYOUKA\" WHERE \"NTKNO\" = 1")),
              QStringLiteral("1,6,4,0,0"));

    // With a transaction opened by the caller, the fill works inside it and must leave it open.
    conn().beginTrans();
    exec(QStringLiteral("UPDATE \"RIV2\".\"M_SYSTEM\" SET \"NUM1\" = 77 WHERE \"CODE\" = 10"));
    s.month = QDate(2024, 5, 1);
    ASSERT_EQ(FillMonthTable(conn(), TMonthTable::Grid, s), TFillResult::Done);
    EXPECT_TRUE(conn().inTransaction());
    // May holds stretch 1 from the 20th plus the open stretches 4 and 5.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_HYOUKA\"")), 3);
    // The rollback undoes both the May fill and the M_SYSTEM update, which shows the fill
    // committed nothing on its own.
    conn().rollbackTrans();
    // Nothing of the fill was committed on the way: the earlier month is back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_HYOUKA\"")), 5);
    EXPECT_NE(scalar(QStringLiteral("SELECT COALESCE(\"NUM1\", 0) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 10")),
              QStringLiteral("77"));
}

TEST_F(MonthGridStoreTest, FailedWriteKeepsThePreviousContent)
{
    CreateMonthTable(conn(), TMonthTable::Grid);
    TMonthScope s;
    s.month = QDate(2024, 6, 1);
    ASSERT_EQ(FillMonthTable(conn(), TMonthTable::Grid, s), TFillResult::Done);
    // Every day code of 3 is now refused.
    exec(QStringLiteral("ALTER TABLE \"T_HYOUKA\" ADD CONSTRAINT \"NO3\" CHECK (\"D20\" <> 3) NOT VALID"));
    // On failure no transaction is left open and the previous five rows are still there.
    EXPECT_EQ(FillMonthTable(conn(), TMonthTable::Grid, s), TFillResult::WriteFailedLast);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_HYOUKA\"")), 5);
}

TEST_F(MonthGridStoreTest, CreateReplacesALeftoverAndDropIgnoresAMissingTable)
{
    CreateMonthTable(conn(), TMonthTable::Grid);
    exec(QStringLiteral("INSERT INTO \"T_HYOUKA\" (\"NTKNO\") VALUES (1)"));
    // Creating over an existing table that holds a row gives an empty table that still has its
    // primary key.
    CreateMonthTable(conn(), TMonthTable::Grid);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"T_HYOUKA\"")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT conname FROM pg_constraint WHERE conname = 'T_HYOUKA_pkey'")),
              QStringLiteral("T_HYOUKA_pkey"));
    DropMonthTable(conn(), TMonthTable::Grid);
    // The second drop finds no table and is quiet about it.
    DropMonthTable(conn(), TMonthTable::Grid);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = 'T_HYOUKA'")), 0);
}

TEST_F(MonthGridStoreTest, GridQueryGivesTextsAndTheFilterNarrowsIt)
{
    CreateMonthTable(conn(), TMonthTable::Grid);
    TMonthScope s;
    s.month = QDate(2024, 6, 1);
    ASSERT_EQ(FillMonthTable(conn(), TMonthTable::Grid, s), TFillResult::Done);
    db::Query q(conn());
    const db::Dataset all = OpenMonthGrid(q);
    ASSERT_EQ(all.recordCount(), 5);
    // Ordered by kana, so かな1, that is stretch 1, is row 0.
    EXPECT_EQ(all.value(0, QStringLiteral("NTKNO")).toInt(), 1);  // by kana
    QStringList texts;
    for (int d : {1, 2, 4, 6, 7, 11, 31})
        texts << all.value(0, QStringLiteral("D%1N").arg(d)).toString();
    // Day texts of stretch 1: codes 3, 1, 6, 2 and 4, then code 0 on days 11 and 31 shows a
    // full-width space.
    EXPECT_EQ(texts, (QStringList{"未", "○", "EF", "△", "外泊", "　", "　"}));
    // かな5 sorts last, so row 4 is the long-term stretch 5.
    EXPECT_EQ(all.value(4, QStringLiteral("BKNM")).toString(), QStringLiteral("療養"));
    EXPECT_EQ(all.value(2, QStringLiteral("BYONM")).toString(), QStringLiteral("西病棟"));

    struct Case {
        TMonthListFilter f;
        int rows;
    } cases[] = {{{0, 0, 0}, 5}, {{2, 0, 0}, 2}, {{0, 2, 0}, 1}, {{0, 0, 1}, 4}, {{2, 0, 2}, 1}, {{9, 0, 0}, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(FilterMonthRows(all, c.f).recordCount(), c.rows) << c.f.ID << c.f.KACD << c.f.BYOCD;
}

// Codes 0 and 5 share the blank text but differ in grey, and codes 2 and 6 share the yellow.
TEST(MonthCells, TextsAndColours)
{
    struct Case {
        int code;
        const char *text;
        QColor colour;
    } cases[] = {
        {0, "　", QColor(128, 128, 128)}, {1, "○", QColor(191, 223, 255)}, {2, "△", QColor(255, 255, 179)},
        {3, "未", QColor(255, 255, 255)}, {4, "外泊", QColor(192, 192, 192)}, {5, "　", QColor(192, 192, 192)},
        {6, "EF", QColor(255, 255, 179)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MonthCellText(c.code), QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(MonthCellColour(c.code), c.colour) << c.code;
    }
}

// Trace with the stay from the 3rd to the 20th and the stretch from the 5th to the 10th. Day 2 is
// before admission (0), days 3 and 4 are in the stay but before the stretch (5), and days 5 to 10
// are in the stretch (3). Days 11 to 20 are 5 again, and day 21 after discharge is 0.
TEST(StretchDayBaseCode, Rules)
{
    TStretchDays s;
    s.admission = QDate(2024, 6, 3);
    s.discharge = QDate(2024, 6, 20);
    s.start = QDate(2024, 6, 5);
    s.end = QDate(2024, 6, 10);
    s.TAIKBN = 2;
    struct Case {
        int day;
        int code;
    } cases[] = {{2, 0}, {3, 5}, {4, 5}, {5, 3}, {10, 3}, {11, 5}, {20, 5}, {21, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(StretchDayBaseCode(s, QDate(2024, 6, c.day)), c.code) << c.day;
    TStretchDays open;
    open.start = QDate(2024, 6, 5);
    open.end = QDate(2024, 6, 10);  // an end on an open stretch does not count
    // With no admission date set, day 1 before the start is 5 rather than 0.
    EXPECT_EQ(StretchDayBaseCode(open, QDate(2024, 6, 1)), 5);  // no admission row: admitted since ever
    // With TAIKBN at its default, the end is ignored, so day 12 after it is still 3.
    EXPECT_EQ(StretchDayBaseCode(open, QDate(2024, 6, 12)), 3);
}

}  // namespace
}  // namespace daily
