// Revision start dates, revision index and thresholds over a small threshold
// table, and the built-in defaults over an empty one.

#include "EvalRulesU.h"
#include "RulesFixture.h"

using namespace rulestest;

namespace {

class RevisionTest : public RulesDbTest {
protected:
    // Kind 0 for every index with values that tell the rows apart; kind 3
    // only from the 2024 revision; other kinds none (built-in).
    void seedFixture()
    {
        const char *periods[7][2] = {
            {"1899-12-31 00:00:00", "2014-03-31 00:00:00"},
            {"2014-04-01 10:30:00", "2016-03-31 00:00:00"},  // start with a time of day
            {"2016-04-01 00:00:00", "2018-03-31 00:00:00"},
            {"2018-04-01 00:00:00", "2020-03-31 00:00:00"},
            {"2020-04-01 00:00:00", "2022-03-31 00:00:00"},
            {"2022-04-01 00:00:00", "2024-05-31 00:00:00"},
            {"2024-06-01 00:00:00", "2999-12-31 00:00:00"},  // 2024 moved to June
        };
        for (int i = 0; i < 7; ++i)
            seedKijun(0, i, 10 + i, 20 + i, i % 2, QLatin1String(periods[i][0]), QLatin1String(periods[i][1]));
        seedKijun(3, 6, 7, 8, 1, QLatin1String(periods[6][0]), QLatin1String(periods[6][1]));
    }
};

struct StartCase {
    int year;
    const char *start;
};

TEST_F(RevisionTest, StartDatesFromTableOrDefault)
{
    seedFixture();
    const StartCase cases[] = {
        {2013, "2014-10-01 00:00:00"},  // no row in 2013: default
        {2014, "2014-04-01 10:30:00"},
        {2015, "2016-10-01 00:00:00"},
        {2016, "2016-04-01 00:00:00"},
        {2018, "2018-04-01 00:00:00"},
        {2020, "2020-04-01 00:00:00"},
        {2022, "2022-04-01 00:00:00"},
        {2023, "2024-10-01 00:00:00"},
        {2024, "2024-06-01 00:00:00"},
        {2025, "2900-12-31 00:00:00"},
        {2030, "2900-12-31 00:00:00"},
    };
    for (const StartCase &c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(GetRevisionStartDate(c.year), dt(c.start));
        EXPECT_FALSE(gadoqCommon2->active());
    }
}

struct IndexCase {
    const char *date;
    int index;
    int kind;
    TKijun kijun;
};

TEST_F(RevisionTest, IndexAndThresholdsOverFixture)
{
    seedFixture();
    const IndexCase cases[] = {
        {"2014-03-31 23:59:00", 0, 0, {10, 20, 0}},
        {"2014-03-31 23:59:00", 0, 1, {3, 7, 1}},     // built-in, index 0
        // The 2014 start at 10:30 counts from the next day, while its row
        // already holds on the day itself.
        {"2014-04-01 00:00:00", 0, 0, {11, 21, 1}},
        {"2014-04-01 12:00:00", 0, 2, {3, 3, 1}},
        {"2014-04-02 00:00:00", 1, 0, {11, 21, 1}},
        {"2014-04-02 00:00:00", 1, 1, {3, 7, 0}},
        {"2014-04-02 00:00:00", 1, 4, {1, 10, 0}},
        {"2016-03-31 23:59:00", 1, 0, {11, 21, 1}},    // last day of a period
        {"2016-04-01 00:00:00", 2, 0, {12, 22, 0}},
        {"2016-04-01 00:00:00", 2, 2, {4, 3, 0}},
        {"2018-03-31 23:59:00", 2, 4, {1, 10, 0}},
        {"2018-04-01 00:00:00", 3, 4, {0, 10, 0}},
        {"2018-04-01 00:00:00", 3, 0, {13, 23, 1}},
        {"2020-03-31 23:59:00", 3, 1, {3, 4, 0}},
        {"2020-04-01 00:00:00", 4, 0, {14, 24, 0}},
        {"2022-04-01 00:00:00", 5, 2, {3, 0, 0}},
        {"2024-05-31 23:59:00", 5, 0, {15, 25, 1}},
        {"2024-05-31 23:59:00", 5, 3, {1, 0, 0}},
        {"2024-06-01 00:00:00", 6, 0, {16, 26, 0}},
        {"2024-06-01 00:00:00", 6, 3, {7, 8, 1}},
        {"2024-06-01 00:00:00", 6, 1, {2, 0, 0}},
        {"2030-01-01 00:00:00", 6, 2, {2, 0, 0}},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(QLatin1String(c.date)).arg(c.kind).toStdString());
        EXPECT_EQ(GetRevisionIndex(dt(c.date)), c.index);
        const TKijun k = GetKijun(c.kind, dt(c.date));
        EXPECT_EQ(k.ATEN, c.kijun.ATEN);
        EXPECT_EQ(k.BTEN, c.kijun.BTEN);
        EXPECT_EQ(k.JOKEN, c.kijun.JOKEN);
        EXPECT_FALSE(gadoqCommon->active());
    }
}

