// The one day-code routine shared by the day list and the monthly grid.

#include "DailyFixture.h"
#include "DayCodeU.h"

namespace daily {
namespace {

// Each TDayEval is written here as {valid, placeholder, EF}: {1, 0, 1} is valid from EF and {0, 1,
// 0} is a placeholder.
TEST(DayCodeFromRows, TableOfDays)
{
    struct Case {
        const char *name;
        QVector<TDayEval> rows;
        int code;
    } cases[] = {
        {"no evaluation", {}, dcNone},
        {"valid by hand", {{1, 0, 0}}, dcValid},
        {"valid from EF", {{1, 0, 1}}, dcValidEF},
        {"EF valid with another kind's row after it", {{0, 0, 0}, {1, 0, 1}}, dcValidEF},
        {"none valid", {{0, 0, 0}, {0, 0, 1}}, dcOtherOnly},
        {"placeholder", {{0, 1, 0}}, dcOuting},
        {"placeholder chosen valid by re-fitting", {{1, 1, 0}}, dcOuting},
        {"valid evaluation beats a placeholder in any order", {{1, 1, 0}, {1, 0, 0}}, dcValid},
        {"placeholder beside another kind's row", {{0, 0, 0}, {0, 1, 0}}, dcOuting},
    };
    // Each case is also run reversed, so the code must not depend on row order.
    for (const Case &c : cases) {
        EXPECT_EQ(DayCodeFromRows(c.rows), c.code) << c.name;
        QVector<TDayEval> reversed(c.rows.rbegin(), c.rows.rend());
        EXPECT_EQ(DayCodeFromRows(reversed), c.code) << c.name << " reversed";
    }
}

class DayCodeDbTest : public DailyTest {};

// Only rows of the asked stretch and day count, and rows with NKBN 3 are ignored.
TEST_F(DayCodeDbTest, ReadsOnlyCurrentRowsOfTheStretchAndDay)
{
    organisation();
    patient(1, QStringLiteral("あ"), QStringLiteral("亜"), 0, QStringLiteral("1950-01-01"));
    stretch(Stretch(1, 1, "2024-06-01 10:00"));
    stretch(Stretch(2, 1, "2024-06-01 10:00"));
    evaluation(1, 0, "2024-06-10 23:59", 1, 0, 1);   // EF valid
    evaluation(1, 1, "2024-06-10 12:00", 0);         // another kind
    // NKBN 3 marks this row deleted, which leaves the 11th of stretch 1 with no rows.
    evaluation(1, 0, "2024-06-11 23:59", 1, 0, 0, 3);  // deleted
    evaluation(2, 0, "2024-06-11 00:00", 0, 1);      // another stretch
    evaluation(1, 0, "2024-06-12 10:00", 0);
    evaluation(1, 0, "2024-06-12 23:59", 1);
    // The other kind's row (BKSYU 1) does not spoil the EF-valid code of the 10th.
    EXPECT_EQ(GetDayCode(1, QDate(2024, 6, 10)), dcValidEF);
    EXPECT_EQ(GetDayCode(1, QDate(2024, 6, 11)), dcNone);
    EXPECT_EQ(GetDayCode(2, QDate(2024, 6, 11)), dcOuting);
    EXPECT_EQ(GetDayCode(1, QDate(2024, 6, 12)), dcValid);
    // The day is the workstation's day: 00:30 in Tokyo is still the 13th.
    evaluation(1, 0, "2024-06-13 00:30", 0);
    EXPECT_EQ(GetDayCode(1, QDate(2024, 6, 13)), dcOtherOnly);
}

TEST_F(DayCodeDbTest, UpdateMonthCellWritesOneColumn)
{
    // The temporary table has only D1, D15 and D31, so day 2 has no column.
    exec(QStringLiteral("CREATE LOCAL TEMPORARY TABLE \"T_HYOUKA\" (\"NTKNO\" integer NOT NULL PRIMARY KEY,"
                        " \"NNTKNO\" integer, \"D1\" integer, \"D15\" integer, \"D31\" integer)"));
    exec(QStringLiteral("INSERT INTO \"T_HYOUKA\" VALUES (7, 7, 3, 3, 3)"));
    EXPECT_TRUE(UpdateMonthCell(conn(), 7, 15, dcValidEF));
    // Only D15 changes; D1 and D31 keep 3.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"D1\" || ',' || \"D15\" || ',' || \"D31\" FROM \"T_HYOUKA\"")),
              QStringLiteral("3,6,3"));
    // An NTKNO with no row updates nothing and still succeeds.
    EXPECT_TRUE(UpdateMonthCell(conn(), 8, 15, dcValid));   // no row: no failure
    // Days outside 1 to 31 fail without writing.
    EXPECT_FALSE(UpdateMonthCell(conn(), 7, 0, dcValid));
    EXPECT_FALSE(UpdateMonthCell(conn(), 7, 32, dcValid));
    EXPECT_FALSE(UpdateMonthCell(conn(), 7, 2, dcValid));   // no such column
}

}  // namespace
}  // namespace daily
