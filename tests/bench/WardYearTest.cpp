// Large data for the ward reports: one 50-bed general ward over a year,
// stays of nine nights back to back in every bed, one valid evaluation per
// patient-day, written server-side in three statements. The per-ward summary
// of the year costs the statements of a month, the day list a few; their
// times are in the timing table (scripts/bench).

#include "ByoSyukeiStore.h"
#include "CoreDbTest.h"
#include "DayKanStore.h"
#include "Seed.h"

#include <gtest/gtest.h>

namespace {

// Beds × stays of `nights` nights from `first` for `days` days, in ward 1.
void generateWardYear(testsupport::CoreDbTest &, db::Connection &c, int beds, int days, int nights)
{
    testsupport::insertWard(c, 1, QStringLiteral("ベンチ病棟"));
    db::Query q(c);
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\",\"RNO\",\"NKBN\",\"ID\",\"NYUDTM\",\"TAIDTM\",\"KACD\",\"JOGAI\","));
    q.add(QStringLiteral("  \"NYUKBN\",\"TAIKBN\",\"DKBN\",\"BYOCD\",\"ROOMNO\",\"BKSYU\",\"NNTKNO\",\"INSDTM\",\"INSUSERID\")"));
    q.add(QStringLiteral("SELECT b * 1000 + k, 1, 1, b * 1000 + k,"));
    q.add(QStringLiteral("       TIMESTAMP '2024-01-01 10:00' + ((k * CAST(:NIGHTS AS integer) + b % CAST(:NIGHTS AS integer)) * INTERVAL '1 day'),"));
    q.add(QStringLiteral("       TIMESTAMP '2024-01-01 09:00' + (((k + 1) * CAST(:NIGHTS AS integer) + b % CAST(:NIGHTS AS integer)) * INTERVAL '1 day'),"));
    q.add(QStringLiteral("       1, 0, 1, 1, 0, 1, b, 0, b * 1000 + k, NOW(), 'bench'"));
    q.add(QStringLiteral("  FROM generate_series(1, CAST(:BEDS AS integer)) b, generate_series(0, CAST(:DAYS AS integer) / CAST(:NIGHTS AS integer)) k"));
    q.setInt(QStringLiteral("NIGHTS"), nights);
    q.setInt(QStringLiteral("BEDS"), beds);
    q.setInt(QStringLiteral("DAYS"), days);
    q.execSql();
    q.clear();
    q.add(QStringLiteral("INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\",\"RNO\",\"NTKNO\",\"NKBN\",\"BKSYU\",\"ACTKBN\",\"NDTM\",\"SHOCD\",\"GAI\",\"EFKFLG\","));
    q.add(QStringLiteral("  \"A01\",\"A02\",\"A03\",\"A04\",\"A05\",\"A06\",\"A07\",\"A08\",\"A09\",\"A10\",\"A11\",\"A12\",\"A13\",\"A14\",\"A15\","));
    q.add(QStringLiteral("  \"B01\",\"B02\",\"B03\",\"B04\",\"B05\",\"B06\",\"B07\",\"B08\",\"B09\",\"B10\",\"B11\",\"B12\",\"B13\","));
    q.add(QStringLiteral("  \"C01\",\"C02\",\"C03\",\"C04\",\"C05\",\"C06\",\"C07\",\"C08\",\"C09\",\"INSDTM\",\"INSUSERID\")"));
    q.add(QStringLiteral("SELECT ROW_NUMBER() OVER (), 1, D.\"NTKNO\", 1, 0, 1, DATE_TRUNC('day', D.\"NYUDTM\") + g * INTERVAL '1 day' + INTERVAL '15 hours', 1, 0, 0,"));
    q.add(QStringLiteral("  (D.\"NTKNO\" + g) % 2, (D.\"NTKNO\" + g) % 3 / 2, 0, 0, 0, (D.\"NTKNO\" + g) % 5 / 4 * 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,"));
    q.add(QStringLiteral("  (D.\"NTKNO\" + g) % 2, 0, 0, 0, 0, (g % 2), 1, 0, 0, 0, 0, 0, 0,"));
    q.add(QStringLiteral("  (D.\"NTKNO\" + g) % 7 / 6, 0, 0, 0, 0, 0, 0, 0, 0, NOW(), 'bench'"));
    q.add(QStringLiteral("  FROM \"RIV2\".\"D_NTDATA\" D, generate_series(0, CAST(:LAST AS integer)) g"));
    q.setInt(QStringLiteral("LAST"), nights - 1);
    q.execSql();
    // One overnight leave in every tenth stay.
    q.clear();
    q.add(QStringLiteral("UPDATE \"RIV2\".\"D_INPDT\" SET \"GAI\" = 1, \"ACTKBN\" = 0 WHERE \"INPKNO\" % 97 = 0"));
    q.execSql();
    q.clear();
    q.add(QStringLiteral("ANALYZE"));
    q.execSql();
}

class WardYearTest : public testsupport::CoreDbTest {};

TEST_F(WardYearTest, YearSummaryCostsTheStatementsOfAMonth)
{
    generateWardYear(*this, conn(), 50, 366, 9);
    ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\"")), 18000);
    db::Query q(conn());
    TByoSyukeiCond c;
    c.from = QDate(2024, 1, 1);
    c.to = QDate(2024, 12, 31);
    TByoSyukeiResult r;
    const quint64 before = conn().statementCount();
    ASSERT_TRUE(LoadWardSummary(q, c, r));
    const quint64 statements = conn().statementCount() - before;
    ASSERT_EQ(r.wards.size(), 1);
    EXPECT_GE(r.wards[0].rows.size(), 360);
    // Every bed full on a day in the middle, less the leaves of that day.
    int nobe = 0;
    for (const TByoSyukeiRow &row : r.wards[0].rows)
        if (row.DTE == QDate(2024, 6, 15))
            nobe = row.NOBE;
    EXPECT_GT(nobe, 40);
    EXPECT_LE(nobe, 50);

    // The month costs the same statements.
    c.to = QDate(2024, 1, 31);
    const quint64 b2 = conn().statementCount();
    ASSERT_TRUE(LoadWardSummary(q, c, r));
    EXPECT_EQ(conn().statementCount() - b2, statements);
}

TEST_F(WardYearTest, DayListOfAFullWard)
{
    generateWardYear(*this, conn(), 50, 366, 9);
    db::Query q(conn());
    TDayKanCond c;
    c.day = QDate(2024, 6, 15);
    TDayKanResult r;
    const quint64 before = conn().statementCount();
    LoadDayEvaluations(q, c, r);
    EXPECT_LT(conn().statementCount() - before, 20u);
    EXPECT_GE(r.lines.size(), 50);
}

}  // namespace