TEST_F(RevisionTest, EmptyTableGivesDefaultStartsAndBuiltinThresholds)
{
    // One day in each index with the default starts (1 October).
    const char *days[7][2] = {
        {"2014-09-30 23:59:00", "2010-01-01 00:00:00"},
        {"2014-10-01 00:00:00", "2016-09-30 23:59:00"},
        {"2016-10-01 00:00:00", "2018-09-30 23:59:00"},
        {"2018-10-01 00:00:00", "2020-09-30 23:59:00"},
        {"2020-10-01 00:00:00", "2022-09-30 23:59:00"},
        {"2022-10-01 00:00:00", "2024-09-30 23:59:00"},
        {"2024-10-01 00:00:00", "2099-01-01 00:00:00"},
    };
    // ATEN, BTEN, JOKEN by index and kind 0..4.
    const int expected[7][5][3] = {
        {{2, 3, 0}, {3, 7, 1}, {3, 3, 1}, {1, 0, 0}, {1, 10, 0}},
        {{2, 3, 0}, {3, 7, 0}, {3, 3, 0}, {1, 0, 0}, {1, 10, 0}},
        {{2, 3, 0}, {3, 4, 0}, {4, 3, 0}, {1, 0, 0}, {1, 10, 0}},
        {{2, 3, 0}, {3, 4, 0}, {4, 3, 0}, {1, 0, 0}, {0, 10, 0}},
        {{2, 3, 0}, {3, 4, 0}, {4, 3, 0}, {1, 0, 0}, {0, 10, 0}},
        {{2, 3, 0}, {3, 4, 0}, {3, 0, 0}, {1, 0, 0}, {0, 10, 0}},
        {{2, 3, 0}, {2, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 10, 0}},
    };
    for (int year = 2014; year <= 2024; year += 2)
        EXPECT_EQ(GetRevisionStartDate(year), QDateTime(QDate(year, 10, 1), QTime(0, 0)));
    for (int i = 0; i < 7; ++i)
        for (const char *day : days[i]) {
            SCOPED_TRACE(day);
            EXPECT_EQ(GetRevisionIndex(dt(day)), i);
            for (int kind = 0; kind <= 4; ++kind) {
                SCOPED_TRACE(kind);
                const TKijun k = GetKijun(kind, dt(day));
                EXPECT_EQ(k.ATEN, expected[i][kind][0]);
                EXPECT_EQ(k.BTEN, expected[i][kind][1]);
                EXPECT_EQ(k.JOKEN, expected[i][kind][2]);
            }
        }
    // A kind without a cell leaves the caller's value as it was.
    TKijun k{9, 8, 7};
    GetKijun(5, k, dt("2021-01-01 00:00:00"));
    EXPECT_EQ(k.ATEN, 9);
    EXPECT_EQ(k.BTEN, 8);
    EXPECT_EQ(k.JOKEN, 7);
}

