// Six months of a 60-bed ward: the period counts run as a few set-based
// queries, none per day. Their time is in the timing table (scripts/bench).

#include "Form49Store.h"
#include "Form50NStore.h"
#include "UnitsPerDayStore.h"
#include "WardsFixture.h"


namespace wardstest {
namespace {

class WardPeriodCountsTest : public WardsTest {};

TEST_F(WardPeriodCountsTest, SixMonthsOfASixtyBedWardCountInAFewStatements)
{
    // 60 beds, each taken by a new stay every 30 days, with units and an
    // adopted evaluation every day.
    for (int kind : {3, 4}) {
        exec(QStringLiteral(
                 "INSERT INTO \"RIV2\".\"D_NTDATA\" (\"NTKNO\", \"RNO\", \"NKBN\", \"ID\", \"NYUDTM\", \"TAIDTM\", \"KACD\","
                 " \"JOGAI\", \"NYUKBN\", \"TAIKBN\", \"DKBN\", \"BYOCD\", \"ROOMNO\", \"BKSYU\", \"NNTKNO\", \"NKKBN\", \"KAIKBN\")"
                 " SELECT n, 1, 1, n, TIMESTAMP '2024-01-01 10:00' + (s * 30) * INTERVAL '1 day',"
                 " TIMESTAMP '2024-01-31 09:00' + (s * 30) * INTERVAL '1 day', 1, 0, 1, 1, 0, %2, 101, %1, n, 1, 1 + MOD(b, 6)"
                 " FROM (SELECT %1 * 100000 + b * 100 + s AS n, b, s FROM generate_series(0, 59) b, generate_series(0, 6) s) x")
                 .arg(kind)
                 .arg(kind == 4 ? 1 : 2));
        exec(QStringLiteral(
                 "INSERT INTO \"RIV2\".\"D_INPTANI\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"NDTM\","
                 " \"SHOCD\", \"TAN1\", \"TAN2\", \"TAN3\", \"TAN4\", \"TAN5\")"
                 " SELECT %1 * 1000000 + ROW_NUMBER() OVER (), 1, D.\"NTKNO\", 1, %1, 1, CAST(g AS date), 0, 1, 2, 0, 0, 1"
                 " FROM \"RIV2\".\"D_NTDATA\" D, generate_series(CAST(D.\"NYUDTM\" AS date), CAST(D.\"TAIDTM\" AS date), INTERVAL '1 day') g"
                 " WHERE D.\"BKSYU\" = %1")
                 .arg(kind));
    }
    exec(QStringLiteral(
        "INSERT INTO \"RIV2\".\"D_INPDT\" (\"INPKNO\", \"RNO\", \"NTKNO\", \"NKBN\", \"BKSYU\", \"ACTKBN\", \"GAI\", \"EFKFLG\", \"NDTM\","
        " \"A01\", \"A02\", \"A03\", \"A04\", \"A05\", \"A06\", \"A07\", \"A08\", \"A09\", \"A10\", \"A11\", \"A12\", \"A13\", \"A14\", \"A15\","
        " \"B01\", \"B02\", \"B03\", \"B04\", \"B05\", \"B06\", \"B07\", \"B08\", \"B09\", \"B10\", \"B11\", \"B12\", \"B13\","
        " \"C01\", \"C02\", \"C03\", \"C04\", \"C05\", \"C06\", \"C07\", \"C08\", \"C09\")"
        " SELECT ROW_NUMBER() OVER (), 1, D.\"NTKNO\", 1, 3, 1, 0, 0, g + INTERVAL '12 hours',"
        " (EXTRACT(DAY FROM g)::int) % 2, 0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0"
        " FROM \"RIV2\".\"D_NTDATA\" D, generate_series(CAST(D.\"NYUDTM\" AS date), CAST(D.\"TAIDTM\" AS date), INTERVAL '1 day') g"
        " WHERE D.\"BKSYU\" = 3"));
    ASSERT_GT(count("SELECT COUNT(*) FROM \"RIV2\".\"D_INPTANI\""), 20000);

    const QDate from(2024, 1, 1), to(2024, 6, 30);
    db::Query q(conn());
    const quint64 before = conn().statementCount();
    const wards::TForm49Counts a = wards::CountForm49Inpatients(q, {from, to, 0, false, {}});
    const wards::TUnitsCounts b = wards::SumRehabUnits(q, {from, to, false, 1});
    const wards::TUnitsCounts c = wards::SumRehabUnits(q, {from, to, false, 0});
    EXPECT_LE(conn().statementCount() - before, 6u);  // no query per day
    wards::TForm50NCond nc;
    nc.from = from;
    nc.to = to;
    const quint64 before50 = conn().statementCount();
    const wards::TForm50NCounts d = wards::CountCommunityCareDays(q, nc);
    const quint64 statements50 = conn().statementCount() - before50;
    // Every bed full all 182 days; on the six change-over days the leaving
    // stay counts too where the discharge day does.
    EXPECT_EQ(a.FintNSU, 60 * 182);
    EXPECT_EQ(b.Fary1[0] + b.Fary1[1], 60 * 188);
    EXPECT_EQ(c.FKANSU, 60 * 7);
    EXPECT_EQ(d.FintNYUSU, 60 * 188);
    EXPECT_LE(statements50, 3u);  // no query per day either
}

}  // namespace
}  // namespace wardstest
