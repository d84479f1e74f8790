// A generated 10-bed month through the evaluation step: every patient-day of
// the four kinds ends with an evaluation of its own kind, and the number of
// statements does not grow with the patient-days.

#include "EfFixture.h"
#include "EfMonthGen.h"

using namespace eftest;

TEST_F(EfTest, GeneratedMonthInAFewStatements)
{
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\"; DELETE FROM \"RIV2\".\"M_ROOM\"; DELETE FROM \"RIV2\".\"M_KA\""));
    const QDate month(2024, 11, 1);
    testsupport::TEfMonthCounts n = testsupport::GenerateEfHospitalMonth(conn(), month, 10);
    testsupport::StageEfMonth(conn(), month, n);
    ASSERT_GT(n.patientDays, 250);
    ASSERT_GT(n.acts, 100);
    TEfRunState st = state(6, 1, month, d(2024, 11, 30), true, testsupport::EfMonthConvVersion());
    const quint64 before = conn().statementCount();
    ASSERT_TRUE(apply(st)) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_LT(conn().statementCount() - before, 40u);
    // A patient-day without an evaluation of its stay's kind: only days the
    // stay was left by a transfer (none here).
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM \"RIV2\".\"D_NTDATA\" D,"
                  " LATERAL generate_series(GREATEST(CAST(D.\"NYUDTM\" AS date), DATE '2024-11-01'),"
                  "   LEAST(COALESCE(CAST(D.\"TAIDTM\" AS date), DATE '2024-11-30'), DATE '2024-11-30'), INTERVAL '1 day') G(DAY)"
                  " WHERE NOT EXISTS (SELECT 1 FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NTKNO\" = D.\"NTKNO\" AND I.\"NKBN\" = 1"
                  "   AND I.\"BKSYU\" = D.\"BKSYU\" AND CAST(I.\"NDTM\" AS date) = G.DAY)")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1")), n.patientDays);
    // Created on leaving days at the leaving time, else at 23:59.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" I JOIN \"RIV2\".\"D_NTDATA\" D ON D.\"NTKNO\" = I.\"NTKNO\""
                                   " WHERE I.\"EFKFLG\" IS NOT NULL AND I.\"INSUSERID\" <> 'bench'"
                                   "   AND I.\"NDTM\" <> LEAST(CAST(I.\"NDTM\" AS date) + TIME '23:59', COALESCE(D.\"TAIDTM\", 'infinity'))")),
              0);
    EXPECT_FALSE(st.ErrLog.isEmpty());
}