TEST_F(RevisionTest, StartOutsideJanuaryToOctoberIsNotFound)
{
    // A 2024 start in November is no start of the 2024 revision.
    seedKijun(0, 6, 5, 5, 0, QStringLiteral("2024-11-01 00:00:00"), QStringLiteral("2999-12-31 00:00:00"));
    EXPECT_EQ(GetRevisionStartDate(2024), dt("2024-10-01 00:00:00"));
    EXPECT_EQ(GetRevisionIndex(dt("2024-10-01 00:00:00")), 6);
    // Its threshold row still holds inside its own period.
    const TKijun k = GetKijun(0, dt("2024-11-01 00:00:00"));
    EXPECT_EQ(k.ATEN, 5);
    EXPECT_EQ(GetKijun(0, dt("2024-10-31 23:59:59")).ATEN, 2);
}

TEST_F(RevisionTest, DatabaseErrorReachesCallerWithQueriesClosed)
{
    exec(QStringLiteral("ALTER TABLE \"RIV2\".\"M_HKIJUN\" RENAME TO \"M_HKIJUN_X\""));
    EXPECT_THROW(GetRevisionIndex(dt("2021-01-01 00:00:00")), db::DbError);
    EXPECT_FALSE(gadoqCommon2->active());
    EXPECT_THROW(GetKijun(0, dt("2021-01-01 00:00:00")), db::DbError);
    EXPECT_FALSE(gadoqCommon->active());
}

}  // namespace

// The period read gives each day what the day-by-day look-ups give.
TEST_F(RevisionTest, PeriodReadMatchesDayByDay)
{
    struct PeriodCase {
        bool seeded;
        const char *from, *to;
    };
    const PeriodCase cases[] = {
        {true, "2014-03-30", "2014-04-03"},   // start with a time of day
        {true, "2016-03-30", "2016-04-02"},
        {true, "2024-05-29", "2024-06-02"},   // moved 2024 start, kind 3 row begins
        {true, "2024-10-01", "2024-10-01"},
        {false, "2014-09-29", "2014-10-02"},  // default starts
        {false, "2024-09-30", "2024-10-02"},
    };
    for (const PeriodCase &c : cases) {
        if (c.seeded)
            seedFixture();
        else
            exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HKIJUN\""));
        const QDate from = QDate::fromString(QLatin1String(c.from), Qt::ISODate);
        const QDate to = QDate::fromString(QLatin1String(c.to), Qt::ISODate);
        for (int kind = 0; kind <= 5; ++kind) {
            SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(QLatin1String(c.from)).arg(kind).toStdString());
            const QVector<TDayKijun> got = GetKijunOfDays(kind, from, to);
            EXPECT_FALSE(gadoqCommon->active());
            ASSERT_EQ(got.size(), from.daysTo(to) + 1);
            for (int i = 0; i < got.size(); ++i) {
                const QDateTime at(from.addDays(i), QTime(0, 0));
                const TKijun k = GetKijun(kind, at);
                EXPECT_EQ(got[i].Kptn, GetRevisionIndex(at)) << i;
                EXPECT_EQ(got[i].Kijun.ATEN, k.ATEN) << i;
                EXPECT_EQ(got[i].Kijun.BTEN, k.BTEN) << i;
                EXPECT_EQ(got[i].Kijun.JOKEN, k.JOKEN) << i;
            }
        }
        exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_HKIJUN\""));
    }
    // Hand-checked days of the fixture: the 10:30 start counts from the next day.
    seedFixture();
    const QVector<TDayKijun> d = GetKijunOfDays(0, QDate(2014, 4, 1), QDate(2014, 4, 2));
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].Kptn, 0);
    EXPECT_EQ(d[1].Kptn, 1);
    EXPECT_EQ(d[0].Kijun.ATEN, 11);
    EXPECT_EQ(d[1].Kijun.JOKEN, 1);
    EXPECT_TRUE(GetKijunOfDays(0, QDate(2014, 4, 2), QDate(2014, 4, 1)).isEmpty());
}
