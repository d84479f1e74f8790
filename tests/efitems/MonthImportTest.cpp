// A generated 10-bed month imported end to end from its E and F files:
// staged, C records rebuilt, emergency flags set, every patient-day of the
// four kinds with an evaluation of its own kind; a second import of the same
// files gives the same evaluations and C records.

#include "EfFixture.h"
#include "EfImportRun.h"
#include "EfMonthGen.h"

#include <QTemporaryDir>

using namespace eftest;

namespace {

// Fixture adding a snapshot of what an import leaves behind, so two runs over the same files can
// be compared row for row.
class MonthImportTest : public EfTest {
protected:
    // Returns one string per current evaluation (stay, kind, time, leave flag, EF flag, A01–A07,
    // then C01 and C07), followed by one string per current C record paired with its current
    // sub-item row. Comparing two such lists catches any row that was changed, added or removed.
    QStringList snapshot()
    {
        db::Query q(conn());
        // COALESCE turns a null EFKFLG into -1, because in PostgreSQL a null in a || chain makes
        // the whole string null. The ORDER BY keeps the list stable from one run to the next.
        q.add(QStringLiteral("SELECT I.\"NTKNO\" || ',' || I.\"BKSYU\" || ',' || TO_CHAR(I.\"NDTM\",'MM-DD HH24:MI') || ',' || I.\"GAI\""
                             " || ',' || COALESCE(I.\"EFKFLG\", -1) || ',' || I.\"A01\" || I.\"A02\" || I.\"A03\" || I.\"A04\" || I.\"A05\""
                             " || I.\"A06\" || I.\"A07\" || ',' || I.\"C01\" || I.\"C07\""
                             "  FROM \"RIV2\".\"D_INPDT\" I WHERE I.\"NKBN\" = 1 ORDER BY I.\"NTKNO\", I.\"NDTM\", I.\"BKSYU\""));
        QStringList l;
        for (const auto &r : q.open().rows)
            l << r[0].toString();
        q.clear();
        // The inner join leaves out C records that have no current sub-item row.
        q.add(QStringLiteral("SELECT O.\"ID\" || ',' || TO_CHAR(O.\"DTE\",'MM-DD') || ',' || O.\"C1\" || O.\"C7\" || ',' || U.\"U01\""
                             "  FROM \"RIV2\".\"D_OPEDT\" O JOIN \"RIV2\".\"D_OPEDTU\" U ON U.\"OCKNO\" = O.\"OCKNO\" AND U.\"NKBN\" = 1"
                             " WHERE O.\"NKBN\" = 1 ORDER BY O.\"ID\", O.\"DTE\", U.\"HYNO\""));
        for (const auto &r : q.open().rows)
            l << r[0].toString();
        return l;
    }
};

}  // namespace

TEST_F(MonthImportTest, GeneratedFilesImportedTwice)
{
    // The generator starts from empty M_BYOTO, M_ROOM and M_KA tables.
    exec(QStringLiteral("DELETE FROM \"RIV2\".\"M_BYOTO\"; DELETE FROM \"RIV2\".\"M_ROOM\"; DELETE FROM \"RIV2\".\"M_KA\""));
    system(310, 1);
    const QDate month(2024, 11, 1);
    const testsupport::TEfMonthCounts n = testsupport::GenerateEfHospitalMonth(conn(), month, 10);
    QTemporaryDir dir;
    const testsupport::TEfFileCounts files = testsupport::WriteEfMonthFiles(conn(), month, dir.path(), 0);
    // Guards that the written E file is large enough for the checks below to mean anything.
    ASSERT_GT(files.eLines, 5000);
    // Each call builds a fresh state from the stored settings with the same two files, so both
    // imports get identical input.
    auto import = [&] {
        TEfState st;
        LoadEFSettings(conn(), st);
        st.pathE = files.pathE;
        st.pathF = files.pathF;
        st.autoAdd = true;
        ::TEfProgress p;
        return RunEFImport(conn(), st, p);
    };
    ASSERT_EQ(import(), TEfRunResult::Done) << ui->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1")), n.patientDays);
    // Each of these checks proves that at least one evaluation took an item from the files: A04 on
    // a kind-1 day, C07, and A07 = 2 on a kind-0 day.
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"A04\" = 1 AND \"BKSYU\" = 1")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"C07\" = 1")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"D_INPDT\" WHERE \"NKBN\" = 1 AND \"A07\" = 2 AND \"BKSYU\" = 0")), 0);
    const QStringList first = snapshot();
    ASSERT_EQ(import(), TEfRunResult::Done);
    // The second import of the same files must reproduce every row exactly.
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM \"RIV2\".\"M_SYSTEM\" WHERE \"CODE\" = 330 AND \"NUM1\" = 0")), 1);
}
